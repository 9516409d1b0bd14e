/*
 * Connects the filing pages' widgets with the plain values behind them. The refund-account dialog
 * is filled from the page's edits, runs modally and writes its account back only when accepted;
 * then the page's follow-up action may run. The panel of figures is built from a fixed field list,
 * and the account editors are read into FilingPageValues for the rules. The refund widgets are
 * found by object name, so renaming one on a page cuts it off from the dialog.
 */
#include "mainwindow/ZVRFilingParts.h"

#include "exchange/ServerAddresses.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "identity/widgets/ZVRPayBackAcc.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/ZVRMainPageParts.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QEvent>
#include <QLabel>

#include <utility>

namespace {

// fromStdString decodes UTF-8, so CP950 text must be converted before it comes here.
QString Q(const std::string& text) { return QString::fromStdString(text); }

std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

} // namespace

// The figures of mpCalcAll the upper panel shows, in order.
const char* const kCalcAllFields[] = {"c1", "c2", "c3", "c4", "c5", "c6", "c11", "c7", "PayBack", "Pay"};

namespace {

// Runs a step once, when the window is first shown (inside show(), before
// any event of the window's own loop).
class TFirstShow : public QObject {
public:
    // Qt drops the filter when this object is destroyed, so the object has to live until the
    // window has been shown.
    TFirstShow(QWidget& window, std::function<void()> step) : step_(std::move(step)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // std::exchange empties step_ before the step runs, so a further show event, even one
        // caused by the step itself, does not run it again. Returning false lets the window handle
        // the event as usual.
        if (event->type() == QEvent::Show && step_)
            std::exchange(step_, nullptr)();
        return false;
    }

private:
    std::function<void()> step_;
};

// Pointers found by name; each may be null, which ShowPayBackAccountDialog checks before use.
struct TPayBackEdits {
    TJDBEdit *idn, *bankTp, *bank, *acctTp, *acctNo;
    TJDBCheckBox* consent;
};

// On the barcode page "jdbeBackBank" becomes "jdbeBackBank2". The consent box does not follow the
// suffix rule, so its full name is given for each page.
TPayBackEdits PayBackEdits(TfrmZVRMain& form, bool barcode) {
    const QString s = barcode ? QStringLiteral("2") : QString();
    auto edit = [&](const char* base) { return form.findChild<TJDBEdit*>(QLatin1String(base) + s); };
    return {edit("jdbeBackIDN"), edit("jdbeBackBankTp"), edit("jdbeBackBank"), edit("jdbeBackAccTp"),
            edit("jdbeBackAccNo"),
            form.findChild<TJDBCheckBox*>(barcode ? QStringLiteral("jdbchkREF_30MK_2D")
                                                  : QStringLiteral("jdbckREF_B_30_MK"))};
}

} // namespace

void ShowPayBackAccountDialog(TfrmZVRMain& form, bool barcode, const std::string& actionCaption,
                              const std::function<void()>& afterOk) {
    const TPayBackEdits edits = PayBackEdits(form, barcode);
    // A single missing widget ends the call without a dialog and without afterOk.
    if (!edits.idn || !edits.bankTp || !edits.bank || !edits.acctTp || !edits.acctNo || !edits.consent)
        return;
    // The values are positional and in another order than TPayBackEdits, with the code before the
    // kind and the ID near the end; two swapped texts would still compile.
    TPayBackAccount account{Trim(edits.bank->Text()),   Trim(edits.bankTp->Text()), Trim(edits.acctNo->Text()),
                            Trim(edits.acctTp->Text()), Trim(edits.idn->Text()),    edits.consent->isChecked()};
    {
        TfrmZVRPayBackAcc dialog(form.DataModule(), barcode, account, actionCaption, &form);
        // The consent goes to the page that opened the dialog, kept also when it is left.
        dialog.OnRef30Click = [consent = edits.consent](bool checked) { consent->setChecked(checked); };
        // Showing the dialog in exec triggers FormShow once. The helper is declared after the
        // dialog and so destroyed before it, which keeps the captured reference valid.
        TFirstShow formShow(dialog, [&dialog] { dialog.FormShow(); });
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Copied out here because the dialog ends with this block.
        account = dialog.Account();
    }
    edits.idn->SetText(account.idn);
    edits.bankTp->SetText(account.bankTp);
    edits.bank->SetText(account.bank);
    edits.acctTp->SetText(account.acctTp);
    edits.acctNo->SetText(account.acctNo);
    edits.consent->setChecked(account.ref30);
    // The dialog is gone before the page's action asks anything.
    if (afterOk)
        afterOk();
}

void GradBtn6Click(TfrmZVRMain& form) {
    ShowMsgInfo("注意！需先連線至網際網路，才能查詢是否完成申報。");
    form.OpenUrl(TaxWebPage("/info_ZQX_search.html?id=1#"));
}

// Places the fields three to a row, 336 apart, in rows of 28. "Pay" has index 9, so it stands at x
// 10, y 88 and its label ends at 116, within the panel's height of 118; a fifth row would not fit.
// The returned edits keep the order of kCalcAllFields.
std::vector<TJDBEdit*> BuildCalcAllFigures(TJDBMemoryParsingPanel* panel, TMemoryParsing& set,
                                           const std::string& namePrefix) {
    panel->setFixedHeight(118);
    std::vector<TJDBEdit*> edits;
    int index = 0;
    for (const char* field : kCalcAllFields) {
        const int x = 10 + (index % 3) * 336, y = 4 + (index / 3) * 28;
        const std::string name = namePrefix + field;
        std::string caption;
        // A field the set does not know leaves the label empty, while its edit is still created.
        if (TParsingField* f = set.FindField(field))
            caption = f->Def().GetDisplayLabel();
        auto* label = Place<QLabel>(panel, ("lab" + name).c_str(), {x, y, 226, 28},
                                    {.font = PageFont(12), .caption = Q(caption)});
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = Place<TJDBEdit>(panel, name.c_str(), {x + 230, y + 2, 100, 24}, {.font = PageFont(14)});
        edit->AllowUpdate = false;
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->SetIsMoney(true);
        edit->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->SetJDBDataField(field);
        edits.push_back(edit);
        ++index;
    }
    return edits;
}

// The combos supply their code and the two edits their text. Only these five values change, so the
// choices and the stored record already in values are kept.
void ReadAccountEditors(const TZVRAccountEditors& editors, FilingPageValues& values) {
    values.idn = Trim(editors.dbccUploadData_IDN->GetCode());
    values.bankTp = Trim(editors.cjdbUploadData_BANK_TP->GetCode());
    values.bank = Trim(editors.cedtUploadData_BANK->Text());
    values.acctTp = Trim(editors.cjdbUploadData_ACCT_TP->GetCode());
    values.acctNo = Trim(editors.cedtUploadData_ACCT_NO->Text());
}
