// The print page on the real frame and data module: what it enables and
// how it is captioned for the copies present and paper or PDF output, the
// choices it stores, its links, previews and the batch print.
#include "mainwindow/pages/print/ZVRMainPrintPage.h"

#include "exchange/ServerAddresses.h"
#include "helpers/FileIO.h"
#include "mainwindow/NoticePanel.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/tests/PageFixture.h"
#include "platform/IniFile.h"
#include "printing/PrintSettings.h"
#include "printing/QuickRep.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "returndata/CalcDriver.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPrinter>
#include <QRadioButton>

#include <gmock/gmock.h>

namespace {

const std::string kUnit = "print-page";

// Runs the page with its outside effects caught: web addresses go to opened and preview captions
// to previewed, so no browser or preview window is needed. Tests write the copies and settings
// they need before they show the page.
class PrintPageWindowTest : public PageFixture {
protected:
    PrintPageWindowTest() {
        // These are globals that outlive a test. They are cleared before and after each one, so a
        // true seen later must have been set by the page or the dialog under test.
        DuplexPrint = MakePDF = PrintTypeStored = false;
        SetSingle(module->mpUploadData, {{"PFN", "105102A03010012345"}});
        services.OpenUrl = [this](const std::string& url) { opened.push_back(url); };
        // The previewer is a global hook that holds this, so the destructor has to take it away
        // again.
        SetReportPreviewer(
            [this](const TQRPreparedPages&, const std::string& caption) { previewed.push_back(caption); });
    }
    ~PrintPageWindowTest() override {
        SetReportPreviewer({});
        // The batch print test installs a factory that refers to its local variables. Those are
        // gone by now, so the factory must not stay in place.
        SetReportPrinterFactory({});
        DuplexPrint = MakePDF = PrintTypeStored = false;
    }

    // Makes a one-label report and seals it as a stored copy. File name and password are both
    // worked out from the module and the kind, so the module's data must be set up first.
    void WriteCopy(const char* kind) {
        TQuickRep report;
        report.AddBand(TQRBandType::Title, "QRBand1", 30)
            .AddLabel("QRLabel1", {10, 10, 150, 10}, ProgramFont(QStringLiteral("細明體"), 14), kind);
        WriteFileAtomically(
            ReportCopyFileName(*module, kind),
            SealReportCopy(report.PreparedReportBytes(), ReportCopyPassword(*module, kind), "王大明"));
    }
    // Writes both keys each time, so an empty argument also wipes what an earlier call or click
    // had stored.
    void WriteSettings(const char* printType, const char* genPDF) {
        TIniFile ini(PrintSettingsPath());
        ini.WriteString("SetPrint", "PrintType", printType);
        ini.WriteString("SetPDF", "GenPDF", genPDF);
    }
    std::string Setting(const char* section, const char* key) {
        // The default "?" tells a missing key from one that is stored empty.
        return TIniFile(PrintSettingsPath()).ReadString(section, key, "?");
    }

    // The page shown as the frame shows it.
    TPrintPage& ShowPrintPage() {
        // A test may have opened the window already; then that one is used.
        if (!form)
            Window();
        form->pgcMain->SetTabVisible(pgPage10, true);
        Enter(pgPage10);
        auto* page = dynamic_cast<TPrintPage*>(form->PageSteps(pgPage10));
        // An ASSERT macro returns without a value and so doesn't compile in a function that
        // returns a reference.
        EXPECT_TRUE(page);
        return *page;
    }
    // Also fails when the picture comes out without content.
    void Shot(const std::string& state) { EXPECT_TRUE(HasContent(SaveScreenshot(*form, kUnit, state))); }

    // The enabled state of the page's document controls, in the order
    // back box, back, mail box, mail, list box, list, pay, separate assessment.
    static std::vector<bool> Enabled(const TPrintPage& page) {
        return {page.cboxPrintBack->isEnabled(), page.bbPrintBack->isEnabled(),
                page.cboxPrintMail->isEnabled(), page.bbPrintMail->isEnabled(),
                page.cboxPrintList->isEnabled(), page.bbPrintList->isEnabled(),
                page.bbPrintPay->isEnabled(),    page.bbPrintFLG_YN_Doc->isEnabled()};
    }

    // Both keep the order of the calls, and the tests compare them whole, so an extra or repeated
    // call fails too.
    std::vector<std::string> opened, previewed;
};

// Takes one page through three states by changing the files and calling pgPage10Show again, which
// shows that a refresh needs no new page.
TEST_F(PrintPageWindowTest, PaperAndPDFWithTheCopiesPresentAndMissing) {
    for (const char* kind : {RptKindReceipt, RptKindMail, RptKindList, RptKindPayment})
        WriteCopy(kind);
    WriteSettings("Double", "");
    TPrintPage& page = ShowPrintPage();
    // The last control is off although all four copies exist: it follows the FLG_YN_SEPARATE
    // field, which isn't set yet.
    EXPECT_EQ(Enabled(page), (std::vector<bool>{true, true, true, true, true, true, true, false}));
    EXPECT_TRUE(page.cboxPrintBack->isChecked());
    // The page set this mark itself because the list copy exists. The mail box has a copy too, but
    // is left for the user to mark.
    EXPECT_TRUE(page.cboxPrintList->isChecked());
    EXPECT_FALSE(page.cboxPrintMail->isChecked());
    EXPECT_EQ(page.RadioGroup2->ItemIndex(), 1);
    // Index 0 is PDF and 1 is paper, so the empty GenPDF gives 1.
    EXPECT_EQ(page.rgPDFPrint->ItemIndex(), 1);
    EXPECT_EQ(page.btnPrint->text().toStdString(), "執行書面列印");
    EXPECT_EQ(page.bbPrintBack->text().toStdString(), "收執聯 - 預覽列印");
    EXPECT_EQ(page.bbPrintFLG_YN_Doc->text().toStdString(), "列印分別開單計稅申請書");
    EXPECT_EQ(page.JDBLabel1->text().toStdString(), "105102A03010012345");
    // Was false at the start of the test, so showing the page took it from the stored "Double".
    EXPECT_TRUE(DuplexPrint);
    Shot("paper_all_copies");

    WriteSettings("Single", "PDF");
    page.pgPage10Show();
    EXPECT_EQ(page.rgPDFPrint->ItemIndex(), 0);
    EXPECT_EQ(page.RadioGroup2->ItemIndex(), 0);
    EXPECT_EQ(page.btnPrint->text().toStdString(), "執行轉存PDF");
    EXPECT_EQ(page.bbPrintList->text().toStdString(), "應檢送各項文件單據申報表 - 另存為PDF");
    EXPECT_EQ(page.bbPrintPay->text().toStdString(), "繳款書 - 另存為PDF");
    EXPECT_TRUE(MakePDF);
    Shot("pdf_all_copies");

    // Only the mail cover left, and a separate assessment on the return.
    for (const char* kind : {RptKindReceipt, RptKindList, RptKindPayment})
        std::filesystem::remove(ReportCopyFileName(*module, kind));
    SetSingle(module->mpBasic, {{"FLG_YN_SEPARATE", "Y"}});
    WriteSettings("Single", "");
    page.pgPage10Show();
    // The mail box and button go off although the mail cover's own copy is still there, so that
    // copy alone is not enough. The flag set above turns on the last control.
    EXPECT_EQ(Enabled(page), (std::vector<bool>{false, false, false, false, false, false, false, true}));
    EXPECT_TRUE(std::filesystem::exists(ReportCopyFileName(*module, RptKindMail)))
        << "showing the page keeps the mail cover copy";
    EXPECT_EQ(page.bbPrintMail->text().toStdString(), "附件寄送信函封面 - 預覽列印");
    Shot("paper_copies_missing");
    // Errors caught by Run and the mail hint would both turn up here.
    EXPECT_TRUE(ui->messages.empty());
}

// Goes through SelectPage, as the user does, where the other tests enter the page directly. That
// takes a return the frame lets through, hence the address and the calculation.
TEST_F(PrintPageWindowTest, ArrivingAtThePageFocusesItsPrintButton) {
    WriteCopy(RptKindReceipt);
    AcceptedAddress();
    CalculateAll(*module);
    Window();
    form->pgcMain->SetTabVisible(pgPage10, true);
    // Starts on another page, so that selecting the print page is a real change of page.
    form->ShowPageSilently(pgPage11);
    ASSERT_TRUE(form->SelectPage(pgPage10)) << testing::PrintToString(Messages());
    ASSERT_EQ(form->pgcMain->ActivePageIndex(), pgPage10) << testing::PrintToString(Messages());
    auto* page = dynamic_cast<TPrintPage*>(form->PageSteps(pgPage10));
    ASSERT_TRUE(page);
    // Stops the test here if nothing has the focus, since the message below reads the name of the
    // focused widget.
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget(), page->btnPrint)
        << "the focus is on " << QApplication::focusWidget()->objectName().toStdString();
    Shot("arrived");
}

TEST_F(PrintPageWindowTest, TheChoicesAreStoredAsTheyAreClicked) {
    WriteCopy(RptKindList);
    WriteCopy(RptKindMail);
    // The lower-case "pdf" doesn't count as PDF. The page therefore selects paper, and storing
    // that on showing replaces the value with an empty one.
    WriteSettings("", "pdf");
    TPrintPage& page = ShowPrintPage();
    EXPECT_EQ(Setting("SetPDF", "GenPDF"), "") << "anything but PDF is rewritten empty";
    // An empty PrintType counts as no choice, so showing the page must not make it look like a
    // stored one.
    EXPECT_FALSE(PrintTypeStored);

    // A real click on the item, so the whole path from OnClick through Run to chkPDFClick is
    // covered.
    Click(page.rgPDFPrint->Item(0));
    EXPECT_EQ(Setting("SetPDF", "GenPDF"), "PDF");
    EXPECT_TRUE(MakePDF);
    EXPECT_EQ(page.bbPrintBack->text().toStdString(), "收執聯 - 另存為PDF");
    Click(page.rgPDFPrint->Item(1));
    EXPECT_EQ(Setting("SetPDF", "GenPDF"), "");
    EXPECT_FALSE(MakePDF);

    Click(page.RadioGroup2->Item(1));
    EXPECT_EQ(Setting("SetPrint", "PrintType"), "Double");
    EXPECT_TRUE(DuplexPrint);
    Click(page.RadioGroup2->Item(0));
    EXPECT_EQ(Setting("SetPrint", "PrintType"), "Single");
    EXPECT_FALSE(DuplexPrint);

    {
        // The settings dialog stores its choice; the page shows it when shown again.
        DialogAnswerer answer("btnOK", [](QWidget& dialog) {
            Click(Named(dialog, "rdPrintDouble"));
            Named<QCheckBox>(dialog, "chkPDF")->setChecked(true);
        });
        // The answerer has to exist before this click, because the handler runs the dialog and
        // comes back only when it is closed.
        Click(form->gbtnPrintSetting);
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(answer.Shown().title.toStdString(), "列印設定");
    }
    EXPECT_EQ(Setting("SetPrint", "PrintType"), "Double");
    EXPECT_EQ(page.RadioGroup2->ItemIndex(), 0) << "not refreshed until the page is shown again";
    page.pgPage10Show();
    EXPECT_EQ(page.RadioGroup2->ItemIndex(), 1);
    // The dialog's PDF mark was stored as well, so the output moves from paper, index 1, to PDF,
    // index 0.
    EXPECT_EQ(page.rgPDFPrint->ItemIndex(), 0);

    Click(page.cboxPrintMail);
    EXPECT_TRUE(page.cboxPrintMail->isChecked());
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_check_PrintMail"});
    Click(page.cboxPrintMail);
    // The count is still that of the first click, as Messages() keeps what it has collected.
    EXPECT_EQ(Messages().size(), 1u) << "unchecking says nothing";
}

// What a screen reader meets on the page: each check box named by the
// document it prints, the two links as links that their press opens.
TEST_F(PrintPageWindowTest, CheckBoxesAreNamedAndLinksAreLinks) {
    // No copies are written here: names and links must be right whatever is enabled.
    TPrintPage& page = ShowPrintPage();
    const std::pair<QCheckBox*, const char*> boxes[] = {{page.cboxPrintBack, "列印收執聯"},
                                                        {page.cboxPrintMail, "列印附件寄送信函封面"},
                                                        {page.cboxPrintList, "列印應檢送各項文件單據申報表"}};
    for (const auto& [box, name] : boxes) {
        QAccessibleInterface* reads = QAccessible::queryAccessibleInterface(box);
        ASSERT_TRUE(reads);
        EXPECT_EQ(reads->role(), QAccessible::CheckBox);
        EXPECT_EQ(reads->text(QAccessible::Name), name);
    }
    for (auto [panel, name] : {std::pair{page.Panel378, "政府入口網"}, std::pair{page.Panel379, "如何訂閱通知服務"}}) {
        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(panel);
        ASSERT_TRUE(link);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(link->text(QAccessible::Name), name);
        ASSERT_TRUE(link->actionInterface());
        // Presses the link as a screen reader would, without a mouse event. It must still reach
        // OpenUrl, which the list below proves.
        link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(opened, (std::vector<std::string>{ServerAddresses.CitizenPortalPage,
                                                ServerAddresses.NoticeTutorialPage}));
}

TEST_F(PrintPageWindowTest, LinksPreviewsAndTheBatchPrint) {
    WriteCopy(RptKindReceipt);
    WriteCopy(RptKindPayment);
    TPrintPage& page = ShowPrintPage();

    Click(page.GradBtn5);
    Click(page.Panel378);
    Click(page.Panel379);
    EXPECT_EQ(opened, (std::vector<std::string>{ServerAddresses.NoticeSubscribePage,
                                                ServerAddresses.CitizenPortalPage,
                                                ServerAddresses.NoticeTutorialPage}));

    Click(page.bbPrintBack);
    Click(page.bbPrintPay);
    EXPECT_EQ(previewed, (std::vector<std::string>{"收執聯", "繳款書"}));

    // Counts the printers asked for, and also names the output files "1", "2" and so on, so that
    // no job overwrites another.
    int jobs = 0;
    TemporaryFolder printed;
    SetReportPrinterFactory([&] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Output goes to a PDF file, so the test needs no real printer.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(
            QString::fromStdString((printed.path() / std::to_string(++jobs)).string()));
        return printer;
    });
    Click(page.btnPrint);
    // The payment copy exists too, but has no check box and so is not part of the batch. The
    // receipt box is marked from the start, and the list box stays unmarked without a list copy.
    EXPECT_EQ(jobs, 1) << "the receipt; no mail cover or statement copy";
    // The busy state must have ended with the handler, and the window must take input again.
    EXPECT_FALSE(form->Busy());
    EXPECT_TRUE(form->centralWidget()->isEnabled());
    EXPECT_TRUE(ui->messages.empty());
    // Neither the previews nor the batch print may leave a file behind in this folder.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

} // namespace
