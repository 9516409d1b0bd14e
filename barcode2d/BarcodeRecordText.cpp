/*
 * Keeps each record as two texts, the barcode form and the printed form, and numbers the persons
 * that the records refer to. Add feeds both texts and BreakAfter only the printed one, so line
 * breaks never reach the barcode or the check number. WriteRecord is the point where both forms
 * leave a record, and the multi-row writers build on it. BuildPersonCodes has to run before any
 * record that names a person, because NumberOf only looks up what it stored.
 */
#include "barcode2d/BarcodeRecordText.h"

#include "helpers/UploadChecks.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <cstdio>

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr size_t PersonIDWidth = 10;

std::string PadID(std::string_view id) {
    std::string padded(id);
    // The test keeps the unsigned subtraction from wrapping around. "ABC" gets seven blanks; an ID
    // longer than the width is kept whole.
    if (padded.size() < PersonIDWidth)
        padded.append(PersonIDWidth - padded.size(), ' ');
    return padded;
}

std::string TwoDigits(int number) {
    char text[16];
    // The width is a minimum: 3 gives "03", and 100 would give "100".
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// Adds the person; false when an earlier person holds the (non-empty) ID.
bool AddPerson(TPersonCodes& codes, std::string_view id, const std::string& number) {
    const std::string trimmed(TrimText(id));
    if (trimmed.empty())
        return true;
    // emplace leaves an existing key alone, so the earlier person keeps the number and `second`
    // reports the repeat.
    return codes.numbers.emplace(trimmed, number).second;
}

} // namespace

TBarcodeRecord& TBarcodeRecord::Add(std::string_view value) {
    fields_.append(value).push_back(',');
    printed_.append(value).push_back(',');
    return *this;
}

TBarcodeRecord& TBarcodeRecord::BreakAfter() {
    printed_.append(LineEnd);
    return *this;
}

std::string TBarcodeRecord::BarcodeForm() const {
    std::string form = fields_;
    // The last comma becomes the end mark: "A,B," turns into "A,B;". Without any field there is no
    // last character to replace, and back() would be undefined.
    if (!form.empty())
        form.back() = ';';
    return form;
}

std::string TBarcodeRecord::CheckNumber() const { return CRC8Text(fields_); }

std::string TBarcodeRecord::PrintedForm() const {
    std::string form = printed_;
    form.append(CheckNumber()).append(";").append(LineEnd);
    return form;
}

void AddFields(TBarcodeRecord& record, const TCustomInfoParsing& set,
               std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        record.Add(TrimmedField(set, name));
}

void AddUntrimmedFields(TBarcodeRecord& record, const TCustomInfoParsing& set,
                        std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        record.Add(FieldText(set, name));
}

std::string WriteRecord(const TBarcodeRecord& record, std::string& printed) {
    printed.append(record.PrintedForm());
    return record.BarcodeForm();
}

std::string WriteRows(std::string_view tag, const std::vector<TBarcodeRecord>& rows, std::string& printed) {
    if (rows.empty())
        return {};
    std::string header(tag);
    // Three rows of ZVR03 give "ZVR03,3;". The line end is added to the printed text only.
    header.append(",").append(std::to_string(rows.size())).append(";");
    std::string form = header;
    printed.append(header).append(LineEnd);
    for (const TBarcodeRecord& row : rows)
        form.append(WriteRecord(row, printed));
    return form;
}

std::string WriteRowPerRecord(std::string_view tag, TMemoryParsing& set, std::string& printed,
                              const std::function<void(TBarcodeRecord& row, int number)>& fill) {
    std::vector<TBarcodeRecord> rows;
    for (int i = 0; i < set.GetRecordCount(); ++i) {
        set.MoveTo(i);
        // `fill` reads the current record, so the move comes first. Its row reference holds for
        // this call only, as the next emplace_back may move the rows.
        fill(rows.emplace_back(), i + 1);
    }
    return WriteRows(tag, rows, printed);
}

std::string YesNoToDigit(std::string_view flag) { return flag == "Y" ? "0" : "1"; }

std::string TPersonCodes::NumberOf(std::string_view id) const {
    // Trimmed in the same way as AddPerson trims its keys, so that both sides agree.
    auto found = numbers.find(TrimText(id));
    return found == numbers.end() ? std::string() : found->second;
}

TPersonCodes BuildPersonCodes(TdmZVRMain& dm) {
    TPersonCodes codes;
    dm.mpBasic.First();
    const std::string payer = TrimmedField(dm.mpBasic, "IDN");
    codes.text = payer + "01";
    AddPerson(codes, payer, "01");
    const std::string spouse = TrimmedField(dm.mpBasic, "SPOUS_IDN");
    if (!spouse.empty()) {
        codes.text += PadID(spouse) + "02";
        AddPerson(codes, spouse, "02");
    }
    // Dependants start at 3 even when there is no spouse, so "02" is never given to a dependant.
    int number = 3;
    for (int i = 0; i < dm.mpDepnt.GetRecordCount(); ++i, ++number) {
        dm.mpDepnt.MoveTo(i);
        const std::string id = TrimmedField(dm.mpDepnt, "IDN");
        codes.text += PadID(id) + TwoDigits(number) + "-";
        // AddPerson stands first because it also stores the ID. With the operands swapped,
        // dependants after the first repeat would not be stored at all.
        if (!AddPerson(codes, id, TwoDigits(number)) && codes.repeatedID.empty())
            codes.repeatedID = id;
    }
    return codes;
}
