#include "exchange/SelectDataRules.h"

#include "helpers/Cp950.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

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

bool IsMasked(std::string_view idn) { return !idn.empty() && idn.front() == '*'; }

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

std::string AddressLine(TdmZVRMain& dm) {
    TMemoryParsing& b = dm.mpBasic;
    const std::string hsn = Raw(b, "HSN"), town = Raw(b, "TOWN"), vill = Raw(b, "VILL");
    return Utf8ToCp950("申報時戶籍地: ") + CodeField(dm.mpCodeAddr0, {"ID"}, {hsn}) +
           CodeField(dm.mpCodeAddr1, {"KIND", "ID"}, {hsn, town}) +
           CodeField(dm.mpCodeAddr2, {"KIND1", "KIND2", "ID"}, {hsn, town, vill}) + Raw(b, "LIN") +
           Utf8ToCp950("鄰") + Raw(b, "ADDR");
}

} // namespace

std::string PadColumns(const std::vector<std::string>& texts, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i >= widths.size()) {
            line += texts[i];
            continue;
        }
        std::string column = texts[i].substr(0, Cp950FittingLength(texts[i], widths[i]));
        column.resize(widths[i], ' ');
        line += column;
    }
    return line;
}

std::string RocYearText(std::string_view year) {
    if (!year.empty() && year.front() == '-')
        return Utf8ToCp950("民國前 ") + std::string(year.substr(1, 3)) + Utf8ToCp950(" 年");
    return Utf8ToCp950("民國 ") + std::string(year) + Utf8ToCp950(" 年");
}

std::string FindPersonByMaskedIDN(TdmZVRMain& dm, std::string_view nine) {
    std::string found;
    dm.mpAllDepnts.ReadEach([&](int, std::string_view) {
        if (!found.empty())
            return;
        const std::string idn = Raw(dm.mpAllDepnts, "IDN");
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
        if (!Raw(b, "SPOUS_IDN").empty())
            lists.basic.push_back({Utf8ToCp950("配偶資料: 姓名:") + Raw(b, "SPOUS") +
                                   Utf8ToCp950(" 國民身分證統一編號:") + Raw(b, "SPOUS_IDN") +
                                   Utf8ToCp950(" 出生年次: ") + RocYearText(Raw(b, "SPOUS_BIRTH"))});
        lists.basic.push_back({AddressLine(dm)});
    }

    TMemoryParsing& d = dm.mpDepnt;
    d.ReadEach([&](int, std::string_view) {
        lists.depnt.push_back({PadColumns({Raw(d, "NM"), "    " + Raw(d, "IDN"),
                                           CodeField(dm.mpCodeDepntTtl, {"ID"}, {Raw(d, "TITLE")}),
                                           " " + RocYearText(Raw(d, "YR"))},
                                          {10, 19, 33, 16})});
    });

    TMemoryParsing& in = dm.mpIncom;
    in.First();
    in.SetSortFields(DisplayIncomOrder);
    in.ReadEach([&](int, std::string_view) {
        const std::string idn = Raw(in, "IDN");
        const bool masked = IsMasked(idn);
        const std::string name =
            masked ? std::string(10, ' ') : CodeField(dm.mpAllDepnts, {"IDN"}, {idn}, "NM");
        const std::string shownIDN =
            masked ? FindPersonByMaskedIDN(dm, std::string_view(idn).substr(1, 9)) : idn;
        TSelectDataLine line;
        line.text = PadColumns({name, shownIDN, CodeField(dm.mpCodeIncom0, {"KIND"}, {Raw(in, "INCM_CODE0")}),
                                "  ", Raw(in, "LOSN"), " " + Raw(in, "BAN")},
                               {10, 15, 10, 2, 40, 16});
        line.checked = !TrimBlanks(std::string_view(line.text).substr(0, 10)).empty();
        line.checkable = !(masked && shownIDN.empty());
        lists.incm.push_back(line);
    });
    return lists;
}

void ApplySelectData(TdmZVRMain& dm, const TSelectDataLists& lists) {
    const char* const address[] = {"HSN", "TOWN", "VILL", "LIN", "ADDR", "ADDRCODE"};
    if (lists.basic.size() == 2 && !lists.basic[0].checked)
        ClearFields(dm.mpBasic, {"SPOUS", "SPOUS_IDN", "SPOUS_BIRTH"});
    if (!lists.basic.empty() && !lists.basic.back().checked)
        ClearFields(dm.mpBasic, {address[0], address[1], address[2], address[3], address[4], address[5]});

    // Positions hold only while no post re-sorts the income records.
    TMemoryParsing& in = dm.mpIncom;
    in.SetSortFields("");
    for (size_t i = 0; i < lists.incm.size() && static_cast<int>(i) < in.GetRecordCount(); ++i) {
        const TSelectDataLine& line = lists.incm[i];
        if (!line.checked || !line.checkable)
            continue;
        in.MoveTo(static_cast<int>(i));
        if (!IsMasked(Raw(in, "IDN")))
            continue;
        const std::string idn(TrimBlanks(std::string_view(line.text).substr(10, 10)));
        if (idn.empty())
            continue;
        in.Edit();
        in.SetFieldAsString("IDN", idn);
        in.Post();
    }
    DeleteUnchecked(dm.mpDepnt, Checks(lists.depnt));
    DeleteUnchecked(in, Checks(lists.incm));

    for (TMemoryParsing* set :
         {&dm.mpDeductCalcDetail, &dm.mpDeductTotal, &dm.mpTestCalc, &dm.mpInvest, &dm.mpRehouse,
          &dm.mpMainland, &dm.mpCalcAll, &dm.mpAllDepnts, &dm.mpHint, &dm.mpRentDeductTemp, &dm.mpDeduct})
        set->ClearRecords();
    in.SetSortFields(IncomOrder);
    dm.mpBasic.First();
    dm.mpDepnt.First();
    in.First();
}

void CancelSelectData(TdmZVRMain& dm) {
    dm.ClearAllRecords();
    dm.mpIncom.SetSortFields(IncomOrder);
}
