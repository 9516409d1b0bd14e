/*
 * Builds and runs the deduction totals page: one row per deduction kind with an amount and an
 * explanation button, then a grand total. Amounts come from the panel's data fields on a reset,
 * which also refreshes the first caption, the loss editor and the red note. The total is summed
 * from the texts the editors show. The list buttons hand a refresh callback to hooks, so an edited
 * list flows back through a panel reset and a new sum. The widgets must be built before events are
 * bound, since binding dereferences them.
 */
#include "mainwindow/pages/deductions/ZVRDeductTotalPage.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/pages/deductions/ZVRDeductExplain.h"
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>
#include <QPlainTextEdit>

namespace {

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QFont PageFont(int pixels = 13) { return ProgramFontPixels(QStringLiteral("新細明體"), pixels); }

} // namespace

// Build fills the widget pointers that BindEvents dereferences, so the order is fixed.
TDeductTotalPage::TDeductTotalPage(TfrmZVRMain& form, TdmZVRMain& dm) : form_(form), dm_(dm) {
    Build();
    BindEvents();
}

// Rows are 40 pixels apart from y 20, so row 5 (EDU) sits at 220. The list buttons, the head count
// and Label21 repeat this formula with fixed row numbers; moving a row in the table means changing
// those numbers too.
void TDeductTotalPage::Build() {
    QWidget* p = form_.mpnlDeductTotal;
    struct TLine {
        const char* caption;
        const char* field;
        TJDBEdit** edit;
        TGradBtn** info;
        const char* infoName;
    };
    // Each row holds the addresses of the member pointers to fill. The first caption is empty
    // because each panel reset sets it, and the total row has null info pointers since it has no
    // explanation button.
    const TLine lines[] = {
        {"", "COMMON", &cedtDeductTotal_COMMON, &btnCommonInfo, "btnCommonInfo"},
        {"薪資所得特別扣除額：", "INCOM", &cedtDeductTotal_INCOM, &btnIncomInfo, "btnIncomInfo"},
        {"財產交易損失扣除額：", "PROP", &cedtDeductTotal_PROP, &btnPropInfo, "btnPropInfo"},
        {"儲蓄投資特別扣除額：", "SAVING", &cedtDeductTotal_SAVING, &btnSavingInfo, "btnSavingInfo"},
        {"身心障礙特別扣除額：", "DISAB", &cedtDeductTotal_DISAB, &btnDisabInfo, "btnDisabInfo"},
        {"教育學費特別扣除額：", "EDU", &cedtDeductTotal_EDU, &btnEduInfo, "btnEduInfo"},
        {"幼兒學前特別扣除額：", "CHILD_DED", &cedtDeductTotal_CHILD_DED, &btChildDedInfo, "btChildDedInfo"},
        {"扣除額合計：", "TOTAL", &cedtDeductTotal_TOTAL, nullptr, nullptr},
    };
    // One counter numbers the tab order in creation order. The loop uses 0 to 14 (seven rows with
    // two stops, then the total), so the head count gets 15 although it stands in row 4.
    int tab = 0;
    for (size_t i = 0; i < std::size(lines); ++i) {
        const TLine& line = lines[i];
        const int y = 20 + static_cast<int>(i) * 40;
        const std::string labelName = std::string("labDeductTotal_") + line.field;
        QLabel* label = Place<QLabel>(p, i == 0 ? "labFee1" : labelName.c_str(), {40, y, 230, 24},
                                      {.font = PageFont(), .caption = Q(line.caption)});
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Kept as a member because its caption changes on each reset and it can take the focus.
        if (i == 0)
            labFee1 = label;
        const std::string name = std::string("cedtDeductTotal_") + line.field;
        // The string_view makes this compare text; two plain char pointers would compare
        // addresses. The disability amount moves from 276 to 380 to leave room for the head count
        // before it.
        const int x = line.field == std::string_view("DISAB") ? 380 : 276;
        TJDBEdit* edit =
            Place<TJDBEdit>(p, name.c_str(), {x, y, 130, 24}, {.font = PageFont(), .tab = tab++});
        edit->SetJDBDataField(line.field);
        edit->SetIsMoney(true);
        // All eight amounts start read-only; of the editors built here only the head count starts
        // open to typing.
        edit->setReadOnly(true);
        *line.edit = edit;
        if (line.info) {
            *line.info =
                Place<TGradBtn>(p, line.infoName, {x + 136, y, 44, 24},
                                {.font = PageFont(12), .caption = QStringLiteral("說明"), .tab = tab++});
            (*line.info)->setToolTip(QStringLiteral("明細"));
            // Each line's button is named by its line (the first line's caption changes).
            const QString lineName =
                i == 0 ? QStringLiteral("一般扣除額") : Q(line.caption).remove(QChar(u'：'));
            (*line.info)->setAccessibleName(lineName + QStringLiteral(" 說明"));
        }
    }
    // The disability line: "共" count "人" before the amount.
    const int disabY = 20 + 4 * 40;
    Place<QLabel>(p, "labDisabCount1", {276, disabY, 20, 24},
                  {.font = PageFont(), .caption = QStringLiteral("共")});
    cedtDeductTotal_DISAB_NO = Place<TJDBEdit>(p, "cedtDeductTotal_DISAB_NO", {298, disabY, 50, 24},
                                               {.font = PageFont(), .tab = tab++});
    cedtDeductTotal_DISAB_NO->SetAutoSetFormat(false);
    cedtDeductTotal_DISAB_NO->SetJDBDataField("DISAB_NO");
    cedtDeductTotal_DISAB_NO->SetMaxLength(3);
    cedtDeductTotal_DISAB_NO->SetValidTextType({ceftNumber});
    cedtDeductTotal_DISAB_NO->SetAlignment(Qt::AlignRight);
    Place<QLabel>(p, "labDisabCount2", {352, disabY, 20, 24},
                  {.font = PageFont(), .caption = QStringLiteral("人")});
    // Places a button right of the row's explanation button: 186 is the 130 wide amount, a 6 gap,
    // the 44 wide button and another 6. In row 4 that gives x 566, elsewhere 462.
    auto listButton = [&](const char* name, int line, const char* caption) {
        const int y = 20 + line * 40;
        const int x = line == 4 ? 380 + 186 : 276 + 186;
        return Place<TGradBtn>(p, name, {x, y, 220, 24},
                               {.font = PageFont(12), .caption = Q(caption), .tab = tab++});
    };
    btnSelectProp = listButton("btnSelectProp", 2, "增修財產交易損失明細資料");
    btnSelectDisab = listButton("btnSelectDisab", 4, "增刪身心障礙人士資料");
    btnSelectEdu = listButton("btnSelectEdu", 5, "增修教育學費明細資料");
    Label21 = Place<QLabel>(p, "Label21", {462, 20 + 6 * 40, 300, 24},
                            {.font = PageFont(), .caption = QStringLiteral("本案不適用幼兒學前特別扣除額")});
    Label21->setStyleSheet(QStringLiteral("color: red;"));
    Label21->hide();
    // Hidden until a panel reset finds a note to show.
    mmFlgDeduct =
        Place<QPlainTextEdit>(p, "mmFlgDeduct", {40, 350, 560, 48}, {.font = PageFont(), .tab = tab++});
    mmFlgDeduct->setReadOnly(true);
    mmFlgDeduct->setStyleSheet(QStringLiteral("color: red;"));
    mmFlgDeduct->hide();
    Label64 = Place<QLabel>(p, "Label64", {40, 404, 700, 60}, {.font = PageFont(12)});
    Label64->setWordWrap(true);
    Label64->hide();
}

// The handlers capture this page, while the click connections end with the panel, so the page must
// stay alive as long as the panel can send clicks.
void TDeductTotalPage::BindEvents() {
    QObject* context = form_.mpnlDeductTotal;
    form_.mpnlDeductTotal->AfterResetData = [this](TJDBKernel*) { mpnlDeductTotalAfterResetData(); };
    for (TJDBEdit* edit : {cedtDeductTotal_PROP, cedtDeductTotal_EDU, cedtDeductTotal_CHILD_DED})
        edit->OnChange = [this](TJDBEdit*) { cedtDeductTotalChange(); };
    // On failure the corrected value replaces the typed text along with the error. A passing value
    // leaves the error arguments untouched.
    cedtDeductTotal_EDU->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                              const std::string& value, std::string& error, bool& failed) {
        const TTotalCheck check = CheckTuition(dm_.calcState.StudentCount, value);
        if (!check.failed)
            return;
        failed = true;
        error = check.error;
        cedtDeductTotal_EDU->SetText(check.corrected);
    };
    cedtDeductTotal_DISAB_NO->OnCheckData = [this](QWidget*, const std::string&, const std::string&,
                                                   const std::string& value, std::string& error,
                                                   bool& failed) {
        const TTotalCheck check = CheckDisabilityCount(dm_, value);
        failed = check.failed;
        error = check.error;
    };
    auto connect = [context](TGradBtn* button, auto handler) {
        QObject::connect(button, &QAbstractButton::clicked, context, GuardedHandler(handler));
    };
    connect(btnSelectDisab, [this] { btnSelectDisabClick(); });
    connect(btnSelectEdu, [this] { btnSelectEduClick(); });
    connect(btnSelectProp, [this] { btnSelectPropClick(); });
    connect(btnCommonInfo, [this] { btnCommonInfoClick(); });
    connect(btnIncomInfo, [this] { btnIncomInfoClick(); });
    connect(btnPropInfo, [this] { btnPropInfoClick(); });
    connect(btnSavingInfo, [this] { btnSavingInfoClick(); });
    connect(btnDisabInfo, [this] { btnDisabInfoClick(); });
    connect(btnEduInfo, [this] { btnEduInfoClick(); });
    connect(btChildDedInfo, [this] { btChildDedInfoClick(); });
}

// For accessible use the focus starts at the first caption; otherwise at the first editor that can
// be typed in, with the head count as fallback.
void TDeductTotalPage::Focus(bool accessible) {
    if (accessible) {
        // A QLabel is not reached by Tab or click by default. The policy stays changed after this
        // call.
        labFee1->setFocusPolicy(Qt::StrongFocus);
        labFee1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // isVisibleTo asks whether the editor would show once the form does, so it also works before
    // the form is on screen.
    for (TJDBEdit* edit : {cedtDeductTotal_PROP, cedtDeductTotal_EDU})
        if (!edit->isReadOnly() && edit->isEnabled() && edit->isVisibleTo(&form_)) {
            edit->setFocus(Qt::OtherFocusReason);
            return;
        }
    cedtDeductTotal_DISAB_NO->setFocus(Qt::OtherFocusReason);
}

void TDeductTotalPage::mpnlDeductTotalAfterResetData() {
    cedtDeductTotal_PROP->setReadOnly(true);
    cedtDeductTotal_PROP->setStyleSheet(QStringLiteral("background-color: aqua;"));
    btnSelectProp->show();
    labFee1->setText(Q(CommonDeductionCaption(dm_)));
    // Without a note the box is hidden and its old text cleared.
    const std::optional<std::string> note = StandardDeductionNote(dm_);
    mmFlgDeduct->setVisible(note.has_value());
    mmFlgDeduct->setPlainText(Q(note.value_or(std::string())));
}

// Setting the total cannot call this again, as its editor gets no change handler here.
void TDeductTotalPage::cedtDeductTotalChange() {
    // The values are positional, so their order must follow the fields of TDeductTotalTexts. The
    // head count is not an amount and stays out.
    TDeductTotalTexts texts{cedtDeductTotal_COMMON->Text(),   cedtDeductTotal_INCOM->Text(),
                            cedtDeductTotal_PROP->Text(),     cedtDeductTotal_SAVING->Text(),
                            cedtDeductTotal_DISAB->Text(),    cedtDeductTotal_EDU->Text(),
                            cedtDeductTotal_CHILD_DED->Text()};
    cedtDeductTotal_TOTAL->SetText(DeductTotalSum(texts));
}

// The sum is called explicitly because only three editors have a change handler; a reset that
// alters just the salary or disability amount would otherwise leave the old total.
void TDeductTotalPage::Refresh() {
    form_.mpnlDeductTotal->ResetData();
    cedtDeductTotalChange();
}

// The panel's record is updated before the list opens, because the later refresh resets the panel.
// With no hook set, the click only updates the record.
void TDeductTotalPage::btnSelectDisabClick() {
    form_.mpnlDeductTotal->UpdateRecord();
    if (DeductPageHooks().ShowSelectDisab)
        DeductPageHooks().ShowSelectDisab([this] { Refresh(); });
}

void TDeductTotalPage::btnSelectEduClick() {
    form_.mpnlDeductTotal->UpdateRecord();
    if (DeductPageHooks().ShowSelectEdu)
        DeductPageHooks().ShowSelectEdu([this] { Refresh(); });
}

void TDeductTotalPage::btnSelectPropClick() {
    if (DeductPageHooks().ShowSelectProp)
        DeductPageHooks().ShowSelectProp([this] { Refresh(); });
}

void TDeductTotalPage::ShowExplanation(const std::string& text) { ShowInfo("試算資訊", text); }

void TDeductTotalPage::btnCommonInfoClick() { ShowExplanation(CommonDeductionExplanation(dm_)); }

void TDeductTotalPage::btnIncomInfoClick() { ShowExplanation(SalaryDeductionExplanation(dm_)); }

// Takes the amount as the editor shows it.
void TDeductTotalPage::btnPropInfoClick() {
    ShowExplanation(PropertyLossExplanation(dm_, cedtDeductTotal_PROP->Text()));
}

// Notifications of the income panel are off only while the text is built. They are turned on again
// on both paths, before the message is shown or the exception passes on.
void TDeductTotalPage::btnSavingInfoClick() {
    std::string text;
    form_.mpnlIncom->DBDisableNotify();
    try {
        text = SavingDeductionExplanation(dm_);
    } catch (...) {
        form_.mpnlIncom->DBEnableNotify();
        throw;
    }
    form_.mpnlIncom->DBEnableNotify();
    ShowExplanation(text);
}

void TDeductTotalPage::btnDisabInfoClick() { ShowExplanation(DisabilityExplanation()); }

void TDeductTotalPage::btnEduInfoClick() { ShowExplanation(TuitionExplanation()); }

void TDeductTotalPage::btChildDedInfoClick() { ShowExplanation(PreschoolExplanation()); }

// The form takes ownership of the page.
void InstallDeductTotalPage(TfrmZVRMain& form, TdmZVRMain& dm) {
    form.SetPage(pgPage4, std::make_unique<TDeductTotalPage>(form, dm));
}

// Gives null when the form has no such page or one of another type, so callers must check.
TDeductTotalPage* DeductTotalPageOf(TfrmZVRMain& form) {
    return dynamic_cast<TDeductTotalPage*>(form.PageSteps(pgPage4));
}
