// The sign operations of the e-tax signing object over the current user's
// "MY" store and PFX files, with scripted prompts.
#include "modules/ovexcom/Ovex.h"
#include "modules/ovexcom/tests/OvexSupport.h"

#include "platform/ComObj.h"
#include "platform/tests/SoftHsmToken.h"

namespace {

constexpr const char* Id = "F123456784";
// Chinese and ASCII together, so that a signature over text converted to another encoding would
// not compare equal.
const std::string Content = "申報CREATE";

// The object is driven directly here, without the module or its registration. It gets a plain
// pointer to prompts, so prompts has to be declared before ovex: it is then built first and
// destroyed last. A test sets the answers, calls a sign operation and compares the signature, the
// error code and the list of what was asked.
class OvexSign : public OvexFixture {
protected:
    TScriptedOvexPrompts prompts;
    COvex ovex{TOvexSetup{{}, &prompts}};

    std::string Pfx(const TSigningIdentity& identity, const char* password) {
        // The counter gives each file its own name, so that one test can hold several PFX files at
        // once.
        const std::string path = (folder / ("holder" + std::to_string(++files) + ".pfx")).string();
        EXPECT_TRUE(WritePkcs12(identity, path, password));
        return path;
    }
    // Success takes both: error code 0 from the object and a signature that the openssl program
    // accepts over exactly this content.
    void ExpectSigned(const std::string& signature, const std::string& content = Content) {
        EXPECT_EQ(ovex.ErrorCode(), 0u) << std::hex << ovex.ErrorCode();
        EXPECT_EQ(VerifiedContent(signature), content);
    }
    int files = 0;
};

// The unit's name decides the route. "The Capital Group" goes straight to the file prompt,
// "MegaSecurities" and "Dah Chang Security Co., Ltd." put the yes/no question once the store gives
// nothing usable, and the other units fail without a prompt. The match is case-sensitive:
// "megasecurities" gets no question. Declining gives 0xE0000005 for MegaSecurities, whose
// certificate is in the store under an issuer that is not accepted, but 0xE0000006 for Dah Chang,
// which has none there.
TEST_F(OvexSign, UnitsRouteToTheStoreToAFileOrToTheQuestionFirst) {
    AddToMyStore(Entry(Issue(Holder("MegaSecurities", Id), {})));
    const std::string pfx = Pfx(Issue(Holder("MegaSecurities", Id), PublicCA()), "pfx");
    struct Case {
        const char* unit;
        std::deque<bool> yesNo;
        std::deque<std::optional<std::string>> files;
        std::vector<std::string> asked;
        uint32_t code;
    } cases[] = {
        {"The Capital Group", {}, {std::nullopt}, {"file:"}, 0xE0000012},
        {"MegaSecurities", {false}, {}, {"yesno:查無憑證"}, 0xE0000005},
        {"Dah Chang Security Co., Ltd.", {false}, {}, {"yesno:查無憑證"}, 0xE0000006},
        {"YUANTA", {}, {}, {}, 0xE0000006},
        {"megasecurities", {}, {}, {}, 0xE0000006},
        {"", {}, {}, {}, 0xE0000006},
        {"MegaSecurities", {true}, {pfx}, {"yesno:查無憑證", "file:", "pin"}, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.unit);
        prompts.asked.clear();
        prompts.yesNo = c.yesNo;
        prompts.files = c.files;
        // Set for each case, though just the last one asks for it. Unused answers raise no
        // failure, so the comparison of asked is what shows a prompt left out.
        prompts.pins = {"pfx"};
        const std::string signature = ovex.Sign(Content, c.unit, Id, "");
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(ovex.ErrorCode(), c.code) << std::hex << ovex.ErrorCode();
        if (c.code == 0)
            ExpectSigned(signature);
        else
            EXPECT_EQ(signature, "");
    }
    // The language changes the caption of the question as well as the error messages.
    ovex.SetDisplayLang(1);
    prompts.asked.clear();
    prompts.yesNo = {false};
    ovex.Sign(Content, "MegaSecurities", "A000000000", "");
    EXPECT_EQ(prompts.asked, std::vector<std::string>{"yesno:certificate not found"});
}

// The fourth argument of Sign is looked for first, as a common name, and the third serves when
// that finds nothing: ARC-0042 picks the first certificate, while ARC-9999 matches none and falls
// back to F123456784.
TEST_F(OvexSign, TheArcIdTextComesFirstThenTheCommonNameText) {
    AddToMyStore(Entry(Issue(Holder("YUANTA", "ARC-0042"), PublicCA())));
    AddToMyStore(Entry(Issue(Holder("YUANTA", Id), PublicCA())));
    // One answer for each of the two signatures. The third call must fail in the search, since a
    // prompt would find the queue empty.
    prompts.pins = {"pw", "pw"};
    ExpectSigned(ovex.Sign(Content, "YUANTA", Id, "ARC-0042"));
    EXPECT_EQ(ovex.Info().subject.substr(0, 11), "CN=ARC-0042");
    ExpectSigned(ovex.Sign(Content, "YUANTA", Id, "ARC-9999"));
    EXPECT_EQ(ovex.Info().subject.substr(0, 13), "CN=F123456784");

    // Nothing found clears the forms of the last certificate.
    EXPECT_EQ(ovex.Sign(Content, "YUANTA", "B200000000", ""), "");
    // The unit has certificates, but of other holders, hence this code and not the 0xE0000006 that
    // a unit without any certificate gets in the routing test.
    EXPECT_EQ(ovex.ErrorCode(), 0xE000000Fu);
    EXPECT_EQ(ovex.Info().subject, "");
    EXPECT_TRUE(ovex.OtherHolderFound());
}

TEST_F(OvexSign, EmptyContentAForeignKeyAndACancelledKeyPassphraseFail) {
    const TSigningIdentity holder = Issue(Holder("YUANTA", Id), PublicCA());
    // A day older than the holder's, so that the newest certificate below is the holder's.
    const TSigningIdentity stranger = Issue(Holder("TSS", Id), PublicCA(), Shape(-2, 30));
    AddToMyStore(Entry(holder));
    // The TSS certificate is stored with the YUANTA holder's private key.
    AddToMyStore(Entry(stranger, &holder));
    // The first call uses up "pw", because a key in the store has to be opened before it can be
    // compared with the certificate; the second call then meets the cancellation.
    prompts.pins = {"pw", std::nullopt};
    EXPECT_EQ(ovex.SignByOUCN(Content, "TSS", Id), "");
    EXPECT_EQ(ovex.ErrorCode(), 0xE0000003u) << "the key is not the certificate's";
    EXPECT_EQ(ovex.ErrorMsg(), "金鑰的雜湊值不一致");
    EXPECT_EQ(ovex.SignByOUCN(Content, "YUANTA", Id), "");
    EXPECT_EQ(ovex.ErrorCode(), 0x8010006Eu) << "the passphrase prompt was cancelled";
    // No answer is left by now, so empty content has to be refused without a passphrase prompt.
    EXPECT_EQ(ovex.SignByOUCN("", "YUANTA", Id), "");
    EXPECT_EQ(ovex.ErrorCode(), static_cast<uint32_t>(E_INVALIDARG));
    EXPECT_EQ(ovex.ErrorMsg(), "參數錯誤。");
    EXPECT_FALSE(ovex.Info().subject.empty()) << "the certificate was found";

    // An empty unit and holder take the newest signing certificate of an accepted issuer.
    prompts.pins = {"pw"};
    // The YUANTA certificate starts one day ago and the TSS one two days ago. Were the TSS one
    // taken, its foreign key would give 0xE0000003 instead of a signature.
    ExpectSigned(ovex.SignByOUCN(Content, "", ""));

    // The certificate's own key under a key identifier that is not the
    // SHA-1 of its key bits.
    TIdentityShape customIdentifier = Shape(-1, 30);
    // 20 bytes, the length of a SHA-1, so that the identifier differs from the expected one in
    // value and not in size.
    customIdentifier.customKeyIdentifier = std::string(20, '\x5A');
    AddToMyStore(Entry(Issue(Holder("RA-CTBC Securities RA-EC", Id), PublicCA(), customIdentifier)));
    prompts.pins = {"pw"};
    EXPECT_EQ(ovex.SignByOUCN(Content, "RA-CTBC Securities RA-EC", Id), "");
    EXPECT_EQ(ovex.ErrorCode(), 0xE0000003u) << "the key identifier is not the key's";
}

// Unlike the enciphered key of the store, a token key is compared with the certificate before any
// PIN is asked. The first two certificates sign; the third holds its own key under a foreign
// identifier and the fourth is paired with the YUANTA holder's key, and both are refused with an
// empty list of prompts.
TEST_F(OvexSign, ATokenKeyMustMatchTheCertificatesKeyIdentifier) {
    if (SoftHsmModule().empty())
        GTEST_SKIP() << "SoftHSM2 is not installed";
    TSoftHsmToken token(folder / "hsm", "e-tax token");
    TIdentityShape customIdentifier = Shape(-1, 30);
    customIdentifier.customKeyIdentifier = std::string(20, '\x5A');
    const TSigningIdentity holder = Issue(Holder("YUANTA", Id), PublicCA());
    TIdentityShape ski = Shape(-1, 30);
    ski.subjectKeyIdentifier = true;
    const TSigningIdentity withSki = Issue(Holder("TSS", Id), PublicCA(), ski);
    struct Case {
        const char* unit;
        TSigningIdentity certificate;
        // Null stands for the certificate's own key.
        const TSigningIdentity* keyOf; // the key pair on the token
        uint32_t code;
    } cases[] = {
        {"YUANTA", holder, &holder, 0},
        {"TSS", withSki, &withSki, 0},
        {"RA-CTBC Securities RA-EC", Issue(Holder("RA-CTBC Securities RA-EC", Id), PublicCA(), customIdentifier),
         nullptr, 0xE0000003},
        {"MegaSecurities", Issue(Holder("MegaSecurities", Id), PublicCA()), &holder, 0xE0000003},
    };
    int objects = 0;
    for (const Case& c : cases) {
        // The same id, key1 to key4, ties together the key pair, the certificate on the token and
        // the reference in the store entry.
        const std::string id = "key" + std::to_string(++objects);
        token.AddKeyPair(Key(c.keyOf ? *c.keyOf : c.certificate).get(), id, c.unit);
        token.AddCertificate(Der(c.certificate), id, c.unit);
        TCertEntry entry = *MakeCertEntry(Der(c.certificate));
        entry.key = TKeyReference::Token(SoftHsmModule(), token.Slot(), id);
        AddToMyStore(entry);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        prompts.asked.clear();
        // Supplied for the refused cases too, so that a wrongly asked PIN shows up in asked and
        // not as an exhausted queue.
        prompts.pins = {token.Pin()};
        const std::string signature = ovex.SignByOUCN(Content, c.unit, Id);
        if (c.code == 0) {
            ExpectSigned(signature);
            EXPECT_EQ(prompts.asked, std::vector<std::string>{"pin"});
        } else {
            EXPECT_EQ(signature, "");
            EXPECT_EQ(ovex.ErrorCode(), c.code) << std::hex << ovex.ErrorCode();
            EXPECT_TRUE(prompts.asked.empty()) << "no PIN for a key that is not the certificate's";
            prompts.pins.clear();
        }
    }
}

// The file is asked for in each case, with the first argument as the proposed name, even when a
// password is given. The password is asked for only when the argument is empty. Cancelling either
// prompt gives 0xE0000012, and a wrong password gives 0xE0000014 whether typed or passed in.
TEST_F(OvexSign, SignByPfxAsksTheFileAndThePasswordUnlessGiven) {
    const TSigningIdentity holder = Issue(Holder("The Capital Group", Id), PublicCA());
    const std::string longPassword(60, 'p');
    const std::string pfx = Pfx(holder, "pfx"), longPfx = Pfx(holder, longPassword.c_str());
    struct Case {
        const char* name;
        std::string password;
        std::optional<std::string> file;
        std::deque<std::optional<std::string>> pins;
        std::vector<std::string> asked;
        uint32_t code;
    } cases[] = {
        {"wrong password", "", pfx, {"bad"}, {"file:x.pfx", "pin"}, 0xE0000014},
        {"file cancelled", "", std::nullopt, {}, {"file:x.pfx"}, 0xE0000012},
        {"password cancelled", "", pfx, {std::nullopt}, {"file:x.pfx", "pin"}, 0xE0000012},
        {"60 characters", "", longPfx, {longPassword}, {"file:x.pfx", "pin"}, 0},
        {"given password", "pfx", pfx, {}, {"file:x.pfx"}, 0},
        {"given wrong password", "bad", pfx, {}, {"file:x.pfx"}, 0xE0000014},
        {"no such file", "pfx", (folder / "none.pfx").string(), {}, {"file:x.pfx"}, 0x80070002},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.asked.clear();
        // The answer, not the proposed "x.pfx", is the file that gets opened.
        prompts.files = {c.file};
        prompts.pins = c.pins;
        const std::string signature = ovex.SignByPFX("x.pfx", c.password, Content, "The Capital Group", Id, "");
        EXPECT_EQ(prompts.asked, c.asked);
        EXPECT_EQ(ovex.ErrorCode(), c.code) << std::hex << ovex.ErrorCode();
        if (c.code == 0)
            ExpectSigned(signature);
    }
    // The file's certificates meet the issuer rules of the store.
    prompts.files = {Pfx(Issue(Holder("The Capital Group", Id), {}), "pfx")};
    // The password is right and the file opens, so the code comes from the certificate search: the
    // same 0xE0000005 as for such an issuer in the store.
    EXPECT_EQ(ovex.SignByPFX("", "pfx", Content, "The Capital Group", Id, ""), "");
    EXPECT_EQ(ovex.ErrorCode(), 0xE0000005u);
    EXPECT_TRUE(ovex.OtherIssuerFound());
}

// Leading zero pairs do not count, so "00A1" and "A1" find the same certificate. An odd number of
// digits ("0A1") gives 0xE000000C, while a non-hex digit or an empty text gives 0xE000000D. B2 is
// reported as not found, 0xE0000001, until debug is set, just like the serial D4 that no
// certificate has.
TEST_F(OvexSign, SignBySerialFindsTheTestIssuersOnlyWithDebug) {
    AddToMyStore(Entry(Issue(Holder("YUANTA", Id), PublicCA(), Shape(-1, 30, 0xA1))));
    AddToMyStore(Entry(Issue(Holder("YUANTA", Id), TestCA(), Shape(-1, 30, 0xB2))));
    AddToMyStore(Entry(Issue(Holder("YUANTA", Id), Dalkon("(For Test Only)Public Certification Authority - G2"),
                             Shape(-1, 30, 0xC3))));
    struct Case {
        const char* serial;
        int debug;
        uint32_t code;
    } cases[] = {
        {"00A1", 0, 0},        {"A1", 0, 0},          {"0A1", 0, 0xE000000C}, {"G1", 0, 0xE000000D},
        {"", 0, 0xE000000D},   {"B2", 0, 0xE0000001}, {"B2", 1, 0},           {"C3", 1, 0},
        {"00D4", 1, 0xE0000001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.serial) + (c.debug ? " DEBUG" : ""));
        ovex.debug = c.debug;
        prompts.pins = {"pw"};
        const std::string signature = ovex.SignBySN(Content, c.serial);
        EXPECT_EQ(ovex.ErrorCode(), c.code) << std::hex << ovex.ErrorCode();
        if (c.code == 0) {
            ExpectSigned(signature);
            // Comparing the last two digits leaves leading zeros out of account: "00A1" is cut to
            // "A1", and so is the serial the object reports.
            EXPECT_EQ(ovex.Info().serialHex.substr(ovex.Info().serialHex.size() - 2),
                      std::string(c.serial).substr(std::string(c.serial).size() - 2));
        } else {
            EXPECT_EQ(signature, "");
        }
    }
}

TEST_F(OvexSign, MessagesInBothLanguagesWithTheServiceLine) {
    struct Case {
        uint32_t code;
        unsigned language;
        const char* text;
    } cases[] = {
        {0xE0000006, 0, "找不到任一家CA發的該類別用戶憑證"},
        {0xE0000006, 1, "cannot find user cert issued by any CA"},
        {0xE0000014, 2, "wrong password"}, // 2 keeps English
        {0, 1, "The operation completed successfully."},
        {0, 0, "作業順利完成。"},
        {0x80070057, 1, "The parameter is incorrect."},
        {0x12345678, 1, "Unknown Error Message"},
    };
    for (const Case& c : cases) {
        // The cases share one object, so the language lasts from row to row: the row with 2
        // expects the English that the row before it has set, and must stay behind it.
        ovex.SetDisplayLang(c.language);
        // With an empty service number the message has no second line.
        EXPECT_EQ(OvexErrorMessage(c.code, ovex.DisplayLang(), ""), c.text);
    }
    EXPECT_EQ(OvexErrorMessage(0xE0000012, LangChinese, "0800-080-000"), "使用者取消\n請洽客服電話 0800-080-000");
    EXPECT_EQ(OvexErrorMessage(0xE0000012, LangEnglish, "02-1234"), "user aborted\nPlease call service number 02-1234");
    // 22 characters go in and the first 19 are kept.
    ovex.SetServiceNumber("0123456789012345678999");
    EXPECT_EQ(ovex.ServiceNumber(), "0123456789012345678");
    ovex.SetDisplayLang(0);
    // Nothing has been signed yet, so the code is 0; the service line follows the success text
    // too.
    EXPECT_EQ(ovex.ErrorMsg(), "作業順利完成。\n請洽客服電話 0123456789012345678");
}

} // namespace
