/*
 * Wraps dlopen, dlsym and dlclose around one handle and turns Windows module names into Linux
 * ones. Load drops the earlier module, checks the path and then opens it; Symbol gives addresses
 * only after a Load that succeeded. Failures leave their reason in lastError_.
 */
#include "platform/SharedModule.h"

#include <dlfcn.h>

#include <cctype>
#include <system_error>

namespace {

bool EndsWithDll(std::string_view name) {
    constexpr std::string_view extension = ".dll";
    if (name.size() <= extension.size())
        return false;
    std::string_view tail = name.substr(name.size() - extension.size());
    for (size_t i = 0; i < extension.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != extension[i])
            return false;
    return true;
}

std::string DlErrorText() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}

} // namespace

std::string SharedModuleFileName(std::string_view windowsName) {
    if (!EndsWithDll(windowsName))
        return std::string(windowsName);
    // "Mivsec.dll" has 10 characters; cutting 4 leaves "Mivsec", which gives "libMivsec.so".
    return "lib" + std::string(windowsName.substr(0, windowsName.size() - 4)) + ".so";
}

bool TSharedModule::Load(const std::filesystem::path& path) {
    // Addresses taken from the earlier module must not be used from here on, even when this load
    // fails.
    Unload();
    lastError_.clear();
    if (!path.is_absolute()) {
        lastError_ = "not an absolute path: " + path.string();
        return false;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        lastError_ = "no such file: " + path.string();
        return false;
    }
    // Drops an older pending error, so the text read after a failure belongs to this dlopen.
    dlerror();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        lastError_ = DlErrorText();
        return false;
    }
    path_ = path;
    return true;
}

void TSharedModule::Unload() {
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
    path_.clear();
}

void* TSharedModule::Symbol(const char* name) {
    if (!handle_) {
        lastError_ = "no module loaded";
        return nullptr;
    }
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address)
        lastError_ = DlErrorText();
    return address;
}
