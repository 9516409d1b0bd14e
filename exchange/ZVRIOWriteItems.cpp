// The writers of the return record file for income items, deductions,
// credits, the basic tax, securities income and the computation results.
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIOWrite.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSecurities.h"
#include "returndata/ZVRDataModule.h"

#include <cstdio>
#include <vector>

using namespace zvrio_write;

namespace {

// With the three digits that RentalName appends, a full name comes to 100 bytes. An index of 1000
// or more takes one byte more, because %.03d sets only a minimum width.
constexpr size_t RentalNameSize = 97;
// WriteZVR15 multiplies this by its count of marked records.
constexpr int64_t DisabilityDeductionPerPerson = 128000;

// A rental item, whose costs travel in "ZVR09".
bool IsRental(TMemoryParsing& incom) {
    // INCM_CODE0 is compared as text but INCM_CODE1 as a number, so "2" and "02" both make a
    // rental. WriteZVR04 and WriteZVR09 must go on sharing this test, because each numbers the
    // rentals for itself.
    return TrimmedField(incom, "INCM_CODE0") == "5" && TextToIntDef0(TrimmedField(incom, "INCM_CODE1")) == 2;
}

// The place name of the n-th rental item: its first 97 bytes (never half of
// a character) and the number.
std::string RentalName(TMemoryParsing& incom, int n) {
    const std::string name = From(incom, "LOSN");
    // Holds seven characters and the terminator; n = 7 gives "007".
    char number[8];
    std::snprintf(number, sizeof number, "%.03d", n);
    // Only the name is cut, before the number is added, so the number survives a long name and
    // keeps two rentals at the same place apart.
    return name.substr(0, Cp950FittingLength(name, RentalNameSize)) + number;
}

// The code-table record of the item's codes: the detailed table by kind and
// format, else the general one by kind; nullptr for neither.
TMemoryParsing* IncomeCodeRecord(TMemoryParsing& detailed, TMemoryParsing& general, const TMemoryParsing& item) {
    const std::string kind = TrimmedField(item, "INCM_CODE0");
    // Locate makes the found record current, and the callers copy from that current record. They
    // must therefore use the returned table before another Locate moves it.
    if (detailed.Locate({"KIND", "ID"}, {kind, TrimmedField(item, "INCM_CODE1")}, true))
        return &detailed;
    if (general.Locate({"KIND"}, {kind}, true))
        return &general;
    return nullptr;
}

// The amounts of the items of one code (and format, when given).
Currency BasicSum(TMemoryParsing& items, std::string_view code0, std::string_view code1 = {}) {
    // An empty code1 takes in every format: BasicSum(items, "5") adds all items of code 5, while
    // BasicSum(items, "2", "1") adds only those of format 1. Without a matching item the sum stays
    // zero. The walk moves the set's current record, so a caller in the middle of its own walk
    // over the same set must not call this.
    Currency sum;
    ForEachRecord(items, [&] {
        if (TrimmedField(items, "INCM_CODE0") == code0 &&
            (code1.empty() || TrimmedField(items, "INCM_CODE1") == code1))
            sum += FieldAmount(items, "INCM_AMT");
    });
    return sum;
}

std::string Amount(Currency amount) { return FormatAmountPlain(amount); }

} // namespace

// ---- income items ----

void TdmZVRIO::WriteZVR04() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& incom = dm.mpIncom;
    // Counts rentals only, from 0, just as WriteZVR09 does over the same set, so a rental bears
    // the same LOSN in both record types. For a rental, another item and a rental, the two names
    // end in 000 and 001. A different start, order or rental test in one writer would break the
    // match.
    int rentals = 0;
    ForEachRecord(incom, [&] {
        TRecordParsing& r = NewRecord(4);
        // An item whose codes are in neither table is still written, but without these four fields
        // from a code table.
        if (TMemoryParsing* code = IncomeCodeRecord(dm.mpCodeIncom1, dm.mpCodeIncom0, incom))
            CopySame(r, *code, {"INCM_CN", "INCM_FMT", "INCM_NO", "INCM_SC"});
        CopySame(r, incom, {"IDN"});
        Put(r, "LOSN", IsRental(incom) ? RentalName(incom, rentals++) : From(incom, "LOSN"));
        CopySame(r, incom, {"BAN", "RVNU_AMT", "INCM_AMT", "COST", "WH_TAX"});
        // COL1 to COL7 take the same seven cost fields that WriteZVR09 writes under their own
        // names, so a change to one list usually concerns the other.
        CopyPairs(r, incom,
                  {{"SEQNO", "Seqno"},
                   {"COL1", "DEPR"},
                   {"COL2", "REPAIR"},
                   {"COL3", "LANO_TAX"},
                   {"COL4", "HOUSE_TAX"},
                   {"COL5", "INSTEREST"},
                   {"COL6", "INSURANCE"},
                   {"COL7", "OTHER"}});
        CopySame(r, incom, {"COL8", "COL9", "COL10", "COL11", "COL12", "ACC_CASE_MK", "COL13"});
        // WriteRecord is given only the type number, so the fields must already have been set
        // through the reference that NewRecord returned for that same number.
        WriteRecord(4);
    });
}

void TdmZVRIO::WriteZVR09() {
    TMemoryParsing& incom = main_.mpIncom;
    // Must start and advance like the counter in WriteZVR04, since the resulting LOSN is what ties
    // the two records together.
    int rentals = 0;
    ForEachRecord(incom, [&] {
        if (!IsRental(incom))
            return;
        // The record is opened only after the rental test, so other items leave no record begun
        // and unfilled.
        TRecordParsing& r = NewRecord(9);
        Put(r, "LOSN", RentalName(incom, rentals++));
        CopySame(r, incom, {"DEPR", "REPAIR", "LANO_TAX", "HOUSE_TAX", "INSTEREST", "INSURANCE", "OTHER"});
        WriteRecord(9);
    });
}

// ---- deductions ----

void TdmZVRIO::WriteZVR05() {
    TMemoryParsing& deduct = main_.mpDeduct;
    ForEachRecord(deduct, [&] {
        TRecordParsing& r = NewRecord(5);
        const std::string kindText = TrimmedField(deduct, "DED_TP");
        // The number chooses the branch and the text is what gets written, so "6" and "06" are
        // treated alike.
        const int kind = TextToIntDef0(kindText);
        // Written with at least two digits: "7" becomes "07".
        Put(r, "DED_TP", PadLeft(kindText, 2, '0'));
        CopySame(r, deduct, {"IDN", "AMT"});
        // These blanks are defaults and have to come before the kind is examined: kind 7
        // overwrites all three with its own values, while the other kinds keep one, two and two
        // blanks.
        Put(r, "LAND_HSN", " ");
        Put(r, "LAND_TOWN", "  ");
        Put(r, "LAND_VILL", "  ");
        CopySame(r, deduct, {"ISDOWNLOAD", "DEDUCT_AMT"});
        // Only these five kinds get landlord fields, LAND_ADD and LAND_NO. For kinds 14, 15 and
        // 16, LAND_ADD holds RECER_BAN filled with X to eight places and then RECER_NM: "12345"
        // gives "12345XXX" followed by the name, so a short number does not shift where the name
        // starts.
        if (kind == 6 || kind == 7 || kind == 14 || kind == 15 || kind == 16) {
            CopySame(r, deduct, {"LANDLORD_NM", "LANDLORD_IDN"});
            if (kind == 7)
                CopySame(r, deduct, {"LAND_ADD", "LAND_HSN", "LAND_TOWN", "LAND_VILL"});
            else if (kind == 6)
                CopySame(r, deduct, {"LAND_ADD"});
            else
                Put(r, "LAND_ADD",
                    PadRight(TrimmedField(deduct, "RECER_BAN"), 8, "X") + From(deduct, "RECER_NM"));
            // Kind 6 keeps the register kind in the 8th byte, after the date
            // filled to its seven bytes.
            Put(r, "LAND_NO",
                kind == 6 ? PadRight(From(deduct, "LAND_NO"), 7, " ") + From(deduct, "LAND_REG")
                          : From(deduct, "LAND_NO"));
        }
        // Trimming serves only the test for blank, which is written as "N"; any other value is
        // copied as stored, blanks included.
        const std::string notProve = TrimmedField(deduct, "FLG_NOTPROVE");
        Put(r, "FLG_NOTPROVE", notProve.empty() ? "N" : From(deduct, "FLG_NOTPROVE"));
        CopySame(r, deduct, {"RENTSDATE", "RENTEDATE", "RENT_DAYS"});
        WriteRecord(5);
    });
}

void TdmZVRIO::WriteZVR10() {
    TMemoryParsing& detail = main_.mpDeductCalcDetail;
    // Record 10 is written once, from the first record of the set. In each row but the last, the
    // AMT field takes an r field and the DED field the s field with the same suffix; a new row
    // should keep that pairing.
    detail.First();
    TRecordParsing& r = NewRecord(10);
    CopyPairs(r, detail,
              {{"DONATE_AMT", "r1"},           {"DONATE_DED", "s1"},
               {"ORG_CASH_DON_AMT", "r1_3"},   {"ORG_CASH_DON_DED", "s1_3"},
               {"ORG_ITEM_DON_AMT", "r1_5"},   {"ORG_ITEM_DON_DED", "s1_5"},
               {"GOV_CASH_DON_AMT", "r1_2"},   {"GOV_CASH_DON_DED", "s1_2"},
               {"GOV_ITEM_DON_AMT", "r1_4"},   {"GOV_ITEM_DON_DED", "s1_4"},
               {"GOV_LAND_DON_AMT", "r1_1"},   {"GOV_LAND_DON_DED", "s1_1"},
               {"PRE_INS_AMT", "r2"},          {"PRE_INS_DED", "s2"},
               {"MED_AMT", "r3"},              {"MED_DED", "s3"},
               {"LOSS_AMT", "r4"},             {"LOSS_DED", "s4"},
               {"HOU_AMT", "r5"},              {"HOU_DED", "s5"},
               {"RENT_AMT", "r6"},             {"RENT_DED", "s6"},
               {"CAND_DON_AMT", "r7"},         {"CAND_DON_DED", "s7"},
               {"POLI_PARTY_DON_AMT", "r8"},   {"POLI_PARTY_DON_DED", "s8"},
               {"CAND_AMT", "r9"},             {"CAND_DED", "s9"},
               {"POLI_GRP_DON_AMT", "r10"},    {"POLI_GRP_DON_DED", "s10"},
               {"PRESIDENT_AMT", "r11"},       {"PRESIDENT_DED", "s11"},
               {"SCHOOL_DON_AMT", "r12"},      {"SCHOOL_DON_DED", "s12"},
               {"HLTH_INS_AMT", "r13"},        {"HLTH_INS_DED", "s13"},
               {"HOU _DAYS", "HOU _DAYS"},     {"RENT_DAYS", "RENT_DAYS"}});
    WriteRecord(10);
}

void TdmZVRIO::WriteZVR15() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& total = dm.mpDeductTotal;
    // Six amounts come ready from the first record of mpDeductTotal, but DISAB_DED is computed
    // below from mpAllDepnts.
    total.First();
    TRecordParsing& r = NewRecord(15);
    CopyPairs(r, total,
              {{"GENE_DED", "COMMON"},
               {"SLRY_DED", "INCOM"},
               {"PROP_DED", "PROP"},
               {"SAVING_DED", "SAVING"},
               {"EDU_DED", "EDU"},
               {"CHILD_DED", "CHILD_DED"}});
    // Created before the count because ForEachRecord moves the current record of mpAllDepnts; it
    // lives until the method ends.
    TKeepRecNo keep(dm.mpAllDepnts);
    int64_t disabled = 0;
    // The comparison adds 1 for a "Y" and 0 for anything else, a blank included. Three marked
    // records give 3 * 128000 = 384000, and none gives "0".
    ForEachRecord(dm.mpAllDepnts, [&] { disabled += TrimmedField(dm.mpAllDepnts, "DEP_DISAB") == "Y"; });
    Put(r, "DISAB_DED", std::to_string(disabled * DisabilityDeductionPerPerson));
    WriteRecord(15);
}

void TdmZVRIO::WriteZVR31() {
    TMemoryParsing& list = main_.mpDedDlList;
    // An empty mpDedDlList writes no record 31.
    ForEachRecord(list, [&] {
        TRecordParsing& r = NewRecord(31);
        CopySame(r, list, {"DED_TP", "IDN", "DOWNLOAD_AMT", "INS_IDN"});
        WriteRecord(31);
    });
}

// ---- credits ----

void TdmZVRIO::WriteZVR06() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& invest = dm.mpInvest;
    // Raised before use, so DED_ORDER starts at 1, unlike the SEQNO of records 23 and 24, which
    // starts at 0. It follows the order of the records in mpInvest.
    int order = 0;
    ForEachRecord(invest, [&] {
        TRecordParsing& r = NewRecord(6);
        Put(r, "NM", GetPersonName(dm, TrimmedField(invest, "IDN")));
        CopySame(r, invest, {"IDN", "CO", "BAN", "DOCU_NO"});
        // The stored text is lengthened by four digits: "104" is written as "1040101".
        Put(r, "GET_DATE", TrimmedField(invest, "GET_DATE") + "0101");
        CopySame(r, invest, {"PAY_DIVD", "T_CTX", "PREV_CTX", "UN_CTX", "ZSY_CTX"});
        // An "N" is written as one blank; other values go out as stored.
        Put(r, "NEW_INVEST", TrimmedField(invest, "NEW_INVEST") == "N" ? " " : From(invest, "NEW_INVEST"));
        Put(r, "DED_ORDER", std::to_string(++order));
        WriteRecord(6);
    });
}

void TdmZVRIO::WriteZVR07() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& rehouse = dm.mpRehouse;
    ForEachRecord(rehouse, [&] {
        TRecordParsing& r = NewRecord(7);
        CopySame(r, rehouse,
                 {"REBUY_YR", "REBUY_LOSN", "REBUY_PRICE", "SALE_YR", "SALE_LOS", "SALE_PRICE", "SALE_ADDR"});
        Put(r, "INCOMSEQNO", From(rehouse, "ImcomSeqno"));
        // Only the first three characters of SALE_YR count: "1040315" gives 104, hence the suffix
        // "_lastYR" and, for example, the source field PRE_HOUSE_AMT_lastYR.
        const int year = TextToIntDef0(From(rehouse, "SALE_YR").substr(0, 3));
        // Year 105 reads the fields without a suffix. Any other year outside the three gives
        // nullptr, and the three amounts are then not set. The years are fixed numbers tied to the
        // field names of mpRehouseSum, so they have to move together with them.
        const char* suffix = year == 105 ? "" : year == 104 ? "_lastYR" : year == 103 ? "_last2YR" : nullptr;
        if (suffix)
            for (const char* name : {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"})
                Put(r, name, From(dm.mpRehouseSum, std::string(name) + suffix));
        WriteRecord(7);
    });
}

void TdmZVRIO::WriteZVR08() {
    TMemoryParsing& mainland = main_.mpMainland;
    mainland.First();
    TRecordParsing& r = NewRecord(8);
    // Both field names are built from one list entry: "A_Calc" copies Mainland_A_Calc to
    // ITEM_A_Calc. A new entry needs a field under both prefixes.
    for (const char* item : {"A", "B", "C", "D", "E", "F", "A_Calc", "E_Calc"})
        Put(r, std::string("ITEM_") + item, From(mainland, std::string("Mainland_") + item));
    WriteRecord(8);
}

// ---- computation results ----

namespace {

// Every field after RecordID from the mpTestCalc field of the same name.
void CopyCalculation(TRecordParsing& r, TMemoryParsing& calc) {
    // The record's own field list drives the copy, so a field added to one of these record types
    // is looked up in mpTestCalc without any change here and must exist there under the same name.
    TParsingFields& fields = r.Fields();
    for (int i = 1; i < fields.GetCount(); ++i) {
        TParsingField& field = fields.GetField(i);
        field.SetAsString(From(calc, field.GetFieldName()));
    }
}

} // namespace

// The number is given once and used for the method's name, for NewRecord and for WriteRecord, so
// the three cannot drift apart. A further type needs its method declared in the class as well.
#define ZVR_CALCULATION_WRITER(type)                                                                     \
    void TdmZVRIO::WriteZVR##type() {                                                                    \
        main_.mpTestCalc.First();                                                                        \
        CopyCalculation(NewRecord(type), main_.mpTestCalc);                                              \
        WriteRecord(type);                                                                               \
    }
ZVR_CALCULATION_WRITER(11)
ZVR_CALCULATION_WRITER(26)
ZVR_CALCULATION_WRITER(27)
ZVR_CALCULATION_WRITER(28)
ZVR_CALCULATION_WRITER(29)
ZVR_CALCULATION_WRITER(30)
#undef ZVR_CALCULATION_WRITER

void TdmZVRIO::WriteZVR12() {
    TMemoryParsing& all = main_.mpCalcAll;
    all.First();
    TRecordParsing& r = NewRecord(12);
    // Fields are matched by position here, not by name: field 0 of mpCalcAll goes to field 1 of
    // the record, after RecordID. Reordering the fields of either side changes what is written.
    TParsingFields& from = all.Fields();
    TParsingFields& to = r.Fields();
    // The shorter list ends the copy. Surplus source fields are dropped and surplus record fields
    // stay unset.
    for (int i = 0; i < from.GetCount() && i + 1 < to.GetCount(); ++i)
        to.GetField(i + 1).SetAsString(from.GetField(i).GetAsString());
    WriteRecord(12);
}

// ---- basic tax ----

void TdmZVRIO::WriteZVR17() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& items = dm.mpBasicImcom;
    TRecordParsing& r = NewRecord(17);
    const Currency a = BasicSum(items, "2", "1"), b = BasicSum(items, "2", "2"), l = BasicSum(items, "5");
    // Formats 3 and 4, and 5 and 6, are summed in pairs because each pair has a field of its own;
    // both pairs together make NO_COST_SCTS_TOT.
    const Currency unlisted = BasicSum(items, "2", "3") + BasicSum(items, "2", "4");
    const Currency funds = BasicSum(items, "2", "5") + BasicSum(items, "2", "6");
    Put(r, "INS_PAYMENT", Amount(BasicSum(items, "1")));
    Put(r, "UN_LST_SCTS", Amount(a));
    Put(r, "TRST_FUND_SCTS", Amount(b));
    Put(r, "NO_COST_UN_LST_SCTS", Amount(unlisted));
    Put(r, "NO_COST_TRST_FUND", Amount(funds));
    // The loss can reduce this total only to zero: with a = 500000, b = 100000 and l = 700000 it
    // is 0, not -100000. SCTS_TRADE_LOSS_DED still reports the full 700000.
    Put(r, "GET_COST_SCTS_TOT", Amount(MaxCurr(a + b - l, Currency())));
    Put(r, "NO_COST_SCTS_TOT", Amount(unlisted + funds));
    Put(r, "SCTS_TRADE_LOSS_DED", Amount(l));
    Put(r, "OTH_NO_CASH_DED", Amount(BasicSum(items, "3", "4")));
    TMemoryParsing& total = dm.mpBasicImcomTot;
    // These totals are copied as already computed; nothing here checks them against the sums
    // above.
    CopySame(r, total,
             {"OVERSEA_TOT", "BASE_OVERSEA", "BASE_OVERSEA_DIF", "BASE_OVERSEA_PAIED", "OVRSE_CRD_LMT",
              "NO_CASH_DED", "SCTS_TRADE_INCM", "BASE_TAX", "BASE_GENE_TAX_DIF"});
    CopyPairs(r, total, {{"BASE_INCM_TOT", "BASE_INCOM"}, {"GENE_INCM_TAX", "BASE_GENE_INCM_TAX"}});
    WriteRecord(17);
}

void TdmZVRIO::WriteZVR18() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& items = dm.mpBasicImcom;
    // Looks codes up as WriteZVR04 does, but in the code tables of the basic tax and without
    // INCM_SC. An item with unknown codes is written all the same.
    ForEachRecord(items, [&] {
        TRecordParsing& r = NewRecord(18);
        if (TMemoryParsing* code = IncomeCodeRecord(dm.mpCodeBasicIncom1, dm.mpCodeBasicIncom0, items))
            CopySame(r, *code, {"INCM_CN", "INCM_FMT", "INCM_NO"});
        Put(r, "INCM_SUB", From(items, "INCM_CODE2"));
        CopySame(r, items, {"IDN", "BAN", "LOSN", "RVNU_AMT", "COST", "INCM_AMT", "MEMO"});
        Put(r, "INCOMSEQNO", From(items, "ImcomSeqno"));
        WriteRecord(18);
    });
}

// ---- securities income ----

void TdmZVRIO::WriteZVR22() {
    TMemoryParsing& calc = main_.mpSecuCalc;
    calc.First();
    TRecordParsing& r = NewRecord(22);
    // Set and record name these values differently, so renaming a field on either side means
    // changing its pair here.
    CopyPairs(r, calc, {{"GF", "GF_TOL"}, {"GG", "GG_TOL"}, {"GH", "A_1"}, {"RATE", "A_2"}, {"GJ", "A_3"}});
    WriteRecord(22);
}

void TdmZVRIO::WriteZVR23() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& items = dm.mpSecuIncm;
    int seqno = 0;
    ForEachRecord(items, [&] {
        TRecordParsing& r = NewRecord(23);
        Put(r, "SEQNO", std::to_string(seqno++));
        const std::string code0 = TrimmedField(items, "INCM_CODE0"), code1 = TrimmedField(items, "INCM_CODE1"),
                          code2 = TrimmedField(items, "INCM_CODE2");
        TMemoryParsing* code = nullptr;
        // The two-level table is used only for an item without INCM_CODE2. If that lookup finds
        // nothing, the three-level table is still tried, with an empty DETAILS; if both fail, the
        // code fields stay unset.
        if (code2.empty() && dm.mpCodeIncomSecu1.Locate({"KIND", "ID"}, {code0, code1}, true))
            code = &dm.mpCodeIncomSecu1;
        else if (dm.mpCodeIncomSecu2.Locate({"KIND", "ID", "DETAILS"}, {code0, code1, code2}, true))
            code = &dm.mpCodeIncomSecu2;
        if (code)
            CopySame(r, *code, {"INCM_CN", "INCM_FMT", "INCM_NO"});
        CopyPairs(r, items,
                  {{"SCTS_INCM_DSTG", "INCM_CODE0"},
                   {"SCTS_INCM_TP", "INCM_CODE1"},
                   {"SCTS_INCM_D", "INCM_CODE2"},
                   {"IDN", "IDN"},
                   {"BAN", "BAN"},
                   {"SCTS_NM", "LOSN"},
                   {"SCTS_NUM", "STOCK_NUM"},
                   {"RVNU_TOT", "RVNU_AMT"},
                   {"ESSTL_EXP", "COST"}});
        const Currency income = FieldAmount(items, "INCM_AMT");
        // INCM_AMT is split by sign, so neither field ever holds a negative amount: 1500 gives
        // INCM_TOT 1500 and a loss of 0, -1500 gives 0 and a loss of 1500. Zero takes the second
        // branch and leaves both at zero.
        if (income > Currency()) {
            Put(r, "INCM_TOT", From(items, "INCM_AMT"));
            Put(r, "INCM_LOSS_AMT", "0");
        } else {
            Put(r, "INCM_TOT", "0");
            Put(r, "INCM_LOSS_AMT", Amount(Currency() - income));
        }
        Put(r, "LONG_HOLD_INCM", From(items, "INCM_AMT_S"));
        WriteRecord(23);
    });
}

void TdmZVRIO::WriteZVR24() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& items = dm.mpSecuIncm;
    // The distinct IDs in the order they first appear, which fixes the order and SEQNO of the
    // records. A blank IDN counts as one person too.
    std::vector<std::string> persons;
    {
        // This block ends the walk before BuildSecuSubRec is called, so that call cannot disturb
        // the position of a running walk.
        TKeepRecNo keep(items);
        ForEachRecord(items, [&] {
            const std::string idn = TrimmedField(items, "IDN");
            if (std::find(persons.begin(), persons.end(), idn) == persons.end())
                persons.push_back(idn);
        });
    }
    int seqno = 0;
    for (const std::string& idn : persons) {
        std::unique_ptr<TSecuSubRec> sums = BuildSecuSubRec(dm, idn);
        TRecordParsing& r = NewRecord(24);
        Put(r, "SEQNO", std::to_string(seqno++));
        Put(r, "IDN", idn);
        // Without sums the person still gets a record, holding only SEQNO and IDN.
        if (sums) {
            Put(r, "STK_HOLD_INCM_A", sums->STK_HOLD_INCM_A);
            Put(r, "STK_HOLD_INCM_B", sums->STK_HOLD_INCM_B);
            Put(r, "STK_HOLD_INCM_C", sums->STK_HOLD_INCM_C);
            Put(r, "SCTS_TRADE_INCM", sums->SCTS_TRADE_INCM);
            Put(r, "TRST_SCTS_TRADE_INCM", sums->TRST_SCTS_TRADE_INCM);
            Put(r, "FLG_COST_INCM", sums->FLG_COST_INCM);
            Put(r, "FLG_NON_ACT_COST_INCM", sums->FLG_NON_ACT_COST_INCM);
        }
        WriteRecord(24);
    }
}
