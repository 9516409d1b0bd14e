#include "helpers/Base64.h"
#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"
#include "platform/components/GCACtrl.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/TestCertificates.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

fs::path Module(const std::string& file) { return fs::path(ZVR_TEST_MODULES) / file; }

// Certificates made once for the test program: a sender and a recipient.
struct Identities {
    // The initialiser of ca uses folder, so folder has to stay declared before it.
    Identities() : ca(MakeTestCertificates(folder / "ca")) {
        sender = IssueSigningIdentity(ca, folder.path(), "sender", "A123456789", "sender-pw");
        recipient = IssueSigningIdentity(ca, folder.path(), "recipient", "Tax Server", "server-pw");
    }
    TemporaryFolder folder;
    TTestCertificates ca;
    TSigningIdentity sender, recipient;
};
// Made on the first call, so a run of tests that need no certificates does not issue them. The
// folder lasts until the program ends.
const Identities& TestIdentities() {
    static Identities identities;
    return identities;
}

// A control over a library laid in a program folder of its own.
class GCAOperations : public ::testing::Test {
protected:
    // To be called once per test: a second call would save the temporary folder as the ExeDir to
    // restore. ExeDir has to be set before the control is switched on, because the library is
    // looked up there.
    void Activate(const fs::path& library) {
        savedExeDir_ = ExeDir;
        ExeDir = program_.path().string() + "/";
        fs::copy_file(library, program_ / "libMivsec.so", fs::copy_options::overwrite_existing);
        control_ = std::make_unique<TGCACtrl>();
        control_->SetDLLFileName("Mivsec.dll");
        control_->SetActive(true);
    }
    void TearDown() override {
        // The control goes first, while its library's folder and ExeDir are still in place. A test
        // that never called Activate() has an empty savedExeDir_ and leaves ExeDir alone.
        control_.reset();
        if (!savedExeDir_.empty())
            ExeDir = savedExeDir_;
    }
    // Buffers the counting stand-in handed out and got not back.
    int Outstanding() {
        // Loading a path that is already loaded gives the same instance of the library, so the
        // count covers the buffers held by the controls. Without the export the answer is -1,
        // which no expected count equals.
        TSharedModule probe;
        EXPECT_TRUE(probe.Load(program_ / "libMivsec.so"));
        int32_t (*count)() = nullptr;
        EXPECT_TRUE(probe.Bind("MivsecOutstandingBuffers", count));
        return count ? count() : -1;
    }
    std::string File(const std::string& name, const std::string& bytes) {
        std::string path = (program_ / name).string();
        WriteFileAtomically(path, bytes);
        return path;
    }
    // Sets the own side of an operation: certificate, private key and the key's password. The
    // other party's certificate is set separately.
    void LoadIdentity(TGCACtrl& control, const TSigningIdentity& own) {
        control.SetCertFileName(own.certificateDer.string());
        control.SetPvkFileName(own.keyPkcs8.string());
        control.SetPassword(own.password);
    }

    TemporaryFolder program_;
    std::unique_ptr<TGCACtrl> control_;

private:
    std::string savedExeDir_;
};

// Gives the message of the EParamRecordError the action raises. Another kind of exception passes
// through and fails the test. ADD_FAILURE is used because FAIL() returns without a value, which a
// function returning a string cannot do.
std::string ExpectRaises(const std::function<void()>& action) {
    try {
        action();
    } catch (const EParamRecordError& e) {
        return e.what();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

TEST_F(GCAOperations, BuffersHoldTheirBytesWithTwoZerosAfterThem) {
    TGCACtrl control;
    TParamRecord& buffer = control.ContentBuffer;
    EXPECT_TRUE(buffer.IsEmpty());
    // An empty buffer already counts as owned by the library; setting bytes makes it the control's
    // own.
    EXPECT_TRUE(buffer.LibraryOwned());
    buffer.SetAsString("abc");
    EXPECT_FALSE(buffer.LibraryOwned());
    // The two zeros after the bytes are not part of the length.
    EXPECT_EQ(buffer.Length(), 3);
    EXPECT_EQ(buffer.Data()[3], 0);
    EXPECT_EQ(buffer.Data()[4], 0);
    EXPECT_EQ(buffer.GetAsString(), "abc");

    control.SignatureBuffer.Assign(&buffer);
    EXPECT_EQ(control.SignatureBuffer.Bytes(), "abc");
    control.SignatureBuffer.Assign(&control.SealedBuffer); // an empty source changes nothing
    EXPECT_EQ(control.SignatureBuffer.Bytes(), "abc");

    // GetAsString() stops at the first zero while the length still covers all three bytes, so
    // binary data has to be read with Bytes().
    buffer.SetAsString(std::string("a\0b", 3));
    EXPECT_EQ(buffer.GetAsString(), "a");
    EXPECT_EQ(buffer.Length(), 3);

    // Setting an empty string raises, and the earlier content is gone afterwards. Loading an empty
    // file, below, also leaves the buffer empty but raises nothing.
    EXPECT_EQ(ExpectRaises([&] { buffer.SetAsString(""); }), "TParamRecord:無法Alloc暫存記憶體.");
    EXPECT_TRUE(buffer.IsEmpty());

    const std::string missing = (program_ / "none.bin").string();
    EXPECT_EQ(ExpectRaises([&] { buffer.LoadFromFile(missing); }), "TParamRecord:檔案不存在" + missing + ".");
    buffer.LoadFromFile(File("empty.bin", ""));
    EXPECT_TRUE(buffer.IsEmpty());

    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end: three bytes, a space and "zvr" make 7.
    const std::string bytes("\x00\x01\xFF zvr", 7);
    buffer.LoadFromFile(File("in.bin", bytes));
    EXPECT_EQ(buffer.Bytes(), bytes);
    const std::string out = (program_ / "out.bin").string();
    buffer.SaveToFile(out);
    EXPECT_EQ(ReadFileBytes(out), bytes);
    // The saved file can be read and written by its owner alone.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_THAT(ExpectRaises([&] { buffer.SaveToFile((program_ / "no" / "out.bin").string()); }),
                HasSubstr("無法自寫入資料至檔案" + (program_ / "no" / "out.bin").string() + "\r\n"));
}

// A name whose file does not exist yet is kept without an error and its buffer stays empty, which
// lets the same setter name an output file.
TEST_F(GCAOperations, FileNamesLoadTheirBuffersWhenTheFileExists) {
    TGCACtrl control;
    control.SetContentFileName(File("content.txt", "plain"));
    control.SetSealedFileName((program_ / "later.bin").string());
    EXPECT_EQ(control.ContentBuffer.Bytes(), "plain");
    EXPECT_TRUE(control.SealedBuffer.IsEmpty());
    EXPECT_EQ(control.GetSealedFileName(), (program_ / "later.bin").string());
}

TEST_F(GCAOperations, Base64AgreesWithAnIndependentEncoderAndEscapesEqualsSignsOnRequest) {
    Activate(fs::path(ZVR_BIN_DIR) / "libMivsec.so");
    // One, two and three bytes give the endings "==", "=" and no padding; the others bring bytes
    // beyond ASCII and a longer input.
    for (const std::string& plain :
         std::vector<std::string>{"a", "ab", "abc", "\xA4\xA4\xA4\xE5\xFF\xFE", std::string(1000, '\x3E')}) {
        // The buffers are named after the form they hold: encoding reads Base64DecodeBuffer and
        // writes Base64EncodeBuffer, and decoding goes the other way.
        control_->Base64DecodeBuffer.SetAsString(plain);
        ASSERT_TRUE(control_->Base64Encode()) << control_->Status;
        EXPECT_EQ(control_->Status, 112);
        const std::string text = control_->Base64EncodeBuffer.GetAsString();
        EXPECT_EQ(text, Base64Encode(plain));
        // The encoded length includes a terminating zero: "abc" becomes "YWJj" with length 5.
        EXPECT_EQ(control_->Base64EncodeBuffer.Length(), static_cast<int32_t>(text.size() + 1));

        // Emptied so that the comparison after decoding cannot succeed on the bytes left from
        // encoding.
        control_->Base64DecodeBuffer.Clear();
        control_->Base64EncodeBuffer.SetAsString(text);
        ASSERT_TRUE(control_->Base64Decode());
        EXPECT_EQ(control_->Status, 128);
        EXPECT_EQ(control_->Base64DecodeBuffer.Bytes(), plain);
    }
    control_->Base64EncodeBuffer.SetAsString("not base64!");
    EXPECT_FALSE(control_->Base64Decode());
    EXPECT_EQ(control_->Status, 127);

    const std::string input = File("archive.bin", std::string("\xFB\xFF\x01\x02", 4));
    const std::string output = (program_ / "archive.b64").string();
    ASSERT_TRUE(control_->Base64EncodeFile(output, input, true));
    // FB FF 01 encodes to "+/8B" and the single 02 to "Ag==". The flag turns each "=" into "%3D"
    // and leaves "+" and "/" as they are.
    EXPECT_EQ(ReadFileBytes(output), "+/8BAg%3D%3D");
    ASSERT_TRUE(control_->Base64EncodeFile(output, input, false));
    EXPECT_EQ(ReadFileBytes(output), "+/8BAg==");
    EXPECT_EQ(ReadFileBytes(output), Base64Encode(ReadFileBytes(input)));

    // An empty input file is an ordinary failure with the status of missing data, whereas a
    // missing file raises.
    EXPECT_FALSE(control_->Base64EncodeFile(output, File("empty.bin", ""), true));
    EXPECT_EQ(control_->Status, 98);
    const std::string missing = (program_ / "missing.bin").string();
    EXPECT_EQ(ExpectRaises([&] { control_->Base64EncodeFile(output, missing, true); }),
              "TParamRecord:檔案不存在" + missing + ".");
}

TEST_F(GCAOperations, EmptyInputsFailWithoutCallingTheLibrary) {
    // The variant answers -1000 to every call: a status near -900 would show a call.
    Activate(Module("libMivsecVariantUnsealFails.so"));
    struct Case {
        const char* label;
        std::function<bool(TGCACtrl&)> operation;
        int32_t status;
    };
    // Each operation has its own status for missing input, so the number alone tells which one was
    // refused.
    const Case cases[] = {
        {"encode", [](TGCACtrl& c) { return c.Base64Encode(); }, 98},
        {"decode", [](TGCACtrl& c) { return c.Base64Decode(); }, 114},
        {"seal", [](TGCACtrl& c) { return c.SealData(); }, 66},
        {"unseal", [](TGCACtrl& c) { return c.UnsealData(); }, 82},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.operation(*control_)) << c.label;
        EXPECT_EQ(control_->Status, c.status) << c.label;
    }
    EXPECT_EQ(TGCACtrl::GetStatusMessage(98), "缺乏原文資料, 資料不足, 無法Base64編碼。");
    EXPECT_EQ(TGCACtrl::GetStatusMessage(114), "缺乏原文資料, 資料不足, 無法Base64解碼。");

    // Unsealing answered -5 by the library.
    LoadIdentity(*control_, TestIdentities().sender);
    // These bytes need not be a real envelope, as the variant fails whatever it gets; they just
    // have to be there to pass the check for empty input.
    control_->SealedBuffer.SetAsString("envelope");
    EXPECT_FALSE(control_->UnsealData());
    // 91 is 5 below 96, the status of a successful unsealing.
    EXPECT_EQ(control_->Status, 91);
    EXPECT_EQ(TGCACtrl::GetStatusMessage(control_->Status), "解數位信封失敗, 送方憑證資料無法配置記憶體。");
}

TEST_F(GCAOperations, ALibraryClaimingMoreBytesThanItWasGivenFails) {
    Activate(Module("libMivsecVariantOverlongLength.so"));
    control_->Base64DecodeBuffer.SetAsString("abc");
    EXPECT_FALSE(control_->Base64Encode());
    // An overlong length is treated like any failed encoding, and the output buffer stays empty,
    // so nothing past the memory provided is taken as result.
    EXPECT_EQ(control_->Status, 111);
    EXPECT_TRUE(control_->Base64EncodeBuffer.IsEmpty());
}

TEST_F(GCAOperations, StatusTextsCoverEveryOperation) {
    // Rows from the different operations' ranges. The last two lie outside them and get the
    // general text with the number appended, sign included.
    const std::pair<int32_t, const char*> rows[] = {
        {-14, "缺乏GCA憑證、受檢憑證、檢驗主機IP、檢驗主機Port或CGI程式路徑, 資料不足, 無法驗證憑證。"},
        {0, "憑證為有效, 可以使用。"},
        {16, "取得憑證使用者資訊成功。"},
        {30, "憑證驗對失敗, 密碼錯誤。"},
        {45, "數位簽章製作失敗, 密碼錯誤。"},
        {63, "驗證簽章失敗, 傳入之數位簽章長度為 0。"},
        {75, "數位信封製作失敗, 密碼錯誤。"},
        {94, "解數位信封失敗, 密碼錯誤。"},
        {111, "Base64編碼失敗。"},
        {128, "Base64解碼成功。"},
        {200, "不明原因的錯誤#200"},
        {-904, "不明原因的錯誤#-904"},
    };
    for (const auto& [status, text] : rows)
        EXPECT_EQ(TGCACtrl::GetStatusMessage(status), text) << status;
}

TEST_F(GCAOperations, SealAndUnsealRoundTripAndEveryLibraryBufferGoesBack) {
    Activate(Module("libMivsecCounting.so"));
    const Identities& ids = TestIdentities();
    // The visible text and its two escaped bytes make 25; the 26th is the literal's own
    // terminating zero. The content thus has a zero inside and one at its end, and both must
    // survive the round trip.
    const std::string content("ZVR01105 archive \x00\xFF bytes", 26);
    {
        // Another name for control_, not a copy: the envelope is still there after this block.
        TGCACtrl& sealer = *control_;
        LoadIdentity(sealer, ids.sender);
        sealer.SetSenderReceiveCertFileName(ids.recipient.certificateDer.string());
        sealer.ContentBuffer.SetAsString(content);
        sealer.AutoSave = true;
        // The file does not exist yet, so nothing is loaded. With AutoSave on, SealData() writes
        // the envelope to it.
        sealer.SetSealedFileName((program_ / "sealed.p7m").string());
        ASSERT_TRUE(sealer.SealData()) << TGCACtrl::GetStatusMessage(sealer.Status);
        EXPECT_EQ(sealer.Status, 80);
        EXPECT_TRUE(sealer.SealedBuffer.LibraryOwned());
        EXPECT_EQ(ReadFileBytes((program_ / "sealed.p7m").string()), sealer.SealedBuffer.Bytes());
        // The plain text must not be readable in the envelope.
        EXPECT_EQ(sealer.SealedBuffer.Bytes().find("archive"), std::string::npos);
        EXPECT_EQ(Outstanding(), 1);

        // A second seal replaces the first envelope, which goes back to the library.
        ASSERT_TRUE(sealer.SealData());
        EXPECT_EQ(Outstanding(), 1);
    }
    // A second control over the same library file, so its buffers enter the same count.
    TGCACtrl opener;
    opener.SetDLLFileName("Mivsec.dll");
    opener.SetActive(true);
    opener.SealedBuffer.Assign(&control_->SealedBuffer);
    LoadIdentity(opener, ids.recipient);
    opener.SetPassword("wrong");
    EXPECT_FALSE(opener.UnsealData());
    // 94 is the wrong password of the opening side; sealing reports the same mistake as 75.
    EXPECT_EQ(opener.Status, 94);

    opener.SetPassword(ids.recipient.password);
    ASSERT_TRUE(opener.UnsealData()) << TGCACtrl::GetStatusMessage(opener.Status);
    EXPECT_EQ(opener.Status, 96);
    EXPECT_EQ(opener.ContentBuffer.Bytes(), content);
    // The sender's certificate keeps the length the library gave it.
    EXPECT_EQ(opener.SenderReceiveCertBuffer.Bytes(), ReadFileBytes(ids.sender.certificateDer.string()));
    EXPECT_GT(opener.SignatureBuffer.Length(), 200);
    // One envelope held by the sealer and three results of the opener: content, sender's
    // certificate and signature. The envelope assigned to the opener is a copy of its own and does
    // not count.
    EXPECT_EQ(Outstanding(), 4);

    // A wrong password of the sealing side.
    control_->SetPassword("wrong");
    EXPECT_FALSE(control_->SealData());
    EXPECT_EQ(control_->Status, 75);
    // The failed sealing has already given the former envelope back, which leaves the opener's
    // three.
    EXPECT_EQ(Outstanding(), 3);
    // A recipient certificate that is no certificate.
    control_->SetPassword(ids.sender.password);
    control_->SenderReceiveCertBuffer.SetAsString("no certificate");
    EXPECT_FALSE(control_->SealData());
    EXPECT_EQ(control_->Status, 77);

    // Switching off empties the buffers that the library filled, since their memory has to go back
    // to it while it is still loaded.
    opener.SetActive(false);
    EXPECT_TRUE(opener.ContentBuffer.IsEmpty());
    control_.reset();
    TSharedModule probe;
    ASSERT_TRUE(probe.Load(program_ / "libMivsec.so"));
    int32_t (*count)() = nullptr;
    ASSERT_TRUE(probe.Bind("MivsecOutstandingBuffers", count));
    EXPECT_EQ(count(), 0);
}

TEST_F(GCAOperations, AnEnvelopeOpensOnlyWithTheRecipientsKey) {
    Activate(fs::path(ZVR_BIN_DIR) / "libMivsec.so");
    const Identities& ids = TestIdentities();
    LoadIdentity(*control_, ids.sender);
    control_->SetSenderReceiveCertFileName(ids.recipient.certificateDer.string());
    control_->ContentBuffer.SetAsString("content");
    ASSERT_TRUE(control_->SealData());
    // The sender's own key is not the recipient's.
    EXPECT_FALSE(control_->UnsealData());
    // The sender's password does fit the sender's key, so the status is 95, an envelope that
    // cannot be opened, and not 94 for a wrong password.
    EXPECT_EQ(control_->Status, 95);
    EXPECT_EQ(TGCACtrl::GetStatusMessage(control_->Status), "解數位信封失敗, 無法分解數位信封。");
}

} // namespace
