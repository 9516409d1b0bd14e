// The try-out server: the local tax server on 127.0.0.1 with a fresh test CA,
// answering every path with the fixed samples of TryOutSamples.h, and the
// program's settings of the user in $XDG_CONFIG_HOME pointed at it.
//
//   TryOutServer FOLDER PROGRAM
//
// FOLDER receives the CA and the server's certificate; PROGRAM is the built
// ZvrWin, whose version the version check answers and beside which the code
// tables lie. Prints the server's address and runs until Ctrl+C.
#include "exchange/ServerAddresses.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRFolders.h"
#include "mainwindow/ZvrWinRules.h"
#include "returndata/RegistrySettings.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/TestCertificates.h"
#include "tools/taxserver/TryOutSamples.h"

#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;

namespace {

std::string ProgramVersionDigits(const fs::path& program) {
    TVersionControl version;
    version.SetFileName(program.string());
    if (!version.HasRecord())
        throw std::runtime_error(program.string() + " has no version record");
    return VersionDigits(GetVersionText(version));
}

sigset_t StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: TryOutServer FOLDER PROGRAM\n";
        return 2;
    }
    // Blocked before any thread starts, so that every thread leaves them to sigwait.
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    try {
        const fs::path folder = argv[1];
        const fs::path program = fs::absolute(argv[2]);
        ExeDir = program.parent_path().string() + "/";
        const TTestCertificates certificates = MakeTestCertificates(folder / "pki");
        TLocalTaxServer server(certificates.server);
        AnswerWithSamples(server, ProgramVersionDigits(program), TSampleTaxpayer{});
        bool written = true;
        TRegistrySettings settings([&written](const std::string& key) {
            std::cerr << "TryOutServer: the settings cannot be written (" << key << ")\n";
            written = false;
        });
        settings.WriteSetting(TaxServerSetting, server.BaseURL());
        settings.WriteSetting(ExtraCAFileSetting, fs::absolute(certificates.caFile).string());
        if (!written)
            return 1;
        std::cout << server.BaseURL() << std::endl;
        int received = 0;
        sigwait(&signals, &received);
        server.Stop();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "TryOutServer: " << e.what() << "\n";
        return 1;
    }
}
