#pragma once
// Field layouts of a fixed-width record format and the accessors that read
// and write single fields of a parser's current record.
//
// A record is the concatenation of its fields; widths and offsets count
// CP950 bytes. An accessor holds only its parser and its layout: every value
// lives in the parser's record text, reached through TParsingFieldOwner.
#include "helpers/Currency.h"
#include "helpers/DateTime.h"
#include "helpers/Exception.h"
#include "helpers/Variant.h"
#include "recordmodel/RecordFormatDecl.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Every failure of the record model: unknown field names and indexes,
// refused field types, operations on a closed set.
ZVR_DECLARE_EXCEPTION(EParsingError, Exception);

class TParsingField;
class TParsingFieldDefs;

// Hook on a field's raw slice (read) or on the whole new record text (write).
// Every assignment of any field hook is counted, so that an accessor list can
// tell cheaply whether one of its fields has a hook.
class TOnFieldReadWriteData {
public:
    using Function = std::function<void(TParsingField& sender, std::string& value)>;

    TOnFieldReadWriteData() = default;
    TOnFieldReadWriteData(const TOnFieldReadWriteData& other) : function_(other.function_) { Changed(); }
    TOnFieldReadWriteData& operator=(const TOnFieldReadWriteData& other) {
        function_ = other.function_;
        Changed();
        return *this;
    }
    TOnFieldReadWriteData& operator=(Function function) {
        function_ = std::move(function);
        Changed();
        return *this;
    }
    TOnFieldReadWriteData& operator=(std::nullptr_t) {
        function_ = nullptr;
        Changed();
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(function_); }
    void operator()(TParsingField& sender, std::string& value) const { function_(sender, value); }

    // Grows with every assignment of any field hook.
    static uint64_t Generation() { return generation_.load(std::memory_order_relaxed); }

private:
    static void Changed() { generation_.fetch_add(1, std::memory_order_relaxed); }

    Function function_;
    static inline std::atomic<uint64_t> generation_{0};
};

// What the layouts and accessors need of the parser that owns them.
class TParsingFieldOwner {
public:
    virtual ~TParsingFieldOwner() = default;
    // The record text up to its first NUL, after the parser's read hook.
    virtual std::string GetPlainText() = 0;
    // The first `limit` bytes of the same text (all of it when it is
    // shorter) without a copy, when no read hook of the parser can change
    // it; nullopt otherwise. Valid until the record text changes.
    virtual std::optional<std::string_view> PlainTextView(size_t limit) const {
        (void)limit;
        return std::nullopt;
    }
    // Stores a new record text (the parser's write hook first).
    virtual void SetPlainText(std::string_view text) = 0;
    // Puts `bytes` over the record text at `offset` as SetPlainText of the
    // whole text with them in place would, where that is all SetPlainText
    // would do: the text fills the whole record (the layouts' RecordLength)
    // and no hook of the parser can see or change it. False, with nothing
    // done, otherwise.
    virtual bool StoreInPlace(size_t offset, std::string_view bytes) {
        (void)offset;
        (void)bytes;
        return false;
    }
    // A number that changes whenever the record text may change, so that a
    // value read from the text can be kept while the number stays; 0 when
    // the owner keeps no such number or a read hook of the parser can
    // change the text.
    virtual uint64_t RecordStamp() const { return 0; }
    virtual const std::string& GetRecordFormatName() const = 0;
    // True while a format is edited by hand: a new field type then also
    // sets the fill byte and alignment of its group.
    virtual bool IsDesigning() const = 0;
    // Sizes or the layout list changed: offsets are recomputed already.
    virtual void FieldDefsChanged() = 0;
};

enum class TFieldGroup { Text, Integer, Boolean, Decimal, DateTime };

// Accepted field types only; nullopt for a type a layout may not have.
std::optional<TFieldGroup> FieldGroupOf(TFieldType type);
inline bool IsNumericGroup(TFieldGroup group) {
    return group == TFieldGroup::Integer || group == TFieldGroup::Decimal;
}

// One field layout.
class TParsingFieldDef {
public:
    TParsingFieldDef() = default;
    TParsingFieldDef(const TParsingFieldDef&) = delete;
    TParsingFieldDef& operator=(const TParsingFieldDef&) = delete;

    // Copies every property except the collection, the index and the offset.
    void Assign(const TParsingFieldDef& source);

    TParsingAlignment GetAlignment() const { return alignment_; }
    void SetAlignment(TParsingAlignment value) {
        alignment_ = value;
        ++revision_;
    }
    TFieldType GetFieldType() const { return fieldType_; }
    // Refuses a type outside the accepted table with EParsingError and keeps
    // the old type.
    void SetFieldType(TFieldType value);
    char GetFillChar() const { return fillChar_; }
    void SetFillChar(char value) {
        fillChar_ = value;
        ++revision_;
    }
    bool GetAutoFilterFillChar() const { return autoFilterFillChar_; }
    void SetAutoFilterFillChar(bool value) {
        autoFilterFillChar_ = value;
        ++revision_;
    }
    int GetIndex() const;
    // Moves the layout to another place in its list.
    void SetIndex(int value);
    const std::string& GetFieldName() const { return fieldName_; }
    void SetFieldName(std::string value);
    // Grows with every change of any layout's name after it joined its list.
    static uint64_t NameGeneration() { return nameGeneration_.load(std::memory_order_relaxed); }
    int32_t GetOffset() const { return offset_; }
    uint32_t GetSize() const { return size_; }
    void SetSize(uint32_t value);
    const std::string& GetDisplayLabel() const { return displayLabel_; }
    void SetDisplayLabel(std::string value) { displayLabel_ = std::move(value); }
    int32_t GetPercision() const { return percision_; }
    void SetPercision(int32_t value) {
        percision_ = value;
        ++revision_;
    }
    bool GetSignBit() const { return signBit_; }
    void SetSignBit(bool value) {
        signBit_ = value;
        ++revision_;
    }
    bool GetHideDot() const { return hideDot_; }
    void SetHideDot(bool value) {
        hideDot_ = value;
        ++revision_;
    }
    // Grows with every change of a property that decides how the field's
    // bytes read.
    uint32_t Revision() const { return revision_; }

    TFieldGroup Group() const { return group_; }
    // Trimmed DisplayLabel, "-", FieldName.
    std::string DisplayName() const;

    TOnFieldReadWriteData OnReadPlainText;
    TOnFieldReadWriteData OnWritePlainText;

private:
    friend class TParsingFieldDefs;

    static void NameChanged() { nameGeneration_.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<uint64_t> nameGeneration_{0};

    // The type and its group (kept for the reads) are set together.
    void SetType(TFieldType type, TFieldGroup group) {
        fieldType_ = type;
        group_ = group;
        ++revision_;
    }

    TParsingFieldDefs* collection_ = nullptr;
    TParsingAlignment alignment_ = paLeft;
    TFieldType fieldType_ = ftString;
    TFieldGroup group_ = TFieldGroup::Text;
    char fillChar_ = ' ';
    bool autoFilterFillChar_ = true;
    std::string fieldName_;
    int32_t offset_ = 0;
    uint32_t size_ = 0;
    std::string displayLabel_;
    int32_t percision_ = -1;
    bool signBit_ = false;
    bool hideDot_ = true;
    uint32_t revision_ = 0;
};

// The ordered layouts of one record format. Offsets are the prefix sums of
// the sizes after every change; each change tells the owner, which renews
// its accessors.
class TParsingFieldDefs {
public:
    explicit TParsingFieldDefs(TParsingFieldOwner* owner = nullptr) : owner_(owner) {}
    TParsingFieldDefs(const TParsingFieldDefs&) = delete;
    TParsingFieldDefs& operator=(const TParsingFieldDefs&) = delete;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EParsingError for an index outside 0..Count-1.
    TParsingFieldDef& GetItem(int index);
    const TParsingFieldDef& GetItem(int index) const;
    TParsingFieldDef& operator[](int index) { return GetItem(index); }
    const TParsingFieldDef& operator[](int index) const { return GetItem(index); }

    // A new layout at the end, named RecordFormatName + "_" + its index.
    TParsingFieldDef& Add();
    void Delete(int index);
    void Move(int from, int to);
    void Clear();
    // Replaces the layouts by copies of `source`'s.
    void Assign(const TParsingFieldDefs& source);
    // Replaces the layouts by a declaration table, as stored: a field type
    // does not reset the fill byte or alignment. Raises EParsingError for a
    // refused field type; the layouts are then unchanged.
    void LoadFromDecl(std::span<const FieldDecl> fields);

    void RecalcOffsets();
    // Sum of all sizes (kept by RecalcOffsets, which every size or list change runs).
    uint32_t RecordLength() const { return recordLength_; }

    // The ten-column layout listing.
    static int ColumnCount() { return 10; }
    static std::string ColumnTitle(int column);
    std::string CellText(int index, int column) const;

    TParsingFieldOwner* Owner() const { return owner_; }

private:
    friend class TParsingFieldDef;
    void Changed();
    int IndexOf(const TParsingFieldDef* item) const;
    // A layout of this list named `name`, or RecordFormatName + "_" + index
    // when that is empty.
    std::unique_ptr<TParsingFieldDef> NewItem(int index, std::string_view name = {}) const;

    TParsingFieldOwner* owner_;
    std::vector<std::unique_ptr<TParsingFieldDef>> items_;
    uint32_t recordLength_ = 0;
    bool updating_ = false;
};

// Fits a text to a field: its first Size bytes (never the lead byte of a
// two-byte character alone: the cut then stops before it), then fill bytes
// before it (paRight) or after it (paLeft) up to Size.
std::string PadField(const TParsingFieldDef& def, std::string_view text);

// Why a checked write refused a value.
enum class TFieldWriteStatus {
    Ok,
    TooLong,    // the stored text would not fit the field
    NotANumber, // numeric field, text that is no number
};

class TParsingFields;

// A field name resolved once per record format: the accessor of that name
// among the accessors it was last used with, looked up by name again only
// when those are rebuilt or a layout is renamed. For routines that ask the
// same record sets for the same fields again and again; one thread at a time.
class TFieldHandle {
public:
    constexpr explicit TFieldHandle(std::string_view name) : name_(name) {}
    std::string_view Name() const { return name_; }
    // As FieldByName of those accessors: raises for an unknown name.
    TParsingField& Of(const TParsingFields& fields) const;

private:
    void Resolve(const TParsingFields& fields) const;

    std::string_view name_;
    mutable const TParsingFields* fields_ = nullptr;
    mutable uint64_t layout_ = 0;
    mutable uint64_t names_ = 0;
    mutable TParsingField* field_ = nullptr;
};

// Reads and writes one field of the owner's current record.
class TParsingField {
public:
    TParsingField(TParsingFields& fields, TParsingFieldDef& def) : fields_(fields), def_(def) {}

    TParsingFieldDef& Def() const { return def_; }
    int GetIndex() const { return def_.GetIndex(); }
    const std::string& GetFieldName() const { return def_.GetFieldName(); }

    // The field's bytes of the record text, through the field's read hook.
    std::string GetRawText() const;
    // The raw slice fitted to the field.
    std::string GetPaddedText() const;

    // Decoded text: fill stripped, implied point inserted, sign decoded.
    std::string GetAsString() const;
    // The same text without a copy where it needs no change: a view into the
    // record text, else into `scratch`. Valid until the record text or
    // `scratch` changes.
    std::string_view GetAsStringView(std::string& scratch) const;
    void SetAsString(std::string_view text);
    // As SetAsString, but refuses (and stores nothing) when the encoded text
    // would not fit the field or a numeric text is no number.
    TFieldWriteStatus TrySetAsString(std::string_view text);

    // Typed reads give 0 (False) for text that does not convert.
    int32_t GetAsInteger() const;
    void SetAsInteger(int32_t value);
    double GetAsFloat() const;
    void SetAsFloat(double value);
    Currency GetAsCurrency() const;
    // The field read as an amount (0 for a text that is no number); nullopt
    // when its decoded text is empty.
    std::optional<Currency> GetStoredAmount() const;
    void SetAsCurrency(Currency value);
    TDateTime GetAsDateTime() const;
    void SetAsDateTime(TDateTime value);
    bool GetAsBoolean() const;
    void SetAsBoolean(bool value);
    Variant GetAsVariant() const;
    void SetAsVariant(const Variant& value);

    // Fills the field with its fill byte.
    void Clear();
    bool IsEmpty() const;

private:
    // GetAsStringView through a read hook of the field or the parser; kept
    // apart, so that the read without hooks stays short.
    [[gnu::noinline]] std::string_view GetHookedAsStringView(std::string& scratch) const;
    std::string EncodeText(std::string_view text) const;
    // A decimal field's stored text of a value.
    std::string EncodeAmount(Currency value) const;
    // A numeric text with its sign overpunched and its point hidden, as the field asks.
    std::string EncodeSignAndPoint(std::string text) const;
    void WriteFieldText(std::string_view padded);

    // The amount read from the record text, with the stamp of the text and
    // the revision of the layout it was read under (stamp 0: none kept).
    struct TKeptAmount {
        uint64_t stamp = 0;
        uint32_t revision = 0;
        bool empty = false;
        Currency value;
    };
    // The amount and whether the decoded text is empty, read again only when
    // the record text or the layout changed.
    TKeptAmount ReadAmount() const;

    TParsingFields& fields_;
    TParsingFieldDef& def_;
    mutable TKeptAmount kept_;
};

// The parser's accessors, one per layout, in layout order.
class TParsingFields {
public:
    TParsingFields(TParsingFieldOwner& owner, TParsingFieldDefs& defs) : owner_(owner), defs_(defs) {
        Rebuild();
    }
    TParsingFields(const TParsingFields&) = delete;
    TParsingFields& operator=(const TParsingFields&) = delete;

    int GetCount() const { return static_cast<int>(fields_.size()); }
    // Raises "錯誤的欄位索引"... for an index outside 0..Count-1.
    TParsingField& GetField(int index) const;
    // First field whose name equals `name` ignoring the case of ASCII letters.
    TParsingField* FindField(std::string_view name) const;
    // Raises "錯誤的欄位名稱"... when there is none.
    TParsingField& FieldByName(std::string_view name) const;

    Variant GetFieldAsVariant(std::string_view name) const { return FieldByName(name).GetAsVariant(); }
    void SetFieldAsVariant(std::string_view name, const Variant& value) {
        FieldByName(name).SetAsVariant(value);
    }
    std::string GetFieldAsString(std::string_view name) const { return FieldByName(name).GetAsString(); }
    void SetFieldAsString(std::string_view name, std::string_view text) {
        FieldByName(name).SetAsString(text);
    }

    void Rebuild();
    // A number of its own for each build of the accessors, never given twice.
    uint64_t LayoutId() const { return layoutId_; }
    void ClearAll();
    // Record text := every field's padded text, handed to the owner.
    void FormatAll();

    TParsingFieldOwner& Owner() const { return owner_; }

private:
    friend class TParsingField;
    // The record text rebuilt from every field, `replaced` (if any) taking
    // `replacement` in place of its own padded slice.
    std::string ComposeRecord(const TParsingField* replaced, std::string_view replacement) const;
    // True when some field has a read hook (kept until a hook or the list changes).
    bool AnyFieldReadHook() const;
    // ClearAll by one store of the blanked record; false, with nothing done,
    // where the fields must clear one by one.
    bool ClearAllInPlace();
    // Field index by name ignoring ASCII case, the first of equal names (kept
    // until a name or the list changes).
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct NameEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // The same look-up for a name in the exact case of a layout's name: an
    // open-addressed table of each layout's own name, leading to the field
    // the case-blind look-up gives for that name. A name's key is its length
    // and its first and last bytes, which are all its bytes for a name of up
    // to sixteen.
    struct ExactKey {
        uint64_t head = 0, tail = 0;
        size_t size = 0;
        bool WholeName() const { return size <= 16; }
        size_t Hash() const;
        friend bool operator==(const ExactKey&, const ExactKey&) = default;
    };
    static ExactKey ExactKeyOf(std::string_view name);
    struct ExactSlot {
        ExactKey key;
        size_t named = npos; // the field whose name is in the slot; npos for a free slot
        size_t found = npos; // the field FindField gives for that name
        static constexpr size_t npos = static_cast<size_t>(-1);
        bool Free() const { return named == npos; }
    };
    // FindField, inline for FieldByName too.
    TParsingField* LookUp(std::string_view name) const;
    // Renews both indexes after a change of a name or the list.
    void KeepNameIndexes() const;
    void BuildNameIndexes() const;
    // The slot holding `name`, else the free slot where it would go.
    ExactSlot& ExactSlotOf(std::string_view name) const;

    // The last look-ups by the address of the name asked for: routines ask
    // by the same literal names again and again. An entry serves a name of
    // the same address and bytes only.
    struct RecentName {
        const char* data = nullptr;
        size_t size = 0;
        size_t named = static_cast<size_t>(-1); // the field whose own name it is; none at first
        size_t found = 0; // the field FindField gives for it
    };
    static constexpr size_t kRecentNames = 64;
    // The field of a recent look-up of this very name, else nullptr.
    TParsingField* Recent(std::string_view name) const;
    void KeepRecent(std::string_view name, size_t named, size_t found) const;
    mutable std::array<RecentName, kRecentNames> recent_{};

    mutable std::unordered_map<std::string, size_t, NameHash, NameEqual> nameIndex_;
    mutable std::vector<ExactSlot> exactIndex_; // a power of two of slots, at least twice the fields
    mutable size_t exactMask_ = 0;              // the slot count less one
    mutable uint64_t nameGeneration_ = 0;
    mutable bool nameIndexValid_ = false;

    mutable uint64_t hookGeneration_ = 0;
    mutable bool hookGenerationValid_ = false;
    mutable bool anyFieldReadHook_ = false;

    TParsingFieldOwner& owner_;
    TParsingFieldDefs& defs_;
    std::vector<std::unique_ptr<TParsingField>> fields_;
    uint64_t layoutId_ = 0;
    static inline std::atomic<uint64_t> lastLayoutId_{0};
};

inline TParsingField& TFieldHandle::Of(const TParsingFields& fields) const {
    if (fields_ != &fields || layout_ != fields.LayoutId() || names_ != TParsingFieldDef::NameGeneration())
        Resolve(fields);
    return *field_;
}
