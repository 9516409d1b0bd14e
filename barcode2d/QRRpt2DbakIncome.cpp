// The return pages' income items with their totals, the rental expenses,
// the investment and house-repurchase credits, the mainland credit and the
// basic-tax items.
#include "barcode2d/QRRpt2Dbak.h"
#include "barcode2d/QRRpt2DbakLayout.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "printing/PersonNames.h"
#include "printing/ReferenceListBands.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <vector>

using namespace rpt2dbak;

namespace {

// The cells of a row, named and of the widths given.
std::vector<TQRLabel*> AddNamedCells(TCellRow& row, const std::vector<std::pair<const char*, double>>& cells,
                                     bool amounts) {
    // Each cell starts at the right edge of the one before, so the list order is the order on
    // paper. The labels come back in that same order, and callers address them by position. The
    // amounts flag holds for the whole list, so a row with text and amount columns needs one call
    // for each kind.
    std::vector<TQRLabel*> labels;
    for (const auto& [name, width] : cells)
        labels.push_back(&row.Cell(name, width, {}, amounts));
    return labels;
}

// The first text of a pair is the printed caption here, where AddNamedCells takes it as the cell's
// name. The cells get an empty name, as nothing fills them later.
void AddCaptions(TCellRow& row, const std::vector<std::pair<const char*, double>>& captions) {
    for (const auto& [caption, width] : captions)
        row.Cell(std::string(), width, caption);
}

// An amount as it prints and adds to its total: negated where the item
// lessens the total (so a stored negative amount prints without a second
// minus sign).
Currency Summed(Currency value, bool lessens, Currency& total) {
    // With lessens set, 500 prints as -500 and lowers the total by 500, while a stored -500 prints
    // as 500 and raises it by 500. Without it the value goes through unchanged.
    const Currency printed = lessens ? Currency() - value : value;
    // The total changes as a side effect of making the printed value, so a row must be filled once
    // per printing; filling it twice would count it twice.
    total += printed;
    return printed;
}

} // namespace

// The codes are compared as exact text, so callers pass them trimmed. Items 19 and 20 of kind 3
// turn the sign of the income.
bool IncomeLessensTotal(std::string_view kind, std::string_view item) {
    return kind == "3" && (item == "19" || item == "20");
}

// Narrower than the income rule: for kind 3, item 20 the income is negated but the withheld tax
// still adds.
bool WithholdingLessensTotal(std::string_view kind, std::string_view item) {
    return kind == "3" && item == "19";
}

// ---- income ----

void TQRRpt2Dbak::AddIncomeBands() {
    // The caption row, the record rows and the totals row all take their widths from this list,
    // which keeps the columns aligned. The widths add up to 190, the full PageWidth, so widening
    // one column means narrowing another.
    const std::vector<std::pair<const char*, double>> columns{
        {"格式代號", 24},
        {"所得類別", 20},
        {"所得人", 24},
        {"統一編號", 18},
        {"所得發生處所名 稱／屋坐落地址 或房屋稅籍編號 ", 30},
        {"收入總額", 19},
        {"必要費用 及成本", 17},
        {"所得總額", 19},
        {"扣繳稅額或 可扣抵稅額", 19}};
    // The height is made of 7 for the review line, 6 for the heading, which starts at 7, and 14
    // for the captions, which start at 13 and end at 27.
    TQRBand& head = AddBand(TQRBandType::SubDetail, "QRSubDetail20", 7 + 6 + 14);
    TQRLabel& review =
        head.AddLabel("QRLabel36", {100, 0, 90, 5}, Ming(9), "稽徵機關審核____________________元");
    review.Alignment = Qt::AlignRight;
    AddHeading(head, "QRLabel37", 7, "★納稅義務人本人、配偶暨扶養親屬所得資料※依所得類別分類列出※");
    TCellRow captions(head, 13, 14, Ming(8));
    AddCaptions(captions, columns);
    // The row count restarts for this listing. The running column totals are left to the
    // ResetListing call after the totals band.
    head.BeforePrint = [this](TQRBand&, bool&) { RowIndex = 0; };

    TMemoryParsing& incom = dm_.mpIncom;
    // The outer lambda lays out the cells and returns the fill, which writes the current record of
    // mpIncom into them. The column list is captured by copy because the local one is gone once
    // this method returns; the table belongs to dm_ and is captured by reference.
    AddRowBand("qrbIncm", RowHeight, incom, [this, columns, &incom](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, RowHeight, Ming(8));
        TQRLabel* format = &row.Cell("qrlIncm3", columns[0].second);
        TQRLabel* kindName = &row.Cell("qrlIncm2", columns[1].second);
        TQRImage* earner = &row.Picture("qrlmgIncm1", columns[2].second);
        TQRLabel* ban = &row.Cell("qrlIncm8", columns[3].second);
        TQRLabel* place = &row.Cell("qrlIncm9", columns[4].second);
        const auto amounts = AddNamedCells(row,
                                           {{"qrlIncm4", columns[5].second},
                                            {"qrlIncm5", columns[6].second},
                                            {"qrlIncm6", columns[7].second},
                                            {"qrlIncm7", columns[8].second}},
                                           true);
        return [this, &incom, format, kindName, earner, ban, place, amounts] {
            const std::string idn = incom.GetFieldAsString("IDN");
            // Both codes are trimmed, as they serve as lookup keys and are compared with literals
            // below; padding would make the sign rules miss.
            const std::string kind = TrimmedField(incom, "INCM_CODE0");
            const std::string item = TrimmedField(incom, "INCM_CODE1");
            std::string formatName =
                std::string(TrimText(LookupField(dm_.mpCodeIncom1, {"KIND", "ID"}, {kind, item}, "NAME")));
            // The mark is put on items 5/2 and E/6, and just when the lookup found a name, so an
            // unknown code stays blank instead of showing a lone mark. It is converted to CP950
            // because Wrapped expects that encoding and converts the joined text itself.
            if (!formatName.empty() && ((kind == "5" && item == "2") || (kind == "E" && item == "6")))
                formatName = Utf8ToCp950("＊") + formatName;
            SetText(format, Wrapped(formatName, 16));
            SetText(kindName, Wrapped(LookupField(dm_.mpCodeIncom0, {"KIND"}, {kind}, "NAME"), 12));
            DrawPersonName(dm_, idn, PersonName(idn), *earner, Ming(8));
            SetText(ban, FieldUtf8(incom, "BAN"));
            SetText(place, Wrapped(TrimmedField(incom, "LOSN"), 12));
            // Each amount is added to its ColumnTotal slot while its text is made. Slots 0 to 3
            // follow the order of the four amount cells.
            SetText(amounts[0], Amount(Summed(FieldAmount(incom, "RVNU_AMT"), false, ColumnTotal[0])));
            SetText(amounts[1], Amount(Summed(FieldAmount(incom, "COST"), false, ColumnTotal[1])));
            // The two sign rules are asked separately: kind 3, item 20 with income 1000 and
            // withheld tax 100 prints -1000 and 100, while item 19 prints -1000 and -100.
            SetText(amounts[2], Amount(Summed(FieldAmount(incom, "INCM_AMT"), IncomeLessensTotal(kind, item),
                                              ColumnTotal[2])));
            SetText(amounts[3], Amount(Summed(FieldAmount(incom, "WH_TAX"),
                                              WithholdingLessensTotal(kind, item), ColumnTotal[3])));
        };
    });

    TQRBand& totals = AddBand(TQRBandType::SubDetail, "QRSubDetail4", RowHeight);
    TCellRow sums(totals, 0, RowHeight, Ming(8));
    double captionWidth = 0;
    // The first five widths, 24 + 20 + 24 + 18 + 30, give 116, so the caption ends where the first
    // amount column begins.
    for (size_t i = 0; i < 5; ++i)
        captionWidth += columns[i].second;
    sums.Cell(std::string(), captionWidth, TotalCaption);
    const auto figures = AddNamedCells(sums,
                                       {{"QRLabel40", columns[5].second},
                                        {"QRLabel41", columns[6].second},
                                        {"QRLabel42", columns[7].second},
                                        {"QRLabel43", columns[8].second}},
                                       true);
    // Revenue and cost show the sums gathered by the rows. Income and withheld tax come from the
    // computation records instead: t1, and c4 plus c5. The row sums in slots 2 and 3 are therefore
    // not what this band prints.
    totals.BeforePrint = [this, figures](TQRBand&, bool&) {
        SetText(figures[0], Amount(ColumnTotal[0]));
        SetText(figures[1], Amount(ColumnTotal[1]));
        SetText(figures[2], Amount(FieldAmount(dm_.mpTestCalc, "t1")));
        SetText(figures[3], Amount(FieldAmount(dm_.mpCalcAll, "c4") + FieldAmount(dm_.mpCalcAll, "c5")));
    };
    // The reset waits until after printing because the handler above still reads ColumnTotal, and
    // the investment rows add to the same slots.
    totals.AfterPrint = [this](TQRBand&, bool) { ResetListing(); };
}

void TQRRpt2Dbak::AddRentalExpenseBand() {
    // One entry describes a column: its caption, the name of its value cell and the field of the
    // income record it sums.
    struct TExpense {
        const char* caption;
        const char* item;
        const char* field; // none: the total
    };
    // The list is static because the print handler below uses it without capturing it, long after
    // this method has returned. The total must stay the last entry: the summing loop stops before
    // it, and its null field must not be read.
    static const std::vector<TExpense> expenses{{"折舊", "qrlIncmCI1", "DEPR"},
                                                {"修理費", "qrlIncmCI2", "REPAIR"},
                                                {"地價稅", "qrlIncmCI3", "LANO_TAX"},
                                                {"房屋稅及其附加捐", "qrlIncmCI4", "HOUSE_TAX"},
                                                {"向金融機構借款購屋而出租之利息", "qrlIncmCI5", "INSTEREST"},
                                                {"財產保險費", "qrlIncmCI6", "INSURANCE"},
                                                {"其他", "qrlIncmCI7", "OTHER"},
                                                {"合計：", "qrlIncmCITot", nullptr}};
    TQRBand& band = AddListSection("QRSubDetail11", 6 + 12 + RowHeight, dm_.mpRentDeductTemp);
    band.AddLabel("QRLabel44", {0, 0.5, PageWidth, 5}, Ming(9, true), "＊租賃收入必要損耗及費用明細");
    // Eight equal columns of 190 / 8 = 23.75 each; a further expense entry narrows them all.
    const double width = PageWidth / double(expenses.size());
    TCellRow captions(band, 6, 12, Ming(8));
    TCellRow values(band, 18, RowHeight, Ming(8));
    std::vector<TQRLabel*> figures;
    for (const TExpense& expense : expenses) {
        captions.Cell(std::string(), width, expense.caption);
        figures.push_back(&values.AmountCell(expense.item, width));
    }
    band.BeforePrint = [this, figures](TQRBand&, bool& printBand) {
        // Whether the band prints depends on mpRentDeductTemp, but the figures are summed from
        // mpIncom. Without records there the handler returns early and leaves the labels as they
        // were.
        printBand = dm_.mpRentDeductTemp.GetRecordCount() > 0;
        if (!printBand)
            return;
        std::vector<Currency> sums(expenses.size());
        TMemoryParsing& incom = dm_.mpIncom;
        // The loop below moves the current record of mpIncom, the table the income rows are
        // printed from, so the keeper is created before the first MoveTo and lives until the
        // handler ends.
        TKeepRecNo keep(incom);
        for (int i = 0; i < incom.GetRecordCount(); ++i) {
            incom.MoveTo(i);
            // Rental income is kind 5, item 2. The item is compared as a number, so "2" and "02"
            // both count. Items E/6, though marked like these in the income list, are not summed
            // here.
            if (TrimmedField(incom, "INCM_CODE0") != "5" ||
                TextToIntDef0(TrimmedField(incom, "INCM_CODE1")) != 2)
                continue;
            // The bound leaves out the last entry. Each value goes to its own column and to the
            // total: 1000 under DEPR and 500 under REPAIR give 1000, 500 and a total of 1500.
            for (size_t f = 0; f + 1 < expenses.size(); ++f) {
                const Currency value = FieldAmount(incom, expenses[f].field);
                // Rounding follows every addition, not just the end, and the total is built from
                // the values themselves in the same way.
                sums[f] = RoundCurrEven(sums[f] + value);
                sums.back() = RoundCurrEven(sums.back() + value);
            }
        }
        // This loop does include the last entry, as the total has been gathered in the same
        // vector.
        for (size_t f = 0; f < expenses.size(); ++f)
            SetText(figures[f], FormatAmountPlain(sums[f]));
    };
}

// ---- investment and house-repurchase credits, mainland credit ----

void TQRRpt2Dbak::AddInvestmentBands() {
    // The six text columns take 110 and the four amount columns 80, together the page width of
    // 190. The totals row below relies on that 110.
    const std::vector<std::pair<const char*, double>> columns{
        {"抵減 順序", 10},    {"原始認股或 應募人姓名", 26}, {"發行公 司名稱", 22}, {"發行公司 統一編號", 18},
        {"核准文號", 20},     {"抵減起 始年度", 14},         {"可抵減稅額", 20},    {"往年已抵減稅額", 20},
        {"尚未抵減稅額", 20}, {"本年抵減稅額", 20}};
    TMemoryParsing& invest = dm_.mpInvest;
    TQRBand& head = AddListSection("QRSubDetail12", 7 + 10, invest);
    AddHeading(head, "QRLabel45", 0, "★投資抵減明細：");
    TCellRow captions(head, 7, 10, Ming(8));
    AddCaptions(captions, columns);

    // The row is built in three groups, order and person, four texts, then four amounts, because
    // cells are placed in the order they are created and text and amount cells need separate
    // calls.
    AddRowBand("QRSubDetail8", RowHeight, invest, [this, columns, &invest](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, RowHeight, Ming(8));
        TQRLabel* order = &row.Cell("qrlInvest1", columns[0].second);
        TQRImage* person = &row.Picture("qrlmgInvest2", columns[1].second);
        const auto texts = AddNamedCells(row,
                                         {{"qrlInvest3", columns[2].second},
                                          {"qrlInvest4", columns[3].second},
                                          {"qrlInvest5", columns[4].second},
                                          {"qrlInvest6", columns[5].second}},
                                         false);
        const auto amounts = AddNamedCells(row,
                                           {{"qrlInvest7", columns[6].second},
                                            {"qrlInvest8", columns[7].second},
                                            {"qrlInvest9", columns[8].second},
                                            {"qrlInvest10", columns[9].second}},
                                           true);
        return [this, &invest, order, person, texts, amounts] {
            // RowIndex counts from zero, so the first record is numbered 1.
            SetText(order, std::to_string(RowIndex + 1));
            const std::string idn = invest.GetFieldAsString("IDN");
            DrawPersonName(dm_, idn, PersonName(idn), *person, Ming(8));
            // The field names stand in the order of the cells in texts; the two lists must be
            // changed together. The same holds for the amount fields below.
            const char* textFields[] = {"CO", "BAN", "DOCU_NO", "GET_DATE"};
            for (size_t i = 0; i < texts.size(); ++i)
                SetText(texts[i], FieldUtf8(invest, textFields[i]));
            const char* amountFields[] = {"T_CTX", "PREV_CTX", "UN_CTX", "ZSY_CTX"};
            // Nothing lessens a total here, so each amount is added as stored. The slots are the
            // ones the income rows used, which is why that section resets them after its totals.
            for (size_t i = 0; i < amounts.size(); ++i)
                SetText(amounts[i],
                        Amount(Summed(FieldAmount(invest, amountFields[i]), false, ColumnTotal[i])));
        };
    });

    TQRBand& totals = AddListSection("QRSubDetail10", RowHeight, invest);
    TCellRow sums(totals, 0, RowHeight, Ming(8));
    // 110 is the sum of the first six column widths, 10 + 26 + 22 + 18 + 20 + 14, which puts the
    // figures under their amount columns.
    sums.Cell(std::string(), 110, TotalCaption);
    const auto figures = AddNamedCells(
        sums, {{"QRLabel46", 20}, {"QRLabel47", 20}, {"QRLabel48", 20}, {"QRLabel49", 20}}, true);
    // The figures are the sums the rows left in ColumnTotal. Without investment records the band
    // is left out.
    totals.BeforePrint = [this, &invest, figures](TQRBand&, bool& printBand) {
        printBand = invest.GetRecordCount() > 0;
        for (size_t i = 0; i < figures.size(); ++i)
            SetText(figures[i], Amount(ColumnTotal[i]));
    };
    totals.AfterPrint = [this](TQRBand&, bool) { ResetListing(); };
}

void TQRRpt2Dbak::AddRehouseBands() {
    // The eight widths add up to 190. Positions 2, 5 and 7 are amounts, and the row layout and the
    // fill below address the columns by these numbers.
    const std::vector<std::pair<const char*, double>> columns{
        {"重購房 屋完成 移轉登 記日", 16}, {"重購房屋坐落地 址及稅籍編號", 34}, {"重購價格", 20},
        {"出售房 屋完成 移轉登 記日", 16}, {"出售房屋坐落地 址及稅籍編號", 34}, {"出售價格", 20},
        {"出售年度戶籍所在地", 30},        {"重購自用住 宅扣抵稅額", 20}};
    TMemoryParsing& rehouse = dm_.mpRehouse;
    TQRBand& head = AddListSection("QRSubDetail17", 7 + 16, rehouse);
    AddHeading(head, "QRLabel50", 0, "★重購自用住宅扣抵稅額明細：");
    TCellRow captions(head, 7, 16, Ming(8));
    AddCaptions(captions, columns);
    // The handler both suppresses the heading when there are no records and restarts the row
    // count. This section has no totals row, so no column sums are involved.
    head.BeforePrint = [this, &rehouse](TQRBand&, bool& printBand) {
        printBand = rehouse.GetRecordCount() > 0;
        RowIndex = 0;
    };

    // Rows are twice the usual height, as the addresses are wrapped at 20 display columns and the
    // columns are narrow.
    AddRowBand("QRSubDetail15", 2 * RowHeight, rehouse, [this, columns, &rehouse](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, 2 * RowHeight, Ming(8));
        std::vector<TQRLabel*> cells;
        const char* names[] = {"qrlhouse1", "qrlhouse2", "qrlhouse3", "qrlhouse4",
                               "qrlhouse5", "qrlhouse6", "qrlhouse7", "qrlhouse8"};
        for (size_t i = 0; i < columns.size(); ++i) {
            const bool amount = i == 2 || i == 5 || i == 7;
            cells.push_back(&row.Cell(names[i], columns[i].second, {}, amount));
        }
        return [&rehouse, cells] {
            // SplitROCDate works on the record's CP950 text, so its result is converted before it
            // reaches the label. Wrapped, used for the addresses, already returns UTF-8 and needs
            // no conversion.
            SetText(cells[0], Cp950ToUtf8(SplitROCDate(TrimmedField(rehouse, "REBUY_YR"))));
            SetText(cells[1], Wrapped(TrimmedField(rehouse, "REBUY_LOSN"), 20));
            SetText(cells[2], Amount(FieldAmount(rehouse, "REBUY_PRICE")));
            SetText(cells[3], Cp950ToUtf8(SplitROCDate(TrimmedField(rehouse, "SALE_YR"))));
            SetText(cells[4], Wrapped(TrimmedField(rehouse, "SALE_LOS"), 20));
            SetText(cells[5], Amount(FieldAmount(rehouse, "SALE_PRICE")));
            SetText(cells[6], Wrapped(TrimmedField(rehouse, "SALE_ADDR"), 20));
            SetText(cells[7], Amount(FieldAmount(rehouse, "AMT")));
        };
    });
}

void TQRRpt2Dbak::AddMainlandBand() {
    // The field name serves twice: with "lbl" before it as the cell's name, for example
    // lblMainland_A, and unchanged as the field read at printing.
    const std::vector<std::pair<const char*, const char*>> columns{
        {"大陸地區來源 所得總額", "Mainland_A"},           {"含大陸地區來源 所得之應納稅額", "Mainland_B"},
        {"不含大陸地區來源 所得之應納稅額", "Mainland_C"}, {"大陸地區來源所得之 應納稅額", "Mainland_D"},
        {"在大陸地區已繳納 所得稅額", "Mainland_E"},       {"大陸地區已納所 得稅可扣抵稅額", "Mainland_F"}};
    // The band is 23 high: 7 for the heading, 10 for the captions and 6 for the figures, which
    // start at 17.
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail16", 7 + 10 + RowHeight);
    AddHeading(band, "QRLabel51", 0, "★大陸地區已納所得稅可扣抵稅額明細：");
    const double width = PageWidth / double(columns.size());
    TCellRow captions(band, 7, 10, Ming(8));
    TCellRow values(band, 17, RowHeight, Ming(8));
    std::vector<TQRLabel*> figures;
    for (const auto& [caption, field] : columns) {
        captions.Cell(std::string(), width, caption);
        figures.push_back(&values.AmountCell(std::string("lbl") + field, width));
    }
    band.BeforePrint = [this, columns, figures](TQRBand&, bool& printBand) {
        TMemoryParsing& mainland = dm_.mpMainland;
        // The tax in Mainland_D decides: zero or a negative amount keeps the band off the page,
        // whatever the other five fields hold.
        printBand = FieldAmount(mainland, "Mainland_D") > Currency();
        for (size_t i = 0; i < columns.size(); ++i)
            SetText(figures[i], Amount(FieldAmount(mainland, columns[i].second)));
    };
}

// ---- basic tax ----

void TQRRpt2Dbak::AddBasicTaxBands() {
    // The four text columns take 94, the three amounts 66 and the remark 30, together 190; the
    // totals row repeats these numbers.
    const std::vector<std::pair<const char*, double>> columns{
        {"所得人姓名", 22}, {"所得項目", 26},       {"類別", 28},   {"統一編號", 18},
        {"收入總額", 22},   {"必要費用及成本", 22}, {"所得額", 22}, {"備註", 30}};
    TQRBand& head = AddBand(TQRBandType::SubDetail, "QRSubDetail7", 7 + 10);
    AddHeading(head, "QRLabel52", 0, "★基本稅額申報內容");
    TCellRow captions(head, 7, 10, Ming(8));
    AddCaptions(captions, columns);
    // The listing is reset before its first row, since the rows add to the ColumnTotal slots that
    // the other sections use too.
    head.BeforePrint = [this](TQRBand&, bool&) { ResetListing(); };

    TMemoryParsing& items = dm_.mpBasicImcom;
    AddRowBand("QRSubDetail18", RowHeight, items, [this, columns, &items](TQRBand& band) -> TRowFill {
        TCellRow row(band, 0, RowHeight, Ming(8));
        TQRImage* earner = &row.Picture("qrlmgIncmBack1", columns[0].second);
        const auto texts = AddNamedCells(row,
                                         {{"qrlIncmBack2", columns[1].second},
                                          {"qrlIncmBack3", columns[2].second},
                                          {"qrlIncmBack8", columns[3].second}},
                                         false);
        const auto amounts = AddNamedCells(row,
                                           {{"qrlIncmBack4", columns[4].second},
                                            {"qrlIncmBack5", columns[5].second},
                                            {"qrlIncmBack6", columns[6].second}},
                                           true);
        TQRLabel* remark = &row.Cell("qrlIncmBack7", columns[7].second);
        return [this, &items, earner, texts, amounts, remark] {
            const std::string idn = items.GetFieldAsString("IDN");
            const std::string kind = TrimmedField(items, "INCM_CODE0");
            const std::string item = TrimmedField(items, "INCM_CODE1");
            DrawPersonName(dm_, idn, PersonName(idn), *earner, Ming(8));
            // The names come from the code tables of the basic tax, not those of the income
            // section: the first by kind alone, the second by kind and item.
            SetText(texts[0], Wrapped(LookupField(dm_.mpCodeBasicIncom0, {"KIND"}, {kind}, "NAME"), 18));
            SetText(texts[1],
                    Wrapped(LookupField(dm_.mpCodeBasicIncom1, {"KIND", "ID"}, {kind, item}, "NAME"), 18));
            SetText(texts[2], FieldUtf8(items, "BAN"));
            SetText(amounts[0],
                    FormatAmountComma(Summed(FieldAmount(items, "RVNU_AMT"), false, ColumnTotal[0])));
            SetText(amounts[1], FormatAmountComma(Summed(FieldAmount(items, "COST"), false, ColumnTotal[1])));
            // Every item of kind 5 is negated, whatever its item code: a stored 1000 prints as
            // -1000.
            SetText(amounts[2],
                    FormatAmountComma(Summed(FieldAmount(items, "INCM_AMT"), kind == "5", ColumnTotal[2])));
            // What the memo means depends on the kind. For kind 2 it is a code, where a value
            // other than 1 or 2 prints nothing; for kind 4 it is a date; for the rest it is free
            // text.
            const std::string memo = TrimmedField(items, "MEMO");
            std::string text;
            if (kind == "2")
                text = memo == "1" ? "個別辨認法" : memo == "2" ? "加權平均法" : "";
            else if (kind == "4")
                text = memo.size() >= 7
                           ? memo.substr(0, 3) + "年" + memo.substr(3, 2) + "月" + memo.substr(5, 2) + "日"
                           : Cp950ToUtf8(memo);
            else
                text = Wrapped(memo, 14);
            SetText(remark, text);
        };
    });

    TQRBand& totals = AddBand(TQRBandType::SubDetail, "QRSubDetail19", RowHeight);
    TCellRow sums(totals, 0, RowHeight, Ming(8));
    sums.Cell(std::string(), 94, TotalCaption);
    const auto figures =
        AddNamedCells(sums, {{"qrlIncmBackT4", 22}, {"qrlIncmBackT5", 22}, {"qrlIncmBackT6", 22}}, true);
    TQRLabel* note = &sums.Cell("qrlIncmBackT7", 30);
    // The band prints with or without records. With none, the figures are blank and the note says
    // so; otherwise the note is blank.
    totals.BeforePrint = [this, figures, note](TQRBand&, bool&) {
        const bool any = dm_.mpBasicImcom.GetRecordCount() > 0;
        SetText(figures[0], any ? FormatAmountComma(ColumnTotal[0]) : "");
        SetText(figures[1], any ? FormatAmountComma(ColumnTotal[1]) : "");
        // The third total is BASE_INCOM less t4 of the computation, not the sum of the rows above
        // it.
        SetText(figures[2], any ? FormatAmountComma(FieldAmount(dm_.mpBasicImcomTot, "BASE_INCOM") -
                                                    FieldAmount(dm_.mpTestCalc, "t4"))
                                : "");
        SetText(note, any ? "" : "無申報資料");
    };
    totals.AfterPrint = [this](TQRBand&, bool) { RowIndex = 0; };
}
