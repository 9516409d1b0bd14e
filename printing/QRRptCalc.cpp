/*
 * Prints the formula of one calculation way with the amounts filled in. The constructor builds the
 * header and a band for each of the five ways, all from lists of value and operator terms. At
 * print time each band compares its letter with CalcSheetWay and drops out unless they match,
 * while the values are looked up in mpTestCalc. Nothing is calculated here: the sheet restates
 * results that must already be in that record.
 */
#include "printing/QRRptCalc.h"

#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "printing/FormulaLine.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

// Read while printing, so it has to be set before the report is prepared. It starts empty, and
// with a value other than "A" to "E" no formula band prints.
std::string CalcSheetWay;

namespace {

constexpr double PageWidth = 190.0;
// Serves both as the title of way A for a couple and as the fallback for an unknown way.
const char* const DesignTitle = "第一式夫妻所得合併計算稅額方式";

QFont Ming(int points, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}

// These two wrappers keep the formula tables below readable; the first argument of V is a field
// name that ends up in Value.
TFormulaTerm V(const char* field, const char* name) { return FormulaValue(field, name); }
TFormulaTerm O(const char* op) { return FormulaOperator(op); }

} // namespace

// The match is exact, so a lower-case letter or an empty way gives an empty string.
std::string WayNumeral(const std::string& way) {
    static const std::pair<const char*, const char*> numerals[] = {
        {"A", "一"}, {"B", "二"}, {"C", "三"}, {"D", "四"}, {"E", "五"}};
    for (const auto& [letter, numeral] : numerals)
        if (way == letter)
            return numeral;
    return {};
}

// The marital state matters for way A alone: "A" with married false gives the single filer's
// title, while "C" gives the same title either way.
std::string CalcSheetTitle(const std::string& way, bool married) {
    if (way == "A")
        return married ? DesignTitle : "單身者計算稅額方式";
    static const std::pair<const char*, const char*> titles[] = {
        {"B", "第二式配偶薪資所得採分開計算稅額方式"},
        {"C", "第三式本人薪資所得採分開計算稅額方式"},
        {"D", "第四式配偶各類所得採分開計算稅額方式"},
        {"E", "第五式本人各類所得採分開計算稅額方式"}};
    for (const auto& [letter, title] : titles)
        if (way == letter)
            return title;
    return DesignTitle;
}

// For a couple and "D" the line reads "系統計算得第四式為最佳計算式". An unknown calcTp still gives the
// sentence, just without a numeral.
std::string BestWayLine(const std::string& calcTp, bool married) {
    return married ? "系統計算得第" + WayNumeral(calcTp) + "式為最佳計算式" : std::string();
}

TQRRptCalc::TQRRptCalc(TdmZVRMain& dm) : dm_(dm) {
    ReportTitle = "計算稅額方式";
    Font = ProgramFont(QStringLiteral("Arial"), 10);
    BuildHeader();
    // Reads as (t1_page - t2_page - t3_page) * a2% - a3 = a4. For example, (1,000,000 - 200,000 -
    // 200,000) * 5% - 0 = 30,000, where 30,000 is the stored a4 and not a product formed here.
    AddWay("subdA", "A", "★稅額計算方式(單身或夫妻所得採合併計稅)：",
           {{O("("), V("t1_page", "綜合所得總額"), O("－"), V("t2_page", "全部免稅額"), O("－"),
             V("t3_page", "全部扣除額"), O(")＊"), V("a2", "稅率"), O("%"), O("－"), V("a3", "累進差額"), O("＝"),
             V("a4", "應納稅額")}});
    // b9 is the result of the first line and the start of the third. The closing sum reads b16 and
    // b17 rather than b8 and b15, though the captions agree, so the calculation must fill both
    // pairs alike for the sheet to add up.
    AddWay("subdB", "B", "★稅額計算方式(配偶薪資所得採分開計稅)：",
           {{V("t1_pageB", "綜合所得總額"), O("－"), V("t2_pageB", "全部免稅額"), O("－"),
             V("t3_pageB", "全部扣除額"), O("＝"), V("b9", "綜合所得淨額")},
            {O("("), V("b1", "配偶薪資所得"), O("－"), V("b2", "配偶免稅額"), O("－"), V("b3", "配偶薪資扣除額"),
             O(")＊"), V("b6", "稅率"), O("%"), O("－"), V("b7", "累進差額"), O("＝"), V("b8", "配偶薪資應納稅額")},
            {O("("), V("b9", "綜合所得淨額"), O("－"), V("b10", "配偶薪資所得淨額"), O(")＊"), V("b13", "稅率"),
             O("%"), O("－"), V("b14", "累進差額"), O("＝"), V("b15", "不含配偶薪資應納稅額")},
            {V("b16", "配偶薪資應納稅額"), O("＋"), V("b17", "不含配偶薪資應納稅額"), O("＝"), V("b18", "應納稅額")}});
    // Mirrors way B with the roles of filer and spouse exchanged; the fields carry the same
    // numbers under the letter c, and the totals come from the pageC fields.
    AddWay("subdC", "C", "★稅額計算方式(本人薪資所得採分開計稅)：",
           {{V("t1_pageC", "綜合所得總額"), O("－"), V("t2_pageC", "全部免稅額"), O("－"),
             V("t3_pageC", "全部扣除額"), O("＝"), V("c9", "綜合所得淨額")},
            {O("("), V("c1", "本人薪資所得"), O("－"), V("c2", "本人免稅額"), O("－"), V("c3", "本人薪資扣除額"),
             O(")＊"), V("c6", "稅率"), O("%"), O("－"), V("c7", "累進差額"), O("＝"), V("c8", "本人薪資應納稅額")},
            {O("("), V("c9", "綜合所得淨額"), O("－"), V("c10", "本人薪資所得淨額"), O(")＊"), V("c13", "稅率"),
             O("%"), O("－"), V("c14", "累進差額"), O("＝"), V("c15", "不含本人薪資應納稅額")},
            {V("c16", "本人薪資應納稅額"), O("＋"), V("c17", "不含本人薪資應納稅額"), O("＝"), V("c18", "應納稅額")}});
    // The bracket closes the first line and its multiplication opens the second, so these two
    // lines form one formula and must stay adjacent. Here the sum repeats d10 and d15 themselves,
    // unlike ways B and C.
    AddWay("subdD2", "D", "★稅額計算方式(配偶各類所得採分開計稅)：",
           {{O("("), V("d1", "配偶各類所得"), O("－"), V("d2", "配偶免稅額"), O("－"), V("d3", "配偶薪資所得扣除額"),
             O("－"), V("d4", "配偶財產交易損失扣除額"), O("－"), V("d6", "配偶身心障礙扣除額"), O("－"),
             V("d5", "配偶儲蓄投資扣除額"), O(")")},
            {O("＊"), V("d8", "稅率"), O("%"), O("－"), V("d9", "累進差額"), O("＝"), V("d10", "配偶各類所得應納稅額")},
            {O("("), V("t1_page", "綜合所得總額"), O("－"), V("d1", "配偶各類所得"), O("－"),
             V("d17", "免稅額(不含配偶之免稅額)"), O("－"), V("d18", "扣除額(不含配偶已減除之扣除額)"), O(")＊"),
             V("d13", "稅率"), O("%"), O("－"), V("d14", "累進差額"), O("＝"),
             V("d15", "不含配偶各類所得之所得應納稅額")},
            {V("d10", "配偶各類所得應納稅額"), O("＋"), V("d15", "不含配偶各類所得之所得應納稅額"), O("＝"),
             V("d16", "應納稅額")}});
    // Built like way D, except that the total income comes from e11 and not from t1_page.
    AddWay("subdE2", "E", "★稅額計算方式(本人各類所得採分開計稅)：",
           {{O("("), V("e1", "本人各類所得"), O("－"), V("e2", "本人免稅額"), O("－"), V("e3", "本人薪資所得扣除額"),
             O("－"), V("e4", "本人財產交易損失扣除額"), O("－"), V("e6", "本人身心障礙扣除額"), O("－"),
             V("e5", "本人儲蓄投資扣除額"), O(")")},
            {O("＊"), V("e8", "稅率"), O("%"), O("－"), V("e9", "累進差額"), O("＝"), V("e10", "本人各類所得應納稅額")},
            {O("("), V("e11", "綜合所得總額"), O("－"), V("e1", "本人各類所得"), O("－"),
             V("e17", "免稅額(不含本人之免稅額)"), O("－"), V("e18", "扣除額(不含本人已減除之扣除額)"), O(")＊"),
             V("e13", "稅率"), O("%"), O("－"), V("e14", "累進差額"), O("＝"),
             V("e15", "不含本人各類所得之所得應納稅額")},
            {V("e10", "本人各類所得應納稅額"), O("＋"), V("e15", "不含本人各類所得之所得應納稅額"), O("＝"),
             V("e16", "應納稅額")}});
}

void TQRRptCalc::BuildHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 26);
    header.AddLabel("labVersion", {0, 0, 40, 5}, Ming(9)).OnPrint = [this](TQRLabel&, std::string& value) {
        value = GetVersionText(dm_.verMain) + "版";
    };
    // A couple is recognised by a non-blank SPOUS_IDN. The check runs at print time, so a spouse
    // entered after construction still counts.
    auto married = [this] { return !TrimmedField(dm_.mpBasic, "SPOUS_IDN").empty(); };
    auto& title = header.AddLabel("QRLabel1", {0, 6, PageWidth, 9}, Ming(16, true), DesignTitle);
    title.Alignment = Qt::AlignHCenter;
    title.OnPrint = [married](TQRLabel&, std::string& value) { value = CalcSheetTitle(CalcSheetWay, married()); };
    auto& best = header.AddLabel("QRLabel2", {0, 16, PageWidth, 9}, Ming(16, true));
    best.Alignment = Qt::AlignHCenter;
    best.OnPrint = [this, married](TQRLabel&, std::string& value) {
        // CALC_TP names the best way found, which may differ from the way being printed in
        // CalcSheetWay.
        value = BestWayLine(TrimmedField(dm_.mpTestCalc, "CALC_TP"), married());
    };
}

// Stacks the lines downward from 10 mm, below the rule and caption. AddFormulaLine returns the
// height it used, so three lines of 12 mm each would end the band at 46 mm.
void TQRRptCalc::AddWay(const char* bandName, const char* way, const char* caption,
                        const std::vector<std::vector<TFormulaTerm>>& lines) {
    TQRBand& band = AddBand(TQRBandType::SubDetail, bandName, 10);
    band.Add<TQRShape>("QRShape", QRectF(0, 1, PageWidth, 0), TQRShape::HorLine);
    QFont bold = ProgramFont(QStringLiteral("Arial"), 10);
    bold.setBold(true);
    band.AddLabel("QRLabelCaption", {0, 2, PageWidth, 6}, bold, caption);
    double top = 10;
    for (const auto& line : lines)
        top += AddFormulaLine(band, top, line, [this](const std::string& field) { return Value(field); });
    band.Height = top;
    // The letter is copied into a string the handler owns, so the comparison is by text and does
    // not depend on the caller's pointer.
    band.BeforePrint = [way = std::string(way)](TQRBand&, bool& print) { print = CalcSheetWay == way; };
}

// Rates such as a2 pass through the same amount formatting as the money fields.
std::string TQRRptCalc::Value(const std::string& field) const {
    return FormatAmount(FieldAmount(dm_.mpTestCalc, field));
}
