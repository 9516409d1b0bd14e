/*
 * Builds the records of the taxpayer, the payment, the dependants and the incomes, and joins all
 * records into the complete barcode text and its printed counterpart. The makers run in a fixed
 * order, each returning its barcode form and appending to the one printed text, so both hold the
 * records in the same order. MakeZVR01A must come first because it empties the printed text. The
 * person codes are an input and have to be built from the same return beforehand. At the end the
 * barcode text is checked against the computed totals, and only a text that passes is handed out.
 */
#include "barcode2d/BarcodeRecords.h"

#include "helpers/TaxYear.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/RecordRows.h"
#include "returndata/UploadTotals.h"
#include "returndata/ZVRDataModule.h"

#include <tuple>

namespace {

// TEL_D1-TEL_D2, then #TEL_D3 when there is an extension.
std::string TelephoneText(const TCustomInfoParsing& basic) {
    // The dash is added whatever the parts hold: "02", "1234567" and extension "12" give
    // "02-1234567#12", and a return without a telephone gives "-".
    std::string text = TrimmedField(basic, "TEL_D1") + "-" + TrimmedField(basic, "TEL_D2");
    const std::string extension = TrimmedField(basic, "TEL_D3");
    if (!extension.empty())
        text += "#" + extension;
    return text;
}

void AddYesNoFields(TBarcodeRecord& record, const TCustomInfoParsing& set,
                    std::initializer_list<std::string_view> names) {
    // A blank flag goes out as "1", the same as "N", since only "Y" gives "0".
    for (std::string_view name : names)
        record.Add(YesNoToDigit(TrimmedField(set, name)));
}

// ---- ZVR02 ----

struct TAccountFields {
    // These are names of fields in the upload record, not values, so that AddAccount can write the
    // payment account and the refund account with the same code.
    const char* idn;
    const char* bankType;
    const char* bank;
    const char* account;
    const char* accountType;
};
constexpr TAccountFields PaymentAccount{"IDN", "BANK_TP", "BANK", "ACCT_NO", "ACCT_TP"};
constexpr TAccountFields RefundAccount{"PAYBACK_IDN", "PAYBACK_BANK_TP", "PAYBACK_BANK", "PAYBACK_ACCT_NO",
                                       "PAYBACK_ACCT_TP"};

// Person number, bank type, bank, account and, for the postal bank, the account type.
void AddAccount(TBarcodeRecord& record, const TCustomInfoParsing& upload, const TAccountFields& fields,
                const TPersonCodes& persons) {
    // Five fields are added in every case: an ID the return does not hold gives an empty number,
    // and the account type is left empty for bank types other than "P".
    record.Add(persons.NumberOf(TrimmedField(upload, fields.idn)));
    AddFields(record, upload, {fields.bankType, fields.bank, fields.account});
    record.Add(FieldText(upload, fields.bankType) == "P" ? TrimmedField(upload, fields.accountType) : "");
}

void AddEmpty(TBarcodeRecord& record, int count) {
    for (int i = 0; i < count; ++i)
        record.Add("");
}

// Fields 3 to 11 by the status the return was filed with.
void AddPaymentDetails(TBarcodeRecord& record, const TCustomInfoParsing& upload, std::string_view status,
                       const TPersonCodes& persons) {
    // Each branch below must add exactly nine fields: five for an account, the late refund mark as
    // field 8, and three more. A branch that added fewer would shift whatever is appended later.
    const std::string lateRefund = TrimmedField(upload, "REF_B_30_MK");
    if (status == "2" || status == "4") {
        AddAccount(record, upload, PaymentAccount, persons);
        record.Add(lateRefund);
        AddEmpty(record, 3);
    } else if (status == "1") {
        AddAccount(record, upload, RefundAccount, persons);
        // Here BANK_TP is field 10, between two empty ones, in the place where status "5" has the
        // bank.
        record.Add(lateRefund).Add("").Add(TrimmedField(upload, "BANK_TP")).Add("");
    } else if (status == "5") {
        // This status carries two accounts: the refund account in fields 3 to 7, and the person,
        // bank and account number of the payment in fields 9 to 11.
        AddAccount(record, upload, RefundAccount, persons);
        record.Add(lateRefund).Add(persons.NumberOf(TrimmedField(upload, "IDN")));
        AddFields(record, upload, {"BANK", "ACCT_NO"});
    } else {
        AddEmpty(record, 5);
        record.Add(lateRefund);
        AddEmpty(record, 3);
    }
}

// ---- ZVR04 ----

// What the income code tables say of a code pair.
struct TIncomeCodes {
    std::string incomeClass; // INCM_CN
    std::string format;      // INCM_FMT
    std::string number;      // INCM_NO
    std::string trust;       // INCM_SC
    std::string inquiryFormat, inquiryMark;

    // The incomes whose amounts go to fields 11 and 12.
    bool IsSplitKind() const { return incomeClass == "1" && (format == "54E" || format == "54J"); }
    // Like the other two tests, this one works on the codes found in the tables and not on those
    // of the income record, so a code pair found in neither table answers false.
    bool IsStarred() const {
        return (incomeClass == "5" && (format == "512" || format == "51L")) ||
               (incomeClass == "7" && format == "76F");
    }
    // Narrower than the star: a "76F" income of class "7" is starred in any case, but has rental
    // details only with number "B" and no trust code.
    bool HasRentalDetails() const {
        return incomeClass == "7" && format == "76F" && number == "B" && trust.empty();
    }
};

// From the format table, else from the kind table with the inquiry codes
// cut from the format code; all empty for codes in neither.
TIncomeCodes LookupIncomeCodes(TdmZVRMain& dm, const std::string& kind, const std::string& format) {
    TIncomeCodes codes;
    // The pair is tried before the kind alone, so the more exact entry wins. Both branches read
    // the record that Locate found.
    if (dm.mpCodeIncom1.Locate({"KIND", "ID"}, {kind, format}, true)) {
        const TMemoryParsing& table = dm.mpCodeIncom1;
        // The values follow the member order of TIncomeCodes. All members are strings, so
        // reordering them would mix up the codes without a compile error.
        codes = {TrimmedField(table, "INCM_CN"), TrimmedField(table, "INCM_FMT"),
                 TrimmedField(table, "INCM_NO"), TrimmedField(table, "INCM_SC"),
                 TrimmedField(table, "IWI_FMT"), TrimmedField(table, "IWI_MK")};
    } else if (dm.mpCodeIncom0.Locate({"KIND"}, {kind}, true)) {
        const TMemoryParsing& table = dm.mpCodeIncom0;
        codes = {TrimmedField(table, "INCM_CN"),
                 TrimmedField(table, "INCM_FMT"),
                 TrimmedField(table, "INCM_NO"),
                 TrimmedField(table, "INCM_SC"),
                 "",
                 ""};
        // A format code of "76F" gives "76" and the mark "F"; a code of two characters or fewer
        // has an empty mark.
        codes.inquiryFormat = codes.format.substr(0, 2);
        codes.inquiryMark = codes.format.size() > 2 ? codes.format.substr(2, 1) : "";
    }
    return codes;
}

// Fields 17 to 29: the rental expenses of the record, untrimmed, and their total.
void AddRentalDetails(TBarcodeRecord& row, const TCustomInfoParsing& incom) {
    // Thirteen fields in all: LOSN, REPAIR, LANO_TAX, the nine of the loop and the total. A change
    // here has to be matched in RentalFieldCount.
    row.Add(FieldText(incom, "LOSN")).BreakAfter();
    row.Add(FieldText(incom, "REPAIR"));
    row.Add(FormatAmountPlain(FieldAmount(incom, "LANO_TAX")));
    // Sums the nine fields named in the loop; each is written as the record holds it while its
    // amount is added up.
    Currency total;
    for (const char* name :
         {"HOUSE_TAX", "COL13", "INSTEREST", "INSURANCE", "OTHER", "COL8", "COL9", "COL10", "COL11"}) {
        row.Add(FieldText(incom, name));
        total += FieldAmount(incom, name);
    }
    row.Add(total.ToText());
}

using TIncomeKey = std::tuple<std::string, std::string, std::string>; // kind, format, person

// The number of fields AddRentalDetails adds. Rows without rental details get as many empty ones,
// so a row has 29 fields either way.
constexpr int RentalFieldCount = 13;

// One row for the current income record and every record of its key.
TBarcodeRecord IncomeRow(TdmZVRMain& dm, const TRecordRows& amounts, const TIncomeKey& key, size_t rowNumber,
                         const TPersonCodes& persons) {
    const auto& [kind, format, idn] = key;
    // The amounts are summed over the records of the key, whereas ACC_CASE_MK and the rental
    // details come from the current record of mpIncom, the one on which MakeZVR04 met the key.
    const auto sum = [&](std::string_view field) {
        return GetSUM(amounts, {"INCM_CODE0", "INCM_CODE1", "IDN"}, field, {kind, format, idn});
    };
    const Currency income = sum("INCM_AMT"), withheld = sum("WH_TAX");
    const TIncomeCodes codes = LookupIncomeCodes(dm, kind, format);
    const bool split = codes.IsSplitKind();
    const std::string zero = "0";

    TBarcodeRecord row;
    row.Add(std::to_string(rowNumber)).Add(codes.incomeClass).Add(codes.inquiryFormat).Add(codes.inquiryMark);
    row.Add(persons.NumberOf(idn)).Add(sum("RVNU_AMT").ToText());
    // Income and withheld tax go to one of two pairs of places, and the other pair is "0". With an
    // income of 1000 and 100 withheld, a split kind has "0" in fields 7 and 9 and the amounts in
    // 11 and 12; other kinds have it the other way round.
    row.Add(split ? zero : income.ToText()).Add(sum("COST").ToText()).Add(split ? zero : withheld.ToText());
    row.Add(codes.trust).Add(split ? income.ToText() : zero).Add(split ? withheld.ToText() : zero);
    row.Add(codes.IsStarred() ? "*" : "").Add(codes.format).Add(codes.number);
    row.Add(FieldText(dm.mpIncom, "ACC_CASE_MK")).BreakAfter();
    if (codes.HasRentalDetails())
        AddRentalDetails(row, dm.mpIncom);
    else
        AddEmpty(row, RentalFieldCount);
    return row;
}

} // namespace

std::string MakeZVR01A(TdmZVRMain& dm, std::string& printed, const std::function<TDateTime()>& now) {
    TMemoryParsing& basic = dm.mpBasic;
    basic.First();
    TBarcodeRecord record("ZVR01A");
    record.Add(std::to_string(TaxYear));
    AddFields(record, basic, {"IDN", "BIRTH", "SPOUS_IDN", "SPOUS_BIRTH", "HSN", "TOWN", "VILL", "LIN"});
    AddYesNoFields(record, basic, {"RENT"});
    AddFields(record, basic, {"COMU_HSN", "COMU_TOWN", "COMU_VILL", "COMU_LIN"});
    record.BreakAfter();
    record.Add(TelephoneText(basic));
    AddFields(record, basic, {"TEL_N"});
    AddYesNoFields(record, basic, {"PAYER_DISAB", "SPOUS_DISAB", "FLG_LAW_SEPARATE", "FLG_YN_SEPARATE"});
    // `now` is called while the record is built and must hold a function; calling an empty
    // std::function throws.
    record.Add(DateTimeToStamp(now())).BreakAfter();
    AddFields(record, basic, {"EMAIL"});
    // Whatever the caller left in `printed` is dropped here. Called after another maker, this
    // would wipe out records already printed.
    printed.clear();
    return WriteRecord(record, printed);
}

std::string MakeZVR01B(TdmZVRMain& dm, std::string& printed) {
    dm.mpBasic.First();
    TBarcodeRecord record("ZVR01B");
    AddFields(record, dm.mpBasic, {"TAX_PAYER", "SPOUS", "ADDR"});
    record.BreakAfter();
    AddFields(record, dm.mpBasic, {"COMU_ADDR"});
    return WriteRecord(record, printed);
}

std::string MakeZVR02(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons) {
    TMemoryParsing& upload = dm.mpUploadData;
    upload.First();
    dm.mpCalcAll.First();
    const std::string status = FieldText(upload, "STUS");
    const bool nothingDue =
        FieldAmount(dm.mpCalcAll, "Pay").IsZero() && FieldAmount(dm.mpCalcAll, "PayBack").IsZero();
    TBarcodeRecord record("ZVR02");
    // Statuses "3" and "4" go out as "0" when there is neither tax to pay nor tax to refund. The
    // details below still follow the original status, so a "4" with nothing due shows "0" here but
    // keeps the payment account in fields 3 to 7.
    record.Add(nothingDue && (status == "3" || status == "4") ? std::string("0")
                                                              : TrimmedField(upload, "STUS"));
    AddPaymentDetails(record, upload, status, persons);
    return WriteRecord(record, printed);
}

std::string MakeZVR03(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons) {
    const TMemoryParsing& depnt = dm.mpDepnt;
    return WriteRowPerRecord("ZVR03", dm.mpDepnt, printed, [&](TBarcodeRecord& row, int number) {
        row.Add(std::to_string(number));
        AddFields(row, depnt, {"NM", "IDN"});
        // Found by ID and not by row: a dependant whose ID an earlier person holds shows that
        // person's number, and one without an ID gets an empty field.
        row.Add(persons.NumberOf(TrimmedField(depnt, "IDN")));
        AddFields(row, depnt, {"TITLE", "YR"});
        AddYesNoFields(row, depnt, {"SCHL", "RESD", "DEP_DISAB"});
    });
}

std::string MakeZVR04(TdmZVRMain& dm, std::string& printed, const TPersonCodes& persons) {
    TMemoryParsing& incom = dm.mpIncom;
    // Built once, before the walk, with the key fields and the four amounts that IncomeRow sums
    // for each row.
    const TRecordRows amounts(incom,
                              {"INCM_CODE0", "INCM_CODE1", "IDN", "RVNU_AMT", "INCM_AMT", "COST", "WH_TAX"});
    std::vector<TBarcodeRecord> rows;
    TIncomeKey lastKey;
    // A key is compared only with the one before it, so the records of one key have to stand next
    // to each other in mpIncom. IncomeRow sums the whole key on its first record, and the ones
    // that follow are skipped.
    for (int i = 0; i < incom.GetRecordCount(); ++i) {
        incom.MoveTo(i);
        TIncomeKey key{TrimmedField(incom, "INCM_CODE0"), TrimmedField(incom, "INCM_CODE1"),
                       TrimmedField(incom, "IDN")};
        // lastKey starts as three empty texts; without the test for rows, a first record with all
        // three fields blank would be skipped as a repeat.
        if (!rows.empty() && key == lastKey)
            continue;
        // Numbers count rows, not records: three records of which the first two share a key give
        // rows 1 and 2.
        rows.push_back(IncomeRow(dm, amounts, key, rows.size() + 1, persons));
        lastKey = std::move(key);
    }
    return WriteRows("ZVR04", rows, printed);
}

TBarcodeRecordText MakeBarcodeRecords(TdmZVRMain& dm, const TBarcodeRecordInputs& inputs) {
    const TPersonCodes& persons = inputs.persons;
    TBarcodeRecordText text;
    // A reference into the result, so the makers write straight into the text that is returned.
    std::string& printed = text.printed;
    // One statement for each record is deliberate: in a single sum of calls the order of
    // evaluation would be unspecified, and `printed` could receive its records out of order.
    text.barcode = MakeZVR01A(dm, printed, inputs.now);
    text.barcode += MakeZVR01B(dm, printed);
    text.barcode += MakeZVR02(dm, printed, persons);
    text.barcode += MakeZVR03(dm, printed, persons);
    text.barcode += MakeZVR04(dm, printed, persons);
    text.barcode += MakeZVR06(dm, printed, persons);
    text.barcode += MakeZVR09(dm, printed);
    text.barcode += MakeZVR10(dm, printed);
    text.barcode += MakeZVR11(dm, printed);
    text.barcode += MakeZVR12(dm, printed);
    text.barcode += MakeZVR13(dm, printed);
    text.barcode += MakeZVR15(dm, printed);
    text.barcode += MakeZVR16(dm, printed, inputs.docListKind);
    text.barcode += MakeZVR17(dm, printed);
    return text;
}

std::optional<TBarcodeRecordText> MakeBarcodeRecordText(TdmZVRMain& dm, const TBarcodeRecordInputs& inputs) {
    TBarcodeRecordText text = MakeBarcodeRecords(dm, inputs);
    // A text that does not agree with the totals is given up as a whole, its printed form
    // included; the caller sees nullopt.
    if (!Check2DData(text.barcode, ComputedTotals(dm)))
        return std::nullopt;
    // The check number covers the complete barcode text with its separators. This closing line
    // goes to the printed text only and has no line end.
    text.printed += "ZVR00," + CRC8Text(text.barcode) + ";";
    return text;
}
