#pragma once
// The lists of persons of three special deductions (disabled persons,
// children's tuition, property-transaction losses) without a window: which
// persons a list holds, adding, changing and removing a person with the
// fields that go into mpAllDepnts, mpDepnt and mpBasic, and what closing a
// list writes into mpDeductTotal.
//
// Texts are CP950 bytes; messages are literal texts (UTF-8), empty when the
// step went ahead.
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;

enum class TSpecialList { Disab, Edu, Prop };

// What one list shows and says.
struct TSpecialListInfo {
    const char* caption;
    std::vector<const char*> headers; // two, or three with the amount
    const char* chooseMessage;        // no person chosen
    const char* blankAmountMessage;   // no amount typed (lists with amounts)
    const char* listedMessage;        // the person is already listed
    bool hasAmount;
};
const TSpecialListInfo& SpecialListInfo(TSpecialList kind);

// One listed person: name and ID (CP950) and the amount as whole units
// (empty for the disability list).
struct TSpecialRow {
    std::string name, idn, amount;
};

// The rows of the grid below its header: the listed persons, then the one
// blank row into which the next addition goes. `selected` is a row of these
// (rows().size() - 1 is the blank row).
class TSpecialListRows {
public:
    TSpecialListRows(TdmZVRMain& dm, TSpecialList kind);

    TSpecialList Kind() const { return kind_; }
    // The listed persons and the blank row.
    const std::vector<TSpecialRow>& Rows() const { return rows_; }
    int BlankRow() const { return static_cast<int>(rows_.size()) - 1; }

    // The steps of the buttons; each gives the refusal to show, empty when
    // it went ahead. `amount` is the typed text (digits; blank is 0 on a change).
    std::string Add(std::string_view idn, std::string_view amount);
    std::string Change(int selected, std::string_view idn, std::string_view amount);
    // Removes the person of a selected row; false for the blank row or none.
    bool Remove(int selected);

    // Disability: DISAB_NO and DISAB; tuition: EDU (each amount capped at
    // 25000). The first record of mpDeductTotal, posted. Property losses write
    // nothing here: the return is recomputed.
    void WriteTotals();

private:
    int RowOf(const std::string& idn) const;
    void WritePerson(const std::string& idn, std::string_view amount, bool adding);
    void ClearPerson(const std::string& idn);

    TdmZVRMain& dm_;
    TSpecialList kind_;
    std::vector<TSpecialRow> rows_;
};

// The limits of a disabled person's deduction and of a child's tuition.
inline constexpr int DisabledPersonDeduction = 128000;
inline constexpr int TuitionCapPerPerson = 25000;
