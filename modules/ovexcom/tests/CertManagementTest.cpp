// The certificate-management members of the e-tax signing object: requests,
// the authority's answer, PFX import and export.
#include "modules/ovexcom/Ovex.h"
#include "modules/ovexcom/tests/OvexSupport.h"

#include "platform/Registry.h"

#include <openssl/x509.h>

#include <set>

namespace {

constexpr const char* Provider = "Microsoft Enhanced Cryptographic Provider v1.0";
// The key container shared by the cases; a request and its answer must name the same one to be
// joined.
constexpr const char* Container = "ovex-enrol";

using ReqPtr = std::unique_ptr<X509_REQ, OpenSSLDeleter<X509_REQ, X509_REQ_free>>;

// Plays both sides of an enrolment: COvex makes requests and takes answers, while the openssl
// command line checks the requests and acts as the authority. The user's replies are queued in
// `prompts`, which also records what was asked.
class CertManagement : public OvexFixture {
protected:
    // Declared before ovex, which keeps a pointer to it; members are destroyed in reverse order,
    // so the prompts outlive their user.
    TScriptedOvexPrompts prompts;
    COvex ovex{TOvexSetup{{}, &prompts}};

    // Runs a shell command that has to exit with 0 and returns what it printed. Error output is
    // captured as well, since part of what the cases look for may be written there.
    std::string Run(const std::string& command) {
        const std::string out = (folder / "run.out").string();
        EXPECT_EQ(std::system((command + " > '" + out + "' 2>&1").c_str()), 0) << command;
        return ReadFileBytes(out);
    }
    // Writes the request's DER and checks it with `openssl req -verify`.
    std::string VerifiedRequest(const std::string& base64, const std::string& stem) {
        const std::optional<std::string> der = Base64DecodeLenient(base64);
        EXPECT_TRUE(der);
        const std::string path = (folder / (stem + ".req")).string();
        // If decoding failed, an empty file is written, and the openssl check then fails as well.
        WriteFileAtomically(path, der.value_or(""));
        const std::string text = Run("openssl req -verify -noout -text -inform DER -in '" + path + "'");
        EXPECT_NE(text.find("verify OK"), std::string::npos) << text;
        EXPECT_NE(text.find("Subject: CN = user"), std::string::npos) << text;
        EXPECT_NE(text.find("sha1WithRSAEncryption"), std::string::npos);
        EXPECT_NE(text.find("Public-Key: (2048 bit)"), std::string::npos);
        return path;
    }
    // Gives the request's public key as DER, so two requests can be compared by key. An unreadable
    // request gives an empty string.
    static std::string PublicKeyOf(const std::string& requestPath) {
        BioPtr in(BIO_new_file(requestPath.c_str(), "rb"));
        ReqPtr req(d2i_X509_REQ_bio(in.get(), nullptr));
        return req ? PublicKeyInfo(X509_REQ_get0_pubkey(req.get())) : std::string();
    }
    static std::string ChallengeOf(const std::string& requestPath) {
        BioPtr in(BIO_new_file(requestPath.c_str(), "rb"));
        ReqPtr req(d2i_X509_REQ_bio(in.get(), nullptr));
        // The search starts at -1, meaning before the first attribute. When there is none, the
        // index is negative and the attribute becomes null, which ends in the text below.
        X509_ATTRIBUTE* attribute =
            X509_REQ_get_attr(req.get(), X509_REQ_get_attr_by_NID(req.get(), NID_pkcs9_challengePassword, -1));
        ASN1_TYPE* value = attribute ? X509_ATTRIBUTE_get0_type(attribute, 0) : nullptr;
        // The string type is part of what is tested: the right characters in another ASN.1 type do
        // not pass.
        if (!value || value->type != V_ASN1_PRINTABLESTRING)
            return "not a PrintableString";
        return std::string(reinterpret_cast<const char*>(value->value.printablestring->data),
                           static_cast<size_t>(value->value.printablestring->length));
    }
    // The authority's answer to the request: the holder certificate it
    // issues, then its own, as `openssl crl2pkcs7` gives them.
    std::string Answer(const std::string& requestPath) {
        const std::string ext = (folder / "holder.ext").string(), cert = (folder / "holder.pem").string();
        // The module's search passes over certificates without a signing usage, so the issued one
        // must carry this extension to be usable later.
        WriteFileAtomically(ext, "keyUsage=critical,digitalSignature\n");
        // Serial 77 is 0x4D, which a case below looks for in the certificate details.
        Run("openssl x509 -req -inform DER -in '" + requestPath + "' -CA '" + ca.caFile.string() + "' -CAkey '" +
            ca.caKey.string() + "' -set_serial 77 -days 30 -extfile '" + ext + "' -out '" + cert + "'");
        const std::string p7b = (folder / "answer.p7b").string();
        Run("openssl crl2pkcs7 -nocrl -certfile '" + cert + "' -certfile '" + ca.caFile.string() + "' -outform DER -out '" +
            p7b + "'");
        return Base64EncodeLines60(ReadFileBytes(p7b));
    }
};

TEST_F(CertManagement, RequestsReuseTheContainersKeyUntilBitZeroAsksForANewOne) {
    // One passphrase for each of the three requests that follow.
    prompts.pins = {"kp", "kp", "kp"};
    ovex.debug = 1;
    const std::string first = VerifiedRequest(ovex.GenP10(Provider, Container, 0), "first");
    // The first request finds no container and no key, so it creates both. With DEBUG on, the
    // boxes trace those steps around the single question for the passphrase.
    EXPECT_EQ(prompts.asked, (std::vector<std::string>{"box:new container ok", "box:No key is available", "pin",
                                                       "box:Created a signature key pair", "box:end"}));
    ovex.debug = 0;
    // Cleared so that the next comparison sees only the second request's prompts.
    prompts.asked.clear();
    const std::string again = VerifiedRequest(ovex.GenP10(Provider, Container, 0), "again");
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"pin"}) << "no diagnostic box without DEBUG";
    const std::string renewed = VerifiedRequest(ovex.GenP10(Provider, Container, 1), "renewed");
    // Flag 0 keeps the container's key and flag 1 replaces it, so the first two requests share a
    // public key and the third does not.
    EXPECT_EQ(PublicKeyOf(first), PublicKeyOf(again));
    EXPECT_NE(PublicKeyOf(first), PublicKeyOf(renewed));
    // No setting has been written yet, so this is the built-in challenge.
    EXPECT_EQ(ChallengeOf(first), "1234");
    EXPECT_EQ(ovex.ErrorCode(), 0u);

    TRegistry registry(HKEY_CURRENT_USER);
    // The second argument lets the key be created, as a fresh test registry need not have it.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Ovex\\WlkOvexCOM", true));
    registry.WriteString("ChallengePassword", "8642");
    prompts.pins = {"kp"};
    EXPECT_EQ(ChallengeOf(VerifiedRequest(ovex.GenP10(Provider, Container, 0), "setting")), "8642");

    // An empty reply stands for Cancel: the request comes back empty, and the reason is in the
    // error code.
    prompts.pins = {std::nullopt};
    EXPECT_EQ(ovex.GenP10(Provider, Container, 0), "");
    EXPECT_EQ(ovex.ErrorCode(), 0x8010006Eu) << "the key's passphrase was not given";
}

TEST_F(CertManagement, TheAnswerLinksTheHolderAndAddsTheAuthorityOnlyWhenConfirmed) {
    prompts.pins = {"kp"};
    const std::string request = VerifiedRequest(ovex.GenP10(Provider, Container, 0), "request");
    const std::string answer = Answer(request);

    // The only question is about the authority's certificate. The holder's matches the container's
    // key and is linked without asking.
    prompts.imports = {false};
    // The return value says that the import failed, while the error code says why: the user
    // cancelled.
    EXPECT_EQ(ovex.ImportP7B(Provider, Container, answer), 0xE0000008u);
    EXPECT_EQ(ovex.ErrorCode(), 0x800704C7u);
    ASSERT_EQ(prompts.importItems.size(), 1u);
    ASSERT_EQ(prompts.importItems[0].size(), 1u);
    EXPECT_EQ(prompts.importItems[0][0].subject, "CN=ZvrWin Test CA");
    EXPECT_EQ(prompts.importItems[0][0].store, "本機電腦 - 受信任的根憑證授權單位");
    EXPECT_TRUE(TCertStore::OpenMachine("ROOT")->Entries().empty()) << "nothing trusted without the user";

    // The same answer is given again, this time with consent. The refused attempt must not stand
    // in the way.
    prompts.imports = {true};
    EXPECT_EQ(ovex.ImportP7B(Provider, Container, answer), 0u);
    EXPECT_EQ(ovex.ErrorCode(), 0u);
    EXPECT_EQ(TCertStore::OpenMachine("ROOT")->Entries().size(), 1u);
    // Still one holder entry after two imports of the same answer, tied to the container and
    // provider it was requested with.
    const std::vector<TCertEntry> my = TCertStore::OpenUser("MY")->Entries();
    ASSERT_EQ(my.size(), 1u);
    EXPECT_EQ(my[0].container, Container);
    EXPECT_EQ(my[0].provider, Provider);
    EXPECT_EQ(my[0].keySpec, AT_SIGNATURE);
    // 77 in hexadecimal, the serial given by Answer.
    EXPECT_EQ(ovex.Info().serialHex, "4D");

    // The linked key signs (the test authority is accepted only under DEBUG).
    ovex.debug = 1;
    prompts.pins = {"kp"};
    // The request's subject is only CN=user, so the unit is left empty, which matches any subject.
    const std::string signature = ovex.SignByOUCN("CREATE", "", "user");
    EXPECT_EQ(ovex.ErrorCode(), 0u) << std::hex << ovex.ErrorCode();
    EXPECT_EQ(VerifiedContent(signature), "CREATE");

    // Its export carries the key and the chain up to the authority now in the machine's roots.
    const std::string exported = (folder / "enrolled.pfx").string();
    prompts.pins = {"kp"};
    EXPECT_EQ(ovex.Export(exported, "x", "", "user", 1), 0u);
    const std::string listing = Run("openssl pkcs12 -in '" + exported + "' -passin pass:x -nodes");
    EXPECT_NE(listing.find("subject=CN = user"), std::string::npos) << listing;
    // The authority is not part of the holder's entry; it gets into the file because the import
    // above put it among the machine's roots.
    EXPECT_NE(listing.find("subject=CN = ZvrWin Test CA"), std::string::npos) << listing;
    EXPECT_NE(listing.find("BEGIN PRIVATE KEY"), std::string::npos);
}

TEST_F(CertManagement, AnswersThatAreNoPkcs7OrMissTheirContainerFail) {
    // The first text is not Base64 at all, the second is valid Base64 whose bytes are no PKCS#7.
    // Both end in the same code.
    EXPECT_EQ(ovex.ImportP7B(Provider, Container, "not*base64"), 0xE000000Eu);
    EXPECT_EQ(ovex.ImportP7B(Provider, Container, Base64EncodeLines60("\x30\x03\x02\x01\x01")), 0xE000000Eu);
    prompts.pins = {"kp"};
    const std::string answer = Answer(VerifiedRequest(ovex.GenP10(Provider, Container, 0), "request"));
    ovex.debug = 1;
    // The answer itself is good, but no container has this name. The return value is the general
    // import failure, and the error code tells that the keyset does not exist.
    EXPECT_EQ(ovex.ImportP7B(Provider, "other", answer), 0xE0000008u);
    EXPECT_EQ(ovex.ErrorCode(), 0x80090016u);
    EXPECT_EQ(prompts.asked.back(), "box:CryptAcquireContext fail");

    // A holder certificate of another key goes through the import dialog like the authority's.
    prompts.pins = {"kp2"};
    ovex.debug = 0;
    // Flag 1 gives the container a new key, so the earlier answer now belongs to a key that is
    // gone. The new request itself is not needed.
    ovex.GenP10(Provider, Container, 1);
    prompts.imports = {true, true};
    EXPECT_EQ(ovex.ImportP7B(Provider, Container, answer), 0u);
    ASSERT_EQ(prompts.importItems.size(), 2u);
    // Gathered in a set, because the order in which the two certificates are offered does not
    // matter here.
    std::set<std::string> offered;
    for (const std::vector<TImportItem>& items : prompts.importItems)
        offered.insert(items.at(0).subject);
    EXPECT_EQ(offered, (std::set<std::string>{"CN=user", "CN=ZvrWin Test CA"}));
    // Both imports were confirmed, yet the personal store stays empty: a holder certificate goes
    // there only when it can be linked to its key.
    EXPECT_TRUE(TCertStore::OpenUser("MY")->Entries().empty()) << "no key link";
}

TEST_F(CertManagement, ImportAndExportOfPfxFiles) {
    // An empty path is refused at once: the code is in the return value only, and ErrorCode stays
    // 0.
    uint32_t ret = ovex.Import("", "pw", 1);
    EXPECT_EQ(ret, 0xE0000007u);
    EXPECT_EQ(ovex.ErrorCode(), 0u);
    EXPECT_EQ(ovex.Export("", "pw", "YUANTA", "F123456784", 1), 0xE0000007u);

    const TSigningIdentity holder = Issue(Holder("YUANTA", "F123456784"), PublicCA());
    const std::string pfx = (folder / "holder.pfx").string();
    ASSERT_TRUE(WritePkcs12(holder, pfx, "pfx"));
    // Shown: the user cancels, nothing is added.
    prompts.imports = {false};
    // Flag 0 asks the user before adding; flag 1, used below, imports without a question.
    EXPECT_EQ(ovex.Import(pfx, "pfx", 0), 0xE0000008u);
    EXPECT_EQ(ovex.ErrorCode(), 0x800704C7u);
    ASSERT_EQ(prompts.importItems.size(), 1u);
    EXPECT_EQ(prompts.importItems[0][0].store, "目前使用者 - 個人");
    EXPECT_TRUE(TCertStore::OpenUser("MY")->Entries().empty());
    // A wrong password and a missing file return the same general code; only ErrorCode tells them
    // apart.
    EXPECT_EQ(ovex.Import(pfx, "bad", 1), 0xE0000008u);
    EXPECT_EQ(ovex.ErrorCode(), 0x80070056u);
    EXPECT_EQ(ovex.Import((folder / "none.pfx").string(), "pfx", 1), 0xE0000008u);
    EXPECT_EQ(ovex.ErrorCode(), 0x80070002u);
    // Silent: the key is kept under the file's password.
    EXPECT_EQ(ovex.Import(pfx, "pfx", 1), 0u);
    ASSERT_EQ(TCertStore::OpenUser("MY")->Entries().size(), 1u);

    // The unit exists but the holder does not, so nothing is exported.
    EXPECT_EQ(ovex.Export(pfx, "new", "YUANTA", "A000000000", 1), 0u);
    EXPECT_EQ(ovex.ErrorCode(), 0xE000000Fu) << "not found: lRet 0, the code in ErrorCode";
    const std::string exported = (folder / "exported.pfx").string();
    // The answer is the password of the imported file, because the silent import kept the key
    // under it. The exported file gets its own password, "new".
    prompts.pins = {"pfx"};
    EXPECT_EQ(ovex.Export(exported, "new", "YUANTA", "F123456784", 1), 0u);
    EXPECT_EQ(ovex.ErrorCode(), 0u);
    // Thirteen characters cover "CN=" and the ten of the holder's identifier, the first line of
    // the subject.
    EXPECT_EQ(ovex.Info().subject.substr(0, 13), "CN=F123456784");
    const std::string keys = Run("openssl pkcs12 -in '" + exported + "' -passin pass:new -nodes -info");
    EXPECT_NE(keys.find("BEGIN PRIVATE KEY"), std::string::npos);
    EXPECT_NE(keys.find("subject=C = TW, O = Finance, OU = YUANTA, CN = F123456784"), std::string::npos) << keys;
    EXPECT_NE(keys.find("AES-256-CBC"), std::string::npos);
}

} // namespace
