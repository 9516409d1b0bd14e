/*
 * Checks the cover for sending the return by post and the splitting of the office name into its
 * two printed lines. The tests set the household's records, prepare the cover through OnePage and
 * look for the texts of sender, file number and office.
 */
#include "printing/tests/PrintedFormsFixture.h"

#include "printing/QRRptMail.h"

namespace {

class MailCoverTest : public PrintedFormsTest {};

TEST_F(MailCoverTest, TheCoverAddressesTheHouseholdsOfficeFromTheTaxpayer) {
    // The sender's side uses the mailing address, the receiver's side the office found for the
    // household.
    TQRRptMail cover(*module);
    const std::vector<std::string> texts = OnePage(cover);
    EXPECT_TRUE(Shows(texts, "新北市板橋區流芳里12鄰中正路398號"));
    EXPECT_TRUE(Shows(texts, "02-27696211#123"));
    EXPECT_TRUE(Shows(texts, "王小明")); // the name code, not the plain name
    EXPECT_TRUE(Shows(texts, "105102A0301"));
    EXPECT_TRUE(Shows(texts, "001234"));
    EXPECT_TRUE(Shows(texts, "臺北市松山區八德路三段49號"));
    EXPECT_TRUE(Shows(texts, "財政部臺北國稅局"));
    EXPECT_TRUE(Shows(texts, "松山分局 收"));
    EXPECT_TRUE(Shows(texts, "A0301"));
    EXPECT_TRUE(Shows(texts, "正　郵"));
    EXPECT_TRUE(ShowsPiece(texts, "於106年6月12日前掛號郵寄至納稅義務人戶"));
    // The postal codes, a character a box: 220 of the mailing address, 10564 of the office.
    for (const char* digit : {"2", "0", "1", "5", "6", "4"})
        EXPECT_TRUE(Shows(texts, digit)) << digit;
    // Printing the cover must leave the household's office and control code in these globals.
    EXPECT_EQ(TaxOfficeCode, "A03");
    EXPECT_EQ(TaxOfficeCtrlCode, "01");
    SavePage(cover, "mail-cover");
    SaveScreenshot(RenderPage(cover.QRPrinter().pages[0], 100), "mail-cover", "cover");
}

TEST_F(MailCoverTest, NoExtensionAndAnUnknownOfficeLeaveTheirPartsEmpty) {
    // The # and the words for village and neighbourhood must go together with their values,
    // leaving no separator behind.
    SetSingle(module->mpBasic, {{"TEL_D3", ""}, {"COMU_LIN", ""}, {"COMU_VILL", ""}});
    SetSingle(module->mpUploadData, {{"PFN", "105102Z99"}});
    TQRRptMail cover(*module);
    const std::vector<std::string> texts = OnePage(cover);
    EXPECT_TRUE(Shows(texts, "02-27696211"));
    EXPECT_FALSE(ShowsPiece(texts, "#"));
    EXPECT_TRUE(Shows(texts, "新北市板橋區中正路398號"));
    EXPECT_TRUE(Shows(texts, "105102Z99"));
    EXPECT_FALSE(ShowsPiece(texts, "財政部"));
    // The word for the addressee must not stand alone when there is no office name.
    EXPECT_FALSE(Shows(texts, "收"));
}

// The cut comes after the first 局, so the second 局 of a branch stays in the second line. A name
// without that character stays whole and gets no addressee; one that ends with it leaves just the
// blank and 收.
TEST(OfficeNameSplit, SplitsAfterTheFirstBureau) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"財政部臺北國稅局松山分局", "財政部臺北國稅局", "松山分局 收"},
        {"財政部北區國稅局板橋分局", "財政部北區國稅局", "板橋分局 收"},
        {"某稽徵所", "某稽徵所", ""},
        {"某局", "某局", " 收"},
    };
    for (const auto& [name, first, second] : cases)
        EXPECT_EQ(SplitOfficeName(name), std::make_pair(first, second)) << name;
}

} // namespace
