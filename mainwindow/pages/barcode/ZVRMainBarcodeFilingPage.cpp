/*
 * Builds the barcode filing page on the form's mpnlUploadData2 panel and keeps its widgets in step
 * with the window-free filing rules. A change handler reads the page into FilingPageValues and
 * FilingPageView2, lets a rule function alter them, and writes the outcome back, usually through
 * ShowView. The second path for data is the panel's field binding: a reset fills the bound editors
 * from the record, and UpdateRecord stores them again. ShowView decides which editor is bound to
 * BANK_TP and which to ACCT_NO, so the chosen method also decides what is stored. The generate
 * button runs its checks in a fixed order, posts the record halfway, checks what was posted, then
 * offers a save and opens the barcode dialog.
 */
#include "mainwindow/pages/barcode/ZVRMainBarcodeFilingPage.h"

#include "barcode2d/widgets/ZVR2DMsg.h"
#include "exchange/ServerAddresses.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/widgets/BankAccountRules.h"
#include "identity/widgets/StartUpLogin.h"
#include "identity/widgets/ZVRCreditMsg.h"
#include "mainwindow/Filing2DChecks.h"
#include "mainwindow/TwoItemGroup.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/ZVRFilingParts.h"
#include "mainwindow/ZVRMainFileCommands.h"
#include "mainwindow/ZVRMainFilingSwitch.h"
#include "mainwindow/ZVRMainPageParts.h"
#include "mainwindow/ZVRMainPersons.h"
#include "printing/TextListing.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }
// Splits one item list into either its codes or its names. Callers use it twice on the same list,
// so that position n of the code list and position n of the name list belong to the same item.
QStringList Strings(const std::vector<FilingListItem>& items, bool codes) {
    QStringList list;
    for (const FilingListItem& item : items)
        list << (codes ? QString::fromLatin1(item.code.c_str()) : Q(item.name));
    return list;
}

// The account editors' group lies this much lower than where it was built,
// below the method row and the step 2 hint.
constexpr int kEditorsShift = 48;
// The code edit's place in the card layout: the picker button's.
constexpr int kPickerLeft = 570;

// A fixed note that behaves like a label: it takes no focus and no input, and its background is
// transparent. With wrapping and both scroll bars off, each entry of `lines` is exactly one line
// on screen, and text that outgrows `area` is cut off.
QPlainTextEdit* Memo(QWidget* parent, const char* name, const QRect& area, const QStringList& lines,
                     const QColor& color = Qt::black) {
    QFont font = PageFont();
    font.setPixelSize(12);
    auto* memo = Place<QPlainTextEdit>(parent, name, area, {.font = font});
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setReadOnly(true);
    memo->setFocusPolicy(Qt::NoFocus);
    memo->setFrameShape(QFrame::NoFrame);
    memo->document()->setDocumentMargin(1);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    memo->setPalette(palette);
    return memo;
}

QLabel* Hint(QWidget* parent, const char* name, const QRect& area, const char* caption) {
    QFont font = PageFont();
    font.setPixelSize(15);
    auto* label = Place<QLabel>(parent, name, area, {.font = font, .caption = QString::fromUtf8(caption)});
    label->setStyleSheet(QStringLiteral("color: #000080"));
    return label;
}

// An edit the user does not see but which is bound to a record field, so that ReadValues can take
// the field from the page like any other input.
TJDBEdit* HiddenEdit(QWidget* parent, const char* name, const char* field) {
    auto* edit = Place<TJDBEdit>(parent, name, {0, 0, 10, 10});
    edit->SetJDBDataField(field);
    edit->hide();
    return edit;
}

// The income panel follows its record set's notices again however the dialog ends.
class TNoticesHeld {
public:
    // A null panel is accepted and makes the holder do nothing.
    explicit TNoticesHeld(TJDBKernel* panel) : panel_(panel) {
        if (panel_)
            panel_->DBDisableNotify();
    }
    ~TNoticesHeld() {
        if (panel_)
            panel_->DBEnableNotify();
    }
    // A copy would enable the notices a second time when it is destroyed, so copying is ruled out.
    TNoticesHeld(const TNoticesHeld&) = delete;
    TNoticesHeld& operator=(const TNoticesHeld&) = delete;

private:
    TJDBKernel* panel_;
};

} // namespace

// ---- building ----

TBarcodeFilingPage::TBarcodeFilingPage(TfrmZVRMain& form)
    : form_(form), editors_(AccountEditors(form, true)) {
    // Kept as a replaceable function that OpenBarcodeDialog calls. The dialog runs modally on the
    // stack, so the captured page outlives the services handed to it.
    ShowBarcodeDialog = [this] {
        T2DMsgServices services;
        services.SwitchToInternetFiling = [this] { SwitchToInternetFiling(form_); };
        services.Now = [this] { return form_.Now(); };
        services.Sites = {ServerAddresses.TaxPortal, ServerAddresses.PaymentSite};
        Tfrm2DMsg dialog(form_.DataModule(), std::move(services), &form_);
        dialog.exec();
    };
    ShowAtmInstructions = [this] {
        ShowAtmPayInstructions(form_.DataModule(), [] { return MakePrinterTextDevice({}, true); });
    };
    // The order matters: the two calls after BuildPage work on the widgets it creates, and
    // BindEvents dereferences them at once.
    BuildPage();
    MakeReadOnlyCodesTabStops(form_.mpnlUploadData2);
    BindEvents();
}

void TBarcodeFilingPage::BuildPage() {
    QWidget* p = form_.mpnlUploadData2;
    BuildCalcAllFigures(form_.mpnlCalcAll2, form_.DataModule().mpCalcAll, "cedtCalcAll2_");
    PlaceEditors();
    Label162 = Hint(p, "Label162", {20, 4, 170, 24}, "1.請點選繳稅方式");
    cccbSelectSTUS2 = Place<TJDBCodeComboBox>(p, "cccbSelectSTUS2", {190, 2, 280, 26}, {.font = PageFont(), .tab = 0});
    cccbSelectSTUS2->SetJDBDataField("STUS");
    cccbSelectSTUS2->SetEditReadOnly(true);
    cccbSelectSTUS2->SetAutoEditWidth(false);
    cccbSelectSTUS2->SetEditWidth(30);
    // Its list is fixed, unlike the method combo's, which ShowView fills. It starts without a data
    // field; BindGeneralPayment gives it BANK_TP when the view calls for it.
    cccbSelectPay2 = Place<TJDBCodeComboBox>(p, "cccbSelectPay2", {480, 2, 230, 26}, {.font = PageFont(), .tab = 1});
    cccbSelectPay2->SetCodeIDList(Strings(GeneralPaymentList2(), true));
    cccbSelectPay2->SetCodeNameList(Strings(GeneralPaymentList2(), false));
    cccbSelectPay2->SetEditReadOnly(true);
    cccbSelectPay2->SetAutoEditWidth(false);
    cccbSelectPay2->SetEditWidth(30);
    cccbSelectPay2->hide();

    labPlease2 = Hint(p, "labPlease2", {kPickerLeft, 88, 170, 22}, "3.請按下鈕選取金融機構");
    labCreditMsg = Place<QLabel>(p, "labCreditMsg", {kPickerLeft, 140, 170, 20},
                                 {.font = PageFont(), .caption = "授權碼不足6碼時，請前補0"});
    labCreditMsg->setStyleSheet(QStringLiteral("color: red"));
    labCreditMsg->hide();
    labADate = PageCaption(p, "labADate", {kPickerLeft - 100, 166, 92, 24}, "授權日期");
    // Built unbound. ShowView binds it to ACCT_NO while the view has dateBound set, and takes that
    // field from the account-number edit meanwhile.
    JDBDate = Place<TJDBDateEdit>(p, "JDBDate", {kPickerLeft, 164, 130, 26}, {.font = PageFont(), .tab = 8});
    labADate->hide();
    JDBDate->hide();

    BuildRefundChoice(p);
    Label161 = Hint(p, "Label161", {20, 290, 420, 24}, "4.請按下鈕產生二維申報書");
    QFont big = PageFont();
    big.setPixelSize(16);
    big.setBold(true);
    btnUpload2 = Place<TGradBtn>(p, "btnUpload2", {20, 316, 300, 36},
                                 {.font = big, .caption = "產生二維申報書及繳款書", .tab = 14});
    GradBtn4 = Place<TGradBtn>(p, "GradBtn4", {340, 316, 380, 36},
                               {.font = big, .caption = "改用（身分證統一編號＋戶號）進行網路申報", .tab = 15});
    BuildNotes(p);

    // These carry the refund method and the refund account of the record. jdbeREF_STUS_2D is also
    // written by the page, when the radio group or a rule changes the choice.
    jdbeREF_STUS_2D = HiddenEdit(p, "jdbeREF_STUS_2D", "REF_STUS");
    jdbeBackIDN2 = HiddenEdit(p, "jdbeBackIDN2", "PAYBACK_IDN");
    jdbeBackBankTp2 = HiddenEdit(p, "jdbeBackBankTp2", "PAYBACK_BANK_TP");
    jdbeBackBank2 = HiddenEdit(p, "jdbeBackBank2", "PAYBACK_BANK");
    jdbeBackAccTp2 = HiddenEdit(p, "jdbeBackAccTp2", "PAYBACK_ACCT_TP");
    jdbeBackAccNo2 = HiddenEdit(p, "jdbeBackAccNo2", "PAYBACK_ACCT_NO");
}

// The editors of the group sit below the method row; its depositor caption
// is the page's numbered step 2. Built first: the panel holds only them.
void TBarcodeFilingPage::PlaceEditors() {
    QWidget* p = form_.mpnlUploadData2;
    // Moves each direct child widget the panel has at this moment; nested widgets travel with
    // their parent. An editor built at y 40 ends up at y 88. Anything placed on the panel earlier
    // would move as well, and a second call would shift the editors again.
    for (QObject* child : p->children())
        if (auto* w = qobject_cast<QWidget*>(child))
            w->move(w->x(), w->y() + kEditorsShift);
    // The same label under a second name, not a copy: ReadView and ShowView treat the editors' own
    // caption as this page's step 2.
    labAccuIDN2 = editors_->labAccuIDN;
    QFont font = PageFont();
    font.setPixelSize(15);
    labAccuIDN2->setFont(font);
    labAccuIDN2->setStyleSheet(QStringLiteral("color: #000080"));
    labAccuIDN2->setGeometry(20, 30, 440, 24);
    labAccuIDN2->setText("2.國民身分證統一編號/存款人姓名");
    // The two combos of the method row hold positions 0 and 1, so these six editors take 2 to 7
    // and the date edit continues at 8. Adding an editor here means renumbering what follows.
    int tab = 2;
    for (QWidget* w : std::initializer_list<QWidget*>{editors_->TntUploadData_IDN, editors_->cjdbUploadData_BANK_TP,
                                                      editors_->cedtUploadData_BANK, editors_->btnGetBank,
                                                      editors_->cjdbUploadData_ACCT_TP,
                                                      editors_->cedtUploadData_ACCT_NO})
        SetTabPosition(w, tab++);
}

// Builds the refund radio group, its account button and the consent boxes, all hidden until a view
// shows them.
void TBarcodeFilingPage::BuildRefundChoice(QWidget* p) {
    rgPayBackSelect2D = new TTwoItemGroup(p, "rgPayBackSelect2D", "直撥（轉帳）退稅", "憑單退稅", 180);
    rgPayBackSelect2D->setTitle("日後如有核定退稅款，請選擇退稅方式");
    rgPayBackSelect2D->setGeometry(20, 200, 440, 50);
    rgPayBackSelect2D->setFont(PageFont());
    SetTabPosition(rgPayBackSelect2D, 9);
    rgPayBackSelect2D->hide();
    btnGetPayBackBank2D = Place<TGradBtn>(p, "btnGetPayBackBank2D", {470, 212, 140, 30},
                                          {.font = PageFont(), .caption = "輸入退稅帳號", .tab = 10});
    btnGetPayBackBank2D->hide();
    const char* const consent = "如經國稅局核定退稅金額30元以下，且無法直撥時，同意不領取退稅憑單（支票）";
    // The three consent boxes lie on the same rectangle, and the view decides which of them is
    // seen. Only jdbchkREF_30MK_2D is bound to the record; the other two pass the user's click on
    // to it.
    chk30MK_forPay2D =
        Place<QCheckBox>(p, "chk30MK_forPay2D", {20, 260, 700, 24}, {.font = PageFont(), .caption = consent, .tab = 11});
    chk30MK_forPayTran2D = Place<QCheckBox>(p, "chk30MK_forPayTran2D", {20, 260, 700, 24},
                                            {.font = PageFont(), .caption = consent, .tab = 12});
    jdbchkREF_30MK_2D = Place<TJDBCheckBox>(p, "jdbchkREF_30MK_2D", {20, 260, 700, 24}, {.font = PageFont(), .tab = 13});
    jdbchkREF_30MK_2D->SetStateCheckedValue("1");
    jdbchkREF_30MK_2D->SetJDBDataField("REF_B_30_MK");
    for (QWidget* w : std::initializer_list<QWidget*>{chk30MK_forPay2D, chk30MK_forPayTran2D, jdbchkREF_30MK_2D})
        w->hide();
}

void TBarcodeFilingPage::BuildNotes(QWidget* p) {
    // The lines are broken by hand because Memo does not wrap; the wide space at the start of a
    // continuation line lines it up behind the star.
    Memo16 = Memo(p, "Memo16", {736, 2, 286, 76},
                  {"＊日後如經國稅局核定有應退稅款時，國稅", "　局將主動辦理退稅，為便利您日後領取退",
                   "　稅款，建議您點選「直撥(轉帳)退稅」方", "　式"});
    msgBank2 = Memo(p, "msgBank2", {736, 80, 286, 96},
                    {"＊存款人同意國稅局於下列填載之金融（郵", "　政）機構存款帳戶內就納稅義務人應自行",
                     "　繳納之綜合所得稅額提款繳納稅款，且若", "　日後經核定有應退稅款者將直接撥入所填",
                     "　載之帳戶。"});
    msgBank2->hide();
    Memo3 = Memo(p, "Memo3", {736, 178, 286, 96},
                 {"＊申報書需送達、郵寄至稽徵機關，始完成申報。", "＊為避免條碼污損而無法掃描，建議使用雷射掃描印",
                  "　表機列印。", "＊〔繳、退稅方式〕選項若未出現，請點＜基本資料", "　＞頁，再按本頁重新顯示。"});
    Label106 = Place<QLabel>(p, "Label106", {738, 278, 280, 40},
                             {.font = PageFont(), .caption = "請於申報時將整份申報書送件，不可缺頁"});
    Label106->setWordWrap(true);
    Label106->setStyleSheet(QStringLiteral("color: red"));
}

void TBarcodeFilingPage::BindEvents() {
    TJDBMemoryParsingPanel* panel = form_.mpnlUploadData2;
    // Step 1 of the reset comes before the editors' own.
    auto editorsBefore = panel->BeforeResetData;
    // The former handler is copied before it is replaced; capturing it afterwards would make this
    // one call itself without end. Since Run catches the page's own exceptions, the editors'
    // handler still follows when the page's step fails.
    panel->BeforeResetData = [this, editorsBefore](TJDBKernel* sender) {
        Run([this] { mpnlUploadData2BeforeResetData(); });
        if (editorsBefore)
            editorsBefore(sender);
    };
    cccbSelectSTUS2->OnChange = [this](QWidget*) { Run([this] { cccbSelectSTUS2Change(); }); };
    cccbSelectPay2->OnChange = [this](QWidget*) { Run([this] { cccbSelectPay2Change(); }); };
    rgPayBackSelect2D->OnClick = [this] { Run([this] { rgPayBackSelect2DClick(); }); };
    // The record's value is only read here, to set the radio group; the text meant for the edit is
    // left unchanged.
    jdbeREF_STUS_2D->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        jdbeREF_STUS_2DResetData(value);
    };
    jdbchkREF_30MK_2D->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        jdbchkREF_30MK_2DResetData(value);
    };
    // clicked is sent for a user's click but not for setChecked. So ShowView and the reset
    // handlers can tick these boxes without writing back to the bound box. Connecting toggled
    // instead would turn each display update into a change of the data.
    QObject::connect(chk30MK_forPay2D, &QCheckBox::clicked, &form_, [this] { chk30MK_forPay2DClick(); });
    QObject::connect(chk30MK_forPayTran2D, &QCheckBox::clicked, &form_, [this] { chk30MK_forPayTran2DClick(); });
    QObject::connect(btnGetPayBackBank2D, &TGradBtn::clicked, &form_,
                     [this] { Run([this] { btnGetPayBackBank2DClick(); }); });
    QObject::connect(btnUpload2, &TGradBtn::clicked, &form_, [this] { Run([this] { btnUpload2Click(); }); });
    QObject::connect(GradBtn4, &TGradBtn::clicked, &form_, [this] { Run([this] { GradBtn4Click(); }); });
    // Lets the shared editors ask for this page's method at the moment they need it, instead of
    // keeping a copy that goes stale.
    editors_->Method = [this] { return Method(); };
}

// Qt does not support exceptions that pass through its signal delivery, so a handler's
// std::exception ends here, logged and shown. A handler stopped midway is not undone: the widgets
// and the record stay as far as it got.
void TBarcodeFilingPage::Run(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        ShowMsgError(e.what());
    }
}

// ---- the round trip with the rules ----

std::string TBarcodeFilingPage::Method() const { return Trim(cccbSelectSTUS2->GetCode()); }

// Gathers the rules' input from three places: the amounts from the calculation record, the stored*
// values from the upload record and the rest from the widgets. A rule can thus tell what is stored
// from what is chosen on screen but not yet posted.
FilingPageValues TBarcodeFilingPage::ReadValues() const {
    TdmZVRMain& dm = form_.DataModule();
    FilingPageValues v;
    v.Pay = FieldAmount(dm.mpCalcAll, "Pay");
    v.PayBack = FieldAmount(dm.mpCalcAll, "PayBack");
    v.loginMode = LoginMode;
    v.accessible = AccessibleVersion;
    v.recordExists = dm.mpUploadData.GetRecordCount() > 0;
    // Without a record there is no current row to read, so the stored values stay empty and the
    // rules tell the cases apart by recordExists.
    v.storedMethod = v.recordExists ? TrimmedField(dm.mpUploadData, "STUS") : std::string();
    v.storedAccountNo = v.recordExists ? TrimmedField(dm.mpUploadData, "ACCT_NO") : std::string();
    v.method = Method();
    v.general = Trim(cccbSelectPay2->GetCode());
    v.refund = rgPayBackSelect2D->ItemIndex();
    v.refStus = Trim(jdbeREF_STUS_2D->Text());
    v.ref30 = jdbchkREF_30MK_2D->isChecked();
    v.ref30ForPay = chk30MK_forPay2D->isChecked();
    v.ref30ForPayTran = chk30MK_forPayTran2D->isChecked();
    ReadAccountEditors(*editors_, v);
    v.backIdn = Trim(jdbeBackIDN2->Text());
    v.backBankTp = Trim(jdbeBackBankTp2->Text());
    v.backBank = Trim(jdbeBackBank2->Text());
    v.backAcctTp = Trim(jdbeBackAccTp2->Text());
    v.backAcctNo = Trim(jdbeBackAccNo2->Text());
    return v;
}

// Takes the view as it stands, so a rule needs to set only what it changes and ShowView can write
// the whole of it back. The request members, such as codeLayout, persons, nameChooserRun and the
// clear flags, keep their defaults, which ask for nothing.
FilingPageView2 TBarcodeFilingPage::ReadView() const {
    QWidget* p = form_.mpnlUploadData2;
    // isVisibleTo tells whether the widget would show if the panel did. isVisible would be false
    // for everything while another page is in front, and ShowView would then really hide it all.
    auto shown = [p](const QWidget* w) { return w->isVisibleTo(p); };
    auto hint = [&](const QLabel* label) { return FilingHint{label->text().toStdString(), shown(label), label->font().bold()}; };
    FilingPageView2 v;
    v.step1 = hint(Label162);
    v.step2 = hint(labAccuIDN2);
    v.step3 = hint(labPlease2);
    v.step4 = hint(Label161);
    v.methodCombo = shown(cccbSelectSTUS2);
    v.selectPay = shown(cccbSelectPay2);
    v.selectPayBound = cccbSelectPay2->JDBDataField() == "BANK_TP";
    // The chooser, the ID panel and the code edit count when shown without the editors.
    v.accountEditors = shown(editors_->cjdbUploadData_BANK_TP);
    // With the editors shown, the chooser counts as part of them and this reads false. If a rule
    // then turns accountEditors off, the chooser disappears too, unless the rule asks for it by
    // itself.
    v.nameChooser = shown(editors_->TntUploadData_IDN) && !v.accountEditors;
    v.idPanel = shown(editors_->pnlUploadData_IDN) && !v.accountEditors;
    // The shared view calls this note memo15; on this page it is Memo16.
    v.memo15 = shown(Memo16);
    v.msgBank = shown(msgBank2);
    v.btnGetPayBackBank = shown(btnGetPayBackBank2D);
    v.btnGetBank = shown(editors_->btnGetBank);
    v.rgPayBackSelect = shown(rgPayBackSelect2D);
    v.chk30ForPay = shown(chk30MK_forPay2D);
    v.chk30ForPayTran = shown(chk30MK_forPayTran2D);
    v.ref30Box = shown(jdbchkREF_30MK_2D);
    v.ref30Caption = jdbchkREF_30MK_2D->text().toStdString();
    v.uploadCaption = btnUpload2->text().toStdString();
    v.dateEdit = shown(JDBDate);
    v.dateBound = JDBDate->JDBDataField() == "ACCT_NO";
    v.creditMsg = shown(labCreditMsg);
    v.codeEditShown = shown(editors_->cedtUploadData_BANK) && !v.accountEditors;
    return v;
}

// BANK_TP belongs to one combo at a time. With `bound` true the general-payment combo has it and
// the editors' combo has no field; with false it is the other way round. If both kept it, two
// widgets would compete for one stored value.
void TBarcodeFilingPage::BindGeneralPayment(bool bound) {
    cccbSelectPay2->SetJDBDataField(bound ? "BANK_TP" : "");
    editors_->cjdbUploadData_BANK_TP->SetJDBDataField(bound ? "" : "BANK_TP");
}

// One edit serves as institution code and as card authorisation code, so its place, length,
// allowed characters and empty check have to change together.
void TBarcodeFilingPage::ShowCodeLayout(FilingCodeLayout layout) {
    TJDBEdit* code = editors_->cedtUploadData_BANK;
    switch (layout) {
    case FilingCodeLayout::Unchanged:
        return;
    case FilingCodeLayout::Bank: {
        const QLabel* label = editors_->labBankNo;
        // Measured from the label, which PlaceEditors has already moved, so the shift needs no
        // second correction here.
        code->move(label->x() + label->width(), label->y());
        code->SetMaxLength(7);
        code->CheckEmpty = true;
        code->SetValidTextType({ceftNumber});
        return;
    }
    case FilingCodeLayout::Card:
    case FilingCodeLayout::CardKeepTop:
        // The picker button's place can be used because ShowView hides the button whenever the
        // account editors are hidden. Only the top edge differs between the two card layouts.
        code->move(editors_->btnGetBank->x(),
                   layout == FilingCodeLayout::Card ? editors_->btnGetBank->y() : code->y());
        code->SetMaxLength(6);
        code->CheckEmpty = false;
        code->SetValidTextType({ceftUpperCase, ceftNumber});
        return;
    }
}

// The code combo and the name chooser are refilled as a pair, always with the same choice of
// persons, because SyncDepositor uses a position in one as the position in the other. Filling one
// alone would show the wrong name. Callers follow up with SyncDepositor to select the depositor
// again.
void TBarcodeFilingPage::ShowPersons(FilingPersons2 persons) {
    TJDBCodeComboBox* codes = editors_->dbccUploadData_IDN;
    QComboBox* names = editors_->TntUploadData_IDN;
    switch (persons) {
    case FilingPersons2::Unchanged:
        return;
    case FilingPersons2::AllPersons:
        ResetAllDepntCode(form_, codes);
        ResetAllDepntSpeCode(form_, names);
        return;
    case FilingPersons2::TaxpayerAndSpouse:
        ResetAllDepntCode2(form_, codes);
        ResetAllDepntSpeCode2(form_, names);
        return;
    case FilingPersons2::CheckedPersons:
        ResetAllDepntCode3(form_, codes);
        ResetAllDepntSpeCode3(form_, names);
        return;
    }
}

// The widest flag covers the other two, so a rule may set several of them without harm.
// ChangeMethod switches all three off when the input must survive.
void TBarcodeFilingPage::ClearEditors(const FilingPageView2& view) {
    if (view.clearEditors) {
        JDBDate->SetDateText({});
        editors_->cjdbUploadData_BANK_TP->SetCode({});
        editors_->cedtUploadData_BANK->SetText({});
        editors_->cedtUploadData_ACCT_NO->SetText({});
    }
    if (view.clearKindText)
        editors_->cjdbUploadData_BANK_TP->SetCode({});
    if (view.clearAccountNo)
        editors_->cedtUploadData_ACCT_NO->SetText({});
}

// Writes a view and its values to the widgets. Fields are bound and lists filled first, then input
// is cleared, then visibility is set, and the name chooser's handler comes last, when the page is
// otherwise finished.
void TBarcodeFilingPage::ShowView(const FilingPageView2& view, FilingPageValues& values) {
    // An empty method list leaves the combo's present items alone.
    if (view.listsFilled && !view.methodList.empty()) {
        cccbSelectSTUS2->SetCodeIDList(Strings(view.methodList, true));
        cccbSelectSTUS2->SetCodeNameList(Strings(view.methodList, false));
        cccbSelectSTUS2->SyncCodeName();
    }
    BindGeneralPayment(view.selectPayBound);
    // ACCT_NO is held by either the date edit or the account-number edit. For a card payment the
    // authorisation date is therefore what UpdateRecord stores in ACCT_NO.
    JDBDate->SetJDBDataField(view.dateBound ? "ACCT_NO" : "");
    editors_->cedtUploadData_ACCT_NO->SetJDBDataField(view.dateBound ? "" : "ACCT_NO");
    ShowPersons(view.persons);
    // Refilling the lists can move or drop the depositor, so the ID panel and the chooser are set
    // again from the code.
    if (view.persons != FilingPersons2::Unchanged)
        SyncDepositor();
    ClearEditors(view);

    // Sets the editors as a group. The four lines on the chooser, the ID panel, the code edit and
    // the picker button decide again for those single widgets, so they have to come after it.
    editors_->ShowAccountEditors(view.accountEditors);
    editors_->TntUploadData_IDN->setVisible(view.accountEditors || view.nameChooser);
    editors_->pnlUploadData_IDN->setVisible(view.accountEditors || view.idPanel);
    editors_->cedtUploadData_BANK->setVisible(view.accountEditors || view.codeEditShown);
    // The refund rule hides the picker only where the editors are hidden too.
    editors_->btnGetBank->setVisible(view.accountEditors);
    ShowCodeLayout(view.codeLayout);
    const std::pair<QLabel*, const FilingHint*> hints[] = {
        {Label162, &view.step1}, {labAccuIDN2, &view.step2}, {labPlease2, &view.step3}, {Label161, &view.step4}};
    for (const auto& [label, hint] : hints) {
        label->setText(Q(hint->caption));
        label->setVisible(hint->shown);
    }
    cccbSelectSTUS2->setVisible(view.methodCombo);
    cccbSelectPay2->setVisible(view.selectPay);
    labADate->setVisible(view.dateEdit);
    JDBDate->setVisible(view.dateEdit);
    labCreditMsg->setVisible(view.creditMsg);
    Memo16->setVisible(view.memo15);
    msgBank2->setVisible(view.msgBank);
    rgPayBackSelect2D->setVisible(view.rgPayBackSelect);
    btnGetPayBackBank2D->setVisible(view.btnGetPayBackBank);
    chk30MK_forPay2D->setVisible(view.chk30ForPay);
    chk30MK_forPay2D->setChecked(values.ref30ForPay);
    chk30MK_forPayTran2D->setVisible(view.chk30ForPayTran);
    chk30MK_forPayTran2D->setChecked(values.ref30ForPayTran);
    jdbchkREF_30MK_2D->setVisible(view.ref30Box);
    // An empty caption means the rule has none to offer, and the box keeps its present text.
    if (!view.ref30Caption.empty())
        jdbchkREF_30MK_2D->setText(Q(view.ref30Caption));
    jdbeREF_STUS_2D->SetText(values.refStus);
    btnUpload2->setText(Q(view.uploadCaption));
    // Read only now, because SyncDepositor above may have changed it. WhenChosen needs an index
    // above 0, so neither the first entry nor -1 for no match counts; Always runs the handler even
    // with -1.
    const int chooser = editors_->TntUploadData_IDN->currentIndex();
    if (view.nameChooserRun == NameChooserRun::Always ||
        (view.nameChooserRun == NameChooserRun::WhenChosen && chooser > 0))
        editors_->TntUploadData_IDNChange(chooser);
}

void TBarcodeFilingPage::ShowNotices(const FilingNotices& notices) {
    // The messages appear one after another in the order the rule listed them, with their whole
    // numbers wrapped as format arguments.
    for (const FilingNotice& notice : notices.notices) {
        FormatArgs args;
        for (int arg : notice.args)
            args.push_back(FormatArg(arg));
        ShowMsgInfo(notice.key, args);
    }
    // The question is put only when the rule asks for it, and the card notice opens only after a
    // yes.
    if (notices.cardQuestion && ShowMsgYesNo("Hint_CreditPay_start")) {
        TfrmCreditMsg cardNotice(&form_);
        cardNotice.setWindowTitle(QStringLiteral("105年度Nomira - ") + cardNotice.windowTitle());
        cardNotice.exec();
    }
}

// ---- handlers ----

void TBarcodeFilingPage::Enter() {
    // Brings the person lists and the radio group up to date on entry, without running the method
    // rules or showing their notices.
    TdmZVRMain& dm = form_.DataModule();
    const Currency payBack = FieldAmount(dm.mpCalcAll, "PayBack");
    const std::string method = Method();
    // A refund outranks the method: with a PayBack of 1200 and method "2" the lists offer all
    // persons, while method "2" without a refund offers the checked ones. For other methods
    // without a refund, the lists stay as they are.
    if (payBack > Currency())
        ShowPersons(FilingPersons2::AllPersons);
    else if (method == "2")
        ShowPersons(FilingPersons2::CheckedPersons);
    else if (method == "5")
        ShowPersons(FilingPersons2::TaxpayerAndSpouse);
    editors_->dbccUploadData_IDN->SyncCodeName();
    SyncDepositor();
    // Taken from the record, not from the hidden edit, so the group shows the stored choice.
    rgPayBackSelect2D->SetItemIndex(RefundItemOf(TrimmedField(dm.mpUploadData, "REF_STUS")));
}

void TBarcodeFilingPage::Focus(bool) {
    // Focus needs a widget that is really on screen, hence isVisible here, where ReadView uses
    // isVisibleTo.
    if (cccbSelectSTUS2->isVisible() && cccbSelectSTUS2->isEnabled())
        cccbSelectSTUS2->SetFocus();
    else
        btnUpload2->setFocus();
}

// Applies the rules to the method the combo already holds. Passing false keeps the contents of the
// editors; the method's notices are still shown.
void TBarcodeFilingPage::Complete() {
    Run([this] { ChangeMethod(false); });
}

// Makes the ID panel and the name chooser follow the code combo. The ID's position in the code
// list serves as the index for the names, for example third code, third name. An ID that is not
// listed gives -1, which leaves the chooser with nothing selected.
void TBarcodeFilingPage::SyncDepositor() {
    const QString idn = Cp950ToQString(Trim(editors_->dbccUploadData_IDN->GetCode()));
    editors_->pnlUploadData_IDN->setText(idn);
    editors_->TntUploadData_IDN->setCurrentIndex(editors_->dbccUploadData_IDN->CodeIDList().indexOf(idn));
}

// Runs before the panel takes over the record, so `values` still holds the old method on screen
// next to the stored one. The view is shown at this point because the bindings and the visible
// consent box must be settled before the record's values arrive.
void TBarcodeFilingPage::mpnlUploadData2BeforeResetData() {
    form_.BankNotFound = true;
    FilingPageValues values = ReadValues();
    FilingPageView2 view = ReadView();
    ResetFilingPage2(view, values);
    ShowView(view, values);
}

void TBarcodeFilingPage::cccbSelectSTUS2Change() { ChangeMethod(true); }

void TBarcodeFilingPage::ChangeMethod(bool emptyEditors) {
    FilingPageValues values = ReadValues();
    FilingPageView2 view = ReadView();
    ChangeFilingMethod2(view, values);
    // The rules ask for clearing as if the user had just switched methods; without such a switch
    // the input still belongs to the method and is kept.
    if (!emptyEditors)
        view.clearEditors = view.clearKindText = view.clearAccountNo = false;
    ShowView(view, values);
    // The notices are modal, so they come after ShowView and appear over a page that already
    // matches the method.
    ShowNotices(MethodNotices2(values.method));
}

// Only the button's caption is taken from the view. Going through the whole of ShowView is not
// needed, since choosing a kind neither rebinds nor empties an editor.
void TBarcodeFilingPage::cccbSelectPay2Change() {
    FilingPageView2 view = ReadView();
    const GeneralPaymentOutcome2 outcome = ChangeGeneralPayment2(view, Trim(cccbSelectPay2->GetCode()));
    if (!outcome.known)
        return;
    btnUpload2->setText(Q(view.uploadCaption));
    if (!outcome.noticeKey.empty())
        ShowMsgInfo(outcome.noticeKey);
    if (outcome.atm)
        ShowAtmInstructions();
}

// Writes back just the consent box, the account button and the refund status. The status goes into
// the hidden bound edit, which is how the radio group's choice reaches REF_STUS.
void TBarcodeFilingPage::rgPayBackSelect2DClick() {
    FilingPageValues values = ReadValues();
    FilingPageView2 view = ReadView();
    ApplyRefundChoice(view, values);
    chk30MK_forPay2D->setVisible(view.chk30ForPay);
    chk30MK_forPay2D->setChecked(values.ref30ForPay);
    btnGetPayBackBank2D->setVisible(view.btnGetPayBackBank);
    jdbeREF_STUS_2D->SetText(values.refStus);
}

void TBarcodeFilingPage::jdbeREF_STUS_2DResetData(const std::string& value) {
    rgPayBackSelect2D->SetItemIndex(RefundItemOf(Trim(value)));
}

void TBarcodeFilingPage::chk30MK_forPay2DClick() { jdbchkREF_30MK_2D->setChecked(chk30MK_forPay2D->isChecked()); }

void TBarcodeFilingPage::chk30MK_forPayTran2DClick() {
    jdbchkREF_30MK_2D->setChecked(chk30MK_forPayTran2D->isChecked());
}

// The way back from the record to the page: the stored consent ticks whichever stand-alone box is
// showing, the payment one first. It relies on the view shown before the reset; with neither box
// showing there is nothing to copy. "1" is the checked value given to the bound box.
void TBarcodeFilingPage::jdbchkREF_30MK_2DResetData(const std::string& value) {
    const bool ticked = Trim(value) == "1";
    if (chk30MK_forPay2D->isVisibleTo(form_.mpnlUploadData2))
        chk30MK_forPay2D->setChecked(ticked);
    else if (chk30MK_forPayTran2D->isVisibleTo(form_.mpnlUploadData2))
        chk30MK_forPayTran2D->setChecked(ticked);
}

// The dialog receives the generate button's caption and its click, so generating from there passes
// through the same checks as on the page.
void TBarcodeFilingPage::btnGetPayBackBank2DClick() {
    ShowPayBackAccountDialog(form_, true, btnUpload2->text().toStdString(), [this] { btnUpload2->click(); });
}

// Called by its button and by a yes in AskInternetInstead. Declining the confirmation leaves page
// and record as they were.
void TBarcodeFilingPage::GradBtn4Click() {
    // Confirmed first: the switch empties the payment and refund record.
    if (!ShowMsgConfirm("轉換為網路報稅並上傳成功後，不用再行列印二維條碼申報書至稽徵機關申報"))
        return;
    SwitchToInternetFiling(form_);
}

// ---- the generate button ----

void TBarcodeFilingPage::btnUpload2Click() {
    // The first check that returns false ends the chain, so the order is part of the behaviour.
    // The three before PostRecord leave the upload record unposted; if CheckPostedRecord then
    // fails, the record already holds the page's input.
    if (!CheckBeforeQuestion() || !AskInternetInstead() || !CheckPageInput() || !PostRecord() ||
        !CheckPostedRecord())
        return;
    OfferSave();
    OpenBarcodeDialog();
}

// Steps 1 to 3: the amounts, the income, a refund's institution.
bool TBarcodeFilingPage::CheckBeforeQuestion() {
    TdmZVRMain& dm = form_.DataModule();
    // The amount question is put only for a Pay the rule finds large, and only a refusal stops the
    // filing.
    if (PayNeedsConfirmation(FieldAmount(dm.mpCalcAll, "Pay")) &&
        !ShowMsgConfirm("「應自行繳納稅額」過大，請確認資料是否正確"))
        return false;
    if (!ReturnHoldsIncome(dm)) {
        ShowMsgInfo("Error_Check_Page3_3");
        return false;
    }
    // Only method "4", the refund into an account, needs its institution looked up this early. The
    // direct-debit method "2" is checked after posting.
    if (Method() != "4")
        return true;
    TJDBEdit* code = editors_->cedtUploadData_BANK;
    const std::optional<TBankEntry> bank =
        LookUpBank(dm, Trim(editors_->cjdbUploadData_BANK_TP->GetCode()), Trim(code->Text()));
    if (bank && bank->connect != "N")
        return true;
    // Two different messages: the first for an institution that is listed but marked "N", the
    // second for one that was not found. The code is then emptied and focused for a new entry.
    ShowMsgInfo(bank ? "Hint_Upload_ChkBank" : "Hint_Upload_ChkBank2");
    code->SetText({});
    code->setFocus();
    return false;
}

// Step 4: the internet filing is offered first; false stops.
bool TBarcodeFilingPage::AskInternetInstead() {
    // Retry shows a notice and stops. Yes hands over to GradBtn4Click and stops as well, even if
    // the user declines the confirmation there. Any other answer goes on with the barcode return.
    const int answer = AskUpload2D();
    if (answer == mrRetry) {
        ShowMsgInfo("Hint_commercial_2D");
        return false;
    }
    if (answer == mrYes) {
        GradBtn4Click();
        return false;
    }
    return true;
}

// Steps 5 to 10: what the page holds before it is posted.
bool TBarcodeFilingPage::CheckPageInput() {
    // Read once for all the checks below. The consent answer changes a box after this reading,
    // which does no harm because only the method and the payment kind are used later.
    FilingPageValues values = ReadValues();
    if (RefundAccountMissing2(values)) {
        ShowMsgInfo("您已選擇以直撥(轉帳)退稅方式供日後核定退稅使用，惟尚未填寫退稅帳號，請確認是否輸入或改以憑單方式退稅");
        return false;
    }
    const std::string question = ConsentQuestion2(values);
    if (!question.empty()) {
        const int answer =
            ShowMsgButtons(question, {}, clNavy, ButtonSet({mbYes, mbNo}), {"不領取", "領取"});
        // The buttons carry their own captions: yes means not collecting the refund cheque and
        // ticks the consent, no means collecting it and unticks it. Any other result leaves the
        // box alone, and generating goes on in each case.
        if (answer == mrYes || answer == mrNo)
            jdbchkREF_30MK_2D->setChecked(answer == mrYes);
    }
    if (AfterBarcodeDeadline(form_.Now())) {
        ShowMsgWarning("Error_OverTime_2D2", {FormatArg(BarcodeDeadlineText())});
        return false;
    }
    TJDBEdit* account = editors_->cedtUploadData_ACCT_NO;
    if ((values.method == "2" || values.method == "4") && AccountOfOneCharacter(Trim(account->Text()))) {
        ShowMsgInfo("無此帳號");
        account->show();
        account->setFocus();
        return false;
    }
    // CheckData answers the other way round from the page's own checks: true means it found
    // something to stop for.
    if (form_.mpnlUploadData2->CheckData())
        return false;
    if (values.method == "1" && values.general.empty()) {
        ShowMsgInfo("請選擇一般繳稅方式！");
        return false;
    }
    return true;
}

// Steps 11 to 13: the record takes the page's input, the method and the
// later refund method.
bool TBarcodeFilingPage::PostRecord() {
    TdmZVRMain& dm = form_.DataModule();
    // Stores each bound editor in its present field, so the bindings made by ShowView must match
    // the method by now. It also has to precede the writes below, which would otherwise be
    // overwritten from the page.
    form_.mpnlUploadData2->UpdateRecord();
    TMemoryParsing& upload = dm.mpUploadData;
    // With no method stored, one is derived from the amounts to pay and to refund. If they give
    // none either, the user has to choose.
    if (TrimmedField(upload, "STUS").empty()) {
        const std::string status =
            StatusWithoutMethod(FieldAmount(dm.mpCalcAll, "Pay"), FieldAmount(dm.mpCalcAll, "PayBack"));
        if (status.empty()) {
            ShowMsgInfo("請選擇繳稅方式！");
            return false;
        }
        // Lives only inside this block, so this edit is over before the next one starts on the
        // same record.
        TRecordEdit edit(upload);
        PutText(upload, "STUS", status);
        edit.Post();
    }
    const std::string refund =
        PostedRefundStatus2(rgPayBackSelect2D->isVisibleTo(form_.mpnlUploadData2), rgPayBackSelect2D->ItemIndex());
    TRecordEdit edit(upload);
    PutText(upload, "REF_STUS", refund);
    // A refund by cheque must not keep an account from an earlier choice. UpdateRecord may just
    // have stored the hidden edits' values, so the five account fields are emptied after it.
    if (refund == "3")
        for (const char* field : {"PAYBACK_BANK_TP", "PAYBACK_BANK", "PAYBACK_ACCT_NO", "PAYBACK_ACCT_TP", "PAYBACK_IDN"})
            PutText(upload, field, "");
    edit.Post();
    return true;
}

// Steps 14 to 16: the holder, the card's authorisation and the institution code.
bool TBarcodeFilingPage::CheckPostedRecord() {
    TdmZVRMain& dm = form_.DataModule();
    // Judged by the stored method rather than the combo, because PostRecord may have filled STUS
    // from the amounts.
    const std::string status = TrimmedField(dm.mpUploadData, "STUS");
    const bool account = status == "2" || status == "4";
    // Methods "2", "4" and "5" name a holder, so a code without a matching name stops here; the
    // others need nobody.
    if ((account || status == "5") && editors_->dbccUploadData_IDN->GetCodeName().isEmpty()) {
        ShowMsgInfo("繳款人姓名和身分證統一編號為空白，請重新選擇！");
        return false;
    }
    TJDBEdit* code = editors_->cedtUploadData_BANK;
    if (status == "5") {
        // An unset date is passed as an empty string. An empty message in the result means the
        // authorisation passed; otherwise focusDate tells which of the two editors is at fault.
        const TCardCheck check =
            CheckCardAuthorisation(code->Text(), JDBDate->IsEmptyDate() ? std::string() : JDBDate->GetDateText());
        if (check.message.empty())
            return true;
        ShowMsgInfo(check.message);
        if (check.focusDate)
            JDBDate->setFocus();
        else
            code->setFocus();
        return false;
    }
    if (!account)
        return true;
    const std::string kind = Trim(editors_->cjdbUploadData_BANK_TP->GetCode());
    const std::optional<TBankEntry> bank = LookUpBank(dm, kind, Trim(code->Text()));
    // The last argument is false only for an institution that is listed with "N". One that is not
    // listed gives true, so the kind and the code alone decide.
    if (InstitutionCodeFits(kind, code->Text(), !bank || bank->connect != "N"))
        return true;
    ShowMsgInfo("金融機構代號錯誤，請重新輸入！");
    code->setFocus();
    return false;
}

// Step 17: the return may be saved before it is printed.
void TBarcodeFilingPage::OfferSave() {
    // Saving is optional: after a no, the barcode dialog opens all the same.
    if (!ShowMsgYesNo("列印二維申報書前，是否存檔？"))
        return;
    TdmZVRMain& dm = form_.DataModule();
    // The suggested file name needs the taxpayer of the first basic record, and the record set may
    // be standing elsewhere.
    dm.mpBasic.First();
    form_.SaveReturn(SuggestedSaveName(Cp950ToUtf8(dm.mpBasic.GetFieldAsString("TAX_PAYER")), DataFileExt));
}

// Step 18: the barcode filing dialog, the income panel held still meanwhile.
void TBarcodeFilingPage::OpenBarcodeDialog() {
    // Needs a name: an unnamed object would be destroyed at once and the notices would be back
    // before the dialog opened.
    TNoticesHeld held(form_.mpnlIncom);
    ShowBarcodeDialog();
}

// The form takes ownership of the page. Its panels must exist by now, because the constructor
// places widgets on them straight away.
void InstallBarcodeFilingPage(TfrmZVRMain& form) {
    form.SetPage(pgPage12, std::make_unique<TBarcodeFilingPage>(form));
}
