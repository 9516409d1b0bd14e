/*
 * Compares outgoing return data with the computed totals before it is filed, and makes the CRC-8
 * check numbers. Both checks first split their text into records, fixed-width by record length or
 * barcode by separators, then test dependant IDs for duplicates and add up amounts. The Find
 * functions return the first disagreement as a message, and the Check functions show it and turn
 * it into false. The split records are views into the caller's text, which must outlive them.
 */
#include "helpers/UploadChecks.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"

#include <array>
#include <cstdio>
#include <set>
#include <vector>

namespace {

// --- Fixed-width records of the return record file ---

constexpr std::string_view RecordIDPrefix = "ZVR";

// A zero-based byte range, counted from the "ZVR" that begins the record.
struct FieldSpan {
    size_t offset;
    size_t size;
};

// The spans must end inside their records, since FieldOf does no check of its own: the ZVR06 span
// ends at byte 200 of 204. Moving a field in the record layout means changing its span here too.
constexpr FieldSpan DependantIDN{65, 10};
constexpr FieldSpan IncomeAmount{198, 14};
constexpr FieldSpan IncomeWithheldTax{226, 14};
constexpr FieldSpan DeductionAmount{17, 14};
// The whole field: the upload check of old read only its first 11 bytes,
// which gives the same sum for the left-aligned texts the writer makes.
constexpr FieldSpan InvestCreditThisYear{186, 14};

// A blank amount is 0 (the writer writes an empty value as blanks).
Currency AmountOf(std::string_view text) {
    // Trimming comes first so that a field of blanks counts as 0 instead of failing the
    // conversion.
    std::string_view trimmed = TrimSpaces(text);
    if (trimmed.empty())
        return Currency();
    auto value = Currency::FromText(trimmed);
    if (!value)
        throw EConvertError("'" + std::string(trimmed) + "' is not a valid amount");
    return *value;
}

std::string_view FieldOf(std::string_view record, FieldSpan span) {
    return record.substr(span.offset, span.size);
}

struct FixedRecord {
    int type;
    std::string_view bytes;
};

// The records of the text, or nullopt when it is no run of whole records.
std::optional<std::vector<FixedRecord>> SplitFixedRecords(std::string_view text) {
    std::vector<FixedRecord> records;
    size_t position = 0;
    while (position < text.size()) {
        int type = ReturnRecordType(text.substr(position));
        size_t length = type < 0 ? 0 : ReturnRecordLength(type);
        // An unknown type has length 0 and must stop the walk here, as the position would
        // otherwise never advance. The second test rejects a last record that is cut short, so
        // each stored view has its full length.
        if (length == 0 || position + length > text.size())
            return std::nullopt;
        records.push_back({type, text.substr(position, length)});
        position += length;
    }
    return records;
}

bool HasDuplicate(const std::vector<std::string_view>& ids) {
    std::set<std::string_view> seen;
    for (std::string_view id : ids) {
        // Several dependants may have no ID, and these must not count as duplicates of each other.
        if (id.empty())
            continue;
        // insert reports false in second when the ID is already in the set.
        if (!seen.insert(id).second)
            return true;
    }
    return false;
}

// --- Comma-and-semicolon barcode records ---

struct BarcodeBlock {
    // The tag is a copy, while the rows point into the barcode text.
    std::string tag;
    std::vector<std::string_view> rows; // each without its ";"
};

bool IsMultiRowTag(std::string_view tag) {
    return tag == "ZVR03" || tag == "ZVR04" || tag == "ZVR06" || tag == "ZVR09" || tag == "ZVR10";
}

// The text up to the next ";" from position (which moves past it); nullopt
// when there is no ";".
std::optional<std::string_view> NextItem(std::string_view text, size_t& position) {
    size_t end = text.find(';', position);
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view item = text.substr(position, end - position);
    position = end + 1;
    return item;
}

std::optional<int> RowCount(std::string_view text) {
    std::string_view trimmed = TrimSpaces(text);
    // The limit of six digits keeps the count at 999999 or less, so stoi cannot overflow.
    if (trimmed.empty() || !IsAllDigits(trimmed) || trimmed.size() > 6)
        return std::nullopt;
    return std::stoi(std::string(trimmed));
}

std::optional<std::vector<BarcodeBlock>> SplitBarcodeBlocks(std::string_view text) {
    std::vector<BarcodeBlock> blocks;
    size_t position = 0;
    while (position < text.size()) {
        // Checked at each record start, so surplus rows after a counted block fail here instead of
        // being taken for a record.
        if (text.substr(position, RecordIDPrefix.size()) != RecordIDPrefix)
            return std::nullopt;
        auto record = NextItem(text, position);
        if (!record)
            return std::nullopt;
        // Without a comma, find gives npos and the substr below takes the whole record as the tag.
        size_t comma = record->find(',');
        BarcodeBlock block{std::string(record->substr(0, comma)), {}};
        if (IsMultiRowTag(block.tag)) {
            // The comma is tested before the count is read, because npos + 1 wraps to 0 and would
            // pass the tag itself as the count.
            auto count = comma == std::string_view::npos ? std::nullopt : RowCount(record->substr(comma + 1));
            if (!count)
                return std::nullopt;
            // For "ZVR03,2;" this takes the next two items as rows. The position may already stand
            // at the end of the text; substr then gives an empty view and NextItem gives nullopt,
            // so missing rows reject the text.
            for (int i = 0; i < *count; ++i) {
                // Rows begin with a row or person number, never with a tag.
                bool tagFollows = text.substr(position, RecordIDPrefix.size()) == RecordIDPrefix;
                auto row = tagFollows ? std::nullopt : NextItem(text, position);
                if (!row)
                    return std::nullopt;
                block.rows.push_back(*row);
            }
        } else {
            // A single-row record is kept whole, so its row still begins with the tag, unlike the
            // rows of a counted block.
            block.rows.push_back(*record);
        }
        blocks.push_back(std::move(block));
    }
    return blocks;
}

// The pointer goes into the given vector and is valid as long as that is unchanged. Null means the
// kind is absent, and the caller then skips its check.
const BarcodeBlock* FindBlock(const std::vector<BarcodeBlock>& blocks, std::string_view tag) {
    for (const BarcodeBlock& block : blocks)
        if (block.tag == tag)
            return &block;
    return nullptr;
}

// Field n (1-based) of a row, counted as GetCommaField does on the row with
// a comma appended.
std::string RowField(std::string_view row, int n) { return GetCommaField(std::string(row) + ",", n); }

std::string Message(std::string_view text) { return std::string(text); }

// Entry i is the CRC of the single byte i, worked out at compile time. For i = 1, seven shifts
// give 80 hex; the eighth pushes the top bit out and the exclusive-or leaves 07.
constexpr std::array<uint8_t, 256> MakeCRC8Table() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint8_t, 256> CRC8Table = MakeCRC8Table();

} // namespace

std::optional<std::string> FindUploadDataError(std::string_view uploadText, const TComputedTotals& totals) {
    auto records = SplitFixedRecords(uploadText);
    if (!records)
        return Message(RecordTextFormatErrorText);

    std::vector<std::string_view> dependantIDs;
    // The flags tell a kind without records from one whose amounts add up to 0; without them a
    // missing kind would be compared as a sum of 0.
    bool hasIncome = false, hasDeductions = false, hasCredits = false;
    Currency income, withheld, deductions, credits;
    for (const FixedRecord& record : *records) {
        switch (record.type) {
        case 3:
            // The padding is removed so that a blank field becomes the empty ID that HasDuplicate
            // skips.
            dependantIDs.push_back(TrimSpaces(FieldOf(record.bytes, DependantIDN)));
            break;
        case 4:
            hasIncome = true;
            income += AmountOf(FieldOf(record.bytes, IncomeAmount));
            withheld += AmountOf(FieldOf(record.bytes, IncomeWithheldTax));
            break;
        case 5:
            hasDeductions = true;
            deductions += AmountOf(FieldOf(record.bytes, DeductionAmount));
            break;
        case 6:
            hasCredits = true;
            credits += AmountOf(FieldOf(record.bytes, InvestCreditThisYear));
            break;
        default:
            break;
        }
    }
    if (HasDuplicate(dependantIDs))
        return Message(DependantDataErrorText);
    if (hasIncome && (income != totals.income || withheld != totals.withheldTax))
        return Message(IncomeDataErrorText);
    if (hasDeductions && deductions != totals.deductions)
        return Message(DeductionDataErrorText);
    if (hasCredits && credits != totals.investCredit)
        return Message(InvestCreditErrorText);
    return std::nullopt;
}

std::optional<std::string> Find2DDataError(std::string_view barcodeText, const TComputedTotals& totals) {
    auto blocks = SplitBarcodeBlocks(barcodeText);
    if (!blocks)
        return Message(RecordTextFormatErrorText);

    if (const BarcodeBlock* dependants = FindBlock(*blocks, "ZVR03")) {
        // RowField returns temporary strings, so the IDs are stored here as owned copies. The
        // views for HasDuplicate are made after the loop, because growing the vector could move
        // the strings and leave earlier views dangling.
        std::vector<std::string> ids;
        for (std::string_view row : dependants->rows)
            ids.push_back(std::string(TrimSpaces(RowField(row, 3))));
        if (HasDuplicate({ids.begin(), ids.end()}))
            return Message(DependantDataErrorText);
    }
    if (const BarcodeBlock* incomes = FindBlock(*blocks, "ZVR04")) {
        Currency income, withheld;
        for (std::string_view row : incomes->rows) {
            // Each row adds two income fields and two tax fields to the sums. A header "ZVR04,0;"
            // has no rows but is still checked, so it agrees only with totals of 0.
            income += AmountOf(RowField(row, 7)) + AmountOf(RowField(row, 11));
            withheld += AmountOf(RowField(row, 9)) + AmountOf(RowField(row, 12));
        }
        if (income != totals.income || withheld != totals.withheldTax)
            return Message(IncomeDataErrorText);
    }
    if (const BarcodeBlock* credits = FindBlock(*blocks, "ZVR06")) {
        Currency sum;
        for (std::string_view row : credits->rows)
            sum += AmountOf(RowField(row, 10));
        if (sum != totals.investCredit)
            return Message(InvestCreditErrorText);
    }
    return std::nullopt;
}

namespace {

// Only a returned message is shown here; an EConvertError from an unreadable amount passes on to
// the caller of the check.
bool ShowFirstError(const std::optional<std::string>& error) {
    if (!error)
        return true;
    ShowMsgError(*error);
    return false;
}

} // namespace

bool CheckUploadData(std::string_view uploadText, const TComputedTotals& totals) {
    return ShowFirstError(FindUploadDataError(uploadText, totals));
}

bool Check2DData(std::string_view barcodeText, const TComputedTotals& totals) {
    return ShowFirstError(Find2DDataError(barcodeText, totals));
}

uint8_t CRC8(std::string_view bytes) {
    uint8_t crc = 0;
    for (char c : bytes)
        crc = CRC8Table[crc ^ static_cast<uint8_t>(c)];
    return crc;
}

std::string CRC8Text(std::string_view text) {
    // Room for three digits and the terminating null; the largest CRC, 255, just fits.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(CRC8(text)));
    return digits;
}
