#pragma once
// Test support of the exchange: a program folder of its own (for the action
// log), the test certificates and the local tax server trusted through them.
#include "exchange/ZVRTransport.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// A program folder of the test's own, so that the action log is the test's.
class LogFixture : public ::testing::Test {
protected:
    LogFixture() {
        savedExeDir = ExeDir;
        ExeDir = folder.Dir();
    }
    ~LogFixture() override { ExeDir = savedExeDir; }

    // What the action log holds.
    std::string Log() const { return TryReadFileBytes(ActionLogPath()).value_or(""); }

    TestFolder folder;

private:
    std::string savedExeDir;
};

class ExchangeFixture : public LogFixture {
protected:
    ExchangeFixture() : certificates(MakeTestCertificates(folder.Path("pki"))) {
        // The system's proxy settings must not route the tests' requests.
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
            ::unsetenv(name);
        savedLimits = TransportLimits;
        TransportLimits.connectTimeoutSeconds = 5;
        TransportLimits.lowSpeedSeconds = 1;
        settings.extraCAFile = certificates.caFile.string();
        settings.helpPage = "https://help.example.tw/tls";
        settings.systemNotice = "舊系統提示";
    }
    ~ExchangeFixture() override { TransportLimits = savedLimits; }

    // Starts the local tax server with the certificate (the valid one by default).
    TLocalTaxServer& StartServer() { return StartServer(certificates.server); }
    TLocalTaxServer& StartServer(const TCertificateFiles& certificate) {
        server = std::make_unique<TLocalTaxServer>(certificate);
        return *server;
    }
    std::string URL(const std::string& path) const { return server->BaseURL() + path; }

    TTestCertificates certificates;
    TPostSettings settings;
    std::unique_ptr<TLocalTaxServer> server;

private:
    TTransportLimits savedLimits;
};
