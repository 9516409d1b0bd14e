/*
 * Builds the check-list lines that show imported persons, dependants and income items, and later
 * writes the user's choice back into the record sets. Lines and records are tied by position
 * alone: building the lists puts mpIncom into the display order and leaves it so, and the apply
 * functions count on that same order. Applying first copies the IDs shown for masked records, then
 * deletes the unchecked records. Last it empties the derived sets and restores IncomOrder. Names
 * and masked IDs are looked up in mpAllDepnts, which that last step also empties.
 */
#include "exchange/SelectDataRules.h"

#include "helpers/Cp950.h"
#include "helpers/IdentityChecks.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

// The order of mpIncom while its lines are on show. It differs from IncomOrder, so whoever sets it
// must see that IncomOrder is put back when the dialog ends, by OK or by Cancel.
const char* const DisplayIncomOrder = "INCM_CODE0;INCM_CODE1;IDN";

std::string Raw(TMemoryParsing& set, const char* field) {
    return std::string(TrimBlanks(set.GetFieldAsString(field)));
}

// The field of the first record with the key values, the table's current
// record kept; empty when there is none.
std::string CodeField(TMemoryParsing& table, const std::vector<std::string>& keys,
                      const std::vector<std::string>& values, const char* field = "NAME") {
    TKeepRecNo keep(table);
    return std::string(TrimBlanks(LookupField(table, keys, values, field)));
}

// A masked ID starts with "*". The true result also tells callers that the text is not empty, so
// they can take substr(1, 9) of it.
bool IsMasked(std::string_view idn) { return !idn.empty() && idn.front() == '*'; }

// Blanks the fields of the first record only. An empty set is left alone, because there would be
// no record to edit.
void ClearFields(TMemoryParsing& set, std::initializer_list<const char*> fields) {
    if (set.GetRecordCount() == 0)
        return;
    set.First();
    set.Edit();
    for (const char* field : fields)
        set.SetFieldAsString(field, "");
    set.Post();
}

// Deletes the records at the positions of the unchecked lines, last first.
void DeleteUnchecked(TMemoryParsing& set, const std::vector<bool>& checked) {
    // Going down keeps the lower positions valid, since a deletion moves only the records behind
    // it. With {true, false, false}, position 2 goes first and then 1; going up, deleting 1 would
    // move the last record to 1 and the step for 2 would miss it. Records past the end of the
    // vector stay.
    for (size_t i = checked.size(); i-- > 0;)
        if (!checked[i] && static_cast<int>(i) < set.GetRecordCount()) {
            set.MoveTo(static_cast<int>(i));
            set.Delete();
        }
}

std::vector<bool> Checks(const std::vector<TSelectDataLine>& lines) {
    std::vector<bool> checks;
    for (const TSelectDataLine& line : lines)
        checks.push_back(line.checked);
    return checks;
}

// The caption, the county, town and village names and the neighbourhood
// and address of the basic fields with that prefix ("" or "COMU_").
std::string AddressLine(TdmZVRMain& dm, const char* caption, const std::string& prefix = "") {
    TMemoryParsing& b = dm.mpBasic;
    // The joined field name is a temporary that lives until the Raw call returns, so its c_str()
    // must not be kept beyond that.
    auto raw = [&](const char* field) { return Raw(b, (prefix + field).c_str()); };
    // Each level's code is unique only together with the levels above it, so the town lookup also
    // needs the county code and the village lookup needs both.
    const std::string hsn = raw("HSN"), town = raw("TOWN"), vill = raw("VILL");
    return Utf8ToCp950(caption) + CodeField(dm.mpCodeAddr0, {"ID"}, {hsn}) +
           CodeField(dm.mpCodeAddr1, {"KIND", "ID"}, {hsn, town}) +
           CodeField(dm.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {hsn, town, vill}) + raw("LIN") +
           Utf8ToCp950("鄰") + raw("ADDR");
}

std::string SpouseLine(TMemoryParsing& b) {
    return Utf8ToCp950("配偶資料: 姓名:") + Raw(b, "SPOUS") + Utf8ToCp950(" 國民身分證統一編號:") +
           Raw(b, "SPOUS_IDN") + Utf8ToCp950(" 出生年次: ") + RocYearText(Raw(b, "SPOUS_BIRTH"));
}

// One line per dependant in the read order of mpDepnt, which is the order DeleteUnchecked later
// counts in. The four blanks before the ID belong to its 19-byte column and leave 15 bytes for the
// ID itself.
std::vector<TSelectDataLine> DependantLines(TdmZVRMain& dm) {
    std::vector<TSelectDataLine> lines;
    TMemoryParsing& d = dm.mpDepnt;
    d.ReadEach([&](int, std::string_view) {
        lines.push_back({PadColumns({Raw(d, "NM"), "    " + Raw(d, "IDN"),
                                     CodeField(dm.mpCodeDepntTtl, {"ID"}, {Raw(d, "TITLE")}),
                                     " " + RocYearText(Raw(d, "YR"))},
                                    {10, 19, 33, 16})});
    });
    return lines;
}

// The line of an income or securities item of that kind name. A masked ID
// shows the household person it belongs to; such a line starts unchecked,
// and cannot be checked when nobody matches.
TSelectDataLine IncomeLine(TdmZVRMain& dm, TMemoryParsing& set, const std::string& kindName) {
    const std::string idn = Raw(set, "IDN");
    const bool masked = IsMasked(idn);
    // A masked record gets ten blanks as its name even when its person is found. That blank column
    // is what makes the line start unchecked further down.
    const std::string name = masked ? std::string(10, ' ') : CodeField(dm.mpAllDepnts, {"IDN"}, {idn}, "NM");
    // Drops the "*" and looks for the nine characters behind it: "*123456789" searches for
    // "123456789" and finds a person with the ID "A123456789". The result is empty when nobody
    // matches.
    const std::string shownIDN = masked ? FindPersonByMaskedIDN(dm, std::string_view(idn).substr(1, 9)) : idn;
    TSelectDataLine line;
    // The layout is read back later: bytes 0 to 9 hold the name and the ID starts at byte 10.
    // Changing the first two widths means changing the substr calls here, in TakesShownIDN and in
    // PutShownIDN.
    line.text = PadColumns({name, shownIDN, kindName, "  ", Raw(set, "LOSN"), " " + Raw(set, "BAN")},
                           {10, 15, 10, 2, 40, 16});
    // An unmasked ID whose person is not in mpAllDepnts also has a blank name, so it starts
    // unchecked too, but the user may still check it.
    line.checked = !TrimBlanks(std::string_view(line.text).substr(0, 10)).empty();
    line.checkable = !(masked && shownIDN.empty());
    return line;
}

// A checked masked income record of a line gets the ID its line shows.
bool TakesShownIDN(TMemoryParsing& set, const TSelectDataLine& line) {
    return line.checked && line.checkable && IsMasked(Raw(set, "IDN")) &&
           !TrimBlanks(std::string_view(line.text).substr(10, 10)).empty();
}

// Call only after TakesShownIDN has agreed, with the record of that line current; it overwrites
// the masked ID without a test of its own.
void PutShownIDN(TMemoryParsing& set, const TSelectDataLine& line) {
    set.Edit();
    set.SetFieldAsString("IDN", std::string(TrimBlanks(std::string_view(line.text).substr(10, 10))));
    set.Post();
}

// Has to come last when a choice is applied. It empties mpAllDepnts, after which no name or masked
// ID can be found, and it gives mpIncom its sort back, after which positions no longer match the
// lines.
void ClearDerivedSets(TdmZVRMain& dm) {
    for (TMemoryParsing* set :
         {&dm.mpDeductCalcDetail, &dm.mpDeductTotal, &dm.mpTestCalc, &dm.mpInvest, &dm.mpRehouse,
          &dm.mpMainland, &dm.mpCalcAll, &dm.mpAllDepnts, &dm.mpHint, &dm.mpRentDeductTemp, &dm.mpDeduct})
        set->ClearRecords();
    dm.mpIncom.SetSortFields(IncomOrder);
    dm.mpBasic.First();
    dm.mpDepnt.First();
    dm.mpIncom.First();
}

} // namespace

std::string PadColumns(const std::vector<std::string>& texts, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i >= widths.size()) {
            line += texts[i];
            continue;
        }
        // Cuts first and fills afterwards. Six two-byte characters in a width of 11 keep five of
        // them, 10 bytes, and the resize adds one blank, so the next column still starts at its
        // fixed byte.
        std::string column = texts[i].substr(0, Cp950FittingLength(texts[i], widths[i]));
        column.resize(widths[i], ' ');
        line += column;
    }
    return line;
}

// "-012" gives the text for year 012 before the era. An empty year is not refused: the words stand
// with nothing between them.
std::string RocYearText(std::string_view year) {
    if (!year.empty() && year.front() == '-')
        return Utf8ToCp950("民國前 ") + std::string(year.substr(1, 3)) + Utf8ToCp950(" 年");
    return Utf8ToCp950("民國 ") + std::string(year) + Utf8ToCp950(" 年");
}

std::string FindPersonByMaskedIDN(TdmZVRMain& dm, std::string_view nine) {
    std::string found;
    dm.mpAllDepnts.ReadEach([&](int, std::string_view) {
        // ReadEach goes on to the last record, so this test is what makes the first match win.
        if (!found.empty())
            return;
        const std::string idn = Raw(dm.mpAllDepnts, "IDN");
        // The length test keeps substr(1, 9) from throwing on an empty ID. It also means that an
        // empty `nine`, as a lone "*" yields, matches nobody.
        if (idn.size() >= 2 && idn.substr(1, 9) == nine)
            found = idn;
    });
    return found;
}

std::vector<std::string> SelectDepntsLines(TdmZVRMain& dm) {
    std::vector<std::string> lines;
    dm.mpAllDepnts1.ReadEach([&](int, std::string_view) {
        lines.push_back(PadColumns({Raw(dm.mpAllDepnts1, "NM"), Raw(dm.mpAllDepnts1, "IDN")}, {20, 19}));
    });
    return lines;
}

// `checked` must be in the order of SelectDepntsLines, and mpAllDepnts1 must not have been sorted
// or changed in between.
void ApplySelectDepnts(TdmZVRMain& dm, const std::vector<bool>& checked) {
    DeleteUnchecked(dm.mpAllDepnts1, checked);
    dm.mpAllDepnts1.First();
}

void CancelSelectDepnts(TdmZVRMain& dm) { dm.mpAllDepnts1.ClearRecords(); }

TSelectDataLists SelectDataLists(TdmZVRMain& dm) {
    TSelectDataLists lists;
    TMemoryParsing& b = dm.mpBasic;
    if (b.GetRecordCount() > 0) {
        b.First();
        lists.name = Raw(b, "TAX_PAYER");
        lists.idn = Raw(b, "IDN");
        // The spouse line is present only with a spouse ID, while the address line always follows.
        // ApplySelectData relies on this: two basic lines mean that the first is the spouse's, and
        // the last one is the address.
        if (!Raw(b, "SPOUS_IDN").empty())
            lists.basic.push_back({SpouseLine(b)});
        lists.basic.push_back({AddressLine(dm, "申報時戶籍地: ")});
    }
    lists.depnt = DependantLines(dm);

    TMemoryParsing& in = dm.mpIncom;
    in.First();
    // Sorted before the lines are read, so that line i belongs to record i. The sort stays in
    // force after the return for ApplySelectData.
    in.SetSortFields(DisplayIncomOrder);
    in.ReadEach([&](int, std::string_view) {
        lists.incm.push_back(
            IncomeLine(dm, in, CodeField(dm.mpCodeIncom0, {"KIND"}, {Raw(in, "INCM_CODE0")})));
    });
    return lists;
}

void ApplySelectData(TdmZVRMain& dm, const TSelectDataLists& lists) {
    const char* const address[] = {"HSN", "TOWN", "VILL", "LIN", "ADDR", "ADDRCODE"};
    // The size tells whether a spouse line exists; with a single line, basic[0] is the address and
    // must not clear the spouse.
    if (lists.basic.size() == 2 && !lists.basic[0].checked)
        ClearFields(dm.mpBasic, {"SPOUS", "SPOUS_IDN", "SPOUS_BIRTH"});
    if (!lists.basic.empty() && !lists.basic.back().checked)
        ClearFields(dm.mpBasic, {address[0], address[1], address[2], address[3], address[4], address[5]});

    // Positions hold only while no post re-sorts the income records.
    TMemoryParsing& in = dm.mpIncom;
    // IDN is one of the display sort fields and PutShownIDN changes it, so with the sort still
    // active a post could move a record while later lines are still matched by index.
    in.SetSortFields("");
    for (size_t i = 0; i < lists.incm.size() && static_cast<int>(i) < in.GetRecordCount(); ++i) {
        in.MoveTo(static_cast<int>(i));
        if (TakesShownIDN(in, lists.incm[i]))
            PutShownIDN(in, lists.incm[i]);
    }
    DeleteUnchecked(dm.mpDepnt, Checks(lists.depnt));
    // Deleting must wait until the loop above is done, because each removal shifts the records
    // behind it away from their lines.
    DeleteUnchecked(in, Checks(lists.incm));
    ClearDerivedSets(dm);
}

// Sets the order again as well, since building the lists left mpIncom in the display order.
void CancelSelectData(TdmZVRMain& dm) {
    dm.ClearAllRecords();
    dm.mpIncom.SetSortFields(IncomOrder);
}

// ---- the data a download or a tax-office data file brought ----

namespace {

// ApplySelectDownload tells the basic lines apart by these openings. They must stay the start of
// the captions SelectDownloadLists writes, or an unchecked line would clear nothing.
const char* const SpouseCaption = "配偶資料";
const char* const AddressCaption = "申報時戶籍地";
const char* const ContactCaption = "上年度申報通訊地址";
const char* const PhoneCaption = "上年度申報連絡電話";

// The lines are CP950 while the captions are UTF-8 literals, so the caption is converted before
// the bytes are compared.
bool Begins(const std::string& line, const char* caption) { return line.starts_with(Utf8ToCp950(caption)); }

// Joined because the mobile test needs the whole number; TEL_D3 is left out of it.
std::string DayPhone(TMemoryParsing& b) { return Raw(b, "TEL_D1") + Raw(b, "TEL_D2"); }

// The phone line is offered only for a landline day phone and a mobile night
// phone: the others are cleared on OK anyway.
bool OffersPhones(TMemoryParsing& b) {
    const std::string day = DayPhone(b), night = Raw(b, "TEL_N");
    // At least TEL_D1 or TEL_N must be filled, and each number that is present must be of the
    // right type. One wrong number hides the whole line, even when the other would do.
    return (!Raw(b, "TEL_D1").empty() || !night.empty()) && (day.empty() || !IsMobileNo(day)) &&
           (night.empty() || IsMobileNo(night));
}

std::string PersonName(TdmZVRMain& dm, const std::string& idn) {
    return CodeField(dm.mpAllDepnts, {"IDN"}, {idn}, "NM");
}

// Blanks go in front so that amounts line up on the right. The caller passes the column's own
// width, so PadColumns adds nothing behind them.
std::string AmountText(TMemoryParsing& set, size_t width) {
    return PadLeft(FormatAmount(StrToAmountDef(Raw(set, "AMT"), Currency())), width, ' ');
}

// A column of a reference line: a field's text, the name of the person a
// field names, an amount padded on the left, or the insurance kind.
struct TReferenceColumn {
    enum Kind { Text, NameOf, Amount, InsureKind } kind;
    const char* field;
    size_t width;
};

std::string ColumnText(TdmZVRMain& dm, TMemoryParsing& set, const TReferenceColumn& column) {
    switch (column.kind) {
    case TReferenceColumn::NameOf:
        return PersonName(dm, Raw(set, column.field));
    case TReferenceColumn::Amount:
        return AmountText(set, column.width);
    case TReferenceColumn::InsureKind: {
        const std::string tp = Raw(set, column.field);
        // A kind other than "1" or "2" leaves the column blank.
        return Utf8ToCp950(tp == "1" ? "健保" : tp == "2" ? "非健保" : "");
    }
    case TReferenceColumn::Text:
        break;
    }
    return Raw(set, column.field);
}

// One line per record of the set in read order.
std::vector<std::string> ReferenceLines(TdmZVRMain& dm, TMemoryParsing& set,
                                        std::initializer_list<TReferenceColumn> columns) {
    std::vector<std::string> lines;
    std::vector<size_t> widths;
    for (const TReferenceColumn& column : columns)
        widths.push_back(column.width);
    // Drops any sort so that the lines come in read order. These lists are only shown and never
    // applied by position, so nothing has to restore it.
    set.SetSortFields("");
    set.ReadEach([&](int, std::string_view) {
        std::vector<std::string> texts;
        for (const TReferenceColumn& column : columns)
            texts.push_back(ColumnText(dm, set, column));
        lines.push_back(PadColumns(texts, widths));
    });
    return lines;
}

// Most of these lists take the person's name from mpAllDepnts by ID, so they must be built while
// that set is still filled, before a choice is applied. The insurance records carry a NAME of
// their own. Each line is cut into columns that add up to 89 to 94 bytes.
void FillReferenceLists(TdmZVRMain& dm, TSelectDownloadLists& lists) {
    using C = TReferenceColumn;
    lists.deb = ReferenceLines(dm, dm.mpDeb,
                               {{C::NameOf, "DEBTOR_IDN", 12},
                                {C::Text, "DEBTOR_IDN", 15},
                                {C::Text, "DEBT_BANK", 14},
                                {C::Amount, "AMT", 13},
                                {C::Text, "ADDRESS", 40}});
    lists.insure = ReferenceLines(dm, dm.mpInsure,
                                  {{C::Text, "NAME", 12},
                                   {C::Text, "IDN", 15},
                                   {C::InsureKind, "INSURE_TP", 12},
                                   {C::Amount, "AMT", 13},
                                   {C::Text, "INSURE_NM", 40}});
    lists.edu = ReferenceLines(
        dm, dm.mpEdu,
        {{C::NameOf, "IDN", 12}, {C::Text, "IDN", 15}, {C::Amount, "AMT", 12}, {C::Text, "SHL_NM", 50}});
    lists.donate = ReferenceLines(dm, dm.mpDonate,
                                  {{C::NameOf, "DONATE_IDN", 12},
                                   {C::Text, "DONATE_IDN", 15},
                                   {C::Amount, "AMT", 13},
                                   {C::Text, "NAME", 39},
                                   {C::Text, "IDN", 14}});
    lists.medici = ReferenceLines(
        dm, dm.mpMedici,
        {{C::NameOf, "IDN", 12}, {C::Text, "IDN", 15}, {C::Amount, "AMT", 13}, {C::Text, "HSPT_NM", 53}});
    lists.disast = ReferenceLines(dm, dm.mpDisast,
                                  {{C::NameOf, "IDN", 12},
                                   {C::Text, "IDN", 15},
                                   {C::Amount, "AMT", 13},
                                   {C::Text, "DATE", 14},
                                   {C::Text, "REASON", 24},
                                   {C::Text, "ORG", 15}});
    lists.disab = ReferenceLines(dm, dm.mpDisabl, {{C::NameOf, "IDN", 34}, {C::Text, "IDN", 59}});
}

} // namespace

// Up to four basic lines arise here, three of them optional, so their positions tell nothing and
// the captions identify them later.
TSelectDownloadLists SelectDownloadLists(TdmZVRMain& dm) {
    TSelectDownloadLists lists;
    TMemoryParsing& b = dm.mpBasic;
    if (b.GetRecordCount() > 0) {
        b.First();
        lists.name = Raw(b, "TAX_PAYER");
        lists.idn = Raw(b, "IDN");
        if (!Raw(b, "SPOUS_IDN").empty()) {
            lists.basic.push_back({SpouseLine(b)});
            lists.spouseListed = true;
        }
        lists.basic.push_back({AddressLine(dm, "申報時戶籍地:")});
        if (!Raw(b, "COMU_HSN").empty())
            lists.basic.push_back({AddressLine(dm, "上年度申報通訊地址:", "COMU_")});
        // With "02", "23456789" and "12" the line reads 02-23456789#12 and then the mobile number.
        // The "-" and "#" stand even when the day phone is empty.
        if (OffersPhones(b))
            lists.basic.push_back({Utf8ToCp950("上年度申報連絡電話:") + Raw(b, "TEL_D1") + "-" +
                                   Raw(b, "TEL_D2") + "#" + Raw(b, "TEL_D3") + Utf8ToCp950("行動電話：") +
                                   Raw(b, "TEL_N")});
    }
    lists.depnt = DependantLines(dm);

    TMemoryParsing& in = dm.mpIncom;
    in.First();
    in.SetSortFields(DisplayIncomOrder);
    in.ReadEach([&](int, std::string_view) {
        lists.incm.push_back(
            IncomeLine(dm, in, CodeField(dm.mpCodeIncom0, {"KIND"}, {Raw(in, "INCM_CODE0")})));
    });
    // Taken between the two loops: it marks where the income lines end and the securities lines
    // begin in the shared list, and ApplySelectDownload splits the checks there.
    lists.incomCount = lists.incm.size();
    TMemoryParsing& secu = dm.mpSecuIncm;
    secu.ReadEach([&](int, std::string_view) {
        lists.incm.push_back(IncomeLine(dm, secu, Utf8ToCp950("證券交易所得")));
    });
    FillReferenceLists(dm, lists);
    return lists;
}

// Sums mpIncom only; the securities items shown in the same list are not included.
Currency IncomeItemsTotal(TdmZVRMain& dm) {
    Currency total;
    dm.mpIncom.ReadEach(
        [&](int, std::string_view) { total += StrToAmountDef(Raw(dm.mpIncom, "INCM_AMT"), Currency()); });
    return total;
}

// Looks at the securities lines too, and a masked line that cannot be checked counts as unchecked.
bool AnyIncomeUnchecked(const TSelectDownloadLists& lists) {
    for (const TSelectDataLine& line : lists.incm)
        if (!line.checked)
            return true;
    return false;
}

void ApplySelectDownload(TdmZVRMain& dm, const TSelectDownloadLists& lists) {
    // The income records by the positions of their lines: no post re-sorts
    // them from here on.
    TMemoryParsing& in = dm.mpIncom;
    TMemoryParsing& secu = dm.mpSecuIncm;
    in.SetSortFields("");
    secu.SetSortFields("");
    // Guards MoveTo and the slices below in case mpIncom now holds fewer records than there were
    // lines.
    const size_t n = std::min(lists.incomCount, static_cast<size_t>(in.GetRecordCount()));

    TMemoryParsing& b = dm.mpBasic;
    for (const TSelectDataLine& line : lists.basic) {
        if (line.checked)
            continue;
        // The contact and phone captions share their first five characters, so the comparison
        // needs the full captions.
        if (Begins(line.text, SpouseCaption))
            ClearFields(b, {"SPOUS", "SPOUS_IDN", "SPOUS_BIRTH"});
        else if (Begins(line.text, AddressCaption))
            ClearFields(b, {"HSN", "TOWN", "VILL", "LIN", "ADDR", "ADDRCODE"});
        else if (Begins(line.text, ContactCaption))
            ClearFields(b, {"COMU_HSN", "COMU_TOWN", "COMU_VILL", "COMU_LIN", "COMU_ADDR", "COMU_ADDRCODE"});
        else if (Begins(line.text, PhoneCaption))
            ClearFields(b, {"TEL_D1", "TEL_D2", "TEL_D3", "TEL_N"});
    }
    // Runs whether or not the phone line was offered or checked. Fields cleared just above are
    // empty by now and pass both tests untouched.
    if (b.GetRecordCount() > 0) {
        b.First();
        if (!DayPhone(b).empty() && IsMobileNo(DayPhone(b)))
            ClearFields(b, {"TEL_D1", "TEL_D2", "TEL_D3"});
        if (!Raw(b, "TEL_N").empty() && !IsMobileNo(Raw(b, "TEL_N")))
            ClearFields(b, {"TEL_N"});
    }
    DeleteUnchecked(dm.mpDepnt, Checks(lists.depnt));

    // Only income records take over the shown ID; securities records keep the one they have. This
    // must come before the deletions, while record i still belongs to line i.
    for (size_t i = 0; i < n; ++i) {
        in.MoveTo(static_cast<int>(i));
        if (TakesShownIDN(in, lists.incm[i]))
            PutShownIDN(in, lists.incm[i]);
    }
    const std::vector<bool> checks = Checks(lists.incm);
    const std::vector<bool> incomChecks(checks.begin(), checks.begin() + static_cast<long>(n));
    // Starts at incomCount and not at n, because income lines without a record still come before
    // the securities lines. With 5 income lines, 4 records and 2 securities lines, the income
    // checks are 0 to 3 and the securities checks 5 and 6.
    const std::vector<bool> secuChecks(checks.begin() + static_cast<long>(lists.incomCount), checks.end());
    DeleteUnchecked(secu, secuChecks);
    DeleteUnchecked(in, incomChecks);
    ClearDerivedSets(dm);
}
