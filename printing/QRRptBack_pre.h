#pragma once
// TQRRptBack_pre: the trial-computation sheet "檢核用計算表", the receipt's
// content before any filing: identity and addresses, the computation block
// of the chosen way, persons, income, deductions, basic tax and a reduced
// payment table, under a notice that the sheet is for checking only.
#include "printing/ReceiptFamily.h"

#include <functional>

class TQRRptBack_pre : public TQRReceiptFamily {
public:
    explicit TQRRptBack_pre(TdmZVRMain& dm);

private:
    void AddPageHeader();
    void AddPaymentBand();
};

// The notice under the sheet's titles for the login mode.
std::string TrialSheetNotice(int loginMode);

// The builder of the trial sheet: a new sheet with its own record sets
// open and the notices of the income panel suspended (suspend/resume); a
// counting pass sets ReportPageTotal; then, with MakePDF, the sheet is saved
// as a PDF named "105年度-" + ownerName + "-計算表.pdf" under the password
// the user settles, else it opens in the preview. A failure logs
// "測試收執聯產生失敗" and shows "Error_Print_CanNotCreateBakReport"; the
// notices are resumed and the record sets closed in every case.
void MakeTrialSheet(TdmZVRMain& dm, const std::string& ownerName, const std::function<void()>& suspend,
                    const std::function<void()>& resume);
