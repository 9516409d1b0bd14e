// The switch of a barcode filing run to internet filing with the ID and
// household number.
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMainFilingSwitch.h"
#include "mainwindow/ZVRMainRules.h"
#include "mainwindow/tests/PageFixture.h"
#include "recordmodel/widgets/GradBtn.h"

#include <gtest/gtest.h>

namespace {

// Starts the main window in the barcode mode with one upload record and a checked household
// number, calls SwitchToInternetFiling and compares the login mode, file extension, filters, tabs
// and controls afterwards. The values are globals, so the constructor sets them over those of
// PageFixture before Window() builds the form. The destructor clears the two household values,
// which PageFixture does not reset.
class FilingSwitchTest : public PageFixture {
protected:
    FilingSwitchTest() {
        LoginMode = LoginMode2D;
        DataFileExt = "NTY";
        HouseholdNo = "12345678";
        HouseholdChecked = true;
        SetSingle(module->mpUploadData, {{"STUS", "1"}, {"IDN", "A123456789"}, {"BANK_TP", "1"}});
    }
    ~FilingSwitchTest() override {
        HouseholdNo.clear();
        HouseholdChecked = false;
    }
};

TEST_F(FilingSwitchTest, TheBarcodeRunBecomesAHouseholdInternetFiling) {
    TfrmZVRMain& window = Window();
    // The starting state is asserted first, so that the checks after the switch prove a change.
    ASSERT_TRUE(window.pgcMain->TabVisible(pgPage12));
    ASSERT_FALSE(window.pgcMain->TabVisible(pgPage9));
    ASSERT_FALSE(window.NamedControl("momoMsg1")->isVisible());
    window.ShowPageSilently(pgPage12);

    SwitchToInternetFiling(window);

    EXPECT_EQ(LoginMode, LoginModeHousehold);
    EXPECT_EQ(DataFileExt, "NTW");
    EXPECT_EQ(window.DefaultExt, "NTW");
    EXPECT_EQ(window.sdSaveFilter, QtFileFilter("綜所稅網路申報資料檔(戶號)|*.NTW"));
    // Saving offers NTW alone, while opening still accepts the NTY files of a barcode run.
    EXPECT_EQ(window.odOpenFilter, QtFileFilter("綜所稅網路申報資料檔(戶號)|*.NTW|綜所稅二維申報資料檔|*.NTY"));
    EXPECT_EQ(module->mpUploadData.GetRecordCount(), 0);
    EXPECT_FALSE(window.pgcMain->TabVisible(pgPage12));
    EXPECT_TRUE(window.pgcMain->TabVisible(pgPage9));
    EXPECT_TRUE(window.pgcMain->TabVisible(pgPage11));
    EXPECT_TRUE(window.BtnCheckNo->isVisible());
    EXPECT_EQ(window.CurrentPage(), window.PageWidget(pgPage0));
    for (const char* name : {"momoMsg1", "momoMsg2"})
        EXPECT_TRUE(window.NamedControl(name)->isVisible()) << name;
    EXPECT_FALSE(window.NamedControl("cbUpdate")->isVisible());
    // The household number is asked and checked on line again.
    EXPECT_FALSE(HouseholdChecked);
    EXPECT_TRUE(HouseholdNo.empty());
}

} // namespace
