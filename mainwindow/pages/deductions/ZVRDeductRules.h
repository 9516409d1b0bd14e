#pragma once
// The rules of the itemised deduction page that need no window: which
// editors, captions and required flags each deduction type shows, which
// persons it offers, its note, the field checks of the type, person,
// landlord ID, landlord name and the tax number / date / amount field, and
// the whole-record check with its period overlaps and day totals.
//
// Record texts are CP950 bytes; captions, notes and error texts are UTF-8.
// An error text may be a message key, which the panel's error display looks up.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;

// ---- layout by type ----

// What cedtLandNO takes for a type.
enum class TLandNoKind { TaxNumber, AcquisitionDate, Amount, None };

struct TDeductLayout {
    bool panelRent = false;      // PanelRent
    std::string nameCaption;     // Label153
    bool nameEditShown = false;  // cedtLandloadNM
    bool ownerListShown = false; // TntLandloadNM, cjdbLandloadNM bound to LANDLORD_IDN
    bool idShown = false;        // Label155 and cedtLandloadIDN bound to LANDLORD_IDN
    std::string idCaption;
    bool addressShown = false; // Label154, cedtLandlAdd, msgAddr
    std::string addressCaption;
    bool countyShown = false; // cjdbLand_HSN, cjdbLand_TOWN, cjdbLand_VILL
    int addressLeft = 0, addressWidth = 0;
    bool btnAddrShown = false, btnAddr2Shown = false;
    std::string landNoCaption; // Label127 and the display label of LAND_NO
    TLandNoKind landNoKind = TLandNoKind::None;
    bool landRegShown = false;    // jdbcLandReg
    bool debShown = false;        // btnDeb
    bool periodShown = false;     // LabelRentDate, jdbeSdate, LabelStart, jdbeEdate, LabelEnd, labLandNO
    std::string periodCaption;    // LabelRentDate
    std::string landNoExample;    // labLandNO
    bool recipientShown = false;  // Label197, cedtRecerNM, Label198, cedtRecerBan
    bool deductibleShown = false; // plDeduct_AMT_2, cedtDeduct_AMT_2, labMsgDeduct_AMT_2
    std::string deductibleNote;
    bool notProveShown = false;   // jdbcFLG_NOTPROVE
    bool insureNoteShown = false; // msgInsure
    // Required flags (check empty and check always).
    bool ownerRequired = false;        // cjdbLandloadNM
    bool landlordIdRequired = false;   // cedtLandloadIDN
    bool landNoRequired = false;       // cedtLandNO
    bool landlordNameRequired = false; // cedtLandloadNM
    bool addressRequired = false;      // cjdbLand_HSN, cjdbLand_TOWN, cedtLandlAdd
};

// The layout of a type; loanData and insureData tell whether downloaded
// loan-interest (mpDeb) and insurance (mpInsure) data exist.
TDeductLayout DeductLayout(int type, bool loanData, bool insureData);

// The red note under the type combo (DeductMsg).
std::string DeductTypeNote(int type);
// "民國年(三位),月,日" example with the tax year.
std::string LandNoExampleText();

// ---- persons ----

// A person of mpAllDepnts offered by the type's list.
struct TDeductPerson {
    std::string idn;     // CP950
    std::string name;    // NM, CP950
    std::string display; // UTF-8
};
// The persons of the type's list in the order of mpAllDepnts, with their
// exact names as the pick lists show them (PersonDisplayName of
// ZVRMainPersons.h); the record set is left on its last record.
std::vector<TDeductPerson> DeductPersons(TdmZVRMain& dm, int type);

// ---- field checks ----

struct TCheckOutcome {
    bool failed = false;
    std::string error;
    // The editor keeps the focus (the field checks that say so).
    bool focus = false;
};

// The type check (5 a). `periodCheck` is reset and set for types 6 and 7.
TCheckOutcome CheckDeductType(TdmZVRMain& dm, std::string_view oldType, std::string_view newType,
                              std::string_view idn, bool& periodCheck);
// The person check (5 b); the type 3 information is shown here.
TCheckOutcome CheckDeductPerson(TdmZVRMain& dm, int type, std::string_view oldIdn, std::string_view newIdn);
// The landlord / seller ID (5 c); `recipient` for the recipient number,
// which always uses the second pair of keys. The warning is asked here.
TCheckOutcome CheckLandlordIdn(int type, std::string_view value, bool recipient);
// The landlord name against the ID (5 d).
TCheckOutcome CheckLandlordName(std::string_view idn, std::string_view name);
// The tax number, acquisition date or amount of LAND_NO (5 e).
TCheckOutcome CheckLandNo(int type, std::string_view value);
// The period label of type 6 or 7.
std::string PeriodLabel(int type);
// The error text of a period date on leaving it; empty when it is good.
std::string PeriodDateError(int type, std::string_view date);

// ---- whole-record check ----

// What the editors hold when the record is checked.
struct TDeductEntry {
    int type = 0;
    std::string idn;
    bool personPicked = false; // TntDeduct_IDN has an item
    bool ownerPicked = false;  // TntLandloadNM has an item
    std::string amt, deductAmt;
    bool deductibleShown = false;
    std::string start, end; // RENTSDATE, RENTEDATE
};

struct TDeductCheck {
    bool failed = false;
    std::string error;
    // The day total for jdbeRENT_DAYS (types 6 and 7 once it was counted).
    std::optional<int> days;
};

// Runs the whole-record check (Algorithm 6) over mpDeduct. `editedRecNo` is
// the record under edit on update, -1 on append. `periodCheck` is the
// state kept between the checks; it is derived from the type being saved.
// The current record of mpDeduct is kept.
TDeductCheck CheckDeductRecord(TdmZVRMain& dm, const TDeductEntry& entry, int editedRecNo, bool& periodCheck);

// A record of that type and person exists, other than `except`.
bool DeductRecordExists(TdmZVRMain& dm, int type, std::string_view idn, int except = -1);
