/*
 * Turns the fixed-width slices of a record text into typed values and back, and keeps the layouts
 * that say where those slices lie. A change to the list of layouts recomputes the offsets and the
 * record length, then tells the owner. A read cuts the slice from the owner's text, strips the
 * fill and decodes sign and implied point. A write encodes, pads to the field size and gives the
 * owner either the changed bytes or a recomposed record; hooks force the recomposing or copying
 * path. Lookups by name use indexes built on demand, which go stale when the fields are rebuilt or
 * names change.
 */
#include "recordmodel/ParsingFields.h"

#include "helpers/Cp950.h"
#include "recordmodel/RecordText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr const char* kRefusedTypeText =
    "您僅可於TParsingFieldDef中定義欄位型態為ftString, ftWideString, ftBoolean, ftCurrency, ftDate, ftTime, "
    "ftDateTime, ftFloat, ftWord, ftSmallint, ftInteger, ftLargeInt.";

// Overpunch of the last digit of a negative number: "!" for 0, "J".."R" for 1..9.
constexpr char kOverpunch[] = "!JKLMNOPQR";

// "是" and "對" in CP950.
constexpr std::string_view kYesCp950 = "\xAC\x4F";
constexpr std::string_view kRightCp950 = "\xB9\xEF";

struct TypeInfo {
    TFieldType type;
    TFieldGroup group;
    const char* name;
};

// A type without a row here is refused by SetFieldType and LoadFromDecl. The group drives encoding
// and decoding; the name is what CellText shows in its type column.
constexpr TypeInfo kAcceptedTypes[] = {
    {ftString, TFieldGroup::Text, "String"},         {ftSmallint, TFieldGroup::Integer, "Smallint"},
    {ftInteger, TFieldGroup::Integer, "Integer"},    {ftWord, TFieldGroup::Integer, "Word"},
    {ftBoolean, TFieldGroup::Boolean, "Boolean"},    {ftFloat, TFieldGroup::Decimal, "Float"},
    {ftCurrency, TFieldGroup::Decimal, "Currency"},  {ftDate, TFieldGroup::DateTime, "Date"},
    {ftTime, TFieldGroup::DateTime, "Time"},         {ftDateTime, TFieldGroup::DateTime, "DateTime"},
    {ftWideString, TFieldGroup::Text, "WideString"}, {ftLargeint, TFieldGroup::Integer, "Largeint"},
};

const TypeInfo* FindType(TFieldType type) {
    for (const TypeInfo& info : kAcceptedTypes)
        if (info.type == type)
            return &info;
    return nullptr;
}

// Folds a to z only, so every other byte must match exactly. NameHash has to fold the same way, or
// two names equal here could hash apart and the case-blind index would miss one.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z')
            x -= 'a' - 'A';
        if (y >= 'a' && y <= 'z')
            y -= 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

// The `Word` at `bytes`, which need not be aligned.
template <typename Word> uint64_t LoadWord(const char* bytes) {
    Word word;
    // Copying the bytes avoids the misaligned read that a pointer cast could make, since names and
    // slices start at arbitrary addresses.
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// How many bytes at the start of `text` are `fill`, eight at a time while they last.
size_t LeadingFill(std::string_view text, char fill) {
    // The multiplication repeats the fill byte in all eight positions: '0' is 0x30, which gives
    // 0x3030303030303030, so one comparison tests eight bytes.
    const uint64_t fills = 0x0101010101010101ull * static_cast<unsigned char>(fill);
    size_t n = 0;
    while (n + 8 <= text.size() && LoadWord<uint64_t>(text.data() + n) == fills)
        n += 8;
    // The byte loop finishes what the word loop left: either fewer than eight bytes remain, or the
    // next eight hold some other byte. For eleven '0' followed by "7" it adds 3 to the 8 already
    // counted.
    while (n < text.size() && text[n] == fill)
        ++n;
    return n;
}

// How many bytes at the end of `text` are `fill`.
size_t TrailingFill(std::string_view text, char fill) {
    const uint64_t fills = 0x0101010101010101ull * static_cast<unsigned char>(fill);
    const size_t size = text.size();
    size_t n = 0;
    // The word compared is the one that ends just before the n bytes already counted, so the scan
    // walks backwards from the end without reading before the start of the text.
    while (n + 8 <= size && LoadWord<uint64_t>(text.data() + size - n - 8) == fills)
        n += 8;
    while (n < size && text[size - 1 - n] == fill)
        ++n;
    return n;
}

bool IsBlankText(std::string_view text) {
    return TrimBlanks(text).empty();
}

// Accepts a whole number with optional surrounding blanks. Empty text, trailing characters such as
// "12a" and values beyond 64 bits give nullopt. The plus sign is removed by hand because
// std::from_chars takes a leading minus but no plus.
std::optional<int64_t> ParseInteger(std::string_view text) {
    text = TrimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Appends exactly the field's size in bytes: the part of the text that Cp950FittingLength lets in,
// and fill for the rest. With size 6 and fill '0', "123" becomes "000123" when aligned right and
// "123000" when aligned left. A text that is too long keeps its beginning under both alignments.
void AppendPadded(std::string& out, const TParsingFieldDef& def, std::string_view text) {
    size_t size = def.GetSize();
    size_t kept = Cp950FittingLength(text, size);
    if (def.GetAlignment() == paRight)
        out.append(size - kept, def.GetFillChar());
    out.append(text.substr(0, kept));
    if (def.GetAlignment() != paRight)
        out.append(size - kept, def.GetFillChar());
}

// The field's bytes of a record text: shorter or empty where the text ends.
std::string_view Slice(std::string_view record, const TParsingFieldDef& def) {
    // The offset is tested first because substr throws for a start beyond the end. A slice that
    // begins inside the text but runs past it is simply shortened by substr.
    size_t offset = static_cast<size_t>(def.GetOffset());
    if (offset >= record.size())
        return {};
    return record.substr(offset, def.GetSize());
}

// How much of the record text decides a field's slice, and whether the text is
// empty: the bytes up to the field's end, at least one.
size_t SliceEnd(const TParsingFieldDef& def) {
    // The minimum of one matters for a field of size 0 at offset 0: a limit of 0 would give an
    // empty view even for a record with text, and the record would look empty.
    return std::max<size_t>(static_cast<size_t>(def.GetOffset()) + def.GetSize(), 1);
}

// An exception while the text is read, for example from the parser's read hook, counts as an empty
// record, so the callers see blank fields instead of the exception.
std::string SafePlainText(TParsingFieldOwner& owner) {
    try {
        return owner.GetPlainText();
    } catch (...) {
        return {};
    }
}

// The record text read once for one operation: the owner's own bytes when no
// read hook of the parser can change them, else a copy through the hook.
class TRecordText {
public:
    // Only the first `limit` bytes are needed (see PlainTextView).
    TRecordText(TParsingFieldOwner& owner, size_t limit) {
        if (std::optional<std::string_view> view = owner.PlainTextView(limit)) {
            text_ = *view;
        } else {
            copy_ = SafePlainText(owner);
            text_ = copy_;
        }
    }
    std::string_view Text() const { return text_; }

private:
    // The view refers either to the owner's bytes or to this copy, so it may be used only while
    // this object lives and the owner's buffer stays unchanged.
    std::string copy_;
    std::string_view text_;
};

// ToFixed is asked for four decimals at the most and the rest are added as zeros: 1.5 with 6
// decimals is "1.5000" followed by "00", giving "1.500000".
std::string FixedDecimals(Currency value, int decimals) {
    if (decimals <= 4)
        return value.ToFixed(decimals);
    return value.ToFixed(4) + std::string(static_cast<size_t>(decimals - 4), '0');
}

// The decoded text of a raw slice: fill stripped, implied point inserted,
// sign decoded; "0" for an empty numeric field when `recordNotEmpty()`. The
// result is a piece of `raw` where the text needs no change, else it is built
// in `scratch` (which must not hold `raw`).
template <typename RecordNotEmpty>
std::string_view DecodeSlice(const TParsingFieldDef& def, std::string_view raw, RecordNotEmpty recordNotEmpty,
                             std::string& scratch) {
    // With filtering off the slice is returned untouched: no fill is stripped, and neither the
    // overpunched sign nor the implied point is decoded.
    if (!def.GetAutoFilterFillChar())
        return raw;
    // Fill is removed only from the side where padding puts it. On the other side the same
    // character is data: "001200" aligned right with fill '0' becomes "1200", not "12".
    if (def.GetAlignment() == paRight)
        raw.remove_prefix(LeadingFill(raw, def.GetFillChar()));
    else
        raw.remove_suffix(TrailingFill(raw, def.GetFillChar()));

    TFieldGroup group = def.Group();
    if (!IsNumericGroup(group))
        return raw;
    // A numeric slice made up of fill has lost all its digits, so it reads as "0" as long as the
    // record has text. In an empty record it stays empty, which tells no value apart from zero.
    if (raw.empty())
        return recordNotEmpty() ? std::string_view("0") : raw;
    const int percision = def.GetPercision();
    const bool insertPoint = group == TFieldGroup::Decimal && def.GetHideDot() && percision > 0;
    // The sign sits in the last digit: '!' stands for a negative 0 and 'J' to 'R' for negative 1
    // to 9. It is looked for only when the layout has the sign bit, so a letter elsewhere is left
    // as it is.
    const char last = raw.back();
    const bool negative = def.GetSignBit() && (last == '!' || (last >= 'J' && last <= 'R'));
    if (!insertPoint && !negative)
        return raw;

    scratch.assign(raw);
    if (insertPoint) {
        // Zeros stripped as fill are put back until one digit stands before the point. With
        // percision 2, "5" grows to "005" and then becomes "0.05", while "1234" needs none and
        // becomes "12.34".
        if (scratch.size() < static_cast<size_t>(percision) + 1)
            scratch.insert(0, static_cast<size_t>(percision) + 1 - scratch.size(), '0');
        scratch.insert(scratch.size() - static_cast<size_t>(percision), 1, '.');
    }
    if (negative) {
        // The point goes before the last digit at the most, so the last byte is still the overpunch.
        scratch.back() = last == '!' ? '0' : static_cast<char>('1' + (last - 'J'));
        // The minus is inserted last, so it is not counted among the digits when the point is
        // placed. With percision 2 and a hidden point, "12L" goes to "1.2L", then "1.23", then
        // "-1.23".
        scratch.insert(0, 1, '-');
    }
    return scratch;
}

// A view's text as an owned string, taking over `scratch` where the view is it.
std::string OwnedText(std::string_view text, std::string& scratch) {
    // Equal data pointers mean that the decoder built its result in scratch, so the string can be
    // moved out instead of copied. This relies on such a view covering the whole of scratch.
    if (!text.empty() && text.data() == scratch.data())
        return std::move(scratch);
    return std::string(text);
}

} // namespace

std::optional<TFieldGroup> FieldGroupOf(TFieldType type) {
    if (const TypeInfo* info = FindType(type))
        return info->group;
    return std::nullopt;
}

// ---- TParsingFieldDef ----

void TParsingFieldDef::Assign(const TParsingFieldDef& source) {
    alignment_ = source.alignment_;
    SetType(source.fieldType_, source.group_);
    fillChar_ = source.fillChar_;
    autoFilterFillChar_ = source.autoFilterFillChar_;
    fieldName_ = source.fieldName_;
    // The name was assigned directly and not through SetFieldName, so the change has to be
    // announced here.
    NameChanged();
    displayLabel_ = source.displayLabel_;
    percision_ = source.percision_;
    signBit_ = source.signBit_;
    hideDot_ = source.hideDot_;
    OnReadPlainText = source.OnReadPlainText;
    OnWritePlainText = source.OnWritePlainText;
    // ReadAmount keeps a decoded amount together with this revision; raising it makes an amount
    // decoded under the old layout unusable.
    ++revision_;
    // The size goes last because SetSize may call the collection's Changed, which reaches the
    // owner. By then the other settings are in place. An equal size ends early and leaves the
    // offsets alone.
    SetSize(source.size_);
}

// An unlisted type throws before anything is changed. While the owner is designing, and the
// collection is not in the middle of an Assign, the type also sets default padding: numbers get
// '0' on the left, the rest get spaces on the right.
void TParsingFieldDef::SetFieldType(TFieldType value) {
    std::optional<TFieldGroup> group = FieldGroupOf(value);
    if (!group)
        throw EParsingError(kRefusedTypeText);
    SetType(value, *group);
    TParsingFieldOwner* owner = collection_ ? collection_->Owner() : nullptr;
    if (owner && owner->IsDesigning() && !collection_->updating_) {
        bool numeric = IsNumericGroup(*group);
        fillChar_ = numeric ? '0' : ' ';
        alignment_ = numeric ? paRight : paLeft;
    }
}

void TParsingFieldDef::SetFieldName(std::string value) {
    fieldName_ = std::move(value);
    NameChanged();
}

int TParsingFieldDef::GetIndex() const {
    return collection_ ? collection_->IndexOf(this) : -1;
}

// Does nothing for a layout outside a collection. Otherwise Move clamps the target, so an index
// past the end puts the layout last.
void TParsingFieldDef::SetIndex(int value) {
    if (collection_)
        collection_->Move(GetIndex(), value);
}

// A new size shifts the offset of each later layout and alters the record length, so the
// collection recalculates; an unchanged size skips that and the notice to the owner.
void TParsingFieldDef::SetSize(uint32_t value) {
    if (value == size_)
        return;
    size_ = value;
    if (collection_)
        collection_->Changed();
}

std::string TParsingFieldDef::DisplayName() const {
    return std::string(TrimBlanks(displayLabel_)) + "-" + fieldName_;
}

// ---- TParsingFieldDefs ----

TParsingFieldDef& TParsingFieldDefs::GetItem(int index) {
    return const_cast<TParsingFieldDef&>(std::as_const(*this).GetItem(index));
}

// The one place where layout indexes are checked. Delete and Move call it for the exception alone
// and ignore the result.
const TParsingFieldDef& TParsingFieldDefs::GetItem(int index) const {
    if (index < 0 || index >= Count())
        throw EParsingError("錯誤的欄位索引\"" + std::to_string(index) + "\".");
    return *items_[static_cast<size_t>(index)];
}

std::unique_ptr<TParsingFieldDef> TParsingFieldDefs::NewItem(int index, std::string_view name) const {
    auto item = std::make_unique<TParsingFieldDef>();
    // The item knows its collection before it is in the list. Until it is inserted, IndexOf does
    // not find it and its index is -1.
    item->collection_ = const_cast<TParsingFieldDefs*>(this);
    if (!name.empty()) {
        item->fieldName_ = std::string(name);
        return item;
    }
    std::string prefix = owner_ ? owner_->GetRecordFormatName() : std::string("Untitled");
    // A layout without a given name is named after the format and its position, for example
    // "Untitled_0" for the first one when there is no owner.
    item->fieldName_ = prefix + "_" + std::to_string(index);
    return item;
}

TParsingFieldDef& TParsingFieldDefs::Add() {
    items_.push_back(NewItem(Count()));
    Changed();
    return *items_.back();
}

void TParsingFieldDefs::Delete(int index) {
    GetItem(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TParsingFieldDefs::Move(int from, int to) {
    GetItem(from);
    to = std::clamp(to, 0, Count() - 1);
    if (from == to)
        return;
    auto item = std::move(items_[static_cast<size_t>(from)]);
    items_.erase(items_.begin() + from);
    // The target is a position in the finished list, and since the item was erased first it needs
    // no correction: moving index 0 to 2 in A, B, C leaves B, C, inserts at 2 and gives B, C, A.
    items_.insert(items_.begin() + to, std::move(item));
    Changed();
}

void TParsingFieldDefs::Clear() {
    if (items_.empty())
        return;
    items_.clear();
    Changed();
}

void TParsingFieldDefs::Assign(const TParsingFieldDefs& source) {
    if (&source == this)
        return;
    std::vector<std::unique_ptr<TParsingFieldDef>> copies;
    // The new items already point to this collection, so SetSize in their Assign would recalculate
    // the offsets of the old list each time. The flag holds that back until the copies are in
    // place and one Changed covers them.
    updating_ = true;
    for (const auto& item : source.items_) {
        copies.push_back(NewItem(static_cast<int>(copies.size())));
        copies.back()->Assign(*item);
    }
    updating_ = false;
    items_ = std::move(copies);
    Changed();
}

void TParsingFieldDefs::LoadFromDecl(std::span<const FieldDecl> fields) {
    // The layouts are gathered in a local list, so a refused type throws while the present layouts
    // and offsets are still untouched.
    std::vector<std::unique_ptr<TParsingFieldDef>> loaded;
    loaded.reserve(fields.size());
    for (const FieldDecl& decl : fields) {
        std::optional<TFieldGroup> group = FieldGroupOf(decl.type);
        if (!group)
            throw EParsingError(kRefusedTypeText);
        auto item = NewItem(static_cast<int>(loaded.size()), decl.name);
        // Written directly and not through SetSize, since the item is not in the list yet; the
        // single Changed at the end computes the offsets.
        item->size_ = decl.size;
        item->SetType(decl.type, *group);
        item->alignment_ = decl.alignment;
        item->fillChar_ = decl.fillChar;
        item->percision_ = decl.percision;
        item->signBit_ = decl.signBit;
        item->hideDot_ = decl.hideDot;
        item->displayLabel_ = std::string(decl.displayLabel);
        item->autoFilterFillChar_ = decl.autoFilterFillChar;
        loaded.push_back(std::move(item));
    }
    items_ = std::move(loaded);
    Changed();
}

void TParsingFieldDefs::Changed() {
    if (!updating_)
        RecalcOffsets();
}

// Layouts lie back to back in list order, so each offset is the sum of the sizes before it: sizes
// 10, 8 and 2 give offsets 0, 10 and 18 and a record length of 20. The owner is told last, when
// offsets and length agree.
void TParsingFieldDefs::RecalcOffsets() {
    int64_t offset = 0;
    for (auto& item : items_) {
        item->offset_ = static_cast<int32_t>(offset);
        offset += item->size_;
    }
    recordLength_ = static_cast<uint32_t>(offset);
    if (owner_)
        owner_->FieldDefsChanged();
}

int TParsingFieldDefs::IndexOf(const TParsingFieldDef* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

std::string TParsingFieldDefs::ColumnTitle(int column) {
    static constexpr const char* titles[] = {"欄位名稱", "大小", "位置", "欄位型態", "對齊",
                                             "填充",     "標籤", "小數", "負號文字", "隱藏小數點"};
    return column >= 0 && column < ColumnCount() ? titles[column] : "";
}

std::string TParsingFieldDefs::CellText(int index, int column) const {
    const TParsingFieldDef& def = GetItem(index);
    switch (column) {
    case 0:
        return def.GetFieldName();
    case 1:
        return std::to_string(def.GetSize());
    case 2:
        // Positions are shown from 0 with the last byte included: offset 10 and size 8 give
        // "10-17". A field of size 0 has no last byte, hence the dashes.
        if (def.GetSize() == 0)
            return "---";
        return std::to_string(def.GetOffset()) + "-" +
               std::to_string(static_cast<int64_t>(def.GetOffset()) + def.GetSize() - 1);
    case 3:
        return FindType(def.GetFieldType()) ? FindType(def.GetFieldType())->name : "";
    case 4:
        return def.GetAlignment() == paRight ? "Right" : "Left";
    case 5: {
        // Visible ASCII is shown as it is; other fill bytes are shown by number, so a space
        // appears as "#32" and a NUL as "#0".
        unsigned char fill = static_cast<unsigned char>(def.GetFillChar());
        if (fill >= '!' && fill <= '~')
            return std::string(1, static_cast<char>(fill));
        return std::string(1, '#').append(std::to_string(fill));
    }
    case 6:
        return def.GetDisplayLabel();
    case 7:
        return def.GetPercision() < 0 ? "不限" : std::to_string(def.GetPercision());
    case 8:
        return def.GetSignBit() ? "True" : "False";
    case 9:
        return def.GetHideDot() ? "True" : "False";
    default:
        return {};
    }
}

// ---- padding ----

std::string PadField(const TParsingFieldDef& def, std::string_view text) {
    std::string out;
    out.reserve(def.GetSize());
    AppendPadded(out, def, text);
    return out;
}

// ---- TParsingField ----

std::string TParsingField::GetRawText() const {
    // The slice is copied into its own string before the temporary record text is destroyed. The
    // field's hook then edits that copy, not the record, and may change its length; GetPaddedText
    // brings it back to the field's size.
    std::string slice(Slice(TRecordText(fields_.Owner(), SliceEnd(def_)).Text(), def_));
    if (def_.OnReadPlainText)
        def_.OnReadPlainText(const_cast<TParsingField&>(*this), slice);
    return slice;
}

std::string TParsingField::GetPaddedText() const {
    return PadField(def_, GetRawText());
}

// The result may point into the owner's record bytes or into scratch, so it holds only until one
// of them changes. Callers that keep the text use GetAsString.
std::string_view TParsingField::GetAsStringView(std::string& scratch) const {
    // Without a hook of the field or the parser the slice is cut from the
    // parser's bytes directly; the record text is then the same for both
    // reads, so it is fetched once.
    if (!def_.OnReadPlainText)
        if (std::optional<std::string_view> record = fields_.Owner().PlainTextView(SliceEnd(def_)))
            return DecodeSlice(
                def_, Slice(*record, def_), [&] { return !record->empty(); }, scratch);
    return GetHookedAsStringView(scratch);
}

std::string_view TParsingField::GetHookedAsStringView(std::string& scratch) const {
    // The hooked slice is a copy of this call's own: the text goes to `scratch`.
    const std::string raw = GetRawText();
    // The decoded view may lie in raw or in this string, both of which end with this call, so it
    // is copied to the caller's scratch. The record is read a second time only for an empty
    // numeric slice.
    std::string built;
    scratch.assign(DecodeSlice(
        def_, raw, [&] { return !SafePlainText(fields_.Owner()).empty(); }, built));
    return scratch;
}

std::string TParsingField::GetAsString() const {
    std::string scratch;
    return OwnedText(GetAsStringView(scratch), scratch);
}

// A decimal text is parsed and written anew, so its digits follow the layout; a text that is no
// amount falls back to a default Currency. TrySetAsString refuses such a text beforehand,
// SetAsString does not.
std::string TParsingField::EncodeText(std::string_view text) const {
    if (def_.Group() == TFieldGroup::Decimal)
        return EncodeAmount(Currency::FromText(text).value_or(Currency()));
    return EncodeSignAndPoint(std::string(text));
}

// A negative percision means no fixed number of decimals, so the amount's own text is used. With
// percision 2, 12.5 becomes "12.50", and "1250" once the point is hidden.
std::string TParsingField::EncodeAmount(Currency value) const {
    int percision = def_.GetPercision();
    return EncodeSignAndPoint(percision < 0 ? value.ToText() : FixedDecimals(value, percision));
}

// The inverse of DecodeSlice: with the sign bit and a hidden point "-1.23" becomes "1.2L" and then
// "12L". A text that does not end in a digit keeps its minus, since there is no digit to carry the
// sign.
std::string TParsingField::EncodeSignAndPoint(std::string result) const {
    TFieldGroup group = def_.Group();
    if (IsNumericGroup(group) && def_.GetSignBit() && result.size() > 1 && result.front() == '-') {
        char last = result.back();
        if (last >= '0' && last <= '9') {
            result.back() = kOverpunch[last - '0'];
            result.erase(0, 1);
        }
    }
    if (group == TFieldGroup::Decimal && def_.GetPercision() > 0 && def_.GetHideDot()) {
        size_t dot = result.find('.');
        if (dot != std::string::npos)
            result.erase(dot, 1);
    }
    return result;
}

void TParsingField::SetAsString(std::string_view text) {
    // A text that encodes as itself (no amount, no overpunched sign) is
    // padded on the stack where the field is short.
    const TFieldGroup group = def_.Group();
    const bool asItself = group != TFieldGroup::Decimal &&
                          !(IsNumericGroup(group) && def_.GetSignBit() && text.size() > 1 && text.front() == '-');
    // The bound is also the size of the stack buffer, so a longer field has to take the PadField
    // path below. Both paths give the same bytes.
    constexpr size_t kShortField = 64;
    if (asItself && def_.GetSize() <= kShortField) {
        std::array<char, kShortField> padded;
        const size_t size = def_.GetSize(), kept = Cp950FittingLength(text, size);
        const size_t lead = def_.GetAlignment() == paRight ? size - kept : 0;
        std::fill_n(padded.data(), size, def_.GetFillChar());
        std::copy_n(text.data(), kept, padded.data() + lead);
        WriteFieldText(std::string_view(padded.data(), size));
        return;
    }
    WriteFieldText(PadField(def_, EncodeText(text)));
}

// Unlike SetAsString, which cuts a text to fit, this reports what cannot be stored in full. The
// record is written only when the result is Ok.
TFieldWriteStatus TParsingField::TrySetAsString(std::string_view text) {
    TFieldGroup group = def_.Group();
    // Blank text skips the number checks, so a numeric field can be given blank input without
    // NotANumber.
    if (!IsBlankText(text)) {
        if (group == TFieldGroup::Decimal && !Currency::FromText(text))
            return TFieldWriteStatus::NotANumber;
        if (group == TFieldGroup::Integer && !ParseInteger(text))
            return TFieldWriteStatus::NotANumber;
    }
    // The length is judged after encoding because sign and point may take no room: "-1.23" fits a
    // field of 3 bytes as "12L" when the layout has the sign bit and a hidden point.
    std::string encoded = EncodeText(text);
    if (encoded.size() > def_.GetSize())
        return TFieldWriteStatus::TooLong;
    WriteFieldText(PadField(def_, encoded));
    return TFieldWriteStatus::Ok;
}

// Parsing in 64 bits lets a value outside the 32-bit range be recognised. Such a value gives 0, as
// blank or unreadable text does, so 0 alone does not show that a number was stored.
int32_t TParsingField::GetAsInteger() const {
    std::string scratch;
    std::optional<int64_t> value = ParseInteger(GetAsStringView(scratch));
    if (!value || *value < std::numeric_limits<int32_t>::min() ||
        *value > std::numeric_limits<int32_t>::max())
        return 0;
    return static_cast<int32_t>(*value);
}

void TParsingField::SetAsInteger(int32_t value) {
    SetAsString(std::to_string(value));
}

double TParsingField::GetAsFloat() const {
    std::string scratch;
    std::string_view trimmed = TrimBlanks(GetAsStringView(scratch));
    if (!trimmed.empty() && trimmed.front() == '+')
        trimmed.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    // The whole text must be a number. std::from_chars also reads "inf" and "nan", which the
    // finite test turns into 0 like other unreadable text.
    if (trimmed.empty() || ec != std::errc() || end != trimmed.data() + trimmed.size() ||
        !std::isfinite(value))
        return 0;
    return value;
}

// Fixed notation keeps an exponent out of the field. The largest double has 309 digits before the
// point, so the buffer holds it with its sign.
void TParsingField::SetAsFloat(double value) {
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    SetAsString(ec == std::errc() ? std::string_view(buffer, static_cast<size_t>(end - buffer)) : "0");
}

TParsingField::TKeptAmount TParsingField::ReadAmount() const {
    // A stamp of 0 means the amount must not be kept: a read hook, of the field or of the parser,
    // may give a different text at each call. Otherwise the kept amount counts while both record
    // stamp and layout revision are unchanged.
    const uint64_t stamp = def_.OnReadPlainText ? 0 : fields_.Owner().RecordStamp();
    if (stamp != 0 && kept_.stamp == stamp && kept_.revision == def_.Revision())
        return kept_;
    std::string scratch;
    const std::string_view text = GetAsStringView(scratch);
    // Emptiness is kept beside the value because an empty text and a stored zero give amounts that
    // GetStoredAmount must tell apart.
    TKeptAmount read{stamp, def_.Revision(), text.empty(), Currency::FromText(text).value_or(Currency())};
    if (stamp != 0)
        kept_ = read;
    return read;
}

Currency TParsingField::GetAsCurrency() const { return ReadAmount().value; }

// Gives nullopt only for an empty decoded text. A numeric field of fill bytes in a record with
// text decodes to "0" under fill filtering, so it counts as a stored zero.
std::optional<Currency> TParsingField::GetStoredAmount() const {
    const TKeptAmount read = ReadAmount();
    if (read.empty)
        return std::nullopt;
    return read.value;
}

void TParsingField::SetAsCurrency(Currency value) {
    // ToText reads back as the same value, so a decimal field encodes the value itself.
    if (def_.Group() == TFieldGroup::Decimal)
        WriteFieldText(PadField(def_, EncodeAmount(value)));
    else
        SetAsString(value.ToText());
}

// Text that is no date or time gives 0.0, the same result as a stored value of 0.0.
TDateTime TParsingField::GetAsDateTime() const {
    std::string scratch;
    return TextToDateTime(GetAsStringView(scratch)).value_or(0.0);
}

void TParsingField::SetAsDateTime(TDateTime value) {
    SetAsString(DateTimeToText(value));
}

// True for a lone "Y", for a text that begins with "T", both in either case, and for the two CP950
// words. Anything else is false, "Yes" included. SetAsBoolean writes "Y" or "N", which read back
// correctly when the field has room.
bool TParsingField::GetAsBoolean() const {
    std::string scratch;
    std::string_view text = GetAsStringView(scratch);
    if (text.empty())
        return false;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; };
    if ((text.size() == 1 && upper(text[0]) == 'Y') || upper(text[0]) == 'T')
        return true;
    return text == kYesCp950 || text == kRightCp950;
}

void TParsingField::SetAsBoolean(bool value) {
    SetAsString(value ? "Y" : "N");
}

Variant TParsingField::GetAsVariant() const {
    switch (def_.Group()) {
    case TFieldGroup::Boolean:
        return Variant(GetAsBoolean());
    case TFieldGroup::Decimal:
        // Currency fields travel as Currency and other decimal fields as double; SetAsVariant
        // makes the same split, so an amount is not passed through binary floating point.
        if (def_.GetFieldType() == ftCurrency)
            return Variant(GetAsCurrency());
        return Variant(GetAsFloat());
    case TFieldGroup::DateTime:
        return Variant::FromDateTime(GetAsDateTime());
    case TFieldGroup::Integer:
        return Variant(GetAsInteger());
    case TFieldGroup::Text:
        break;
    }
    return Variant(GetAsString());
}

void TParsingField::SetAsVariant(const Variant& value) {
    switch (def_.Group()) {
    case TFieldGroup::Text:
        SetAsString(value.AsString());
        return;
    case TFieldGroup::Boolean:
        SetAsBoolean(value.AsBoolean());
        return;
    case TFieldGroup::Decimal:
        if (def_.GetFieldType() == ftCurrency)
            SetAsCurrency(value.AsCurrency());
        else
            SetAsFloat(value.AsDouble());
        return;
    case TFieldGroup::DateTime:
        SetAsDateTime(value.AsDateTime());
        return;
    case TFieldGroup::Integer:
        SetAsInteger(value.AsInteger());
        return;
    }
}

// Writes fill bytes without encoding, so what the field reads as afterwards is up to DecodeSlice:
// a filtered text field becomes empty, a filtered numeric one "0" while the record has text.
void TParsingField::Clear() {
    WriteFieldText(std::string(def_.GetSize(), def_.GetFillChar()));
}

// Emptiness is judged on the decoded text, so a filtered numeric field that reads as "0" is not
// empty.
bool TParsingField::IsEmpty() const {
    std::string scratch;
    return def_.GetSize() == 0 || GetAsStringView(scratch).empty();
}

// Takes bytes already encoded and padded to the field's size. If the owner declines the in-place
// store, the whole record is composed again and set.
void TParsingField::WriteFieldText(std::string_view padded) {
    // Without hooks on the way the composed record would be the record text
    // with these bytes in place of the field's own (see ComposeRecord).
    if (!def_.OnWritePlainText && padded.size() == def_.GetSize() && !fields_.AnyFieldReadHook() &&
        fields_.Owner().StoreInPlace(static_cast<size_t>(def_.GetOffset()), padded))
        return;
    std::string record = fields_.ComposeRecord(this, padded);
    // The field's write hook is handed the complete composed record, not just this field's bytes,
    // and what it leaves there is stored.
    if (def_.OnWritePlainText)
        def_.OnWritePlainText(*this, record);
    fields_.Owner().SetPlainText(record);
}

// ---- TParsingFields ----

TParsingField& TParsingFields::GetField(int index) const {
    if (index < 0 || index >= GetCount())
        throw EParsingError("錯誤的欄位索引\"" + std::to_string(index) + "\".");
    return *fields_[static_cast<size_t>(index)];
}

// Folds letters as EqualsIgnoringAsciiCase does, because names that compare equal must have the
// same hash for the case-blind index to find them.
size_t TParsingFields::NameHash::operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the upper-cased bytes
    for (char c : name) {
        unsigned char x = static_cast<unsigned char>(c);
        if (x >= 'a' && x <= 'z')
            x -= 'a' - 'A';
        hash = (hash ^ x) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool TParsingFields::NameEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualsIgnoringAsciiCase(a, b);
}

// Must run before a lookup touches the indexes. The name generation is shared by the whole class,
// so a rename in another collection can also cause a rebuild here, which costs time but does not
// change results.
inline void TParsingFields::KeepNameIndexes() const {
    if (!nameIndexValid_ || nameGeneration_ != TParsingFieldDef::NameGeneration())
        BuildNameIndexes();
}

inline TParsingFields::ExactKey TParsingFields::ExactKeyOf(std::string_view name) {
    const char* bytes = name.data();
    ExactKey key;
    key.size = name.size();
    // The two words overlap for names under 16 bytes, so size, head and tail determine a name of
    // up to 16 bytes completely. A 6-byte name such as "AMOUNT" takes the branch below with "AMOU"
    // and "OUNT".
    if (key.size >= 8) {
        key.head = LoadWord<uint64_t>(bytes);
        key.tail = LoadWord<uint64_t>(bytes + key.size - 8);
    } else if (key.size >= 4) {
        key.head = LoadWord<uint32_t>(bytes);
        key.tail = LoadWord<uint32_t>(bytes + key.size - 4);
    } else if (key.size > 0) {
        // First, middle and last byte cover the name for sizes 1 to 3; shorter names merely repeat
        // a byte, and the size in the key tells them apart.
        key.head = static_cast<unsigned char>(bytes[0]) |
                   static_cast<unsigned char>(bytes[key.size / 2]) << 8 |
                   static_cast<unsigned char>(bytes[key.size - 1]) << 16;
    }
    return key;
}

inline size_t TParsingFields::ExactKey::Hash() const {
    // The 64-bit finaliser of MurmurHash3.
    uint64_t hash = head ^ (tail * 0x9E3779B97F4A7C15ull) ^ size;
    // ExactSlotOf uses only the low bits of the result, so the differences in the high bytes of a
    // key have to be mixed down into them.
    hash = (hash ^ (hash >> 33)) * 0xFF51AFD7ED558CCDull;
    hash = (hash ^ (hash >> 33)) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<size_t>(hash ^ (hash >> 33));
}

void TParsingFields::BuildNameIndexes() const {
    nameIndex_.clear();
    // try_emplace leaves an existing entry alone, so among names that differ only in case the
    // first field wins.
    for (size_t i = 0; i < fields_.size(); ++i)
        nameIndex_.try_emplace(fields_[i]->GetFieldName(), i);

    int bits = 3;
    // The table is a power of two, so a mask can replace the division, and has at least twice as
    // many slots as fields: 5 fields get 16 slots. The free slots are what ends the search in
    // ExactSlotOf.
    while ((size_t{1} << bits) < 2 * fields_.size())
        ++bits;
    exactIndex_.assign(size_t{1} << bits, ExactSlot{});
    exactMask_ = exactIndex_.size() - 1;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const std::string& name = fields_[i]->GetFieldName();
        ExactSlot& slot = ExactSlotOf(name);
        // The slot records both the field that has this exact name and the one the case-blind
        // index gives. For fields "Amt" and "AMT" in that order, the slot of "AMT" has named 1 and
        // found 0, so both indexes answer alike.
        if (slot.Free()) // else an earlier field has the same name
            slot = {ExactKeyOf(name), i, nameIndex_.find(name)->second};
    }
    // The remembered entries hold field indexes of the old state, so they are dropped together
    // with it.
    recent_.fill(RecentName{});
    nameGeneration_ = TParsingFieldDef::NameGeneration();
    nameIndexValid_ = true;
}

// Probes from the hashed slot onwards, wrapping at the end, and returns either the slot of the
// name or the free slot where it would go. Names too long for the key to hold in full are compared
// as strings as well.
TParsingFields::ExactSlot& TParsingFields::ExactSlotOf(std::string_view name) const {
    const ExactKey key = ExactKeyOf(name);
    size_t at = key.Hash() & exactMask_;
    for (;; at = (at + 1) & exactMask_) {
        const ExactSlot& slot = exactIndex_[at];
        if (slot.Free() ||
            (slot.key == key && (key.WholeName() || fields_[slot.named]->GetFieldName() == name)))
            return exactIndex_[at];
    }
}

namespace {

// Hashes the address of the caller's text, not its characters, so a name passed again from the
// same place, such as a literal, finds its entry without its bytes being hashed.
size_t RecentSlot(const char* data) {
    const auto address = reinterpret_cast<uintptr_t>(data);
    return static_cast<size_t>((address >> 3) ^ (address >> 9));
}

} // namespace

inline TParsingField* TParsingFields::Recent(std::string_view name) const {
    const RecentName& entry = recent_[RecentSlot(name.data()) % kRecentNames];
    if (entry.data != name.data() || entry.size != name.size() || entry.named >= fields_.size())
        return nullptr;
    // The same address may hold different text by now, so a match of pointer and length is not
    // enough; the bytes are compared with the field's own name before the entry is used.
    const std::string& own = fields_[entry.named]->GetFieldName();
    if (own.size() != name.size() || std::memcmp(own.data(), name.data(), name.size()) != 0)
        return nullptr;
    return fields_[entry.found].get();
}

inline void TParsingFields::KeepRecent(std::string_view name, size_t named, size_t found) const {
    // An entry that shares the slot is overwritten; losing it only sends the next lookup of that
    // name to the exact index.
    recent_[RecentSlot(name.data()) % kRecentNames] = {name.data(), name.size(), named, found};
}

// Tries the cheapest way first: the remembered address, then the exact name, then the case-blind
// index. Gives null for an unknown name, which FieldByName turns into an exception.
inline TParsingField* TParsingFields::LookUp(std::string_view name) const {
    KeepNameIndexes();
    if (TParsingField* field = Recent(name))
        return field;
    // Names are nearly always asked for as declared; the case-blind index
    // decides the others.
    if (const ExactSlot& slot = ExactSlotOf(name); !slot.Free()) {
        // Only exact hits are remembered. A name in other case would fail the byte comparison in
        // Recent, so an entry for it would be useless.
        KeepRecent(name, slot.named, slot.found);
        return fields_[slot.found].get();
    }
    const auto found = nameIndex_.find(name);
    return found == nameIndex_.end() ? nullptr : fields_[found->second].get();
}

TParsingField* TParsingFields::FindField(std::string_view name) const { return LookUp(name); }

TParsingField& TParsingFields::FieldByName(std::string_view name) const {
    if (TParsingField* field = LookUp(name))
        return *field;
    throw EParsingError("錯誤的欄位名稱\"" + std::string(name) + "\".");
}

void TFieldHandle::Resolve(const TParsingFields& fields) const {
    // Looked up first because it throws for an unknown name, in which case the handle keeps its
    // earlier state. The layout id and name generation recorded below say which state the pointer
    // belongs to.
    field_ = &fields.FieldByName(name_);
    fields_ = &fields;
    layout_ = fields.LayoutId();
    names_ = TParsingFieldDef::NameGeneration();
}

// Makes one field per layout in the same order, so their indexes agree. The old fields are
// destroyed, which leaves pointers and references to them dangling. The new layout id and the two
// cleared flags mark what was derived from them as stale.
void TParsingFields::Rebuild() {
    // The atomic step gives each rebuild its own number, and relaxed order is enough because
    // nothing but that number is shared through it.
    layoutId_ = lastLayoutId_.fetch_add(1, std::memory_order_relaxed) + 1;
    hookGenerationValid_ = false;
    nameIndexValid_ = false;
    while (!fields_.empty())
        fields_.pop_back();
    for (int i = 0; i < defs_.Count(); ++i)
        fields_.push_back(std::make_unique<TParsingField>(*this, defs_.GetItem(i)));
}

void TParsingFields::ClearAll() {
    if (ClearAllInPlace())
        return;
    for (const auto& field : fields_)
        field->Clear();
}

bool TParsingFields::ClearAllInPlace() {
    // Where every field's Clear would put its fill bytes in place, the
    // record is blanked in a copy and stored once. A NUL fill would end the
    // text, after which the fields clear one by one.
    if (AnyFieldReadHook())
        return false;
    const size_t length = defs_.RecordLength();
    std::optional<std::string_view> record = owner_.PlainTextView(length);
    if (!record || record->size() != length)
        return false;
    // Working on a copy means that a field further on can still refuse this path without leaving
    // the record half cleared.
    std::string blank(*record);
    for (const auto& field : fields_) {
        const TParsingFieldDef& def = field->Def();
        const size_t offset = static_cast<size_t>(def.GetOffset());
        // A write hook has to run for its own field, so it rules this path out. The offset is
        // tested before the subtraction, which would wrap around if the offset were larger than
        // the length.
        if (def.OnWritePlainText || def.GetFillChar() == '\0' || offset > length ||
            def.GetSize() > length - offset)
            return false;
        std::fill_n(blank.begin() + static_cast<std::ptrdiff_t>(offset), def.GetSize(), def.GetFillChar());
    }
    return owner_.StoreInPlace(0, blank);
}

// Brings the record to its full length with every field padded. The store of no bytes changes
// nothing; its result tells whether the record can stay as it is.
void TParsingFields::FormatAll() {
    // A record text that fills the whole record is every field's padded slice already.
    if (!AnyFieldReadHook() && owner_.StoreInPlace(0, {}))
        return;
    owner_.SetPlainText(ComposeRecord(nullptr, {}));
}

bool TParsingFields::AnyFieldReadHook() const {
    const uint64_t generation = TOnFieldReadWriteData::Generation();
    // The scan is repeated only after a rebuild or when the hook generation has moved. That
    // generation belongs to the hook type, not to this set, so a hook set elsewhere may cause a
    // needless scan.
    if (!hookGenerationValid_ || hookGeneration_ != generation) {
        anyFieldReadHook_ = std::any_of(fields_.begin(), fields_.end(),
                                        [](const auto& field) { return bool(field->Def().OnReadPlainText); });
        hookGeneration_ = generation;
        hookGenerationValid_ = true;
    }
    return anyFieldReadHook_;
}

std::string TParsingFields::ComposeRecord(const TParsingField* replaced, std::string_view replacement) const {
    // Without read hooks a record text of the full record length is every
    // field's padded slice already: each slice is exactly Size bytes, so
    // padding keeps it as it is. Only the replaced field's bytes change.
    if (!AnyFieldReadHook()) {
        // A shorter text cannot be used as it stands, because the missing fields still need their
        // fill; it goes through the loop below.
        const size_t length = defs_.RecordLength();
        std::optional<std::string_view> record = owner_.PlainTextView(length);
        if (record && record->size() == length) {
            std::string out(*record);
            if (replaced) {
                const TParsingFieldDef& def = replaced->Def();
                out.replace(static_cast<size_t>(def.GetOffset()), def.GetSize(), replacement);
            }
            return out;
        }
    }
    // The record text is fetched once; every other field is cut from it and
    // passed through its own read hook, as its GetPaddedText would.
    std::string record = SafePlainText(owner_);
    std::string out;
    out.reserve(defs_.RecordLength());
    for (const auto& field : fields_) {
        const TParsingFieldDef& def = field->Def();
        // The replaced field's own slice and read hook are skipped. Its bytes go in unpadded, so
        // they must already have the field's size or the fields after it would shift.
        if (field.get() == replaced) {
            out.append(replacement);
            continue;
        }
        // Where the record text has ended the slice is short or empty and gets filled up: a text
        // of 5 bytes with fields of 4 and 3 gives 4 bytes, then 1 byte and 2 of fill.
        std::string_view slice = Slice(record, def);
        if (def.OnReadPlainText) {
            std::string hooked(slice);
            def.OnReadPlainText(*field, hooked);
            AppendPadded(out, def, hooked);
        } else {
            AppendPadded(out, def, slice);
        }
    }
    return out;
}
