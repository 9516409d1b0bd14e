// The repair of an older-format file as the tax server and the tax offices
// send it (UTF-8, short "ZVR01" and "ZVR03" records) into the shape the
// older-format reader reads (Big5, with the code fields of names and
// addresses).
#include "exchange/ZVRIO.h"

#include "exchange/LayoutFields.h"
#include "exchange/ZVRIODataModule_87.h"
#include "exchange/ZVRIOFormats_87.h"
#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/UploadChecks.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kFirstRepairedType = 1;
constexpr int kLastRepairedType = 14;
constexpr size_t kRecordIDSize = 5;
constexpr size_t kCodeTextUnitSize = 6; // "0x" and four hex digits
constexpr size_t kCodeSourceLimit = 100;

std::string TypeID(int type) {
    char id[8];
    std::snprintf(id, sizeof id, "ZVR%02d", type);
    return id;
}

// The layout a record of the type arrives in.
std::string InputLayout(int type) {
    if (type == 1 || type == 3)
        return TypeID(type) + "DL";
    // A record of type 14 is always the 16-byte restriction notice.
    if (type == 14)
        return "ZVR97";
    return TypeID(type);
}

// The layout a record of the type is repaired into.
std::string OutputLayout(int type) { return type == 14 ? "ZVR97" : TypeID(type); }

// The fields followed by a code text in the repaired record.
bool HasCodeField(std::string_view type, std::string_view field) {
    if (type == "ZVR01")
        return field == "TAX_PAYER" || field == "SPOUS" || field == "ADDR" || field == "COMU";
    if (type == "ZVR03")
        return field == "NM";
    return false;
}

// The size of the field that follows `field` in the layout; 0 when none.
size_t NextFieldSize(const RecordFormatDecl& layout, std::string_view field) {
    for (size_t i = 0; i + 1 < layout.fields.size(); ++i)
        if (layout.fields[i].name == field)
            return layout.fields[i + 1].size;
    return 0;
}

std::u16string TrimWide(std::u16string_view text) {
    while (!text.empty() && text.front() <= u' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() <= u' ')
        text.remove_suffix(1);
    return std::u16string(text);
}

// The text in `size` bytes: cut at a character boundary, filled with blanks.
void AppendFitted(std::string& out, std::string_view text, size_t size) {
    size_t kept = Cp950FittingLength(text, size);
    out.append(text.substr(0, kept));
    out.append(size - kept, ' ');
}

// Blanks, CR and LF only: nothing of a record.
bool IsLineEndOnly(std::string_view rest) {
    return rest.find_first_not_of(" \r\n") == std::string_view::npos;
}

} // namespace

void TdmZVRIO::Utf8ToWide(std::string_view bytes, std::u16string& out) {
    if (bytes.empty())
        return;
    out = Utf8ToUtf16Replacing(bytes);
}

void TdmZVRIO::RepairImportRecord(TRecordParsing& input, std::string_view raw, std::string& out,
                                  std::string_view type) {
    const int number = ReturnRecordType(type);
    const RecordFormatDecl* output = OlderRecordFormat(OutputLayout(number));
    const size_t start = out.size();
    const size_t length = output ? LayoutLength(output->fields) : input.GetRecordLength();
    try {
        const TParsingFieldDefs& defs = input.FieldDefs();
        for (int i = 0; i < defs.Count(); ++i) {
            const TParsingFieldDef& def = defs[i];
            const size_t offset = static_cast<size_t>(def.GetOffset());
            std::string_view bytes =
                offset < raw.size() ? raw.substr(offset, def.GetSize()) : std::string_view();
            std::u16string wide;
            Utf8ToWide(bytes, wide);
            wide = TrimWide(wide);
            AppendFitted(out, Utf16ToBig5Boxed(wide), def.GetSize());
            if (!output || !HasCodeField(type, def.GetFieldName()))
                continue;
            const size_t codeSize = NextFieldSize(*output, def.GetFieldName());
            std::u16string_view units = std::u16string_view(wide).substr(0, kCodeSourceLimit);
            AppendFitted(out, WideToHexText(units.substr(0, codeSize / kCodeTextUnitSize)), codeSize);
        }
    } catch (const std::exception& error) {
        AppendActionLog("修復匯入檔: " + std::string(type) + "記錄轉換失敗, 以空白補足 (" + error.what() +
                        ")");
    }
    if (out.size() < start + length)
        out.append(start + length - out.size(), ' ');
    else if (out.size() > start + length)
        out.resize(start + length);
}

std::string TdmZVRIO::RepairImportBytes(TdmZVRIO_87& module, std::string_view bytes) {
    std::string output;
    size_t position = 0;
    bool matched = !bytes.empty();
    // One pass tries each type once, in order, at the current position; a
    // pass that repaired some record starts another.
    while (matched && position < bytes.size()) {
        matched = false;
        for (int type = kFirstRepairedType; type <= kLastRepairedType && position < bytes.size(); ++type) {
            const std::string id = TypeID(type);
            if (bytes.compare(position, kRecordIDSize, id) != 0)
                continue;
            TRecordParsing* input = module.RecordParser(InputLayout(type));
            if (!input)
                continue;
            std::string_view raw = bytes.substr(position, input->GetRecordLength());
            RepairImportRecord(*input, raw, output, id);
            position += raw.size();
            matched = true;
        }
    }
    if (output.empty())
        return std::string(bytes);
    if (position < bytes.size() && !IsLineEndOnly(bytes.substr(position)))
        AppendActionLog("修復匯入檔: 第" + std::to_string(position) +
                        "位元組起非可轉換之記錄, 其後資料未轉入");
    return output + "\r\n";
}

void TdmZVRIO::RepairImportFile(TdmZVRIO_87& module, const std::string& source,
                                const std::string& destination) {
    std::error_code missing;
    if (!std::filesystem::exists(source, missing))
        return;
    const std::string bytes = ReadFileBytes(source);
    const std::string repaired = RepairImportBytes(module, bytes);
    std::error_code error;
    if (repaired != bytes || !std::filesystem::equivalent(source, destination, error))
        WriteFileAtomically(destination, repaired);
}
