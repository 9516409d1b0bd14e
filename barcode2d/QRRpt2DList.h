#pragma once
// The documents list of the barcode return set "應檢送各項證明文件單據申報表":
// the memo QRMemo1 with the printed record text for the tax office's own
// entry, then group by group the rows of the documents list mpReport
// (separation, exemptions, income, deductions with their totals, credits,
// basic tax, general payment) with the documents each needs.
#include "helpers/Currency.h"
#include "printing/DocListRows.h"
#include "printing/QuickRep.h"
#include "returndata/CalcLookups.h"

#include <map>
#include <string>

class TdmZVRMain;

class TQRRpt2DList : public TQuickRep {
public:
    explicit TQRRpt2DList(TdmZVRMain& dm);

    TQRMemo* QRMemo1 = nullptr;

    bool DeductRowsPrinted = false;
    Currency DeductActualSum, DeductAllowedSum;

    void QuickRepBeforePrint();

private:
    void BuildPageHeader();
    void AddGroup(const TDocListSection& group);
    void FillDeductionRow(TQRBand& band);
    void AddDeductionTotal();

    TdmZVRMain& dm_;
    TUnitArray unit_{};
    TDocListGroups groups_;
    std::map<std::string, TQRLabel*> labels_;
    TQRImage* ImgD1 = nullptr;
};
