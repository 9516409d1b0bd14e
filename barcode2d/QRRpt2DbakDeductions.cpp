// The return pages' persons with their exemptions, the deduction lines
// with their per-person lists, the itemised deductions, the donations in
// kind, the rent and the home-loan interest.
#include "barcode2d/QRRpt2Dbak.h"
#include "barcode2d/QRRpt2DbakLayout.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "printing/PersonNames.h"
#include "printing/ReceiptFamily.h"
#include "printing/ReferenceListBands.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <vector>

using namespace rpt2dbak;

namespace {

// A line of text with figures over its blanks: pieces of text and blanks
// from the left, each blank a label that the section fills.
struct TPiece {
    // Text that prints on its own label, either wording or the underscores that draw a blank.
    const char* text;
    // The room the piece takes. The next piece starts where this one ends, so changing one width
    // moves every piece to its right.
    double width;
    // The label over a blank. Null leaves the piece as plain text, or as a blank that nothing
    // fills, like the second blank of the 合計 line in AddPersonsBands.
    const char* figure = nullptr; // the label over a blank
};

// Lays the pieces out from x = 0 and returns the labels of the pieces that have a figure, in piece
// order. Callers pick them by position: of the line for persons over 70, [0] is the head count and
// [1] the amount. Adding a figure to an earlier piece shifts those positions.
std::vector<TQRLabel*> AddBlankLine(TQRBand& band, double top, const std::vector<TPiece>& pieces) {
    std::vector<TQRLabel*> figures;
    double x = 0;
    for (const TPiece& piece : pieces) {
        band.AddLabel(std::string(), {x, top, piece.width, 5}, Ming(9), piece.text);
        if (piece.figure) {
            // The figure shares the x and width of its blank but sits 0.8 higher, so the centred
            // number stands above the underscores instead of on them.
            TQRLabel& figure = band.AddLabel(piece.figure, {x, top - 0.8, piece.width, 5}, Arial(9));
            figure.Alignment = Qt::AlignHCenter;
            figures.push_back(&figure);
        }
        // Every piece moves x, with or without a figure. The over-70 line starts its pieces at 0,
        // 82, 92, 120 and 146.
        x += piece.width;
    }
    return figures;
}

// "caption … amount" lines of the deduction table.
TQRLabel* AddAmountLine(TQRBand& band, const std::string& name, double top, TQRLabel** caption,
                        const std::string& text) {
    // The caption takes the page width less 40 and the amount the remaining 40, so the amounts of
    // all lines built here stand in one column. A caller whose caption depends on the return
    // passes `caption` to get that label and set its text at print time. The others pass nullptr
    // and fix the text here.
    TCellRow row(band, top, RowHeight, Ming(9));
    TQRLabel& label = row.Cell(std::string(), PageWidth - 40, text);
    if (caption)
        *caption = &label;
    return &row.AmountCell(name, 40);
}

// The adjacent literals join into one string without a separator, so the blank at the end of a
// piece is part of the printed text. AddDeductionLineBands sets it beside 註：.
const char* const kDeductionNote =
    "*若選擇各類所得分開計算稅額者，其財產交易損失僅得減除其個人之財產交易所得，不得減 "
    "除其他人之財產交易所得。 "
    "*若選擇各類所得分開計算稅額者，如全戶利息所得超過27萬元，由分開計稅者之他方及受扶養親屬就 "
    "其利息所得在27萬元限額內先予減除，減除後如有剩餘，再由分開計稅者減除；如全戶利息所得在 "
    "27萬元以下，則各自就其利息所得部分減除。";

} // namespace

// ---- persons and exemptions ----

void TQRRpt2Dbak::AddPersonsBands() {
    // One band prints every person. Before each row NeedData says whether another is due, and
    // BeforePrint fills the cells and moves personsStage_ or RowIndex on. The handlers count the
    // 85,000 and 127,500 persons as they go, and the totals band below reads these counts. They
    // start from the current stage and counts without resetting them, so both must be fresh before
    // the first row.
    TQRBand& rows = AddBand(TQRBandType::SubDetail, "qrbDepnt", RowHeight);
    TCellRow row(rows, 0, RowHeight, Ming(9));
    TQRImage* picture = &row.Picture("qrImgDepnt1", PersonColumns[0].width);
    std::vector<TQRLabel*> cells;
    // The index is worked out before the push, so the first name takes PersonColumns[1] and the
    // fifth PersonColumns[5]. Column 0 is the name picture and column 6 the exemption. The handler
    // addresses the cells by this order: relation, identity number, birth year, school, residence.
    for (const char* name : {"qrlDepnt2", "qrlDepnt3", "qrlDepnt4", "qrlDepnt6", "qrlDepnt7"})
        cells.push_back(&row.Cell(name, PersonColumns[cells.size() + 1].width));
    TQRLabel* exemption = &row.AmountCell("qrlDepnt8", PersonColumns[6].width);
    // The taxpayer and spouse stages are due without a record count. From then on RowIndex
    // decides. A couple with two dependants gives four rows, and a single taxpayer without
    // dependants gives one, because the stage is then Dependants with RowIndex 0 against a count
    // of 0.
    rows.NeedData = [this] {
        return personsStage_ != TPersonsStage::Dependants || RowIndex < dm_.mpDepnt.GetRecordCount();
    };
    rows.BeforePrint = [this, picture, cells, exemption](TQRBand&, bool&) {
        // Only the identity number and the year are converted from code page 950 here. The
        // relation, school and residence texts must come in as UTF-8 already, or they would need
        // the conversion at the call.
        auto fill = [&](const std::string& idn, const std::string& fallback, const std::string& relation,
                        const std::string& year, const std::string& school, const std::string& resident) {
            DrawPersonName(dm_, idn, fallback, *picture, Ming(9));
            SetText(cells[0], relation);
            SetText(cells[1], Cp950ToUtf8(TrimText(idn)));
            SetText(cells[2], Cp950ToUtf8(year));
            SetText(cells[3], school);
            SetText(cells[4], resident);
        };
        // Matches the two exact amounts. A dependant whose exemption is anything else, such as 0,
        // still prints a row but enters neither count.
        auto count = [this](int64_t amount) {
            if (amount == 85000)
                ++Under70Count;
            else if (amount == 127500)
                ++Over70Count;
        };
        // The taxpayer and the spouse are both fields of the one mpBasic record, so the same code
        // serves both with other field names. Their exemption is worked out from the birth field
        // by PersonExemption, while a dependant's is read from the record. School and residence do
        // not apply to them and print as "-".
        auto couple = [&](const char* idnField, const char* nameField, const char* birthField,
                          const char* relation) {
            TMemoryParsing& basic = dm_.mpBasic;
            const std::string birth = TrimmedField(basic, birthField);
            fill(basic.GetFieldAsString(idnField), TrimmedField(basic, nameField), relation, birth, "-", "-");
            const int64_t amount = PersonExemption(birth);
            SetText(exemption, Amount(Currency::FromUnits(amount)));
            count(amount);
        };
        // Each case fills the row for the current stage first and then sets up the next one, so
        // NeedData already sees the new state when it is asked again.
        switch (personsStage_) {
        case TPersonsStage::Taxpayer:
            couple("IDN", "TAX_PAYER", "BIRTH", "本人");
            // A blank spouse number skips the spouse row. Both ways into the Dependants stage set
            // RowIndex to 0, so the list starts at its first record.
            personsStage_ = TrimmedField(dm_.mpBasic, "SPOUS_IDN").empty() ? TPersonsStage::Dependants
                                                                           : TPersonsStage::Spouse;
            RowIndex = 0;
            break;
        case TPersonsStage::Spouse:
            couple("SPOUS_IDN", "SPOUS", "SPOUS_BIRTH", "配偶");
            personsStage_ = TPersonsStage::Dependants;
            RowIndex = 0;
            break;
        case TPersonsStage::Dependants: {
            TMemoryParsing& depnt = dm_.mpDepnt;
            // NeedData has checked that RowIndex is below the record count. The index moves on
            // only after the row is filled, at the end of this case.
            depnt.MoveTo(RowIndex);
            const std::string relation = Cp950ToUtf8(
                TrimText(LookupField(dm_.mpCodeDepntTtl, {"ID"}, {TrimmedField(depnt, "TITLE")}, "NAME")));
            fill(depnt.GetFieldAsString("IDN"), TrimmedField(depnt, "NM"), relation,
                 TrimmedField(depnt, "YR"), YNToYesNoText(TrimmedField(depnt, "SCHL")),
                 YNToYesNoText(TrimmedField(depnt, "RESD")));
            const Currency amount = FieldAmount(depnt, "EXEMP");
            SetText(exemption, Amount(amount));
            // An amount that rounding would change is left out of the counts, so 85,000.50 cannot
            // be taken for 85,000 once it is reduced to whole units.
            if (amount == RoundCurr(amount))
                count(amount.Units());
            ++RowIndex;
            break;
        }
        }
    };

    // Created with height 0 and sized at the end, once the three blank lines, the deduction
    // heading at 21 and the table captions at 27 are placed.
    TQRBand& totals = AddBand(TQRBandType::SubDetail, "QRSubDetail2", 0);
    const auto over = AddBlankLine(totals, 2,
                                   {{"年滿70歲以上之本人、配偶及受扶養直系尊親屬：", 82},
                                    {"＿＿＿", 10, "qrlDepnt12"},
                                    {"人 X 127,500 ＝", 28},
                                    {"＿＿＿＿＿＿＿＿", 26, "qrlDepnt10"},
                                    {"元　", 8}});
    const auto under = AddBlankLine(totals, 8,
                                    {{"未滿70歲之本人、配偶及非屬上項之受扶養親屬：", 82},
                                     {"＿＿＿", 10, "qrlDepnt13"},
                                     {"人 X 85,000 ＝", 28},
                                     {"＿＿＿＿＿＿＿＿", 26, "qrlDepnt11"},
                                     {"元　", 8}});
    // The second blank has no figure and stays empty for the tax office's own amount, so `sum`
    // holds a single label.
    const auto sum = AddBlankLine(totals, 14,
                                  {{"合計", 8},
                                   {"＿＿＿＿＿＿＿＿", 26, "qrlDepnt9"},
                                   {"元，稽徵機關審核", 26},
                                   {"＿＿＿＿＿＿＿＿", 26},
                                   {"元", 6}});
    AddHeading(totals, "QRLabel20", 21, "★扣除額：");
    TCellRow captions(totals, 27, RowHeight, Ming(9));
    captions.Cell(std::string(), PageWidth - 40, "扣除項目");
    captions.Cell(std::string(), 40, "可扣除額");
    totals.Height = 27 + RowHeight;
    // The counts are read while this band prints, after the person rows have raised them. With one
    // person over 70 and three under, the lines show 127,500 and 255,000. The sum is not added up
    // from these two lines but read from t2 of mpTestCalc.
    totals.BeforePrint = [this, over, under, sum](TQRBand&, bool&) {
        SetText(over[0], std::to_string(Over70Count));
        SetText(over[1], Amount(Currency::FromUnits(int64_t(Over70Count) * 127500)));
        SetText(under[0], std::to_string(Under70Count));
        SetText(under[1], Amount(Currency::FromUnits(int64_t(Under70Count) * 85000)));
        SetText(sum[0], Amount(FieldAmount(dm_.mpTestCalc, "t2")));
    };
    // The salary, property and savings lists are built here, after the exemptions and before the
    // deduction bands print from them. RowIndex still stands at the end of the dependants and has
    // to go back to 0 for the salary rows.
    totals.AfterPrint = [this](TQRBand&, bool) {
        RowIndex = 0;
        BuildDeductionWorkSets();
    };
}

// ---- deduction lines and their per-person lists ----

void TQRRpt2Dbak::AddDeductionLineBands() {
    // Lines with a household total alternate with lists of persons. The lists share RowIndex, so
    // it is set back to 0 before each of them, mostly by the total line above. mpTmp serves two
    // lists here: salary rows first, then the disabled persons, so the order of the bands must not
    // change.
    TdmZVRMain& dm = dm_;
    // Copies of this lambda live on in the print handlers after the method has returned. That
    // holds because dm refers to the data module itself and not to a local object.
    auto total = [&dm](const char* field) { return Amount(FieldAmount(dm.mpDeductTotal, field)); };

    TQRBand& general = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 2 * RowHeight);
    TQRLabel* generalCaption = nullptr;
    TQRLabel* common = AddAmountLine(general, "QRLabel21", 0, &generalCaption, {});
    // AddAmountLine creates captions without a name, so this one gets its name afterwards.
    generalCaption->Name = "QRLabel2";
    TQRLabel* salary = AddAmountLine(general, "QRLabel22", RowHeight, nullptr, "2.薪資所得特別扣除額");
    general.BeforePrint = [&dm, total, generalCaption, common, salary](TQRBand&, bool&) {
        // Any value other than "Y", an empty one included, prints as itemised.
        SetText(generalCaption, TrimmedField(dm.mpDeductTotal, "STD_TP") == "Y" ? "1.一般扣除額〔標準〕"
                                                                                : "1.一般扣除額〔列舉〕");
        SetText(common, total("COMMON"));
        SetText(salary, total("INCOM"));
    };

    // Salary rows.
    AddRowBand("QRSubDetail3", RowHeight, mpTmp, [this](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, RowHeight, Ming(9));
        row.Cell(std::string(), 15, "姓名");
        TQRImage* picture = &row.Picture("qrlmgDeduct1", 45);
        row.Cell(std::string(), 30, " 全年薪資 所得總額");
        TQRLabel* income = &row.AmountCell("qrlDeduct2", 35);
        row.Cell(std::string(), 30, "薪資扣除額");
        TQRLabel* allowed = &row.AmountCell("qrlDeduct3", 35);
        return [this, picture, income, allowed] {
            DrawPersonName(dm_, mpTmp.GetFieldAsString("idn"), TrimmedField(mpTmp, "nm"), *picture, Ming(9));
            SetText(income, Amount(FieldAmount(mpTmp, "sum1")));
            SetText(allowed, Amount(FieldAmount(mpTmp, "sum2")));
        };
    });

    TQRBand& property = AddBand(TQRBandType::SubDetail, "QRSubDetail25", RowHeight);
    TCellRow propertyLine(property, 0, RowHeight, Ming(9));
    propertyLine.Cell(std::string(), PageWidth - 80, "3.財產交易損失扣除額");
    propertyLine.Cell(std::string(), 40, "全戶可扣除額");
    TQRLabel* prop = &propertyLine.AmountCell("QRLabel23", 40);
    // The salary rows have moved RowIndex on, so it goes back to 0 for the property list that
    // follows.
    property.BeforePrint = [this, total, prop](TQRBand&, bool&) {
        SetText(prop, total("PROP"));
        RowIndex = 0;
    };
    AddRowBand("QRSubDetail26", 2 * RowHeight, mpPropTmp, [this](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, 2 * RowHeight, Ming(8));
        TQRLabel* type = &row.Cell("qrlabTypeName", 42);
        row.Cell(std::string(), 10, "姓名");
        TQRImage* picture = &row.Picture("QRImage3", 32);
        row.Cell(std::string(), 14, "財產交易 損失");
        TQRLabel* loss = &row.AmountCell("QRLabel1160", 22);
        row.Cell(std::string(), 14, "全年財產 交易所得");
        TQRLabel* income = &row.AmountCell("QRLabel1161", 22);
        TQRLabel* allowedCaption = &row.Cell("QRLabel249", 12);
        TQRLabel* allowed = &row.AmountCell("QRLabel250", 22);
        return [this, type, picture, loss, income, allowedCaption, allowed] {
            const std::string idn = mpPropTmp.GetFieldAsString("idn");
            DrawPersonName(dm_, idn, TrimmedField(mpPropTmp, "nm"), *picture, Ming(9));
            std::string typeName = FieldUtf8(mpPropTmp, "TypeName");
            // Carriage returns in the type name become line feeds, the line break that the other
            // two-line texts of this row use.
            std::replace(typeName.begin(), typeName.end(), '\r', '\n');
            SetText(type, typeName);
            SetText(loss, Amount(FieldAmount(mpPropTmp, "sum1")));
            SetText(income, Amount(FieldAmount(mpPropTmp, "sum2")));
            const std::string trimmed(TrimText(idn));
            // The allowed amount and its caption print for the taxpayer and the spouse alone. The
            // test for an empty number matters when there is no spouse: a blank number would
            // otherwise equal the blank SPOUS_IDN and count as a match.
            const bool couple = !trimmed.empty() && (trimmed == TrimmedField(dm_.mpBasic, "IDN") ||
                                                     trimmed == TrimmedField(dm_.mpBasic, "SPOUS_IDN"));
            // The same labels serve every row, so a dependant's row must clear them, or the amount
            // of the person before would print again.
            SetText(allowedCaption, couple ? "可扣\n除額" : "");
            SetText(allowed, couple ? Amount(FieldAmount(mpPropTmp, "sum3")) : "");
        };
    });

    TQRBand& saving = AddBand(TQRBandType::SubDetail, "QRSubDetail27", RowHeight);
    TQRLabel* savings = AddAmountLine(saving, "QRLabel24", 0, nullptr, "4.儲蓄投資特別扣除額(註)");
    saving.BeforePrint = [this, total, savings](TQRBand&, bool&) {
        SetText(savings, total("SAVING"));
        RowIndex = 0;
    };
    AddRowBand("QRSubDetail28", RowHeight, mpSavingTmp, [this](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, RowHeight, Ming(9));
        row.Cell(std::string(), 15, "姓名");
        TQRImage* picture = &row.Picture("QRImage4", 45);
        row.Cell(std::string(), 30, "全年利息所得 總額");
        TQRLabel* interest = &row.AmountCell("QRLabel1167", 35);
        row.Cell(std::string(), 30, "儲蓄投資扣除額");
        TQRLabel* allowed = &row.AmountCell("QRLabel1168", 35);
        return [this, picture, interest, allowed] {
            DrawPersonName(dm_, mpSavingTmp.GetFieldAsString("idn"), TrimmedField(mpSavingTmp, "nm"),
                           *picture, Ming(9));
            SetText(interest, Amount(FieldAmount(mpSavingTmp, "sum1")));
            SetText(allowed, Amount(FieldAmount(mpSavingTmp, "sum2")));
        };
    });

    TQRBand& disability = AddBand(TQRBandType::SubDetail, "QRSubDetail5", RowHeight);
    TQRLabel* disab = AddAmountLine(disability, "QRLabel25", 0, nullptr, "5.身心障礙特別扣除額");
    disability.BeforePrint = [this, total, disab](TQRBand&, bool&) {
        SetText(disab, total("DISAB"));
        RowIndex = 0;
    };
    // Refills mpTmp with the disabled persons. This has to wait until the salary rows have printed
    // from the same list, and must come before the next band, which reads it.
    disability.AfterPrint = [this](TQRBand&, bool) { ListDisabledPersons(); };
    AddRowBand("QRSubDetail13", RowHeight, mpTmp, [this](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, RowHeight, Ming(9));
        row.Cell(std::string(), 30, "殘障人士姓名");
        TQRImage* picture = &row.Picture("qrlmgDisab1", 60);
        row.Cell(std::string(), 45, "殘障人士身分證統一編號");
        TQRLabel* idn = &row.Cell("qrlDisaeb2", 55);
        return [this, picture, idn] {
            // In this filling of mpTmp, sum1 holds the person's identity number as text, whereas
            // in the salary rows it was an amount. The number serves both for the name picture and
            // for the last cell.
            DrawPersonName(dm_, mpTmp.GetFieldAsString("sum1"), TrimmedField(mpTmp, "nm"), *picture, Ming(9));
            SetText(idn, FieldUtf8(mpTmp, "sum1"));
        };
    });

    // Three amount lines and 22 for the note, which starts 1 below them and is 20 high.
    TQRBand& rest = AddBand(TQRBandType::SubDetail, "QRSubDetail14", 3 * RowHeight + 22);
    TQRLabel* edu = AddAmountLine(rest, "QRLabel26", 0, nullptr, "6.教育學費特別扣除額");
    TQRLabel* child = AddAmountLine(rest, "QRLabel27", RowHeight, nullptr, "7.幼兒學前特別扣除額");
    TQRLabel* sum = AddAmountLine(rest, "QRLabel28", 2 * RowHeight, nullptr, "合　　　　　　　　計");
    rest.AddLabel("QRLabel29", {0, 3 * RowHeight + 1, 10, 5}, Ming(9), "註：");
    AddWrappedText(rest, "QRLabel30", {10, 3 * RowHeight + 1, PageWidth - 10, 20}, Ming(8), kDeductionNote);
    rest.BeforePrint = [this, total, edu, child, sum](TQRBand&, bool&) {
        SetText(edu, total("EDU"));
        SetText(child, total("CHILD_DED"));
        SetText(sum, total("TOTAL"));
        RowIndex = 0;
    };
}

// ---- itemised deductions and donations in kind ----

void TQRRpt2Dbak::AddItemisedBands() {
    // Three captions are set for this report before ItemisedDeductions gives the items in two
    // halves, printed side by side. The same band closes with the heading and captions of the
    // donations in kind, whose rows and total follow as bands of their own.
    TReceiptLayout captions;
    captions.itemHouseLoan = "自用住宅購屋借款利息";
    captions.itemCampaign = "依公職人員選罷法規定 候選人之競選經費";
    captions.itemSchool = "私立學校法第62條規定 之捐贈";
    const auto halves = ItemisedDeductions(captions);
    constexpr double ItemHeight = 9;
    constexpr double TableTop = 7;
    TdmZVRMain& dm = dm_;
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail6", 0);
    AddHeading(band, "QRLabel31", 0, "★列舉扣除額明細：");
    // The four widths add up to 95, so the two halves side by side take 190, the same as the rows
    // of the other tables here.
    const std::vector<double> widths{40, 18, 18, 19};
    for (int side = 0; side < 2; ++side) {
        const std::vector<TItemisedDeduction>& items = halves[size_t(side)];
        const double x0 = side * PageWidth / 2;
        TCellRow head(band, TableTop, 8, Ming(7), x0);
        const char* const heads[] = {"項目", "實際發生金額", "可扣除金額", "稽徵機關 審核欄位"};
        for (size_t c = 0; c < widths.size(); ++c)
            head.Cell(std::string(), widths[c], heads[c]);
        for (size_t r = 0; r < items.size(); ++r) {
            TCellRow row(band, TableTop + 8 + double(r) * ItemHeight, ItemHeight, Ming(7), x0);
            row.Cell(std::string(), widths[0], items[r].caption);
            // The amounts are read when the label prints, not when the band is laid out. The field
            // name is copied into the handler, which outlives this loop. The label's name is "lbl"
            // followed by the field name.
            for (const char* field : {items[r].actual, items[r].allowed})
                row.AmountCell(std::string("lbl") + field, widths[1]).OnPrint = // widths[2] is the same
                    [&dm, field = std::string(field)](TQRLabel&, std::string& value) {
                        value = Amount(FieldAmount(dm.mpDeductCalcDetail, field));
                    };
            // Left empty under the heading for the tax office's review.
            row.Cell(std::string(), widths[3]);
        }
    }
    // Leaves room for nine items a side: 7 + 8 + 9 × 9 + 1 = 97. The donations heading then stands
    // at 104 and its captions at 110. A tenth item in either half would run into the totals line,
    // so this number must grow with the list.
    const double totalsTop = TableTop + 8 + 9 * ItemHeight + 1;
    band.AddLabel("QRLabel32", {0, totalsTop, 40, 5}, Ming(9), "可扣除金額合計：");
    TQRLabel& leftTotal = band.AddLabel("qrlbDedTotal", {40, totalsTop, 36, 5}, Arial(9));
    leftTotal.Alignment = Qt::AlignRight;
    TQRLabel& rightTotal = band.AddLabel("QRLabel279", {PageWidth / 2, totalsTop, PageWidth / 2, 5}, Ming(9));
    const double donationsTop = totalsTop + 7;
    TQRLabel& donationsHeading = band.AddLabel("QRLabel33", {0, donationsTop, PageWidth, 5}, Ming(10, true));
    TCellRow donationCaptions(band, donationsTop + 6, RowHeight, Ming(8));
    // Pairs each label with its text so that the handler below can show or blank them together.
    // The heading must stay first, because the handler tells it from the framed cells by that
    // position.
    std::vector<std::pair<TQRLabel*, std::string>> heads{{&donationsHeading, "※實物捐贈取得來源"}};
    for (const auto& [width, caption] : std::vector<std::pair<double, const char*>>{
             {50, "項目"}, {35, "姓名"}, {35, "出售人姓名"}, {35, "統一編號或身 分證統一編號"}, {35, "金額"}})
        heads.emplace_back(&donationCaptions.Cell(std::string(), width), caption);
    band.Height = donationsTop + 6 + RowHeight;
    band.BeforePrint = [this, &dm, &leftTotal, &rightTotal, heads](TQRBand&, bool&) {
        // Must come first. Until this call mpTmp still holds the disabled persons, and the record
        // count below would answer for them. The call also fills the rent and home-loan lists used
        // by AddRentAndLoanBands.
        BuildItemisedWorkSets();
        const std::string totalS = Amount(FieldAmount(dm.mpDeductCalcDetail, "TotalS"));
        SetText(&leftTotal, totalS);
        SetText(&rightTotal, "可扣除金額合計：" + totalS);
        // Without donations the heading and captions lose their text and the cells their frames,
        // but the band keeps its height, so the space stays blank.
        const bool any = mpTmp.GetRecordCount() > 0;
        for (const auto& [label, caption] : heads) {
            SetText(label, any ? caption : "");
            if (label != heads.front().first)
                label->Frame = any ? frAll : 0;
        }
    };
    // Clears the row position and the running total before the first donation row adds to it.
    band.AfterPrint = [this](TQRBand&, bool) {
        RowIndex = 0;
        ColumnTotal[0] = Currency();
    };

    AddRowBand("QRSubDetail21", RowHeight, mpTmp, [this](TQRBand& rows) -> TRowFill {
        TCellRow row(rows, 0, RowHeight, Ming(8));
        TQRLabel* kind = &row.Cell("qrlDed1", 50);
        TQRLabel* donor = &row.Cell("qrlDed2", 35);
        TQRLabel* seller = &row.Cell("qrlDed3", 35);
        TQRLabel* sellerIdn = &row.Cell("qrlDed4", 35);
        TQRLabel* amount = &row.AmountCell("qrlDed5", 35);
        // In this filling of mpTmp, idn is the donor, nm and sum1 are the seller's name and
        // number, tp is the code of the deduction and sum2 the amount.
        return [this, kind, donor, seller, sellerIdn, amount] {
            SetText(kind, Cp950ToUtf8(TrimText(
                              LookupField(dm_.mpCodeDeduct, {"ID"}, {TrimmedField(mpTmp, "tp")}, "NAME"))));
            SetText(donor, Cp950ToUtf8(PersonName(mpTmp.GetFieldAsString("idn"))));
            SetText(seller, FieldUtf8(mpTmp, "nm"));
            SetText(sellerIdn, FieldUtf8(mpTmp, "sum1"));
            const Currency value = FieldAmount(mpTmp, "sum2");
            SetText(amount, Amount(value));
            // The total builds up as the rows are filled, so a row filled twice would count twice.
            // Rows of 3,000 and 2,000 leave 5,000 for the band below.
            ColumnTotal[0] += value;
        };
    });
    TQRBand& total = AddListSection("QRSubDetail22", RowHeight, mpTmp);
    TCellRow totalRow(total, 0, RowHeight, Ming(8));
    totalRow.Cell(std::string(), PageWidth - 35, TotalCaption);
    TQRLabel* sum = &totalRow.AmountCell("qrlDebT4", 35);
    // This handler makes the record test itself, since assigning BeforePrint replaces a handler
    // set earlier.
    total.BeforePrint = [this, sum](TQRBand&, bool& printBand) {
        printBand = mpTmp.GetRecordCount() > 0;
        SetText(sum, Amount(ColumnTotal[0]));
    };
    total.AfterPrint = [this](TQRBand&, bool) {
        RowIndex = 0;
        ColumnTotal[0] = Currency();
    };
}

// ---- rent and home-loan interest ----

void TQRRpt2Dbak::AddRentAndLoanBands() {
    // The captions and the rows take their widths from the same list, which keeps the columns
    // aligned. A change here must keep the sum at 190.
    const std::vector<double> rentWidths{25, 25, 30, 28, 52, 30};
    TQRBand& rentTitle = AddListSection("qrSubRentTitle", 7 + 10, mpDedRent);
    AddHeading(rentTitle, "QRLabel34", 0, "★房屋租金支出");
    {
        TCellRow captions(rentTitle, 7, 10, Ming(8));
        const char* texts[] = {"姓名",
                               "實際發生金額",
                               "出租人姓名",
                               "出租人 身分證統一編號",
                               "承租房屋座落地址",
                               "承租房屋稅籍編號"};
        for (size_t i = 0; i < rentWidths.size(); ++i)
            captions.Cell(std::string(), rentWidths[i], texts[i]);
    }
    // RowIndex is reset even when the title is not printed, so the rent rows do not depend on
    // where the donations stopped.
    rentTitle.BeforePrint = [this](TQRBand&, bool& printBand) {
        printBand = mpDedRent.GetRecordCount() > 0;
        RowIndex = 0;
    };
    AddRowBand("QRSubDetail33", RowHeight, mpDedRent, [this, rentWidths](TQRBand& rows) -> TRowFill {
        TCellRow row(rows, 0, RowHeight, Ming(8));
        TQRLabel* name = &row.Cell("QRLabel791", rentWidths[0]);
        TQRLabel* amount = &row.Cell("QRLabel790", rentWidths[1], {}, true);
        TQRLabel* landlord = &row.Cell("QRLabel789", rentWidths[2]);
        TQRLabel* landlordIdn = &row.Cell("QRLabel934", rentWidths[3]);
        TQRLabel* address = &row.Cell("QRLabel788", rentWidths[4]);
        TQRLabel* number = &row.Cell("QRLabel787", rentWidths[5]);
        return [this, name, amount, landlord, landlordIdn, address, number] {
            TMemoryParsing& rent = mpDedRent;
            SetText(name, Cp950ToUtf8(PersonName(rent.GetFieldAsString("IDN"))));
            SetText(amount, Amount(FieldAmount(rent, "AMT")));
            SetText(landlord, FieldUtf8(rent, "LANDLORD_NM"));
            SetText(landlordIdn, FieldUtf8(rent, "LANDLORD_IDN"));
            // The place names and the rest of the address are joined while both are still in code
            // page 950 and converted once. Converting only one part before joining would mix two
            // encodings in one string.
            SetText(address,
                    Cp950ToUtf8(PlaceNames(TrimmedField(rent, "LAND_HSN"), TrimmedField(rent, "LAND_TOWN"),
                                           TrimmedField(rent, "LAND_VILL")) +
                                TrimmedField(rent, "LAND_ADD")));
            SetText(number, FieldUtf8(rent, "LAND_NO"));
        };
    });

    // Same arrangement as the rent table: a title band that prints when there are records, then
    // the rows, with shared widths that again add up to 190.
    const std::vector<double> loanWidths{30, 30, 35, 65, 30};
    TQRBand& loanTitle = AddListSection("QRSubDetail35", 7 + RowHeight, mpDedBuy);
    AddHeading(loanTitle, "QRLabel35", 0, "★自用住宅購屋借款利息");
    {
        TCellRow captions(loanTitle, 7, RowHeight, Ming(8));
        const char* texts[] = {"姓名", "實際發生金額", "所有權人姓名", "房屋座落地址", "房屋取得日期"};
        for (size_t i = 0; i < loanWidths.size(); ++i)
            captions.Cell(std::string(), loanWidths[i], texts[i]);
    }
    loanTitle.BeforePrint = [this](TQRBand&, bool& printBand) {
        printBand = mpDedBuy.GetRecordCount() > 0;
        RowIndex = 0;
    };
    AddRowBand("QRSubDetail36", RowHeight, mpDedBuy, [this, loanWidths](TQRBand& rows) -> TRowFill {
        TCellRow row(rows, 0, RowHeight, Ming(8));
        TQRLabel* name = &row.Cell("QRLabel798", loanWidths[0]);
        TQRLabel* amount = &row.Cell("QRLabel797", loanWidths[1], {}, true);
        TQRLabel* owner = &row.Cell("QRLabel796", loanWidths[2]);
        TQRLabel* address = &row.Cell("QRLabel795", loanWidths[3]);
        TQRLabel* date = &row.Cell("QRLabel794", loanWidths[4]);
        // Home-loan records use the field names of the rent records with other contents:
        // LANDLORD_NM is the owner, and LAND_NO, the house tax number in a rent record, fills the
        // acquisition date here. The address is LAND_ADD alone, without the place names that the
        // rent rows put before it.
        return [this, name, amount, owner, address, date] {
            TMemoryParsing& loan = mpDedBuy;
            SetText(name, Cp950ToUtf8(PersonName(loan.GetFieldAsString("IDN"))));
            SetText(amount, Amount(FieldAmount(loan, "AMT")));
            SetText(owner, FieldUtf8(loan, "LANDLORD_NM"));
            SetText(address, FieldUtf8(loan, "LAND_ADD"));
            SetText(date, FieldUtf8(loan, "LAND_NO"));
        };
    });
}
