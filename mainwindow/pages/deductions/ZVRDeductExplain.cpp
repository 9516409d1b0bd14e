/*
 * Turns the return's records and amounts already computed into UTF-8 explanation texts, and checks
 * and sums the editor texts of the totals page. Panel texts enter through DeductCalcExplanation,
 * which picks a builder by field name; most builders walk mpDeduct, format one line per matching
 * record and close with an allowed amount read from mpDeductCalcDetail. Those amounts must be
 * computed before a text is asked for, since the builders only show them. Walks over mpDeduct put
 * its current record back, while person lookups and person walks leave mpAllDepnts on whatever
 * record they reached.
 */
#include "mainwindow/pages/deductions/ZVRDeductExplain.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "returndata/CalcDeductions.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <functional>
#include <vector>

namespace {

// CR and the text labels are plain char pointers, which C++ cannot add to each other. That is why
// many expressions start with std::string(CR) or wrap their first label in std::string.
const char* const CR = "\r";

std::string Amount(Currency value) { return FormatAmount(value); }
std::string Units(int64_t units) { return FormatAmount(Currency::FromUnits(units)); }

// The one record of a single-record set made current; false when it has
// none. A set already on it is not moved, so its panels are not reloaded.
bool OnFirstRecord(TMemoryParsing& set) {
    if (set.GetRecordCount() == 0)
        return false;
    if (set.GetRecNo() != 0)
        set.MoveTo(0);
    return true;
}

// A set without records gives 0, so a caller cannot tell a missing record from a zero amount.
Currency FirstRecordAmount(TMemoryParsing& set, std::string_view field) {
    return OnFirstRecord(set) ? FieldAmount(set, field) : Currency();
}

// A set without records gives an empty text. For STD_TP this means "not Y", so an empty
// mpDeductTotal leads to the itemised caption and to no note.
std::string FirstRecordText(TMemoryParsing& set, std::string_view field) {
    return OnFirstRecord(set) ? TrimmedField(set, field) : std::string();
}

// The builders take their allowed amounts (s1, s2 and so on) and totals from here and do not
// recompute them, so a text agrees with the panel that shows the same fields.
Currency Detail(TdmZVRMain& dm, std::string_view field) {
    return FirstRecordAmount(dm.mpDeductCalcDetail, field);
}

// Walks mpDeduct in record order and calls `visit` for every record; the
// current record comes back afterwards, also on failure.
void WalkDeductions(TdmZVRMain& dm, const std::function<void(TMemoryParsing& deduct)>& visit) {
    TMemoryParsing& deduct = dm.mpDeduct;
    // Restores mpDeduct and nothing else. A visitor that calls FindPersonName also moves
    // mpAllDepnts, and that move stays after the walk.
    TKeepRecNo keep(deduct);
    for (int i = 0; i < deduct.GetRecordCount(); ++i) {
        deduct.MoveTo(i);
        visit(deduct);
    }
}

// The lines of one group: each record of the listed types, with a prefix by type.
struct TGroup {
    // Finished UTF-8 lines, each closed by CR, so a heading can be put in front and a total line
    // behind without further separators.
    std::string lines;
    // The sum of AMT as recorded, before any limit.
    Currency sum;
    // Tells a group without records from one whose amounts add up to 0; the latter still gets its
    // section.
    bool any = false;
};

// Makes one walk for all listed types, so the lines stand in record order and not in the order of
// `types`. With types 1 and 15 listed and records 15, 1, the line of type 15 comes first and has
// the four blanks, and the line of type 1 gets the "  + ". The prefix stands before the formatted
// line and is not counted in its width.
TGroup ListGroup(TdmZVRMain& dm, const std::vector<std::pair<int, const char*>>& types) {
    TGroup group;
    TExplainLines lines;
    lines.NewGroup();
    WalkDeductions(dm, [&](TMemoryParsing& deduct) {
        const int type = FieldInteger(deduct, "DED_TP");
        for (const auto& [listed, prefix] : types) {
            if (listed != type)
                continue;
            const Currency amount = FieldAmount(deduct, "AMT");
            // The name has to reach FormatExplainLine in CP950, as FindPersonName returns it,
            // because the dots are counted from its bytes.
            group.lines += prefix +
                           lines.FormatExplainLine(FindPersonName(dm, TrimmedField(deduct, "IDN")), amount) +
                           CR;
            group.sum += amount;
            group.any = true;
        }
    });
    return group;
}

TGroup ListGroup(TdmZVRMain& dm, int type) { return ListGroup(dm, {{type, ""}}); }

// The three political donation explanations (s7, s8, s10) each end with this same block, so the
// reader sees the joint sum whichever row was opened. Padding each amount with dots to 11
// characters lines up the three figures: an amount text of 6 characters gets 5 dots.
std::string PoliticalSummary(TdmZVRMain& dm) {
    const Currency s7 = Detail(dm, "s7"), s8 = Detail(dm, "s8"), s10 = Detail(dm, "s10");
    auto padded = [](Currency value) { return PadLeft(Amount(value), 11, '.'); };
    return std::string("  依政治獻金法對擬參選人之捐贈...") + padded(s7) + "元" + CR +
           "+ 依政治獻金法對政黨之捐贈....." + padded(s8) + "元" + CR + "+ 依政治獻金法對政治團體之捐贈." +
           padded(s10) + "元" + CR + "= " + Amount(s7 + s8 + s10) + "元" +
           "(對政黨、政治團體及擬參選人之捐贈可扣除金額)" + CR + CR +
           FormatMessageText("Hint_Deduct_InfoS82", {"20", "200000"}) + CR;
}

// Algorithm 3: the records of one type and the allowed amount.
std::string SimpleList(TdmZVRMain& dm, int type, const char* allowed, const char* key,
                       const std::function<std::string()>& after = {}) {
    // The heading and the closing allowed amount appear even without records; then only the list
    // and its total line are left out.
    const TGroup group = ListGroup(dm, type);
    std::string text = GetMessageText(key) + CR + CR + group.lines;
    if (group.any)
        text += "  = " + Amount(group.sum) + CR;
    // This figure comes from mpDeductCalcDetail, so it can be lower than the total printed just
    // above it when a limit applies.
    text += std::string(CR) + "可扣除金額 = " + Amount(Detail(dm, allowed)) + "元";
    if (after)
        text += after();
    return text;
}

// Builds up to three sections, for types 1 and 15, types 2 and 16, and type 14. A section without
// records is left out completely, but the closing line with s1 is added in any case.
std::string DonationExplanation(TdmZVRMain& dm) {
    std::string text;
    const TGroup government = ListGroup(dm, {{1, "(捐贈現金) "}, {15, "(捐贈實物) "}});
    if (government.any)
        text += GetMessageText("Hint_Deduct_InfoS12") + CR + CR + government.lines + "  = " +
                Amount(Detail(dm, "s1_2") + Detail(dm, "s1_4")) + "元(可扣除金額)" + CR + CR;
    const TGroup institutions = ListGroup(dm, {{2, "(捐贈現金) "}, {16, "(捐贈實物) "}});
    if (institutions.any)
        text += std::string(CR) + FormatMessageText("Hint_Deduct_InfoS11", {"20"}) + CR + CR +
                institutions.lines + "  = " + Amount(Detail(dm, "s1_3") + Detail(dm, "s1_5")) +
                "元(可扣除金額)" + CR;
    // This section shows the plain sum of its AMT values, whereas the two sections above read
    // their amounts from mpDeductCalcDetail.
    const TGroup land = ListGroup(dm, 14);
    if (land.any)
        text += std::string(CR) + FormatMessageText("Hint_Deduct_InfoS13", {"20"}) + CR + CR + land.lines +
                "  = " + Amount(land.sum) + "元(可扣除金額)" + CR;
    return text + CR + "可扣除金額 = " + Amount(Detail(dm, "s1")) + "元";
}

std::string SchoolDonationExplanation(TdmZVRMain& dm) {
    // One walk, two groups, each with its own first line.
    TExplainLines first, second;
    TGroup firstKind, secondKind;
    // Records of the two types may be mixed in mpDeduct. With the order 13, 18, 13 the lines begin
    // with blanks, blanks and "  + ", because each type keeps its own first-line flag.
    WalkDeductions(dm, [&](TMemoryParsing& deduct) {
        const int type = FieldInteger(deduct, "DED_TP");
        if (type != 13 && type != 18)
            return;
        TGroup& group = type == 13 ? firstKind : secondKind;
        TExplainLines& lines = type == 13 ? first : second;
        const Currency amount = FieldAmount(deduct, "AMT");
        group.lines += lines.FormatExplainLine(FindPersonName(dm, TrimmedField(deduct, "IDN")), amount) + CR;
        group.sum += amount;
        group.any = true;
    });
    std::string text;
    if (firstKind.any) {
        // FromRaw(5000) is 0.5 on Currency's scale of four decimals. With t1 = 800,000 the limit
        // is 400,000, and an r12_1 of 500,000 is then shown as 400,000. Without a record in
        // mpTestCalc the limit is 0.
        const Currency half = TruncCurr(FirstRecordAmount(dm.mpTestCalc, "t1") * Currency::FromRaw(5000));
        text += GetMessageText("Hint_Deduct_InfoS121") + CR + firstKind.lines + "  = " +
                Amount(firstKind.sum) + CR + "可扣除金額:" + Amount(MinCurr(Detail(dm, "r12_1"), half)) +
                "元" + CR + CR;
    }
    // Type 18 gets no limit of its own here; r12_2 is printed as computed.
    if (secondKind.any)
        text += GetMessageText("Hint_Deduct_InfoS123") + CR + secondKind.lines + "  = " +
                Amount(secondKind.sum) + CR + "可扣除金額:" + Amount(Detail(dm, "r12_2")) + "元" + CR + CR;
    return text + CR + FormatMessageText("Hint_Deduct_InfoS122", {"50"}) + CR;
}

const char* const kRegisteredFirst = "需勾選(已辦理戶籍登記)項目，方可認列此筆自用住宅購屋借款利息支出。";

// Explains home loan interest in one of two forms. With interest but no rent (r5 above 0, r6 not)
// the full cap is shown; with both, the cap is shown in proportion to the days of the loan. The
// final s5 is read and not derived from the printed steps.
std::string MortgageExplanation(TdmZVRMain& dm) {
    const Currency r5 = Detail(dm, "r5"), r6 = Detail(dm, "r6");
    // Counts loan records (type 6) with LAND_REG "1" only, so interest on a house without the
    // registration mark stays out of the printed sum.
    const Currency b = GetSUM(dm.mpDeduct, {"DED_TP", "LAND_REG"}, "AMT", {"6", "1"});
    const Currency e = FirstRecordAmount(dm.mpDeductTotal, "SAVING");
    // The saving deduction is taken off the interest, but not below 0: interest 300,000 and saving
    // 50,000 leave 250,000, while interest 200,000 and saving 270,000 leave 0.
    const Currency m = MaxCurr(Currency(), b - e);
    const std::string s5 = Amount(Detail(dm, "s5"));
    if (r5 > Currency() && r6 <= Currency())
        return std::string(kRegisteredFirst) + CR + "(1)自用住宅購屋借款利息實際發生金額合計 " + Amount(b) +
               CR + "   -  " + Amount(e) + " (儲蓄投資特別扣除金額)" + CR + " = " + Amount(m) + CR +
               "(2)自用住宅購屋借款利息支出上限" + Units(kLoanInterestCap) + "元" + CR +
               "(3)自用住宅購屋借款利息可扣除金額" + s5 + "元";
    if (r5 > Currency() && r6 > Currency()) {
        const int n = CountLoanDays(dm, "", "", -1);
        const int d = GetDaysOfYear();
        // n goes into both the printed fraction and ProratedLimit, so the printed product belongs
        // to the printed days. Change them together.
        return std::string(kRegisteredFirst) + CR + "(1)自用住宅購屋借款利息 合計總天數 " +
               std::to_string(n) + " 天" + CR + "(2)自用住宅購屋借款利息支出上限" + Units(kLoanInterestCap) +
               "元 X " + std::to_string(n) + "天/" + std::to_string(d) +
               "天 = " + Amount(ProratedLimit(kLoanInterestCap, n)) + " 元" + CR + "(3)  " + Amount(b) +
               " (自用住宅購屋借款利息實際發生總金額)" + CR + "   - " + Amount(e) +
               " (儲蓄投資特別扣除金額)" + CR + "   = " + Amount(m) + " 元" + CR +
               "(4)自用住宅購屋借款利息可扣除金額 " + s5 + "元";
    }
    // Without interest there is nothing to explain, and the caller gets an empty text.
    return {};
}

// The counterpart of MortgageExplanation with r5 and r6 in exchanged roles. Rent alone lists each
// record of type 7 under the full cap; rent together with loan interest shows the total r6 and a
// cap in proportion to the rental days.
std::string RentExplanation(TdmZVRMain& dm) {
    const Currency r5 = Detail(dm, "r5"), r6 = Detail(dm, "r6");
    const std::string s6 = Amount(Detail(dm, "s6"));
    if (r6 > Currency() && r5 <= Currency())
        return std::string("(1)房屋租金支出") + CR + ListGroup(dm, 7).lines + "(2)房屋租金支出上限" +
               Units(kRentDeductionCap) + CR + "(3)房屋租金支出可扣除金額" + s6 + "元";
    if (r6 > Currency() && r5 > Currency()) {
        const int n = CountRentDays(dm, "", "", -1);
        const int d = GetDaysOfYear();
        return std::string("(1)承租期間　合計總天數 ") + std::to_string(n) + "天" + CR +
               "(2)房屋租金支出上限" + Units(kRentDeductionCap) + "元 X " + std::to_string(n) + "天/" +
               std::to_string(d) + "天 = " + Amount(ProratedLimit(kRentDeductionCap, n)) + " 元" + CR +
               "(3)實際房屋租金支出 " + Amount(r6) + "元" + CR + "(4)房屋租金支出可扣除金額 " + s6 + "元";
    }
    return {};
}

} // namespace

// ---- explanations of the calculation panel ----

std::string TExplainLines::FormatExplainLine(std::string_view name, Currency amount) {
    // The flag is read and then cleared, so the call itself turns the next line into a "  + "
    // line. The width is measured on the CP950 name, where a Chinese character takes two bytes;
    // its UTF-8 form would take three and shift the amounts.
    const std::string shown = FormatAmount(amount);
    std::string line = ExplainFirstLine ? "    " : "  + ";
    ExplainFirstLine = false;
    line += Cp950ToUtf8(name);
    const size_t length = name.size() + shown.size();
    // A name of 6 bytes and an amount of 7 give length 13 and 16 dots. From 29 on no dots are
    // added; the test also keeps the unsigned subtraction from wrapping round to a huge count.
    if (length <= 28)
        line.append(29 - length, '.');
    return line + shown + "元";
}

std::string FindPersonName(TdmZVRMain& dm, std::string_view idn) {
    TMemoryParsing& all = dm.mpAllDepnts;
    // Moves the current record of mpAllDepnts. Do not call this from a ForEachPerson visitor,
    // whose `person` is that same set and would change under it.
    if (!all.Locate({"IDN"}, {std::string(idn)}, true))
        return {};
    return TrimmedField(all, "NM");
}

// The number in the field name is not the deduction type. For s2 to s11 the type is one higher (s2
// explains type 3, s7 type 8), s13 explains type 17, s12 covers 13 and 18, and s1 covers 1, 2, 14,
// 15 and 16.
std::string DeductCalcExplanation(TdmZVRMain& dm, std::string_view field) {
    if (field == "s1")
        return DonationExplanation(dm);
    if (field == "s2")
        return SimpleList(dm, 3, "s2", "Hint_Deduct_InfoS21", [] {
            return std::string(CR) + CR + FormatMessageText("Hint_Deduct_InfoS22", {Units(24000)}) + CR;
        });
    if (field == "s3")
        return SimpleList(dm, 4, "s3", "Hint_Deduct_InfoS3");
    if (field == "s4")
        return SimpleList(dm, 5, "s4", "Hint_Deduct_InfoS4");
    if (field == "s5")
        return MortgageExplanation(dm);
    if (field == "s6")
        return RentExplanation(dm);
    auto political = [&dm] { return std::string(CR) + CR + PoliticalSummary(dm); };
    if (field == "s7")
        return SimpleList(dm, 8, "s7", "Hint_Deduct_InfoS71", political);
    if (field == "s8")
        return SimpleList(dm, 9, "s8", "Hint_Deduct_InfoS81", political);
    if (field == "s9")
        return SimpleList(dm, 10, "s9", "Hint_Deduct_InfoS9");
    if (field == "s10")
        return SimpleList(dm, 11, "s10", "Hint_Deduct_InfoS10", political);
    if (field == "s11")
        return SimpleList(dm, 12, "s11", "Hint_Deduct_InfoS111");
    if (field == "s12")
        return SchoolDonationExplanation(dm);
    if (field == "s13")
        return SimpleList(dm, 17, "s13", "Hint_Deduct_InfoS131");
    return {};
}

// ---- the deduction totals page ----

std::string CommonDeductionCaption(TdmZVRMain& dm) {
    return FirstRecordText(dm.mpDeductTotal, "STD_TP") == "Y" ? "一般扣除額(採標準扣除額):"
                                                              : "一般扣除額(採列舉扣除額):";
}

std::optional<std::string> StandardDeductionNote(TdmZVRMain& dm) {
    // The note is meant for a return that has itemised records and still got the standard
    // deduction. Without any record nothing was overruled, so it stays hidden.
    if (FirstRecordText(dm.mpDeductTotal, "STD_TP") != "Y" || dm.mpDeduct.GetRecordCount() == 0)
        return std::nullopt;
    return "台端各項列舉扣除金額合計數少於標準扣除額" +
           Amount(FirstRecordAmount(dm.mpDeductTotal, "COMMON")) + "元，系統自動改採標準扣除額";
}

std::string DeductTotalSum(const TDeductTotalTexts& t) {
    // COMMON is rounded before the others are added, which can change the result: 100.6 becomes
    // 101, and with 0.3 and 0.3 the sum 101.6 gives 102, where a single rounding of 101.2 would
    // give 101.
    Currency sum = RoundCurr(StrToAmount(t.COMMON));
    for (const std::string* text : {&t.INCOM, &t.PROP, &t.SAVING, &t.DISAB, &t.EDU, &t.CHILD_DED})
        sum += StrToAmount(*text);
    return FormatAmountPlain(RoundCurr(sum));
}

TTotalCheck CheckTuition(int students, std::string_view value) {
    // The cast comes before the multiplication, so the product is formed in 64 bits.
    const Currency cap = Currency::FromUnits(int64_t{students} * kStudentDeduction);
    // The cap itself is still accepted. With 2 students at 25,000, a value of 50,000 passes, while
    // 50,001 is refused and comes back as 50000; with no students any positive amount is refused.
    if (StrToAmount(value) <= cap)
        return {};
    return {true, FormatMessageText("Error_Deduct_Total_EDU", {Units(kStudentDeduction)}),
            FormatAmountPlain(cap)};
}

TTotalCheck CheckDisabilityCount(TdmZVRMain& dm, std::string_view value) {
    const std::string text(TrimSpaces(value));
    // -1 marks a text that was not read as a count. It is below any number of persons, so such a
    // text passes this check.
    int count = -1;
    // At most 9 digits are converted, and 999,999,999 fits a 32-bit int, so std::stoi cannot throw
    // here.
    if (!text.empty() && IsAllDigits(text) && text.size() < 10)
        count = std::stoi(text);
    const int persons = dm.mpAllDepnts.GetRecordCount();
    if (count <= persons)
        return {};
    return {true, FormatMessageText("Error_Deduct_Total_Disab", {persons}), {}};
}

std::string CommonDeductionExplanation(TdmZVRMain& dm) {
    // The order here is the order of the printed lines, and TotalS has to stay last as their
    // subtotal.
    static const std::pair<const char*, const char*> kLines[] = {
        {"一般捐贈: ", "s1"},
        {"人身保險費-非健保之保費: ", "s2"},
        {"人身保險費-健保費: ", "s13"},
        {"醫藥及生育費: ", "s3"},
        {"災害損失: ", "s4"},
        {"自用住宅購屋借款利息: ", "s5"},
        {"房屋租金支出: ", "s6"},
        {"依政治獻金法對擬參選人之捐贈: ", "s7"},
        {"依政治獻金法對政黨之捐贈: ", "s8"},
        {"依政治獻金法對政治團體之捐贈: ", "s10"},
        {"依公職人員選罷法規定候選人之競選經費: ", "s9"},
        {"私立學校法第62條規定之捐贈: ", "s12"},
        {"列舉扣除額小計: ", "TotalS"},
    };
    std::string text;
    for (const auto& [label, field] : kLines)
        text += (text.empty() ? "" : CR) + std::string(label) + Amount(Detail(dm, field)) + "元";
    // A spouse ID in mpBasic decides between the two standard amounts. Both figures appear again
    // in the comparison below and must be changed in both places.
    const bool couple = !FirstRecordText(dm.mpBasic, "SPOUS_IDN").empty();
    const std::string standard = Units(couple ? 180000 : 90000);
    // The closing sentence follows from this comparison and not from STD_TP. For a single filer
    // 90,001 takes the itemised text, while exactly 90,000 falls to the standard one.
    if (Detail(dm, "TotalS") > Currency::FromUnits(couple ? 180000 : 90000))
        return text + CR + CR + "因為列舉扣除額大於標準扣除額(" + standard + "元)," + CR + CR +
               ">> 故一般扣除額使用列舉扣除額.";
    return text + CR + CR + "因為標準扣除額(" + standard + "元)大於列舉扣除額," + CR + CR +
           ">> 故一般扣除額使用標準扣除額.";
}

namespace {

// Calls `visit` for every person of mpAllDepnts in record order.
void ForEachPerson(TdmZVRMain& dm, const std::function<void(TMemoryParsing& person)>& visit) {
    // The set stays on the last person afterwards, unlike mpDeduct in WalkDeductions.
    TMemoryParsing& all = dm.mpAllDepnts;
    for (int i = 0; i < all.GetRecordCount(); ++i) {
        all.MoveTo(i);
        visit(all);
    }
}

std::string PersonName(TMemoryParsing& person) { return Cp950ToUtf8(TrimmedField(person, "NM")); }

// PROP_AMT of the person with that ID in mpAllDepnts (0 when none).
Currency PersonPropAmount(TdmZVRMain& dm, const std::string& idn) {
    Currency amount;
    // Without this, an empty ID, as for a return without a spouse, would match a person whose IDN
    // is blank.
    if (idn.empty())
        return amount;
    ForEachPerson(dm, [&](TMemoryParsing& person) {
        if (TrimmedField(person, "IDN") == idn)
            amount = FieldAmount(person, "PROP_AMT");
    });
    return amount;
}

} // namespace

std::string SalaryDeductionExplanation(TdmZVRMain& dm) {
    std::string text;
    ForEachPerson(dm, [&](TMemoryParsing& person) {
        // Sums the person's income records with INCM_CODE0 "1" and limits the sum to the cap per
        // person. Someone without such income still gets a line, with 0.
        const Currency salary =
            GetSUM(dm.mpIncom, {"IDN", "INCM_CODE0"}, "INCM_AMT", {TrimmedField(person, "IDN"), "1"});
        text += PersonName(person) +
                "的薪資扣除額: " + Amount(MinCurr(Currency::FromUnits(kSalaryDeductionCap), salary)) + "元" +
                CR;
    });
    return text + CR + ">> 薪資特別扣除額為" + Amount(FirstRecordAmount(dm.mpDeductTotal, "INCOM")) + "元";
}

// Lists the persons with a loss, then shows the deduction. Without a spouse there is one way to
// file and the editor's own text is repeated; with one, three ways are worked out side by side and
// the one in use is marked.
std::string PropertyLossExplanation(TdmZVRMain& dm, std::string_view shownProp) {
    std::string text;
    ForEachPerson(dm, [&](TMemoryParsing& person) {
        const Currency loss = FieldAmount(person, "PROP_AMT");
        if (loss > Currency())
            text += PersonName(person) + "的財產交易損失：" + Amount(loss) + "元" + CR + CR;
    });
    const std::string spouse = FirstRecordText(dm.mpBasic, "SPOUS_IDN");
    if (spouse.empty())
        return text + "申報財產交易損失扣除額為" + Amount(StrToAmount(shownProp)) + "元" + CR;
    const std::string payer = FirstRecordText(dm.mpBasic, "IDN");
    const Currency income = SumField(dm.mpAllDepnts, "PROC_INCM");
    const Currency losses = SumField(dm.mpAllDepnts, "PROP_AMT");
    const Currency spouseIncome = FirstRecordAmount(dm.mpBasic, "SPOUS_PROC_INCM");
    const Currency payerIncome = FirstRecordAmount(dm.mpBasic, "PAYER_PROC_INCM");
    const Currency spouseLoss = PersonPropAmount(dm, spouse);
    const Currency payerLoss = PersonPropAmount(dm, payer);
    const std::string way = FirstRecordText(dm.mpTestCalc, "CALC_TP");
    // The three calls below name separate letters, so at most one line carries the mark, and a
    // CALC_TP outside A to E marks none.
    auto mark = [&way](std::initializer_list<const char*> ways) {
        for (const char* w : ways)
            if (way == w)
                return std::string("[目前採用本式]");
        return std::string();
    };
    // Filing jointly, the loss is limited by the income of the whole household. For D the spouse's
    // income and loss are taken out first and d4 is added: income 500,000 less 200,000 and losses
    // 350,000 less 100,000 give min(300,000, 250,000) = 250,000, plus d4. E does the same with the
    // payer and e4.
    return text + "採合併及薪資所得分開計稅者之財產交易損失扣除額為：" + Amount(MinCurr(income, losses)) +
           "元" + mark({"A", "B", "C"}) + CR + "採配偶各類所得分開計稅者之財產交易損失扣除額為：" +
           Amount(MinCurr(income - spouseIncome, losses - spouseLoss) +
                  FirstRecordAmount(dm.mpTestCalc, "d4")) +
           "元" + mark({"D"}) + CR + "採本人各類所得分開計稅者之財產交易損失扣除額為：" +
           Amount(MinCurr(income - payerIncome, losses - payerLoss) +
                  FirstRecordAmount(dm.mpTestCalc, "e4")) +
           "元" + mark({"E"});
}

std::string SavingDeductionExplanation(TdmZVRMain& dm) {
    // Each printed amount is one pair of INCM_CODE0 and INCM_CODE1. The pairs do not overlap, so
    // no record is counted twice in the total.
    auto sum = [&dm](const char* kind, const char* format) {
        return GetSUM(dm.mpIncom, {"INCM_CODE0", "INCM_CODE1"}, "INCM_AMT", {kind, format});
    };
    const Currency a = sum("2", "1"), b = sum("2", "4"), c = sum("2", "7"), d = sum("3", "4"),
                   e = sum("3", "11");
    const Currency total = a + b + c + d + e;
    std::string text =
        std::string("利息所得.") + CR + "5A金融機構: " + Amount(a) + "元" + CR + CR + "5A信託財產金融機構" +
        CR + Amount(b) + "元" + CR + CR + "5AP信託財產金融機構（有價證券借貸轉開憑單）" + CR + Amount(c) +
        "元" + CR + CR + "營利所得（含股利或盈餘）." + CR +
        "71M緩課股票轉讓所得申報憑單(87.12.31以前取得公司公開發行上市記名股票)" + CR + Amount(d) + "元" + CR +
        CR + "71M信託財產緩課股票轉讓所得憑單(87.12.31前取得公開發行上市記名股票)" + CR + Amount(e) + "元" +
        CR + CR + CR + "小計: " + Amount(total) + "元" + CR + CR;
    // Read once before the walk and used for every person, instead of going through mpIncom again
    // each time.
    const TRecordRows incom = ReadIncomeRows(dm.mpIncom);
    ForEachPerson(dm, [&](TMemoryParsing& person) {
        const Currency own = GetSavingIncome(incom, TrimmedField(person, "IDN"));
        if (own > Currency())
            text += PersonName(person) + "的儲蓄投資扣除額：" + Amount(own) + "元" + CR;
    });
    // Added only when the household's total exceeds the cap; a total equal to it is deducted in
    // full. The SAVING amount below comes from mpDeductTotal either way.
    if (total > Currency::FromUnits(kSavingDeductionCap))
        text += "由於加總大於" + Units(kSavingDeductionCap) + "元, 故儲蓄投資特別扣除額僅採" +
                Units(kSavingDeductionCap) + "元" + CR + CR;
    // The closing paragraph has its 270,000 written into the text, so a change of
    // kSavingDeductionCap needs a change here as well.
    return text + ">> 儲蓄投資特別扣除額為: " + Amount(FirstRecordAmount(dm.mpDeductTotal, "SAVING")) + "元" +
           CR + CR +
           "有利息所得或格式代號 71M 之營利所得者，納稅義務人、配偶及受扶養親屬，全年"
           "合計不超過 27 萬元者，得全數扣除，超過 27 萬元者，以扣除 27 萬元為限。選擇"
           "各類所得分開計算稅額者，如全戶利息所得超過27萬元，由分開計稅者之他方及受扶"
           "養親屬就其利息所得在27萬元限額內予以減除，減除後如有剩餘，再由各類所得分開"
           "計稅者減除；如全戶利息所得在27萬元以下，則各自就其利息所得部分減除。";
}

std::string DisabilityExplanation() {
    return "納稅義務人、配偶或申報受扶養親屬為領有身心障礙手冊者(須檢附該手冊影本)"
           "，或精神衛生法第三條第四款規定之病人"
           "(須檢附專科醫生的嚴重病人診斷證明書影本，不得以重大傷病卡代替)，每人可減除" +
           Units(kDisabilityDeduction) + "元。";
}

std::string TuitionExplanation() {
    // The same cap stands twice in the sentence, so both places follow kStudentDeduction. The
    // paragraphs below are separated by "\r\n", not by CR alone.
    const std::string cap = Units(kStudentDeduction);
    return "納稅義務人申報扶養就讀大專以上院校子女的教育學費（須檢附繳費收據影本或其他足資證明文件）每人每年"
           "可扣除" +
           cap + "元，不足" + cap + "元者，以實際發生數為限。" +
           "已接受政府補助者，應以扣除該補助的餘額在上述規定限額內列報。" +
           "但就讀空大、空中專校及五專前3年者不適用本項扣除額。" + "\r\n" +
           "納稅義務人之子女在國外、香港、澳門或大陸地區就學，就讀下列學校，具有正式學籍，且其學籍在學年度內"
           "為有效者，"
           "納稅義務人得檢附教育學費繳費收據影本或其他足資證明文件，列報教育學費特別扣除額：" +
           "\r\n" +
           "1、教育部依大學辦理國外學歷採認辦法公告之參考名冊所列大專校院，或其他經當地國政府權責機關或外國專"
           "業團體認可之大專校院。" +
           "\r\n" +
           "2、教育部依香港澳門學歷檢覈及採認辦法公告之認可名冊所列高等院校，或其他經香港及澳門地區教育主管機"
           "關認可之高等院校。" +
           "\r\n" +
           "3、大陸地區教育主管機關公布具有普通高等學歷教育招生資格之高等學校，或其他經大陸地區教育主管機關認"
           "可之高等學校。";
}

std::string PreschoolExplanation() {
    // The amount, the age, the tax rate and the income limit are all part of the literal; no
    // constant feeds this text.
    return std::string("納稅義務人申報扶養5歲以下〔民國100年（含該年）以後出生〕之子女，每人扣除25,"
                       "000元。但有下列情形之一者，不得扣除：") +
           CR +
           "1.經減除本特別扣除額後，納稅義務人全年綜合所得稅適用稅率在20%"
           "以上，或採本人或配偶之薪資所得或各類所得分開計算稅額適用稅率在20%以上。" +
           CR + "2.納稅義務人依所得基本稅額條例規定計算之基本所得額超過同條例規定之扣除金額670萬元。";
}
