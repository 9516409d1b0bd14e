#pragma once
// How the household of a barcode return pays its tax or receives its
// refund, as the return pages and the attachment page print it from the
// filing record mpUploadData: the payment and refund box (marks, headings,
// account cells), the remarks, the closing lines and the instruction memo.
//
// Bank names come from bank tables that the report owns, loaded once for
// every kind the return names before the report is first prepared, so that
// every pass prints the same names and the filing pages' mpCodeBank is left
// as it is. Texts are UTF-8.
#include "helpers/Currency.h"
#include "recordmodel/DataParsing.h"
#include "returndata/BankNames.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TdmZVRMain;

// The two web addresses the instruction memo names ("https://" and host).
struct TPaymentSites {
    std::string taxPortal;   // where a payment slip with barcodes is printed
    std::string paymentSite; // the online tax-payment service
};

// The bank tables "Bank" + kind + ".Dat" beside the program, one record set
// of kCodeBankFormat a kind, each read once through the load hook (which
// deciphers and inflates it). Kinds without a table, and a table that
// cannot be read (logged), stay empty: their banks print the fallback.
class TReportBankTables {
public:
    using TLoadHook = std::function<void(TMemoryParsing& sender)>;
    explicit TReportBankTables(TLoadHook loadHook) : loadHook_(std::move(loadHook)) {}

    // Loads the tables of the kinds not loaded yet.
    void Load(const std::vector<std::string>& kinds);
    // The bank's name, or the fallback when its table lacks it.
    std::string Name(const TBankKey& key, const std::string& fallback);

private:
    TLoadHook loadHook_;
    std::map<std::string, std::unique_ptr<TMemoryParsing>> tables_;
};

// The fields of the filing record the texts read (CP950 as stored, trimmed).
struct TPaymentRecord {
    std::string stus, bankTp, bank, acctNo, idn;
    Currency amt;
    std::string refStus, paybackIdn, paybackBankTp, paybackBank, paybackAcctNo, refB30Mk;
};
// The first record of mpUploadData; the set keeps its current record.
TPaymentRecord ReadPaymentRecord(TdmZVRMain& dm);
// The bank kinds the record names: the account's and the refund account's.
std::vector<std::string> PaymentBankKinds(const TPaymentRecord& record);

// The report the texts are for; each keeps its own wording where they differ.
enum class TPaymentForm { ReturnPages, AttachmentPage };

// The box of the payment and refund way and its account row.
struct TPaymentBox {
    std::string nameCaption = "姓    名";
    std::string institutionCaption = "金  融  機  構";
    std::string accountCaption = "帳     號";
    std::string refundCaption = "退稅註記";
    std::string amountCaption = "繳稅金額";
    // "V" or empty: general payment, debit, card, transfer refund, cheque refund.
    std::string general, debit, card, transfer, cheque;
    std::string institution, account, amount;
    // The person whose name the row shows (ID and CP950 fallback); none: blank.
    struct TName {
        std::string idn, fallback;
    };
    std::optional<TName> name;
};
TPaymentBox PaymentBox(TdmZVRMain& dm, const TPaymentRecord& record, TReportBankTables& banks,
                       TPaymentForm form);

// The remarks: its parts separated by "\n\r".
std::string PaymentRemarks(TdmZVRMain& dm, const TPaymentRecord& record, TReportBankTables& banks,
                           TPaymentForm form);

// The four lines of the closing section of the return pages: the debit or
// refund by transfer with its account, the consent and the seal line.
std::array<std::string, 4> PaymentClosingLines(const TPaymentRecord& record, TReportBankTables& banks);

// The instruction memo of the return pages.
std::vector<std::string> PaymentInstructionLines(TdmZVRMain& dm, const TPaymentRecord& record,
                                                 TReportBankTables& banks, const TPaymentSites& sites);
