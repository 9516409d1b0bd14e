/*
 * Links the income page's hooks to the dialogs that work out costs and revenues. One page button
 * serves several dialogs, and its current caption decides which one opens. Results reach the
 * page's editors in three ways: from TOTAL in the temporary record, as the text a run routine
 * returns, or through editors handed to the dialog. InstallIncomeDialogs has to run before the
 * hooks work or IncomeDialogs finds anything.
 */
#include "mainwindow/pages/income/ZVRMainIncomeDialogs.h"

#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/income/ZVRDeposit.h"
#include "mainwindow/pages/income/ZVRDrugCostIncome.h"
#include "mainwindow/pages/income/ZVRIncmCostItems.h"
#include "mainwindow/pages/income/ZVRIncomPoint.h"
#include "mainwindow/pages/income/ZVRMainIncomePage.h"
#include "mainwindow/pages/income/ZVRPropRVNUInput.h"
#include "mainwindow/pages/income/ZVRRebuyHouse.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>
#include <QRadioButton>

namespace {

// The rate of the item's code record (0 without one).
Currency CodeCostRate(TZVRMainIncomePage& page) {
    // A missing code record and a cost text that is no number both yield 0, which the dialogs
    // treat as having no rate.
    const TIncomCodeRecord* code = page.GetIncomCodeRecord();
    return code ? StrToAmountDef(code->cost, {}) : Currency();
}

// The cost editor takes TOTAL when it is above 0, else "0".
void CostFromTotal(TdmZVRMain& dm, TJDBEdit* cost) {
    TMemoryParsing& temp = dm.mpRentDeductTemp;
    Currency total;
    // An empty table leaves the total at 0, so the editor gets "0" instead of a read without a
    // record.
    if (temp.GetRecordCount() > 0) {
        temp.First();
        total = FieldAmount(temp, "TOTAL");
    }
    cost->SetText(total > Currency() ? total.ToText() : std::string("0"));
}

} // namespace

// The page owns this object, whereas the three lasting dialogs are children of the form and are
// reused at every opening. The hooks capture this object, so it must live as long as the page can
// call them.
TZVRMainIncomeDialogs::TZVRMainIncomeDialogs(TfrmZVRMain& form, TZVRMainIncomePage& page)
    : QObject(&page), form_(form), page_(page), dm_(form.DataModule()) {
    // IncomeDialogs searches by this very name, so the two texts must change together.
    setObjectName(QStringLiteral("IncomeDialogs"));
    frmZVRIncmCostItems = new TfrmZVRIncmCostItems(dm_, &form);
    frmZVRIncmCostForTrans = new TfrmZVRIncmCostForTrans(dm_, &form);
    frmDrugCostIncome = new TfrmDrugCostIncome(dm_, page.cedtIncom_RVNU_AMT, &form);
    page.OnCostItemsDialog = [this] { btnIncmCostItemsClick(); };
    page.OnDepositDialog = [this] { btnIncmDepositClick(); };
    page.On9AClick = [this] { btn9AClick(); };
    page.OnHouseLandValue = [this] { btnHouseLandValueClick(); };
    page.ShowRebuyDialog = [] { return ShowRebuyHouseDialog(); };
}

// Goes with the page, whose hooks go with it.
TZVRMainIncomeDialogs::~TZVRMainIncomeDialogs() = default;

void TZVRMainIncomeDialogs::btnIncmCostItemsClick() {
    // The captions act as keys and must match the page's button texts character for character;
    // with any other caption the click does nothing.
    const QString caption = page_.btnIncmCostItems->text();
    const QString name = page_.cjdbIncom_IDN->GetCodeName();
    // The editor delivers CP950 text, which must be converted before it can go into a Qt label.
    const QString place = Cp950ToQString(page_.cedtIncom_LOSN->Text());
    if (caption == QStringLiteral("輸入必要的損耗及費用")) {
        frmZVRIncmCostItems->labData1->setText(QStringLiteral("所得人姓名: ") + name);
        frmZVRIncmCostItems->labData2->setText(QStringLiteral("出租房屋坐落地址: ") + place);
        frmZVRIncmCostItems->exec();
        // The result of exec is not asked for: a cancel leaves the record as it was, so the cost
        // is taken from the TOTAL stored before.
        CostFromTotal(dm_, page_.cedtIncom_COST);
    } else if (caption == QStringLiteral("輸入核定點數公式")) {
        page_.cedtIncom_COST->SetText(ShowIncomPointDialog(page_.cedtIncom_COST->Text(), CodeCostRate(page_)));
    } else if (caption == QStringLiteral("輸入必要的費用及成本")) {
        frmZVRIncmCostForTrans->labData1->setText(QStringLiteral("所得人姓名: ") + name);
        frmZVRIncmCostForTrans->labData2->setText(QStringLiteral("出售房屋坐落地址: ") + place);
        // The dialog object is reused, so the lock is set anew before each opening; otherwise the
        // state of the previous item would remain.
        frmZVRIncmCostForTrans->SetLandTaxLocked(page_.rbYes->isChecked());
        frmZVRIncmCostForTrans->exec();
        CostFromTotal(dm_, page_.cedtIncom_COST);
    }
}

void TZVRMainIncomeDialogs::btnIncmDepositClick() {
    const QString caption = page_.btnIncmDeposit->text();
    const QString year = QString::number(TaxYear);
    if (caption == QStringLiteral("輸入押金") || caption == QStringLiteral("輸入典價")) {
        // One dialog class serves both the deposit and the pledge price. Only its wording depends
        // on this flag, and the year in the texts comes from TaxYear.
        const bool deposit = caption == QStringLiteral("輸入押金");
        TfrmDeposit dialog(dm_, page_.cedtIncom_RVNU_AMT, &form_);
        dialog.setWindowTitle(caption);
        dialog.Label4->setText((deposit ? QStringLiteral("租賃期間 ") : QStringLiteral("出典期間 ")) + year +
                               QStringLiteral(" 年"));
        dialog.Label10->setText(
            deposit ? QStringLiteral("（請輸入 ") + year +
                          QStringLiteral(" 年度發生租賃之期間，最早為 1 月 1 日，最晚為 12 月 31 日)")
                    : QStringLiteral("(請輸入 ") + year +
                          QStringLiteral(" 年度財產出典之期間，最早為 1 月 1 日，最晚為 12 月 31 日)"));
        dialog.Label1->setText(deposit ? QStringLiteral("押金總額") : QStringLiteral("典價總額"));
        dialog.Label5->setText(deposit ? QStringLiteral("（收入總額）") : QString());
        dialog.exec();
    } else if (caption == QStringLiteral("輸入收入細項")) {
        // On cancel the routine returns the text it was given, so the editor keeps its amount.
        page_.cedtIncom_RVNU_AMT->SetText(ShowRevenueItemsDialog(page_.cedtIncom_RVNU_AMT->Text()));
    } else if (caption == QStringLiteral("計算藥費收入")) {
        frmDrugCostIncome->exec();
    } else if (caption == QStringLiteral("計算收入總額")) {
        page_.cedtIncom_RVNU_AMT->SetText(ShowHouseShareDialog(page_.cedtIncom_RVNU_AMT->Text()));
    }
}

void TZVRMainIncomeDialogs::btn9AClick() {
    const int format = page_.GetIncomFormatNo();
    // Both conditions must hold: kind '7' with format 63 turns points mode on, while format 65, or
    // 63 under another kind, leaves it off.
    const bool points = page_.GetIncomKindChar() == '7' &&
                        ((format >= 61 && format <= 64) || format == 66 || format == 80);
    // The braces fill TPartnerTargets by position, so the order has to stay revenue, cost, income.
    ShowPartnerShareDialog(CodeCostRate(page_), points,
                           {page_.cedtIncom_RVNU_AMT, page_.cedtIncom_COST, page_.cedtIncom_INCM_AMT});
}

void TZVRMainIncomeDialogs::btnHouseLandValueClick() {
    // The dialog lives only for this call and receives the page's revenue handler as a callback,
    // so the page can recalculate without the dialog knowing it.
    TfrmZVRCurrentValue dialog(dm_, [this] { page_.cedtIncom_RVNU_AMTChange(); }, &form_);
    dialog.exec();
}

void InstallIncomeDialogs(TfrmZVRMain& form) {
    // The new object belongs to the page, which deletes it. Call this once per form: a second call
    // would build another set of dialogs and take over the hooks. A form without an income page
    // gets nothing.
    if (TZVRMainIncomePage* page = IncomePage(form))
        new TZVRMainIncomeDialogs(form, *page);
}

TZVRMainIncomeDialogs* IncomeDialogs(TfrmZVRMain& form) {
    TZVRMainIncomePage* page = IncomePage(form);
    // Gives null both when there is no page and when nothing was installed on it, so callers have
    // to test the result.
    return page ? page->findChild<TZVRMainIncomeDialogs*>(QStringLiteral("IncomeDialogs"), Qt::FindDirectChildrenOnly)
                : nullptr;
}
