// An income record ("ZVR04") of the older interchange format: its income
// kind by the four roads of the code tables, the item it gives (income,
// basic-tax or securities item) and its row in the report list.
#include "exchange/ZVRIORead87.h"

#include "exchange/ZVRIODataModule_87.h"
#include "exchange/ZVRIOReadFields.h"
#include "helpers/Exception.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

using namespace zvrio_read;

namespace {

// Turns an older income record into an item of the return and a line of the report. The source
// codes are gathered first, a kind is looked up from them by one of three functions, and that kind
// decides which set receives the item and how its amounts are worked out. LastIncomSeqno,
// DownloadIncomeCount and NextSecuSeqno run on from record to record, so the order of the calls
// fixes the numbers given. The lookups move the current record of the code tables, and fields are
// read right after each Locate.
constexpr size_t KindNameSize = 10;
constexpr size_t PlaceNameSize = 32;
constexpr int LastYearOfOldBonusRules = 105;

// The source codes of the record.
struct TSourceCodes {
    // SourceCodes fills these by position, so the order of the members must match its list.
    std::string cn, fmt, no, sc, tp;
};

// What the codes of a record give: the program's kind and format, a cost
// rate in percent, and for securities their three codes.
struct TOlderKind {
    // An empty code0 means that no kind was found; the callers branch on that. Kinds taken from
    // mpCodeIncom0 have a code0 but no code1 and no cost rate.
    std::string code0, code1;
    int costRate = 0;
    // Set by the codes of the record alone, even when no table row supplies the three codes below.
    bool securities = false;
    std::string secuKind, secuId, secuDetail;
};

// Asked twice: to choose the lookup, and in AddIncomeItem to work out the income from revenue and
// cost when there is no rate.
bool IsPracticeIncome(const TSourceCodes& c) { return c.cn == "2" && (c.fmt == "9A" || c.fmt == "9B"); }

bool IsTrustSecurities(const TSourceCodes& c) {
    return c.cn == "7" && (c.fmt == "55M" || c.fmt == "55N" || c.fmt == "55Q") && c.sc == "P";
}

// Reads the current record of the table, so it may be called only after a successful Locate.
int CostRate(TMemoryParsing& table) { return TextToIntDef0(TrimmedField(table, "COST")); }

TOlderKind PracticeKind(TdmZVRMain& dm, const TSourceCodes& c) {
    TOlderKind kind;
    std::string cn, fmt, no;
    // Two steps: the download table translates the five source codes into the program's category,
    // format and number, and mpCodeIncom1 then gives kind, ID and cost rate for those. This is the
    // one lookup that uses the INCM_TP code.
    if (dm.mpCodeIncomDownld.Locate({"IWI_CN", "IWI_FMT", "IWI_TP", "IWI_SC", "IWI_NO"},
                                    {c.cn, c.fmt, c.tp, c.sc, c.no}, true)) {
        cn = TrimmedField(dm.mpCodeIncomDownld, "IWI_CN");
        fmt = TrimmedField(dm.mpCodeIncomDownld, "INCM_FMT");
        no = TrimmedField(dm.mpCodeIncomDownld, "INCM_NO");
    }
    if (dm.mpCodeIncom1.Locate({"INCM_CN", "INCM_FMT", "INCM_NO"}, {cn, fmt, no}, true)) {
        kind.code0 = TrimmedField(dm.mpCodeIncom1, "KIND");
        kind.code1 = TrimmedField(dm.mpCodeIncom1, "ID");
        kind.costRate = CostRate(dm.mpCodeIncom1);
    }
    return kind;
}

TOlderKind SecuritiesKind(TdmZVRMain& dm, const TSourceCodes& c) {
    TOlderKind kind;
    kind.securities = true;
    TMemoryParsing& table = dm.mpCodeIncomSecu2;
    // Without a match the three codes stay empty, yet the record still counts as securities and
    // AddSecuritiesItem still makes an item of it.
    if (table.Locate({"INCM_CN", "INCM_FMT", "TRUST_TP"}, {c.cn, c.fmt, c.sc}, true)) {
        kind.secuKind = TrimmedField(table, "KIND");
        kind.secuId = TrimmedField(table, "ID");
        kind.secuDetail = TrimmedField(table, "DETAILS");
    }
    return kind;
}

TOlderKind GeneralKind(TdmZVRMain& dm, TSourceCodes c, bool rule54X) {
    TOlderKind kind;
    // The codes are a copy of this function's own, so a mapping stays unseen by the caller; the
    // lookup values are built after it for the same reason.
    MapIncomeCode(dm, c.cn, c.fmt, c.no);
    const std::vector<std::string> keys = {"INCM_CN", "INCM_FMT", "INCM_NO", "INCM_SC"};
    const std::vector<std::string> values = {c.cn, c.fmt, c.no, c.sc};
    // mpCodeIncom0 has precedence over the other two branches.
    if (dm.mpCodeIncom0.Locate(keys, values, true)) {
        kind.code0 = TrimmedField(dm.mpCodeIncom0, "KIND");
    } else if (rule54X && c.cn == "1" && c.fmt == "54X") {
        // With the rule on, this dividend becomes 3/28 before mpCodeIncom1 is asked; with it off,
        // as in a re-download, only the tables can name it.
        kind.code0 = "3";
        kind.code1 = "28";
    } else if (dm.mpCodeIncom1.Locate(keys, values, true)) {
        kind.code0 = TrimmedField(dm.mpCodeIncom1, "KIND");
        kind.code1 = TrimmedField(dm.mpCodeIncom1, "ID");
        kind.costRate = std::max(CostRate(dm.mpCodeIncom1), 0);
    }
    return kind;
}

// `rule54X`: an undivided dividend of category "1" that no table names is
// other income of format 28.
TOlderKind FindOlderKind(TdmZVRMain& dm, const TSourceCodes& codes, bool rule54X) {
    if (IsPracticeIncome(codes))
        return PracticeKind(dm, codes);
    if (IsTrustSecurities(codes))
        return SecuritiesKind(dm, codes);
    return GeneralKind(dm, codes, rule54X);
}

// A text that is no amount falls back to the default Currency, so a blank field fails the ">
// Currency()" tests like a zero.
Currency Amount(const TRecordParsing& r, std::string_view name) {
    return StrToAmountDef(Trimmed(r, name), {});
}

// A product of two amounts of the record; the record is named when it leaves the range.
Currency Product(const TRecordParsing& r, std::string_view a, std::string_view b) {
    try {
        return Amount(r, a) * Amount(r, b);
    } catch (const EOverflow&) {
        throw Exception("員工紅利金額超出範圍: " + std::string(a) + " × " + std::string(b) + " (" +
                        Trimmed(r, "IDN") + ", " + Trimmed(r, "BAN") + ")");
    }
}

void PutAmount(TMemoryParsing& set, std::string_view name, Currency amount) {
    Put(set, name, FormatAmountPlain(amount));
}

// Employee bonus shares: the cash part into the income items, the shares
// at their value into the basic-tax items by the year they may be sold.
void AddBonusShares(TdmZVRMain& dm, const TRecordParsing& r, const TOlderKind& kind, int seqno,
                    const TOlderIncomeTargets& to) {
    // Whether there is a cash part decides three things: if an income item is made, what counts as
    // cost of the shares, and which sequence number the basic-tax item refers to.
    const bool cash = Amount(r, "INCM_AMT") > Currency();
    if (cash) {
        TAppendedRecord added(to.incom);
        Put(to.incom, "IDN", Field(r, "IDN"));
        Put(to.incom, "INCM_CODE0", kind.code0);
        Put(to.incom, "INCM_CODE1", kind.code1);
        for (const char* name : {"LOSN", "BAN", "RVNU_AMT", "COST", "INCM_AMT", "WH_TAX"})
            Put(to.incom, name, Field(r, name));
        Put(to.incom, "RANK", GetPersonRank(dm, Trimmed(r, "IDN")));
        to.incom.FieldByName("Seqno").SetAsInteger(seqno);
        added.Post();
    }
    if (Amount(r, "EMPL_DIVD_FV") <= Currency())
        return;
    const std::string date = Trimmed(r, "EMPL_DIVD_EXEC_DATE");
    Currency revenue, cost, income;
    // The first three digits of the date are the year: "1051231" gives 105 and still falls under
    // the old rules. There 1000 shares at a price of 50 and a face value of 10 give revenue 50000,
    // cost 10000 and income 40000; with a cash part of 8000 the cost is 8000 and the income 42000.
    // A cost above the revenue gives zero, not a negative income.
    if (TextToIntDef0(date.substr(0, 3)) <= LastYearOfOldBonusRules) {
        revenue = Product(r, "EMPL_DIVD_STK_VOLUME", "EMPL_DIVD_TIME_PRC");
        cost = cash ? Amount(r, "INCM_AMT") : Product(r, "EMPL_DIVD_STK_VOLUME", "EMPL_DIVD_FV");
        income = MaxCurr(Currency(), revenue - cost);
    } else {
        // Revenue and cost are the same amount, and income keeps its initial zero.
        revenue = cost = Amount(r, "INCM_AMT");
    }
    TMemoryParsing& basic = to.basicImcom;
    // Begun only after the amounts are known, so an overflow in Product leaves no basic-tax record
    // started.
    TAppendedRecord added(basic);
    Put(basic, "INCM_CODE0", "4");
    Put(basic, "INCM_CODE1", "");
    for (const char* name : {"IDN", "BAN", "LOSN"})
        Put(basic, name, Field(r, name));
    Put(basic, "MEMO", date);
    // Refers to the Seqno of the cash item made above, or is 0 when there is none.
    basic.FieldByName("ImcomSeqno").SetAsInteger(cash ? seqno : 0);
    PutAmount(basic, "RVNU_AMT", revenue);
    PutAmount(basic, "COST", cost);
    PutAmount(basic, "INCM_AMT", income);
    added.Post();
}

void AddIncomeItem(TdmZVRMain& dm, const TRecordParsing& r, const TSourceCodes& codes, const TOlderKind& kind,
                   int seqno, const TOlderIncomeTargets& to) {
    TMemoryParsing& incom = to.incom;
    const int format = TextToIntDef0(kind.code1);
    TAppendedRecord added(incom);
    Put(incom, "IDN", Field(r, "IDN"));
    Put(incom, "INCM_CODE0", kind.code0);
    Put(incom, "INCM_CODE1", kind.code1);
    // For rentals the name is stored as CutRentKey leaves it, with the key in RENT_DED_ID; name
    // and key must therefore be put after the call.
    if (kind.code0 == "5" && format == 2) {
        int key = 0;
        std::string losn = Trimmed(r, "LOSN");
        CutRentKey(losn, key);
        Put(incom, "LOSN", losn);
        incom.FieldByName("RENT_DED_ID").SetAsInteger(key);
    } else if (kind.code0 == "3" && format == 22) {
        // The name in the record is ignored for this format; the fixed text is converted to code
        // page 950 before it is stored.
        Put(incom, "LOSN", Utf8ToCp950("個人計程車"));
    } else {
        Put(incom, "LOSN", Field(r, "LOSN"));
    }
    Put(incom, "BAN", Field(r, "BAN"));
    Put(incom, "RVNU_AMT", Field(r, "RVNU_AMT"));
    const Currency revenue = Amount(r, "RVNU_AMT");
    // A positive rate replaces the cost and income of the record. Revenue 1001 at 43 percent costs
    // 430.43, rounded up to 431, which leaves an income of 570.
    if (kind.costRate > 0) {
        const Currency cost =
            CeilCurr(MulDiv(revenue, Currency::FromUnits(kind.costRate), Currency::FromUnits(100)));
        PutAmount(incom, "COST", cost);
        PutAmount(incom, "INCM_AMT", CeilCurr(revenue - cost));
    } else if (IsPracticeIncome(codes)) {
        // Without a rate, practice income keeps the cost of the record, but its income is worked
        // out from it and not copied.
        Put(incom, "COST", Field(r, "COST"));
        PutAmount(incom, "INCM_AMT", CeilCurr(revenue - Amount(r, "COST")));
    } else {
        Put(incom, "COST", Field(r, "COST"));
        Put(incom, "INCM_AMT", Field(r, "INCM_AMT"));
    }
    Put(incom, "WH_TAX", Field(r, "WH_TAX"));
    // Overwrites the income and tax put above, so it has to stay after them; revenue and cost
    // remain as they were.
    if (kind.code0 == "3" && format == 19) {
        Put(incom, "INCM_AMT", Field(r, "INCM_LOSS_AMT"));
        Put(incom, "WH_TAX", Field(r, "WH_TAX_SUB"));
    }
    Put(incom, "RANK", GetPersonRank(dm, Trimmed(r, "IDN")));
    incom.FieldByName("Seqno").SetAsInteger(seqno);
    added.Post();
}

void AddSecuritiesItem(const TRecordParsing& r, const TOlderKind& kind, TMemoryParsing& secu) {
    TAppendedRecord added(secu);
    Put(secu, "INCM_CODE0", kind.secuKind);
    Put(secu, "INCM_CODE1", kind.secuId);
    Put(secu, "INCM_CODE2", kind.secuDetail);
    for (const char* name : {"IDN", "BAN", "LOSN"})
        Put(secu, name, Field(r, name));
    // A positive loss wins over INCM_AMT and is stored with a minus sign: a loss of "500" becomes
    // "-500".
    const bool loss = Amount(r, "INCM_LOSS_AMT") > Currency();
    Put(secu, "INCM_AMT", loss ? "-" + Trimmed(r, "INCM_LOSS_AMT") : Field(r, "INCM_AMT"));
    Put(secu, "STOCK_NUM", Field(r, "EMPL_DIVD_STK_VOLUME"));
    // Securities have their own counter, which is used first and raised afterwards: at 5 the item
    // gets 5. LastIncomSeqno is raised first, so at 5 the next item gets 6.
    secu.FieldByName("SEQNO").SetAsInteger(NextSecuSeqno++);
    added.Post();
}

// The name of the person of an ID: taxpayer, spouse or dependant; empty for nobody.
std::string PersonName(TdmZVRMain& dm, const std::string& idn) {
    TMemoryParsing& basic = dm.mpBasic;
    basic.First();
    // The test for an empty ID keeps a record without one from matching a taxpayer or spouse whose
    // ID is blank.
    if (!idn.empty() && idn == TrimmedField(basic, "IDN"))
        return FieldText(basic, "TAX_PAYER");
    if (!idn.empty() && idn == TrimmedField(basic, "SPOUS_IDN"))
        return FieldText(basic, "SPOUS");
    if (dm.mpDepnt.Locate({"IDN"}, {idn}, true))
        return FieldText(dm.mpDepnt, "NM");
    return "";
}

// The trimmed text, cut to `size` bytes at a character boundary.
std::string Cut(std::string_view text, size_t size) { return Cp950Left(TrimBlanks(text), size); }

void AddReportRow(TdmZVRMain& dm, const TRecordParsing& r, const TOlderKind& kind, TMemoryParsing& rpt) {
    std::string kindName;
    // Securities and records of no known kind have an empty code0, so their kind name in the
    // report stays blank.
    if (!kind.code0.empty() && dm.mpCodeIncom0.Locate({"KIND"}, {kind.code0}, true))
        kindName = Cut(FieldText(dm.mpCodeIncom0, "NAME"), KindNameSize);
    const std::string idn = Trimmed(r, "IDN");
    const std::string name = PersonName(dm, idn);
    const std::string rank = GetPersonRank(dm, idn);
    const int format = TextToIntDef0(kind.code1);
    // Tax withheld on these five formats of kind 3 goes to WH_TAX2, on everything else to WH_TAX1;
    // a row fills just one of the two.
    const bool creditable =
        kind.code0 == "3" && (format == 1 || format == 2 || format == 3 || format == 10 || format == 12);
    // The same test sends a record to AddBonusShares in ReadOlderIncomeItem; the two must agree,
    // or the share columns would not fit the item made.
    const bool bonus = kind.code0 == "1" && kind.code1 == "4";
    TAppendedRecord added(rpt);
    Put(rpt, "INCM_CODE0", kindName);
    // Holds the format code of the source record, not the program's code1.
    Put(rpt, "INCM_CODE1", Trimmed(r, "INCM_FMT"));
    Put(rpt, "IDN", Field(r, "IDN"));
    Put(rpt, "BAN", Field(r, "BAN"));
    Put(rpt, "NAME", Cp950Left(name, rpt.FieldByName("NAME").Def().GetSize()));
    Put(rpt, "LOSN", Cut(Field(r, "LOSN"), PlaceNameSize));
    // The revenue is shown when positive, otherwise the income: revenue 0 and income 300 show 300.
    Put(rpt, "INCM_AMT", Amount(r, "RVNU_AMT") > Currency() ? Field(r, "RVNU_AMT") : Field(r, "INCM_AMT"));
    Put(rpt, creditable ? "WH_TAX2" : "WH_TAX1", Field(r, "WH_TAX"));
    Put(rpt, "FLAG", Field(r, "INCM_SC"));
    Put(rpt, "RANK", rank);
    if (bonus) {
        for (const char* field : {"EMPL_DIVD_FV", "EMPL_DIVD_STK_VOLUME", "EMPL_DIVD_EXEC_DATE",
                                  "EMPL_DIVD_TIME_PRC", "EMPL_DIVD_BASE_TAX"})
            Put(rpt, field, Trimmed(r, field));
    } else {
        for (const char* field :
             {"EMPL_DIVD_FV", "EMPL_DIVD_STK_VOLUME", "EMPL_DIVD_TIME_PRC", "EMPL_DIVD_BASE_TAX"})
            Put(rpt, field, "0");
        Put(rpt, "EMPL_DIVD_EXEC_DATE", "");
    }
    added.Post();
}

TSourceCodes SourceCodes(const TRecordParsing& r) {
    return {Trimmed(r, "INCM_CN"), Trimmed(r, "INCM_FMT"), Trimmed(r, "INCM_NO"), Trimmed(r, "INCM_SC"),
            Trimmed(r, "INCM_TP")};
}

} // namespace

TOlderIncomeTargets ReturnIncomeTargets(TdmZVRMain& dm) {
    return {dm.mpIncom, dm.mpBasicImcom, dm.mpSecuIncm, dm.mpIncomRpt};
}

void ReadOlderIncomeItem(TdmZVRMain& dm, const TRecordParsing& r, const TOlderIncomeTargets& to) {
    AppendActionLog("讀取ZVR04資料");
    const TSourceCodes codes = SourceCodes(r);
    const TOlderKind kind = FindOlderKind(dm, codes, true);
    // Raised for each record, whether or not an item follows: if the second of three records has
    // no kind, the items still get the first and third numbers.
    const int seqno = ++LastIncomSeqno;
    if (!kind.code0.empty()) {
        ++DownloadIncomeCount;
        if (kind.code0 == "1" && kind.code1 == "4")
            AddBonusShares(dm, r, kind, seqno, to);
        else
            AddIncomeItem(dm, r, codes, kind, seqno, to);
    } else if (kind.securities) {
        // Securities items are not counted in DownloadIncomeCount and do not use the number just
        // taken.
        AddSecuritiesItem(r, kind, to.secuIncm);
    }
    // Reached by records of no known kind too, so they show in the report although no item was
    // made.
    AddReportRow(dm, r, kind, to.incomRpt);
}

void ReadOlderIncomeReference(TdmZVRMain& dm, const TRecordParsing& r, TMemoryParsing& incomRpt) {
    const TOlderKind kind = FindOlderKind(dm, SourceCodes(r), false);
    // Raised before the kind is tested, as in ReadOlderIncomeItem, so both reads advance the
    // numbering by one per record.
    ++LastIncomSeqno;
    // Securities leave here as well, since their code0 is empty: unlike in a full read they get no
    // report row.
    if (kind.code0.empty())
        return;
    ++DownloadIncomeCount;
    AddReportRow(dm, r, kind, incomRpt);
}
