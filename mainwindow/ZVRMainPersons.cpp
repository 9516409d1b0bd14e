/*
 * Builds the person lists behind the pages' pick lists and carries a changed or removed ID through
 * the record sets. Both halves of a pick list get their entries from PersonEntries, which keeps
 * their order equal; the code combo takes ID and Big5 name, the Unicode combo the exact name.
 * Renaming and deleting both go through ChangeEachSet, which switches the panels off, works
 * through the active sets one at a time with their record numbers kept, and switches the panels on
 * again.
 */
#include "mainwindow/ZVRMainPersons.h"

#include "helpers/Cp950.h"
#include "helpers/Exception.h"
#include "helpers/IdentityChecks.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "returndata/ZVRDataModule.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

#include <algorithm>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

bool IsEducationPerson(std::string_view title, std::string_view year, std::string_view school) {
    // The age limit is exclusive: 16 is left out and 17 is taken.
    return (title == "3" || title == "C") && AgeFromROCYear(year) > 16 && school == "Y";
}

// Judges the record the set stands on, so the caller moves there first. PayerAndSpouse does not
// get this far, as PersonEntries returns earlier for it; the default serves the full list.
bool Included(TPersonList list, TMemoryParsing& persons) {
    switch (list) {
    case TPersonList::Acceptable:
        return IsAcceptablePersonIDN(Trimmed(persons.GetFieldAsString("IDN")));
    case TPersonList::Education:
        return IsEducationPerson(Trimmed(persons.GetFieldAsString("TITLE")),
                                 Trimmed(persons.GetFieldAsString("YR")),
                                 Trimmed(persons.GetFieldAsString("SCHL")));
    default:
        return true;
    }
}

// Leaves the set in browse state on its record number (on the last record
// when that number is beyond the end), also when the change failed midway.
class TRecordNumberKeeper {
public:
    explicit TRecordNumberKeeper(TMemoryParsing& set) : set_(set), recNo_(set.GetRecNo()) {}
    ~TRecordNumberKeeper() {
        // The destructor may run while an exception from the change is passing through; a second
        // one leaving it would end the program.
        try {
            const TDataSetState state = set_.GetState();
            // A change that failed between Edit and Post leaves the record open; cancelling drops
            // the half-made edit before the move.
            if (state == dsEdit || state == dsInsert)
                set_.Cancel();
            const int count = set_.GetRecordCount();
            // With record number 4 of five records and two of them deleted, the count is 3 and the
            // set goes to min(4, 2) = 2. A negative number or an empty set moves nowhere.
            if (recNo_ >= 0 && count > 0)
                set_.MoveTo(std::min(recNo_, count - 1));
        } catch (...) {
            // The failure of the change is the one reported.
        }
    }
    TRecordNumberKeeper(const TRecordNumberKeeper&) = delete;
    TRecordNumberKeeper& operator=(const TRecordNumberKeeper&) = delete;

private:
    TMemoryParsing& set_;
    int recNo_;
};

// The common frame of a person-wide change: panels switched off, each set
// changed with its record number kept, panels always switched on again.
template <class Change>
void ChangeEachSet(const std::vector<TMemoryParsing*>& sets, const std::vector<TJDBKernel*>& panels,
                   Change change) {
    // All panels go quiet before the first set is touched, because the changes step through every
    // record and the panels would otherwise follow each move.
    for (TJDBKernel* panel : panels)
        if (panel)
            panel->DBDisableNotify();
    try {
        for (TMemoryParsing* set : sets) {
            if (!set || !set->GetActive())
                continue;
            // Lives for one pass of the loop, so each set is back on its record before the next
            // one starts and before the panels are switched on.
            TRecordNumberKeeper keeper(*set);
            change(*set);
        }
    } catch (...) {
        // Unwinding has already run the keeper of the failing set when this starts, so the panels
        // wake up on a restored set. Sets finished earlier keep their changes; nothing is rolled
        // back.
        for (TJDBKernel* panel : panels)
            if (panel)
                panel->DBEnableNotify();
        throw;
    }
    for (TJDBKernel* panel : panels)
        if (panel)
            panel->DBEnableNotify();
}

bool HoldsPerson(TMemoryParsing& set, const std::string& idn) {
    return Trimmed(set.GetFieldAsString("IDN")) == idn;
}

// With the set sorted by ID as A, B, C, renaming A to D posts it at record 2, so n stays 0 and B
// is looked at next. Renaming C to a new first ID lands it at 0, which is not beyond n = 2, so n
// goes on to 3 and the loop ends. The new ID must differ from the old one, which
// RenamePersonRecords ensures; a renamed record met again further down is then just stepped over.
void RenameInSet(TMemoryParsing& set, const std::string& oldIdn, const std::string& newIdn) {
    int n = 0;
    while (n < set.GetRecordCount()) {
        set.MoveTo(n);
        if (!HoldsPerson(set, oldIdn)) {
            ++n;
            continue;
        }
        set.Edit();
        set.SetFieldAsString("IDN", newIdn);
        set.Post();
        // The post re-sorted the set and left it on the renamed record. Moved
        // further down, it took the records after it up by one: the next one
        // to look at is at n again. Otherwise it is the one after n.
        if (set.GetRecNo() <= n)
            ++n;
    }
}

// The count is read once, before any delete. That is enough because deleting record n leaves the
// numbers below n as they were.
void DeleteInSet(TMemoryParsing& set, const std::string& idn) {
    // From the end: a delete moves up only records already looked at.
    for (int n = set.GetRecordCount() - 1; n >= 0; --n) {
        set.MoveTo(n);
        if (HoldsPerson(set, idn))
            set.Delete();
    }
}

// ChangeEachSet does not pair panels with sets by position, but a set added to PersonRecordSets
// needs its panel here too, or that panel follows every step of the change.
std::vector<TJDBKernel*> PersonPanels(TfrmZVRMain& form) {
    return {form.mpnlIncom, form.mpnlDeduct, form.mpnlInvest, form.mpnlBasicIncom, form.mpnlSecu};
}

void FillCodeCombo(TJDBCodeComboBox* combo, const std::vector<TPersonEntry>& entries) {
    std::vector<TCodeAndName> lists;
    for (const TPersonEntry& entry : entries)
        lists.push_back({entry.idn, entry.name});
    SetCodeLists(combo, lists);
}

// Filling a list is no choice of the user: the combo's change handler, which
// sets the paired code, does not run for it.
void FillUnicodeCombo(QComboBox* combo, const std::vector<TPersonEntry>& entries) {
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    // The position is kept, not the person: index 2 selects whichever entry is third after the
    // refill.
    const int index = combo->currentIndex();
    combo->clear();
    for (const TPersonEntry& entry : entries)
        combo->addItem(QString::fromStdU16String(entry.shown));
    if (index >= 0)
        combo->setCurrentIndex(index);
}

std::vector<TPersonEntry> Entries(TfrmZVRMain& form, TPersonList list) {
    return PersonEntries(form.DataModule(), list, BasicPersonEditors(form));
}

} // namespace

// The editors matter only for PayerAndSpouse, so that list shows text typed but not yet posted;
// the other lists read the records alone.
std::vector<TPersonEntry> PersonEntries(TdmZVRMain& dm, TPersonList list,
                                        const TBasicPersonEditors& editors) {
    std::vector<TPersonEntry> entries;
    if (list == TPersonList::PayerAndSpouse) {
        const std::string payer = Trimmed(editors.IDN);
        // The taxpayer is entered even with an empty ID or name, so the spouse, when present, is
        // always entry 1. The name code comes from the record while the name comes from the
        // editor.
        entries.push_back(
            {payer, Trimmed(editors.TAX_PAYER), CodeOrName(BasicPersonField(dm, "NMCODE"), editors.TAX_PAYER)});
        const std::string spouse = Trimmed(editors.SPOUS_IDN);
        if (!Trimmed(editors.SPOUS).empty() && IsAcceptablePersonIDN(spouse))
            entries.push_back(
                {spouse, Trimmed(editors.SPOUS), CodeOrName(BasicPersonField(dm, "SPOUSCODE"), editors.SPOUS)});
        return entries;
    }
    TMemoryParsing& persons = dm.mpAllDepnts;
    for (int n = 0; n < persons.GetRecordCount(); ++n) {
        persons.MoveTo(n);
        // Filtering happens here, before either combo is filled, so a person left out is missing
        // from both halves and the indexes still match.
        if (!Included(list, persons))
            continue;
        const std::string idn = Trimmed(persons.GetFieldAsString("IDN"));
        const std::string name = Trimmed(persons.GetFieldAsString("NM"));
        entries.push_back({idn, name, PersonDisplayName(dm, idn, persons.GetFieldAsString("NMCODE"), name)});
    }
    return entries;
}

std::vector<TMemoryParsing*> PersonRecordSets(TdmZVRMain& dm) {
    return {&dm.mpIncom, &dm.mpDeduct, &dm.mpInvest, &dm.mpBasicImcom, &dm.mpSecuIncm};
}

void RenamePersonRecords(const std::vector<TMemoryParsing*>& sets, const std::vector<TJDBKernel*>& panels,
                         std::string_view oldIdn, std::string_view newIdn) {
    // Both IDs are trimmed, as are the stored ones in HoldsPerson, so IDs that differ only in
    // surrounding spaces count as equal and cause no rename.
    const std::string from = Trimmed(oldIdn);
    const std::string to = Trimmed(newIdn);
    // Records without a person stay without one.
    if (from.empty() || from == to)
        return;
    ChangeEachSet(sets, panels, [&](TMemoryParsing& set) { RenameInSet(set, from, to); });
}

void DeletePersonRecords(const std::vector<TMemoryParsing*>& sets, const std::vector<TJDBKernel*>& panels,
                         std::string_view idn) {
    const std::string person = Trimmed(idn);
    // An empty ID would match every record that names no person and delete them all.
    if (person.empty())
        return;
    ChangeEachSet(sets, panels, [&](TMemoryParsing& set) { DeleteInSet(set, person); });
}

// ---- the main window's members ----

void SetCodeLists(TJDBCodeComboBox* combo, const std::vector<TCodeAndName>& entries) {
    if (!combo)
        return;
    QStringList codes, names;
    for (const TCodeAndName& entry : entries) {
        codes << Cp950ToQString(entry.code);
        names << Cp950ToQString(entry.name);
    }
    // Both old lists are emptied before either new one is set, so new codes never stand beside
    // names of the previous list.
    combo->SetCodeIDList({});
    combo->SetCodeNameList({});
    combo->SetCodeIDList(codes);
    combo->SetCodeNameList(names);
    // Comes last because it looks up the current code in the lists just set.
    combo->LoadCodes();
}

TBasicPersonEditors BasicPersonEditors(TfrmZVRMain& form) {
    TdmZVRMain& dm = form.DataModule();
    auto value = [&](const char* editor, const char* field) {
        // The cast gives null for a missing control as well as for one of another type; both fall
        // back to the field of mpBasic.
        if (auto* edit = qobject_cast<TJDBEdit*>(form.NamedControl(editor)))
            return Trimmed(edit->Text());
        return BasicPersonField(dm, field);
    };
    return {value("cedtBasic_IDN", "IDN"), value("cedtBasic_TAX_PAYER", "TAX_PAYER"),
            value("cedtBasic_SPOUS", "SPOUS"), value("cedtBasic_SPOUS_IDN", "SPOUS_IDN")};
}

void ResetAllDepntCode(TfrmZVRMain& form, TJDBCodeComboBox* combo) {
    FillCodeCombo(combo, Entries(form, TPersonList::All));
}

void ResetAllDepntCode2(TfrmZVRMain& form, TJDBCodeComboBox* combo) {
    FillCodeCombo(combo, Entries(form, TPersonList::PayerAndSpouse));
}

void ResetAllDepntCode3(TfrmZVRMain& form, TJDBCodeComboBox* combo) {
    FillCodeCombo(combo, Entries(form, TPersonList::Acceptable));
}

// Offers the same persons as number 2. ResetAllDepntSpeCode4 does the same for the other half of
// the pair, so the two must change together.
void ResetAllDepntCode4(TfrmZVRMain& form, TJDBCodeComboBox* combo) { ResetAllDepntCode2(form, combo); }

void ResetAllDepntEdu(TfrmZVRMain& form, TJDBCodeComboBox* combo) {
    FillCodeCombo(combo, Entries(form, TPersonList::Education));
}

void ResetAllDepntSpeCode(TfrmZVRMain& form, QComboBox* combo) {
    FillUnicodeCombo(combo, Entries(form, TPersonList::All));
}

void ResetAllDepntSpeCode2(TfrmZVRMain& form, QComboBox* combo) {
    FillUnicodeCombo(combo, Entries(form, TPersonList::PayerAndSpouse));
}

void ResetAllDepntSpeCode3(TfrmZVRMain& form, QComboBox* combo) {
    FillUnicodeCombo(combo, Entries(form, TPersonList::Acceptable));
}

void ResetAllDepntSpeCode4(TfrmZVRMain& form, QComboBox* combo) { ResetAllDepntSpeCode2(form, combo); }

// Adds to the end of the Unicode half only; the paired code combo gets no entry here, so the
// indexes match only if its list holds this person at the same place.
void InsertSpeCode(TfrmZVRMain& form, QComboBox* combo, std::string_view idn, std::string_view nameCode,
                   std::string_view big5Name) {
    if (!combo)
        return;
    const QSignalBlocker blocker(combo);
    combo->addItem(QString::fromStdU16String(PersonDisplayName(form.DataModule(), idn, nameCode, big5Name)));
}

// Supplies the window's own sets and panels to the overload above, which does the trimming and the
// checks for empty or equal IDs.
void RenamePersonRecords(TfrmZVRMain& form, std::string_view oldIdn, std::string_view newIdn) {
    RenamePersonRecords(PersonRecordSets(form.DataModule()), PersonPanels(form), oldIdn, newIdn);
}

void DeletePersonRecords(TfrmZVRMain& form, std::string_view idn) {
    DeletePersonRecords(PersonRecordSets(form.DataModule()), PersonPanels(form), idn);
}
