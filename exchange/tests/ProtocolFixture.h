#pragma once
// The tax-server protocol over the return-file module and a main data module
// (with the signing library active), the message list, a private temp
// folder (ZVRIOFixture) and the local tax server,
// which checks every body: signatures must chain to the test CA, envelopes
// open with the server's key. Certificates and RSA identities are made once
// for the test program.
#include "exchange/ServerAddresses.h"
#include "exchange/ZVRServerExchange.h"
#include "exchange/ZVRTransport.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLoginState.h"
#include "identity/CardSteps.h"
#include "identity/LoginSigner.h"
#include "ZVRIOFixture.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

struct TestPki {
    TestPki() : certificates(MakeTestCertificates(folder / "ca")) {
        card = IssueSigningIdentity(certificates, folder.path(), "card", "A123456789", "card-pw");
        taxServer = IssueSigningIdentity(certificates, folder.path(), "server", "Tax Server", "server-pw");
        stranger = IssueSigningIdentity(MakeTestCertificates(folder / "other-ca"), folder.path(), "stranger",
                                        "A123456789", "stranger-pw");
    }
    TemporaryFolder folder;
    TTestCertificates certificates;
    TSigningIdentity card, taxServer, stranger;
};
inline const TestPki& Pki() {
    static TestPki pki;
    return pki;
}

// The citizen card and the certificate modules: real CMS signed data by
// the identity, or no signature with the module's error text.
class TestSigner : public TLoginSigner {
public:
    // The PIN dialog's result goes to CardResultCode as the card's does.
    std::string SecClientSignTextAskPIN(const std::string& text) override {
        CardResultCode = refuse ? 0x8010006E : 0;
        return Sign(text);
    }
    std::string SecClientErrorText() override { return "使用者取消輸入PIN碼"; }
    std::string CertSignText(int issuerIndex, const std::string& issuerCode, const std::string& subject,
                             const std::string& text) override {
        lastIssuer = issuerIndex;
        lastIssuerCode = issuerCode;
        lastSubject = subject;
        return Sign(text);
    }
    std::string CertErrorText(int issuerIndex) override { return "憑證模組" + std::to_string(issuerIndex) + "簽章失敗"; }

    std::string Sign(const std::string& text) {
        signedTexts.push_back(text);
        return refuse ? std::string() : SignedDataBase64(*identity, text);
    }

    const TSigningIdentity* identity = &Pki().card;
    bool refuse = false;
    std::vector<std::string> signedTexts;
    int lastIssuer = 0;
    std::string lastIssuerCode, lastSubject;
};

// The card's PIN step and the health card: real CMS signatures by the test
// identity, results and failures as scripted.
class TestCardSteps : public TCardSteps {
public:
    std::string SecClientSignText(const std::string& text, std::string_view pin) override {
        pins.emplace_back(pin);
        CardResultCode = pinCode;
        return pinCode == 0 ? SignedDataBase64(Pki().card, text) : std::string();
    }
    void HealthCardCreate(bool showStep) override {
        steps.push_back(showStep ? "create, steps shown" : "create");
        code = 0;
    }
    std::string HealthCardGetBasicData() override { return basic; }
    std::string HealthCardGetRandom() override { return "R0123"; }
    std::string HealthCardLogin(const std::string& password) override {
        steps.push_back(password.empty() ? "login, password asked" : "login");
        HealthCardPassword = TSecretText("pw-9876");
        code = loginCode;
        return loginCode == 0 ? SignedDataBase64(Pki().card, "V1.0R0123") : std::string();
    }
    std::string HealthCardEncrypt(std::string_view text) override { return "enc(" + std::string(text) + ")"; }
    std::string HealthCardBasicEncrypt(const std::string& text) override { return "basic(" + text + ")"; }
    int32_t HealthCardResultCode() override { return code; }
    std::string HealthCardVersion() override { return "V1.0"; }
    std::string HealthCardRandom() override { return "R0123"; }
    std::string HealthCardErrorText() override { return "[" + std::to_string(code) + "] 讀卡失敗"; }
    void SetPasswordNeedsPictureCode(bool on) override { pictureCode = on; }

    uint32_t pinCode = 0;
    int32_t loginCode = 0;
    int32_t code = 0;
    std::string basic = "A123456789,000012345678,王健保,0650101";
    std::vector<std::string> pins, steps;
    bool pictureCode = false;
};

// The exchange with its loading of return files given by the test.
class TestExchange : public TZVRServerExchange {
public:
    bool LoadFile(const std::string& path) override {
        loadedBytes.push_back(ReadFileBytes(path));
        return load ? load(path) : false;
    }
    std::function<bool(const std::string&)> load;
    std::vector<std::string> loadedBytes;
};

class ProtocolFixture : public ZVRIOFixture {
protected:
    ProtocolFixture() : server(Pki().certificates.server), savedAddresses(ServerAddresses) {
        for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            ::unsetenv(name);
        server.SetSealTrust({Pki().certificates.caFile, Pki().taxServer.certificatePem, Pki().taxServer.keyPem});
        ServerAddresses.TaxServer = server.BaseURL();
        ServerAddresses.ExtraCAFile = Pki().certificates.caFile.string();
        ServerAddresses.ConnectionHelpPage = "https://help.example.tw/tls";
        OldSystemNotice = "舊系統提示";
        savedSigner = LoginSigner;
        LoginSigner = &signer;
    }
    ~ProtocolFixture() override {
        LoginSigner = savedSigner;
        ServerAddresses = savedAddresses;
        OldSystemNotice.clear();
        LoadMessageList((program / "none.txt").string());
    }

    std::string Log() { return ActionLog(); }
    std::string TempFile(const std::string& name) const { return TempDir + name; }

    TLocalTaxServer server;
    TestSigner signer;
    TestExchange exchange;

private:
    TServerAddresses savedAddresses;
    TLoginSigner* savedSigner = nullptr;
};
