#pragma once
// The rules of the basic-tax income page apart from its widgets: which
// editors a kind, category and item show with which captions, the amounts
// derived from revenue and cost, the field and record checks, the memo
// corrections after an action and the texts of the grid.
//
// Editor and record texts are CP950 bytes; captions and messages UTF-8.
#include <optional>
#include <string>
#include <string_view>

class TdmZVRMain;
class TMemoryParsing;

// Which memo editor MEMO is bound to.
enum class TBasicMemoKind { None, Radio, Text, Loss, Date };

// The editors of one case of the layout table; an empty caption hides the
// editor and its caption panel.
struct TBasicIncomLayout {
    std::string category; // caption of the category (also the field's display label)
    std::string person, number, name, revenue, cost, income, memo;
    bool costReadOnly = false;
    bool incomeReadOnly = false;
    TBasicMemoKind memoKind = TBasicMemoKind::None;
    bool memoReadOnly = false;   // the loss amount is computed
    bool actionsOff = false;     // kind 3, categories 1 to 3: kept on the deduction page
    bool lossNotes = false;      // kind 5: the notes on earlier losses, digits only
    bool overseasNote = false;   // kind 6, category 12: labBasicIncom4
    std::string note;            // text of labBasicIncom (shown when not empty)
};

// The layout of kind, category and item; `itemRatio` is the COST of the
// item's code row when there is one: above 0 it fixes the cost (read-only),
// otherwise the cost is the user's.
TBasicIncomLayout BasicIncomLayout(std::string_view kind, int category, std::string_view item,
                                   std::optional<int> itemRatio);
// A category text as a number, 0 when it is none.
int BasicIncomCategory(std::string_view text);

// The code-table ratios of a case: the category's COST (0 without a row) and
// the item's COST when the item has a row.
int BasicIncomCategoryRatio(TdmZVRMain& dm, std::string_view kind, std::string_view category);
std::optional<int> BasicIncomItemRatio(TdmZVRMain& dm, std::string_view kind, std::string_view category,
                                       std::string_view item);

// The amount editors.
struct TBasicIncomAmounts {
    std::string revenue, cost, income, loss;
    bool lossShown = false;
};
enum class TBasicAmountSender { Revenue, Cost };
// Revenue or cost changed: the derived amounts of the kind.
void BasicIncomAmountsChanged(TBasicIncomAmounts& amounts, TBasicAmountSender sender, std::string_view kind,
                              int category, int categoryRatio, std::optional<int> itemRatio);

// The name and number check. With the number hidden the name is required;
// with it shown one of the two is, and a number must pass the check.
std::optional<std::string> CheckBasicIncomName(bool numberShown, std::string_view name, std::string_view number,
                                               const std::string& nameCaption, const std::string& numberCaption);
// Choosing kind 5 for a record of another kind while a kind-5 record exists.
std::optional<std::string> CheckBasicIncomKind(TMemoryParsing& basicIncom, std::string_view newKind,
                                               std::string_view oldKind);

// What the whole-record check reads.
struct TBasicIncomRecord {
    bool personShown = false;
    std::string person;         // text of the Unicode person list (UTF-8)
    std::string personCaption;
    std::string kind;
    int category = 0;
    std::string income;
    std::string incomeCaption;
    bool radioChosen = false;   // one of the two cost methods
    std::string dateText;       // the date memo (kind 4)
    std::string revenue, cost;
    bool appending = false;
};
// In the order of the rules; the first refusal ends them. Information
// messages and the kind-4 question are shown through the message routines.
std::optional<std::string> CheckBasicIncomRecord(TdmZVRMain& dm, const TBasicIncomRecord& record);

// After an append or update: the stored record's MEMO corrections, posted.
void CorrectBasicIncomMemo(TMemoryParsing& basicIncom);

// The memo column of the grid.
std::string BasicIncomMemoText(const std::string& memo);
