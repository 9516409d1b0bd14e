/*
 * Prints the downloaded income records as a list with totals, for a whole household or one member.
 * The bands run in the order the constructor adds them: notice, identity, persons (household
 * only), column headings, income rows, totals. Persons and income rows share RowIndex, so the band
 * before each of them sets it back to zero. The headings also trigger StartRows, which clears the
 * sums and sorts the records; the rows then add to the sums, and the totals band reads them last.
 */
#include "printing/QRRptDownload.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/DataParsing.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <set>

namespace {

constexpr double PageWidth = 190.0;

const char* const IncomeNotes[] = {
    "說明：",
    "一、本清單所列之所得資料，係各扣繳單位及營利事業依規定向稽徵機關申報之105年度各類所得扣繳暨免扣繳憑單、"
    "股利憑單等資料，包括薪資、利息、股利、租賃、權利金、執行業務、競技競賽及機會中獎獎金、退職所得及其他所得。",
    "二、本清單僅供申報參考，未列示於本清單之所得，仍應由納稅義務人依所得稅法規定自行申報。",
    "三、所得人之身分證統一編號如有重號者，僅提供姓名相符之所得資料。",
};

// The order is that of ColumnX and ColumnW, which are indexed with the same number; a new column
// needs an entry in all three.
const char* const IncomeHeadings[][2] = {
    {"QRLabel20", "所得類別"}, {"QRLabel21", "格式"},       {"QRLabel22", "所得人身分證號、姓名"},
    {"QRLabel23", "扣繳單位統一編號、名稱"},                   {"QRLabel24", "給付總額"},
    {"QRLabel25", "扣繳稅額"}, {"QRLabel26", "可扣抵稅額"}, {"QRLabel27", "註記"},
};
// Left edge and width of each column, in millimetres.
constexpr double ColumnX[] = {0, 14, 24, 70, 122, 141, 160, 181};
// The columns adjoin, as in 122 + 19 = 141, except for a 2 mm gap before the last: 160 + 19 = 179,
// but it starts at 181. That one ends at 181 + 9 = 190, the page width.
constexpr double ColumnW[] = {14, 10, 46, 52, 19, 19, 19, 9};

std::string Amount(Currency value) { return FormatAmount(value); }

} // namespace

TQRIncomeList::TQRIncomeList(TdmZVRMain& dm, bool household)
    : TQRReferenceList(dm, IncomeListTitle), household_(household) {
    AddNoticeBand();
    if (household_) {
        // An alias, not a second counter: the persons band steps through the same RowIndex that
        // the income rows use later.
        int& persons = RowIndex;
        AddPersonsBand("QRSubDetail3", persons);
    }
    AddHeadingBand();
    AddIncomeRows();
    AddTotalsBand();
}

void TQRIncomeList::AddNoticeBand() {
    TQRBand& band = AddBand(TQRBandType::Detail, "QRBand1", 10);
    band.AddLabel("QRLabel9", {0, 0, 40, 6}, ListFont(11, true), "請注意！");
    auto& warning = band.AddLabel("QRLabel10", {0, 6, PageWidth, 5}, ListFont(9),
                                  "您所查詢之所得資料，僅供申報時參考，其他應申報之所得仍須自行申報。");
    warning.WordWrap = true;
    auto& notes = band.Add<TQRMemo>("QRMemo1", QRectF(0, 12, PageWidth - 6, 5), ListFont(9));
    notes.Lines.assign(std::begin(IncomeNotes), std::end(IncomeNotes));
    // The memo grows; the identity lines and the persons heading follow in a band of their own.
    TQRBand& identity = AddBand(TQRBandType::SubDetail, "QRSubDetail2", 12);
    // Both texts are obtained at print time. A household list names the filer from mpBasic, a
    // member list the person of the current download.
    AddIdentityLines(
        identity, 1,
        [this] { return household_ ? FieldUtf8(dm_.mpBasic, "IDN") : DownloadPersonIDN; },
        [this] { return household_ ? HouseholdMethodText(LoginMode) : MemberMethodText(DepDownloadMethod); });
    if (household_)
        identity.AddLabel("QRLabel16", {0, 7, 80, 5}, ListFont(9), "（所得人身分證號、姓名）");
    // Lets the persons band that may follow start at its first record.
    identity.AfterPrint = [this](TQRBand&, bool) { RowIndex = 0; };
}

void TQRIncomeList::AddHeadingBand() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail4", 10);
    band.Add<TQRShape>("QRShape2", QRectF(0, 1, PageWidth, 0), TQRShape::HorLine);
    for (size_t i = 0; i < std::size(IncomeHeadings); ++i) {
        auto& label = band.AddLabel(IncomeHeadings[i][0], {ColumnX[i], 2, ColumnW[i], 8}, ListFont(8, true),
                                    IncomeHeadings[i][1]);
        label.WordWrap = true;
        // Columns 4 to 6 hold the three amounts, so their headings are right-aligned like the
        // cells below.
        label.Alignment = i >= 4 && i < 7 ? Qt::AlignRight : Qt::AlignLeft;
    }
    band.Add<TQRShape>("QRShape3", QRectF(0, 9.8, PageWidth, 0), TQRShape::HorLine);
    // This is the point between the last person and the first income row, where the shared index
    // and the sums can be reset without disturbing either band.
    band.AfterPrint = [this](TQRBand&, bool) { StartRows(); };
}

void TQRIncomeList::StartRows() {
    RowIndex = 0;
    // The rows add to these sums on each pass. Without the reset a second pass would turn a total
    // of 500,000 into 1,000,000.
    Sum7 = Sum8 = Sum9 = Currency();
    // Placeholders go in before the sort so that they land at their person's rank and not at the
    // end.
    if (household_)
        AppendNoIncomeRecords();
    dm_.mpIncomRpt.SetSortFields("RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");
    dm_.mpIncomRpt.Sort();
    if (dm_.mpIncomRpt.GetRecordCount() > 0)
        dm_.mpIncomRpt.First();
}

// Gives each person without income a record of their own. With persons P, Q and R and income for P
// alone, Q and R are appended. They stay in mpIncomRpt, so a later pass over the same records
// finds all three among the earners and appends nothing.
void TQRIncomeList::AppendNoIncomeRecords() {
    TMemoryParsing& income = dm_.mpIncomRpt;
    std::set<std::string> earners;
    for (int i = 0; i < income.GetRecordCount(); ++i) {
        income.MoveTo(i);
        earners.insert(FieldText(income, "IDN"));
    }
    TMemoryParsing& persons = dm_.mpAllDepnts;
    TKeepRecNo keep(persons);
    for (int i = 0; i < persons.GetRecordCount(); ++i) {
        persons.MoveTo(i);
        const std::string idn = FieldText(persons, "IDN");
        if (earners.count(idn))
            continue;
        const std::string name = FieldText(persons, "NM");
        const std::string rank = GetPersonRank(dm_, idn);
        income.Append();
        income.FieldByName("IDN").SetAsString(idn);
        income.FieldByName("NAME").SetAsString(name);
        // The record keeps CP950 text. AddIncomeRows recognises the placeholder by converting it
        // back and comparing it with NoIncomeText, so both places must use the same constant.
        income.FieldByName("LOSN").SetAsString(Utf8ToCp950(NoIncomeText));
        income.FieldByName("RANK").SetAsString(rank);
        income.Post();
        // A person listed twice in mpAllDepnts still gets one placeholder.
        earners.insert(idn);
    }
}

void TQRIncomeList::AddIncomeRows() {
    TMemoryParsing& income = dm_.mpIncomRpt;
    TQRBand& band = AddRowBand("QRSubDetail1", 5.5, income, RowIndex);
    TQRLabel& code0 = Cell(band, "QRDBText2", ColumnX[0], ColumnW[0]);
    TQRLabel& code1 = Cell(band, "QRDBText3", ColumnX[1], ColumnW[1]);
    // The identity number and name share one heading column, 20 + 26 = 46 mm, and the payer's
    // number and name the next, 16 + 36 = 52 mm.
    TQRLabel& idn = Cell(band, "QRDBText4", ColumnX[2], 20);
    TQRImage& name = NameCell(band, "ImgNM1", ColumnX[2] + 20, 26);
    TQRLabel& ban = Cell(band, "QRDBText5", ColumnX[3], 16);
    TQRLabel& losn = Cell(band, "QRDBText6", ColumnX[3] + 16, 36);
    TQRLabel& paid = Cell(band, "QRDBText7", ColumnX[4], ColumnW[4], 5, Qt::AlignRight);
    TQRLabel& withheld = Cell(band, "QRDBText8", ColumnX[5], ColumnW[5], 5, Qt::AlignRight);
    TQRLabel& creditable = Cell(band, "QRDBText9", ColumnX[6], ColumnW[6], 5, Qt::AlignRight);
    TQRLabel& flag = Cell(band, "QRDBText10", ColumnX[7], ColumnW[7]);
    FillRows(band, income, RowIndex, [&, this](bool&) {
        const std::string id = TrimmedField(income, "IDN");
        const std::string own = TrimmedField(income, "NAME");
        const std::string losnText = TrimmedField(income, "LOSN");
        idn.Caption = Cp950ToUtf8(id);
        DrawName(name, id, &own);
        // The blanks are inserted while the text is still CP950; the conversion for display comes
        // afterwards.
        losn.Caption = Cp950ToUtf8(InsertWrapBlanks(losnText, 36));
        // Tested for household lists alone, since StartRows appends placeholders just for them.
        const bool placeholder = household_ && Cp950ToUtf8(losnText) == NoIncomeText;
        // The same labels serve each row, so without this a placeholder row would show the amounts
        // of the row before it.
        for (TQRLabel* cell : {&code0, &code1, &ban, &paid, &withheld, &creditable, &flag})
            cell->Caption.clear();
        // The person and the no-income text are already set; leaving here keeps the other cells
        // blank and the sums untouched.
        if (placeholder)
            return;
        code0.Caption = FieldUtf8(income, "INCM_CODE0");
        code1.Caption = FieldUtf8(income, "INCM_CODE1");
        ban.Caption = FieldUtf8(income, "BAN");
        const Currency amounts[] = {FieldAmount(income, "INCM_AMT"), FieldAmount(income, "WH_TAX1"),
                                    FieldAmount(income, "WH_TAX2")};
        paid.Caption = Amount(amounts[0]);
        withheld.Caption = Amount(amounts[1]);
        creditable.Caption = Amount(amounts[2]);
        flag.Caption = FieldUtf8(income, "FLAG");
        // Totals grow as rows print: 300,000 and then 200,000 leave 500,000 in Sum7. The totals
        // band therefore has to come after the rows.
        Sum7 += amounts[0];
        Sum8 += amounts[1];
        Sum9 += amounts[2];
    });
}

void TQRIncomeList::AddTotalsBand() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail5", 12);
    band.Add<TQRShape>("QRShape4", QRectF(0, 0.5, PageWidth, 0), TQRShape::HorLine);
    band.AddLabel("QRLabel28", {ColumnX[3], 1.5, 50, 5}, ListFont(9, true), "合計").Alignment = Qt::AlignRight;
    const std::pair<const char*, Currency TQRIncomeList::*> sums[] = {
        {"qrlSum7", &TQRIncomeList::Sum7}, {"qrlSum8", &TQRIncomeList::Sum8}, {"qrlSum9", &TQRIncomeList::Sum9}};
    for (size_t i = 0; i < std::size(sums); ++i) {
        auto& label = band.AddLabel(sums[i].first, {ColumnX[4 + i], 1.5, ColumnW[4 + i], 5}, ListFont(8, true));
        label.Alignment = Qt::AlignRight;
        // Captures which member to read, not its value, because the sums are still unfilled when
        // the band is built. The member pointer is copied since the local array does not outlive
        // this method.
        label.OnPrint = [this, member = sums[i].second](TQRLabel&, std::string& value) {
            value = Amount(this->*member);
        };
    }
    band.AddLabel("QRLabel29", {0, 7, PageWidth, 5}, ListFont(9), "以下空白").Alignment = Qt::AlignHCenter;
}
