/*
 * Builds the barcode text of the credit, securities, computation and deduction records from the
 * record sets of the data module. A maker fills a TBarcodeRecord field by field, then appends its
 * printed form to `printed` and returns its barcode form, so one pass feeds both texts. A field is
 * known by its place alone, which is why a missing value goes out as an empty field instead of
 * being dropped. The makers work on the current record of a set and move it as they go, so no
 * caller should count on a set staying where it was.
 */
#include "barcode2d/BarcodeCalcRecords.h"

#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSecurities.h"
#include "returndata/CalcSums.h"
#include "returndata/RecordRows.h"
#include "returndata/ZVRDataModule.h"

#include <vector>

namespace {

// The full-width capitals "Ａ" and "Ｂ" in CP950: the house is the household
// address, or the mailing address.
constexpr std::string_view HouseholdAddressMark = "\xA2\xCF";
constexpr std::string_view MailingAddressMark = "\xA2\xD0";

// Strictly above zero: a zero amount and a negative one both answer false.
bool IsPositive(const TCustomInfoParsing& set, std::string_view field) {
    return FieldAmount(set, field) > Currency();
}

// An empty part is held by no text.
bool Holds(std::string_view text, std::string_view part) {
    // `find` with an empty part returns 0 and would match every text, so without the first test a
    // blank address would be taken for the address of the house.
    return !part.empty() && text.find(part) != std::string_view::npos;
}

// ---- ZVR09 ----

// Class, the first two characters of the format code and its third, from
// the current record of a securities code table.
void AddSecuritiesCodes(TBarcodeRecord& row, const TMemoryParsing& table) {
    const std::string format = TrimmedField(table, "INCM_FMT");
    row.Add(TrimmedField(table, "INCM_CN"));
    row.Add(TrimText(format.substr(0, 2)));
    // substr(2, 1) throws on a code of fewer than two characters, so the size is tested first.
    // "76F" gives "76" and "F"; "76" gives "76" and an empty field.
    row.Add(TrimText(format.size() > 2 ? format.substr(2, 1) : ""));
}

// Chooses the table by the depth of the code: without a detail code the pair is sought in
// mpCodeIncomSecu1, otherwise the triple in mpCodeIncomSecu2. A pair missing from the first table
// is still tried in the second, with an empty DETAILS. Codes found in neither give three empty
// fields, as many as a hit gives, so the fields after them do not shift.
void AddSecuritiesCodes(TBarcodeRecord& row, TdmZVRMain& dm, const std::string& kind,
                        const std::string& category, const std::string& detail) {
    if (detail.empty() && dm.mpCodeIncomSecu1.Locate({"KIND", "ID"}, {kind, category}, true))
        AddSecuritiesCodes(row, dm.mpCodeIncomSecu1);
    else if (dm.mpCodeIncomSecu2.Locate({"KIND", "ID", "DETAILS"}, {kind, category, detail}, true))
        AddSecuritiesCodes(row, dm.mpCodeIncomSecu2);
    else
        row.Add("").Add("").Add("");
}

// ---- ZVR11 ----

// "1" to "5" for the ways "A" to "E"; empty for any other, so that the
// fields after it keep their places.
std::string WayDigit(std::string_view way) {
    constexpr std::string_view ways = "ABCDE";
    // Only a text of exactly one character is looked up, which also keeps front() off an empty
    // text. "C" is found at place 2 and gives "3"; "AB" and "c" give an empty text.
    const size_t place = way.size() == 1 ? ways.find(way.front()) : std::string_view::npos;
    return place == std::string_view::npos ? std::string() : std::to_string(place + 1);
}

// ---- ZVR16 ----

// The rented or financed house of the itemised deductions.
struct THouseDetails {
    // `registered` is filled for the financed house only and is not tested by IsEmpty, so a record
    // that holds nothing but LAND_REG counts as giving no details.
    std::string name, idn, house, reference, registered;
    bool IsEmpty() const { return name.empty() && idn.empty() && house.empty() && reference.empty(); }
};

// County, town and village names of the house's address codes.
std::string AreaNames(TdmZVRMain& dm, const TCustomInfoParsing& deduct) {
    const std::string county = TrimmedField(deduct, "LAND_HSN"), town = TrimmedField(deduct, "LAND_TOWN"),
                      village = TrimmedField(deduct, "LAND_VILL");
    // A town is looked up together with its county, and a village with both, because their IDs are
    // matched within the level above.
    return std::string(TrimText(LookupField(dm.mpCodeAddr0, {"ID"}, {county}, "NAME"))) +
           std::string(TrimText(LookupField(dm.mpCodeAddr1, {"KIND", "ID"}, {county, town}, "NAME"))) +
           std::string(TrimText(
               LookupField(dm.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {county, town, village}, "NAME")));
}

// Describes the current record of mpDeduct, so the caller moves the set first, as LatestHouse
// does. The mark of the household address is tried before that of the mailing address and wins
// when LAND_ADD contains both. If neither is contained, the address is written out after its area
// names.
THouseDetails RentedHouse(TdmZVRMain& dm, const std::string& address, const std::string& mailingAddress) {
    const TMemoryParsing& deduct = dm.mpDeduct;
    const std::string houseAddress = TrimmedField(deduct, "LAND_ADD");
    // The initialisers follow the member order of THouseDetails: name, idn, house, reference,
    // registered. The house is settled below; `registered` stays empty for a rented house.
    THouseDetails details{TrimmedField(deduct, "LANDLORD_NM"), TrimmedField(deduct, "LANDLORD_IDN"), "",
                          TrimmedField(deduct, "LAND_NO"), ""};
    // A test for containment, not equality: LAND_ADD may carry more text around the address and
    // still get the mark.
    if (Holds(houseAddress, address))
        details.house = HouseholdAddressMark;
    else if (Holds(houseAddress, mailingAddress))
        details.house = MailingAddressMark;
    else
        details.house = AreaNames(dm, deduct) + houseAddress;
    return details;
}

// Differs from RentedHouse in three ways: the mailing address is not considered, an address
// without a match goes out alone with no area names before it, and LAND_REG is carried along.
THouseDetails FinancedHouse(TdmZVRMain& dm, const std::string& address) {
    const TMemoryParsing& deduct = dm.mpDeduct;
    const std::string houseAddress = TrimmedField(deduct, "LAND_ADD");
    return {TrimmedField(deduct, "LANDLORD_NM"), TrimmedField(deduct, "LANDLORD_IDN"),
            Holds(houseAddress, address) ? std::string(HouseholdAddressMark) : houseAddress,
            FieldText(deduct, "LAND_NO"), TrimmedField(deduct, "LAND_REG")};
}

// The deduction records of the kind, from the last to the first, until one
// gives details; none when `wanted` is false.
template <typename Details>
THouseDetails LatestHouse(TdmZVRMain& dm, bool wanted, std::string_view kind, Details details) {
    if (!wanted)
        return {};
    // Counting down makes the last matching record win. An empty set starts at -1 and skips the
    // loop. mpDeduct is left on the record that gave details, or on its first record when none
    // did.
    for (int i = dm.mpDeduct.GetRecordCount() - 1; i >= 0; --i) {
        dm.mpDeduct.MoveTo(i);
        if (TrimmedField(dm.mpDeduct, "DED_TP") != kind)
            continue;
        THouseDetails found = details();
        if (!found.IsEmpty())
            return found;
    }
    return {};
}

} // namespace

std::string MakeZVR06(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons) {
    // This is the set that WriteRowPerRecord moves, so inside the lambda `invest` stands on the
    // record of the row being filled.
    const TMemoryParsing& invest = dm.mpInvest;
    return WriteRowPerRecord("ZVR06", dm.mpInvest, printed, [&](TBarcodeRecord& row, int number) {
        row.Add(persons.NumberOf(TrimmedField(invest, "IDN")));
        AddFields(row, invest, {"CO", "BAN", "DOCU_NO"});
        // The date is completed with "0101": a GET_DATE of "105" becomes "1050101", and an empty
        // one becomes "0101".
        row.Add(TrimmedField(invest, "GET_DATE") + "0101");
        AddFields(row, invest, {"PAY_DIVD", "T_CTX", "PREV_CTX"});
        row.BreakAfter();
        AddFields(row, invest, {"UN_CTX", "ZSY_CTX"});
        const std::string strategic = TrimmedField(invest, "NEW_INVEST");
        // Only "K" and "N" are translated; any other value, an empty one included, goes out as it
        // is.
        row.Add(strategic == "K" ? "1" : strategic == "N" ? "0" : strategic);
        row.Add(std::to_string(number));
    });
}

std::string MakeZVR09(TdmZVRMain& dm, std::string& printed) {
    const TMemoryParsing& secu = dm.mpSecuIncm;
    return WriteRowPerRecord("ZVR09", dm.mpSecuIncm, printed, [&](TBarcodeRecord& row, int number) {
        row.Add(std::to_string(number));
        AddSecuritiesCodes(row, dm, TrimmedField(secu, "INCM_CODE0"), TrimmedField(secu, "INCM_CODE1"),
                           TrimmedField(secu, "INCM_CODE2"));
        AddFields(row, secu,
                  {"INCM_CODE0", "INCM_CODE1", "INCM_CODE2", "IDN", "LOSN", "BAN", "STOCK_NUM", "RVNU_AMT",
                   "COST"});
        // The amount is spread over two neighbouring fields, of which one is "0". An amount of 500
        // gives the text of the field and then "0"; -300 gives "0" and then the text of 300. Zero
        // is not a gain, so it takes the second way.
        const Currency amount = FieldAmount(secu, "INCM_AMT");
        const bool gain = amount > Currency();
        row.Add(gain ? TrimmedField(secu, "INCM_AMT") : "0").Add(gain ? "0" : (-amount).ToText());
        AddFields(row, secu, {"INCM_AMT_S"});
    });
}

std::string MakeZVR10(TdmZVRMain& dm, std::string& printed) {
    // Rows here stand for persons, not for records of a set, so WriteRowPerRecord does not fit:
    // the rows are gathered by hand and given to WriteRows, which writes nothing when there are no
    // IDs.
    const std::vector<std::string> ids = SecuritiesPersonIDs(dm, true);
    std::vector<TBarcodeRecord> rows;
    for (size_t i = 0; i < ids.size(); ++i) {
        // The summary is freed at the end of each pass. That is fine because Add copies the text
        // into the row.
        const std::unique_ptr<TSecuSubRec> summary = BuildSecuSubRec(dm, ids[i]);
        // The next emplace_back may move the rows in memory, so this reference must not be kept
        // beyond the pass.
        TBarcodeRecord& row = rows.emplace_back();
        row.Add(std::to_string(i + 1)).Add(ids[i]);
        row.Add(summary->STK_HOLD_INCM_A).Add(summary->STK_HOLD_INCM_B).Add(summary->STK_HOLD_INCM_C);
        row.Add(summary->SCTS_TRADE_INCM).Add(summary->TRST_SCTS_TRADE_INCM);
        row.Add(summary->FLG_COST_INCM).Add(summary->FLG_NON_ACT_COST_INCM);
    }
    return WriteRows("ZVR10", rows, printed);
}

std::string MakeZVR11(TdmZVRMain& dm, std::string& printed) {
    TMemoryParsing& calc = dm.mpTestCalc;
    calc.First();
    // WayDigit and the comparisons below need the bare letter; a CALC_TP with anything around it
    // gives an empty digit and a "0" for the chosen income.
    const std::string way = FieldText(calc, "CALC_TP");
    TBarcodeRecord record("ZVR11");
    record.Add(WayDigit(way));
    AddUntrimmedFields(record, calc, {"t1", "e1", "d1"});
    // Repeats the income that the way selected: for "D" the record reads "4", t1, e1, d1 and d1
    // once more, for "E" it repeats e1, and for other ways the field is "0".
    record.Add(way == "D" ? FieldText(calc, "d1") : way == "E" ? FieldText(calc, "e1") : "0");
    // mpMainland and mpSecuCalc are not moved here; the values come from whichever record is
    // current.
    AddUntrimmedFields(record, dm.mpMainland, {"Mainland_A"});
    AddUntrimmedFields(record, dm.mpSecuCalc, {"A_1", "A_3"});
    return WriteRecord(record, printed);
}

std::string MakeZVR12(TdmZVRMain& dm, std::string& printed) {
    TMemoryParsing& all = dm.mpCalcAll;
    all.First();
    TBarcodeRecord record("ZVR12");
    // Every field of the set goes out in the set's own order, so adding, removing or moving a
    // field of mpCalcAll changes the layout of this record.
    for (int i = 0; i < all.Fields().GetCount(); ++i)
        record.Add(TrimText(all.Fields().GetField(i).GetAsString()));
    record.Add(KeyExists(dm.mpIncom, {"ACC_CASE_MK"}, {"Y"}) ? "1" : "");
    return WriteRecord(record, printed);
}

std::string MakeZVR13(TdmZVRMain& dm, std::string& printed) {
    dm.mpDeductTotal.First();
    dm.mpBasic.First();
    const std::string payer = TrimmedField(dm.mpBasic, "IDN"), spouse = TrimmedField(dm.mpBasic, "SPOUS_IDN");
    TBarcodeRecord record("ZVR13");
    AddFields(record, dm.mpDeductTotal, {"COMMON", "INCOM", "PROP", "SAVING", "DISAB", "EDU", "CHILD_DED"});
    record.BreakAfter();
    // The taxpayer and the spouse are asked for by ID, the third amount by the fixed word "Depnt".
    // Without a spouse the ID passed is empty, and the field is still added.
    record.Add(GetSavingIncome(dm, payer).ToText()).Add(GetSavingIncome(dm, spouse).ToText());
    record.Add(GetSavingIncome(dm, "Depnt").ToText());
    AddFields(record, dm.mpBasic, {"PAYER_PROC_AMT", "SPOUS_PROC_AMT"});
    // The amounts of taxpayer, spouse and dependants come first, then their incomes in the same
    // order. mpBasic supplies the first two of each group, while the dependants' value is
    // computed.
    record.Add(GetDepntsPropAmt(dm).ToText()).BreakAfter();
    AddFields(record, dm.mpBasic, {"PAYER_PROC_INCM", "SPOUS_PROC_INCM"});
    record.Add(GetDepntsPropIncome(dm).ToText());
    return WriteRecord(record, printed);
}

std::string MakeZVR15(TdmZVRMain& dm, std::string& printed) {
    TMemoryParsing& detail = dm.mpDeductCalcDetail;
    detail.First();
    TBarcodeRecord record("ZVR15");
    // The list gives the order in the record, and r1_4 stands before r1_3. Sorting the names would
    // swap two values without any error; s1_4 and s1_3 in MakeZVR16 follow the same order.
    AddFields(record, detail, {"r1_1", "r1_2", "r1_4", "r1_3", "r1_5", "r2", "s3"});
    record.BreakAfter();
    AddFields(record, detail, {"s4", "r5", "r6", "r7", "r8", "r9", "r10"});
    record.BreakAfter();
    AddFields(record, detail, {"r11", "r12", "r13", "HOU _DAYS", "RENT_DAYS"});
    return WriteRecord(record, printed);
}

std::string MakeZVR16(TdmZVRMain& dm, std::string& printed, std::string_view docListKind) {
    TMemoryParsing& detail = dm.mpDeductCalcDetail;
    detail.First();
    dm.mpBasic.First();
    const std::string address = TrimmedField(dm.mpBasic, "ADDR"),
                      mailingAddress = TrimmedField(dm.mpBasic, "COMU_ADDR");
    // The rent is looked for only when s6 is above zero, among the records of kind "7"; the loan
    // depends on s5 and kind "6". Both searches move mpDeduct, but the results are held as strings
    // of their own, so the second search does not disturb the first. A house not wanted or not
    // found still takes up its fields, left empty.
    const THouseDetails rent = LatestHouse(dm, IsPositive(detail, "s6"), "7",
                                           [&] { return RentedHouse(dm, address, mailingAddress); });
    const THouseDetails loan =
        LatestHouse(dm, IsPositive(detail, "s5"), "6", [&] { return FinancedHouse(dm, address); });

    TBarcodeRecord record("ZVR16");
    AddFields(record, detail, {"s1_1", "s1_2", "s1_4", "s1_3", "s1_5", "s2", "s3", "s4"});
    record.BreakAfter();
    AddFields(record, detail, {"s5", "s6", "s7", "s8", "s9", "s10", "s11", "s12", "s13"});
    record.BreakAfter();
    record.Add(rent.name).Add(rent.idn).Add(rent.house).BreakAfter().Add(rent.reference);
    record.Add(loan.name).Add(loan.idn).Add(loan.house).BreakAfter().Add(loan.reference);
    // The documents kind stands between the reference of the loan and its registration, so
    // `registered` is the last field and not next to the rest of its house.
    record.Add(docListKind).Add(loan.registered);
    return WriteRecord(record, printed);
}

std::string MakeZVR17(TdmZVRMain& dm, std::string& printed) {
    TMemoryParsing& items = dm.mpBasicImcom;
    // Leaves before anything is written, so `printed` stays unchanged as well.
    if (items.GetRecordCount() == 0)
        return {};
    const TRecordRows rows(items, {"INCM_CODE0", "INCM_CODE1", "INCM_AMT"});
    // An empty `sub` asks for the whole kind, matched on INCM_CODE0 alone. It therefore cannot be
    // used to sum just the items whose INCM_CODE1 is empty.
    const auto sum = [&](std::string_view kind, std::string_view sub) {
        if (sub.empty())
            return GetSUM(rows, {"INCM_CODE0"}, "INCM_AMT", {kind});
        return GetSUM(rows, {"INCM_CODE0", "INCM_CODE1"}, "INCM_AMT", {kind, sub});
    };
    TBarcodeRecord record("ZVR17");
    record.Add(sum("1", "").ToText()).Add(sum("2", "1").ToText()).Add(sum("2", "2").ToText());
    // Sub-kinds "3" and "4" share one field, and so do "5" and "6": 100 under "3" and 50 under "4"
    // give a single field of 150.
    record.Add((sum("2", "3") + sum("2", "4")).ToText()).Add((sum("2", "5") + sum("2", "6")).ToText());
    record.Add(sum("3", "4").ToText()).Add(sum("5", "").ToText()).BreakAfter();
    // Read from the current record of mpBasicImcomTot, which is not moved here.
    AddFields(record, dm.mpBasicImcomTot,
              {"OVERSEA_TOT", "BASE_OVERSEA", "BASE_OVERSEA_DIF", "BASE_OVERSEA_PAIED", "OVRSE_CRD_LMT",
               "NO_CASH_DED", "SCTS_TRADE_INCM", "BASE_INCOM", "BASE_TAX", "BASE_GENE_INCM_TAX",
               "BASE_GENE_TAX_DIF"});
    return WriteRecord(record, printed);
}
