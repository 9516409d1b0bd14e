/*
 * Runs the barcode return dialog, where the user picks printing or PDF and single or double sides,
 * and then starts the output of one item or of the ticked ones. The radio choices go to the
 * globals MakePDF and DuplexPrint and to the stored settings, and ResetPrintDisplay fits the rows
 * to them. A button sets a flag in request_, and doGenReport turns that and the ticks into a
 * snapshot, hands the generation its callbacks and clears the request. FormShow must run on each
 * opening, as it restores the stored choices and enables what the return allows.
 */
#include "barcode2d/widgets/ZVR2DMsg.h"

#include "barcode2d/widgets/ZVR2DMsg2.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PrintSettings.h"
#include "printing/ReferenceListCopies.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/widgets/RadioGroupKeys.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>

namespace {

const char* const kFontName = "細明體";
constexpr int kLeft = 16;
constexpr int kWidth = 445;

QLabel* Notice(QWidget* parent, const char* name, int top, const char* text) {
    QFont font = ProgramFontPixels(kFontName, 17);
    font.setBold(true);
    QLabel* label = Place<QLabel>(parent, name, {kLeft, top, kWidth, 20}, {.font = font, .caption = QString::fromUtf8(text)});
    label->setStyleSheet(QStringLiteral("color: #ff0000"));
    return label;
}

} // namespace

Tfrm2DMsg::Tfrm2DMsg(TdmZVRMain& dm, T2DMsgServices services, QWidget* parent)
    : QDialog(parent), dm_(dm), s_(std::move(services)) {
    Build();
}

void Tfrm2DMsg::Build() {
    PlaceForm(*this, {"frm2DMsg", QStringLiteral("二維條碼申報"), QSize(477, 542),
                      ProgramFontPixels(kFontName, 19), true});
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Label1 = Place<QLabel>(this, "Label1", {kLeft, 6, kWidth, 94},
                           {.caption = QStringLiteral("您確定要列印二維條碼申報書嗎？           若確定請按＜確定＞鈕，若想改用網路申報，　請按＜改用（身分證統一編號＋戶號）申報＞鈕")});
    Label1->setWordWrap(true);
    Label1->setStyleSheet(QStringLiteral("color: #000080"));

    // Both groups check their first button while being built, before the handlers are connected.
    // Otherwise building the dialog would overwrite the stored settings and update rows that do
    // not exist yet.
    RadioGroup1 = BuildRadioGroup("RadioGroup1", 102, "列印", "產生PDF", 0, group1_);
    RadioGroup2 = BuildRadioGroup("RadioGroup2", 152, "單面列印", "雙面列印", 1, group2_);
    // A change of choice fires twice, once for the button released and once for the one checked;
    // only the second is acted on.
    connect(group1_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            chkPDFClick();
    });
    connect(group2_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            RadioGroup2Click();
    });

    // A check box takes the tab place after its button, which is why the rows step from 3 to 5 to
    // 7. The first row has no check box.
    BuildRow(206, 2, bbPrint2DBack1, "bbPrint2DBack1", nullptr, nullptr, lb2DBack1, "lb2DBack1", "二維申報書(第1頁)");
    BuildRow(244, 3, bbPrint2DBack, "bbPrint2DBack", &ckb2DBack, "ckb2DBack", lb2DBack, "lb2DBack", "二維申報書");
    BuildRow(282, 5, bbPrint2DPay, "bbPrint2DPay", &ckb2DPay, "ckb2DPay", lb2DPay, "lb2DPay", "繳款書");
    BuildRow(320, 7, bbPrint2DMail, "bbPrint2DMail", &ckb2DMail, "ckb2DMail", lb2DMail, "lb2DMail", "郵寄信函封面");

    bbPrintFLG_YN_Doc = Place<TGradBtn>(this, "bbPrintFLG_YN_Doc", {kLeft, 360, kWidth, 34},
                                        {.caption = QStringLiteral("列印分別開單計稅申請書"), .tab = 9});
    Button1 = Place<TGradBtn>(this, "Button1", {kLeft, 400, kWidth, 34},
                              {.caption = QStringLiteral("列印勾選項目"), .tab = 10});
    Button2 = Place<TGradBtn>(this, "Button2", {kLeft, 440, kWidth, 34},
                              {.caption = QStringLiteral(" 改用（身分證統一編號＋戶號） 進行網路申報"), .tab = 11});
    Label2 = Notice(this, "Label2", 480, "請於申報時將整份申報書送件，不可缺頁。");
    // Label3 and Label4 carry one sentence broken over two lines, so they have to be changed
    // together.
    Label3 = Notice(this, "Label3", 500, "請用鐳射印表機列印，避免用噴墨式印表機列");
    Label4 = Notice(this, "Label4", 520, "印，以免代收稅款單位無法掃描。");

    connect(bbPrint2DBack1, &TGradBtn::clicked, this, &Tfrm2DMsg::bbPrint2DBack1Click);
    connect(bbPrint2DBack, &TGradBtn::clicked, this, &Tfrm2DMsg::bbPrint2DBackClick);
    connect(bbPrint2DPay, &TGradBtn::clicked, this, &Tfrm2DMsg::bbPrint2DPayClick);
    connect(bbPrint2DMail, &TGradBtn::clicked, this, &Tfrm2DMsg::bbPrint2DMailClick);
    connect(bbPrintFLG_YN_Doc, &TGradBtn::clicked, this, &Tfrm2DMsg::bbPrintFLG_YN_DocClick);
    connect(Button1, &TGradBtn::clicked, this, &Tfrm2DMsg::Button1Click);
    connect(Button2, &TGradBtn::clicked, this, &Tfrm2DMsg::Button2Click);
}

// The button ids 0 and 1 are the indexes that the rest of the dialog reads and writes. The group
// belongs to the box and is handed back through the reference.
QGroupBox* Tfrm2DMsg::BuildRadioGroup(const char* name, int top, const char* first, const char* second, int tab,
                                      QButtonGroup*& group) {
    QGroupBox* box = Place<QGroupBox>(this, name, {kLeft, top, kWidth, 46}, {.tab = tab});
    group = new QButtonGroup(box);
    const char* captions[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        auto* item = Place<QRadioButton>(box, i == 0 ? "item0" : "item1", {12 + i * (kWidth / 2), 10, kWidth / 2 - 16, 30},
                                         {.caption = QString::fromUtf8(captions[i]), .tab = i});
        group->addButton(item, i);
    }
    KeepRadioGroupKeys({group->button(0), group->button(1)});
    group->button(0)->setChecked(true);
    return box;
}

void Tfrm2DMsg::BuildRow(int top, int tab, TGradBtn*& button, const char* buttonName, QCheckBox** check,
                         const char* checkName, QLabel*& label, const char* labelName, const char* caption) {
    button = Place<TGradBtn>(this, buttonName, {kLeft, top, 120, 34}, {.caption = QStringLiteral("預覽"), .tab = tab});
    // The check box and the label share this place and caption. ResetPrintDisplay shows the box
    // for printing and the label for PDF.
    const QRect beside(kLeft + 136, top + 5, kWidth - 136, 26);
    if (check)
        *check = Place<QCheckBox>(this, checkName, beside, {.caption = QString::fromUtf8(caption), .tab = tab + 1});
    label = Place<QLabel>(this, labelName, beside, {.caption = QString::fromUtf8(caption)});
}

int Tfrm2DMsg::RadioGroup1Index() const { return group1_->checkedId(); }
int Tfrm2DMsg::RadioGroup2Index() const { return group2_->checkedId(); }
// Takes 0 or 1 only, as no button exists for another index. Choosing the button already checked
// fires no signal, so its click handler does not run.
void Tfrm2DMsg::SetRadioGroup1Index(int index) { group1_->button(index)->setChecked(true); }
void Tfrm2DMsg::SetRadioGroup2Index(int index) { group2_->button(index)->setChecked(true); }

void Tfrm2DMsg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. Running FormShow for those would reset the choices in the middle of use.
    if (!event->spontaneous())
        FormShow();
}

// Accepting and rejecting both pass through here, so the PDF switch is cleared however the dialog
// ends.
void Tfrm2DMsg::done(int result) {
    FormClose();
    QDialog::done(result);
}

bool Tfrm2DMsg::SeparateAssessment() const {
    dm_.mpBasic.First();
    return TrimmedField(dm_.mpBasic, "FLG_YN_SEPARATE") == "Y";
}

void Tfrm2DMsg::FormShow() {
    // Without a stored duplex choice the current side setting stays as it is, while printing or
    // PDF is always set. If an index really changes, its handler runs and stores the value again.
    const TPrintSettingsChoice choice = ApplyPrintSettings();
    if (choice.stored && choice.duplex)
        SetRadioGroup2Index(*choice.duplex ? 1 : 0);
    SetRadioGroup1Index(choice.pdf ? 1 : 0);
    initClick();
    const bool slip = PaymentSlipOffered(dm_);
    bbPrint2DPay->setEnabled(slip);
    ckb2DPay->setEnabled(slip);
    lb2DPay->setEnabled(slip);
    bbPrintFLG_YN_Doc->setEnabled(SeparateAssessment());
    // Needed although the handlers call it too: when the restored choices equal the current ones,
    // no handler has run.
    ResetPrintDisplay();
}

// MakePDF is global, so leaving it set would carry the PDF choice into later output outside this
// dialog. DuplexPrint is left as chosen.
void Tfrm2DMsg::FormClose() { MakePDF = false; }

void Tfrm2DMsg::RadioGroup2Click() {
    ResetPrintDisplay();
    const int index = RadioGroup2Index();
    if (index == 0 || index == 1)
        DuplexPrint = index == 1;
    WritePrintType(index == 1);
}

void Tfrm2DMsg::chkPDFClick() {
    ResetPrintDisplay();
    MakePDF = RadioGroup1Index() == 1;
    WriteGenPDF(MakePDF);
}

void Tfrm2DMsg::ResetPrintDisplay() {
    const bool pdf = RadioGroup1Index() == 1;
    // Only a duplex PDF splits the return into page 1 and the pages from 2 on, each with its own
    // row. In the other three combinations one row covers the whole return.
    const bool coverShown = pdf && RadioGroup2Index() == 1;
    bbPrint2DBack1->setVisible(coverShown);
    lb2DBack1->setVisible(coverShown);
    lb2DBack->setText(coverShown ? QStringLiteral("二維申報書(第2頁-最後頁)") : QStringLiteral("二維申報書"));
    bbPrintFLG_YN_Doc->setEnabled(SeparateAssessment());
    // The four buttons share their caption; each is named after its row too.
    const QString caption = pdf ? QStringLiteral("產生PDF") : QStringLiteral("預覽");
    const std::pair<TGradBtn*, QLabel*> rows[] = {
        {bbPrint2DBack1, lb2DBack1}, {bbPrint2DBack, lb2DBack}, {bbPrint2DPay, lb2DPay}, {bbPrint2DMail, lb2DMail}};
    // Runs after the text of lb2DBack is set above, because the accessible names are built from
    // the labels' current texts.
    for (const auto& [button, row] : rows) {
        button->setText(caption);
        button->setAccessibleName(caption + QLatin1Char(' ') + row->text());
    }
    Button1->setVisible(!pdf);
    for (QCheckBox* check : {ckb2DBack, ckb2DPay, ckb2DMail})
        check->setVisible(!pdf);
    for (QLabel* label : {lb2DBack, lb2DPay, lb2DMail})
        label->setVisible(pdf);
}

void Tfrm2DMsg::initClick() { request_ = TPrintRequest{}; }

// The flag is given as a member pointer, so each button needs just its field. doGenReport clears
// the request again, which keeps one click from adding to the next.
void Tfrm2DMsg::Request(bool TPrintRequest::*flag) {
    request_.*flag = true;
    doGenReport();
}

void Tfrm2DMsg::bbPrint2DBack1Click() { Request(&TPrintRequest::cover); }
void Tfrm2DMsg::bbPrint2DBackClick() { Request(&TPrintRequest::returnPages); }
void Tfrm2DMsg::bbPrint2DPayClick() { Request(&TPrintRequest::paymentSlip); }
void Tfrm2DMsg::bbPrint2DMailClick() { Request(&TPrintRequest::mailingCover); }

void Tfrm2DMsg::bbPrintFLG_YN_DocClick() {
    // Set before the run starts, since it is a global and not part of the request.
    SaperTaxMode = "Y";
    Request(&TPrintRequest::application);
}

void Tfrm2DMsg::Button1Click() {
    // With nothing ticked the run is never started, so the request is cleared here instead of at
    // the end of doGenReport.
    if (!ckb2DBack->isChecked() && !ckb2DPay->isChecked() && !ckb2DMail->isChecked()) {
        initClick();
        ShowMsgError("請選擇列印資料!");
        return;
    }
    Request(&TPrintRequest::tickedItems);
}

void Tfrm2DMsg::Button2Click() {
    // Confirmed first: the switch empties the payment and refund record.
    if (!ShowMsgConfirm("轉換為網路報稅並上傳成功後，不用再行列印二維條碼申報書至稽徵機關申報"))
        return;
    if (s_.SwitchToInternetFiling)
        s_.SwitchToInternetFiling();
    reject();
}

// Copies the globals, the request and the ticks into one value, so the callbacks of a run work
// from the state at its start.
T2DOutputState Tfrm2DMsg::OutputState() const {
    T2DOutputState state;
    state.duplex = DuplexPrint;
    state.pdf = MakePDF;
    state.request = request_;
    state.tickBack = ckb2DBack->isChecked();
    state.tickPay = ckb2DPay->isChecked();
    state.tickMail = ckb2DMail->isChecked();
    state.slipOffered = PaymentSlipOffered(dm_);
    return state;
}

void Tfrm2DMsg::doGenReport() {
    const T2DOutputState state = OutputState();
    TBarcodeReturnRun run;
    // The notice comes up only when return pages are to be output. A service passed in replaces
    // the built-in dialog, which lets a caller run without a modal window.
    if (ckb2DBack->isChecked() || request_.cover || request_.returnPages)
        run.ShowQualityNotice = s_.ShowQualityNotice ? s_.ShowQualityNotice : [this] {
            Tfrm2DMsg2 notice(this);
            notice.exec();
        };
    run.EnableDialog = [this](bool enabled) { setEnabled(enabled); };
    run.AddJobReports = [state](TBarcodeReturnSet& set) { SetJobReports(set, state); };
    // The taxpayer's id is read before the generation and captured by value, so the output does
    // not depend on where mpBasic's cursor stands later.
    dm_.mpBasic.First();
    const std::string idn = TrimmedField(dm_.mpBasic, "IDN");
    run.Output = [this, state, idn](TBarcodeReturnSet& set) {
        OutputBarcodeSet(set, state, idn, LoginOwnerName(), s_.Sinks);
    };
    // Optional services are handed on only when set; otherwise the run keeps its own defaults.
    if (s_.Now)
        run.Now = s_.Now;
    if (s_.CreateControl)
        run.CreateControl = s_.CreateControl;
    run.Sites = s_.Sites;
    const TBarcodeRunEnd end = GenerateBarcodeReturn(dm_, run);
    // Cleared whatever the outcome, and before the dialog may close, so a failed run leaves no
    // request behind.
    initClick();
    if (end == TBarcodeRunEnd::CloseDialog)
        reject();
}
