#pragma once
// Shared modules loaded at run time. A module the system names by its
// Windows file name ("Mivsec.dll") is the Linux module of that name
// ("libMivsec.so"); modules are only ever loaded by an absolute path, never
// looked up through the library search path.
#include <filesystem>
#include <string>
#include <string_view>

// "Name.dll" becomes "libName.so" (the extension compared without regard to
// case); any other name stays as it is.
std::string SharedModuleFileName(std::string_view windowsName);

class TSharedModule {
public:
    TSharedModule() = default;
    ~TSharedModule() { Unload(); }
    TSharedModule(const TSharedModule&) = delete;
    TSharedModule& operator=(const TSharedModule&) = delete;

    // Loads the module (all symbols resolved now, kept local). A relative
    // path, a missing file or a failing load gives false with the reason in
    // LastError(). A loaded module is unloaded first.
    bool Load(const std::filesystem::path& path);
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }

    // The address of an exported symbol; nullptr when it is missing (the
    // reason in LastError()) or no module is loaded.
    void* Symbol(const char* name);
    template <typename Function> bool Bind(const char* name, Function& function) {
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

    const std::string& LastError() const { return lastError_; }

private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
    std::string lastError_;
};
