#pragma once
// The statement of supporting documents "應檢送各項證明文件單據申報表":
// section by section the rows of the documents list mpReport (grouped by
// their section code in the order of the sections, each group in record
// order), the documents each needs, the deduction totals, and the persons
// of the return.
#include "helpers/Currency.h"
#include "printing/DocListRows.h"
#include "printing/QuickRep.h"

#include <array>
#include <map>
#include <string>
#include <vector>

class TdmZVRMain;

class TQRRptList : public TQuickRep {
public:
    explicit TQRRptList(TdmZVRMain& dm);

    bool DeductTotalsShown = false;
    Currency DeductActualSum, DeductAllowedSum;

    // Ends a run (also called by the upload after its counting pass).
    void QuickRepAfterPrint();

private:
    // The persons list walks the taxpayer, the spouse, then the dependants.
    enum class TPersonStep { Taxpayer, Spouse, Dependants };

    void QRRptListBeforePrint();
    void BuildPageHeader();
    void AddSection(const TDocListSection& section);
    void FillDeductionRow(bool& print);
    void AddDeductionTotals();
    void AddPersons();
    void FillPersonRow();

    TdmZVRMain& dm_;
    std::array<std::string, 4> unitInfo_;
    TDocListGroups groups_;
    TPersonStep personStep_ = TPersonStep::Taxpayer;
    int dependant_ = 0;
    // Items of the rows the handlers fill.
    std::map<std::string, TQRLabel*> labels_;
    std::map<std::string, TQRImage*> images_;
};
