#pragma once
// Rules of the filing pages that need no window: what the page shows for the
// chosen payment or refund method (hints, lists, notices, the future refund
// method and its consent), the account taken over from a download, and the
// ATM instructions for a general payment at a cash machine (the two numbers
// the machine asks for, the amount, the sheet that can be printed).
//
// The page reads its controls and the record into FilingPageValues, asks the
// rules, and shows the FilingPageView they leave; the upload reads the same
// values. The barcode page (control names with the suffix "2") shares the
// values, the hint type and the refund-method rules.
#include "helpers/Currency.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TdmZVRMain;
class TTextDevice;

// ---- the values of a filing page ----

// Everything the filing page's rules read: the figures of the return, the
// login, the record as stored, and the page's choices and editors. Codes are
// CP950 bytes, trimmed.
struct FilingPageValues {
    // The return and the login (read, never changed by the page).
    Currency Pay;             // Pay of mpCalcAll: tax to pay
    Currency PayBack;         // PayBack of mpCalcAll: tax refunded (below 0: nothing to refund)
    int loginMode = 0;        // LoginMode
    bool accessible = false;  // AccessibleVersion
    std::string cardPayKind;  // CardPayKind: "2" or "6" after a card authorisation was turned into that way
    bool fileLoaded = false;  // FileLoaded: the return came from a file

    // The record mpUploadData as stored.
    bool recordExists = false;       // mpUploadData holds its record
    std::string storedMethod;        // STUS
    std::string storedInstant;       // INSTANT
    std::string storedAccountNo;     // ACCT_NO
    std::string downloadedAccountNo; // ACCT_NO of mpTmpUpload (the account of a download)

    // The page's choices.
    std::string method;  // cccbSelectSTUS: "2", "I", "5", "6" (tax due); "4", "3" (refund); "0" none
    std::string instant; // cccbInstant: "1" financial chip card, "7" savings account (method "I")
    std::string general; // cccbSelectPay: "1" cash, "2" cheque, "3" ATM (method "6"; BANK_TP)
    int refund = -1;     // rgPayBackSelect: 0 "直撥（轉帳）退稅", 1 "憑單退稅", -1 none chosen
    std::string refStus; // jdbeREF_STUS: the future refund method, "4" account or "3" cheque
    bool ref30 = false;  // jdbckREF_B_30_MK: no refund cheque for 30 NT$ or less
    bool ref30ForPay = false;     // chk30MK_forPay: mirror of ref30 beside the cheque choice
    bool ref30ForPayTran = false; // chk30MK_forPayTran: mirror of ref30 under method "2"
    bool certLottery = false;     // jdbckCERT_LOTTERY

    // The institution and account editors.
    std::string idn;    // dbccUploadData_IDN: depositor or card holder
    std::string bankTp; // cjdbUploadData_BANK_TP: institution kind "B", "C", "F", "P"
    std::string bank;   // cedtUploadData_BANK: institution code
    std::string acctTp; // cjdbUploadData_ACCT_TP: post-office account type "H", "J"
    std::string acctNo; // cedtUploadData_ACCT_NO

    // The refund account of the refund-account dialog (hidden PAYBACK_* edits).
    std::string backIdn, backBankTp, backBank, backAcctTp, backAcctNo;
};

// ---- what the page shows ----

// A numbered hint label: caption, shown, bold.
struct FilingHint {
    std::string caption;
    bool shown = false;
    bool bold = false;
};

// Whom the depositor lists offer.
enum class FilingDepositors {
    Unchanged,
    TaxpayerAndSpouse, // ResetAllDepntCode4 / ResetAllDepntSpeCode4
    CheckedPersons,    // ResetAllDepntCode3 / ResetAllDepntSpeCode3: every person whose ID passes
};

// One entry of a code list (code CP950, name UTF-8).
struct FilingListItem {
    std::string code, name;
    bool operator==(const FilingListItem&) const = default;
};

// The controls of the filing page that the rules decide; the page reads it
// from its controls and shows it back.
struct FilingPageView {
    FilingHint step1, step2, step3, step4; // Label52, labAccuIDN, labPlease, Label51
    bool methodCombo = false;              // cccbSelectSTUS
    bool instantCombo = false;             // cccbInstant
    bool selectPay = false;                // cccbSelectPay shown
    bool selectPayBound = false;           // cccbSelectPay bound to BANK_TP (else the kind combo is)
    bool accountEditors = false;           // ShowAccountEditors
    bool nameChooser = false;              // TntUploadData_IDN
    bool idPanel = false;                  // pnlUploadData_IDN
    bool lengthLabel = false;              // labAccLen (only ever hidden by the rules)
    bool memo15 = false;                   // Memo15: the advice to choose a refund into an account
    bool msgBank = false;                  // msgBank: the depositor's mandate
    bool memoUploadMsg = false, memoUploadMsg2 = false;
    std::vector<std::string> memoUploadLines; // MemoUploadMsg's lines (UTF-8)
    bool pnlNPayMsg = false;
    bool taxPortal = false;         // labTaxEnter1, labTaxEnter2
    bool btnDnldAccn = false;       // "帶入下載的帳號資料"
    bool btnGetPayBackBank = false; // "輸入退稅帳號"
    bool btnGetBank = true;         // the institution picker of the editors
    std::string btnGetBankCaption = "選取金融機構";
    bool rgPayBackSelect = false;
    bool chk30ForPay = false, chk30ForPayTran = false;
    bool ref30Box = false;         // jdbckREF_B_30_MK shown
    std::string ref30Caption;      // its caption
    std::string uploadCaption = "申報資料上傳"; // btnUpload; Label169 follows it
    int uploadWidth = 170;
    FilingDepositors depositors = FilingDepositors::Unchanged;
    // The method lists, filled by a reset (empty: unchanged).
    std::vector<FilingListItem> methodList, instantList;
    bool listsFilled = false;
    // The depositor chooser follows the code combo's ID (a method change).
    bool syncDepositor = false;
};

// The caption of Label169, which follows the upload button's caption.
std::string UploadNoteCaption(const std::string& uploadCaption);

// The method list (1 payment, 2 refund) and the instant-debit kinds of a login.
std::vector<FilingListItem> FilingMethodList(int list);
std::vector<FilingListItem> InstantKindList(int list, int loginMode);
// The general-payment kinds of cccbSelectPay.
std::vector<FilingListItem> GeneralPaymentList();

// The panel's reset by the stored record (mpnlUploadDataBeforeResetData).
// `values.method` is what the method combo reads before the reset.
void ResetFilingPage(FilingPageView& view, FilingPageValues& values);
// Entering the page, after the panels were reset: the depositor lists (the
// taxpayer and the spouse), the transfer mandate's consent mirror, the
// chooser on the stored depositor, the refund radio from REF_STUS.
void ApplyFilingEntry(FilingPageView& view, FilingPageValues& values);
// A method chosen (cccbSelectSTUSChange, without the notices). May empty
// the editors of `values` (an account stored for another method).
void ChangeFilingMethod(FilingPageView& view, FilingPageValues& values);
// The instant-debit kind applied (setCccbInstant).
void ApplyInstantKind(FilingPageView& view, FilingPageValues& values);
// The future refund method (rgPayBackSelectClick): the mirrors and REF_STUS.
void ApplyRefundChoice(FilingPageView& view, FilingPageValues& values);
// The radio item a stored REF_STUS selects (jdbeREF_STUSResetData).
int RefundItemOf(const std::string& refStus);
// The mirrors take the consent's state (jdbckREF_B_30_MKResetData).
void MirrorConsent(const FilingPageView& view, FilingPageValues& values);

// What a general-payment kind does beyond the hints (cccbSelectPayChange).
// "1" cash: nothing more; "2" cheque: "Hint_Upload_PayCash5"; "3" the ATM
// instructions; any other value changes nothing (Unknown).
enum class GeneralPaymentStep { Unknown, Cash, Cheque, Atm };
GeneralPaymentStep ChangeGeneralPayment(FilingPageView& view, const FilingPageValues& values);

// The notices of a method (step of a change, or "說明" in the accessible
// version): message keys with their arguments, in order; the card method
// then asks "Hint_CreditPay_start" (cardQuestion).
struct FilingNotice {
    std::string key;       // a message key or a text shown as it stands
    std::vector<int> args; // its integer format arguments
    bool operator==(const FilingNotice&) const = default;
};
struct FilingNotices {
    std::vector<FilingNotice> notices;
    bool cardQuestion = false;
};
FilingNotices MethodNotices(const FilingPageValues& values);
// The notices of the instant-debit kind "1" (cccbInstantChange); none for another kind.
std::vector<FilingNotice> InstantNotices(const FilingPageValues& values);
// The notices "說明" shows in the accessible version: the method's, and the
// chip-card ones for method "I" with kind "1"; none in the normal version.
FilingNotices ExplainNotices(const FilingPageValues& values);

// An account of mpUploadData's layout (CP950).
struct FilingAccount {
    std::string idn, bankTp, bank, acctNo, acctTp;
    bool operator==(const FilingAccount&) const = default;
};
// The account posted from a download: a bank (kind "B") keeps the
// head-office code, the first three characters; DL_* keep it whole.
FilingAccount DownloadedAccountPosted(const FilingAccount& downloaded);

// The two-digit number of an ID's first letter by the national ID letter
// table (A "10" ... I "34" ... Z "33"); empty for a character outside A-Z.
std::string AtmLetterNumber(char letter);
// The number for banks, farmers' associations and credit cooperatives: the
// letter number and the ID's characters 2 to 10.
std::string AtmBankNumber(const std::string& idn);
// The number for the post office: the letter's place in the alphabet as two
// digits and the same nine characters.
std::string AtmPostNumber(const std::string& idn);

// What the amount on the ATM instructions depends on.
struct TAtmAmountCase {
    Currency pay;              // Pay of mpCalcAll
    std::string cardPayKind;   // set when a card authorisation was turned into another way
    std::string flgChgPayStus; // FlgChgPayStus of mpPayDiff
    std::string diffAmt;       // DiffAmt of mpPayDiff, as stored (trimmed)
    Currency earlierPaid;      // the amount paid under the earlier authorisation
};
// Pay, or what is left after an earlier card payment, with separators.
std::string AtmPayAmount(const TAtmAmountCase& c);

// The lines of the printed ATM sheet (UTF-8).
std::vector<std::string> AtmSheetLines(const std::string& agency, const std::string& bankNumber,
                                       const std::string& postNumber, const std::string& amount);
// Writes the lines to the device in size 14; the device is ended also when
// writing fails (the failure passes on).
void PrintAtmSheet(TTextDevice& device, const std::vector<std::string>& lines);

// Shows "Hint_ATM_PayTax" with the agency code (TaxOfficeAtmCode), the two
// numbers of the taxpayer's ID and the amount, the buttons "確定" and "列印";
// on "列印" shows "請開啟印表機" and prints the sheet on the device made by
// `makeDevice`, showing a printer failure.
void ShowAtmPayInstructions(TdmZVRMain& dm, const std::function<std::unique_ptr<TTextDevice>()>& makeDevice);
