/*
 * Builds the printed list of tax deductions, for a household or for one downloaded person, from
 * bands whose handlers read the record sets while the pages print. The constructor only lays out
 * the bands. Counters, totals and subtotal states are members shared by the handlers, so nothing
 * is summed until rows print. The notice band clears that state, headings rewind the row counters,
 * and row handlers refill one reused set of cells and add to section totals, which a later heading
 * prints. The order of the sections therefore matters. A separate function deletes the household's
 * placeholder records from their sets.
 */
#include "printing/QRRptDownload2.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/DataParsing.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

// Full width of the list in band coordinates. The columns of a section are laid out to end at or
// before it, for instance the insurance payee at 124 with width 66, which ends at 190.
constexpr double PageWidth = 190.0;
// The disability section prints this fixed amount for a found record; the record's own AMT field
// is only tested for the placeholder text there.
const Currency DisabilityAmount = Currency::FromUnits(128000);

// Indexes into counters_, which has eight elements, so a further entry here needs a larger array
// in the header. Each value is the number of the next record its band will print.
enum TCounter { cPersons, cInsure, cDeb, cEdu, cDonate, cMedici, cDisast, cDisabl };

// Each string becomes one line of the notice memo. The third note is two adjacent literals that
// the compiler joins, so a comma between them would split it into two lines.
const char* const DeductionNotes[] = {
    "說明：",
    "一、本清單之扣除額資料，係各資料提供單位依規定提供稽徵機關之105年度資料，資料截止日以資料提供單位提供之日為準。",
    "二、清單所列扣除額資料，經核對與申報金額相符且合於所得稅法規定者，申報時可免檢附相關收據或單據；"
    "金額不符或清單未列示者，應檢附相關證明文件。",
    "三、所得人之身分證統一編號如有重號者，僅提供姓名相符之資料。",
    "四、受扶養親屬或配偶不同意提供扣除額資料者，本清單不列示其資料。",
};

std::string Amount(Currency value) { return FormatAmount(value); }
// A field that does not hold an amount counts as zero, so a placeholder record can pass through
// the sums without a special case.
Currency AmountOf(TMemoryParsing& set) { return StrToAmountDef(TrimmedField(set, "AMT"), Currency()); }
// Record fields are kept in code page 950 while captions are UTF-8, so text is converted on its
// way to a label.
std::string Text(TMemoryParsing& set, const char* field) { return Cp950ToUtf8(TrimmedField(set, field)); }

// A type other than these three gives an empty text, which leaves the kind cell blank while the
// donation still prints and counts in the totals.
std::string DonationKind(std::string_view type) {
    if (type == "3")
        return "對機關或團體之捐贈(捐贈現金)";
    if (type == "4")
        return "依政治獻金法對擬參選人之捐贈";
    if (type == "9")
        return "對政府除土地外之捐贈(捐贈現金)";
    return {};
}

} // namespace

// Must run before a row is filled, because the same labels and images serve each record of the
// band. A handler that returns early for a placeholder would otherwise show the amount of the row
// before. Each cell has a null in one of the two vectors, hence the tests.
void TQRDeductionList::TRowCells::Clear() {
    for (TQRLabel* label : labels)
        if (label)
            label->Caption.clear();
    for (TQRImage* image : names)
        if (image)
            image->Clear();
}

TQRDeductionList::TQRDeductionList(TdmZVRMain& dm, bool household)
    : TQRReferenceList(dm, DeductionListTitle), household_(household) {
    // The initializers are positional and must follow the field order of TSets. All seven pointers
    // have the same type, so two swapped sets would compile and print under the wrong headings.
    if (household_)
        sets_ = {&dm.mpInsure, &dm.mpDeb, &dm.mpEdu, &dm.mpDonate, &dm.mpMedici, &dm.mpDisast, &dm.mpDisabl};
    else
        sets_ = {&dm.mpInsure1, &dm.mpDeb1,    &dm.mpEdu1,   &dm.mpDonate1,
                 &dm.mpMedici1, &dm.mpDisast1, &dm.mpDisabl1};
    AddNoticeBand();
    // Only the household list names its persons; the list of one person goes from the identity
    // lines straight to the insurance rows.
    if (household_)
        AddPersonsBand("QRSubDetail1", counters_[cPersons]);
    AddInsurance();
    AddHomeLoans();
    AddTuition();
    AddDonations();
    AddMedical();
    AddDisasters();
    AddDisability();
    AddClosingBands();
}

// Called before the notice band prints, so that printing the same list object again starts from
// nothing. Without it a donation total of 150 would show as 300 on the second pass, and a started
// or lastDue flag left over from a pass that stopped midway would add a stray subtotal row.
void TQRDeductionList::ResetAll() {
    counters_.fill(0);
    HealthInsuranceTotal = OtherInsuranceTotal = DonationTotal = MedicalTotal = DisasterTotal = Currency();
    donations_ = {};
    medical_ = {};
}

// The field is converted first because NoDataText is a UTF-8 literal. The whole trimmed field has
// to match, so a longer text that merely contains it is an ordinary record.
bool TQRDeductionList::IsPlaceholder(TMemoryParsing& set, const char* field) {
    return Cp950ToUtf8(TrimmedField(set, field)) == NoDataText;
}

// Stacks the caption, a rule, the column headings and a second rule downwards from top. The last
// rule lies at top + 14.3, so the band needs a little more than that below top: 15 for a heading
// at 0, and 22 for one moved down to 7.
void TQRDeductionList::AddHeadingsTo(TQRBand& band, double top, const std::string& caption,
                                     const std::vector<THeadingSpec>& headings) {
    band.AddLabel("QRLabelCaption", {0, top, PageWidth, 5}, ListFont(9, true), caption).WordWrap = true;
    band.Add<TQRShape>("QRShapeTop", QRectF(0, top + 5.5, PageWidth, 0), TQRShape::HorLine);
    for (const THeadingSpec& heading : headings) {
        auto& label = band.AddLabel("QRLabelHeading", {heading.x, top + 6, heading.width, 8}, ListFont(8, true),
                                    heading.text);
        label.WordWrap = true;
    }
    band.Add<TQRShape>("QRShapeBottom", QRectF(0, top + 14.3, PageWidth, 0), TQRShape::HorLine);
}

// With a total, the band grows from 15 to 22 and its headings move down by 7 to make room for the
// line that closes the section before. The returned band lets a section with subtotals put its own
// AfterPrint handler in place.
TQRBand& TQRDeductionList::AddHeading(const std::string& name, const std::string& caption,
                                      const std::vector<THeadingSpec>& headings, int& counter,
                                      const std::optional<TTotalLine>& total) {
    TQRBand& band = AddBand(TQRBandType::SubDetail, name, total ? 22 : 15);
    if (total)
        AddTotalLine(band, total->caption, total->total, total->amountX);
    AddHeadingsTo(band, total ? 7 : 0, caption, headings);
    // Ties the section's counter to this band, since the row band below has to begin at record 0
    // after its heading.
    ResetAfter(band, counter);
    return band;
}

// Both vectors get one entry for each cell, so a cell's position in the specification is its index
// in either of them. Set may only be used on text and amount cells, as the label of a name cell is
// null; a name is drawn through names at the same index. Inserting a column shifts the indexes
// used in the section's handler.
TQRDeductionList::TRowCells TQRDeductionList::AddCells(TQRBand& band, const std::vector<TCellSpec>& cells) {
    TRowCells row;
    for (const TCellSpec& cell : cells) {
        if (cell.kind == TCellKind::Name) {
            row.labels.push_back(nullptr);
            row.names.push_back(&NameCell(band, cell.name, cell.x, cell.width));
        } else {
            row.labels.push_back(&Cell(band, cell.name, cell.x, cell.width, 5,
                                       cell.kind == TCellKind::Amount ? Qt::AlignRight : Qt::AlignLeft));
            row.names.push_back(nullptr);
        }
    }
    return row;
}

// The caption is right-aligned and ends where the amount begins: with amountX 44 it covers 14 to
// 44 and the amount 44 to 64.
void TQRDeductionList::AddTotalLine(TQRBand& band, const std::string& caption, Currency TQRDeductionList::*total,
                                    double amountX) {
    band.AddLabel("QRLabelTotal", {amountX - 30, 0.5, 30, 5}, ListFont(8, true), caption).Alignment =
        Qt::AlignRight;
    auto& amount = band.AddLabel("qrlTotal", {amountX, 0.5, 20, 5}, ListFont(8, true));
    amount.Alignment = Qt::AlignRight;
    // The total is taken through the member pointer at print time. A value read here, while the
    // bands are being built, would still be zero.
    amount.OnPrint = [this, total](TQRLabel&, std::string& value) { value = Amount(this->*total); };
}

void TQRDeductionList::AddNoticeBand() {
    TQRBand& band = AddBand(TQRBandType::Detail, "QRSubDetail3", 12);
    band.AddLabel("QRLabel9", {0, 0, 40, 6}, ListFont(11, true), "請注意!");
    band.AddLabel("QRLabel10", {0, 6, PageWidth, 5}, ListFont(9),
                  "您所查詢之扣除額資料，僅供申報時參考， 仍須符合所得稅法規定始得列報扣除。")
        .WordWrap = true;
    auto& notes = band.Add<TQRMemo>("QRMemo1", QRectF(0, 12, PageWidth - 6, 5), ListFont(9));
    notes.Lines.assign(std::begin(DeductionNotes), std::end(DeductionNotes));
    band.BeforePrint = [this](TQRBand&, bool&) { ResetAll(); };

    // The taller band of the single person's list also holds the insurance headings: they start at
    // 8 and their lower rule is at 22.3, inside the height of 28.
    TQRBand& identity = AddBand(TQRBandType::SubDetail, "QRSubDetail2", household_ ? 12 : 28);
    // The number and the method text are passed as functions, so they are evaluated when the band
    // asks for them and not when the list is constructed.
    AddIdentityLines(
        identity, 1, [this] { return household_ ? FieldUtf8(dm_.mpBasic, "IDN") : DownloadPersonIDN; },
        [this] { return household_ ? HouseholdMethodText(LoginMode) : MemberMethodText(DepDownloadMethod); });
    if (household_)
        identity.AddLabel("QRLabel16", {0, 7, 80, 5}, ListFont(9), "（所得人身分證號、姓名）");
    else
        AddHeadingsTo(identity, 8, "保險費：", InsuranceHeadings());
    // The single person's list has no heading band of its own for insurance, so its insurance
    // counter has to be rewound here. The persons band has no heading either.
    identity.AfterPrint = [this](TQRBand&, bool) {
        counters_[cPersons] = 0;
        counters_[cInsure] = 0;
    };
}

// Shared by the identity band of the single person's list and the heading band of the household's,
// so that both line up with the same insurance cells.
std::vector<TQRDeductionList::THeadingSpec> TQRDeductionList::InsuranceHeadings() {
    return {{"要保人身分證號、姓名", 0, 44},
            {"繳(計)費金額", 44, 20},
            {"被保險人/眷屬身分證號、 姓名", 66, 44},
            {"保險種類", 110, 14},
            {"收款單位名稱", 124, 66}};
}

void TQRDeductionList::AddInsurance() {
    TMemoryParsing& set = *sets_.insure;
    int& counter = counters_[cInsure];
    // For a single person these headings already stand in the identity band, and a second heading
    // band would print them twice.
    if (household_)
        AddHeading("QRSubDetail18", "保險費：", InsuranceHeadings(), counter);
    TQRBand& band = AddRowBand("QRSubDetail4", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlHolderIDN", 0, 20, TCellKind::Text},
                                      {"ImgHolder", 20, 24, TCellKind::Name},
                                      {"qrlAmt", 44, 20, TCellKind::Amount},
                                      {"qrlIDN", 66, 20, TCellKind::Text},
                                      {"ImgInsured", 86, 24, TCellKind::Name},
                                      {"qrlKind", 110, 14, TCellKind::Text},
                                      {"qrlInsureNM", 124, 66, TCellKind::Text}});
    // The handler outlives this method. It keeps its own copy of cells, whose pointers lead to the
    // band's labels and images, and a reference to the record set, which must exist as long as the
    // list prints.
    FillRows(band, set, counter, [this, &set, cells](bool&) mutable {
        cells.Clear();
        const std::string holder = TrimmedField(set, "Holder_IDN");
        cells.Set(0, Cp950ToUtf8(holder));
        DrawName(*cells.names[1], holder, nullptr);
        // The wrap blanks go in before the conversion, so the limit of 60 applies to the code page
        // 950 text, where a Chinese character takes two bytes, and not to UTF-8, where it takes
        // three.
        cells.Set(6, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "INSURE_NM"), 60)));
        // The payee cell already shows the placeholder text at this point. Returning here leaves
        // the amount, insured person and kind blank and keeps the record out of both insurance
        // totals.
        if (IsPlaceholder(set, "INSURE_NM"))
            return;
        const Currency amount = AmountOf(set);
        cells.Set(2, Amount(amount));
        const std::string insured = TrimmedField(set, "IDN");
        const std::string insuredName = TrimmedField(set, "NAME");
        cells.Set(3, Cp950ToUtf8(insured));
        DrawName(*cells.names[4], insured, &insuredName);
        // A type other than 1 or 2 prints its amount with a blank kind and enters neither total.
        const std::string type = TrimmedField(set, "INSURE_TP");
        if (type == "1") {
            cells.Set(5, "健保");
            HealthInsuranceTotal += amount;
        } else if (type == "2") {
            cells.Set(5, "非健保");
            OtherInsuranceTotal += amount;
        }
    });
}

// The heading closes the insurance section with the health insurance total. The loans themselves
// are not summed, which is why the tuition heading has no total line.
void TQRDeductionList::AddHomeLoans() {
    TMemoryParsing& set = *sets_.deb;
    int& counter = counters_[cDeb];
    AddHeading("QRSubDetail5", "購屋借款利息：",
                                  {{"借款人身分證號、姓名", 0, 38},
                                   {"實際繳息金額", 38, 16},
                                   {"貸款銀行", 54, 26},
                                   {"貸款帳號", 80, 24},
                                   {"房屋所有權人身分證號、姓名", 104, 36},
                                   {"房屋所有權取得日", 140, 12},
                                   {"房屋坐落地址", 152, 38}},
                                  counter,
                                  TTotalLine{household_ ? "健保費合計" : "健保合計",
                                             &TQRDeductionList::HealthInsuranceTotal, 44});
    TQRBand& band = AddRowBand("QRSubDetail6", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlDebtorIDN", 0, 18, TCellKind::Text},
                                      {"ImgDebtor", 18, 20, TCellKind::Name},
                                      {"qrlAmt", 38, 16, TCellKind::Amount},
                                      {"qrlBank", 54, 26, TCellKind::Text},
                                      {"qrlAccount", 80, 24, TCellKind::Text},
                                      {"qrlHolderIDN", 104, 18, TCellKind::Text},
                                      {"ImgHolder", 122, 18, TCellKind::Name},
                                      {"qrlDate", 140, 12, TCellKind::Text},
                                      {"qrlAddress", 152, 38, TCellKind::Text}});
    FillRows(band, set, counter, [this, &set, cells](bool&) mutable {
        cells.Clear();
        const std::string debtor = TrimmedField(set, "DEBTOR_IDN");
        cells.Set(0, Cp950ToUtf8(debtor));
        DrawName(*cells.names[1], debtor, nullptr);
        cells.Set(8, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "ADDRESS"), 34)));
        // Only the household list cuts the row short here. In a single person's list the remaining
        // cells are filled from the record whatever the address says.
        if (household_ && IsPlaceholder(set, "ADDRESS"))
            return;
        cells.Set(2, Amount(AmountOf(set)));
        cells.Set(3, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "DEBT_BANK"), 24)));
        // The asterisks are appended before the wrap blanks are inserted, so they count towards
        // the limit of 22.
        cells.Set(4, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "DEBT_ACCOUNT") + "****", 22)));
        const std::string holder = TrimmedField(set, "HOLDER_IDN");
        const std::string holderName = TrimmedField(set, "HOLDER_NM");
        cells.Set(5, Cp950ToUtf8(holder));
        DrawName(*cells.names[6], holder, &holderName);
        cells.Set(7, Text(set, "DATE"));
    });
}

// Tuition amounts are printed but not summed, so the donation heading that follows carries no
// total.
void TQRDeductionList::AddTuition() {
    TMemoryParsing& set = *sets_.edu;
    int& counter = counters_[cEdu];
    AddHeading("QRSubDetail7", "教育學費特別扣除額：(下列學生如非納稅義務人申報受扶養之子女時，不可扣除)",
               {{"學生身分證號、姓名", 0, 50}, {" 繳費金額（含學雜費及宿舍費）", 50, 40}, {"學校名稱", 92, 98}},
               counter);
    TQRBand& band = AddRowBand("QRSubDetail8", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlIDN", 0, 20, TCellKind::Text},
                                      {"ImgStudent", 20, 30, TCellKind::Name},
                                      {"qrlAmt", 50, 40, TCellKind::Amount},
                                      {"qrlSchool", 92, 98, TCellKind::Text}});
    FillRows(band, set, counter, [this, &set, cells](bool&) mutable {
        cells.Clear();
        const std::string idn = TrimmedField(set, "IDN");
        cells.Set(0, Cp950ToUtf8(idn));
        DrawName(*cells.names[1], idn, nullptr);
        cells.Set(3, Text(set, "SHL_NM"));
        if (household_ && IsPlaceholder(set, "SHL_NM"))
            return;
        cells.Set(2, Amount(AmountOf(set)));
    });
}

// Prints one row for each record plus one subtotal row when the person changes and one at the end.
// Records A 100, A 50, B 30 give five rows: 100, 50, subtotal 150, 30, subtotal 30. The set must
// be grouped by person, since the order A, B, A would give A two separate subtotals. An empty set
// prints nothing. The set, counter and state are held by reference and have to outlive the band.
void TQRDeductionList::SubtotalRows(TQRBand& band, TMemoryParsing& set, int& counter, TSubtotals& state,
                                    const char* personField, TRowCells cells, size_t amountCell,
                                    std::function<void(TRowCells& cells)> fillRow) {
    // The counter alone would end the band after the last record; lastDue asks for one more
    // repetition, which prints the last person's subtotal.
    band.NeedData = [&set, &counter, &state] { return counter < set.GetRecordCount() || state.lastDue; };
    band.BeforePrint = [&set, &counter, &state, personField, cells, amountCell,
                        fillRow = std::move(fillRow)](TQRBand&, bool&) mutable {
        cells.Clear();
        auto subtotalRow = [&] {
            cells.Set(0, "個人小計");
            cells.Set(amountCell, Amount(state.subtotal));
        };
        // Has to come before MoveTo, because the counter now equals the record count and no longer
        // points to a record.
        if (state.lastDue) {
            subtotalRow();
            state.lastDue = false;
            return;
        }
        set.MoveTo(counter);
        const std::string person = TrimmedField(set, personField);
        // The first record sets the person without a subtotal row; otherwise it would differ from
        // the empty initial name and print a subtotal of zero at the top.
        if (!state.started) {
            state.started = true;
            state.person = person;
        }
        // The counter is deliberately not advanced on this path. In the example above, the third
        // call sees B at record 2, prints 150 for A, and the fourth call reads record 2 again.
        if (person != state.person) {
            // The same record prints as a row of the next person in the next repetition.
            subtotalRow();
            state.person = person;
            state.subtotal = Currency();
            return;
        }
        // Added before fillRow, which may return early for a placeholder. That person still gets a
        // subtotal row, showing zero if the record holds no amount.
        state.subtotal += AmountOf(set);
        fillRow(cells);
        if (++counter == set.GetRecordCount())
            state.lastDue = true;
    };
}

void TQRDeductionList::AddDonations() {
    TMemoryParsing& set = *sets_.donate;
    int& counter = counters_[cDonate];
    TQRBand& heading = AddHeading("QRSubDetail10", "捐贈：",
                                  {{"捐贈者身分證號、姓名", 0, 44},
                                   {"現金(捐款金額)", 44, 20},
                                   {"受捐贈者/單位統一編號", 66, 24},
                                   {"捐贈別", 90, 50},
                                   {"受捐贈者姓名/單位名稱", 140, 50}},
                                  counter);
    // This handler rewinds the counter itself besides clearing the subtotal state. The two belong
    // together: a counter at 0 with the old person still stored would begin the section with a
    // subtotal row.
    heading.AfterPrint = [this, &counter](TQRBand&, bool) {
        counter = 0;
        donations_ = {};
    };
    TQRBand& band = AddRowBand("QRSubDetail11", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlDonorIDN", 0, 20, TCellKind::Text},
                                      {"ImgDonor", 20, 24, TCellKind::Name},
                                      {"qrlAmt", 44, 20, TCellKind::Amount},
                                      {"qrlIDN", 66, 24, TCellKind::Text},
                                      {"qrlKind", 90, 50, TCellKind::Text},
                                      {"qrlName", 140, 50, TCellKind::Text}});
    // The 2 is the amount cell, where the subtotal goes, and DONATE_IDN is the field that marks a
    // change of person. Subtotals are kept by SubtotalRows, while this function adds only to the
    // total of the whole section.
    SubtotalRows(band, set, counter, donations_, "DONATE_IDN", cells, 2, [this, &set](TRowCells& row) {
        const std::string donor = TrimmedField(set, "DONATE_IDN");
        row.Set(0, Cp950ToUtf8(donor));
        DrawName(*row.names[1], donor, nullptr);
        // Here the placeholder is recognised by the recipient's name but shown in the kind cell,
        // so the name column stays blank.
        if (IsPlaceholder(set, "NAME")) {
            row.Set(4, NoDataText);
            return;
        }
        const Currency amount = AmountOf(set);
        row.Set(2, Amount(amount));
        row.Set(3, Text(set, "IDN"));
        row.Set(4, DonationKind(TrimmedField(set, "DONATE_TP")));
        row.Set(5, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "NAME"), 46)));
        DonationTotal += amount;
    });
}

void TQRDeductionList::AddMedical() {
    TMemoryParsing& set = *sets_.medici;
    int& counter = counters_[cMedici];
    // The total line belongs to the donations above; its amount starts at 44, the left edge of
    // their amount column. The medical total is printed by the disaster heading in turn.
    TQRBand& heading = AddHeading("QRSubDetail12", "醫藥及生育費（受有保險給付、退費或非屬醫療性質部分，不得扣除）：",
                                  {{"身分證號、姓名", 0, 50}, {"自付總金額", 50, 30}, {"醫療院所名稱", 82, 108}},
                                  counter, TTotalLine{"合計", &TQRDeductionList::DonationTotal, 44});
    // As with donations, the row counter and the subtotal state have to be reset together.
    heading.AfterPrint = [this, &counter](TQRBand&, bool) {
        counter = 0;
        medical_ = {};
    };
    TQRBand& band = AddRowBand("QRSubDetail13", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlIDN", 0, 20, TCellKind::Text},
                                      {"ImgPatient", 20, 30, TCellKind::Name},
                                      {"qrlAmt", 50, 30, TCellKind::Amount},
                                      {"qrlHospital", 82, 108, TCellKind::Text}});
    SubtotalRows(band, set, counter, medical_, "IDN", cells, 2, [this, &set](TRowCells& row) {
        const std::string idn = TrimmedField(set, "IDN");
        row.Set(0, Cp950ToUtf8(idn));
        DrawName(*row.names[1], idn, nullptr);
        row.Set(3, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "HSPT_NM"), 100)));
        // The hospital cell has already been filled with the placeholder text, so only the amount
        // stays blank and the section total is unchanged.
        if (IsPlaceholder(set, "HSPT_NM"))
            return;
        const Currency amount = AmountOf(set);
        row.Set(2, Amount(amount));
        MedicalTotal += amount;
    });
}

// Uses plain rows without subtotals for a person; the sum gathered in DisasterTotal appears in the
// disability heading, as medical costs appear in this one.
void TQRDeductionList::AddDisasters() {
    TMemoryParsing& set = *sets_.disast;
    int& counter = counters_[cDisast];
    AddHeading("QRSubDetail14", "災害損失（受有保險賠償或救濟金部分，不得扣除）：",
                                  {{"所有權人身分證號、姓名", 0, 44},
                                   {"核准損失金額", 44, 20},
                                   {"災害發生日期", 66, 16},
                                   {"災害原因", 82, 78},
                                   {"核定稽徵機關", 160, 30}},
                                  counter, TTotalLine{"合計", &TQRDeductionList::MedicalTotal, 50});
    TQRBand& band = AddRowBand("QRSubDetail15", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlIDN", 0, 20, TCellKind::Text},
                                      {"ImgOwner", 20, 24, TCellKind::Name},
                                      {"qrlAmt", 44, 20, TCellKind::Amount},
                                      {"qrlDate", 66, 16, TCellKind::Text},
                                      {"qrlReason", 82, 78, TCellKind::Text},
                                      {"qrlOrg", 160, 30, TCellKind::Text}});
    FillRows(band, set, counter, [this, &set, cells](bool&) mutable {
        cells.Clear();
        const std::string idn = TrimmedField(set, "IDN");
        cells.Set(0, Cp950ToUtf8(idn));
        DrawName(*cells.names[1], idn, nullptr);
        cells.Set(4, Cp950ToUtf8(InsertWrapBlanks(TrimmedField(set, "REASON"), 70)));
        if (IsPlaceholder(set, "REASON"))
            return;
        const Currency amount = AmountOf(set);
        cells.Set(2, Amount(amount));
        cells.Set(3, Text(set, "DATE"));
        cells.Set(5, Text(set, "ORG"));
        DisasterTotal += amount;
    });
}

// As the last section it keeps no total, because only the closing bands follow and they print
// none.
void TQRDeductionList::AddDisability() {
    TMemoryParsing& set = *sets_.disabl;
    int& counter = counters_[cDisabl];
    AddHeading("QRSubDetail16", "身心障礙特別扣除額：",
                                  {{"身分證號、姓名", 0, 50}, {"可扣除金額", 50, 30}, {"戶籍地縣市", 82, 40}},
                                  counter, TTotalLine{"合計", &TQRDeductionList::DisasterTotal, 44});
    TQRBand& band = AddRowBand("QRSubDetail17", 5.5, set, counter);
    TRowCells cells = AddCells(band, {{"qrlIDN", 0, 20, TCellKind::Text},
                                      {"ImgDisabled", 20, 30, TCellKind::Name},
                                      {"qrlAmt", 50, 30, TCellKind::Amount},
                                      {"qrlCounty", 82, 40, TCellKind::Text}});
    FillRows(band, set, counter, [this, &set, cells](bool&) mutable {
        cells.Clear();
        const std::string idn = TrimmedField(set, "IDN");
        cells.Set(0, Cp950ToUtf8(idn));
        DrawName(*cells.names[1], idn, nullptr);
        // The placeholder sits in the AMT field here. In the household list it is shown in the
        // amount cell instead of the fixed amount, and the county stays blank.
        if (household_ && IsPlaceholder(set, "AMT")) {
            cells.Set(2, NoDataText);
            return;
        }
        cells.Set(2, Amount(DisabilityAmount));
        // The named local lives until the handler returns, so it spans the lookup in the shared
        // address table. As an unnamed temporary it would be destroyed before the lookup ran.
        TKeepRecNo keep(dm_.mpCodeAddr0);
        // The ADD code is passed as the key in its stored encoding; only the name that is found is
        // converted for the label.
        cells.Set(3, Cp950ToUtf8(LookupField(dm_.mpCodeAddr0, {"ID"}, {TrimmedField(set, "ADD")}, "NAME")));
    });
}

void TQRDeductionList::AddClosingBands() {
    TQRBand& note = AddBand(TQRBandType::SubDetail, "QRSubDetail9", 12);
    note.Add<TQRShape>("QRShape9", QRectF(0, 0.5, PageWidth, 0), TQRShape::HorLine);
    auto& text = note.AddLabel("QRLabel60", {0, 1.5, PageWidth, 10}, ListFont(9),
                               "※查詢之資料，僅列印查有資料之部分，如於本清單各扣除額資料欄項中 　未列示者，均代表查無資料。");
    text.WordWrap = true;
    text.AutoStretch = true;
    TQRBand& date = AddBand(TQRBandType::SubDetail, "QRSubDetail19", 7);
    auto& label = date.AddLabel("QRLabel61", {0, 1, 120, 5}, ListFont(9));
    // The download time is read when the label prints, so the date shown is the value at that
    // moment and not the one at construction.
    label.OnPrint = [](TQRLabel&, std::string& value) { value = "日期：" + DownloadDateTime; };
}

// Covers only the household's sets, not those with the suffix 1. Each field must be the one its
// section tests with IsPlaceholder, such as AMT for disability; with another field the placeholder
// records would stay in the set.
void DeleteDownloadPlaceholders(TdmZVRMain& dm) {
    const std::pair<TMemoryParsing*, const char*> sets[] = {
        {&dm.mpInsure, "INSURE_NM"}, {&dm.mpDeb, "ADDRESS"},     {&dm.mpEdu, "SHL_NM"}, {&dm.mpDonate, "NAME"},
        {&dm.mpMedici, "HSPT_NM"},   {&dm.mpDisast, "REASON"}, {&dm.mpDisabl, "AMT"}};
    // Runs from the last record to the first, so that a deletion moves only records already
    // visited. Going forwards, deleting record 1 would move record 2 into its place and the next
    // step would skip it. An empty set starts at -1 and is left alone.
    for (const auto& [set, field] : sets)
        for (int i = set->GetRecordCount() - 1; i >= 0; --i) {
            set->MoveTo(i);
            if (Cp950ToUtf8(TrimmedField(*set, field)) == NoDataText)
                set->Delete();
        }
}
