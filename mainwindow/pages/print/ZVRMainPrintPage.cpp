/*
 * Lays out the print page on the form's mpnlUploadDataPrnt panel and turns its clicks into calls
 * on the printing module. The constructor first creates the widgets, then binds them, since
 * binding uses the member pointers that building fills. Clicks pass through Run, which logs and
 * shows a failure. On each showing, pgPage10Show reads the stored choices and the copies at hand,
 * sets what is enabled and ends in chkPDFClick, which also sets the captions. Paper or PDF is
 * shared with the printing module through the global MakePDF.
 */
#include "mainwindow/pages/print/ZVRMainPrintPage.h"

#include "exchange/ServerAddresses.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "mainwindow/NoticePanel.h"
#include "mainwindow/ZVRFilingParts.h"
#include "mainwindow/ZVRMainPageParts.h"
#include "printing/PrintPage.h"
#include "printing/PrintSettings.h"
#include "printing/ReportCopies.h"
#include "printing/ReportExport.h"
#include "printing/widgets/PrintSetting.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Reads PrnDataDir at the time of the call. BuildNotes uses it for the first text and pgPage10Show
// for each later one, so both word the note alike.
std::string ReportFolderNote() { return "二、報表檔存放於：" + PrnDataDir; }

// The busy state of the window while the batch print runs.
class TBusy {
public:
    // The destructor also runs when the batch print throws. Unwinding ends before the catch block
    // in Run starts, so the window is no longer busy when the error message appears.
    explicit TBusy(TfrmZVRMain& form) : form_(form) { form_.SetBusy(true); }
    ~TBusy() { form_.SetBusy(false); }
    // A copy would call SetBusy(false) a second time, and too early if it died first.
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    TfrmZVRMain& form_;
};

QLabel* Note(QWidget* parent, const char* name, const QRect& area, const std::string& text,
             const QColor& color = Qt::black) {
    auto* note = Place<QLabel>(parent, name, area, {.font = PageFont(14), .caption = Q(text)});
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // palette() gives a const reference, so the colour is changed in a copy and the copy is set
    // back.
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, color);
    note->setPalette(palette);
    return note;
}

} // namespace

// ---- building ----

TPrintPage::TPrintPage(TfrmZVRMain& form) : form_(form) {
    BuildPage();
    BindEvents();
}

void TPrintPage::BuildPage() {
    QWidget* panel = form_.mpnlUploadDataPrnt;
    labPFN = Place<QLabel>(panel, "labPFN", {20, 8, 90, 24},
                           {.font = PageFont(15, true), .caption = "檔案編號："});
    JDBLabel1 = Place<TJDBLabel>(panel, "JDBLabel1", {110, 8, 300, 24}, {.font = PageFont(15, true)});
    JDBLabel1->SetJDBDataField("PFN");

    rgPDFPrint = new TTwoItemGroup(panel, "rgPDFPrint", "轉存PDF", "書面列印", 140);
    rgPDFPrint->setGeometry(20, 38, 300, 44);
    rgPDFPrint->setFont(PageFont(15));
    SetTabPosition(rgPDFPrint, 0);
    RadioGroup2 = new TTwoItemGroup(panel, "RadioGroup2", "單面列印", "雙面列印", 140);
    RadioGroup2->setGeometry(330, 38, 300, 44);
    RadioGroup2->setFont(PageFont(15));
    SetTabPosition(RadioGroup2, 1);
    // The side to start with when no choice is stored. OnClick is bound only later, in BindEvents,
    // so this line can't store anything.
    RadioGroup2->SetItemIndex(SidesSingle);

    // Holds the addresses of the page's member pointers, so that the loop below can fill the
    // members themselves. A null box means that the document has a button but no place in the
    // batch print.
    struct TRow {
        QCheckBox** box;
        const char* boxName;
        const char* hint;
        TGradBtn** button;
        const char* buttonName;
    };
    const TRow rows[] = {
        {&cboxPrintBack, "cboxPrintBack", "列印收執聯", &bbPrintBack, "bbPrintBack"},
        {&cboxPrintMail, "cboxPrintMail", "列印附件寄送信函封面", &bbPrintMail, "bbPrintMail"},
        {&cboxPrintList, "cboxPrintList", "列印應檢送各項文件單據申報表", &bbPrintList, "bbPrintList"},
        {nullptr, nullptr, nullptr, &bbPrintPay, "bbPrintPay"},
    };
    // The two groups above hold tab positions 0 and 1. The rows go on from there: receipt box 2
    // and button 3, mail 4 and 5, list 6 and 7, and payment, without a box, 8. The loop leaves y
    // at 94 + 4 * 44 = 270 and tab at 9 for the next button.
    int y = 94, tab = 2;
    for (const TRow& row : rows) {
        if (row.box) {
            *row.box = Place<QCheckBox>(panel, row.boxName, {20, y + 8, 22, 22}, {.tab = tab++});
            (*row.box)->setToolTip(QString::fromUtf8(row.hint));
            // The box has no caption of its own: a screen reader reads the hint.
            (*row.box)->setAccessibleName(QString::fromUtf8(row.hint));
        }
        *row.button =
            Place<TGradBtn>(panel, row.buttonName, {46, y, 360, 36}, {.font = PageFont(16), .tab = tab++});
        y += 44;
    }
    // Set once here: showing the page enables or disables this box but leaves its mark as the user
    // left it.
    cboxPrintBack->setChecked(true);
    bbPrintFLG_YN_Doc =
        Place<TGradBtn>(panel, "bbPrintFLG_YN_Doc", {46, y, 360, 36},
                        {.font = PageFont(16), .caption = "列印分別開單計稅申請書", .tab = tab++});
    btnPrint =
        Place<TGradBtn>(panel, "btnPrint", {420, 94, 210, 124}, {.font = PageFont(18, true), .tab = tab++});
    btnExport =
        Place<TGradBtn>(panel, "btnExport", {420, 226, 210, 80},
                        {.font = PageFont(16, true), .caption = "匯出收執聯並儲存檔案", .tab = tab++});
    BuildNotes(panel);
    GradBtn5 = Place<TGradBtn>(panel, "GradBtn5", {46, 420, 360, 36},
                               {.font = PageFont(16), .caption = "訂閱政府通知服務", .tab = tab++});
    Panel378 = Place<TNoticePanel>(panel, "Panel378", {420, 420, 210, 36},
                                   {.font = PageFont(15), .caption = "政府入口網", .tab = tab++});
    Panel379 = Place<TNoticePanel>(panel, "Panel379", {420, 462, 210, 36},
                                   {.font = PageFont(15), .caption = "如何訂閱通知服務", .tab = tab++});
    GradBtn6 = Place<TGradBtn>(panel, "GradBtn6", {46, 462, 360, 36},
                               {.font = PageFont(16), .caption = "查詢是否完成申報", .tab = tab++});
    for (TNoticePanel* link : {Panel378, Panel379}) {
        link->SetLink(true);
        link->SetTextColor(Qt::blue);
        link->setAlignment(Qt::AlignCenter);
    }
}

void TPrintPage::BuildNotes(QWidget* panel) {
    Note(panel, "Label371", {650, 8, 360, 110},
         "一、如本電腦無法列印，請按〔匯出收執聯並儲存檔案〕將報表檔匯出，再於可列印之電腦安裝本程式，"
         "於登入畫面匯入該檔案後列印。");
    // The only note kept in a member, because its text is set again whenever the page is shown.
    Label372 = Note(panel, "Label372", {650, 120, 360, 60}, ReportFolderNote());
    Note(panel, "Label373", {650, 182, 360, 80},
         "三、列印完成後，請將報表檔匯出至隨身碟等可攜式媒體保存，並刪除本機之報表檔，以保護您的個人資料。",
         Qt::red);
    Note(panel, "Label374", {650, 264, 360, 60}, "四、匯出之收執聯於申報期間結束後仍可匯入列印。");
    Note(panel, "Label375", {650, 326, 360, 80},
         "五、繳款書請以雷射印表機列印，以利代收機構掃描條碼；以噴墨印表機列印可能無法辨識。", Qt::red);
    Note(panel, "Label376", {46, 380, 584, 36}, "歡迎訂閱政府通知服務，即時收到稅務訊息。", Qt::darkBlue);
}

void TPrintPage::BindEvents() {
    // form_ is the context object, so Qt drops these connections when the form is destroyed. The
    // lambdas hold this, so the page must live as long as its buttons can be clicked.
    auto connectClick = [this](TGradBtn* button, void (TPrintPage::*handler)()) {
        QObject::connect(button, &TGradBtn::clicked, &form_,
                         [this, handler] { Run([this, handler] { (this->*handler)(); }); });
    };
    connectClick(bbPrintBack, &TPrintPage::bbPrintBackClick);
    connectClick(bbPrintMail, &TPrintPage::bbPrintMailClick);
    connectClick(bbPrintList, &TPrintPage::bbPrintListClick);
    connectClick(bbPrintPay, &TPrintPage::bbPrintPayClick);
    connectClick(bbPrintFLG_YN_Doc, &TPrintPage::bbPrintFLG_YN_DocClick);
    connectClick(btnPrint, &TPrintPage::btnPrintClick);
    connectClick(btnExport, &TPrintPage::btnExportClick);
    connectClick(GradBtn5, &TPrintPage::GradBtn5Click);
    connectClick(GradBtn6, &TPrintPage::GradBtn6Click);
    // This button belongs to the form and not to the page's panel, so BuildPage doesn't create it.
    connectClick(form_.gbtnPrintSetting, &TPrintPage::gbtnPrintSettingClick);
    QObject::connect(Panel378, &TNoticePanel::clicked, &form_, [this] { Run([this] { Panel378Click(); }); });
    QObject::connect(Panel379, &TNoticePanel::clicked, &form_, [this] { Run([this] { Panel379Click(); }); });
    // Qt emits clicked only for a user's press or click(), not for setChecked(), so marking the
    // box from code brings up no hint.
    QObject::connect(cboxPrintMail, &QCheckBox::clicked, &form_,
                     [this] { Run([this] { cboxPrintMailClick(); }); });
    RadioGroup2->OnClick = [this] { Run([this] { RadioGroup2Click(); }); };
    rgPDFPrint->OnClick = [this] { Run([this] { chkPDFClick(); }); };
}

// Only the bound events come through here. Enter calls pgPage10Show directly, so an exception from
// there reaches the caller.
void TPrintPage::Run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        ShowMsgError(e.what());
    }
}

void TPrintPage::Focus(bool) {
    if (btnPrint->isVisible() && btnPrint->isEnabled())
        btnPrint->setFocus(Qt::OtherFocusReason);
}

// ---- handlers ----

void TPrintPage::pgPage10Show() {
    const TPrintPageChoices choices = ReadPrintPageChoices();
    // Without a stored choice the group keeps its present selection.
    if (choices.sides)
        RadioGroup2->SetItemIndex(*choices.sides);
    rgPDFPrint->SetItemIndex(choices.output);
    TdmZVRMain& dm = form_.DataModule();
    dm.mpBasic.First();
    // The copies are looked up anew at each showing, so one added or deleted meanwhile counts from
    // the next showing on.
    const TPrintPageEnabling on =
        PrintPageEnabling(FindPrintPageCopies(dm), TrimmedField(dm.mpBasic, "FLG_YN_SEPARATE"));
    cboxPrintBack->setEnabled(on.cboxPrintBack);
    bbPrintBack->setEnabled(on.bbPrintBack);
    cboxPrintList->setEnabled(on.cboxPrintList);
    // Only ever sets the mark. When the list copy is gone, an earlier mark stays.
    if (on.checkPrintList)
        cboxPrintList->setChecked(true);
    bbPrintList->setEnabled(on.bbPrintList);
    bbPrintPay->setEnabled(on.bbPrintPay);
    bbPrintFLG_YN_Doc->setEnabled(on.bbPrintFLG_YN_Doc);
    cboxPrintMail->setEnabled(on.cboxPrintMail);
    bbPrintMail->setEnabled(on.bbPrintMail);
    Label372->setText(Q(ReportFolderNote()));
    form_.mpnlUploadDataPrnt->ResetData();
    // Must follow the SetItemIndex of rgPDFPrint, as it stores that selection. Showing the page
    // therefore writes the output setting back as well as reading it.
    chkPDFClick();
}

void TPrintPage::RadioGroup2Click() { StorePrintSides(RadioGroup2->ItemIndex()); }

void TPrintPage::chkPDFClick() {
    // Storing comes first because it brings MakePDF up to date, and the captions below are chosen
    // by it.
    StorePrintOutput(rgPDFPrint->ItemIndex());
    const TPrintPageCaptions captions = PrintPageCaptions(MakePDF);
    btnPrint->setText(Q(captions.btnPrint));
    bbPrintBack->setText(Q(captions.bbPrintBack));
    bbPrintMail->setText(Q(captions.bbPrintMail));
    bbPrintList->setText(Q(captions.bbPrintList));
    bbPrintPay->setText(Q(captions.bbPrintPay));
}

void TPrintPage::bbPrintBackClick() { PreviewReportCopy(form_.DataModule(), RptKindReceipt); }
void TPrintPage::bbPrintMailClick() { PreviewReportCopy(form_.DataModule(), RptKindMail); }
// The member hides the free function of the same name, so the leading :: is needed to reach it.
// The same holds for the print, export and query handlers below.
void TPrintPage::bbPrintListClick() { ::bbPrintListClick(form_.DataModule(), false); }
void TPrintPage::bbPrintPayClick() { PreviewReportCopy(form_.DataModule(), RptKindPayment); }
void TPrintPage::bbPrintFLG_YN_DocClick() { PreviewReportCopy(form_.DataModule(), RptKindSaperTax); }

void TPrintPage::btnPrintClick() {
    // Must be a named variable: a temporary would end the busy state before printing starts.
    TBusy busy(form_);
    ::btnPrintClick(form_.DataModule(),
                    {cboxPrintBack->isChecked(), cboxPrintMail->isChecked(), cboxPrintList->isChecked()});
}

void TPrintPage::btnExportClick() { ::btnExportClick(form_.DataModule()); }

void TPrintPage::cboxPrintMailClick() {
    if (cboxPrintMail->isChecked())
        ShowMsgInfo("Hint_check_PrintMail");
}

void TPrintPage::gbtnPrintSettingClick() {
    // The dialog stores its own choices. The groups on the page show them only after the next
    // pgPage10Show.
    TfrmPrintSetting settings(&form_);
    settings.Execute();
}

void TPrintPage::GradBtn5Click() { form_.OpenUrl(ServerAddresses.NoticeSubscribePage); }
void TPrintPage::GradBtn6Click() { ::GradBtn6Click(form_); }
void TPrintPage::Panel378Click() { form_.OpenUrl(ServerAddresses.CitizenPortalPage); }
void TPrintPage::Panel379Click() { form_.OpenUrl(ServerAddresses.NoticeTutorialPage); }

// The form takes ownership of the page. Its constructor already uses the form's panel and
// gbtnPrintSetting, so both must exist before this call.
void InstallPrintPage(TfrmZVRMain& form) { form.SetPage(pgPage10, std::make_unique<TPrintPage>(form)); }
