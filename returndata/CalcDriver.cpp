/*
 * Runs the whole tax computation over the record sets, from tidying linked records to the amount
 * to pay or refund. CalculateAll guards against re-entry and calls RunCalculation, which prepares
 * income and deductions, runs the ways once or twice, and then writes credits, final figures,
 * payment state and the summary strip. The steps hand results on through the records, mainly
 * mpTestCalc, mpDeductTotal and mpCalcAll, and through the row snapshots in TCalcRows. Their order
 * therefore matters: each reads fields that earlier ones have posted. Flags in TCalcState link the
 * first pass to the second.
 */
#include "returndata/CalcDriver.h"

#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcBasicTax.h"
#include "returndata/CalcDeductions.h"
#include "returndata/CalcPersons.h"
#include "returndata/CalcRates.h"
#include "returndata/CalcRecomputedWays.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcRehouse.h"
#include "returndata/CalcRoyalty.h"
#include "returndata/CalcSecurities.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/CalcWayAmounts.h"
#include "returndata/CalcWays.h"
#include "returndata/ZVRDataModule.h"

#include <string>
#include <vector>

namespace {

Currency Units(int64_t units) { return Currency::FromUnits(units); }

// Sets a flag for its lifetime.
class TRaisedFlag {
public:
    explicit TRaisedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    // The destructor also runs when an exception leaves the scope, so a failed computation does
    // not block later ones. It sets false, not the earlier value; the owner must check the flag
    // before raising it.
    ~TRaisedFlag() { flag_ = false; }
    TRaisedFlag(const TRaisedFlag&) = delete;
    TRaisedFlag& operator=(const TRaisedFlag&) = delete;

private:
    bool& flag_;
};

// Deletes, record by record, those the test refuses; a deletion does not
// skip the record that follows.
template <typename Keep> void DeleteUnless(TMemoryParsing& set, Keep keep) {
    int i = 0;
    while (i < set.GetRecordCount()) {
        set.MoveTo(i);
        if (keep())
            ++i;
        else
            set.Delete();
    }
}

// Moves mpIncom to the record found, so do not call it while walking that set.
bool IncomeItemExists(TdmZVRMain& dm, const std::string& seqno) {
    return dm.mpIncom.Locate({"Seqno"}, {seqno}, true);
}

// Step 5: basic-income items of kind 4 and this year's repurchase records
// whose income item was deleted.
void DropLinksToDeletedIncome(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasicImcom;
    DeleteUnless(basic, [&] {
        const std::string seqno = FieldText(basic, "ImcomSeqno");
        // A basic item is dropped only if it is of kind 4, its ImcomSeqno is not 0 and no income
        // item carries that number. Other kinds stay whatever they refer to.
        return FieldText(basic, "INCM_CODE0") != "4" || seqno == "0" || IncomeItemExists(dm, seqno);
    });
    TMemoryParsing& rehouse = dm.mpRehouse;
    DeleteUnless(rehouse, [&] {
        // The view points into a temporary string that lives to the end of this statement; keeping
        // the view in a variable would leave it dangling.
        const int year = TextToIntDef0(std::string_view(FieldText(rehouse, "SALE_YR")).substr(0, 3));
        // Repurchase records of other years are kept without looking for an income item.
        return year != TaxYear || IncomeItemExists(dm, FieldText(rehouse, "ImcomSeqno"));
    });
}

// Step 9: the gross income, with and without mainland income.
void WriteGrossIncome(TdmZVRMain& dm, const TCalcRows& rows, const TLimitedIncome& limited) {
    // chkIncm is put first because t1 reads it back. Both gross incomes take off the same excluded
    // amount and stop at 0: with a chkIncm of 500000 and 20000 excluded, t1 is 480000.
    TMemoryParsing& tc = dm.mpTestCalc;
    TRecordEdit edit(tc);
    PutAmount(tc, "chkIncm", SumField(rows.incom, "INCM_AMT"));
    PutAmount(tc, "chkWH", SumField(rows.incom, "WH_TAX"));
    PutAmount(tc, "t1", NotBelowZero(FieldAmount(tc, "chkIncm") - limited.Excluded()));
    PutAmount(tc, "t1_NoML", NotBelowZero(GetIncomeWithoutMainland(rows.incom, "", "") - limited.Excluded()));
    edit.Post();
}

// Step 12: the donations in kind become basic-income items of kind 3.
void NonCashDonationsToBasicItems(TdmZVRMain& dm) {
    // Reads the allowed amounts, so it must follow CalcDeductionDetail, and it must precede
    // CalcBasicTax, which sums the items of kind 3.
    TMemoryParsing& items = dm.mpBasicImcom;
    TKeepRecNo saved(items);
    for (auto [field, format] : {std::pair{"s1_1", "1"}, {"s1_4", "2"}, {"s1_5", "3"}}) {
        const Currency amount = FieldAmount(dm.mpDeductCalcDetail, field);
        // An existing item is changed in place, so repeated computations do not pile up copies of
        // the same donation.
        const bool found = items.Locate({"INCM_CODE0", "INCM_CODE1"}, {"3", format}, true);
        if (amount > Currency()) {
            if (found) {
                items.Edit();
            } else {
                items.Append();
                PutText(items, "INCM_CODE0", "3");
                PutText(items, "INCM_CODE1", format);
            }
            PutAmount(items, "INCM_AMT", amount);
            items.Post();
        } else if (found) {
            // An allowed amount that has fallen to 0 removes its item; otherwise the old donation
            // would still count in the basic income.
            items.Delete();
        }
    }
}

const TFieldHandle kAllDepntsPropIncome("PROC_INCM");
const TFieldHandle kDepntPropIncome("PROC_INCM");

// Step 13: each person's property-transaction income into PROC_INCM.
void WritePropertyIncome(TdmZVRMain& dm, const TRecordRows& incom) {
    TMemoryParsing& all = dm.mpAllDepnts;
    const std::string payerId = FieldText(dm.mpBasic, "IDN");
    const std::string spouseId = FieldText(dm.mpBasic, "SPOUS_IDN");
    // Grouped once for the whole household, so the loop below only looks up each person and kind.
    const auto byKindAndId = incom.SumsBy({"INCM_CODE0", "IDN"}, "INCM_AMT");
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        const std::string id = FieldText(all, "IDN");
        Currency income;
        for (const char* kind : kPropertyKinds)
            income += byKindAndId({kind, id});
        // The amount is put even when it is 0, which clears the figure of a property item that has
        // since been deleted.
        all.Edit();
        PutAmount(all, kAllDepntsPropIncome, income);
        all.Post();
        if (dm.mpDepnt.Locate({"IDN"}, {id}, true)) {
            dm.mpDepnt.Edit();
            PutAmount(dm.mpDepnt, kDepntPropIncome, income);
            dm.mpDepnt.Post();
        }
        // The payer and the spouse are recognised by ID and get a field of the basic record as
        // well; for other persons the pointer stays null and mpBasic is left alone.
        const char* basicField = id == payerId    ? "PAYER_PROC_INCM"
                                 : id == spouseId ? "SPOUS_PROC_INCM"
                                                  : nullptr;
        if (basicField != nullptr) {
            TRecordEdit edit(dm.mpBasic);
            PutAmount(dm.mpBasic, basicField, income);
            edit.Post();
        }
    }
    all.First();
}

// A rate of exactly 20 already counts as high.
bool IsHighRate(const TMemoryParsing& tc, const char* rate) { return FieldAmount(tc, rate) >= Units(20); }

// Steps 14 to 16: the ways, the credit of the house sale, the ways without
// mainland income and the basic tax; then the second pass.
void RunPasses(TdmZVRMain& dm, const TCalcRows& rows) {
    // The first pass runs with the flags cleared by PrepareIncomeAndDeductions, so the preschool
    // deduction is still granted; only its results show whether it has to be withdrawn.
    TCalcState& state = CalcState(dm);
    CalcTaxWays(dm, rows);
    CalcRebuyCredit(dm, rows);
    CalcWithoutMainland(dm, rows);
    CalcBasicTax(dm);
    // Must follow both the ways and the basic tax, since it reads the rates from the one and
    // BASE_INCOM from the other.
    SetSecondPassFlags(dm);
    // The second runs only withdraw the preschool deduction. Without one to
    // withdraw they repeat the figures of the first runs exactly and are left
    // out, all but the ways when no recomputation without mainland income
    // follows them: their own _NoML lines are then the ones that stay.
    // SecondPassRan is set all the same.
    const bool preschoolToWithdraw =
        state.ChildDedBarred || !FieldAmount(dm.mpDeductTotal, "CHILD_DED").IsZero();
    const bool withoutMainlandAgain = state.ChildDedBarred || AnyFlag(state.HighRateFlagsNoML);
    // With a CHILD_DED of 25000 and a BASE_INCOM of 7000000, all four calculations run again. With
    // a CHILD_DED of 0, a high rate in way A and no flag in HighRateFlagsNoML, only CalcTaxWays
    // does.
    if (state.ChildDedBarred || AnyFlag(state.HighRateWay)) {
        state.SecondPassRan = true;
        if (preschoolToWithdraw || !withoutMainlandAgain)
            CalcTaxWays(dm, rows);
        if (preschoolToWithdraw) {
            CalcRebuyCredit(dm, rows);
            CalcBasicTax(dm);
        }
    } else {
        state.SecondPassRan = false;
    }
    // Comes last in the second pass as in the first, so that its figures without mainland income
    // are the ones left on the sheet.
    if (withoutMainlandAgain && preschoolToWithdraw)
        CalcWithoutMainland(dm, rows);
}

// Step 17: the credit for tax paid in the mainland area.
void WriteMainlandCredit(TdmZVRMain& dm, const TRecordRows& incom) {
    // With a TOTAL of 100000, a TotalNoML of 70000 and a Mainland_E of 20000, D is 30000 and the
    // credit F is 20000. Needs the final TOTAL and TotalNoML, so it follows RunPasses.
    TMemoryParsing& mainland = dm.mpMainland;
    const TMemoryParsing& tc = dm.mpTestCalc;
    TRecordEdit edit(mainland);
    const Currency a = PutAmount(mainland, "Mainland_A", GetMainlandIncome(incom, "", ""));
    const Currency b = PutAmount(mainland, "Mainland_B", FieldAmount(tc, "TOTAL"));
    const Currency withoutMainland = FieldAmount(tc, "TotalNoML");
    // Capped at B, so that the difference D cannot turn negative when the tax without mainland
    // income is the higher one.
    const Currency c = PutAmount(mainland, "Mainland_C", withoutMainland > b ? b : withoutMainland);
    const Currency d = PutAmount(mainland, "Mainland_D", b - c);
    // Without mainland income there is no credit, even if Mainland_E holds an amount.
    PutAmount(mainland, "Mainland_F",
              !a.IsZero() ? MinCurr(d, FieldAmount(mainland, "Mainland_E")) : Currency());
    edit.Post();
}

// Step 18: the securities income and its tax.
void WriteSecuritiesIncome(TdmZVRMain& dm) {
    std::unique_ptr<TSecuCalcRec> result;
    {
        // The inner block ends the guard, so mpSecuIncm is back on its record before the result is
        // written.
        TKeepRecNo saved(dm.mpSecuIncm);
        result = CalcSecuIncome(dm);
    }
    TMemoryParsing& secu = dm.mpSecuCalc;
    TRecordEdit edit(secu);
    // The result carries its figures as text, hence the conversions; A_2 is a constant and does
    // not come from it.
    PutAmount(secu, "GG_TOL", StrToAmount(result->GG_TOL));
    PutAmount(secu, "GF_TOL", StrToAmount(result->GF_TOL));
    PutAmount(secu, "A_1", StrToAmount(result->A_1));
    PutAmount(secu, "A_2", Units(15));
    PutAmount(secu, "A_3", StrToAmount(result->A_3));
    edit.Post();
}

Currency IncomeSum(const TRecordRows& incom, const char* field, const char* format) {
    return GetSUM(incom, {"INCM_CODE0", "INCM_CODE1"}, field, {"3", format});
}

// c3: this year's repurchase credit up to the tax, and the two years before in full.
Currency RepurchaseCredit(TdmZVRMain& dm, Currency tax) {
    // For a tax of 50000, a credit of 80000 from this year and 10000 from earlier years, the
    // result is 60000. With no tax only the 10000 remains, which can lead to a refund.
    const TMemoryParsing& sum = dm.mpRehouseSum;
    const Currency thisYear = FieldAmount(sum, "AMT");
    const Currency earlier = FieldAmount(sum, "AMT_lastYR") + FieldAmount(sum, "AMT_last2YR");
    if (tax > Currency() && tax > thisYear)
        return thisYear + earlier;
    if (tax > Currency())
        return tax + earlier;
    return earlier;
}

// Step 19: the final figures, the tax to pay and the refund.
void WriteFinalFigures(TdmZVRMain& dm, const TCalcRows& rows, const TLimitedIncome& limited) {
    // Relies on TOTAL, Mainland_F, BASE_OVERSEA_DIF and A_3 already being posted by the earlier
    // steps.
    TMemoryParsing& all = dm.mpCalcAll;
    const Currency tax = FieldAmount(dm.mpTestCalc, "TOTAL");
    const Currency investCredit = CalcInvestCredit(dm);
    // Withheld tax is split in two: these formats of kind 3 go to c5, everything else to c4.
    Currency creditable;
    for (const char* format : {"1", "2", "3", "10", "12"})
        creditable += IncomeSum(rows.incom, "WH_TAX", format);
    TRecordEdit edit(all);
    const Currency c1 = PutAmount(all, "c1", tax);
    const Currency c2 = PutAmount(all, "c2", investCredit);
    const Currency c3 = PutAmount(all, "c3", RepurchaseCredit(dm, c1));
    const Currency c5 = PutAmount(all, "c5", NotBelowZero(creditable - limited.LW19));
    // Withholding of 50000 in all, 20000 of it creditable and no limited amounts, gives 20000 in
    // c5 and 30000 in c4. Using c5 here instead of creditable would shift the LW19 reduction into
    // c4.
    const Currency c4 = PutAmount(all, "c4", SumField(rows.incom, "WH_TAX") - creditable - limited.W19);
    const Currency rest = c1 - c2 - c3;
    const Currency mainlandCredit = FieldAmount(dm.mpMainland, "Mainland_F");
    // The mainland credit can use up the tax left after c2 and c3 but not exceed it, so by itself
    // it causes no refund. A rest of 15000 cuts a credit of 20000 to 15000.
    const Currency c6 = PutAmount(
        all, "c6", rest > Currency() ? (rest > mainlandCredit ? mainlandCredit : rest) : Currency());
    const Currency c7 = PutAmount(all, "c7", FieldAmount(dm.mpBasicImcomTot, "BASE_OVERSEA_DIF"));
    const Currency c11 = PutAmount(all, "c11", FieldAmount(dm.mpSecuCalc, "A_3"));
    // With a c1 of 100000, a c3 of 10000, a c4 of 30000, a c5 of 20000, a c7 of 5000 and the
    // others at 0, the balance is 45000 to pay.
    const Currency balance = c1 - c2 - c3 - c4 - c5 - c6 + c7 + c11;
    // Both are cleared first so that a change of direction leaves no old amount behind; a refund
    // is stored as a positive number.
    PutAmount(all, "Pay", Currency());
    PutAmount(all, "PayBack", Currency());
    if (balance > Currency())
        PutAmount(all, "Pay", balance);
    else if (balance < Currency())
        PutAmount(all, "PayBack", -balance);
    edit.Post();
}

// Step 20: the payment state keeps a kind chosen on the filing pages while
// the direction (pay or refund) stays.
void WritePaymentState(TdmZVRMain& dm) {
    TMemoryParsing& upload = dm.mpUploadData;
    const Currency pay = FieldAmount(dm.mpCalcAll, "Pay");
    const Currency payBack = FieldAmount(dm.mpCalcAll, "PayBack");
    TRecordEdit edit(upload);
    const std::string status = FieldText(upload, "STUS");
    if (pay > Currency()) {
        // Barcode filing keeps its own general payment "1" as well.
        const bool kept = status == "I" || status == "2" || status == "5" || status == "6" ||
                          (status == "1" && LoginMode == LoginMode2D);
        // A state left from a refund, such as 4, becomes 2 once tax is due. A kept kind still gets
        // the new AMT.
        if (!kept)
            PutText(upload, "STUS", "2");
        PutAmount(upload, "AMT", pay);
    } else if (payBack > Currency()) {
        if (status != "3" && status != "4")
            PutText(upload, "STUS", "4");
        PutAmount(upload, "AMT", payBack);
    } else {
        // When nothing is due either way, the chosen kind is given up; a later balance starts
        // again from 2 or 4.
        PutText(upload, "STUS", "0");
        PutAmount(upload, "AMT", Currency());
    }
    edit.Post();
}

// The summary strip's fields are named by their place, Hint_0 to Hint_10.
std::string HintField(size_t place) { return "Hint_" + std::to_string(place); }
// Must match the position of the balance in the list of WriteSummaryStrip, where it is the eighth
// entry.
constexpr size_t kBalanceHint = 7;

// Step 21: the summary strip, one repaint, and the caption of its balance.
void WriteSummaryStrip(TdmZVRMain& dm) {
    TMemoryParsing& hint = dm.mpHint;
    const TMemoryParsing& tc = dm.mpTestCalc;
    const TMemoryParsing& all = dm.mpCalcAll;
    const Currency pay = FieldAmount(all, "Pay");
    const Currency payBack = FieldAmount(all, "PayBack");
    // The position decides the field: the first entry goes to Hint_0 and the last to Hint_10.
    // Inserting a line shifts those after it and requires a change to kBalanceHint.
    const Currency lines[] = {
        FieldAmount(tc, "t1"),
        FieldAmount(tc, "t4"),
        FieldAmount(all, "c4"),
        FieldAmount(tc, "TOTAL"),
        FieldAmount(tc, "t2"),
        FieldAmount(tc, "t3"),
        FieldAmount(all, "c5"),
        pay > Currency()       ? pay
        : payBack > Currency() ? payBack
                               : Currency(),
        FieldAmount(dm.mpBasicImcomTot, "BASE_TAX"),
        FieldAmount(dm.mpBasicImcomTot, "BASE_GENE_INCM_TAX"),
        FieldAmount(all, "c11"),
    };
    {
        // The block closes the edit before events are processed, so handlers do not meet a
        // half-written strip.
        TRecordEdit edit(hint);
        for (size_t i = 0; i < std::size(lines); ++i)
            PutAmount(hint, HintField(i), lines[i]);
        edit.Post();
    }
    // Handlers may run here while Calculating is still set. A call to CalculateAll from one of
    // them only marks a recalculation as pending and returns.
    UI().ProcessPendingEvents();
    hint.FieldByName(HintField(kBalanceHint))
        .Def()
        .SetDisplayLabel(pay > Currency()       ? "應自行繳納稅額"
                         : payBack > Currency() ? "應退還稅額"
                                                : "不補不退");
}

constexpr const char* kHouseholdAddressFields[] = {"HSN", "TOWN", "VILL", "LIN", "ADDR"};

// Step 22: the filing number and household address kept after the last
// upload go only into empty fields, so that a number or an address the user
// has written since is not put back on every computation.
void RestoreFilingAddress(TdmZVRMain& dm) {
    TMemoryParsing& basic = dm.mpBasic;
    TMemoryParsing& upload = dm.mpUploadData;
    // The present values are copied first, RestoreHouseholdAddress then writes the kept ones, and
    // whatever the user had filled in is put back over them.
    const std::string filingNumber = FieldText(upload, "PFN");
    std::vector<std::string> address;
    bool addressEntered = false;
    for (const char* field : kHouseholdAddressFields) {
        address.push_back(FieldText(basic, field));
        // One field with text makes the whole address count as entered. All five are then put
        // back, blanks included, so that parts of two addresses are not mixed.
        addressEntered = addressEntered || !TrimText(address.back()).empty();
    }
    TRecordEdit basicEdit(basic);
    TRecordEdit uploadEdit(upload);
    dm.RestoreHouseholdAddress();
    if (!TrimText(filingNumber).empty())
        PutText(upload, "PFN", filingNumber);
    if (addressEntered)
        for (size_t i = 0; i < address.size(); ++i)
            PutText(basic, kHouseholdAddressFields[i], address[i]);
    uploadEdit.Post();
    basicEdit.Post();
}

// Step 23: the taxpayer's name and ID recorded at login. A login that has
// recorded no ID writes nothing: an empty ID over the taxpayer's would make
// every item of the taxpayer an orphan that the next computation deletes.
void ApplyLoginIdentity(TdmZVRMain& dm) {
    const auto write = [&](const std::string& name, const std::string& idn, bool nameCode) {
        // An ID of spaces alone counts as none, because the text is trimmed first.
        if (TrimText(idn).empty())
            return;
        dm.SetTaxPayer(name, idn);
        // NMCODE is written only for logins that ask for it and only with a code that is not
        // blank; otherwise the record keeps the one it has.
        if (!nameCode || TrimText(TaxpayerNameCode).empty())
            return;
        TRecordEdit edit(dm.mpBasic);
        PutText(dm.mpBasic, "NMCODE", TaxpayerNameCode);
        edit.Post();
    };
    switch (LoginMode) {
    case LoginModeInternet:
        write(dm.gcaMain.CertUserName, dm.gcaMain.CertUserIDN, false);
        break;
    case LoginModeHousehold:
    case LoginMode2D:
        // For these logins a missing name also stops the write, so an empty name does not replace
        // the one on the return.
        if (!LoginTaxpayerName.empty())
            write(LoginTaxpayerName, LoginHouseholdIDN, false);
        break;
    case LoginModeCitizenCard:
        write(TaxpayerName, LoginCardIDN, false);
        break;
    case LoginModeFinancialCert:
        write(TaxpayerName, LoginCertIDN, true);
        break;
    case LoginModeHealthCard:
        if (!LoginTaxpayerName.empty())
            write(LoginTaxpayerName, LoginHealthCardIDN, true);
        break;
    default:
        break;
    }
}

TLimitedIncome HouseholdLimitedIncome(TdmZVRMain& dm, const TCalcRows& rows) {
    TLimitedIncome limited;
    // The empty ID asks for the whole household. Afterwards mp54 is put back on its first record.
    SumLimitedIncome(rows.incom, rows.mp54, "", limited);
    dm.mp54.First();
    return limited;
}

void RunCalculation(TdmZVRMain& dm) {
    // These rows serve all later steps, so an income or deduction record changed after this line
    // is not seen until the next run.
    const TCalcRows rows = PrepareIncomeAndDeductions(dm);
    RunPasses(dm, rows);
    WriteMainlandCredit(dm, rows.incom);
    WriteSecuritiesIncome(dm);
    WriteFinalFigures(dm, rows, HouseholdLimitedIncome(dm, rows));
    WritePaymentState(dm);
    WriteSummaryStrip(dm);
    RestoreFilingAddress(dm);
    ApplyLoginIdentity(dm);
}

} // namespace

// Copies income of kind 3, formats 1 and 6, into mp54. It only appends, so the set has to be reset
// beforehand, as PrepareIncomeAndDeductions does; a second call alone would double the records.
void Fill54(TdmZVRMain& dm, const TRecordRows& incom) {
    TMemoryParsing& mp54 = dm.mp54;
    if (incom.Count() == 0)
        return;
    const int code0 = incom.Column("INCM_CODE0");
    const int code1 = incom.Column("INCM_CODE1");
    for (size_t r = 0; r < incom.Count(); ++r) {
        if (incom.Trimmed(r, code0) != "3")
            continue;
        const std::string_view format = incom.Trimmed(r, code1);
        if (format != "1" && format != "6")
            continue;
        mp54.Append();
        // Format 1 is marked C and format 6 is marked 0.
        PutText(mp54, "FLG", format == "1" ? "C" : "0");
        PutText(mp54, "IDN", incom.Text(r, incom.Column("IDN")));
        PutText(mp54, "BAN", incom.Text(r, incom.Column("BAN")));
        PutAmount(mp54, "INCOM", incom.Amount(r, incom.Column("INCM_AMT")));
        PutAmount(mp54, "WH", incom.Amount(r, incom.Column("WH_TAX")));
        mp54.Post();
    }
}


// The order is binding: records are adjusted and dropped before the rows are read, SAVING precedes
// the loan interest, mp54 is filled before the limited income is summed, and t1 is posted before
// the deductions that depend on it.
TCalcRows PrepareIncomeAndDeductions(TdmZVRMain& dm) {
    PrepareCalculation(dm);
    CalcRoyaltyIncome(dm);
    ApplyInsuranceExemption(dm);
    dm.mp54.Close();
    dm.mp54.Open();
    // Clears the results of an earlier run, so that its high rates do not withdraw the preschool
    // deduction in the new first pass.
    CalcState(dm).ClearRunFlags();
    DropLinksToDeletedIncome(dm);
    TRecordRowsCache& cache = CalcState(dm).Rows;
    TCalcRows rows;
    rows.incom = ReadIncomeRows(cache, dm.mpIncom);
    rows.deduct = ReadDeductRows(cache, dm.mpDeduct);
    CalcEducationAndSaving(dm, rows.incom);
    Fill54(dm, rows.incom);
    // Read only after Fill54; taken earlier, the snapshot would miss the records just added.
    rows.mp54 = Read54Rows(cache, dm.mp54);
    WriteGrossIncome(dm, rows, HouseholdLimitedIncome(dm, rows));
    CalcDeductionDetail(dm, rows.deduct);
    CalcDeductionTotal(dm, rows.incom);
    NonCashDonationsToBasicItems(dm);
    WritePropertyIncome(dm, rows.incom);
    return rows;
}

void SetSecondPassFlags(TdmZVRMain& dm) {
    TCalcState& state = CalcState(dm);
    const TMemoryParsing& tc = dm.mpTestCalc;
    // Way A has one rate, the others two, and either suffices: a b6 of 12 with a b13 of 20 marks
    // way B.
    state.HighRateWay[WayA] = IsHighRate(tc, "a2");
    state.HighRateWay[WayB] = IsHighRate(tc, "b6") || IsHighRate(tc, "b13");
    state.HighRateWay[WayC] = IsHighRate(tc, "c6") || IsHighRate(tc, "c13");
    state.HighRateWay[WayD] = IsHighRate(tc, "d8") || IsHighRate(tc, "d13");
    state.HighRateWay[WayE] = IsHighRate(tc, "e8") || IsHighRate(tc, "e13");
    // Both conditions are strict. A BASE_INCOM of exactly 6700000 does not bar the deduction, and
    // without a CHILD_DED there is nothing to bar.
    state.ChildDedBarred = FieldAmount(dm.mpDeductTotal, "CHILD_DED") > Currency() &&
                           FieldAmount(dm.mpBasicImcomTot, "BASE_INCOM") > Units(kBasicDeduction);
}

void CalculateAll(TdmZVRMain& dm) {
    TCalcState& state = CalcState(dm);
    // A nested call returns at once with the records still in the middle of a run; the outer call
    // makes up for it afterwards.
    if (state.Calculating) {
        state.RecalculationPending = true;
        return;
    }
    TRaisedFlag running(state.Calculating);
    state.RecalculationPending = false;
    RunCalculation(dm);
    // However many requests came in during the run, they lead to one repeat. The flag is cleared
    // first, and a request raised during the repeat starts no third run.
    if (state.RecalculationPending) {
        state.RecalculationPending = false;
        RunCalculation(dm);
    }
}

// If the first computation needed a second pass, the whole of it is run once more on the records
// it left, including the preparation that RunPasses does not repeat. During a running computation
// it only leaves a request, as CalculateAll does.
void RecalculateFully(TdmZVRMain& dm) {
    TCalcState& state = CalcState(dm);
    if (state.Calculating) {
        state.RecalculationPending = true;
        return;
    }
    state.SecondPassRan = false;
    CalculateAll(dm);
    if (state.SecondPassRan)
        CalculateAll(dm);
}

bool CalculationRunning(TdmZVRMain& dm) { return CalcState(dm).Calculating; }
