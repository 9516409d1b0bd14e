#pragma once
// The rules of the income page that need no window: the code-table record
// of a kind and format, the caption table of the editors, the layout rules
// of ArrangeIncomEditors, the amounts the page works out while the user
// types, and the checks of an income item before it is stored.
//
// Texts of the editors are CP950 bytes as the bound editors hold them;
// captions, labels and messages are UTF-8. Messages and questions go
// through the message routines (UI()).
#include "helpers/Currency.h"
#include "returndata/SaleRepurchase.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;

// ---- kinds, formats and their code record ----

// First character of the kind text, '\0' when empty.
char IncomKindChar(std::string_view kindText);
// The trimmed format text as a number, 0 when it is no number.
int IncomFormatNo(std::string_view formatText);
// The format is one of a list written as in the tables: "1, 4, 24..45";
// "any" holds every format.
bool FormatInList(int format, std::string_view list);

// A copy of the code-table record of a kind (mpCodeIncom0) or of a kind and
// format (mpCodeIncom1).
struct TIncomCodeRecord {
    std::string kind;
    std::string id;      // trimmed ID; empty for a record of mpCodeIncom0
    bool hasId = false;  // the record comes from mpCodeIncom1
    std::string cost;    // trimmed COST: empty = no cost editor, 0 = entered, n = rate
    std::string withhold, withholdLim, incmSc;
    int Cost() const;
    int Withhold() const;
    int WithholdLim() const;
};

// The record of the kind and format texts: mpCodeIncom1 by KIND and ID when
// the format is not empty, else mpCodeIncom0 by KIND. It keeps the key and
// a copy of the row it found, so a later move of the tables changes nothing.
class TIncomCodeCache {
public:
    const TIncomCodeRecord* Get(TdmZVRMain& dm, const std::string& kindText, const std::string& formatText);
    void Clear() { record_.reset(); }

private:
    std::optional<TIncomCodeRecord> record_;
};

// The mpCodeIncom1 record of a kind and format, when there is one.
std::optional<TIncomCodeRecord> FindIncomFormatRecord(TdmZVRMain& dm, std::string_view kind, int format);

// ---- the caption table ----

// The editors of the caption table, in the order of its columns.
enum TIncomEditor : int { ieIDN, ieLOSN, ieBAN, ieRVNU_AMT, ieCOST, ieINCM_AMT, ieWH_TAX };
inline constexpr int IncomEditorCount = 7;
// The mpIncom field of each editor.
extern const std::array<const char*, IncomEditorCount> IncomEditorFields;

struct TIncomCaptionRow {
    char kind;
    const char* formats; // a list for FormatInList
    // One caption a column; nullptr: the editor is hidden.
    std::array<const char*, IncomEditorCount> captions;
    bool incomeReadOnly; // the income is computed
};

// Every row, kinds in table order.
extern const TIncomCaptionRow* const IncomCaptionRows;
extern const int IncomCaptionRowCount;

enum class TCaptionLookup {
    Row,      // the row applies
    HideAll,  // a kind outside the table: every editor hidden
    Unlisted, // a format the table does not name: the editors stay
};
TCaptionLookup FindIncomCaptions(char kind, int format, const TIncomCaptionRow*& row);

// ---- the layout of the page ----

struct TIncomEditorLook {
    bool shown = false;
    std::string caption;
};

// What ArrangeIncomEditors decides: every control it touches.
struct TIncomLayout {
    std::array<TIncomEditorLook, IncomEditorCount> editors;
    bool incomeReadOnly = false;
    bool revenueReadOnly = false;
    bool costReadOnly = false;
    bool mainlandNotice = false;
    bool houseLandPanel = false; // plHouseLandDivid, with the share rule
    bool costItemsShown = false;
    std::string costItemsCaption;
    bool depositShown = false;
    std::string depositCaption;
    bool btn9A = false, lb9A1 = false;
    bool seniorResDes = false, notProofCost = false;
    bool accMK = false;      // JDBChkAccMK, unchecked when shown
    bool rebuyShown = false; // jdbcRebuy
    bool reHousShown = false;
    bool labIncom76 = false;
    bool labIncom320 = false;
    std::string labIncom320Text;
    bool label138 = false;
    std::string label138Text;
    bool taxiPlace = false;     // the place becomes "個人計程車"
    bool customActions = false; // the three action buttons get the custom kind
};

struct TIncomArrangeInput {
    char kind = '\0';
    int format = 0;
    bool formatComboShown = false;
    bool formatTextEmpty = true;
    const TIncomCodeRecord* code = nullptr;
    bool rebuyChecked = false;
};

// The rules in their order; `layout` holds the editors as they are and is
// changed where a rule says.
void ArrangeIncomLayout(const TIncomArrangeInput& in, TIncomLayout& layout);
// The caption table alone (SetIncomCaptions): false for an unlisted format.
bool ApplyIncomCaptionTable(char kind, int format, TIncomLayout& layout);
// The Label138 text of two captions for a kind and format.
std::string Label138Text(char kind, int format, const std::string& placeCaption, const std::string& banCaption);
// The text of the six notice panels of mainland income, with the tax year's rate.
std::array<std::string, 6> MainlandNoticeTexts();

// ---- the amounts worked out while typing ----

struct TIncomAmountInput {
    char kind = '\0';
    int format = 0;
    const TIncomCodeRecord* code = nullptr;
    std::string revenue, cost, income; // editor texts
    bool revenueShown = false, costShown = false;
    // The share panel of (E, 6).
    bool shareAll = false, sharePart = false;
    std::string sharePercent; // cedDividPart
    bool pricesNotDivided = false; // rbNo
    Currency houseValue, landValue; // REPAIR and LANO_TAX of mpRentDeductTemp
};

struct TIncomAmountResult {
    std::optional<std::string> cost, income; // new editor texts
    std::optional<std::string> shareToTemp;  // text for COL12 of mpRentDeductTemp
    std::string errorKey;                    // a message to show
};

// cedtIncom_RVNU_AMTChange.
TIncomAmountResult IncomRevenueChanged(const TIncomAmountInput& in);
// cedtIncom_COSTChange: the cost rule.
TIncomAmountResult IncomCostRule(const TIncomAmountInput& in);

// ---- the checks ----

// What the checks read of the page.
struct TIncomCheckValues {
    std::string kind, format;       // the combos' texts
    std::string idn;                // cjdbIncom_IDN
    std::string personText;         // TntIncom_IDN (UTF-8)
    std::string place, ban;         // CP950
    std::string revenue, cost, income, whTax;
    std::array<TIncomEditorLook, IncomEditorCount> editors; // shown and captions
    bool shareEditable = false;     // cedDividPart
    std::string sharePercent;
    bool whTaxFocused = false;      // the withheld-tax editor has the focus
    bool appending = false;         // else updating the current record of mpIncom
    const TIncomCodeRecord* code = nullptr;
};

struct TIncomCheckResult {
    bool hasError = false;
    std::string errorMsg; // a key of the message list or a literal text
    bool costToZero = false; // the rental rules set the cost editor to "0"
};

// Set by the format check, read by the page check.
extern bool RentFormatSwitched;

// cjdbIncom_INCM_CODE1CheckData: `oldFormat` is the record's, `newFormat` the entered one.
TIncomCheckResult CheckIncomFormat(TdmZVRMain& dm, const TIncomCheckValues& v, const std::string& oldFormat,
                                   const std::string& newFormat);
// cedtIncom_BANCheckData, for the place or the BAN editor.
TIncomCheckResult CheckIncomPlaceAndBAN(const TIncomCheckValues& v);
// cedtIncom_WH_TAXCheckData.
TIncomCheckResult CheckIncomWithheldTax(TdmZVRMain& dm, const TIncomCheckValues& v);
// mpnlIncomCheckAllData. `warnTooMany` runs WarnTooManyIncomPersons.
TIncomCheckResult CheckIncomPage(TdmZVRMain& dm, const TIncomCheckValues& v, const std::function<void()>& warnTooMany);

// The number of distinct persons with income items; the current record stays.
int CountIncomPersons(TMemoryParsing& mpIncom);
// WarnTooManyIncomPersons without the panel: for kind "1" when the
// household has more than 9 persons and 10 or more of them have income.
void WarnTooManyIncomPersons(TdmZVRMain& dm, char kind);

// The kind's and format's document hint key of the page check, empty for none.
std::string IncomDocumentHint(char kind, int format);

// ---- the record actions ----

// A house sale: (9, 1, 5, 17, 18, 24..45, 47..89) or (E, 6).
bool IsHouseSaleCode(char kind, int format);
// The Seqno of the service item of a drug-cost item: "9" and the last three
// digits of the item's number ("12" gives "9012", "1234" gives "9234").
std::string IncomServiceSeqno(std::string_view seqno);
// The number of the next item the user enters: from last + 1 up, the first
// that no item holds; for a drug-cost item also one whose service number no
// item holds, so two drug items never share one service item.
int NextIncomSeqno(TMemoryParsing& incom, int last, bool drugItem);

// The mpIncom item of that kind, format and Seqno becomes current; false
// when there is none.
bool LocateIncomItem(TMemoryParsing& incom, std::string_view kind, std::string_view format, std::string_view seqno);
// Deletes that item when there is one.
bool DeleteIncomItem(TMemoryParsing& incom, std::string_view kind, std::string_view format, std::string_view seqno);

// What the service item takes over from its drug-cost item (CP950).
struct TServiceItemSource {
    std::string idn, losn, ban, rank;
};
// Appends the (7, 73) service item of that income with the code table's
// cost rate. A failure drops the half-written record and propagates.
void AppendServiceItem(TdmZVRMain& dm, const TServiceItemSource& source, Currency income, std::string_view seqno);

// RebuyData of the current mpRehouse record, with that Seqno.
std::string RebuyDataOfRehouse(const TMemoryParsing& rehouse, std::string_view seqno);
// Writes the pieces of RebuyData into the sale item's mpRehouse record,
// made when there is none. A failure drops the half-written record and
// propagates.
void StoreRehouseRecord(TMemoryParsing& rehouse, std::string_view rebuyData, std::string_view imcomSeqno);
