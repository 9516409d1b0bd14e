#pragma once
// The script of the scripted signing modules of the tests: one shared
// module holding fakes of the security client's four classes, the
// certificate authority's module, the e-tax module and the P7 client. Each
// answers from its queue of codes (an empty queue answers 0) and records
// what it was asked. The test reaches the module's one script through
// ScriptedSigningScript, exported by the module.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct TScriptedCertModule {
    std::deque<uint32_t> codes;       // the last error a Sign leaves, in turn
    std::deque<bool> raises;          // a Sign that fails as a call, in turn
    std::map<uint32_t, std::u16string> messages; // GetErrorMsg by last error
    std::u16string signerPath = u"/certs/found";
    // What Sign was asked: content, then the two subject texts.
    std::vector<std::vector<std::u16string>> signs;
    std::vector<std::u16string> defaultPaths; // SetDefaultCertPath (CA module)
    uint32_t lastError = 0;
    int created = 0;
};

struct TScriptedSigning {
    // Security client.
    std::deque<uint32_t> readCertCodes;
    std::deque<uint32_t> setCertCodes;
    std::deque<uint32_t> signCodes; // MakeSignedData
    std::deque<bool> readCertRaises;
    std::vector<std::u16string> pins;
    std::vector<std::u16string> signedContents;
    std::u16string holderID = u"6789";
    std::u16string subject = u"CN=王小明,SERIALNUMBER=0000000112345678,C=TW";
    std::u16string notBefore = u"150101000000Z";
    std::u16string notAfter = u"200101000000Z";
    std::map<uint32_t, std::u16string> clientMessages; // Utility by code; others "Unknown Error Message"
    std::vector<int32_t> utilityLanguages;
    int utilityCalls = 0;
    int liveObjects = 0;

    TScriptedCertModule ca;
    TScriptedCertModule ovex;
    TScriptedCertModule p7;
};

extern "C" TScriptedSigning* ScriptedSigningScript();
