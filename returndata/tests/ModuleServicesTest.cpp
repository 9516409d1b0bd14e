/*
 * Tests the services of the main data module that other parts of the program call: proxy settings,
 * payment barcodes, the version check, clearing and reopening record sets, and compressed report
 * copies. Each test gets a new module in its own program folder, calls one service and then looks
 * at globals, record sets, files or the messages collected by the scripted user interface.
 * Barcodes are checked by reading the painted picture with a separate decoder, and the version
 * check talks to a fake file service with a prepared reply.
 */
#define ZX_USE_UTF8 // zxing-cpp: results as UTF-8 text
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZLibTool.h"
#include "returndata/tests/ModuleFixture.h"

#include <ZXing/ReadBarcode.h>
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

class ModuleServicesTest : public ModuleFixture {
protected:
    void SetUp() override { CreateModule(); }

    // Kind 1 is the same for each item because these tests only look at the number and the count
    // of the records.
    void AppendIncome(const std::string& seqno) {
        module->mpIncom.Append();
        module->mpIncom.SetFieldAsString("INCM_CODE0", "1");
        module->mpIncom.SetFieldAsString("Seqno", seqno);
        module->mpIncom.Post();
    }
};

// ---- proxy settings ----

struct ProxyCase {
    const char* label;
    const char* ini; // nullptr: no file
    const char* host;
    const char* port;
};
// Test output names the case, not its bytes.
void PrintTo(const ProxyCase& c, std::ostream* os) { *os << c.label; }

// Joins the module fixture with the parameter interface, so each case starts with a new program
// folder and no settings file from the case before.
class ProxySettingsTest : public ModuleServicesTest, public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(ProxySettingsTest, TakesOnlyAValidHostAndPort) {
    const ProxyCase& c = GetParam();
    // Values that none of the cases expects show that a missing or rejected file clears both
    // settings instead of leaving the old ones.
    ProxyHostSetting = "stale";
    ProxyPortSetting = "1";
    if (c.ini)
        WriteFileAtomically(ProgramFile("SetProxy.ini").string(), c.ini);
    module->LoadProxySettings();
    EXPECT_EQ(ProxyHostSetting, c.host);
    EXPECT_EQ(ProxyPortSetting, c.port);
}

// Host and port stand or fall together: port 70000 exceeds 65535 and also drops the valid address,
// and a host with a semicolon and spaces also drops port 8080. The second case shows that section
// and key names match in any letter case.
INSTANTIATE_TEST_SUITE_P(
    Files, ProxySettingsTest,
    ::testing::Values(
        ProxyCase{"Valid", "[ProxyDeta]\r\nProxyIP=proxy.example.com.tw\r\nProxyPort=8080\r\n",
                  "proxy.example.com.tw", "8080"},
        ProxyCase{"Address", "[proxydeta]\r\nproxyip=10.1.2.3\r\nproxyport=3128\r\n", "10.1.2.3", "3128"},
        ProxyCase{"NoFile", nullptr, "", ""},
        ProxyCase{"HostWithCommand", "[ProxyDeta]\r\nProxyIP=evil;rm -rf\r\nProxyPort=8080\r\n", "", ""},
        ProxyCase{"PortOutOfRange", "[ProxyDeta]\r\nProxyIP=10.1.2.3\r\nProxyPort=70000\r\n", "", ""}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- payment barcodes ----

// The modulo-43 check character of Code 39.
char Code39Check(const std::string& value) {
    static const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    size_t sum = 0;
    for (char c : value)
        sum += alphabet.find(c);
    return alphabet[sum % 43];
}

// The picture as a printed form holds it: on white paper, with room around it.
std::string Decode(const TBarcodePicture& picture, bool validateCheck) {
    // A Code 39 reader needs a blank margin on both sides of the bars to find their start and end.
    const int border = 24;
    const int width = picture.Width + 2 * border;
    const int height = picture.Height + 2 * border;
    // The cast comes before the multiplication so that the product is formed in size_t and not in
    // int.
    std::vector<uint8_t> luminance(static_cast<size_t>(width) * height, 0xFF);
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            luminance[static_cast<size_t>(y + border) * width + x + border] =
                static_cast<uint8_t>(picture.Pixel(x, y) & 0xFF);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39);
    // With validation the reader checks the last character and drops it from the text; without it
    // the character is returned as part of the value.
    hints.setValidateCode39CheckSum(validateCheck);
    ZXing::Result result =
        ZXing::ReadBarcode({luminance.data(), width, height, ZXing::ImageFormat::Lum}, hints);
    // Code 39 has no angle brackets, so this text can never equal an expected value.
    return result.isValid() ? result.text() : std::string("<none>");
}

// A kind other than 0 is passed on to PaintBarcodeSized. The side is the base length of the
// square, and the test accepts a whole multiple of it.
struct BarcodeCase {
    const char* label;
    int kind; // 0: PaintBarcode
    const char* value;
    int side;
};
// Test output names the case, not its bytes.
void PrintTo(const BarcodeCase& c, std::ostream* os) { *os << c.label; }

class PaymentBarcodeTest : public ModuleServicesTest, public ::testing::WithParamInterface<BarcodeCase> {};

TEST_P(PaymentBarcodeTest, DecodesBackWithItsCheckCharacter) {
    const BarcodeCase& c = GetParam();
    TBarcodePicture picture;
    if (c.kind == 0)
        module->PaintBarcode(picture, c.value);
    else
        module->PaintBarcodeSized(picture, c.kind, c.value);

    EXPECT_TRUE(picture.ErrorText.empty()) << picture.ErrorText;
    EXPECT_EQ(picture.Width, picture.Height);
    // A picture painted at a larger scale passes as well: 544 % 272 is 0.
    EXPECT_EQ(picture.Width % c.side, 0);
    // The first reading shows that the right check character was painted, the second that a
    // validating reader accepts it and returns the plain value.
    EXPECT_EQ(Decode(picture, false), c.value + std::string(1, Code39Check(c.value)));
    EXPECT_EQ(Decode(picture, true), c.value);
}

INSTANTIATE_TEST_SUITE_P(Slip, PaymentBarcodeTest,
                         ::testing::Values(BarcodeCase{"First", 1, "0606036AE", 142},
                                           BarcodeCase{"Second", 0, "0500C335502943A05", 272},
                                           BarcodeCase{"SecondOutsideTaipei", 0, "0501C335502943F1101", 272},
                                           BarcodeCase{"Third", 3, "15G160000012345", 220}),
                         [](const auto& info) { return std::string(info.param.label); });

// Here the size must be exactly 272, not a multiple, which fixes the scale at one pixel a module.
TEST_F(ModuleServicesTest, TheSecondBarcodeFillsItsSquareAtOnePixelAModule) {
    TBarcodePicture picture;
    module->PaintBarcode(picture, "0500C335502943A05");
    EXPECT_EQ(picture.Width, 272);
    EXPECT_EQ(picture.Height, 272);
    EXPECT_EQ(picture.Pixel(0, 0), BarcodeBackgroundColour);
    // Bars run over the whole height.
    int column = 0;
    // Looks for the first bar in the top row. The assertion after the loop stops the test if there
    // is none, before a column outside the picture is read.
    while (column < picture.Width && picture.Pixel(column, 0) != BarcodeBarColour)
        ++column;
    ASSERT_LT(column, picture.Width);
    EXPECT_EQ(picture.Pixel(column, picture.Height - 1), BarcodeBarColour);
}

// Lower-case letters are not in the basic Code 39 set, and the asterisk is reserved for start and
// stop. The picture keeps its full size, so a form that prints it keeps its layout.
TEST_F(ModuleServicesTest, AValueCode39CannotHoldGivesABlankPictureWithTheError) {
    TBarcodePicture picture;
    module->PaintBarcode(picture, "abc*");
    EXPECT_FALSE(picture.ErrorText.empty());
    EXPECT_EQ(picture.Width, 272);
    for (uint32_t pixel : picture.Pixels)
        ASSERT_EQ(pixel, BarcodeBackgroundColour);
}

// ---- version check ----

class FakeReturnFileModule : public TZVRIOServices {
public:
    std::string reply;
    int checks = 0;
    bool SaveFile(const std::string&, bool) override { return false; }
    bool LoadFile(const std::string&) override { return false; }
    int ReadFileYear(const std::string&) override { return 0; }
    bool ImportFile(const std::string&) override { return false; }
    std::string CheckVersion() override {
        ++checks;
        return reply;
    }
};

// The reply is a version number, a comma and further text. The last two digits are the minor
// version and the rest is the major one, so 10502 is 105.02 and 102 is 1.02.
struct VersionCase {
    const char* label;
    const char* reply;
    bool newest;
    const char* message;
    const char* logged;
};
// Test output names the case, not its bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.label; }

class VersionCheckTest : public ModuleServicesTest, public ::testing::WithParamInterface<VersionCase> {};

// The program under test carries no version record, so it counts as 0.00.
TEST_P(VersionCheckTest, ComparesTheServersVersionWithTheProgramsOwn) {
    const VersionCase& c = GetParam();
    FakeReturnFileModule io;
    io.reply = c.reply;
    module->ZVRIO = &io;
    EXPECT_EQ(module->CheckVersion(), c.newest);
    EXPECT_EQ(io.checks, 1);
    // Each outcome shows exactly one message, including the one where the program is up to date.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, c.message);
    // A missing log counts as empty text, so the search below fails with a clear result instead of
    // an exception.
    std::string log = TryReadFileBytes(ActionLogPath()).value_or("");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
}

// A failed check returns false just as an older program does, so only the message and the log tell
// the two apart. A reply without a comma is refused even if its number is readable, and a letter
// in either half is refused too.
INSTANTIATE_TEST_SUITE_P(
    Replies, VersionCheckTest,
    ::testing::Values(
        VersionCase{"Newer", "10502,2017/05/01", false, "最新版本為105.02版",
                    "檢查得知需更新版本, 最新版本為105.02"},
        VersionCase{"ShortMajor", "102,x", false, "最新版本為1.02版", "最新版本為1.02"},
        VersionCase{"MinorZero", "100,x", false, "最新版本為1.00版", "最新版本為1.00"},
        VersionCase{"Same", "000,x", true, "最新版本為0.00版", "檢查得知本版為最新版本"},
        VersionCase{"NoComma", "10502", false, "Error_IO_CheckVersion", "版本檢查失敗"},
        VersionCase{"Failed", "", false, "Error_IO_CheckVersion", "版本檢查失敗"},
        VersionCase{"MajorNotANumber", "1A02,x", false, "Error_IO_CheckVersion", "版本檢查失敗"},
        VersionCase{"MinorNotANumber", "10A,x", false, "Error_IO_CheckVersion", "版本檢查失敗"}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- record sets of a return ----

TEST_F(ModuleServicesTest, ClearAllRecordsEmptiesTheReturnAndKeepsTheCodeTables) {
    AppendIncome("1");
    module->mpDepnt.Append();
    module->mpDepnt.SetFieldAsString("IDN", "B123456789");
    module->mpDepnt.Post();
    // This set is opened by the test itself, and its record has to survive the clearing, unlike
    // those of the incomes and dependants.
    module->mpDisab.Open();
    module->mpDisab.Append();
    module->mpDisab.SetFieldAsString("IDN", "C123456789");
    module->mpDisab.Post();
    const int addresses = module->mpCodeAddr1.GetRecordCount();

    module->ClearAllRecords();
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    EXPECT_EQ(module->mpDepnt.GetRecordCount(), 0);
    EXPECT_TRUE(module->mpIncom.GetActive());
    EXPECT_EQ(module->mpDisab.GetRecordCount(), 1);
    EXPECT_EQ(module->mpCodeAddr1.GetRecordCount(), addresses);
}

// The address is stored as a setting under the number of the person logged in. Clearing the return
// reads it back and spreads it over mpUploadData and mpBasic, so the user need not enter it again.
TEST_F(ModuleServicesTest, ClearAllRecordsRestoresTheHouseholdAddressOfTheLogin) {
    LoginMode = LoginModeHousehold;
    LoginHouseholdIDN = "A123456789";
    // The record sets hold CP950 bytes, so the text is converted before it is stored and compared
    // in that form.
    const std::string address = Utf8ToCp950("忠孝東路四段1號");
    module->WriteSetting("PfnAddr-A123456789",
                         MakePfnAddrSetting("A0310500001", "A", "03", "02", "12", address));

    module->ClearAllRecords();
    EXPECT_EQ(module->mpUploadData.GetFieldAsString("PFN"), "A0310500001");
    EXPECT_EQ(module->mpBasic.GetFieldAsString("HSN"), "A");
    EXPECT_EQ(module->mpBasic.GetFieldAsString("TOWN"), "03");
    EXPECT_EQ(module->mpBasic.GetFieldAsString("VILL"), "02");
    EXPECT_EQ(module->mpBasic.GetFieldAsString("LIN"), "12");
    EXPECT_EQ(module->mpBasic.GetFieldAsString("ADDR"), address);
    // This global outlives the test, and the fixture resets only the login mode.
    LoginHouseholdIDN.clear();
}

TEST_F(ModuleServicesTest, TheAddressOfAnotherYearOrLoginIsNotRestored) {
    LoginMode = LoginModeCitizenCard;
    LoginCardIDN = "A123456789";
    // The first setting has the right number but begins with 104, where MakePfnAddrSetting writes
    // 105. The second has the right year but another person's number. Each fails just one of the
    // two conditions.
    module->WriteSetting("PfnAddr-A123456789", "104;A0310400001;A0302 12" + std::string(60, 'x'));
    module->WriteSetting("PfnAddr-B123456789", MakePfnAddrSetting("A0310500002", "E", "03", "01", "", "x"));

    module->ClearAllRecords();
    EXPECT_EQ(module->mpUploadData.GetFieldAsString("PFN"), "");
    EXPECT_EQ(module->mpBasic.GetFieldAsString("HSN"), "");
    LoginCardIDN.clear();
}

TEST_F(ModuleServicesTest, ReopenRecordSetsLeavesTheReturnsSetsEmptyAndOpen) {
    AppendIncome("1");
    // An empty record is enough, since only the count is checked after reopening.
    module->mpDeductTotal.Append();
    module->mpDeductTotal.Post();
    module->ReopenRecordSets();
    EXPECT_EQ(module->mpIncom.GetRecordCount(), 0);
    EXPECT_TRUE(module->mpIncom.GetActive());
    // Not among the reopened sets.
    EXPECT_EQ(module->mpDeductTotal.GetRecordCount(), 1);
}

// Numbers from 9000 on are left out of the maximum: 3, 8999 and 9000 give 8999. An empty set gives
// 0.
TEST_F(ModuleServicesTest, TheLargestIncomeSeqnoStaysBelow9000) {
    EXPECT_EQ(module->GetMaxIncomSeqno(), 0);
    for (const char* seqno : {"3", "8999", "9000"})
        AppendIncome(seqno);
    // Positions count from 0, so this is the second record, and the walk has to return to it.
    module->mpIncom.MoveTo(1);
    EXPECT_EQ(module->GetMaxIncomSeqno(), 8999);
    EXPECT_EQ(module->mpIncom.GetRecNo(), 1);
    // From the first record the walk leaves the set on its last one.
    module->mpIncom.First();
    module->GetMaxIncomSeqno();
    EXPECT_EQ(module->mpIncom.GetRecNo(), 2);
}

// With one record the first is also the last, so a walk that stops before the last record would
// return 0 instead of 5.
TEST_F(ModuleServicesTest, TheOnlyIncomeItemCountsForTheLargestSeqno) {
    AppendIncome("5");
    EXPECT_EQ(module->GetMaxIncomSeqno(), 5);
    EXPECT_EQ(module->mpIncom.GetRecNo(), 0);
}

// The cut depends on what stands before the bracket. Two Chinese characters take four bytes in
// CP950 and lose the addition, while the three bytes of "abc" are too few and the name stays
// whole. One Chinese character before the bracket is also too short.
TEST_F(ModuleServicesTest, SetTaxPayerCutsABracketedAdditionAfterTwoCharacters) {
    struct Case {
        const char* name;
        const char* stored;
    };
    for (const Case& c : {Case{"王明(代)", "王明"}, Case{"王小明(代理人)", "王小明"}, Case{"ab(c)", "ab(c)"},
                          Case{"abc(d)", "abc(d)"}, Case{"王(小明", "王(小明"}, Case{"王小明", "王小明"}}) {
        module->SetTaxPayer(Utf8ToCp950(c.name), "A123456789");
        module->mpBasic.First();
        EXPECT_EQ(Utf8Field(module->mpBasic, "TAX_PAYER"), c.stored) << c.name;
        EXPECT_EQ(module->mpBasic.GetFieldAsString("IDN"), "A123456789");
    }
    // Six calls leave one record, so the name is written into the existing record and not
    // appended.
    EXPECT_EQ(module->mpBasic.GetRecordCount(), 1);
}

// ---- saved report copies ----

TEST_F(ModuleServicesTest, ReportCopiesAreCompressedAndExpandedInPlace) {
    const std::string file = ProgramFile("Report.Prx").string();
    // The text is inflated by the test itself, so an error shared by both module methods cannot
    // hide.
    const std::string report(5000, 'R');
    WriteFileAtomically(file, report);
    ASSERT_TRUE(module->CompressReportFile(file));
    EXPECT_EQ(ZLibInflate(ReadFileBytes(file)), report);
    ASSERT_TRUE(module->DecompressReportFile(file));
    EXPECT_EQ(ReadFileBytes(file), report);
    EXPECT_TRUE(ui->messages.empty());
}

// A failed expansion must not touch the file, because it may be the only copy of the report.
TEST_F(ModuleServicesTest, AReportCopyThatIsNoZlibStreamStaysAsItWas) {
    const std::string file = ProgramFile("Report.Prx").string();
    WriteFileAtomically(file, "not compressed");
    EXPECT_FALSE(module->DecompressReportFile(file));
    EXPECT_EQ(ReadFileBytes(file), "not compressed");
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "報表檔解壓縮失敗");

    EXPECT_FALSE(module->CompressReportFile(ProgramFile("Missing.Prx").string()));
    // The list still holds the message of the first failure, so the newest one is taken. It ends
    // with the path of the file.
    EXPECT_EQ(ui->messages.back().text, "報表檔壓縮失敗" + ProgramFile("Missing.Prx").string());
}

// The parts have widths 1, 2, 2, 3 and 60. A town of "3" becomes " 3", and the six characters of
// "Road 1" get 54 blanks in front.
TEST(PfnAddrSettingTest, RightAlignsTheAddressPartsInTheirWidths) {
    EXPECT_EQ(MakePfnAddrSetting("A0310500001", "A", "3", "2", "12", "Road 1"),
              "105;A0310500001;A 3 2 12" + std::string(54, ' ') + "Road 1");
    // A longer text is kept whole.
    EXPECT_EQ(MakePfnAddrSetting("P", "AB", "", "", "", std::string(61, 'x')),
              "105;P;AB" + std::string(7, ' ') + std::string(61, 'x'));
}

} // namespace
