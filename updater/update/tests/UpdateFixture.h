#pragma once
// What the updater's tests share: a program folder of their own, a registry
// of their own (user and machine hive), the scripted user interface, and the
// local HTTPS server with its test CA named in the settings.
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"
#include "updater/update/UpdateSupport.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The CA and the server certificates, made once for the test program.
inline const TTestCertificates& UpdateTestCertificates() {
    static TemporaryFolder folder;
    static const TTestCertificates certificates = MakeTestCertificates(folder.path());
    return certificates;
}

// One scope of an updater test: its folders, hives and settings.
class TUpdateSandbox {
public:
    TUpdateSandbox()
        : user_("XDG_CONFIG_HOME", (root_ / "user").string()),
          machine_("ZVR_MACHINE_CONFIG", (root_ / "machine").string()),
          data_("XDG_DATA_HOME", (root_ / "data").string()) {
        std::filesystem::create_directories(root_ / "bin");
        programDir_ = (root_ / "bin").string() + "/";
        savedExeDir_ = ExeDir;
        ExeDir = programDir_;
    }
    ~TUpdateSandbox() { ExeDir = savedExeDir_; }
    TUpdateSandbox(const TUpdateSandbox&) = delete;
    TUpdateSandbox& operator=(const TUpdateSandbox&) = delete;

    const std::string& ProgramDir() const { return programDir_; }
    std::filesystem::path Root() const { return root_.path(); }

    static void SetSetting(const std::string& name, const std::string& value) {
        ASSERT_TRUE(UpdateSupport::WriteRegString(UpdateSupport::RegistryKeyPath(), name, value));
    }
    static std::string Setting(const std::string& name) {
        return UpdateSupport::ReadRegString(UpdateSupport::RegistryKeyPath(), name);
    }
    // The update server and the CA it is trusted by.
    static void UseServer(const TLocalTaxServer& server) {
        SetSetting("UpdateServerURL", server.BaseURL());
        SetSetting("TaxServerCAFile", UpdateTestCertificates().caFile.string());
    }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        std::ofstream(programDir_ + name, std::ios::binary) << bytes;
    }
    // The file's bytes; "<missing>" when there is none.
    std::string FileText(const std::string& name) const {
        std::ifstream in(programDir_ + name, std::ios::binary);
        if (!in)
            return "<missing>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    TemporaryFolder root_;
    ScopedEnvironment user_;
    ScopedEnvironment machine_;
    ScopedEnvironment data_;
    std::string programDir_;
    std::string savedExeDir_;
};

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
