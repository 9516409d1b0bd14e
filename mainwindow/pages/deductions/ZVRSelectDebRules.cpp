/*
 * Turns each loan record into one line of 92 bytes for the picker. DebLines walks mpDeb and calls
 * DebLine on the record it stands on; DebLine looks up the borrower's name and sends each column
 * through FitColumn. The lookup moves mpAllDepnts and puts it back.
 */
#include "mainwindow/pages/deductions/ZVRSelectDebRules.h"

#include "helpers/Cp950.h"
#include "helpers/ZVRLib.h"
#include "returndata/ZVRDataModule.h"

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

std::string PersonName(TMemoryParsing& persons, const std::string& idn) {
    if (idn.empty())
        return {};
    const int recNo = persons.GetRecNo();
    std::string name;
    // The search ends at the first matching person with a name; an unknown number gives an empty
    // text.
    for (int n = 0; n < persons.GetRecordCount() && name.empty(); ++n) {
        persons.MoveTo(n);
        if (Trimmed(persons.GetFieldAsString("IDN")) == idn)
            name = Trimmed(persons.GetFieldAsString("NM"));
    }
    // The position is restored only if it was a valid record before.
    if (recNo >= 0 && recNo < persons.GetRecordCount())
        persons.MoveTo(recNo);
    return name;
}

} // namespace

std::string FitColumn(std::string_view text, size_t width) {
    std::string column(text.substr(0, Cp950FittingLength(text, width)));
    column.resize(width, ' ');
    return column;
}

std::string DebLine(TdmZVRMain& dm) {
    TMemoryParsing& deb = dm.mpDeb;
    const std::string debtor = Trimmed(deb.GetFieldAsString("DEBTOR_IDN"));
    // Padding on the left aligns the digits: 1234567 becomes "1,234,567", nine bytes behind four
    // blanks.
    const std::string amount = PadLeft(FormatAmount(StrToAmount(Trimmed(deb.GetFieldAsString("AMT")))), 13, ' ');
    return FitColumn(PersonName(dm.mpAllDepnts, debtor), 10) + FitColumn(debtor, 15) +
           FitColumn(Trimmed(deb.GetFieldAsString("DEBT_BANK")), 14) + FitColumn(amount, 13) +
           FitColumn(Trimmed(deb.GetFieldAsString("ADDRESS")), 40);
}

std::vector<std::string> DebLines(TdmZVRMain& dm) {
    TMemoryParsing& deb = dm.mpDeb;
    deb.SetSortFields("");
    std::vector<std::string> lines;
    for (int n = 0; n < deb.GetRecordCount(); ++n) {
        deb.MoveTo(n);
        lines.push_back(DebLine(dm));
    }
    if (deb.GetRecordCount() > 0)
        deb.First();
    return lines;
}
