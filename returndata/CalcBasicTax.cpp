#include "returndata/CalcBasicTax.h"

#include "helpers/ZVRLib.h"
#include "returndata/CalcRates.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/CalcWayAmounts.h"
#include "returndata/ZVRDataModule.h"

#include <string>

namespace {

Currency Units(int64_t units) { return Currency::FromUnits(units); }

constexpr int64_t kBasicTaxRate = 20;
constexpr int64_t kOverseasThreshold = 1000000;
constexpr size_t kProductDigits = 15;
constexpr char CR = '\r';

// The items of mpBasicImcom summed by kind.
struct TBasicItems {
    Currency insurance;  // kind 1
    Currency s[7];       // kind 2, sub kinds 1 to 6 (index 0 unused)
    Currency nonCash;    // kind 3, limited to the net income without it
    Currency kind4;      // kind 4
    Currency overseas;   // kind 6, after the losses and the threshold
    Currency securities; // sub kinds 1 and 2 offset each other, the rest added
    Currency loss;       // kind 5, capped to S1 + S2
};

Currency OverseasLossInMemo(const TRecordRows& rows) {
    const int kind = rows.Column("INCM_CODE0");
    const int sub = rows.Column("INCM_CODE1");
    const int memo = rows.Column("MEMO");
    Currency sum;
    for (size_t r = 0; r < rows.Count(); ++r)
        if (rows.Trimmed(r, kind) == "6" && rows.Trimmed(r, sub) == "7")
            sum += StrToAmount(rows.Text(r, memo));
    return sum;
}

Currency OverseasLossItems(const TRecordRows& rows) {
    Currency sum;
    for (const char* item : {"S1", "S3", "S5", "S7", "S9", "F0"})
        sum += GetSUM(rows, {"INCM_CODE0", "INCM_CODE1", "INCM_CODE2"}, "INCM_AMT", {"6", "7", item});
    return sum;
}

// The earlier years' securities loss (the first item of kind 5) counts up
// to S1 + S2, and not at all when that is not positive. The user's item
// keeps what was entered.
Currency EarlierLoss(TdmZVRMain& dm, Currency s1s2) {
    TMemoryParsing& items = dm.mpBasicImcom;
    items.First();
    if (!items.Locate({"INCM_CODE0"}, {"5"}, true))
        return Currency();
    if (s1s2 <= Currency())
        return Currency();
    return MinCurr(FieldAmount(items, "INCM_AMT"), s1s2);
}

TBasicItems SumBasicItems(TdmZVRMain& dm) {
    const TRecordRows rows(dm.mpBasicImcom, {"INCM_CODE0", "INCM_CODE1", "INCM_CODE2", "INCM_AMT", "MEMO"});
    const TMemoryParsing& tc = dm.mpTestCalc;
    const auto kind = [&](const char* k) { return GetSUM(rows, {"INCM_CODE0"}, "INCM_AMT", {k}); };
    const auto sub = [&](const char* k, const std::string& s) {
        return GetSUM(rows, {"INCM_CODE0", "INCM_CODE1"}, "INCM_AMT", {k, s});
    };
    TBasicItems items;
    items.insurance = kind("1");
    for (int k = 1; k <= 6; ++k)
        items.s[k] = sub("2", std::to_string(k));
    items.nonCash = kind("3");
    const Currency room = NotBelowZero((FieldAmount(tc, "t1") - FieldAmount(tc, "t2")) -
                                       (FieldAmount(tc, "t3") - items.nonCash));
    if (items.nonCash > room)
        items.nonCash = room;
    items.kind4 = kind("4");
    const Currency overseas = kind("6");
    const Currency overseas10 = sub("6", "10");
    items.overseas = NotBelowZero(overseas10) + (overseas - overseas10);
    items.securities =
        NotBelowZero(items.s[1] + items.s[2]) + items.s[3] + items.s[4] + items.s[5] + items.s[6];
    items.overseas -= MinCurr(OverseasLossItems(rows), OverseasLossInMemo(rows));
    if (items.overseas < Units(kOverseasThreshold))
        items.overseas = Currency();
    items.loss = EarlierLoss(dm, items.s[1] + items.s[2]);
    return items;
}

std::string Amount(Currency value) { return FormatAmountComma(value); }

std::string ExplanationText(const TBasicItems& items, Currency netIncome) {
    std::string text;
    text += "綜合所得淨額：" + Amount(netIncome) + "元" + CR + CR;
    text += "特定保險給付：" + Amount(items.insurance) + "元" + CR + CR;
    text += std::string("私募證券投資信託基金之受益憑證交易所得：") + CR;
    text += std::string("（有成交價格有原始取得成本者，所得額與交易損失才可互抵）") + CR;
    text += std::string("　◎私募證券投資信託基金之受益憑證") + CR;
    text += "　　有成交價格有原始取得成本：" + Amount(items.s[2]) + "元" + CR;
    text += "　　有成交價格無原始取得成本：" + Amount(items.s[5]) + "元" + CR;
    text += "　　無成交價格：" + Amount(items.s[6]) + "元" + CR + CR;
    text += "　◎以前年度之有價證券交易損失扣除額：" + Amount(items.loss) + "元" + CR + CR;
    text += "申報綜合所得稅減除之非現金捐贈：" + Amount(items.nonCash) + "元" + CR + CR;
    text += "海外所得：" + Amount(items.overseas) + "元" + CR + CR + CR;
    text += std::string("基本所得額＝") + "綜合所得淨額＋特定保險給付＋" + CR;
    text += std::string("私募證券投資信託基金之受益憑證交易所得－") + CR;
    text += std::string("以前年度之有價證券交易損失扣除額＋") + CR;
    text += std::string("非現金捐贈金額＋") + CR;
    text += std::string("（海外所得－依規定可減除之海外財產交易損失金額）＝") + CR;
    text += Amount(netIncome) + "＋" + Amount(items.insurance) + "＋" + Amount(items.securities) + "－" +
            Amount(items.loss) + "＋" + Amount(items.nonCash) + "＋" + Amount(items.overseas) + "＝";
    return text;
}

// Gap × overseas income / additions, rounded up to a whole amount. The
// product is formed first when the two amounts have 15 digits or fewer
// together (in 128 bits, so it cannot leave the money range), otherwise the
// ratio first, to four decimals. Without positive additions there is no
// share to take: the limit is 0.
Currency ForeignCreditLimit(Currency gap, Currency overseas, Currency additions) {
    if (additions <= Currency())
        return Currency();
    Currency limit;
    if (overseas.ToText().size() + gap.ToText().size() <= kProductDigits)
        limit = MulDiv(gap, overseas, additions);
    else
        limit = (overseas / additions) * gap;
    return CeilCurr(limit);
}

} // namespace

void CalcBasicTax(TdmZVRMain& dm) {
    TCalcState& state = CalcState(dm);
    const TMemoryParsing& tc = dm.mpTestCalc;
    const TBasicItems items = SumBasicItems(dm);
    const Currency netIncome = FieldAmount(tc, "t4");
    state.BasicTaxText = ExplanationText(items, netIncome);
    const Currency additions =
        items.securities + items.insurance + items.nonCash + items.kind4 - items.loss + items.overseas;

    TMemoryParsing& total = dm.mpBasicImcomTot;
    const int saved = dm.mpBasicImcom.GetRecNo();
    const auto line = [&](const char* name) { return FieldAmount(total, name); };
    TRecordEdit edit(total);
    PutAmount(total, "BASE_INCOM", additions + netIncome);
    PutAmount(total, "BASE_DEUCT", Units(kBasicDeduction));
    PutAmount(total, "BASE_TAX_RATE", Units(kBasicTaxRate));
    PutAmount(total, "BASE_TAX",
              TruncCurr(MulDiv(NotBelowZero(line("BASE_INCOM") - line("BASE_DEUCT")), line("BASE_TAX_RATE"),
                               Units(100))));
    PutAmount(total, "BASE_PAY_TAX", FieldAmount(tc, "TOTAL"));
    PutAmount(total, "BASE_INVEST_DEUCT", CalcInvestCredit(dm));
    PutAmount(total, "BASE_GENE_INCM_TAX", line("BASE_PAY_TAX") - line("BASE_INVEST_DEUCT"));
    PutAmount(total, "BASE_GENE_TAX_DIF", NotBelowZero(line("BASE_TAX") - line("BASE_GENE_INCM_TAX")));
    PutAmount(total, "OVERSEA_TOT", items.overseas);
    PutAmount(total, "BASE_TAX_TOT", netIncome);
    PutAmount(total, "NO_CASH_DED", items.nonCash);
    PutAmount(total, "SCTS_TRADE_INCM", items.securities - items.loss);
    if (line("OVERSEA_TOT") > Currency()) {
        const Currency gap = NotBelowZero(line("BASE_TAX") - line("BASE_PAY_TAX"));
        const Currency limit =
            PutAmount(total, "OVRSE_CRD_LMT", ForeignCreditLimit(gap, line("OVERSEA_TOT"), additions));
        PutAmount(total, "BASE_OVERSEA", MinCurr(limit, line("BASE_OVERSEA_PAIED")));
    } else {
        // Without overseas income nothing is credited; the tax paid abroad
        // that the user entered stays.
        PutAmount(total, "BASE_OVERSEA", Currency());
    }
    PutAmount(total, "BASE_OVERSEA_DIF", line("BASE_GENE_TAX_DIF") - line("BASE_OVERSEA"));
    state.BasicTaxText += Amount(line("BASE_INCOM"));
    edit.Post();
    dm.mpBasicImcom.MoveTo(saved);
}
