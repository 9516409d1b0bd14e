// The "列印" button of the bottom bar: the listing of the active page.
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainListings.h"
#include "mainwindow/ZVRMainRules.h"
#include "printing/tests/RecordingTextDevice.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <gtest/gtest.h>

namespace {

// Prints the listing of whichever page is active into a recording device and searches the recorded
// lines for headings. The constructor fills the module with one taxpayer, one income and one
// deduction before it builds the form, so pages 2 and 3 have something to list. Messages raised
// while the form is built are dropped, which lets a test count just those of the button.
class ListingButtonTest : public ModuleFixture {
protected:
    ListingButtonTest() {
        LoginMode = LoginModeHousehold;
        CreateModule();
        io = std::make_unique<TSimpleZVRIO>(*module);
        module->ZVRIO = io.get();
        module->ClearAllRecords();
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"}, {"IDN", "A123456789"}, {"BIRTH", "060"}});
        AppendRecord(module->mpAllDepnts, {{"NM", "王大明"}, {"IDN", "A123456789"}});
        AppendRecord(module->mpIncom,
                     {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", "A123456789"}, {"INCM_AMT", "100"}});
        AppendRecord(module->mpDeduct, {{"DED_TP", "04"}, {"IDN", "A123456789"}, {"AMT", "900"}});
        form = std::make_unique<TfrmZVRMain>(*module);
        form->show();
        ui->messages.clear();
    }
    // The form works on the module and on io, so it is destroyed before either of them.
    ~ListingButtonTest() override { form.reset(); }

    // Looks for the title as a part of a line, so frames or blanks around a heading do not matter.
    bool Printed(const char* title) const {
        const std::vector<std::string> lines = device.Utf8();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(title) != std::string::npos; });
    }

    std::unique_ptr<TSimpleZVRIO> io;
    std::unique_ptr<TfrmZVRMain> form;
    RecordingDevice device;
};

TEST_F(ListingButtonTest, EachPagePrintsItsOwnListingAndOthersNone) {
    form->ShowPageSilently(pgPage0);
    btnPrintThisClick(*form, device);
    EXPECT_TRUE(device.lines.empty());

    form->ShowPageSilently(pgPage2);
    btnPrintThisClick(*form, device);
    EXPECT_TRUE(Printed("所   得   資   料   彙   總   表"));

    // Without the clearing, lines of page 2 would still be there to satisfy the checks for page 3.
    device.lines.clear();
    form->ShowPageSilently(pgPage3);
    btnPrintThisClick(*form, device);
    EXPECT_TRUE(Printed("列  舉  扣  除  彙  總  表"));
    EXPECT_TRUE(Printed("醫藥及生育費"));
}

TEST_F(ListingButtonTest, APrinterErrorIsShown) {
    form->ShowPageSilently(pgPage2);
    device.failAfter = 3;
    btnPrintThisClick(*form, device);
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "印表機錯誤");
    // The listing is ended even after the error, so the end mark is the last thing recorded.
    EXPECT_EQ(device.lines.back(), "<end>");
}

} // namespace
