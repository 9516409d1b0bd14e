/*
 * Tests the reference list dialog and the functions behind it on real files in temporary folders.
 * The fixture sets up a household and the shared print variables, and replaces the preview window
 * with a recorder, so clicks on the print buttons can be checked without a modal window. The tests
 * cover writing the copies, previewing them, saving one as a PDF file, and what happens with
 * copies that are absent, damaged or impossible to write.
 */
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/FileIO.h"
#include "helpers/ZVRFolders.h"
#include "helpers/tests/TestFolder.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptDownload2.h"
#include "printing/ReferenceListCopies.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "printing/tests/RunCommand.h"
#include "printing/widgets/DLRptSelect.h"
#include "recordmodel/widgets/GradBtn.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// Prints go through variables shared by the whole program, so SetUp fills them and TearDown resets
// them for the next test. The form is declared after the folders and is therefore destroyed before
// them.
class DLRptSelectTest : public ModuleFixture {
protected:
    void SetUp() override {
        CreateModule();
        PrnDataDir = prn.Dir();
        TempDir = temp.Dir();
        CurrentDataFile = data.Path("王大明.NTX");
        FilePassword = "Abcd12345678";
        LoginMode = LoginModeCitizenCard;
        TaxpayerName = Utf8ToCp950("王大明");
        DownloadDateTime = "106年05月01日 09:30:00";
        EnterHousehold(*module, {"A", "王大明", "A123456789", "060"}, nullptr, {});
        // The placeholder row of an empty donation list; the first test checks that it is printed
        // and then gone from the set.
        AppendRecord(module->mpDonate, {{"DONATE_IDN", "A123456789"}, {"NAME", "查無資料"}});
        // Records the caption and page count of each preview, and whether a PDF button was enabled
        // at that moment. It captures the fixture, so TearDown has to remove it before the fixture
        // is destroyed.
        SetReportPreviewer([this](const TQRPreparedPages& pages, const std::string& caption) {
            previewed.emplace_back(caption, pages.PageCount());
            buttonsDuringRun = form && form->btnPDFDLIncm->isEnabled();
        });
    }
    void TearDown() override {
        SetReportPreviewer({});
        PrnDataDir.clear();
        TempDir.clear();
        CurrentDataFile.clear();
        FilePassword.clear();
        TaxpayerName.clear();
        DownloadDateTime.clear();
        MakePDF = false;
        PrintTypeStored = false;
    }

    std::string Copy(int row) const { return ReportCopyFileName(*module, "-" + ReferenceListKind(row)); }

    // The files of a folder, by name.
    static std::vector<std::string> Files(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order, so the names are sorted to compare with
        // ElementsAre.
        std::sort(names.begin(), names.end());
        return names;
    }

    TestFolder prn, temp, data;
    std::unique_ptr<TfmrDLRptSelect> form;
    std::vector<std::pair<std::string, int>> previewed;
    // Starts as true, so a later false proves that a preview ran and found the button disabled.
    bool buttonsDuringRun = true;
};

TEST_F(DLRptSelectTest, ShowingWritesTheThreeCopiesThatOpenAgain) {
    form = std::make_unique<TfmrDLRptSelect>(*module);
    form->show();
    // Lets the pending show and paint events run before the screenshot and the checks.
    QApplication::processEvents();
    SaveScreenshot(*form, "reference-lists", "dialog");

    // The ID number appears in file names with its fifth to seventh characters masked, so
    // A123456789 becomes A123XXX789.
    EXPECT_THAT(Files(PrnDataDir), ElementsAre("105-A123XXX789-060-Rpt2D.Prx", "105-A123XXX789-060-Rpt2T.Prx",
                                               "105-A123XXX789-060-RptD.Prx"));
    // No working file may be left in the temporary folder once the copies are written.
    EXPECT_TRUE(Files(TempDir).empty());
    // The kept deduction list shows the placeholder; the set no longer holds it.
    const std::string pages = UnsealReportCopy(ReadFileBytes(Copy(rlDeduction)), "A123456789");
    EXPECT_NE(LoadPages(pages).pages.at(0).PlainText().find("查無資料"), std::string::npos);
    EXPECT_EQ(module->mpDonate.GetRecordCount(), 0);

    PrintTypeStored = true;
    Click(*form, "btnPrintDLTitle");
    Click(*form, "btnPrintDLIncm");
    Click(*form, "btnPrintDLDeduct");
    EXPECT_THAT(previewed, ElementsAre(std::pair<std::string, int>{"所得及扣除額資料參考清單注意事項", 2},
                                       std::pair<std::string, int>{"所得資料清單", 1},
                                       std::pair<std::string, int>{"扣除額資料清單", 1}));
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(DLRptSelectTest, SaveAsPDFWritesAProtectedFileAndKeepsThePrintChoice) {
    form = std::make_unique<TfmrDLRptSelect>(*module);
    form->show();
    QApplication::processEvents();
    const std::string pdf = data.Path("105年度-王大明-所得資料清單.pdf");
    // Queues the path that the test user interface gives as the answer to the file question.
    ui->fileAnswers = {pdf};
    MakePDF = false;
    Click(*form, "btnPDFDLIncm");
    // Saving as PDF must leave the user's own print choice as it was, and must not open a preview.
    EXPECT_FALSE(MakePDF);
    EXPECT_TRUE(previewed.empty());
    // qpdf exits with 0 here when the file needs a password that was not supplied; pdfinfo then
    // shows that FilePassword opens it.
    EXPECT_EQ(RunCommand("qpdf --requires-password '" + pdf + "'").second, 0);
    auto [text, code] = RunCommand("pdfinfo -upw Abcd12345678 '" + pdf + "'");
    EXPECT_EQ(code, 0) << text;
    EXPECT_TRUE(form->btnPDFDLIncm->isEnabled());
    EXPECT_TRUE(Files(TempDir).empty());

    // A preview while MakePDF is on shows the preview and leaves it on; the PDF
    // buttons are off while the row runs.
    MakePDF = true;
    PrintTypeStored = true;
    Click(*form, "btnPrintDLIncm");
    EXPECT_TRUE(MakePDF);
    EXPECT_THAT(previewed, ElementsAre(std::pair<std::string, int>{"所得資料清單", 1}));
    EXPECT_FALSE(buttonsDuringRun);
}

TEST_F(DLRptSelectTest, OnlyTheTaxpayersUndamagedCopiesOpen) {
    WriteReferenceListCopies(*module);
    // A spouse's copy of the same kind is not the taxpayer's.
    const std::string spouse = ReportCopyFileName(*module, "-RptD", "B223456789");
    // Renaming leaves no income copy under the taxpayer's name, only one under the spouse's.
    std::filesystem::rename(Copy(rlIncome), spouse);
    // A copy that is absent gives false without a message, whereas the damaged one below gives
    // false and exactly one message.
    EXPECT_FALSE(OpenReferenceListCopy(*module, rlIncome, false));
    EXPECT_TRUE(ui->messages.empty());

    WriteFileAtomically(Copy(rlNotes), "not a copy");
    EXPECT_FALSE(OpenReferenceListCopy(*module, rlNotes, false));
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "開啟所得及扣除額資料參考清單注意事項下載清單105-A123XXX789-060-Rpt2T.Prx"
                                    "失敗！請重新下載資料，產生所得及扣除額資料參考清單注意事項");
    EXPECT_TRUE(previewed.empty());
}

TEST_F(DLRptSelectTest, AListThatFailsDoesNotStopTheNext) {
    // A folder in place of the income copy: that copy cannot be written.
    std::filesystem::create_directories(Copy(rlIncome));
    // The entry inside keeps the folder from being empty, so a plain remove cannot clear it out of
    // the way.
    std::filesystem::create_directories(std::filesystem::path(Copy(rlIncome)) / "keep");
    WriteReferenceListCopies(*module);
    EXPECT_THAT(Files(PrnDataDir), testing::Contains("105-A123XXX789-060-Rpt2D.Prx"));
    EXPECT_THAT(Files(PrnDataDir), testing::Contains("105-A123XXX789-060-Rpt2T.Prx"));
    // One failed list gives one message, and the other two copies are still written.
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, "Error_Print_CanNotCreateBakReport");
    EXPECT_THAT(ui->waitTexts, testing::Contains("準備報表資料中..."));
}

} // namespace
