#pragma once
// The deduction reference lists of downloaded data: the household's
// (TQRRptDownload2, over mpInsure, mpDeb, mpEdu, mpDonate, mpMedici,
// mpDisast and mpDisabl, with the persons of the return) and that of one
// downloaded spouse or dependant (TQRRptDepDownload2, over the sets with
// the suffix 1). Each section is a heading band and a band repeated once a
// record; donations and medical costs close each person's rows with a
// "個人小計" row; the heading of the next section prints a section's total.
//
// A record whose text field says "查無資料" prints as a row that nothing
// was found. The household list leaves those records in the sets; the
// writer of its kept copy removes them afterwards
// (DeleteDownloadPlaceholders), so both passes print the same pages.
#include "helpers/Currency.h"
#include "printing/ReferenceListBands.h"

#include <array>
#include <optional>
#include <vector>

inline constexpr const char* NoDataText = "查無資料";

class TQRDeductionList : public TQRReferenceList {
public:
    // Totals of the sections, as the heading bands print them.
    Currency HealthInsuranceTotal, OtherInsuranceTotal, DonationTotal, MedicalTotal, DisasterTotal;

protected:
    TQRDeductionList(TdmZVRMain& dm, bool household);

private:
    // The record sets of the list.
    struct TSets {
        TMemoryParsing *insure, *deb, *edu, *donate, *medici, *disast, *disabl;
    };
    // A section's columns: heading texts over cells; a cell is a text, a
    // name picture or an amount.
    enum class TCellKind { Text, Name, Amount };
    struct TCellSpec {
        const char* name;
        double x, width;
        TCellKind kind;
    };
    struct THeadingSpec {
        const char* text;
        double x, width;
    };
    struct TRowCells {
        std::vector<TQRLabel*> labels; // by cell, null for a name cell
        std::vector<TQRImage*> names;  // by cell, null for a text cell
        void Clear();
        void Set(size_t cell, const std::string& utf8) { labels[cell]->Caption = utf8; }
    };
    // The state of a section with "個人小計" rows.
    struct TSubtotals {
        std::string person;
        Currency subtotal;
        bool started = false;
        bool lastDue = false;
    };

    void AddNoticeBand();
    // A total of the section before, on the first line of a heading band.
    struct TTotalLine {
        std::string caption;
        Currency TQRDeductionList::*total;
        double amountX;
    };
    TQRBand& AddHeading(const std::string& name, const std::string& caption, const std::vector<THeadingSpec>& headings,
                        int& counter, const std::optional<TTotalLine>& total = std::nullopt);
    void AddHeadingsTo(TQRBand& band, double top, const std::string& caption,
                       const std::vector<THeadingSpec>& headings);
    TRowCells AddCells(TQRBand& band, const std::vector<TCellSpec>& cells);
    // A total line at the top of a heading band.
    void AddTotalLine(TQRBand& band, const std::string& caption, Currency TQRDeductionList::*total, double amountX);

    void AddInsurance();
    void AddHomeLoans();
    void AddTuition();
    void AddDonations();
    void AddMedical();
    void AddDisasters();
    void AddDisability();
    void AddClosingBands();
    // Rows that end with a "個人小計" row a person (the person's field), the
    // subtotal in the amount cell; fillRow fills a record's own row.
    static void SubtotalRows(TQRBand& band, TMemoryParsing& set, int& counter, TSubtotals& state,
                             const char* personField, TRowCells cells, size_t amountCell,
                             std::function<void(TRowCells& cells)> fillRow);
    static std::vector<THeadingSpec> InsuranceHeadings();
    void ResetAll();
    static bool IsPlaceholder(TMemoryParsing& set, const char* field);

    bool household_;
    TSets sets_;
    std::array<int, 8> counters_{};
    TSubtotals donations_, medical_;
};

class TQRRptDownload2 : public TQRDeductionList {
public:
    explicit TQRRptDownload2(TdmZVRMain& dm) : TQRDeductionList(dm, true) {}
};

class TQRRptDepDownload2 : public TQRDeductionList {
public:
    explicit TQRRptDepDownload2(TdmZVRMain& dm) : TQRDeductionList(dm, false) {}
};

// Deletes the "查無資料" records of the household's seven downloaded
// deduction sets, so that they do not enter the return.
void DeleteDownloadPlaceholders(TdmZVRMain& dm);
