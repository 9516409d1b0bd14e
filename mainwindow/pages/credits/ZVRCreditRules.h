#pragma once
// The rules of the three credit pages (investment, house repurchase,
// mainland-area tax), apart from their widgets: the amounts the editors
// derive from each other, the field and record checks, and which action
// buttons the repurchase page offers. The pages read their editors into the
// structs below, call the rules and show the result.
//
// Editor texts are CP950 bytes as the bound editors hold them; the returned
// refusals are message keys or texts, as the panels show them.
#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;

// ---- investment ----

// The year of a year text: its first three characters as a number, 0 when
// they are no number.
int InvestYear(std::string_view dateText);

// The amount editors of the investment page.
struct TInvestAmounts {
    std::string T_CTX;      // creditable
    std::string PREV_CTX;   // used in earlier years
    std::string UN_CTX;     // not yet used
    std::string ZSY_CTX;    // this year's credit
    bool prevLocked = false; // the earlier credit is read-only (year 105)
};

// The year changed: this year's credit follows the not-yet-used credit for
// years after the five-year limit, and the earlier credit is "0" and locked
// for the tax year itself, empty and open otherwise.
void InvestYearChanged(TInvestAmounts& amounts, int year);
// The creditable amount changed: the earlier credit is at most it.
void InvestCreditableChanged(TInvestAmounts& amounts, int year);
// The earlier credit changed: not yet used = creditable - earlier (at least 0).
void InvestPrevChanged(TInvestAmounts& amounts, int year);

// The year check: a refusal, or none; `notice` receives the information
// message shown for a year past the five-year limit (the year is accepted).
std::optional<std::string> CheckInvestYear(int year, std::string& notice);
// The earlier credit is not above the creditable amount.
std::optional<std::string> CheckInvestPrev(const TInvestAmounts& amounts);
// This year's credit is not above the not-yet-used credit.
std::optional<std::string> CheckInvestThisYear(const TInvestAmounts& amounts);

// The key of an investment record: person, business number, approval number.
struct TInvestKey {
    std::string IDN, BAN, DOCU_NO;
};
// Some record of mpInvest has that key; the current record does not move.
bool InvestRecordExists(TMemoryParsing& invest, const TInvestKey& key);
// The business-number check: a changed number that makes the key of another
// record is refused; so is a number that fails the business-number check.
std::optional<std::string> CheckInvestBAN(TMemoryParsing& invest, const TInvestKey& key,
                                          std::string_view oldBAN);
// The approval-number check: a changed number that makes an existing key.
std::optional<std::string> CheckInvestDocuNo(TMemoryParsing& invest, const TInvestKey& key,
                                             std::string_view oldDocuNo);

// What the whole-record check of the investment page reads.
struct TInvestRecord {
    bool personChosen = false;
    TInvestKey key;
    int year = 0;
    bool strategicYes = false; // "是"
    bool strategicNo = false;  // "否"
    bool appending = false;
};
struct TInvestRecordResult {
    std::optional<std::string> error; // the last refusal
    bool clearStrategicYes = false;   // "是" is taken back
};
TInvestRecordResult CheckInvestRecord(TMemoryParsing& invest, const TInvestRecord& record);

// ---- house repurchase ----

// What the repurchase record check reads: the two prices and dates.
struct TRehouseRecord {
    std::string SALE_PRICE, REBUY_PRICE;
    std::string SALE_YR, REBUY_YR; // YYYMMDD
};
// The four rules; the last failing one is reported.
std::optional<std::string> CheckRehouseRecord(TdmZVRMain& dm, const TRehouseRecord& record);
// The income items hold a property-transaction item (kinds 9, E, F, G); no
// record set moves.
bool HasPropertyTransactionIncome(TdmZVRMain& dm);

// Which action buttons of the repurchase page keep their action.
struct TRehouseButtons {
    bool append = true, update = true, del = true;
};
// Records sold in the tax year and records made from an income item are
// kept on the income page.
TRehouseButtons RehouseButtonRule(std::string_view saleDateText, std::string_view sequenceText);

// One earlier year of the summary panel: tax with and without the gain.
struct TRehouseYearAmounts {
    std::string withGain, withoutGain;
};
// Creditable = with - without, as plain digits.
std::string RehouseCreditable(const TRehouseYearAmounts& amounts);
// The tax without the gain is not above the tax with it.
std::optional<std::string> CheckRehouseYearTax(const TRehouseYearAmounts& amounts);
// The summary check of one earlier year ("104", "103"): a creditable amount
// needs a repurchase record sold that year, and such a record needs one.
// `focusWithGain` is set when the second rule refuses.
std::optional<std::string> CheckRehouseSumYear(TdmZVRMain& dm, std::string_view year,
                                               std::string_view creditable, bool& focusWithGain);

// ---- mainland ----

struct TMainlandAmounts {
    std::string A, B, C, D, E, F;
};
// D = B - C.
void MainlandTaxChanged(TMainlandAmounts& amounts);
// F from A, D and E; true when the zero-income notice is due.
bool MainlandCreditChanged(TMainlandAmounts& amounts);
// C is not above B.
std::optional<std::string> CheckMainlandC(const TMainlandAmounts& amounts);
