// The barcode filing dialog: its layout, the reports each request previews,
// prints or saves as PDF, the PDF passwords and page totals, the empty
// ticked request, the switch to internet filing and the print-quality
// notice.
#include "barcode2d/tests/BarcodeReturnFixture.h"
#include "barcode2d/widgets/ZVR2DMsg.h"
#include "barcode2d/widgets/ZVR2DMsg2.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PrintSettings.h"
#include "printing/ReportOutput.h"
#include "printing/tests/RunCommand.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/CalcDriver.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPrinter>

#include <gmock/gmock.h>

#include <cmath>
#include <regex>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

const char* const Unit = "Frm2DMsg";

// The report a page belongs to, by the text that only it prints.
std::string ReportOfPage(const TQRPage& page) {
    // The has checks compare a whole text, the holds checks only a part of one. The exact match
    // matters for the return pages: the title of "2Dbak" is the beginning of the title of "2D", so
    // a search by part would take one for the other. A page that matches nothing becomes "?",
    // which then shows up in the compared line.
    const std::vector<std::string> texts = page.Texts();
    auto has = [&](const std::string& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    auto holds = [&](const std::string& part) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != t.npos; });
    };
    if (has("（本頁空白）"))
        return "Blank";
    if (has("105年度綜合所得稅電子結算〔二維條碼〕申報書(附件明細表)"))
        return "2D";
    if (has("應檢送各項證明文件單據申報表"))
        return "2DList";
    if (has("105年度綜合所得稅電子結算〔二維條碼〕申報書"))
        return "2Dbak";
    if (has("（105年度二維條碼申報）"))
        return "2DMail";
    if (holds("稅額繳款書(自行繳納15G)"))
        return "Pay";
    if (holds("分別開單計稅申請書"))
        return "SaperTax";
    return "?";
}

// "<what> <name>: <reports of the pages, a report once for its run of pages>".
std::string Describe(const std::string& what, const TQRPreparedPages& pages) {
    // Only neighbouring pages are merged: pages 2D, 2D, 2Dbak, 2DList give "<what>: 2D 2Dbak
    // 2DList", and a report that comes back after another one is named again. Without pages the
    // result ends at the colon.
    std::string text = what + ":";
    std::string last;
    for (const TQRPage& page : pages.pages) {
        const std::string report = ReportOfPage(page);
        if (report != last)
            text += " " + report;
        last = report;
    }
    return text;
}

// The "共N頁" totals the pages print, in one text or as the number printed
// right of a "共" of its own.
std::vector<int> PrintedTotals(const TQRPreparedPages& pages) {
    // Totals are gathered in the order of the pages and of the drawing operations, one entry for
    // each place that prints one, so a number may occur several times.
    std::vector<int> totals;
    const std::regex total("共(\\d+)頁");
    for (const TQRPage& page : pages.pages)
        for (const TQROp& op : page.ops) {
            if (op.kind != TQROp::Text)
                continue;
            std::smatch match;
            const std::string text = op.text.toStdString();
            // A text holding "共12頁" adds 12; only the first match within one text counts.
            if (std::regex_search(text, match, total)) {
                totals.push_back(std::stoi(match[1]));
            } else if (text == "共") {
                // Looks on the same page for the nearest text to the right: vertical centres less
                // than 1 unit apart, a left edge beyond that of "共", and the smallest such edge
                // wins.
                const TQROp* next = nullptr;
                for (const TQROp& other : page.ops)
                    if (other.kind == TQROp::Text && std::abs(other.rect.center().y() - op.rect.center().y()) < 1 &&
                        other.rect.left() > op.rect.left() && (!next || other.rect.left() < next->rect.left()))
                        next = &other;
                const std::string number = next ? next->text.toStdString() : std::string();
                // std::all_of is true for an empty range, so emptiness is tested first; without
                // both tests std::stoi would throw on text that is not a number.
                if (!number.empty() && std::all_of(number.begin(), number.end(), ::isdigit))
                    totals.push_back(std::stoi(number));
            }
        }
    return totals;
}

// Runs the dialog against a real household while previews, prints and saved files are written down
// as lines in outputs. The user's answers to message boxes and save dialogs are queued in ui
// before the click that needs them.
class Frm2DMsgTest : public BarcodeReturnFixture {
protected:
    Frm2DMsgTest() {
        // These are globals which the dialog itself changes and reads back, so each test begins
        // from the state in which no choice has been stored.
        DuplexPrint = MakePDF = PrintTypeStored = false;
        FilePassword = "abcd1234";
        // Only names a file in the temporary folder; nothing is created there, which the test of
        // the cancelled save relies on.
        CurrentDataFile = (output.path() / "王大明.NTY").string();
        SetLoginMode(LoginMode2D);
        LoginTaxpayerName = Utf8ToCp950("王大明"); // kept as the login typed it
        // Replaces the preview window with a recorder. The callback holds this fixture's address,
        // so the destructor has to remove it.
        SetReportPreviewer([this](const TQRPreparedPages& pages, const std::string& caption) {
            outputs.push_back(Describe("preview " + caption, pages));
        });
        // Prints go to a PDF file in the temporary folder, so the tests need no printer.
        SetReportPrinterFactory([this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString((output.path() / "printed.pdf").string()));
            return printer;
        });
        Household();
    }
    ~Frm2DMsgTest() override {
        // Both hooks outlive the fixture and hold its address; left in place they would be called
        // on a destroyed object by a later test.
        SetReportPreviewer({});
        SetReportPrinterFactory({});
        DuplexPrint = MakePDF = PrintTypeStored = false;
        FilePassword.clear();
        CurrentDataFile.clear();
        LoginTaxpayerName.clear();
    }

    // Pays its tax in cash by the payment slip.
    void Household() {
        // The upload record is set after the household is made. STUS "1" with BANK_TP "1" is the
        // combination for which the payment slip row is enabled.
        SalaryHousehold("2900000");
        SetSingle(dm().mpUploadData, {{"STUS", "1"}, {"IDN", "A123456789"}, {"BANK_TP", "1"}});
    }

    // Each callback refers to this fixture, so a dialog must not outlive it; the tests keep it in
    // a local variable. The dialog comes back already shown, with its show handling done.
    std::unique_ptr<Tfrm2DMsg> MakeDialog() {
        T2DMsgServices services;
        services.SwitchToInternetFiling = [this] { ++switches; };
        services.ShowQualityNotice = [this] { ++notices; };
        // A fixed time keeps the generated pages the same from run to run.
        services.Now = [] { return EncodeDate(2017, 5, 12) + EncodeTime(14, 30, 5); };
        services.Sinks.SavePDF = [this](const TQRPreparedPages& pages, const std::string& path,
                                        const std::string& password) {
            // Both sinks record first and then call the real output function, so its result still
            // reaches the dialog. Only the file name is noted, as the temporary folder differs
            // between runs.
            outputs.push_back(Describe("pdf " + std::filesystem::path(path).filename().string(), pages));
            // A copy of the pages, kept so that a test can count them and read their printed
            // totals.
            savedPages.push_back(pages);
            return SaveReportAsPDF(pages, path, password);
        };
        services.Sinks.Print = [this](const TQRPreparedPages& pages, const std::string& caption, bool duplex) {
            outputs.push_back(Describe("print " + caption + (duplex ? " duplex" : ""), pages));
            return PrintPages(pages, caption, duplex);
        };
        auto form = std::make_unique<Tfrm2DMsg>(dm(), std::move(services));
        form->show();
        return form;
    }

    // Answers the save dialog with the file in the output folder.
    std::string OfferPDF(const std::string& name) {
        // Must be called before the click: the answer waits in the queue until a save dialog asks
        // for it. With no answer queued, the save dialog counts as cancelled.
        const std::string path = (output.path() / name).string();
        ui->fileAnswers.push_back(path);
        return path;
    }

    TemporaryFolder output;
    std::vector<std::string> outputs;
    std::vector<TQRPreparedPages> savedPages;
    int switches = 0, notices = 0;
};

TEST_F(Frm2DMsgTest, LayoutsOfPrintAndPDFAndTheirTabOrder) {
    auto form = MakeDialog();
    EXPECT_EQ(form->size(), QSize(477, 542));
    EXPECT_TRUE(form->ckb2DBack->isVisible());
    EXPECT_FALSE(form->lb2DBack->isVisible());
    EXPECT_FALSE(form->bbPrint2DBack1->isVisible());
    EXPECT_EQ(form->bbPrint2DBack->text(), QStringLiteral("預覽"));
    EXPECT_TRUE(form->bbPrint2DPay->isEnabled()); // STUS "1", BANK_TP "1"
    EXPECT_FALSE(form->bbPrintFLG_YN_Doc->isEnabled());
    // The two "item0" entries are the checked choices of the two radio groups. The hidden
    // bbPrint2DBack1 and the disabled bbPrintFLG_YN_Doc are no Tab stops and therefore missing
    // from the list.
    EXPECT_EQ(FocusChain(*form),
              (std::vector<std::string>{"item0", "item0", "bbPrint2DBack", "ckb2DBack",
                                        "bbPrint2DPay", "ckb2DPay", "bbPrint2DMail", "ckb2DMail", "Button1",
                                        "Button2"}));
    SaveScreenshot(*form, Unit, "print");

    // Setting the index by code also runs the handling of the choice: the global, the buttons and
    // the captions follow at once.
    form->SetRadioGroup1Index(1);
    EXPECT_TRUE(MakePDF);
    EXPECT_FALSE(form->Button1->isVisible());
    EXPECT_TRUE(form->lb2DPay->isVisible());
    EXPECT_EQ(form->bbPrint2DPay->text(), QStringLiteral("產生PDF"));
    SaveScreenshot(*form, Unit, "pdf");

    form->SetRadioGroup2Index(1);
    EXPECT_TRUE(DuplexPrint);
    EXPECT_TRUE(form->bbPrint2DBack1->isVisible());
    EXPECT_EQ(form->lb2DBack->text(), QStringLiteral("二維申報書(第2頁-最後頁)"));
    SaveScreenshot(*form, Unit, "pdf-double");

    // The choices are kept: a new dialog starts with them.
    form->close();
    // Closing resets MakePDF although PDF is still the chosen output; the next dialog sets it
    // again from the stored choice.
    EXPECT_FALSE(MakePDF);
    auto again = MakeDialog();
    EXPECT_EQ(again->RadioGroup1Index(), 1);
    EXPECT_EQ(again->RadioGroup2Index(), 1);
    EXPECT_TRUE(MakePDF && DuplexPrint && PrintTypeStored);
}

// The four row buttons share their caption; a screen reader hears each by
// its caption and its row, as both change with the output and the sides.
TEST_F(Frm2DMsgTest, EachRowButtonIsNamedByItsCaptionAndItsRow) {
    auto form = MakeDialog();
    // bbPrint2DBack1 has its expected name in each state, including the first, where its row is
    // not visible.
    const struct {
        int pdf, sides;
        const char* back1;
        const char* back;
        const char* pay;
        const char* mail;
    } states[] = {
        {0, 0, "預覽 二維申報書(第1頁)", "預覽 二維申報書", "預覽 繳款書", "預覽 郵寄信函封面"},
        {1, 0, "產生PDF 二維申報書(第1頁)", "產生PDF 二維申報書", "產生PDF 繳款書", "產生PDF 郵寄信函封面"},
        {1, 1, "產生PDF 二維申報書(第1頁)", "產生PDF 二維申報書(第2頁-最後頁)", "產生PDF 繳款書",
         "產生PDF 郵寄信函封面"},
    };
    // Asks the accessibility interface, as a screen reader does, instead of reading a property of
    // the widget.
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    for (const auto& state : states) {
        SCOPED_TRACE(testing::Message() << "pdf " << state.pdf << ", sides " << state.sides);
        form->SetRadioGroup1Index(state.pdf);
        form->SetRadioGroup2Index(state.sides);
        EXPECT_EQ(name(form->bbPrint2DBack1), QString::fromUtf8(state.back1));
        EXPECT_EQ(name(form->bbPrint2DBack), QString::fromUtf8(state.back));
        EXPECT_EQ(name(form->bbPrint2DPay), QString::fromUtf8(state.pay));
        EXPECT_EQ(name(form->bbPrint2DMail), QString::fromUtf8(state.mail));
    }
}

// The output and the sides are two radio groups: one Tab stop each, the
// checked choice, and the arrow keys choose.
TEST_F(Frm2DMsgTest, TheArrowKeysChooseTheOutputAndTheSides) {
    auto form = MakeDialog();
    // Key presses go to the focus widget of the active window, so the dialog has to be active
    // first.
    ShowActive(*form);
    form->SetRadioGroup1Index(0);
    // Both groups call their buttons "item0" and "item1", so the search starts at the group and
    // not at the form.
    QWidget* print = form->RadioGroup1->findChild<QWidget*>("item0");
    print->setFocus(Qt::TabFocusReason);
    PressKey(Qt::Key_Right);
    EXPECT_EQ(form->RadioGroup1Index(), 1);
    EXPECT_TRUE(MakePDF) << "chosen with the keys as with the mouse";
    EXPECT_EQ(QApplication::focusWidget(), form->RadioGroup1->findChild<QWidget*>("item1"));
    // The Tab stop moves with the checked choice, so the group is now entered at "item1".
    EXPECT_EQ(FocusChain(*form).front(), "item1");
    PressKey(Qt::Key_Left);
    EXPECT_EQ(form->RadioGroup1Index(), 0);
    EXPECT_FALSE(MakePDF);
}

TEST_F(Frm2DMsgTest, EachRequestPreviewsPrintsOrSavesItsReports) {
    struct Case {
        const char* name;
        int pdf, sides;
        const char* button;
        bool back, pay, mail;
        std::vector<std::string> outputs;
    };
    // Single-sided, ticked items go out as one job, and the return pages are in it even when only
    // the slip is ticked. Double-sided, they become separate jobs and only the return is printed
    // duplex. The Blank page there fills the back of the first sheet, so that 2Dbak starts on a
    // new one.
    const Case cases[] = {
        {"single preview", 0, 0, "bbPrint2DBack", false, false, false, {"preview 二維申報書: 2D 2Dbak 2DList"}},
        {"single slip", 0, 0, "bbPrint2DPay", false, false, false, {"preview 繳款書: Pay"}},
        {"single ticked, slip only", 0, 0, "Button1", false, true, false,
         {"print 二維申報書: 2D 2Dbak 2DList Pay"}},
        {"single ticked, all", 0, 0, "Button1", true, true, true, {"print 二維申報書: 2D 2Dbak 2DList Pay 2DMail"}},
        {"double preview", 0, 1, "bbPrint2DBack", false, false, false,
         {"preview 二維申報書: 2D Blank 2Dbak 2DList"}},
        {"double ticked", 0, 1, "Button1", true, true, true,
         {"print 二維申報書 duplex: 2D Blank 2Dbak 2DList", "print 繳款書: Pay", "print 郵寄信函封面: 2DMail"}},
        {"double mail", 0, 1, "bbPrint2DMail", false, false, false, {"preview 郵寄信函封面: 2DMail"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One fixture serves all cases, so the lines of the previous case must go.
        outputs.clear();
        auto form = MakeDialog();
        // Both indexes are set each time because a new dialog starts with the choices of the one
        // before.
        form->SetRadioGroup1Index(c.pdf);
        form->SetRadioGroup2Index(c.sides);
        form->ckb2DBack->setChecked(c.back);
        form->ckb2DPay->setChecked(c.pay);
        form->ckb2DMail->setChecked(c.mail);
        Click(*form, QString::fromUtf8(c.button));
        EXPECT_THAT(outputs, ElementsAreArray(c.outputs)) << ::testing::PrintToString(Messages());
        EXPECT_TRUE(form->isVisible());
        // The mark of a ticked run is gone once the run ends, so a following single request is not
        // taken for one.
        EXPECT_FALSE(form->PrintRequest().tickedItems);
        EXPECT_THAT(TempFiles(), IsEmpty());
    }
}

TEST_F(Frm2DMsgTest, PDFFilesNeedTheirPasswordAndCountTheirPages) {
    auto form = MakeDialog();
    form->SetRadioGroup1Index(1);
    form->SetRadioGroup2Index(1);
    // One answer is queued for each of the three clicks, in the order in which the files are
    // saved.
    const std::string cover = OfferPDF("cover.pdf");
    Click(*form, "bbPrint2DBack1");
    const std::string back = OfferPDF("back.pdf");
    Click(*form, "bbPrint2DBack");
    // Back to single-sided: the same button now saves the whole return, first page included, in
    // one file.
    form->SetRadioGroup2Index(0);
    const std::string single = OfferPDF("single.pdf");
    Click(*form, "bbPrint2DBack");
    ASSERT_THAT(outputs, ElementsAre("pdf cover.pdf: 2D", "pdf back.pdf: 2Dbak 2DList",
                                     "pdf single.pdf: 2D 2Dbak 2DList"));
    ASSERT_EQ(ui->fileRequests.size(), 3u);
    EXPECT_EQ(ui->fileRequests[0].title, "儲存申報資料PDF檔");
    EXPECT_EQ(ui->fileRequests[0].fileName, "105年度-王大明_申報書封面.pdf");
    EXPECT_EQ(ui->fileRequests[1].fileName, "105年度-王大明_申報書.pdf");

    // Double-sided: the cover counts the others and itself; the return pages show the same total.
    const int others = savedPages[1].PageCount();
    EXPECT_THAT(PrintedTotals(savedPages[0]), ElementsAre(others + 1));
    // Contains, not ElementsAre: several pages of this file may print a total.
    EXPECT_THAT(PrintedTotals(savedPages[1]), Contains(others + 1));
    // Single-sided: the plain page count.
    const int all = savedPages[2].PageCount();
    for (int total : PrintedTotals(savedPages[2]))
        EXPECT_EQ(total, all);
    for (const std::string& pdf : {cover, back, single}) {
        // qpdf exits with 0 here only if the file cannot be opened without a password. The two
        // checks after it show that the set password opens the file and another one does not.
        EXPECT_EQ(RunCommand("qpdf --requires-password '" + pdf + "'").second, 0) << pdf;
        EXPECT_EQ(RunCommand("qpdf --password=abcd1234 --check '" + pdf + "'").second, 0) << pdf;
        EXPECT_NE(RunCommand("qpdf --password=wrong --check '" + pdf + "'").second, 0) << pdf;
    }
    auto [info, code] = RunCommand("pdfinfo -upw abcd1234 '" + single + "'");
    // The spaces are pdfinfo's column padding and must match its output exactly. This compares the
    // pages in the written file with those that were prepared.
    EXPECT_NE(info.find("Pages:           " + std::to_string(all)), std::string::npos) << info;
    EXPECT_THAT(TempFiles(), IsEmpty());
}

TEST_F(Frm2DMsgTest, ACancelledSaveDialogWritesNothing) {
    auto form = MakeDialog();
    form->SetRadioGroup1Index(1);
    Click(*form, "bbPrint2DPay"); // no answer: the save dialog is cancelled
    EXPECT_THAT(outputs, IsEmpty());
    // Looks at the folder as well as at the recorded lines, so a file written past the sink would
    // be noticed too.
    EXPECT_TRUE(std::filesystem::is_empty(output.path()));
}

TEST_F(Frm2DMsgTest, PrintingNothingTickedAsksForAChoice) {
    auto form = MakeDialog();
    Click(*form, "Button1");
    EXPECT_THAT(Messages(), ElementsAre("請選擇列印資料!"));
    EXPECT_THAT(outputs, IsEmpty());
    // The check for ticked items comes before the notice, so the user is not shown it for a run
    // that prints nothing.
    EXPECT_EQ(notices, 0);
}

TEST_F(Frm2DMsgTest, TheQualityNoticeComesBeforeTheReturnPages) {
    auto form = MakeDialog();
    // A request for the slip alone makes no return pages and shows no notice; the count rises only
    // with the second click.
    Click(*form, "bbPrint2DPay");
    EXPECT_EQ(notices, 0);
    Click(*form, "bbPrint2DBack");
    EXPECT_EQ(notices, 1);
}

TEST_F(Frm2DMsgTest, TheSwitchToInternetFilingAsksFirst) {
    auto form = MakeDialog();
    // Cancel must leave the dialog open and the callback uncalled; OK calls it once and closes the
    // dialog.
    ui->messageAnswers.push_back(ButtonModalResult(mbCancel));
    Click(*form, "Button2");
    EXPECT_EQ(switches, 0);
    EXPECT_TRUE(form->isVisible());
    ui->messageAnswers.push_back(ButtonModalResult(mbOK));
    Click(*form, "Button2");
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_THAT(Messages(), Contains("轉換為網路報稅並上傳成功後，不用再行列印二維條碼申報書至稽徵機關申報"));
}

TEST_F(Frm2DMsgTest, WithoutAPaymentSlipItsRowIsDisabled) {
    // The dataset takes new values only between Edit and Post. The change is made before the
    // dialog exists, so the dialog sees it from the start.
    dm().mpUploadData.First();
    dm().mpUploadData.Edit();
    PutFields(dm().mpUploadData, {{"STUS", "2"}});
    dm().mpUploadData.Post();
    auto form = MakeDialog();
    EXPECT_FALSE(form->bbPrint2DPay->isEnabled());
    EXPECT_FALSE(form->ckb2DPay->isEnabled());
}

TEST(Frm2DMsg2Test, TheNoticeShowsItsSixSamples) {
    // Set before the notice is constructed, as its pictures are loaded then. The closing slash is
    // needed because the file name is appended directly to the folder.
    ExeDir = std::string(ZVR_BIN_DIR) + "/";
    Tfrm2DMsg2 notice;
    notice.show();
    EXPECT_EQ(notice.size(), QSize(833, 593));
    // A picture that is missing or unreadable leaves a null pixmap; the object name tells which
    // one.
    for (QLabel* image : notice.Image)
        EXPECT_FALSE(image->pixmap().isNull()) << image->objectName().toStdString();
    // The last caption stands for the pairing of captions and pictures by index.
    EXPECT_EQ(notice.Caption[5]->text(), QStringLiteral("斷裂"));
    SaveScreenshot(notice, "Frm2DMsg2", "notice");
    Click(notice, "Button1");
    EXPECT_FALSE(notice.isVisible());
    // A global, emptied again so that later tests do not find this folder.
    ExeDir.clear();
}

} // namespace
