/*
 * Words the payment part of the return: the payment box, the remarks, the closing lines and the
 * instruction memo. ReadPaymentRecord takes the fields from the first record of mpUploadData,
 * PaymentBankKinds names the bank tables they need, and TReportBankTables must have loaded these
 * before the texts are made, or bank codes stand in for names. The texts branch on STUS; for "1"
 * and "5" a second field, REF_STUS, decides what is said about a later refund. Names read from the
 * record sets are CP950, and account lines convert them to UTF-8.
 */
#include "barcode2d/PaymentTexts.h"

#include "helpers/Cp950.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "printing/QRRptBack.h"
#include "printing/ReceiptFamily.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/DownloadFormats.h"
#include "returndata/ZVRDataModule.h"

namespace {

const char* const Mark = "V";
const char* const Separator = "\n\r";
// Used when the payment account itself also serves a later refund (STUS "2" or "4"); the next text
// is for a refund account entered separately.
const char* const RefundToAccount = "如日後有核定退稅，能以轉帳方式存入您所填寫的帳戶：";
const char* const RefundAccountGiven = "您已輸入退稅帳號，如日後有核定退稅，能以轉帳方式存入您所填寫的帳戶：";

std::string MarkOf(bool set) { return set ? Mark : ""; }

bool IsOneOf(const std::string& value, std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (value == v)
            return true;
    return false;
}

// NM of the person of mpAllDepnts with the ID (CP950); nullopt for nobody.
std::optional<std::string> HolderName(TdmZVRMain& dm, const std::string& idn) {
    // An empty ID counts as nobody and is never looked up, so it cannot match a person without an
    // ID.
    if (idn.empty())
        return std::nullopt;
    TKeepRecNo keep(dm.mpAllDepnts);
    if (!dm.mpAllDepnts.Locate({"IDN"}, {idn}, true))
        return std::nullopt;
    // A person found with an empty NM gives an empty text, not nullopt. PaymentBox relies on the
    // difference: only nullopt leads to the taxpayer's name there.
    return TrimmedField(dm.mpAllDepnts, "NM");
}

// The ID and name of the first mpBasic record, which PaymentBox uses when no account holder is to
// be shown.
TPaymentBox::TName Taxpayer(TdmZVRMain& dm) {
    TKeepRecNo keep(dm.mpBasic);
    if (dm.mpBasic.GetRecordCount() > 0)
        dm.mpBasic.First();
    return {TrimmedField(dm.mpBasic, "IDN"), TrimmedField(dm.mpBasic, "TAX_PAYER")};
}

std::string BasicFlag(TdmZVRMain& dm, const char* field) {
    TKeepRecNo keep(dm.mpBasic);
    if (dm.mpBasic.GetRecordCount() > 0)
        dm.mpBasic.First();
    return TrimmedField(dm.mpBasic, field);
}

// "年", "月" and "日" after the year, month and day of a seven-digit date.
std::string WrittenDate(const std::string& date) {
    // A start at or past the end gives an empty part where substr could throw.
    auto part = [&](size_t from, size_t count) { return from < date.size() ? date.substr(from, count) : ""; };
    // "1130512" becomes "113年05月12日". An empty date leaves just the three characters "年月日".
    return part(0, 3) + "年" + part(3, 2) + "月" + part(5, 2) + "日";
}

// Only "4" is named here; every other code is left to GeneralPaymentManner.
std::string MeansOfPayment(const std::string& bankTp) {
    return bankTp == "4" ? "晶片金融卡" : GeneralPaymentManner(bankTp);
}

// The small-refund sentence after a refund account (S1) and for a refund by
// cheque (S2), by REF_B_30_MK: "1" declines the cheque, empty wants it.
std::string SmallRefundAfterAccount(const std::string& mark) {
    if (mark == "1")
        return "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，同意不領取退稅憑單(支票)。";
    if (mark.empty())
        return "您已選擇如經國稅局日後核定有退稅金額30元以下，且無法直撥時，要領取退稅憑單(支票)。";
    // Any other mark gives an empty text. Callers test for that and add no line, so a sentence
    // function may return nothing without leaving a gap.
    return {};
}

std::string SmallRefundByCheque(const std::string& mark) {
    if (mark == "1")
        return "您已選擇如經國稅局日後核定有退稅金額30元以下，同意不領取退稅憑單(支票)。";
    if (mark.empty())
        return "您已選擇如經國稅局日後核定有退稅金額30元以下，要領取退稅憑單(支票)。";
    // Empty for an unknown mark, as above.
    return {};
}

// The memo's own wording of S1.
std::string MemoSmallRefundAfterAccount(const std::string& mark) {
    if (mark == "1")
        return "若核定退稅金額30元以下，且無法直撥時，您已同意不領取退稅憑單（支票）。";
    if (mark.empty())
        return "若核定退稅金額30元以下，且無法直撥時，您要領取退稅憑單（支票）。";
    return {};
}

// One account of the remarks and the memo.
struct TAccount {
    std::string idn, bankTp, bank, acctNo;
};

// These two pick which half of the record AccountLine prints, so that one function serves the
// payment account and the refund account.
TAccount PaymentAccount(const TPaymentRecord& r) { return {r.idn, r.bankTp, r.bank, r.acctNo}; }
TAccount RefundAccount(const TPaymentRecord& r) {
    return {r.paybackIdn, r.paybackBankTp, r.paybackBank, r.paybackAcctNo};
}

std::string AccountLine(TdmZVRMain& dm, const TAccount& account, TReportBankTables& banks, TPaymentForm form) {
    // The attachment page looks the bank up by a different key than the return pages do, so the
    // form has to be passed through even though the wording of the line is the same.
    const TBankKey key = form == TPaymentForm::AttachmentPage ? BankKeyOf(account.bankTp, account.bank)
                                                              : FullBankKeyOf(account.bankTp, account.bank);
    // A holder who is not among the persons leaves the name blank, and a bank without a known name
    // is shown by its code.
    return "存款人：" + Cp950ToUtf8(HolderName(dm, account.idn).value_or(std::string())) + "　金融機構：" +
           banks.Name(key, account.bank) + "　帳號：" + account.acctNo;
}

std::string SeparationSentence(TdmZVRMain& dm, TPaymentForm form) {
    // This flag wins: when both are "Y", only the sentence for separation under the tax law is
    // given. The second flag is read only after it, and its wording depends on the form.
    if (BasicFlag(dm, "FLG_LAW_SEPARATE") == "Y")
        return "夫妻分居，屬所得稅法規定得各自辦理申報及計算稅額者";
    if (BasicFlag(dm, "FLG_YN_SEPARATE") != "Y")
        return {};
    if (form == TPaymentForm::AttachmentPage)
        return "屬其他形式之夫妻分居者（不含工作因素分隔兩地或戶籍地不同）";
    return "非屬所得稅法規定之情形，而無法合併申報之分居夫妻(不含工作因素分隔兩地或戶 "
           "籍地不同)，如須申請分別開單計稅者，請另附申請書。";
}

// The return pages put the separator before every part.
std::string ReturnPagesRemarks(TdmZVRMain& dm, const TPaymentRecord& r, TReportBankTables& banks) {
    std::string text = SeparationSentence(dm, TPaymentForm::ReturnPages);
    // Empty parts are skipped together with their separator. The first part gets a separator even
    // when there is no separation sentence, so the text may begin with one.
    auto add = [&text](const std::string& part) {
        if (!part.empty())
            text += Separator + part;
    };
    const auto form = TPaymentForm::ReturnPages;
    // These payments name no account for a refund, so REF_STUS decides: "4" prints the separate
    // refund account, "3" the cheque sentence, anything else nothing.
    if (IsOneOf(r.stus, {"1", "5"})) {
        if (r.refStus == "4") {
            add(RefundAccountGiven);
            add(AccountLine(dm, RefundAccount(r), banks, form));
            add(SmallRefundAfterAccount(r.refB30Mk));
        } else if (r.refStus == "3") {
            add(SmallRefundByCheque(r.refB30Mk));
        }
    } else if (IsOneOf(r.stus, {"2", "4"})) {
        add(RefundToAccount);
        add(AccountLine(dm, PaymentAccount(r), banks, form));
        add(SmallRefundAfterAccount(r.refB30Mk));
    } else if (r.stus == "3") {
        add(SmallRefundByCheque(r.refB30Mk));
    }
    return text;
}

// The attachment page ends the separation sentence with the separator and
// begins an account's heading without one.
std::string AttachmentPageRemarks(TdmZVRMain& dm, const TPaymentRecord& r, TReportBankTables& banks) {
    // With a separation sentence the order is sentence, separator, heading, separator, account
    // line. Without one the text begins directly with the heading.
    std::string text = SeparationSentence(dm, TPaymentForm::AttachmentPage);
    if (!text.empty())
        text += Separator;
    auto add = [&text](const std::string& part) {
        if (!part.empty())
            text += Separator + part;
    };
    const auto form = TPaymentForm::AttachmentPage;
    if (r.stus == "3") {
        // The sentence brings its own separator, so after a separation sentence two separators
        // stand before it, while an account heading has one.
        add(SmallRefundByCheque(r.refB30Mk));
    } else if (IsOneOf(r.stus, {"2", "4"})) {
        text += RefundToAccount;
        add(AccountLine(dm, PaymentAccount(r), banks, form));
        add(SmallRefundAfterAccount(r.refB30Mk));
    } else if (IsOneOf(r.stus, {"1", "5"})) {
        if (r.refStus == "4") {
            text += RefundAccountGiven;
            add(AccountLine(dm, RefundAccount(r), banks, form));
            add(SmallRefundAfterAccount(r.refB30Mk));
        } else if (r.refStus == "3") {
            add(SmallRefundByCheque(r.refB30Mk));
        }
    }
    return text;
}

// The memo's lines of the means of general payment.
std::vector<std::string> MeansOfPaymentLines(const std::string& bankTp, const TPaymentSites& sites) {
    if (bankTp == "1" || bankTp == "2")
        return PaymentMemoLines(bankTp, sites.taxPortal);
    if (bankTp == "3") {
        // The portal's address breaks after the colon of its scheme.
        const size_t colon = sites.taxPortal.find(':');
        // For an address that begins with "https:" the colon is at 5 and the split at 6, so
        // "https:" ends one line and "//" begins the next. Without a colon the split is 0 and the
        // whole address moves to the next line.
        const size_t split = colon == std::string::npos ? 0 : colon + 1;
        return {"※您選擇以「自動櫃員機（ATM）」方式繳稅，請於繳納期間屆滿後2日內利用金融機構或郵局貼有「跨行",
                "　：提款+轉帳+繳稅」標籤的自動櫃員機或網路ATM繳納。逾期繳納者，請至Vastel稅務入口網【" +
                    sites.taxPortal.substr(0, split),
                "　" + sites.taxPortal.substr(split) +
                    "】自行登錄列印附有條碼之繳款書，或至稽徵機關索取並填妥自行繳納稅額繳",
                "　款書向代收稅款金融機構繳納（郵局不代收），並依法加徵滯納金及滯納利息。"};
    }
    if (bankTp == "4")
        return {"※您選擇以「晶片金融卡」方式繳稅，請於繳納截止日24時前，持參與晶片金融卡繳稅作業之金融",
                "　機構核發之晶片金融卡，登入網路繳稅服務網站(" + sites.paymentSite + ")選擇「線上繳稅」",
                "　功能，依指示操作進行「綜合所得稅結算申報自繳稅款」繳納，並請檢附繳稅成功交易紀錄明細",
                "　表，併同二維條碼申報書向國稅局辦理申報。"};
    // Other codes give no lines; PaymentInstructionLines still adds its blank line after them.
    return {};
}

// R: the refund account given for a later refund, or the cheque sentence.
void AddRefundAccountLines(std::vector<std::string>& lines, TdmZVRMain& dm, const TPaymentRecord& r,
                           TReportBankTables& banks) {
    auto add = [&lines](const std::string& line) {
        if (!line.empty())
            lines.push_back(line);
    };
    // The account case uses the memo's own small-refund wording, while the cheque case shares its
    // sentence with the remarks.
    if (r.refStus == "4") {
        add(RefundAccountGiven);
        add(AccountLine(dm, RefundAccount(r), banks, TPaymentForm::ReturnPages));
        add(MemoSmallRefundAfterAccount(r.refB30Mk));
    } else if (r.refStus == "3") {
        add(SmallRefundByCheque(r.refB30Mk));
    }
}

} // namespace

void TReportBankTables::Load(const std::vector<std::string>& kinds) {
    for (const std::string& kind : kinds) {
        // A kind that is already present is not read again, so Load may be called repeatedly with
        // overlapping lists. An empty kind, as when no refund bank was given, is skipped.
        if (kind.empty() || tables_.count(kind))
            continue;
        auto table = std::make_unique<TMemoryParsing>(kCodeBankFormat);
        // The hook must be in place before LoadFromFile is called below.
        table->OnLoadFromFile = loadHook_;
        table->Open();
        // Only these four kinds have a file, for example "BankB.Dat" for "B". Any other kind gets
        // an open table without records.
        if (IsOneOf(kind, {"B", "C", "F", "P"})) {
            const std::string file = ExeDir + "Bank" + kind + ".Dat";
            try {
                table->LoadFromFile(file);
            } catch (const std::exception& error) {
                // Drops whatever was read before the error, so that no name comes from a half-read
                // file. The run goes on, and bank codes are printed in place of names.
                table->ClearRecords();
                WriteActionLog("銀行代碼檔讀取失敗:" + file + " " + error.what());
            }
        }
        // Stored after a failed read too, so the file is neither tried nor logged again for this
        // object.
        tables_[kind] = std::move(table);
    }
}

std::string TReportBankTables::Name(const TBankKey& key, const std::string& fallback) {
    const auto found = tables_.find(key.kind);
    // Both a kind that was never loaded and a bank that is not in its table end in the fallback,
    // so the caller decides what a missing name looks like.
    if (found == tables_.end())
        return fallback;
    const std::optional<std::string> name = FindBankName(*found->second, key);
    return name ? Cp950ToUtf8(*name) : fallback;
}

TPaymentRecord ReadPaymentRecord(TdmZVRMain& dm) {
    TMemoryParsing& upload = dm.mpUploadData;
    TPaymentRecord r;
    // Without an upload record the caller gets a default-constructed record, not an error.
    if (upload.GetRecordCount() == 0)
        return r;
    TKeepRecNo keep(upload);
    upload.First();
    auto field = [&upload](const char* name) { return TrimmedField(upload, name); };
    r.stus = field("STUS");
    r.bankTp = field("BANK_TP");
    r.bank = field("BANK");
    r.acctNo = field("ACCT_NO");
    r.idn = field("IDN");
    // The amount is the one field read as a number, because later code compares it with zero.
    r.amt = FieldAmount(upload, "AMT");
    r.refStus = field("REF_STUS");
    r.paybackIdn = field("PAYBACK_IDN");
    r.paybackBankTp = field("PAYBACK_BANK_TP");
    r.paybackBank = field("PAYBACK_BANK");
    r.paybackAcctNo = field("PAYBACK_ACCT_NO");
    r.refB30Mk = field("REF_B_30_MK");
    return r;
}

// Both kinds are needed, because the remarks and the memo may name the payment bank or the refund
// bank. Pass the result to Load before any text is made.
std::vector<std::string> PaymentBankKinds(const TPaymentRecord& record) {
    return {record.bankTp, record.paybackBankTp};
}

TPaymentBox PaymentBox(TdmZVRMain& dm, const TPaymentRecord& r, TReportBankTables& banks, TPaymentForm form) {
    TPaymentBox box;
    // This choice holds only for STUS "2", "4" and "5"; the last branch below replaces it with the
    // taxpayer. On the attachment page an unknown holder leaves the default name.
    if (const std::optional<std::string> holder = HolderName(dm, r.idn))
        box.name = TPaymentBox::TName{r.idn, *holder};
    else if (form == TPaymentForm::ReturnPages)
        box.name = Taxpayer(dm);
    box.general = MarkOf(r.stus == "1");
    box.debit = MarkOf(r.stus == "2");
    box.card = MarkOf(r.stus == "5");
    box.transfer = MarkOf(r.stus == "4");
    box.cheque = MarkOf(r.stus == "3");
    if (IsOneOf(r.stus, {"3", "4"})) {
        // STUS "3" or "4" with an amount above zero is a refund now. With zero there is nothing to
        // pay or refund, and the marks speak of a later refund instead.
        if (r.amt > Currency()) {
            box.amountCaption = "退稅金額";
        } else {
            box.refundCaption = "日後核退註記";
            box.amountCaption = "不繳不退";
        }
    } else if (IsOneOf(r.stus, {"1", "2", "5"})) {
        box.refundCaption = "日後核退註記";
        // The transfer and cheque marks are still empty for these three codes and are reused for
        // the later refund. STUS "2" with REF_STUS "4" thus marks both debit and transfer.
        box.transfer = MarkOf(r.refStus == "4");
        box.cheque = MarkOf(r.refStus == "3");
    }
    if (IsOneOf(r.stus, {"2", "4"})) {
        box.nameCaption = "存款人姓名";
        box.institution = banks.Name(FullBankKeyOf(r.bankTp, r.bank), r.bank);
        box.account = r.acctNo;
    } else if (r.stus == "5") {
        box.nameCaption = "持卡人姓名";
        box.institutionCaption = "繳稅授權碼";
        box.accountCaption = "授權日期";
        // For a card payment BANK holds the authorisation code and ACCT_NO its date, so neither a
        // bank lookup nor an account number applies.
        box.institution = r.bank;
        box.account = WrittenDate(r.acctNo);
    } else {
        // General payment, refund by cheque and unknown codes involve no account holder, so the
        // taxpayer is named.
        box.name = Taxpayer(dm);
        if (r.stus == "1") {
            box.account = MeansOfPayment(r.bankTp);
            // General payment has no institution; the account field shows the means of payment and
            // gets a caption to match.
            box.institutionCaption.clear();
            box.accountCaption = "一般繳稅方式";
        }
    }
    // Set for every status, so a zero amount is formatted as well.
    box.amount = FormatAmount(r.amt);
    return box;
}

std::string PaymentRemarks(TdmZVRMain& dm, const TPaymentRecord& record, TReportBankTables& banks,
                           TPaymentForm form) {
    return form == TPaymentForm::AttachmentPage ? AttachmentPageRemarks(dm, record, banks)
                                                : ReturnPagesRemarks(dm, record, banks);
}

std::array<std::string, 4> PaymentClosingLines(const TPaymentRecord& r, TReportBankTables& banks) {
    // The empty fallback keeps the code from appearing twice, since the account line already
    // prints it before the name.
    const std::string bankName = banks.Name(FullBankKeyOf(r.bankTp, r.bank), std::string());
    const std::string account = "金融機構(郵局)：" + r.bank + "　" + bankName + "，帳號：" + r.acctNo;
    // Only a debit asks for the account holder's seal; the fourth line of a refund stays empty.
    if (r.stus == "2")
        return {"繳稅：繳" + FormatAmount(r.amt) + "元整，存款戶身分證號：" + r.idn, account,
                "存款人同意以上述帳號轉帳繳稅", "存款戶印鑑章：＿＿＿＿＿＿＿＿＿＿＿＿＿＿"};
    // A transfer refund of zero falls through to the four empty lines, as there is nothing to
    // consent to.
    if (r.stus == "4" && r.amt > Currency())
        return {"退稅：退" + FormatAmount(r.amt) + "元整，存款戶身分證號：" + r.idn, account,
                "存款人同意以上述帳號轉帳退稅", ""};
    return {};
}

std::vector<std::string> PaymentInstructionLines(TdmZVRMain& dm, const TPaymentRecord& r,
                                                 TReportBankTables& banks, const TPaymentSites& sites) {
    std::vector<std::string> lines;
    if (r.stus == "1") {
        lines = MeansOfPaymentLines(r.bankTp, sites);
        // The blank line parts the means of payment from the refund lines and is added even when
        // one of the two is empty.
        lines.emplace_back();
        AddRefundAccountLines(lines, dm, r, banks);
    } else if (IsOneOf(r.stus, {"2", "4"})) {
        // As in the remarks, the payment account doubles as the refund account and REF_STUS plays
        // no part.
        lines.push_back(RefundToAccount);
        lines.push_back(AccountLine(dm, PaymentAccount(r), banks, TPaymentForm::ReturnPages));
        if (std::string sentence = SmallRefundAfterAccount(r.refB30Mk); !sentence.empty())
            lines.push_back(sentence);
    } else if (r.stus == "3") {
        if (std::string sentence = SmallRefundByCheque(r.refB30Mk); !sentence.empty())
            lines.push_back(sentence);
    } else if (r.stus == "5") {
        // The assignment replaces the whole list, and its last, empty entry is the blank line
        // before the refund lines that follow.
        lines = {"※納稅義務人採信用卡繳稅取得授權後，如未向發卡機構取消信用卡授權，則該信用",
                 "　卡發卡機構仍會依其所訂之標準收取服務費。",
                 "※您選擇以「信用卡」方式繳稅。若申報時留有退稅帳號，如日後有核定退稅將以轉",
                 "　帳退稅方式退還；未留退稅帳號，則以憑單退稅方式退還。",
                 ""};
        AddRefundAccountLines(lines, dm, r, banks);
    }
    // An unknown status leaves the memo empty.
    return lines;
}
