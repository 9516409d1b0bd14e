#pragma once
// The income reference lists of downloaded data: the household's
// (TQRRptDownload: notice, persons, then every income record of
// mpIncomRpt, a "查無所得" row for each person without income) and that of
// one downloaded spouse or dependant (TQRRptDepDownload: no persons band,
// no placeholder rows). Both end with the sums of the three amounts.
#include "helpers/Currency.h"
#include "printing/ReferenceListBands.h"

class TQRIncomeList : public TQRReferenceList {
public:
    int RowIndex = 0;
    Currency Sum7, Sum8, Sum9; // paid, withheld, creditable

protected:
    TQRIncomeList(TdmZVRMain& dm, bool household);

private:
    void AddNoticeBand();
    void AddHeadingBand();
    void AddIncomeRows();
    void AddTotalsBand();
    // Appends a "查無所得" record for each person without income, once.
    void AppendNoIncomeRecords();
    void StartRows();

    bool household_;
};

class TQRRptDownload : public TQRIncomeList {
public:
    explicit TQRRptDownload(TdmZVRMain& dm) : TQRIncomeList(dm, true) {}
};

class TQRRptDepDownload : public TQRIncomeList {
public:
    explicit TQRRptDepDownload(TdmZVRMain& dm) : TQRIncomeList(dm, false) {}
};

// The placeholder text of an income record for a person without income.
inline constexpr const char* NoIncomeText = "查無所得";
