/*
 * Shows and edits the taxpayer's basic record: names, birth years, marriage, addresses, contacts
 * and the date of an earlier filing. The constructor builds the editors on the form's panel and
 * binds handlers and checks afterwards, so that building runs none of them. When a record is
 * shown, the reset hooks fill code lists and era combos from its values, and the panel's
 * after-reset step settles lists, tax office and address lock. When it is saved, the spouse's
 * records elsewhere follow the spouse's ID before the update, and the name codes are added after
 * it. Names and addresses are typed in Unicode edits lying over the bound ones.
 */
#include "mainwindow/pages/basic/ZVRMainBasicPage.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/ZVRMainBasicRules.h"
#include "mainwindow/ZVRMainPageParts.h"
#include "mainwindow/ZVRMainPersons.h"
#include "mainwindow/ZVRMainSplitDate.h"
#include "mainwindow/ZVRUnicodeEdit.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBDateEdit.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBRadioButton.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/widgets/RadioGroupKeys.h"
#include "returndata/ZVRDataModule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStringList>

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }
// Spaces alone count as nothing entered; the spouse and login name steps below rely on that.
bool Blank(const std::string& text) { return Trimmed(text).empty(); }

// A fixed text that wraps inside its rectangle and starts at the top left, so longer notes can run
// over two or more lines.
QLabel* Note(QWidget* parent, const char* name, const QRect& where, const char* text = "") {
    auto* label = Place<QLabel>(parent, name, where, {.font = PageFont(), .caption = text});
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Digits only, shared by the birth years, the neighbourhood, the telephone numbers and the parts
// of the correction date.
constexpr TJDBValidTextType kDigits{ceftNumber};

// The county, town and village lists and the neighbourhood edit of an
// address share one caption: each is named by it and by its part.
void NameAddressParts(const char* caption, std::initializer_list<QWidget*> parts) {
    // The names go by position, so the parts must come as county, town, village, neighbourhood,
    // and no more than these four.
    static const char* const kParts[] = {"縣市", "鄉鎮市區", "村里", "鄰"};
    int i = 0;
    for (QWidget* part : parts)
        part->setAccessibleName(Q(std::string(caption) + " " + kParts[i++]));
}

// Makes a list whose code part has a fixed width of 28, so the address combos line up. With
// required set, the panel's check for empty fields includes the combo.
TJDBCodeComboBox* CodeCombo(QWidget* parent, const char* name, const QRect& where, int tab, const char* field,
                            bool required) {
    auto* combo = Place<TJDBCodeComboBox>(parent, name, where, {.font = PageFont(), .tab = tab});
    combo->SetAutoEditWidth(false);
    combo->SetEditWidth(28);
    combo->SetJDBDataField(field);
    combo->CheckEmpty = required;
    return combo;
}

// Turns the result of a rule into the two out values of a check. An empty message means passed and
// leaves both untouched, so an error found earlier is not cleared; otherwise the message key is
// turned into its text.
void Check(std::string& errorMsg, bool& hasError, const std::string& message) {
    if (message.empty())
        return;
    errorMsg = GetMessageText(message);
    hasError = true;
}

} // namespace

// The three lists hang together: towns need the county's code, villages need both. A caller that
// changes an upper code has to refill the lists below it.
void FillCountyList(TdmZVRMain& dm, TJDBCodeComboBox* combo) { SetCodeLists(combo, CountyList(dm)); }

void FillTownList(TdmZVRMain& dm, const std::string& county, TJDBCodeComboBox* combo) {
    SetCodeLists(combo, TownList(dm, county));
}

void FillVillList(TdmZVRMain& dm, const std::string& county, const std::string& town,
                  TJDBCodeComboBox* combo) {
    SetCodeLists(combo, VillageList(dm, county, town));
}

// ---- building ----

TZVRMainBasicPage::TZVRMainBasicPage(TfrmZVRMain& form)
    : form_(form), dm_(form.DataModule()), panel_(form.mpnlBasic) {
    // The panel edits one record. BeginLoad and Loaded enclose the building, and the handlers come
    // after it, so ticking the default marriage button in Build does not run its handler. That is
    // why the matching note is shown explicitly at the end.
    panel_->SingleRecord = true;
    panel_->BeginLoad();
    Build(panel_);
    panel_->Loaded();
    BindHandlers();
    BindChecks();
    ShowMarriageNote(false);
}

// The panel belongs to the form, while its handlers and those of its editors capture this page.
// They are detached here, as a later event would otherwise call into a destroyed object.
TZVRMainBasicPage::~TZVRMainBasicPage() {
    DetachBoundHandlers(panel_);
    panel_->AfterResetData = nullptr;
    panel_->BeforeUpdate = nullptr;
    panel_->OnActionSuccess = nullptr;
    panel_->OnCheckAllData = nullptr;
}

void TZVRMainBasicPage::Build(QWidget* panel) {
    panel->setMinimumSize(1010, 500);
    BuildPayer(panel);
    BuildSpouse(panel);
    BuildAddresses(panel);
    BuildContacts(panel);
    // Done once the whole page stands. The search goes through nested widgets too, so it also
    // reaches the month and day edits inside plUpdateDate.
    for (TJDBEdit* edit : panel->findChildren<TJDBEdit*>())
        edit->Loaded();
}

void TZVRMainBasicPage::BuildPayer(QWidget* p) {
    PageCaption(p, "labTAX_PAYER", {10, 10, 100, 22}, "本人姓名");
    // The bound edit has tab -1 and teNM, laid over it, takes tab 0: the user types in the Unicode
    // edit while the record is read and written through the bound one. The spouse's name and the
    // two addresses are built the same way.
    cedtBasic_TAX_PAYER =
        PageEdit(p, "cedtBasic_TAX_PAYER", {114, 10, 200, 22}, -1, "TAX_PAYER", TJDBValidTextType::All(), 60);
    cedtBasic_TAX_PAYER->CheckEmpty = true;
    teNM = PlaceUnicodeEdit(p, "teNM", cedtBasic_TAX_PAYER, 0, PageFont());
    PageCaption(p, "labIDN", {320, 10, 130, 22}, "國民身分證統一編號");
    cedtBasic_IDN = PageEdit(p, "cedtBasic_IDN", {454, 10, 110, 22}, 1, "IDN", {ceftUpperCase, ceftNumber}, 10);
    // Shown but not typed here: the taxpayer's ID is not changed on this page.
    cedtBasic_IDN->setReadOnly(true);
    btBasicIDNInfo =
        Place<TGradBtn>(p, "btBasicIDNInfo", {574, 8, 250, 26},
                        {.font = PageFont(), .caption = "身分證統一編（證）號填寫說明", .tab = 2});
    PageCaption(p, "labBIRTH", {10, 40, 100, 22}, "出生年");
    cbxBIRTH_TYPE = EraCombo(p, "cbxBIRTH_TYPE", {114, 40, 76, 22}, 3);
    cedtBasic_BIRTH = PageEdit(p, "cedtBasic_BIRTH", {194, 40, 44, 22}, 4, "BIRTH", kDigits, 3);
    cedtBasic_BIRTH->CheckEmpty = true;
    Note(p, "labBIRTHYear", {242, 43, 20, 20}, "年");
    momoMsg1 = Note(p, "momoMsg1", {574, 38, 430, 36},
                    "申報成功後如須變更納稅義務人，請向戶籍所在地之國稅局洽詢辦理。");
    momoMsg1->setStyleSheet("color: #c00000;");
}

void TZVRMainBasicPage::BuildSpouse(QWidget* p) {
    rbMarriedLastYR = Place<QRadioButton>(p, "rbMarriedLastYR", {20, 74, 200, 22},
                                          {.font = PageFont(), .caption = "105年12月31日以前結婚", .tab = 5});
    rbMarriedThisYR = Place<QRadioButton>(p, "rbMarriedThisYR", {224, 74, 150, 22},
                                          {.font = PageFont(), .caption = "106年登記結婚", .tab = 6});
    // Qt treats auto-exclusive radio buttons of one parent as a single group. These two are taken
    // out of that and keep each other unticked through their click handlers, which also lets a
    // refused choice be taken back.
    for (QRadioButton* button : {rbMarriedLastYR, rbMarriedThisYR})
        button->setAutoExclusive(false);
    // Runs no handler yet, since the buttons are connected after the page is built.
    rbMarriedLastYR->setChecked(true);
    KeepRadioGroupKeys({rbMarriedLastYR, rbMarriedThisYR});
    momoMsg3 = Note(p, "momoMsg3", {384, 70, 620, 68});
    momoMsg3->setStyleSheet("color: #0000a0;");

    PageCaption(p, "labSPOUS", {10, 142, 100, 22}, "配偶姓名");
    cedtBasic_SPOUS =
        PageEdit(p, "cedtBasic_SPOUS", {114, 142, 200, 22}, -1, "SPOUS", TJDBValidTextType::All(), 60);
    teSpousNM = PlaceUnicodeEdit(p, "teSpousNM", cedtBasic_SPOUS, 7, PageFont());
    PageCaption(p, "labSPOUS_IDN", {320, 142, 130, 22}, "國民身分證統一編號");
    cedtBasic_SPOUS_IDN =
        PageEdit(p, "cedtBasic_SPOUS_IDN", {454, 142, 110, 22}, 8, "SPOUS_IDN", {ceftUpperCase, ceftNumber}, 10);
    PageCaption(p, "labSPOUS_BIRTH", {570, 142, 60, 22}, "出生年");
    cbxSPOUS_BIRTH_TYPE = EraCombo(p, "cbxSPOUS_BIRTH_TYPE", {634, 142, 76, 22}, 9);
    cedtBasic_SPOUS_BIRTH =
        PageEdit(p, "cedtBasic_SPOUS_BIRTH", {714, 142, 44, 22}, 10, "SPOUS_BIRTH", kDigits, 3);
    Note(p, "labSPOUS_BIRTHYear", {762, 145, 20, 20}, "年");
    // The spouse's row repeats the taxpayer's captions; the era lists stand before their years.
    cbxBIRTH_TYPE->setAccessibleName(QStringLiteral("出生年 民國或民國前"));
    // The captions of this row repeat those of the taxpayer's row, so a screen reader could not
    // tell the two apart without names that mention the spouse.
    cedtBasic_SPOUS_IDN->setAccessibleName(QStringLiteral("配偶 國民身分證統一編號"));
    cbxSPOUS_BIRTH_TYPE->setAccessibleName(QStringLiteral("配偶 出生年 民國或民國前"));
    cedtBasic_SPOUS_BIRTH->setAccessibleName(QStringLiteral("配偶 出生年"));

    jdbcFLG_LAW_SEPARATE = Place<TJDBCheckBox>(
        p, "jdbcFLG_LAW_SEPARATE", {20, 172, 460, 22},
        {.font = PageFont(), .caption = "夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者", .tab = 11});
    btLawInfo = Place<TGradBtn>(p, "btLawInfo", {486, 170, 60, 26},
                                {.font = PageFont(), .caption = "說明", .tab = 12});
    jdbcFLG_YN_SEPARATE =
        Place<TJDBCheckBox>(p, "jdbcFLG_YN_SEPARATE", {20, 198, 560, 22},
                            {.font = PageFont(),
                             .caption = "屬其他形式之夫妻分居者（不含工作因素分隔兩地或戶籍地不同）",
                             .tab = 13});
    // Both flags are stored as "Y" or "N".
    for (TJDBCheckBox* box : {jdbcFLG_LAW_SEPARATE, jdbcFLG_YN_SEPARATE}) {
        box->SetStateCheckedValue("Y");
        box->SetStateUncheckedValue("N");
    }
    jdbcFLG_LAW_SEPARATE->SetJDBDataField("FLG_LAW_SEPARATE");
    jdbcFLG_YN_SEPARATE->SetJDBDataField("FLG_YN_SEPARATE");
}

void TZVRMainBasicPage::BuildAddresses(QWidget* p) {
    PageCaption(p, "labHSN", {10, 232, 100, 24}, "申報時戶籍地");
    // The lists depend on each other from left to right. The three are required here, while the
    // village of the mailing address further down may stay empty.
    cjdbBasic_HSN = CodeCombo(p, "cjdbBasic_HSN", {114, 232, 150, 24}, 14, "HSN", true);
    cjdbBasic_TOWN = CodeCombo(p, "cjdbBasic_TOWN", {268, 232, 160, 24}, 15, "TOWN", true);
    cjdbBasic_VILL = CodeCombo(p, "cjdbBasic_VILL", {432, 232, 160, 24}, 16, "VILL", true);
    cedtBasic_LIN = PageEdit(p, "cedtBasic_LIN", {598, 232, 40, 22}, 17, "LIN", kDigits, 3);
    Note(p, "labLIN", {642, 235, 20, 20}, "鄰");
    labOrg = Note(p, "labOrg", {668, 235, 336, 20});
    NameAddressParts("申報時戶籍地", {cjdbBasic_HSN, cjdbBasic_TOWN, cjdbBasic_VILL, cedtBasic_LIN});
    PageCaption(p, "labADDR", {10, 262, 100, 22}, "地址");
    cedtBasic_ADDR = PageEdit(p, "cedtBasic_ADDR", {114, 262, 478, 22}, -1, "ADDR", TJDBValidTextType::All(), 80);
    cedtBasic_ADDR->CheckEmpty = true;
    teADDR = PlaceUnicodeEdit(p, "teADDR", cedtBasic_ADDR, 18, PageFont());
    Note(p, "labRENT", {602, 265, 150, 20}, "申報時戶籍地是否承租");
    crdoBasic_RENT = Place<TJDBRadioButton>(p, "crdoBasic_RENT", {756, 262, 50, 22},
                                            {.font = PageFont(), .caption = "是", .tab = 19});
    crdoBasic_RENT1 = Place<TJDBRadioButton>(p, "crdoBasic_RENT1", {808, 262, 50, 22},
                                             {.font = PageFont(), .caption = "否", .tab = 20});
    // Two buttons share the field RENT, one standing for "Y" and one for "N"; without a stored
    // value "N" is the default.
    crdoBasic_RENT->SetStateCheckedValue("Y");
    crdoBasic_RENT1->SetStateCheckedValue("N");
    crdoBasic_RENT1->SetDefaultChecked(true);
    crdoBasic_RENT->SetJDBDataField("RENT");
    crdoBasic_RENT1->SetJDBDataField("RENT");
    labAddrLock = Note(p, "labAddrLock", {114, 288, 560, 20},
                       "您於本年度已有申報成功紀錄，系統將不允許您修改申報時戶籍地。");
    labAddrLock->setStyleSheet("color: #c00000;");
    // Hidden until a record is shown; mpnlBasicAfterResetData then decides whether the address is
    // locked.
    labAddrLock->hide();
    momoMsg2 = Note(p, "momoMsg2", {680, 288, 324, 36},
                    "申報成功後如須變更申報時戶籍地，請向戶籍所在地之國稅局洽詢辦理。");
    momoMsg2->setStyleSheet("color: #c00000;");

    PageCaption(p, "labCOMU_HSN", {10, 330, 100, 24}, "通訊處/住居所");
    btnBasic_ComuCopy = Place<TGradBtn>(p, "btnBasic_ComuCopy", {114, 326, 170, 26},
                                        {.font = PageFont(), .caption = "通訊處/住居所同上", .tab = 21});
    cjdbBasic_COMU_HSN = CodeCombo(p, "cjdbBasic_COMU_HSN", {114, 358, 150, 24}, 22, "COMU_HSN", true);
    cjdbBasic_COMU_TOWN = CodeCombo(p, "cjdbBasic_COMU_TOWN", {268, 358, 160, 24}, 23, "COMU_TOWN", true);
    cjdbBasic_COMU_VILL = CodeCombo(p, "cjdbBasic_COMU_VILL", {432, 358, 160, 24}, 24, "COMU_VILL", false);
    cedtBasic_COMU_LIN = PageEdit(p, "cedtBasic_COMU_LIN", {598, 358, 40, 22}, 25, "COMU_LIN", kDigits, 3);
    Note(p, "labCOMU_LIN", {642, 361, 20, 20}, "鄰");
    // Their caption heads the row above, beside the copy button.
    NameAddressParts("通訊處/住居所",
                     {cjdbBasic_COMU_HSN, cjdbBasic_COMU_TOWN, cjdbBasic_COMU_VILL, cedtBasic_COMU_LIN});
    PageCaption(p, "labCOMU_ADDR", {10, 388, 100, 22}, "地址");
    cedtBasic_COMU_ADDR =
        PageEdit(p, "cedtBasic_COMU_ADDR", {114, 388, 478, 22}, -1, "COMU_ADDR", TJDBValidTextType::All(), 80);
    cedtBasic_COMU_ADDR->CheckEmpty = true;
    teCOMU_ADDR = PlaceUnicodeEdit(p, "teCOMU_ADDR", cedtBasic_COMU_ADDR, 26, PageFont());
    teCOMU_ADDR->setAccessibleName(QStringLiteral("通訊處/住居所 地址"));
}

void TZVRMainBasicPage::BuildContacts(QWidget* p) {
    PageCaption(p, "labTEL_D", {10, 420, 100, 22}, "日間電話");
    Note(p, "labTEL_D1Open", {114, 423, 10, 20}, "(");
    cedtBasic_TEL_D1 = PageEdit(p, "cedtBasic_TEL_D1", {124, 420, 44, 22}, 27, "TEL_D1", kDigits, 4);
    Note(p, "labTEL_D1Close", {170, 423, 10, 20}, ")");
    cedtBasic_TEL_D2 = PageEdit(p, "cedtBasic_TEL_D2", {182, 420, 90, 22}, 28, "TEL_D2", kDigits, 8);
    Note(p, "labTEL_D3", {276, 423, 34, 20}, "分機");
    cedtBasic_TEL_D3 = PageEdit(p, "cedtBasic_TEL_D3", {310, 420, 60, 22}, 29, "TEL_D3", kDigits, 6);
    // The parentheses around the area code are no captions.
    cedtBasic_TEL_D1->setAccessibleName(QStringLiteral("日間電話 區碼"));
    cedtBasic_TEL_D2->setAccessibleName(QStringLiteral("日間電話 號碼"));
    cedtBasic_TEL_D3->setAccessibleName(QStringLiteral("日間電話 分機"));
    PageCaption(p, "labTEL_N", {376, 420, 70, 22}, "行動電話");
    cedtBasic_TEL_N1 = PageEdit(p, "cedtBasic_TEL_N1", {450, 420, 100, 22}, 30, "TEL_N", kDigits, 10);
    Label109 = Note(p, "Label109", {556, 423, 300, 20}, "請依以下格式輸入，格式：09XXXXXXXX");
    PageCaption(p, "labEMAIL", {10, 450, 100, 22}, "電子郵件信箱");
    cedtBasic_EMAIL = PageEdit(p, "cedtBasic_EMAIL", {114, 450, 340, 22}, 31, "EMAIL",
                           {ceftLowerCase, ceftNumber, ceftSymbol}, 40);

    cbUpdate = Place<QCheckBox>(p, "cbUpdate", {20, 480, 210, 22},
                                {.font = PageFont(), .caption = "更正申報：前次申報日期為", .tab = 32});
    // Holds the date that goes into CORRECTION, with month and day as its parts. The user sees the
    // two small edits laid over it, and BindSplitDateEdit ties each of them to its part.
    edtUpdateDate = Place<TJDBDateEdit>(p, "edtUpdateDate", {234, 480, 110, 22}, {.font = PageFont()});
    edtUpdateDate->SetUseDateItem({udiMonth, udiDay});
    edtUpdateDate->SetJDBDataField("CORRECTION");
    // The month and day are typed in edits of their own that lie over it.
    plUpdateDate = Place<QFrame>(p, "plUpdateDate", {234, 480, 110, 22}, {.tab = 33});
    plUpdateDate->setAutoFillBackground(true);
    cedtUpdateDate_M = PageEdit(plUpdateDate, "cedtUpdateDate_M", {0, 0, 32, 22}, 0, "", kDigits, 2);
    Note(plUpdateDate, "labUpdateDate_M", {34, 3, 18, 18}, "月");
    cedtUpdateDate_D = PageEdit(plUpdateDate, "cedtUpdateDate_D", {54, 0, 32, 22}, 1, "", kDigits, 2);
    Note(plUpdateDate, "labUpdateDate_D", {88, 3, 18, 18}, "日");
    // Keeps the frame with the two edits above the date edit at the same place.
    plUpdateDate->raise();
    labUpdateDate = Note(p, "labUpdateDate", {350, 483, 300, 20}, "應介於5/1~6/1且須小於本次申報日");
    // Off until the correction box is ticked; cbUpdateClick switches both together.
    for (QWidget* w : {static_cast<QWidget*>(edtUpdateDate), static_cast<QWidget*>(plUpdateDate)})
        w->setEnabled(false);
}

// ---- handlers bound ----

void TZVRMainBasicPage::BindHandlers() {
    // Gives each Unicode edit its link to the bound edit, with a longer or shorter limit for
    // addresses or names. The entries are later looked up by the edit's pointer, so an edit
    // without a link here cannot be passed to BoundEditOf or NameCode.
    for (QLineEdit* edit : {teNM, teSpousNM, teADDR, teCOMU_ADDR}) {
        const bool address = edit == teADDR || edit == teCOMU_ADDR;
        links_[edit] =
            std::make_unique<TUnicodeEditLink>(form_, edit, address ? AddressUnicodeLimit : NameUnicodeLimit);
    }
    // These three are plain Qt widgets without an OnExit hook, so leaving them is noticed through
    // eventFilter.
    teNM->installEventFilter(this);
    cbxBIRTH_TYPE->installEventFilter(this);
    cbxSPOUS_BIRTH_TYPE->installEventFilter(this);
    cedtBasic_TAX_PAYER->OnExit = [this](QWidget*) { cedtBasic_TAX_PAYERExit(); };
    cedtBasic_BIRTH->OnExit = [this](QWidget*) { cedtBasic_BIRTHExit(); };
    cedtBasic_SPOUS_IDN->OnExit = [this](QWidget*) { cedtBasic_SPOUS_IDNExit(); };

    cjdbBasic_HSN->OnChange = [this](QWidget*) { cjdbHSNChange(); };
    cjdbBasic_TOWN->OnChange = [this](QWidget*) { cjdbTOWNChange(); };
    cjdbBasic_VILL->OnChange = [this](QWidget*) { cjdbBasic_VILLChange(); };
    cjdbBasic_COMU_HSN->OnChange = [this](QWidget*) { cjdbCOMU_HSNChange(); };
    cjdbBasic_COMU_TOWN->OnChange = [this](QWidget*) { cjdbCOMU_TOWNChange(); };
    // The record shown: the lists below follow the codes shown.
    cjdbBasic_HSN->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        FillTownList(dm_, Trimmed(value), cjdbBasic_TOWN);
    };
    // Takes the county from its combo, which has to show the record's county by then.
    // mpnlBasicAfterResetData fills the lists once more when the whole record is shown.
    cjdbBasic_TOWN->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        FillVillList(dm_, cjdbBasic_HSN->GetCode(), Trimmed(value), cjdbBasic_VILL);
    };
    cjdbBasic_COMU_HSN->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        FillTownList(dm_, Trimmed(value), cjdbBasic_COMU_TOWN);
    };
    cjdbBasic_COMU_TOWN->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
        FillVillList(dm_, cjdbBasic_COMU_HSN->GetCode(), Trimmed(value), cjdbBasic_COMU_VILL);
    };

    // The era combos show and write the leading "-" of a year before the era.
    for (auto [edit, era] :
         {std::pair{cedtBasic_BIRTH, cbxBIRTH_TYPE}, std::pair{cedtBasic_SPOUS_BIRTH, cbxSPOUS_BIRTH_TYPE}}) {
        // The era has to be read first: the sign that tells it is gone once the value has been
        // replaced by the text for the editor.
        edit->OnResetData = [era](QWidget*, const std::string&, std::string& value) {
            era->setCurrentIndex(BirthEraOf(Trimmed(value)));
            value = BirthEditorText(value);
        };
        // The way back: the year typed and the era chosen are put together again into the one
        // value of the field.
        edit->OnRewriteData = [era](QWidget*, const std::string&, std::string& value) {
            value = BirthFieldOf(value, era->currentIndex());
        };
    }

    jdbcFLG_LAW_SEPARATE->OnClick = [this](TJDBCheckBox*) { jdbcFLG_LAW_SEPARATEClick(); };
    jdbcFLG_YN_SEPARATE->OnClick = [this](TJDBCheckBox*) { jdbcFLG_YN_SEPARATEClick(); };
    connect(rbMarriedLastYR, &QRadioButton::toggled, this, [this] { rbMarriedLastYRClick(); });
    connect(rbMarriedThisYR, &QRadioButton::toggled, this, [this] { rbMarriedThisYRClick(); });
    connect(cbUpdate, &QCheckBox::toggled, this, [this] { cbUpdateClick(); });
    connect(btBasicIDNInfo, &QAbstractButton::clicked, this, [] { btBasicIDNInfoClick(); });
    connect(btLawInfo, &QAbstractButton::clicked, this, [this] { btLawInfoClick(); });
    connect(btnBasic_ComuCopy, &QAbstractButton::clicked, this, [this] { btnBasic_ComuCopyClick(); });
    // Month and day write into the same date edit, each into its own part.
    BindSplitDateEdit(cedtUpdateDate_M, edtUpdateDate, udiMonth);
    BindSplitDateEdit(cedtUpdateDate_D, edtUpdateDate, udiDay);

    panel_->AfterResetData = [this](TJDBKernel*) { mpnlBasicAfterResetData(); };
    panel_->BeforeUpdate = [this](TJDBKernel*, bool&) { mpnlBasicBeforeUpdate(); };
    panel_->OnActionSuccess = [this](TJDBKernel* sender, TJDBStateType state) {
        mpnlBasicActionSuccess(sender, state);
    };
    panel_->OnCheckAllData = [this](TJDBKernel*, std::string& errorMsg, bool& hasError) {
        mpnlBasicCheckAllData(errorMsg, hasError);
    };
}

// Ties each rule to its editor. The rules return a message or nothing and do not touch the page;
// what they need from other editors is read at the time of the check, so they see the current
// entries and not those at binding.
void TZVRMainBasicPage::BindChecks() {
    using Rule = std::function<std::string(const std::string& value)>;
    // Wraps a rule into the signature the editor expects. The rule is moved into the lambda and
    // lives as long as the editor's handler.
    auto bind = [](TJDBEdit* edit, Rule rule) {
        edit->OnCheckData = [rule = std::move(rule)](QWidget*, const std::string&, const std::string&,
                                                     const std::string& value, std::string& errorMsg,
                                                     bool& hasError) {
            Check(errorMsg, hasError, rule(value));
        };
    };
    bind(cedtBasic_IDN, [](const std::string& value) { return CheckPayerIDN(value); });
    // The field value may carry the sign of the era, so the editor's text is taken from it and the
    // era is passed separately.
    bind(cedtBasic_BIRTH, [this](const std::string& value) {
        return CheckPayerBirth(BirthEditorText(value), cbxBIRTH_TYPE->currentIndex());
    });
    bind(cedtBasic_SPOUS_IDN,
         [this](const std::string& value) { return CheckSpouseIDN(dm_, value, cedtBasic_IDN->Text()); });
    bind(cedtBasic_SPOUS_BIRTH, [this](const std::string& value) {
        // The year itself is judged first. Whether name, ID and birth year of the spouse fit
        // together is asked only if the year passed, so the user gets the more precise message.
        std::string message = CheckSpouseBirth(BirthEditorText(value), cbxSPOUS_BIRTH_TYPE->currentIndex());
        if (message.empty())
            message = CheckSpouseData(cedtBasic_SPOUS->Text(), cedtBasic_SPOUS_IDN->Text(), value);
        return message;
    });
    // Both separation flags go into the rule, since they bear on whether a spouse's name is
    // expected.
    bind(cedtBasic_SPOUS, [this](const std::string& value) {
        return CheckSpouseName(value, jdbcFLG_LAW_SEPARATE->isChecked(), jdbcFLG_YN_SEPARATE->isChecked());
    });
    bind(cedtBasic_TEL_D1, [](const std::string& value) { return CheckTelD1(value); });
    // The number is judged together with the area code in the other edit.
    bind(cedtBasic_TEL_D2,
         [this](const std::string& value) { return CheckTelD2(cedtBasic_TEL_D1->Text(), value); });
    bind(cedtBasic_TEL_N1, [](const std::string& value) { return CheckTelN(value); });
    bind(cedtBasic_EMAIL, [](const std::string& value) { return CheckEmail(value); });
}

bool TZVRMainBasicPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is only watched: the base class gets it afterwards, so the widget still handles
    // its own loss of focus.
    if (event->type() == QEvent::FocusOut) {
        try {
            if (watched == teNM)
                teNMExit();
            else if (watched == cbxBIRTH_TYPE)
                cbxBIRTH_TYPEExit(cbxBIRTH_TYPE, cedtBasic_BIRTH);
            else if (watched == cbxSPOUS_BIRTH_TYPE)
                cbxBIRTH_TYPEExit(cbxSPOUS_BIRTH_TYPE, cedtBasic_SPOUS_BIRTH);
        } catch (const std::exception& e) {
            JDBShowException(e);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- the page's steps ----

void TZVRMainBasicPage::FillLists() {
    // The county lists depend on no other code and can be filled without a record; towns and
    // villages follow once a county is known.
    FillCountyList(dm_, cjdbBasic_HSN);
    FillCountyList(dm_, cjdbBasic_COMU_HSN);
}

// With accessible set, the focus goes to the first caption, so that reading starts at the top of
// the page; otherwise it goes to the name. A label takes no focus by default, hence the policy set
// before.
void TZVRMainBasicPage::Focus(bool accessible) {
    QWidget* target = accessible ? static_cast<QWidget*>(panel_->findChild<QLabel*>("labTAX_PAYER")) : teNM;
    if (accessible && target)
        target->setFocusPolicy(Qt::StrongFocus);
    if (target && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
}

// ---- Unicode edits ----

void TZVRMainBasicPage::teUnicodeTransformChange(QLineEdit* edit) {
    // The lookup throws for an edit that got no link in BindHandlers; the same holds for the two
    // methods below.
    links_.at(edit)->teUnicodeTransformChange();
}

TJDBEdit* TZVRMainBasicPage::BoundEditOf(QLineEdit* edit) const { return links_.at(edit)->BoundEdit(); }

std::string TZVRMainBasicPage::NameCode(QLineEdit* edit) const { return links_.at(edit)->NameCode(); }

// Runs when the taxpayer's name is left. A name that does not fit the ID is refused and the focus
// goes back. Otherwise a changed name is taken over as the login name of the current mode and
// passed on to the data module.
void TZVRMainBasicPage::cedtBasic_TAX_PAYERExit() {
    const std::string name = Trimmed(cedtBasic_TAX_PAYER->Text());
    if (!IsSampleIDNameOK(cedtBasic_IDN->Text(), name)) {
        ShowMsgError("此姓名與身分證統一編號不符，請重新輸入");
        // The name is typed in its Unicode edit, which lies over the Big5 one.
        teNM->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Nothing more to do if the mode keeps no login name, if it is internet login, or if the name
    // is the same apart from spaces at its ends.
    std::string* loginName = ModeLoginName(LoginMode);
    if (!loginName || LoginMode == LoginModeInternet || name == Trimmed(*loginName))
        return;
    // The user is told before the change, because renaming can bring other fields of the page back
    // to what was saved before.
    ShowMsgInfo("申報人姓名變更，基本資料頁其它欄位可能回復到之前儲存的版本，請檢查其它欄位資料是否正確！");
    *loginName = name;
    // Without a basic record there is nothing to rename. If no login ID is known, an empty one is
    // passed.
    if (dm_.mpBasic.GetRecordCount() > 0)
        dm_.SetTaxPayer(name, dm_.LoginIDN().value_or(std::string()));
}

// Leaving the Unicode name edit does what leaving the bound one does, and then empties the
// overlays whose bound edit is blank. Otherwise an overlay could go on showing a text that the
// record does not hold.
void TZVRMainBasicPage::teNMExit() {
    const std::string name = Trimmed(cedtBasic_TAX_PAYER->Text());
    // Found out beforehand, because the call below returns nothing. After a refusal the focus is
    // back on the name and the other edits stay as they are.
    const bool sampleRefused = !IsSampleIDNameOK(cedtBasic_IDN->Text(), name);
    cedtBasic_TAX_PAYERExit();
    if (sampleRefused)
        return;
    for (QLineEdit* edit : {teSpousNM, teADDR, teCOMU_ADDR})
        if (TJDBEdit* bound = BoundEditOf(edit); bound && Blank(bound->Text()))
            edit->clear();
}

// ---- address ----

void TZVRMainBasicPage::cjdbHSNChange() {
    cjdbBasic_TOWN->SetCode({});
    FillTownList(dm_, cjdbBasic_HSN->GetCode(), cjdbBasic_TOWN);
    cjdbBasic_VILL->SetCode({});
    FillVillList(dm_, cjdbBasic_HSN->GetCode(), {}, cjdbBasic_VILL);
}

// One level lower: the county stays, and just the village is cleared and listed anew.
void TZVRMainBasicPage::cjdbTOWNChange() {
    cjdbBasic_VILL->SetCode({});
    FillVillList(dm_, cjdbBasic_HSN->GetCode(), cjdbBasic_TOWN->GetCode(), cjdbBasic_VILL);
}

// The same for the mailing address, which keeps its own three codes and lists.
void TZVRMainBasicPage::cjdbCOMU_HSNChange() {
    cjdbBasic_COMU_TOWN->SetCode({});
    FillTownList(dm_, cjdbBasic_COMU_HSN->GetCode(), cjdbBasic_COMU_TOWN);
    cjdbBasic_COMU_VILL->SetCode({});
    FillVillList(dm_, cjdbBasic_COMU_HSN->GetCode(), {}, cjdbBasic_COMU_VILL);
}

void TZVRMainBasicPage::cjdbCOMU_TOWNChange() {
    cjdbBasic_COMU_VILL->SetCode({});
    FillVillList(dm_, cjdbBasic_COMU_HSN->GetCode(), cjdbBasic_COMU_TOWN->GetCode(), cjdbBasic_COMU_VILL);
}

// The village decides the tax office, so the office is looked up when the village changes. The ATM
// code is not asked for here; it is read when the record is shown.
void TZVRMainBasicPage::cjdbBasic_VILLChange() {
    ShowTaxOffice(cjdbBasic_HSN->GetCode(), cjdbBasic_TOWN->GetCode(), cjdbBasic_VILL->GetCode(), false);
}

void TZVRMainBasicPage::ShowTaxOffice(const std::string& county, const std::string& town,
                                      const std::string& village, bool withAtm) {
    // Looks the office up by the three codes, keeps its control code and shows its label.
    // TaxOfficeAtmCode changes only with withAtm, so a lookup without it leaves the former value
    // standing.
    const TTaxOffice office = FindTaxOffice(dm_, county, town, village, withAtm);
    TaxOfficeCtrlCode = office.ctrl;
    if (withAtm)
        TaxOfficeAtmCode = office.atm;
    // The label comes in code page 950 and is converted for display.
    labOrg->setText(Cp950ToQString(office.label));
}

void TZVRMainBasicPage::btnBasic_ComuCopyClick() {
    // The order counts: county, town, village. Changing an upper code clears the ones below it and
    // refills their lists, so a village set first would be lost again.
    cjdbBasic_COMU_HSN->SetCode(cjdbBasic_HSN->GetCode());
    cjdbBasic_COMU_TOWN->SetCode(cjdbBasic_TOWN->GetCode());
    cjdbBasic_COMU_VILL->SetCode(cjdbBasic_VILL->GetCode());
    cedtBasic_COMU_LIN->SetText(cedtBasic_LIN->Text());
    // The bound edit and its overlay are both copied, the bound one for the record and the overlay
    // for the characters the user sees.
    cedtBasic_COMU_ADDR->SetText(cedtBasic_ADDR->Text());
    teCOMU_ADDR->setText(teADDR->text());
}

// ---- birth years ----

void TZVRMainBasicPage::cbxBIRTH_TYPEExit(QComboBox* era, TJDBEdit* year) {
    EraComboExit(era, year);
}

// A warning does not stop the user. It is held back when the year fails the check itself, because
// the error is then reported by the check and two messages for one field would compete.
void TZVRMainBasicPage::cedtBasic_BIRTHExit() {
    const std::string warning = PayerBirthWarning(cedtBasic_BIRTH->Text(), cbxBIRTH_TYPE->currentIndex());
    if (!warning.empty() && CheckPayerBirth(cedtBasic_BIRTH->Text(), cbxBIRTH_TYPE->currentIndex()).empty())
        panel_->ShowWarning(cedtBasic_BIRTH, GetMessageText(warning));
}

// Warns about an ID that is unusual yet allowed. Some of these IDs also call for a further notice
// about documents, shown after the warning.
void TZVRMainBasicPage::cedtBasic_SPOUS_IDNExit() {
    const TSpouseIDNWarning warning = SpouseIDNWarning(cedtBasic_SPOUS_IDN->Text());
    if (warning.warning.empty())
        return;
    panel_->ShowWarning(cedtBasic_SPOUS_IDN, GetMessageText(warning.warning));
    if (warning.mainlandNote)
        ShowMsgInfo("Hint_Depnt_NeedMainLandDepntDoc");
}

// ---- separation flags and marriage date ----

void TZVRMainBasicPage::jdbcFLG_LAW_SEPARATEClick() {
    if (!jdbcFLG_LAW_SEPARATE->isChecked())
        return;
    jdbcFLG_YN_SEPARATE->setChecked(false);
    // This flag asks whether anything of the spouse is filled in, since one entry of the three is
    // enough to matter. The rule gives the message and says whether the tick is taken back.
    const bool anyFilled = !Blank(cedtBasic_SPOUS->Text()) || !Blank(cedtBasic_SPOUS_IDN->Text()) ||
                           !Blank(cedtBasic_SPOUS_BIRTH->Text());
    const TFlagOutcome outcome = LawSeparateTicked(anyFilled);
    ShowMsgInfo(outcome.message);
    if (outcome.takeBack)
        jdbcFLG_LAW_SEPARATE->setChecked(false);
}

void TZVRMainBasicPage::jdbcFLG_YN_SEPARATEClick() {
    if (!jdbcFLG_YN_SEPARATE->isChecked())
        return;
    jdbcFLG_LAW_SEPARATE->setChecked(false);
    // The other way round from the flag above: here it counts whether name, ID and birth year are
    // all there, so a single gap makes it false.
    const bool allFilled = !Blank(cedtBasic_SPOUS->Text()) && !Blank(cedtBasic_SPOUS_IDN->Text()) &&
                           !Blank(cedtBasic_SPOUS_BIRTH->Text());
    const TFlagOutcome outcome = YNSeparateTicked(allFilled);
    // The rule also tells whether its message is an error or plain information.
    if (outcome.error)
        ShowMsgError(outcome.message);
    else
        ShowMsgInfo(outcome.message);
    if (outcome.takeBack)
        jdbcFLG_YN_SEPARATE->setChecked(false);
}

// Shows the lines for one of the two marriage choices; the texts come from the rules.
void TZVRMainBasicPage::ShowMarriageNote(bool registeredThisYear) {
    QStringList lines;
    for (const std::string& line : MarriageNote(registeredThisYear))
        lines << Q(line);
    momoMsg3->setText(lines.join('\n'));
}

// Acts on the Unicode name edit and not on the bound one beneath it, because that is where the
// user types.
void TZVRMainBasicPage::SetSpouseInputsEnabled(bool enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(teSpousNM), static_cast<QWidget*>(cedtBasic_SPOUS_IDN),
          static_cast<QWidget*>(cbxSPOUS_BIRTH_TYPE), static_cast<QWidget*>(cedtBasic_SPOUS_BIRTH)})
        w->setEnabled(enabled);
}

void TZVRMainBasicPage::rbMarriedLastYRClick() {
    // The signal comes for ticking and for unticking; the work belongs to the button that was
    // ticked.
    if (!rbMarriedLastYR->isChecked())
        return;
    {
        // Blocks the other button's signal while it is unticked, so its handler does not run in
        // the middle of this one.
        const QSignalBlocker detached(rbMarriedThisYR);
        rbMarriedThisYR->setChecked(false);
    }
    ShowMarriageNote(false);
    SetSpouseInputsEnabled(true);
}

// A marriage registered this year means no spouse on this return. With a spouse's ID already
// entered the user is asked first: Yes removes the spouse, No puts the former choice back. Without
// an ID the choice stands at once.
void TZVRMainBasicPage::rbMarriedThisYRClick() {
    if (!rbMarriedThisYR->isChecked())
        return;
    {
        const QSignalBlocker detached(rbMarriedLastYR);
        rbMarriedLastYR->setChecked(false);
    }
    ShowMarriageNote(true);
    SetSpouseInputsEnabled(false);
    if (Blank(cedtBasic_SPOUS_IDN->Text()))
        return;
    if (ShowMsgYesNo("Hint_Main_SPOUS_DEL")) {
        RemoveSpouse();
        return;
    }
    {
        // Takes the choice back with the signals blocked. rbMarriedLastYRClick therefore does not
        // run, and the note and the inputs are restored by hand below.
        const QSignalBlocker detached(rbMarriedLastYR);
        rbMarriedLastYR->setChecked(true);
    }
    {
        const QSignalBlocker detached(rbMarriedThisYR);
        rbMarriedThisYR->setChecked(false);
    }
    // Nothing listening to the buttons heard of the change, so the group's tab stop is set to
    // match the ticked button.
    SetRadioGroupTabStop({rbMarriedLastYR, rbMarriedThisYR});
    // The note follows the choice that stands again.
    ShowMarriageNote(false);
    rbMarriedLastYR->setFocus(Qt::OtherFocusReason);
    SetSpouseInputsEnabled(true);
}

// Removes the spouse from the whole return: the records kept under the ID, the amounts, and then
// the entries on this page.
void TZVRMainBasicPage::RemoveSpouse() {
    // Takes the ID from the stored record and not from the edit, as the other records were written
    // under the stored one.
    const std::string spouse =
        dm_.mpBasic.GetRecordCount() > 0 ? Trimmed(dm_.mpBasic.GetFieldAsString("SPOUS_IDN")) : std::string();
    DeletePersonRecords(form_, spouse);
    ClearSpouseAmounts(dm_);
    for (TJDBEdit* edit : {cedtBasic_SPOUS, cedtBasic_SPOUS_IDN, cedtBasic_SPOUS_BIRTH})
        edit->SetText({});
    teSpousNM->clear();
    cbxSPOUS_BIRTH_TYPE->setCurrentIndex(0);
    // The handler is taken off while the box is unticked and put back after, so the change does
    // not count as a click by the user.
    auto handler = std::exchange(jdbcFLG_YN_SEPARATE->OnClick, nullptr);
    jdbcFLG_YN_SEPARATE->setChecked(false);
    jdbcFLG_YN_SEPARATE->OnClick = std::move(handler);
}

// Unticking empties the date as well as its two visible parts; a date left behind would still be
// stored although the return is no longer marked as a correction.
void TZVRMainBasicPage::cbUpdateClick() {
    const bool ticked = cbUpdate->isChecked();
    edtUpdateDate->setEnabled(ticked);
    plUpdateDate->setEnabled(ticked);
    if (ticked)
        return;
    edtUpdateDate->SetDateText({});
    cedtUpdateDate_M->SetText({});
    cedtUpdateDate_D->SetText({});
}

void TZVRMainBasicPage::btLawInfoClick() { ShowInfo("說明", GetMessageText("Hint_Main_IdnLawInfo")); }

// ---- the panel ----

void TZVRMainBasicPage::mpnlBasicAfterResetData() {
    FillTownList(dm_, cjdbBasic_HSN->GetCode(), cjdbBasic_TOWN);
    FillVillList(dm_, cjdbBasic_HSN->GetCode(), cjdbBasic_TOWN->GetCode(), cjdbBasic_VILL);
    FillTownList(dm_, cjdbBasic_COMU_HSN->GetCode(), cjdbBasic_COMU_TOWN);
    FillVillList(dm_, cjdbBasic_COMU_HSN->GetCode(), cjdbBasic_COMU_TOWN->GetCode(), cjdbBasic_COMU_VILL);

    TMemoryParsing& basic = dm_.mpBasic;
    // Without a basic record the office is looked up with empty codes, and without an upload
    // record PFN is empty. Reading a field is avoided in both cases.
    const bool hasRecord = basic.GetRecordCount() > 0;
    auto field = [&](const char* name) {
        return hasRecord ? Trimmed(basic.GetFieldAsString(name)) : std::string();
    };
    // The office comes from the stored codes, and this is the call that also sets the ATM code.
    ShowTaxOffice(field("HSN"), field("TOWN"), field("VILL"), true);

    TMemoryParsing& upload = dm_.mpUploadData;
    const std::string pfn = upload.GetRecordCount() > 0 ? upload.GetFieldAsString("PFN") : std::string();
    // The lock covers county, town and village of the registered address; the rule decides from
    // the program's setting and the stored PFN, and also whether the reason is shown.
    const TAddressLock lock = HouseholdAddressLock(HouseholdAddrEditable, pfn);
    for (QWidget* combo : {cjdbBasic_HSN, cjdbBasic_TOWN, cjdbBasic_VILL})
        combo->setEnabled(lock.enabled);
    labAddrLock->setVisible(lock.lockShown);
}

// Runs while the record still holds the former spouse's ID, which is the one chance to compare it
// with the new entry. An ID entered takes the other records along under the new number; an ID
// emptied deletes them and clears the spouse's amounts. After the update the former number would
// be gone.
void TZVRMainBasicPage::mpnlBasicBeforeUpdate() {
    TMemoryParsing& basic = dm_.mpBasic;
    const std::string oldSpouse =
        basic.GetRecordCount() > 0 ? Trimmed(basic.GetFieldAsString("SPOUS_IDN")) : std::string();
    const std::string newSpouse = Trimmed(cedtBasic_SPOUS_IDN->Text());
    if (!newSpouse.empty()) {
        RenamePersonRecords(form_, oldSpouse, newSpouse);
        return;
    }
    DeletePersonRecords(form_, oldSpouse);
    ClearSpouseAmounts(dm_);
}

// Runs once the panel's action has succeeded. The login name follows the stored name, the codes of
// the Unicode edits are added in a second edit of the same record, and the form is told last, when
// the record is complete.
void TZVRMainBasicPage::mpnlBasicActionSuccess(TJDBKernel* sender, TJDBStateType state) {
    TMemoryParsing& basic = dm_.mpBasic;
    if (basic.GetRecordCount() > 0) {
        if (std::string* loginName = ModeLoginName(LoginMode))
            *loginName = Trimmed(basic.GetFieldAsString("TAX_PAYER"));
        basic.Edit();
        // The code of the taxpayer's name is written in any case. For the other three it is
        // written when their edit holds text, so an empty edit leaves the stored code as it is.
        basic.SetFieldAsString("NMCODE", NameCode(teNM));
        for (auto [edit, codeField] : {std::pair{teSpousNM, "SPOUSCODE"}, std::pair{teADDR, "ADDRCODE"},
                                       std::pair{teCOMU_ADDR, "COMU_ADDRCODE"}})
            if (!edit->text().trimmed().isEmpty())
                basic.SetFieldAsString(codeField, NameCode(edit));
        basic.Post();
    }
    form_.mpnlActionSuccess(sender, static_cast<int>(state));
}

// The check over the whole page, after the checks of single fields: it looks at the names of
// taxpayer and spouse together. A pass leaves an earlier error standing.
void TZVRMainBasicPage::mpnlBasicCheckAllData(std::string& errorMsg, bool& hasError) {
    Check(errorMsg, hasError, CheckBasicPage(cedtBasic_TAX_PAYER->Text(), cedtBasic_SPOUS->Text()));
}

// The form takes ownership of the page, which refers back to that form and its data module; both
// have to outlive it.
void InstallBasicPage(TfrmZVRMain& form) { form.SetPage(pgPage0, std::make_unique<TZVRMainBasicPage>(form)); }
