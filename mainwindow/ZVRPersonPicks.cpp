#include "mainwindow/ZVRPersonPicks.h"

#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBText.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

QString Decoded(const std::string& code) {
    const std::u16string wide = HexTextToWide(Trimmed(code));
    return QString::fromStdU16String(wide);
}

QString DisplayName(TdmZVRMain& dm, TMemoryParsing& persons) {
    const std::string idn = Trimmed(persons.GetFieldAsString("IDN"));
    TMemoryParsing& basic = dm.mpBasic;
    QString name;
    if (basic.GetRecordCount() > 0 && !idn.empty()) {
        if (idn == Trimmed(basic.GetFieldAsString("IDN")))
            name = Decoded(basic.GetFieldAsString("NMCODE"));
        else if (idn == Trimmed(basic.GetFieldAsString("SPOUS_IDN")))
            name = Decoded(basic.GetFieldAsString("SPOUSCODE"));
    }
    if (name.isEmpty())
        name = Decoded(persons.GetFieldAsString("NMCODE"));
    if (name.isEmpty())
        name = Cp950ToQString(Trimmed(persons.GetFieldAsString("NM")));
    return name;
}

TCustomDateEdit* NamedDateEdit(TfrmZVRMain& form, QWidget* part) {
    return qobject_cast<TCustomDateEdit*>(form.NamedControl(part->property("Hint").toString().toStdString()));
}

int DatePart(const TCustomDateEdit& date, int part) {
    switch (part) {
    case 1:
        return date.DateYear();
    case 2:
        return date.DateMonth();
    case 3:
        return date.DateDay();
    default:
        return 0;
    }
}

std::string PartText(int value) { return value > 0 ? std::to_string(value) : std::string(); }

} // namespace

void FillPersonCodes(TdmZVRMain& dm, TJDBCodeComboBox* combo) {
    if (!combo)
        return;
    QStringList codes, names;
    TMemoryParsing& persons = dm.mpAllDepnts;
    for (int r = 0; r < persons.GetRecordCount(); ++r) {
        persons.MoveTo(r);
        codes << Cp950ToQString(Trimmed(persons.GetFieldAsString("IDN")));
        names << Cp950ToQString(Trimmed(persons.GetFieldAsString("NM")));
    }
    combo->SetCodeIDList(codes);
    combo->SetCodeNameList(names);
    combo->SyncCodeName();
}

void FillPersonNames(TdmZVRMain& dm, QComboBox* combo) {
    if (!combo)
        return;
    const int index = combo->currentIndex();
    const QSignalBlocker blocker(combo);
    combo->clear();
    TMemoryParsing& persons = dm.mpAllDepnts;
    for (int r = 0; r < persons.GetRecordCount(); ++r) {
        persons.MoveTo(r);
        combo->addItem(DisplayName(dm, persons));
    }
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void PickPersonCode(const QComboBox* names, TJDBCodeComboBox* codes) {
    const int index = names->currentIndex();
    const QStringList& ids = codes->CodeIDList();
    codes->SetCode(index >= 0 && index < ids.size() ? QStringToCp950(ids[index]) : std::string());
}

void cedtYearMonthDayChange(TfrmZVRMain& form, QWidget* sender) {
    auto* edit = qobject_cast<TJDBEdit*>(sender);
    TCustomDateEdit* date = edit ? NamedDateEdit(form, edit) : nullptr;
    if (!date)
        return;
    const int part = edit->property("Tag").toInt();
    const int value = static_cast<int>(StrToAmount(edit->Text()).Units());
    switch (part) {
    case 1:
        date->SetDateYear(value);
        break;
    case 2:
        date->SetDateMonth(value);
        break;
    case 3:
        date->SetDateDay(value);
        break;
    default:
        return;
    }
    const std::string shown = PartText(DatePart(*date, part));
    if (shown != edit->Text())
        edit->SetText(shown);
}

void cedtYearMonthDayResetData(TfrmZVRMain& form, QWidget* sender, std::string& value) {
    TCustomDateEdit* date = NamedDateEdit(form, sender);
    if (date)
        value = PartText(DatePart(*date, sender->property("Tag").toInt()));
}
