/*
 * Works out which supporting documents a tax return must be sent with and writes one mpReport row
 * for each item that needs proof. BuildDocList restarts the report and then runs the Add functions
 * in a fixed order; each walks its own record set, picks a message key and appends through
 * AppendRow under a band ID. Message texts arrive in UTF-8 and are converted to CP950 before they
 * are stored. The deduction step works from a copy of the items, because most decisions compare
 * totals per person and type. DocumentsKindOf looks at the finished report, so it belongs after
 * BuildDocList.
 */
#include "returndata/DocList.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/DownloadMerge.h"
#include "returndata/ZVRDataModule.h"

#include <array>
#include <optional>
#include <vector>

// Turns "Y" when an income row asks for Hint_Incom_NeedIncomDoc8; BuildDocList sets it back to "N"
// at the start of each run.
std::string NeedIncomeDocNotice = "N";
// Tells whether the last income walk met an item that IsMarkedIncome accepts, even one for which
// no row was written.
bool IncomeMarkFlag = false;

namespace {

// Parts the documents inside one DocList text; it is a lone CR, not CR LF.
constexpr char LineEnd = '\r';
// Limits the deductible amount shown per person: a fee of 30000 shows 25000.
const Currency EducationCap = 25000_cur;
// Limits the premiums of one person, added over all of that person's type 3 items.
const Currency HealthInsuranceCap = 24000_cur;
// Compared with "greater than", so income of exactly 85000 asks for no proof.
const Currency LivingIncomeLimit = 85000_cur;

// The text of a message key in the records' code page.
std::string DocText(std::string_view key) { return Utf8ToCp950(GetMessageText(std::string(key))); }

bool In(int n, std::initializer_list<int> values) {
    for (int value : values)
        if (n == value)
            return true;
    return false;
}

bool InRange(int n, int first, int last) { return n >= first && n <= last; }

// A row of mpReport; texts in CP950.
struct ReportRow {
    std::string band;
    std::string idn;
    // The texts of the columns from left to right. A row that names fewer than five leaves the
    // others empty, and AppendRow does not write empty ones.
    std::array<std::string, 5> items;
    std::string docList;
};

// Writes the text; one that does not fit is cut at a character boundary
// and the cut is logged.
void WriteReportField(TMemoryParsing& report, const char* field, const std::string& text) {
    TParsingField& target = report.FieldByName(field);
    // The first attempt reports a text that is too long instead of storing it; the second call
    // then stores it cut.
    if (target.TrySetAsString(text) == TFieldWriteStatus::TooLong) {
        target.SetAsString(text);
        AppendActionLog("應附文件清單文字過長，已截斷: " + std::string(field));
    }
}

void AppendRow(TdmZVRMain& dm, const ReportRow& row) {
    static constexpr const char* ItemFields[] = {"Item0", "Item1", "Item2", "Item3", "Item4"};
    TMemoryParsing& report = dm.mpReport;
    report.Append();
    try {
        WriteReportField(report, "BandID", row.band);
        WriteReportField(report, "IDN", row.idn);
        for (size_t i = 0; i < row.items.size(); ++i)
            if (!row.items[i].empty())
                WriteReportField(report, ItemFields[i], row.items[i]);
        WriteReportField(report, "DocList", row.docList);
    } catch (...) {
        // The row is posted even when a field fails, so the report does not stay in the middle of
        // an append, and the exception goes on to the caller.
        report.Post();
        throw;
    }
    report.Post();
}

// The name of a person of the return; empty when none has the ID.
std::string PersonName(TdmZVRMain& dm, const std::string& idn) {
    // The lookup moves the set; the keeper puts it back on its record when the function returns,
    // so a caller in a loop keeps its place.
    TKeepRecNo keep(dm.mpAllDepnts);
    return LookupField(dm.mpAllDepnts, {"IDN"}, {idn}, "NM");
}

// The name of a code in a code table, without moving its current record.
std::string CodeName(TMemoryParsing& table, const std::vector<std::string>& keys,
                     const std::vector<std::string>& values) {
    TKeepRecNo keep(table);
    return LookupField(table, keys, values, "NAME");
}

std::string FieldLabel(TMemoryParsing& set, const char* field) {
    return Utf8ToCp950(TrimBlanks(set.FieldByName(field).Def().GetDisplayLabel()));
}

// Codes in the download list are two-character texts, such as "02" for deduction type 2, and not
// the integers that DeductItem uses.
Currency DownloadedTotal(TdmZVRMain& dm, std::string_view code, const std::string& idn) {
    return GetSUM(dm.mpDedDlList, {"DED_TP", "IDN"}, "DOWNLOAD_AMT", {std::string(code), idn});
}

bool HasDownloadRecord(TdmZVRMain& dm, std::string_view code, const std::string& idn) {
    return KeyExists(dm.mpDedDlList, {"DED_TP", "IDN"}, {std::string(code), idn});
}

// --- persons ---

void AddSpouseRow(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    basic.First();
    const std::string spouse = TrimmedField(basic, "SPOUS_IDN");
    // A spouse whose ID has neither the mainland nor the ARC format needs no document here.
    if (!IsMainlandIDNFormat(spouse) && !IsARCFormat(spouse))
        return;
    // An age of 70 still gives 85000; from 71 on it is 127500.
    int exemption = AgeFromROCYear(FieldText(basic, "SPOUS_BIRTH")) <= 70 ? 85000 : 127500;
    AppendRow(dm,
              {"0",
               spouse,
               {FieldText(basic, "SPOUS"), Utf8ToCp950("配偶"), FormatAmount(Currency::FromUnits(exemption))},
               DocText("Hint_Depnt_NeedMainLandDepntDoc3") + LineEnd});
}

void AddSeparateFilingRow(TdmZVRMain& dm) {
    dm.mpBasic.First();
    if (TrimmedField(dm.mpBasic, "FLG_LAW_SEPARATE") != "Y")
        return;
    // The row concerns the whole return, so it carries no ID and no name.
    AppendRow(dm, {"9",
                   "",
                   {"", Utf8ToCp950("屬所得稅法規定得各自辦理申報及計算稅額者")},
                   DocText("Hint_Main_Need_FLG_LAW_SEPARATE_Doc")});
}

// The dependant's school fees need their proof unless the downloaded fees
// cover the education total and include this dependant.
bool SchoolFeesDownloaded(TdmZVRMain& dm, Currency downloadedFees, const std::string& idn) {
    dm.mpDeductTotal.First();
    // Both tests must hold. Downloaded fees equal to EDU spare a dependant who has an "ED" record,
    // but one without such a record still needs the proof.
    return downloadedFees >= FieldAmount(dm.mpDeductTotal, "EDU") && HasDownloadRecord(dm, "ED", idn);
}

// Works on the current record of mpDepnt, which the caller must have chosen. Several documents can
// apply to one dependant, and each text ends in LineEnd.
std::string DependantDocuments(TdmZVRMain& dm, Currency downloadedFees) {
    TMemoryParsing& depnt = dm.mpDepnt;
    const std::string title = TrimmedField(depnt, "TITLE");
    const std::string idn = TrimmedField(depnt, "IDN");
    std::string docs;
    auto add = [&docs](const char* key) { docs += DocText(key) + LineEnd; };
    if (title == "0" || title == "4")
        add("Hint_Depnt_NeedOtherDepntDoc");
    // These titles take one fixed document and skip the school and NOML questions.
    if (IsOneOf(title, {"5", "6", "7", "8", "9", "C"})) {
        add("Hint_Depnt_NeedMainLandDepntDoc2");
    } else {
        // Asked of a dependant at school from the age of 22 on, unless the record itself or the
        // downloaded fees already prove it. The fee check stands last, so its sums are looked up
        // just when the cheaper tests leave the question open.
        if (TrimmedField(depnt, "SCHL") == "Y" && TrimmedField(depnt, "EDU_DOWNLOAD") != "Y" &&
            AgeFromROCYear(FieldText(depnt, "YR")) >= 22 && !SchoolFeesDownloaded(dm, downloadedFees, idn))
            add("Hint_Depnt_NeedSCHLDoc");
        if (TrimmedField(depnt, "NOML") == "Y") {
            // For title "1" the proof depends on the income: the dependant's INCM_AMT must add up
            // to more than LivingIncomeLimit. The other titles need a proof in every case.
            if (title != "1")
                add("Hint_Depnt_NeedNOMLDoc");
            else if (GetSUM(dm.mpIncom, {"IDN"}, "INCM_AMT", {idn}) > LivingIncomeLimit)
                add("Hint_Depnt_NeedNOMLDoc60");
        }
    }
    // Applies whatever the title, so it can add a second or third text to those above.
    if (IsForeignIDNFormat(idn) || IsARCFormat(idn))
        add("Hint_Depnt_FRGDoc");
    return docs;
}

void AddDependantRows(TdmZVRMain& dm, Currency downloadedFees) {
    TMemoryParsing& depnt = dm.mpDepnt;
    TKeepRecNo keep(depnt);
    for (int i = 0; i < depnt.GetRecordCount(); ++i) {
        depnt.MoveTo(i);
        std::string docs = DependantDocuments(dm, downloadedFees);
        // A dependant who needs nothing gets no row.
        if (docs.empty())
            continue;
        AppendRow(dm,
                  {"0",
                   TrimmedField(depnt, "IDN"),
                   {FieldText(depnt, "NM"), CodeName(dm.mpCodeDepntTtl, {"ID"}, {FieldText(depnt, "TITLE")}),
                    FormatAmount(StrToAmount(FieldText(depnt, "EXEMP")))},
                   docs});
    }
}

// --- income ---

bool IsMarkedIncome(std::string_view kind, int format) {
    // As they stand, these pairs match those that IncomeDocKeyWithCost sends to Doc8, Doc5 and
    // Doc10. The two lists are kept by hand, so a format added to one does not appear in the
    // other.
    if (kind == "7")
        return In(format, {1, 2, 3, 6, 20, 22, 23, 39, 41, 42, 44, 45, 46, 50, 51, 60, 61, 76}) ||
               InRange(format, 25, 36);
    if (kind == "C")
        return InRange(format, 1, 6) || In(format, {8, 16});
    return false;
}

// The key of the documents of an income item with costs; empty for none.
std::string IncomeDocKeyWithCost(std::string_view k, int n) {
    // The groups do not overlap, so the order of the tests does not change the result. Kind C is
    // spread over several of them: C/1 gives Doc8, C/4 Doc10, C/13 Doc9 and C/14 Doc12.
    if ((k == "7" && n == 1) || (k == "C" && In(n, {1, 16})))
        return "Hint_Incom_NeedIncomDoc8";
    if (k == "7" && n == 51)
        return "Hint_Incom_NeedIncomDoc5";
    if ((k == "7" &&
         (In(n, {2, 3, 6, 20, 22, 23, 39, 41, 42, 44, 45, 46, 50, 60, 61, 76}) || InRange(n, 25, 36))) ||
        (k == "C" && (InRange(n, 2, 6) || n == 8)))
        return "Hint_Incom_NeedIncomDoc10";
    if ((k == "3" && In(n, {17, 21, 27})) || (k == "8" && n == 2) || (k == "D" && In(n, {1, 4, 6, 82})) ||
        (k == "F" && In(n, {11, 13, 15, 20, 22, 31})) || (k == "C" && n == 13))
        return "Hint_Incom_NeedIncomDoc9";
    if ((k == "5" && In(n, {2, 3, 6, 9})) || (k == "C" && In(n, {14, 15})))
        return "Hint_Incom_NeedIncomDoc12";
    if (k == "E" && n == 6)
        return "Hint_Incom_NeedIncomDoc6";
    if (k == "9" && In(n, {54, 68, 78}))
        return "Hint_Incom_NeedIncomDoc11";
    if ((k == "E" && In(n, {7, 8})) || (k == "F" && In(n, {81, 82})))
        return "Hint_Incom_NeedIncomDoc3";
    return {};
}

std::string IncomeDocKey(std::string_view k, int n, bool hasCost) {
    if (hasCost)
        return IncomeDocKeyWithCost(k, n);
    // Without a cost, just the three formats of kind 9 need a document, the same one as with a
    // cost.
    return k == "9" && In(n, {54, 68, 78}) ? "Hint_Incom_NeedIncomDoc11" : "";
}

// The kind's name, "-" and the format's name when the format table has it.
std::string IncomeKindText(TdmZVRMain& dm, const std::string& kind, const std::string& format) {
    std::string text = CodeName(dm.mpCodeIncom0, {"KIND"}, {kind});
    // A format unknown to the table leaves the kind's name alone, without the dash.
    if (KeyExists(dm.mpCodeIncom1, {"KIND", "ID"}, {kind, format}))
        text += "-" + CodeName(dm.mpCodeIncom1, {"KIND", "ID"}, {kind, format});
    return text;
}

void AddIncomeRows(TdmZVRMain& dm) {
    TMemoryParsing& incom = dm.mpIncom;
    TKeepRecNo keep(incom);
    // Reset here and not in BuildDocList, so the flag describes this walk.
    IncomeMarkFlag = false;
    for (int i = 0; i < incom.GetRecordCount(); ++i) {
        incom.MoveTo(i);
        const std::string kind = TrimmedField(incom, "INCM_CODE0");
        const int format = FieldInteger(incom, "INCM_CODE1");
        // Tested before the document key, so a marked item without a cost still sets the flag
        // although it gets no row.
        if (IsMarkedIncome(kind, format))
            IncomeMarkFlag = true;
        Currency cost = FieldAmount(incom, "COST");
        // Any cost other than 0 counts as a cost, a negative one included.
        std::string key = IncomeDocKey(kind, format, !cost.IsZero());
        if (key.empty())
            continue;
        if (key == "Hint_Incom_NeedIncomDoc8")
            NeedIncomeDocNotice = "Y";
        const std::string idn = TrimmedField(incom, "IDN");
        AppendRow(dm, {"1",
                       idn,
                       {PersonName(dm, idn), IncomeKindText(dm, kind, FieldText(incom, "INCM_CODE1")),
                        FormatAmount(FieldAmount(incom, "RVNU_AMT")), FormatAmount(cost)},
                       DocText(key)});
    }
}

void AddDividendRows(TdmZVRMain& dm) {
    TMemoryParsing& incom = dm.mpIncom;
    TKeepRecNo keep(incom);
    for (int i = 0; i < incom.GetRecordCount(); ++i) {
        incom.MoveTo(i);
        // Kind 3 format 8 has no key in IncomeDocKey, so an item does not appear both here and
        // among the income rows. The second walk keeps the dividend rows together behind them.
        if (TrimmedField(incom, "INCM_CODE0") != "3" || FieldInteger(incom, "INCM_CODE1") != 8)
            continue;
        const std::string idn = TrimmedField(incom, "IDN");
        AppendRow(dm,
                  {"2",
                   idn,
                   {PersonName(dm, idn), IncomeKindText(dm, "3", FieldText(incom, "INCM_CODE1")),
                    FormatAmount(FieldAmount(incom, "INCM_AMT")), FormatAmount(FieldAmount(incom, "WH_TAX"))},
                   DocText("Hint_Incom_NeedIncomDoc7")});
    }
}

// --- itemised deductions ---

struct DeductItem {
    int type;
    std::string idn;
    Currency amount;
    Currency deductAmount;
    bool downloaded;
    std::string notProved;
};

// Copies the items in record order, since the later steps add up all items of a person while they
// handle a single one.
std::vector<DeductItem> ReadDeductItems(TMemoryParsing& deduct) {
    TKeepRecNo keep(deduct);
    std::vector<DeductItem> items;
    for (int i = 0; i < deduct.GetRecordCount(); ++i) {
        deduct.MoveTo(i);
        items.push_back({FieldInteger(deduct, "DED_TP"), TrimmedField(deduct, "IDN"),
                         FieldAmount(deduct, "AMT"), FieldAmount(deduct, "DEDUCT_AMT"),
                         TrimmedField(deduct, "ISDOWNLOAD") == "Y", TrimmedField(deduct, "FLG_NOTPROVE")});
    }
    return items;
}

// Adds AMT, the amount entered, and not DEDUCT_AMT. The ID is compared as trimmed by
// ReadDeductItems.
Currency EnteredTotal(const std::vector<DeductItem>& items, int type, const std::string& idn) {
    Currency sum;
    for (const DeductItem& item : items)
        if (item.type == type && item.idn == idn)
            sum += item.amount;
    return sum;
}

// What the walk over the deduction items remembers.
struct DeductWalk {
    // Each flag tells that the row carrying the type's total has been made. firstDone6 differs
    // from the rest: it is set while the documents are chosen, not while the amount is.
    bool firstDone8 = false, firstDone9 = false, firstDone11 = false, firstDone16 = false;
    bool firstDone6 = false, firstDone7 = false, firstDone13or18 = false;
    // Holds the person of the latest type 3 item. One person's type 3 items must therefore come
    // without another person's in between; items of other types do no harm.
    std::string lastPerson3;
};

// A row in the making: the two amounts, the name suffix and the documents.
struct DeductRow {
    std::string name;
    std::string typeName;
    // An unset amount is not the same as 0. KeepsDeductRow drops a row whose paid amount is unset
    // or 0, but lets an unset deductible amount through and drops just a 0.
    std::optional<Currency> paid;
    std::optional<Currency> deductible;
    std::string docKey;
};

Currency Detail(TdmZVRMain& dm, const char* field) {
    dm.mpDeductCalcDetail.First();
    return FieldAmount(dm.mpDeductCalcDetail, field);
}

// Only the first record of a type shows the type's total; the others show 0.
void FirstOfType(bool& done, DeductRow& row, TdmZVRMain& dm, const char* totalField) {
    // A later item of the type gets 0, which makes KeepsDeductRow drop it. Three items of type 8
    // thus give one row, with the total and a suffix on the name to show that it covers more than
    // one entry.
    if (done) {
        row.paid = Currency();
        return;
    }
    done = true;
    row.paid = Detail(dm, totalField);
    row.name += Utf8ToCp950("等...");
}

void SetAmountPaid(TdmZVRMain& dm, const std::vector<DeductItem>& items, const DeductItem& item,
                   DeductWalk& walk, DeductRow& row) {
    switch (item.type) {
    case 3:
        // Premiums of 10000 and 20000 for one person show 30000 paid and 24000 deductible at the
        // first item; the second gets 0 and drops out.
        if (item.idn != walk.lastPerson3) {
            Currency total = EnteredTotal(items, 3, item.idn);
            row.paid = total;
            row.deductible = MinCurr(total, HealthInsuranceCap);
            walk.lastPerson3 = item.idn;
        } else {
            row.paid = Currency();
        }
        break;
    case 8:
        // The r figure is the amount paid. Its deductible partner is the s figure of the same
        // number, named in PlainDeductTypes.
        FirstOfType(walk.firstDone8, row, dm, "r7");
        break;
    case 9:
        FirstOfType(walk.firstDone9, row, dm, "r8");
        break;
    case 11:
        FirstOfType(walk.firstDone11, row, dm, "r10");
        break;
    case 16:
        FirstOfType(walk.firstDone16, row, dm, "r1_5");
        break;
    case 6:
        // The flag is read but not set here, because SetDeductibleAndDocuments still has to
        // recognise the first item. If s5 is 0 the flag stays clear, and each type 6 item is then
        // dropped for its deductible amount of 0.
        if (walk.firstDone6) {
            row.paid = Currency();
        } else {
            row.paid = Detail(dm, "r5");
            row.name += Utf8ToCp950("等...");
            row.deductible = Detail(dm, "s5");
        }
        break;
    case 7:
        // Unlike type 6, the flag is set at once. A later item leaves the deductible amount unset,
        // which the document step turns into 0.
        if (walk.firstDone7) {
            row.paid = Currency();
        } else {
            walk.firstDone7 = true;
            row.paid = Detail(dm, "r6");
            row.name += Utf8ToCp950("等...");
            row.deductible = Detail(dm, "s6");
        }
        break;
    case 13:
    case 18:
        // Types 13 and 18 share one flag and one total, so together they give a single row. Its
        // type name comes from a message, since the code table names just one of the two.
        if (walk.firstDone13or18) {
            row.paid = Currency();
        } else {
            walk.firstDone13or18 = true;
            row.typeName = DocText("Hint_Deduct_InfoS124");
            row.paid = Detail(dm, "r12");
            row.name += Utf8ToCp950("等...");
        }
        break;
    default:
        row.paid = item.amount;
        break;
    }
}

// The documents unless downloaded data prove the item.
const char* UnlessProved(bool proved, const char* key) { return proved ? "" : key; }

// The types whose deductible amount and documents follow from the type
// alone: the detail figure (nullptr: the item's amount) and the key.
struct PlainDeductDocs {
    int type;
    // A detail figure is the total for the whole type, so later items receive it too; they still
    // drop out because FirstOfType or the shared flag gave them 0 paid.
    const char* detailField;
    const char* docKey;
};

constexpr PlainDeductDocs PlainDeductTypes[] = {
    {1, nullptr, "Hint_Deduct_NeedDoc1"},  {8, "s7", "Hint_Deduct_NeedDoc8"},
    {9, "s8", "Hint_Deduct_NeedDoc9"},     {10, nullptr, "Hint_Deduct_NeedDoc10"},
    {11, "s10", "Hint_Deduct_NeedDoc11"},  {12, nullptr, "Hint_Deduct_NeedDoc12"},
    {13, "s12", "Hint_Deduct_NeedDoc13"},  {14, nullptr, "Hint_Deduct_NeedDoc14"},
    {15, nullptr, "Hint_Deduct_NeedDoc1"}, {16, "s1_5", "Hint_Deduct_NeedDoc2"},
    {18, "s12", "Hint_Deduct_NeedDoc13"},
};

void SetDeductibleAndDocuments(TdmZVRMain& dm, const std::vector<DeductItem>& items, const DeductItem& item,
                               DeductWalk& walk, DeductRow& row) {
    // A type found in the table is finished here and does not reach the switch, so a type must not
    // be handled in both places.
    for (const PlainDeductDocs& plain : PlainDeductTypes) {
        if (plain.type == item.type) {
            row.deductible = plain.detailField ? Detail(dm, plain.detailField) : item.amount;
            row.docKey = plain.docKey;
            return;
        }
    }
    const std::string& p = item.idn;
    switch (item.type) {
    case 2:
        row.deductible = item.amount;
        // Entered and downloaded amounts are compared per person, not per item. Entries of 500 and
        // 300 against a download of 800 are proved; against 700 both need a document, unless an
        // item is itself marked as downloaded.
        row.docKey =
            UnlessProved(item.downloaded || EnteredTotal(items, 2, p) <= DownloadedTotal(dm, "02", p),
                         "Hint_Deduct_NeedDoc2");
        break;
    case 3:
        // The deductible amount was already set by SetAmountPaid. Downloaded premiums are added up
        // by SumDownloadedPremiums and not by DownloadedTotal.
        row.docKey =
            UnlessProved(item.downloaded || EnteredTotal(items, 3, p) <= SumDownloadedPremiums(dm, p, "03"),
                         "Hint_Deduct_NeedDoc3");
        break;
    case 4:
        row.deductible = item.deductAmount;
        // The downloaded mark of the item is not asked for this type. A FLG_NOTPROVE other than
        // empty or "N" calls for the document even when the download covers the amount.
        if (EnteredTotal(items, 4, p) > DownloadedTotal(dm, "04", p) ||
            (!item.notProved.empty() && item.notProved != "N"))
            row.docKey = "Hint_Deduct_NeedDoc4";
        break;
    case 5:
        row.deductible = item.deductAmount;
        row.docKey =
            UnlessProved(item.downloaded || EnteredTotal(items, 5, p) <= DownloadedTotal(dm, "05", p),
                         "Hint_Deduct_NeedDoc5");
        break;
    case 6:
        // Claims the one row for type 6. The flag set here makes SetAmountPaid give 0 to the items
        // that follow.
        if (!walk.firstDone6 && !Detail(dm, "s5").IsZero()) {
            walk.firstDone6 = true;
            // A download does not spare the row here, it just selects another document text.
            row.docKey = item.downloaded || EnteredTotal(items, 6, p) <= DownloadedTotal(dm, "06", p)
                             ? "Hint_Deduct_NeedDoc6_DOWNLOAD"
                             : "Hint_Deduct_NeedDoc6";
        } else {
            row.deductible = Currency();
        }
        break;
    case 7:
        // Relies on the s6 figure that SetAmountPaid stored for the first item. A later item, or a
        // figure of 0, ends with 0 and no document.
        if (row.deductible && !row.deductible->IsZero())
            row.docKey = "Hint_Deduct_NeedDoc7";
        else
            row.deductible = Currency();
        break;
    case 17:
        row.deductible = item.amount;
        row.docKey =
            UnlessProved(item.downloaded || EnteredTotal(items, 17, p) <= SumDownloadedPremiums(dm, p, "17"),
                         "Hint_Deduct_NeedDoc17");
        break;
    // A type not known here gets no key, so it produces no row.
    default:
        break;
    }
}

std::string AmountText(const std::optional<Currency>& amount) {
    return amount ? FormatAmount(*amount) : std::string();
}

// A row is kept only with an amount paid, a deductible amount other than 0
// and documents; the amounts are judged as amounts, not as their texts.
bool KeepsDeductRow(const DeductRow& row) {
    return row.paid && !row.paid->IsZero() && !(row.deductible && row.deductible->IsZero()) &&
           !row.docKey.empty();
}

void AddDeductionRows(TdmZVRMain& dm) {
    dm.mpDeductTotal.First();
    // With the standard deduction chosen the entered items have no effect on the tax, so they need
    // no proof.
    if (dm.mpDeduct.GetRecordCount() == 0 || TrimmedField(dm.mpDeductTotal, "STD_TP") == "Y")
        return;
    std::vector<DeductItem> items = ReadDeductItems(dm.mpDeduct);
    DeductWalk walk;
    for (const DeductItem& item : items) {
        std::string name = PersonName(dm, item.idn);
        std::string typeName = CodeName(dm.mpCodeDeduct, {"ID"}, {std::to_string(item.type)});
        // An unknown person or code shows "0" in place of the name.
        DeductRow row{name.empty() ? "0" : name, typeName.empty() ? "0" : typeName, {}, {}, {}};
        // The order matters: the document step reads the deductible amount and the flags that this
        // call leaves behind.
        SetAmountPaid(dm, items, item, walk, row);
        SetDeductibleAndDocuments(dm, items, item, walk, row);
        if (KeepsDeductRow(row))
            AppendRow(dm, {"3",
                           item.idn,
                           {row.name, row.typeName, AmountText(row.paid), AmountText(row.deductible)},
                           DocText(row.docKey)});
    }
}

// --- deduction totals ---

void AddPropertyLossRow(TdmZVRMain& dm) {
    TMemoryParsing& total = dm.mpDeductTotal;
    total.First();
    Currency prop = FieldAmount(total, "PROP");
    // A total of 0 or below means that no loss was deducted.
    if (prop <= Currency())
        return;
    AppendRow(dm, {"3",
                   "",
                   {"", FieldLabel(total, "PROP"), "", FormatAmount(prop)},
                   DocText("Hint_DeductTotal_NeedDoc1")});
}

// "dis" and the names of the persons whose disability is not downloaded,
// each followed by ","; only whole names that fit the field (the printed
// list reads them one under the other).
void AddDisabilityRow(TdmZVRMain& dm) {
    // Counted in bytes, with "dis" and the commas included. A list of 50 bytes takes a name of 8,
    // as 50 + 8 + 1 = 59, but not one of 10, which would make 61.
    constexpr size_t NamesFieldSize = 60;
    TMemoryParsing& persons = dm.mpAllDepnts;
    TMemoryParsing& total = dm.mpDeductTotal;
    TKeepRecNo keep(persons);
    // Needed for titles "A" and "B", whose names are taken from this record and not from the
    // person's own.
    dm.mpBasic.First();
    std::string list = "dis";
    int count = 0;
    bool someoneWithoutDownload = false;
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        const std::string idn = TrimmedField(persons, "IDN");
        if (!someoneWithoutDownload && !HasDownloadRecord(dm, "DS", idn))
            someoneWithoutDownload = true;
        if (TrimmedField(persons, "DEP_DISAB") != "Y" || TrimmedField(persons, "DISAB_DOWNLOAD") == "Y")
            continue;
        const std::string title = TrimmedField(persons, "TITLE");
        std::string name = title == "A"   ? TrimmedField(dm.mpBasic, "NMCODE")
                           : title == "B" ? TrimmedField(dm.mpBasic, "SPOUSCODE")
                                          : TrimmedField(persons, "NM");
        // Counts the persons before the length test, so a name that does not fit still counts
        // towards the row.
        ++count;
        if (list.size() + name.size() + 1 > NamesFieldSize) {
            // The log gets the person's running number instead of the name. A shorter name further
            // on can still be added.
            AppendActionLog("應附文件清單身心障礙者姓名過長，未列入: " + std::to_string(count));
            continue;
        }
        list += name + ",";
    }
    total.First();
    Currency disab = FieldAmount(total, "DISAB");
    // Needs a deducted amount and at least one person left by the tests above. The names are
    // collected first because this depends on the whole walk.
    if (disab <= Currency() || count == 0 || !someoneWithoutDownload)
        return;
    AppendRow(dm, {"3",
                   "",
                   {list, FieldLabel(total, "DISAB"), "", FormatAmount(disab)},
                   DocText("Hint_DeductTotal_NeedDoc2")});
}

void AddEducationRows(TdmZVRMain& dm, Currency downloadedFees) {
    TMemoryParsing& persons = dm.mpAllDepnts;
    TMemoryParsing& total = dm.mpDeductTotal;
    total.First();
    if (FieldAmount(total, "EDU") <= Currency())
        return;
    const std::string label = FieldLabel(total, "EDU");
    TKeepRecNo keep(persons);
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        Currency fee = FieldAmount(persons, "DEP_EDU");
        const std::string idn = TrimmedField(persons, "IDN");
        // Persons without a fee, or whose fee is marked as downloaded, need no proof.
        if (fee <= Currency() || TrimmedField(persons, "EDU_DOWNLOAD") == "Y")
            continue;
        // The downloaded total of the household is held against this person's fee alone, and the
        // person needs a download record as well. SchoolFeesDownloaded compares the same total
        // with EDU instead.
        if (downloadedFees >= fee && HasDownloadRecord(dm, "ED", idn))
            continue;
        // Shows the full fee beside the capped one: 30000 and 25000, or 18000 twice.
        AppendRow(dm, {"3",
                       idn,
                       {FieldText(persons, "NM"), label, FormatAmount(fee),
                        FormatAmount(MinCurr(fee, EducationCap))},
                       DocText("Hint_DeductTotal_NeedDoc3")});
    }
}

// --- credits, basic-tax income, securities, payment ---

void AddCreditRows(TdmZVRMain& dm) {
    // Both credits give rows of the same shape, one for each record; they differ in the title, the
    // amount field and the message.
    for (TMemoryParsing* set : {&dm.mpInvest, &dm.mpRehouse}) {
        const bool invest = set == &dm.mpInvest;
        TKeepRecNo keep(*set);
        for (int i = 0; i < set->GetRecordCount(); ++i) {
            set->MoveTo(i);
            AppendRow(dm, {"4",
                           "",
                           {Utf8ToCp950(invest ? "投資抵減稅額" : "重購自用住宅之扣抵稅額"),
                            FormatAmount(FieldAmount(*set, invest ? "ZSY_CTX" : "AMT"))},
                           DocText(invest ? "Hint_Invest_NeedDoc" : "Hint_Rehouse_NeesDoc")});
        }
    }
    dm.mpMainland.First();
    // The mainland credit is a single figure, not a list of records, so it gives one row at most.
    Currency mainland = FieldAmount(dm.mpMainland, "Mainland_F");
    if (mainland > Currency())
        AppendRow(dm, {"4",
                       "",
                       {Utf8ToCp950("大陸地區所得稅扣抵稅額"), FormatAmount(mainland)},
                       DocText("Hint_MainLand_NeedDoc")});
}

void AddBasicIncomeRows(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasicImcom;
    TKeepRecNo keep(basic);
    for (int i = 0; i < basic.GetRecordCount(); ++i) {
        basic.MoveTo(i);
        const std::string kind = TrimmedField(basic, "INCM_CODE0");
        const std::string item = FieldText(basic, "INCM_CODE1");
        Currency revenue = FieldAmount(basic, "RVNU_AMT");
        Currency income = FieldAmount(basic, "INCM_AMT");
        // Kind 2 needs a revenue other than 0, while kinds 5 and 6 need a document in any case.
        // Other kinds give an empty key and no row.
        std::string key = kind == "2" && !revenue.IsZero() ? "Hint_Incom_NeedBasicIncomDoc1"
                          : kind == "5"                    ? "Hint_Incom_NeedBasicIncomDoc5"
                          : kind == "6"                    ? "Hint_Incom_NeedBasicIncomDoc6"
                                                           : "";
        if (key.empty())
            continue;
        std::string kindText = CodeName(dm.mpCodeBasicIncom0, {"KIND"}, {kind});
        if (KeyExists(dm.mpCodeBasicIncom1, {"KIND", "ID"}, {kind, item}))
            kindText += Utf8ToCp950("－") + CodeName(dm.mpCodeBasicIncom1, {"KIND", "ID"}, {kind, item});
        const std::string idn = TrimmedField(basic, "IDN");
        // Kind 5 shows its income with a minus sign where the other kinds show the revenue; the
        // last column repeats the income without the sign.
        AppendRow(dm, {"5",
                       idn,
                       {PersonName(dm, idn), kindText,
                        kind == "5" ? "-" + FormatAmount(income) : FormatAmount(revenue),
                        FormatAmount(FieldAmount(basic, "COST")), FormatAmount(income)},
                       DocText(key)});
    }
}

void AddSecuritiesRows(TdmZVRMain& dm) {
    TMemoryParsing& secu = dm.mpSecuIncm;
    TKeepRecNo keep(secu);
    for (int i = 0; i < secu.GetRecordCount(); ++i) {
        secu.MoveTo(i);
        const std::string kind = TrimmedField(secu, "INCM_CODE0");
        const std::string category = TrimmedField(secu, "INCM_CODE1");
        const std::string detail = TrimmedField(secu, "INCM_CODE2");
        // Cost goes in as the field's text, because the check looks at how it is written. Messages
        // are switched off, so building the list opens no dialog. The text comes back in UTF-8 and
        // is converted when the row is appended.
        std::string docs = GetSecuIncomeHint(kind, category, detail, FieldText(secu, "COST"), true, false);
        if (docs.empty())
            continue;
        std::string categoryText;
        // The detail is looked up just when its category is known, so a detail name does not stand
        // alone.
        if (KeyExists(dm.mpCodeIncomSecu1, {"KIND", "ID"}, {kind, category})) {
            categoryText = CodeName(dm.mpCodeIncomSecu1, {"KIND", "ID"}, {kind, category});
            if (KeyExists(dm.mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"}, {kind, category, detail}))
                categoryText += Utf8ToCp950("－") + CodeName(dm.mpCodeIncomSecu2, {"KIND", "ID", "DETAILS"},
                                                             {kind, category, detail});
        }
        const std::string idn = TrimmedField(secu, "IDN");
        AppendRow(dm, {"8",
                       idn,
                       {PersonName(dm, idn), CodeName(dm.mpCodeIncomSecu0, {"KIND"}, {kind}), categoryText,
                        FormatAmount(FieldAmount(secu, "RVNU_AMT")), FormatAmount(FieldAmount(secu, "COST"))},
                       Utf8ToCp950(docs)});
    }
}

// The payment kind of a barcode return that the filer pays himself (the
// barcode page's general payment, STUS "1"): cash, cheque, ATM or chip card.
void AddPaymentRow(TdmZVRMain& dm) {
    if (LoginMode != LoginMode2D)
        return;
    TMemoryParsing& upload = dm.mpUploadData;
    upload.First();
    if (TrimmedField(upload, "STUS") != "1")
        return;
    const std::string bankType = TrimmedField(upload, "BANK_TP");
    // A bank type other than "1" to "4" leaves both texts empty; the row is still written, with
    // its amount and no documents.
    std::string kind, key;
    // Cash and cheque differ in the name shown but share one document.
    if (bankType == "1" || bankType == "2") {
        kind = bankType == "1" ? "現金繳稅" : "票據繳稅";
        key = "Hint_Cash_NeedUpload1";
    } else if (bankType == "3") {
        kind = "ATM繳稅";
        key = "Hint_Cash_NeedUpload2";
    } else if (bankType == "4") {
        kind = "晶片金融卡繳稅";
        key = "Hint_Cash_NeedUpload3";
    }
    AppendRow(dm, {"6",
                   "",
                   {Utf8ToCp950(kind), FormatAmount(FieldAmount(upload, "AMT"))},
                   key.empty() ? std::string() : DocText(key)});
}

// --- securities documents ---

struct SecuHintRule {
    const char* kind;
    const char* category;
    const char* detail; // nullptr: any detail
    // The message and the second document may be nullptr, which means there is none. The first
    // document is present in each rule.
    const char* message;
    const char* firstDoc;
    const char* secondDoc;
};

// No two rules match the same combination, so their order is free. A combination that is not
// listed, such as 2/3/1, has no documents. The rules of kind 1 ignore the detail and have no
// message.
constexpr SecuHintRule SecuHintRules[] = {
    {"1", "1", nullptr, nullptr, "Hint_NeedSecuIncomDoc1001", "Hint_NeedSecuIncomDoc1002"},
    {"1", "2", nullptr, nullptr, "Hint_NeedSecuIncomDoc1001", "Hint_NeedSecuIncomDoc1002"},
    {"1", "3", nullptr, nullptr, "Hint_NeedSecuIncomDoc1001", "Hint_NeedSecuIncomDoc1002"},
    {"2", "1", "1", "Hint_NeedSecuIncomMsg211", "Hint_NeedSecuIncomDoc2002", nullptr},
    {"2", "1", "2", "Hint_NeedSecuIncomMsg212", "Hint_NeedSecuIncomDoc2002", nullptr},
    {"2", "1", "3", "Hint_NeedSecuIncomMsg213", "Hint_NeedSecuIncomDoc2003", nullptr},
    {"2", "2", "1", "Hint_NeedSecuIncomMsg221", "Hint_NeedSecuIncomDoc2201", "Hint_NeedSecuIncomDoc2001"},
    {"2", "2", "2", "Hint_NeedSecuIncomMsg222", "Hint_NeedSecuIncomDoc2201", "Hint_NeedSecuIncomDoc2001"},
    {"2", "2", "3", "Hint_NeedSecuIncomMsg223", "Hint_NeedSecuIncomDoc2201", nullptr},
    {"2", "3", "2", "Hint_NeedSecuIncomMsg232", "Hint_NeedSecuIncomDoc2002", nullptr},
    {"2", "3", "3", "Hint_NeedSecuIncomMsg233", "Hint_NeedSecuIncomDoc2003", nullptr},
    {"2", "4", "2", "Hint_NeedSecuIncomMsg242", "Hint_NeedSecuIncomDoc2401", "Hint_NeedSecuIncomDoc2001"},
    {"2", "4", "3", "Hint_NeedSecuIncomMsg243", "Hint_NeedSecuIncomDoc2401", nullptr},
    {"2", "5", "2", "Hint_NeedSecuIncomMsg252", "Hint_NeedSecuIncomDoc2521", nullptr},
    {"2", "5", "3", "Hint_NeedSecuIncomMsg253", "Hint_NeedSecuIncomDoc2531", nullptr},
    {"2", "6", "2", "Hint_NeedSecuIncomMsg262", "Hint_NeedSecuIncomDoc2601", "Hint_NeedSecuIncomDoc2001"},
    {"2", "6", "3", "Hint_NeedSecuIncomMsg263", "Hint_NeedSecuIncomDoc2601", nullptr},
};

// A cost that reads as a whole number above 0.
bool HasPositiveWholeCost(std::string_view cost) {
    std::string_view text = TrimBlanks(cost);
    // The text must be digits alone, so "12.5", "-3" and "1,000" do not count as a cost.
    if (text.empty() || !IsAllDigits(text))
        return false;
    // Looks for a digit other than 0 instead of converting, so "000" is refused and a very long
    // number cannot overflow.
    return text.find_first_not_of('0') != std::string_view::npos;
}

} // namespace

std::string GetSecuIncomeHint(std::string_view kind, std::string_view category, std::string_view detail,
                              std::string_view cost, bool checkCost, bool showMessages) {
    if (!checkCost || !HasPositiveWholeCost(cost))
        return {};
    for (const SecuHintRule& rule : SecuHintRules) {
        if (kind != rule.kind || category != rule.category || (rule.detail && detail != rule.detail))
            continue;
        // The dialog appears before the text is returned; a rule without a message stays silent.
        if (showMessages && rule.message)
            ShowMsgInfo(rule.message);
        std::string text = GetMessageText(rule.firstDoc);
        // Two documents are joined by a comma here, not by LineEnd.
        if (rule.secondDoc)
            text += "," + GetMessageText(rule.secondDoc);
        return text;
    }
    return {};
}

void BuildDocList(TdmZVRMain& dm) {
    NeedIncomeDocNotice = "N";
    // Restarts the report before the first row is added.
    dm.mpReport.Close();
    dm.mpReport.Open();
    // Adds the downloaded school fees of all persons once; the dependant and education steps both
    // use this figure.
    const Currency downloadedFees = GetSUM(dm.mpDedDlList, {"DED_TP"}, "DOWNLOAD_AMT", {"ED"});

    // Rows are stored in the order of these calls, which is not the order of the band IDs: band 9
    // stands between two groups of band 0, and band 8 comes before band 6.
    AddSpouseRow(dm);
    AddSeparateFilingRow(dm);
    AddDependantRows(dm, downloadedFees);
    AddIncomeRows(dm);
    AddDividendRows(dm);
    AddDeductionRows(dm);
    AddPropertyLossRow(dm);
    AddDisabilityRow(dm);
    AddEducationRows(dm, downloadedFees);
    AddCreditRows(dm);
    AddBasicIncomeRows(dm);
    AddSecuritiesRows(dm);
    AddPaymentRow(dm);
}

std::string DocumentsKindOf(TdmZVRMain& dm) {
    // Rows in the report take precedence, so "1" is returned even when the standard deduction was
    // chosen over entered items. Those items alone give "2", and neither gives an empty text.
    if (dm.mpReport.GetRecordCount() > 0)
        return "1";
    dm.mpDeductTotal.First();
    if (TrimmedField(dm.mpDeductTotal, "STD_TP") == "Y" && dm.mpDeduct.GetRecordCount() > 0)
        return "2";
    return {};
}
