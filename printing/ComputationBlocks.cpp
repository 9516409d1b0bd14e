/*
 * Writes the tax computation out as formula bands, one for each pairing of the five ways with the
 * two basic-tax cases. CalcBlocks builds them as plain data through MakeBlock, which joins the
 * lines of the way, the basic-tax lines where they apply and the closing line. AddCalcBlockBands
 * turns each block into a band, with CalcBlockValue resolving term keys to amounts. The choice
 * among the bands falls at print time, from the record sets. Keys are plain strings shared by the
 * line builders and CalcBlockValue, so both sides must spell them alike.
 */
#include "printing/ComputationBlocks.h"

#include "helpers/ZVRLib.h"
#include "printing/QuickRep.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

TFormulaTerm V(std::string key, std::string name) { return FormulaValue(std::move(key), std::move(name)); }
TFormulaTerm O(const char* op) { return FormulaOperator(op); }

std::string T(const std::string& field) { return "mpTestCalc." + field; }
std::string All(const std::string& field) { return "mpCalcAll." + field; }
std::string Base(const std::string& field) { return "mpBasicImcomTot." + field; }

// Way B, or way C with the taxpayer in place of the spouse.
TCalcBlockLines SalaryWayLines(const std::string& p, const char* whose) {
    const std::string w = whose;
    // Builds keys from the way's letter: with p "b", f(9) is "mpTestCalc.b9". The first line ends
    // in that figure and the third starts from it again.
    auto f = [&](int n) { return T(p + std::to_string(n)); };
    return {
        {V(T("t1"), "綜合所得總額"), O("－"), V(T("t2"), "全部免稅額"), O("－"), V(T("t3"), "全部扣除額"),
         O("＝"), V(f(9), "綜合所得淨額")},
        {O("("), V(f(1), w + "薪資所得"), O("－"), V(f(2), w + "免稅額"), O("－"), V(f(3), w + "薪資扣除額"),
         O(")＊"), V(f(6), "稅率"), O("%"), O("－"), V(f(7), "累進差額"), O("＝"),
         V(f(8), w + "薪資應納稅額")},
        {O("("), V(f(9), "綜合所得淨額"), O("－"), V(f(10), w + "薪資所得淨額"), O(")＊"), V(f(13), "稅率"),
         O("%"), O("－"), V(f(14), "累進差額"), O("＝"), V(f(15), "不含" + w + "薪資應納稅額")},
        {V(f(16), w + "薪資應納稅額"), O("＋"), V(f(17), "不含" + w + "薪資應納稅額"), O("＝"),
         V(f(18), "應納稅額")},
    };
}

// Way D, or way E with the taxpayer in place of the spouse. `income` is
// the first figure of the third line.
TCalcBlockLines WholeIncomeWayLines(const std::string& p, const char* whose, const std::string& income) {
    const std::string w = whose;
    // The bracket of the first line is multiplied by the rate on the second, so these two must
    // stay adjacent. The fourth line adds f(10) and f(15), the results of the second and third.
    auto f = [&](int n) { return T(p + std::to_string(n)); };
    return {
        {O("("), V(f(1), w + "各類所得"), O("－"), V(f(2), w + "免稅額"), O("－"),
         V(f(3), w + "薪資 所得扣除額"), O("－"), V(f(4), w + "財產交易 損失扣除額"), O("－"),
         V(f(6), w + "身心障礙 扣除額"), O("－"), V(f(5), w + "儲蓄投資 扣除額"), O(")")},
        {O("＊"), V(f(8), "稅率"), O("%"), O("－"), V(f(9), "累進差額"), O("＝"),
         V(f(10), w + "各類所得應納稅額")},
        {O("("), V(income, "綜合所得總額"), O("－"), V(f(1), w + "各類所得"), O("－"),
         V(f(17), "免稅額(不含 " + w + "之免稅額)"), O("－"),
         V(f(18), "扣除額(不含 " + w + "已減除之 扣除額)"), O(")＊"), V(f(13), "稅率"), O("%"), O("－"),
         V(f(14), "累進差額"), O("＝"), V(f(15), "不含" + w + "各類所得 之所得應納稅額")},
        {V(f(10), w + "各類所得應納稅額"), O("＋"), V(f(15), "不含" + w + "各類所得之所得應納稅額"), O("＝"),
         V(f(16), "應納稅額")},
    };
}

TCalcBlockLines WayLines(const std::string& way, const std::string& wholeIncome) {
    if (way == "A")
        return {{O("("), V(T("t1"), "綜合所得總額"), O("－"), V(T("t2"), "全部免稅額"), O("－"),
                 V(T("t3"), "全部扣除額"), O(")＊"), V(T("a2"), "稅率"), O("%"), O("－"),
                 V(T("a3"), "累進差額"), O("＝"), V(T("a4"), "應納稅額")}};
    if (way == "B")
        return SalaryWayLines("b", "配偶");
    if (way == "C")
        return SalaryWayLines("c", "本人");
    if (way == "D")
        return WholeIncomeWayLines("d", "配偶", wholeIncome);
    return WholeIncomeWayLines("e", "本人", wholeIncome);
}

TCalcBlockLines BasicTaxLines() {
    return {
        {O("("), V(Base("BASE_INCOM"), "基本所得額"), O("－"), V(Base("BASE_DEUCT"), "扣除額"), O(")＊"),
         V(Base("BASE_TAX_RATE"), "稅率"), O("%"), O("－"), V(Base("BASE_GENE_INCM_TAX"), "一般所得稅額"),
         O("＝"), V(Base("BASE_GENE_TAX_DIF"), "基本稅額與一般所得稅額之差額")},
        {V(Base("BASE_GENE_TAX_DIF"), "基本稅額與一般所得稅額之差額"), O("－"),
         V(Base("BASE_OVERSEA"), "海外已繳納所得稅可扣抵稅額"), O("＝"),
         V(Base("BASE_OVERSEA_DIF"), "基本稅額與一般所得稅額之差額扣抵 海外已繳納所得稅可扣抵稅額後之餘額")}};
}

// The closing line: the tax less the credits gives what is paid or refunded
// (the result's name is set when it prints). The securities-transaction
// term, where it prints, goes on a second line.
TCalcBlockLines ClosingLines(const std::string& firstAmount, bool big, bool securities) {
    // With the basic-tax lines, BASE_OVERSEA_DIF, the result of BasicTaxLines, is added as a term,
    // and c4 and c5 are drawn together into one; the other form shows them apart.
    std::vector<TFormulaTerm> line;
    if (big)
        line = {V(firstAmount, "應納稅額"),
                O("－"),
                V(All("c2"), "投資抵減稅額"),
                O("＋"),
                V(Base("BASE_OVERSEA_DIF"),
                  "基本稅額與一般 所得稅額之差額 扣抵海外已繳納 所得稅可扣抵稅 額後之餘額"),
                O("－"),
                V(All("c3"), "重購自用住 宅扣抵稅額"),
                O("－"),
                V(All("c4+c5"), "扣繳稅額及 可扣抵稅額"),
                O("－"),
                V(All("c6"), "大陸地區已繳納 所得稅可扣抵稅額")};
    else
        line = {V(firstAmount, "應納稅額"),
                O("－"),
                V(All("c2"), "投資抵減稅額"),
                O("－"),
                V(All("c3"), "重購自用住宅扣抵稅額"),
                O("－"),
                V(All("c4"), "扣繳稅額"),
                O("－"),
                V(All("c5"), "可扣抵稅額"),
                O("－"),
                V(All("c6"), "大陸地區已繳納 所得稅可扣抵稅額")};
    if (!securities) {
        line.push_back(O("＝"));
        line.push_back(V(CalcResultKey, "應納稅額"));
        return {line};
    }
    return {line, {O("＋"), V(All("c11"), "證券交易 所得應納稅額"), O("＝"), V(CalcResultKey, "應納稅額")}};
}

struct TWayInfo {
    const char* way;
    const char* heading;
};
// CalcBlocks addresses these by position: 0 to 2 are A to C, 3 and 4 are D and E. Another order
// here would change the order of the bands.
constexpr TWayInfo kWays[] = {
    {"A", "★稅額計算方式(單身或夫妻所得採合併計稅)："}, {"B", "★稅額計算方式(配偶薪資所得採分開計稅)："},
    {"C", "★稅額計算方式(本人薪資所得採分開計稅)："},   {"D", "★稅額計算方式(配偶各類所得採分開計稅)："},
    {"E", "★稅額計算方式(本人各類所得採分開計稅)："},
};

TCalcBlock MakeBlock(TCalcSheetKind kind, const TWayInfo& info, bool big) {
    const std::string way = info.way;
    const bool barcode = kind == TCalcSheetKind::BarcodeReturn;
    // The barcode return's block of way E without the basic tax starts its
    // third line from e11.
    const std::string wholeIncome = barcode && way == "E" && !big ? T("e11") : T("t1");
    TCalcBlock block{CalcBlockBand(kind, way, big), way, big, info.heading, WayLines(way, wholeIncome)};
    if (big)
        for (auto& line : BasicTaxLines())
            block.lines.push_back(std::move(line));
    const bool trial = kind == TCalcSheetKind::TrialSheet;
    // Ways D and E on the trial sheet start the closing line from d16 or e16, the same field that
    // ends their fourth line; the other cases take c1 of mpCalcAll.
    std::string first = All("c1");
    if (trial && (way == "D" || way == "E"))
        first = T(way == "D" ? "d16" : "e16");
    // True for way E with the basic tax on the receipt and the barcode return, and for way B with
    // it on the receipt alone.
    const bool securities = !trial && big && (way == "E" || (way == "B" && !barcode));
    for (auto& line : ClosingLines(first, big, securities))
        block.lines.push_back(std::move(line));
    return block;
}

QFont HeadingFont() {
    QFont font = ProgramFont(QStringLiteral("細明體"), 10);
    font.setBold(true);
    return font;
}

} // namespace

// The limit itself does not count: 6700000 gives false, 6700001 gives true.
bool BasicTaxCase(Currency baseIncom) { return baseIncom > Currency::FromUnits(BasicIncomeExemption); }

std::string CalcBlockBand(TCalcSheetKind kind, std::string_view way, bool big) {
    if (way.size() != 1 || way[0] < 'A' || way[0] > 'E')
        return {};
    // The receipt names the A-C blocks with the basic-tax lines "…2" and the
    // D-E blocks without them; the trial sheet names every block without
    // them "…2".
    const bool separate = way == "D" || way == "E";
    if (kind == TCalcSheetKind::BarcodeReturn && separate && !big)
        return way == "D" ? "QRSubDetail29" : "QRSubDetail30";
    // For example, way A with the basic tax is subdA2 on the receipt but subdA on the trial sheet,
    // while way D with it is subdD on all three sheets.
    const bool suffixed = kind == TCalcSheetKind::TrialSheet ? !big : (separate ? !big : big);
    return "subd" + std::string(way) + (suffixed ? "2" : "");
}

std::vector<TCalcBlock> CalcBlocks(TCalcSheetKind kind) {
    // Bands in the sheets' order: subdA, subdB, subdC, subdA2, subdB2,
    // subdC2, subdD, subdE, then subdD2, subdE2 (QRSubDetail29, QRSubDetail30).
    std::vector<TCalcBlock> blocks;
    // The barcode return's QRSubDetail names do not end in 2, so a name without the subd prefix
    // counts as second too.
    auto second = [](const std::string& band) { return band.ends_with("2") || !band.starts_with("subd"); };
    // Of a way's two bands exactly one matches suffixed, so the four calls below give 3 + 3 + 2 +
    // 2 = 10 blocks, none twice.
    auto add = [&](int first, int last, bool suffixed) {
        for (int i = first; i <= last; ++i)
            for (bool big : {false, true})
                if (second(CalcBlockBand(kind, kWays[i].way, big)) == suffixed)
                    blocks.push_back(MakeBlock(kind, kWays[i], big));
    };
    add(0, 2, false);
    add(0, 2, true);
    add(3, 4, false);
    add(3, 4, true);
    return blocks;
}

std::string CalcBlockValue(TdmZVRMain& dm, const std::string& key) {
    // The result and the c4+c5 sum are not single fields, so both are caught before the key is
    // split at its dot.
    if (key == CalcResultKey)
        return FormatAmount(CalcResultAmount(dm));
    if (key == All("c4+c5"))
        return FormatAmount(FieldAmount(dm.mpCalcAll, "c4") + FieldAmount(dm.mpCalcAll, "c5"));
    // "mpTestCalc.b9" gives the set mpTestCalc and the field b9. A set that is not found prints as
    // empty text, not as zero.
    const size_t dot = key.find('.');
    TMemoryParsing* set = dm.FindRecordSet(key.substr(0, dot));
    if (!set)
        return {};
    return FormatAmount(FieldAmount(*set, key.substr(dot + 1)));
}

Currency CalcResultAmount(TdmZVRMain& dm) {
    const Currency pay = FieldAmount(dm.mpCalcAll, "Pay");
    return pay > Currency() ? pay : FieldAmount(dm.mpCalcAll, "PayBack");
}

std::string CalcResultCaption(TdmZVRMain& dm) {
    return dm.mpHint.FieldByName(BalanceHintField).Def().GetDisplayLabel();
}

void AddCalcBlockBands(TQuickRep& report, TdmZVRMain& dm, TCalcSheetKind kind) {
    for (const TCalcBlock& block : CalcBlocks(kind)) {
        TQRBand& band = report.AddBand(TQRBandType::SubDetail, block.band, 0);
        band.AddLabel("lblHeading", {0, 1, 190, 5}, HeadingFont(), block.heading);
        double top = 7;
        auto value = [&dm](const std::string& key) { return CalcBlockValue(dm, key); };
        for (const auto& line : block.lines)
            top += AddFormulaLine(band, top, line, value);
        // The band was added with height 0 because its height is known only once the lines are
        // placed. They start at 7 mm, below the heading, which ends at 6.
        band.Height = top;
        // The caption is fetched when the label prints, so a display label changed after the bands
        // were added still shows. The handlers hold dm by reference, so it must outlive the
        // printing.
        if (auto* caption = dynamic_cast<TQRLabel*>(band.FindItem(std::string("lbl") + CalcResultKey)))
            caption->OnPrint = [&dm](TQRLabel&, std::string& text) { text = CalcResultCaption(dm); };
        // way and big are copied because block belongs to a temporary list that is gone after the
        // loop, while this handler runs later.
        band.BeforePrint = [&dm, way = block.way, big = block.big](TQRBand&, bool& printBand) {
            // The ten pairs of way and case differ, so at most one band prints; a CALC_TP outside
            // A to E prints none.
            printBand = TrimmedField(dm.mpTestCalc, "CALC_TP") == way &&
                        BasicTaxCase(FieldAmount(dm.mpBasicImcomTot, "BASE_INCOM")) == big;
        };
    }
}
