/*
 * Keeps one special-deduction list in step with the records behind it. The constructor collects
 * the persons already marked in mpAllDepnts; Add, Change and Remove then alter the rows and the
 * records together, with PutPerson passing over a set that has no record of the person. The rows
 * end in one blank row at all times, and the index checks rely on it. WriteTotals comes last and
 * sums the person records, not the rows. These steps move the current record of the sets and do
 * not restore it.
 */
#include "mainwindow/pages/deductions/ZVRDeductPersonListsRules.h"

#include "helpers/ZVRLib.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// Moves the set onto the record whose field holds the ID; false when none.
bool MoveToPerson(TMemoryParsing& set, const char* field, const std::string& idn) {
    // Stops at the first match and leaves the set standing on it; PutPerson and Add go on to use
    // that record. Without a match the set has still been moved.
    for (int n = 0; n < set.GetRecordCount(); ++n) {
        set.MoveTo(n);
        if (Trimmed(set.GetFieldAsString(field)) == idn)
            return true;
    }
    return false;
}

// Writes the fields of the person's record of a set, when it has one.
void PutPerson(TMemoryParsing& set, const char* field, const std::string& idn,
               const std::vector<std::pair<const char*, std::string>>& values) {
    // An empty ID must stop here: a blank SPOUS_IDN would otherwise equal it, and the values would
    // land in a spouse's fields with no spouse entered.
    if (idn.empty() || !MoveToPerson(set, field, idn))
        return;
    set.Edit();
    for (const auto& [name, value] : values)
        set.SetFieldAsString(name, value);
    set.Post();
}

// Brings a typed amount into the form used both in the records and in the rows, so the grid shows
// what was stored.
std::string WholeUnits(std::string_view amount) { return FormatAmountPlain(StrToAmount(Trimmed(amount))); }

// Meant for the two lists with amounts; the disability list must not ask, as it would get
// PROP_AMT.
const char* AmountField(TSpecialList kind) { return kind == TSpecialList::Edu ? "DEP_EDU" : "PROP_AMT"; }

} // namespace

// The infos are built once and live until the program ends, so callers may keep the reference. The
// number of headers has to agree with hasAmount: three with an amount, two without.
const TSpecialListInfo& SpecialListInfo(TSpecialList kind) {
    static const TSpecialListInfo disab{"增刪身心障礙人士資料",
                                        {"身心障礙人士姓名", "統一編號"},
                                        "請選擇身心障礙人士",
                                        "",
                                        "此身心障礙人士已在名單中",
                                        false};
    static const TSpecialListInfo edu{"選擇在學扶養子女身分",
                                      {"在學扶養子女姓名", "統一編號", "學費金額"},
                                      "請選擇在學扶養親屬",
                                      "教育學費實際發生金額不可為空白",
                                      "此在學扶養親屬已在名單中",
                                      true};
    static const TSpecialListInfo prop{"增修財產交易損失明細資料",
                                       {"財產交易損失姓名", "統一編號", "損失金額"},
                                       "請選擇財產交易損失姓名",
                                       "財產交易損失金額不可為空白",
                                       "此財產交易損失姓名已在名單中",
                                       true};
    switch (kind) {
    case TSpecialList::Disab:
        return disab;
    case TSpecialList::Edu:
        return edu;
    default:
        return prop;
    }
}

TSpecialListRows::TSpecialListRows(TdmZVRMain& dm, TSpecialList kind) : dm_(dm), kind_(kind) {
    TMemoryParsing& persons = dm_.mpAllDepnts;
    for (int n = 0; n < persons.GetRecordCount(); ++n) {
        persons.MoveTo(n);
        TSpecialRow row{Trimmed(persons.GetFieldAsString("NM")), Trimmed(persons.GetFieldAsString("IDN")), {}};
        bool listed = false;
        if (kind_ == TSpecialList::Disab) {
            listed = Trimmed(persons.GetFieldAsString("DEP_DISAB")) == "Y";
        } else {
            const Currency amount = StrToAmount(Trimmed(persons.GetFieldAsString(AmountField(kind_))));
            // An amount above zero is what puts a person on these lists, which is why ClearPerson
            // takes someone off by writing "0".
            listed = amount > Currency();
            row.amount = FormatAmountPlain(amount);
        }
        if (listed)
            rows_.push_back(std::move(row));
    }
    // The blank row is added even when nobody is listed, so rows_ is never empty and BlankRow() is
    // at least 0.
    rows_.emplace_back();
}

// Searches the persons only; the blank row with its empty ID is left out. Gives -1 when the ID is
// not listed.
int TSpecialListRows::RowOf(const std::string& idn) const {
    for (int row = 0; row < BlankRow(); ++row)
        if (rows_[static_cast<size_t>(row)].idn == idn)
            return row;
    return -1;
}

// Refuses in a fixed order: no person, then no amount, then a person already listed. Nothing is
// written before these three have passed.
std::string TSpecialListRows::Add(std::string_view idnText, std::string_view amount) {
    const std::string idn = Trimmed(idnText);
    const TSpecialListInfo& info = SpecialListInfo(kind_);
    if (idn.empty())
        return info.chooseMessage;
    if (info.hasAmount && Trimmed(amount).empty())
        return info.blankAmountMessage;
    if (RowOf(idn) >= 0)
        return info.listedMessage;
    WritePerson(idn, amount, true);
    if (MoveToPerson(dm_.mpAllDepnts, "IDN", idn)) {
        // The name is read from the record on which MoveToPerson has just stopped. The new person
        // takes the place of the blank row and a fresh one follows: with two persons the blank row
        // 2 is filled and row 3 becomes the blank one.
        rows_.back() = {Trimmed(dm_.mpAllDepnts.GetFieldAsString("NM")), idn,
                        info.hasAmount ? WholeUnits(amount) : std::string()};
        rows_.emplace_back();
    }
    return {};
}

std::string TSpecialListRows::Change(int selected, std::string_view idnText, std::string_view amount) {
    const std::string idn = Trimmed(idnText);
    const TSpecialListInfo& info = SpecialListInfo(kind_);
    if (idn.empty())
        return info.chooseMessage;
    // The blank row holds no one to change.
    if (selected < 0 || selected >= BlankRow())
        return {};
    const int listed = RowOf(idn);
    // Finding the person in the selected row itself is no duplicate; that is the plain case of
    // changing an amount.
    if (listed >= 0 && listed != selected)
        return info.listedMessage;
    WritePerson(idn, amount, false);
    std::string name;
    if (MoveToPerson(dm_.mpAllDepnts, "IDN", idn))
        name = Trimmed(dm_.mpAllDepnts.GetFieldAsString("NM"));
    rows_[static_cast<size_t>(selected)] = {name, idn, WholeUnits(amount)};
    return {};
}

bool TSpecialListRows::Remove(int selected) {
    if (selected < 0 || selected >= BlankRow())
        return false;
    // The ID is copied first, because the erase destroys the row that holds it and ClearPerson
    // still needs it.
    const std::string idn = rows_[static_cast<size_t>(selected)].idn;
    rows_.erase(rows_.begin() + selected);
    ClearPerson(idn);
    return true;
}

void TSpecialListRows::WritePerson(const std::string& idn, std::string_view amountText, bool adding) {
    const std::string amount = WholeUnits(amountText);
    std::vector<std::pair<const char*, std::string>> person;
    switch (kind_) {
    case TSpecialList::Disab:
        person = {{"DEP_DISAB", "Y"}, {"DISAB_DOWNLOAD", "N"}};
        // The ID is tried both as the taxpayer's and as the spouse's; PutPerson writes nothing
        // where it does not match, so no test of the person's role is needed.
        PutPerson(dm_.mpBasic, "IDN", idn, {{"PAYER_DISAB", "Y"}, {"PAYER_DISAB_DNLD", "N"}});
        PutPerson(dm_.mpBasic, "SPOUS_IDN", idn, {{"SPOUS_DISAB", "Y"}, {"SPOUS_DISAB_DNLD", "N"}});
        break;
    case TSpecialList::Edu:
        person = {{"DEP_EDU", amount}};
        // The download mark is set to "N" on an addition; a later change of the amount leaves it
        // as it is.
        if (adding)
            person.emplace_back("EDU_DOWNLOAD", "N");
        break;
    case TSpecialList::Prop:
        person = {{"PROP_AMT", amount}};
        PutPerson(dm_.mpBasic, "IDN", idn, {{"PAYER_PROC_AMT", amount}});
        PutPerson(dm_.mpBasic, "SPOUS_IDN", idn, {{"SPOUS_PROC_AMT", amount}});
        break;
    }
    // The same fields go into both person sets, which must agree.
    PutPerson(dm_.mpAllDepnts, "IDN", idn, person);
    PutPerson(dm_.mpDepnt, "IDN", idn, person);
}

// Undoes the marks and amounts of WritePerson in the same sets and leaves the download marks
// alone. A field added there that decides who is listed needs its reset here.
void TSpecialListRows::ClearPerson(const std::string& idn) {
    switch (kind_) {
    case TSpecialList::Disab:
        PutPerson(dm_.mpAllDepnts, "IDN", idn, {{"DEP_DISAB", "N"}});
        PutPerson(dm_.mpDepnt, "IDN", idn, {{"DEP_DISAB", "N"}});
        PutPerson(dm_.mpBasic, "IDN", idn, {{"PAYER_DISAB", "N"}});
        PutPerson(dm_.mpBasic, "SPOUS_IDN", idn, {{"SPOUS_DISAB", "N"}});
        break;
    case TSpecialList::Edu:
        PutPerson(dm_.mpAllDepnts, "IDN", idn, {{"DEP_EDU", "0"}});
        PutPerson(dm_.mpDepnt, "IDN", idn, {{"DEP_EDU", "0"}});
        break;
    case TSpecialList::Prop:
        PutPerson(dm_.mpAllDepnts, "IDN", idn, {{"PROP_AMT", "0"}});
        PutPerson(dm_.mpDepnt, "IDN", idn, {{"PROP_AMT", "0"}});
        PutPerson(dm_.mpBasic, "IDN", idn, {{"PAYER_PROC_AMT", "0"}});
        PutPerson(dm_.mpBasic, "SPOUS_IDN", idn, {{"SPOUS_PROC_AMT", "0"}});
        break;
    }
}

void TSpecialListRows::WriteTotals() {
    if (kind_ == TSpecialList::Prop)
        return;
    TMemoryParsing& persons = dm_.mpAllDepnts;
    int64_t disabled = 0;
    Currency tuition;
    const Currency cap = Currency::FromUnits(TuitionCapPerPerson);
    for (int n = 0; n < persons.GetRecordCount(); ++n) {
        persons.MoveTo(n);
        // The comparison counts as 1 or 0.
        disabled += Trimmed(persons.GetFieldAsString("DEP_DISAB")) == "Y";
        const Currency amount = StrToAmount(Trimmed(persons.GetFieldAsString("DEP_EDU")));
        // The cap applies to each person before adding: tuition of 30000 and 18000 gives 25000 +
        // 18000 = 43000.
        if (amount > Currency())
            tuition += std::min(amount, cap);
    }
    TMemoryParsing& total = dm_.mpDeductTotal;
    // Without a record in mpDeductTotal there is nowhere to write, and none is created.
    if (total.GetRecordCount() == 0)
        return;
    total.First();
    total.Edit();
    if (kind_ == TSpecialList::Disab) {
        total.SetFieldAsString("DISAB_NO", std::to_string(disabled));
        // Two disabled persons give DISAB_NO 2 and DISAB 2 × 128000 = 256000.
        total.SetFieldAsString("DISAB", FormatAmountPlain(Currency::FromUnits(disabled * DisabledPersonDeduction)));
    } else {
        total.SetFieldAsString("EDU", FormatAmountPlain(tuition));
    }
    total.Post();
}
