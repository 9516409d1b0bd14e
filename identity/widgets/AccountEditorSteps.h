#pragma once
// The steps that the refund-account dialog and the filing pages' account
// editors take alike on their institution and account controls: the
// captions of a kind, the post office's account types, the look-up of a
// code, the report of a code that is in no table and the take-over of a
// picked institution.
#include "identity/widgets/BankAccountRules.h"

#include <functional>
#include <optional>
#include <string>

class QLabel;
class TJDBCodeComboBox;
class TJDBEdit;
class TdmZVRMain;

// The controls of one group, as both forms name them.
struct TAccountControls {
    TJDBCodeComboBox* kind;        // cjdbUploadData_BANK_TP
    TJDBEdit* code;                // cedtUploadData_BANK
    TJDBEdit* name;                // cedtUploadData_Null
    TJDBCodeComboBox* accountType; // cjdbUploadData_ACCT_TP
    QLabel* unconnected;           // labUnconnectedBank
};

// The code's caption and the hint on the account's length by kind: the
// post office's "郵局局號" without the hint, else "金融機構代號" with it.
void ShowKindCaptions(QLabel* labBankNo, QLabel* labMsg, QLabel* labMsg4, const std::string& kind);
// The account types of the kind: the post office's "H" and "J", else none.
void SetAccountTypes(TJDBCodeComboBox* accountType, const std::string& kind);

// Looks kind and code up and shows the institution's name (empty when
// none); `bankNotFound` tells whether it was found.
std::optional<TBankEntry> ShowLookedUpBank(TdmZVRMain& dm, const TAccountControls& controls,
                                           const std::string& kind, const std::string& code, bool& bankNotFound);

// The start of every change of the code: the unconnected hint hidden and a
// transfer account's type dropped once the code is no longer the post
// office's transfer code.
void StartCodeChange(const TAccountControls& controls);

// A code that is in no table, on leaving it: under a refund it is refused
// and emptied; otherwise the user is told, unless it is the post office's
// transfer code.
void ReportUnknownCode(const TAccountControls& controls, bool refundDue, const std::string& code);

// The institution picker with the group's code and kind; on OK the picked
// institution fills code, name (found) and the required length, then its
// kind is set while `picking` is true, and it is handed back. nullopt when
// the picker was left.
std::optional<TBankEntry> TakePickedBank(
    TdmZVRMain& dm, const TAccountControls& controls,
    const std::function<bool(const std::string& code, const std::string& kind)>& pick, bool& bankNotFound,
    int& requiredLength, bool& picking);
