/*
 * Prepares the rows of a documents list for printing. TDocListGroups keeps record numbers by
 * section code: Build fills it, and HasNext and TakeNext walk one group without moving the record
 * set, so a caller must move to the number taken before reading its fields. The other functions
 * turn CP950 fields into UTF-8 lines or amounts, draw lists of names and apply the rules of the
 * standard deduction.
 */
#include "printing/DocListRows.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "printing/QuickRep.h"
#include "recordmodel/DataParsing.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QString>

#include <algorithm>

namespace {

constexpr double PixelMm = 25.4 / 96;

} // namespace

void TDocListGroups::Build(TMemoryParsing& report) {
    groups_.clear();
    next_.clear();
    for (int i = 0; i < report.GetRecordCount(); ++i) {
        report.MoveTo(i);
        // Rows whose trimmed code is not exactly one character join no group.
        const std::string code = TrimmedField(report, "BandID");
        if (code.size() == 1)
            groups_[code[0]].push_back(i);
    }
}

const std::vector<int>& TDocListGroups::Rows(char code) const {
    static const std::vector<int> none;
    const auto found = groups_.find(code);
    return found == groups_.end() ? none : found->second;
}

bool TDocListGroups::HasNext(char code) const {
    const auto next = next_.find(code);
    return (next == next_.end() ? 0 : next->second) < Rows(code).size();
}

// Ask HasNext first: past the last row, at() throws std::out_of_range.
int TDocListGroups::TakeNext(char code) { return Rows(code).at(next_[code]++); }

std::string DocListText(std::string_view cp950, int n) {
    std::string out;
    size_t start = 0;
    // "A\r\nB" has size 4: line A ends at 1, the CR LF pair is skipped as one break, B starts at
    // 3, and start becomes 5, which ends the loop.
    while (start <= cp950.size()) {
        size_t end = cp950.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = cp950.size();
        const std::string_view line = cp950.substr(start, end - start);
        // The test of start keeps an empty first line, after which out is still empty.
        if (!out.empty() || start > 0)
            out += '\n';
        out += n > 0 ? InsertWrapBlanks(line, n) : std::string(line);
        if (end < cp950.size() && cp950[end] == '\r' && end + 1 < cp950.size() && cp950[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    // InsertWrapBlanks works on the CP950 text, so the conversion comes last.
    return Cp950ToUtf8(out);
}

std::string DocListField(TMemoryParsing& report, const char* field, int wrap) {
    return DocListText(TrimmedField(report, field), wrap);
}

std::optional<Currency> PrintedAmount(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    const std::string_view trimmed = TrimText(digits);
    if (trimmed.empty())
        return std::nullopt;
    // "12,345" arrives here as 12345. An unreadable text takes the zero default, which callers can
    // tell from the nothing of a blank.
    return StrToAmountDef(trimmed, Currency());
}

int DrawListedNames(TQRImage& image, std::string_view item0, const QFont& font, bool withUnended) {
    // Drops the three bytes of "dis"; min keeps substr from throwing on a shorter text.
    std::string_view rest = item0.substr(std::min<size_t>(3, item0.size()));
    double y = 0;
    int names = 0;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos && !withUnended)
            break;
        const std::string_view part = rest.substr(0, comma);
        const std::string text = part.find("0x") != std::string_view::npos
                                     ? QString::fromStdU16String(HexTextToWide(part)).toStdString()
                                     : Cp950ToUtf8(part);
        image.Canvas().DrawText({0, y}, text, font);
        // For "disA,B", A is drawn at 0, and B, which has no comma, 14 pixels (about 3.7 mm)
        // lower, but only with withUnended.
        y += 14 * PixelMm;
        ++names;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return names;
}

// Must keep the same step as DrawListedNames; 3 names take about 11.1 mm.
double ListedNamesHeight(int names) { return names * 14 * PixelMm; }

bool StandardDeductionApplied(TdmZVRMain& dm) { return TrimmedField(dm.mpDeductTotal, "STD_TP") == "Y"; }

bool KeepsDocumentsUnderStandardDeduction(const std::string& item) {
    for (const char* kept : {"財產交易", "身心障礙", "教育學費"})
        if (item.find(kept) != std::string::npos)
            return true;
    return false;
}

std::string StandardDeductionListNote(TdmZVRMain& dm) {
    if (!StandardDeductionApplied(dm) || dm.mpDeduct.GetRecordCount() == 0)
        return {};
    return "＊您輸入的列舉扣除項目，經系統計算後採用標準扣除額較有利，無須檢附列舉扣除項目之證明文件。"
           "其餘扣除 　項目應檢附之證明文件如下：";
}
