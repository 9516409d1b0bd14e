/*
 * Connects the data-entry kernel to an in-memory record set by implementing the kernel's adapter
 * operations as calls on that set. Field reads and writes go to the current record, while reads of
 * other records go through a separate cached decoder, so the current position stays put. Changes
 * in the set come back through ParsingNotify, which reloads the controls or refreshes their state.
 * Without a set attached, reads give neutral answers and record operations return false.
 */
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"

TJDBMemoryParsingPanel::TJDBMemoryParsingPanel(QWidget* parent) : TJDBKernel(parent) {}

TJDBMemoryParsingPanel::~TJDBMemoryParsingPanel() {
    // The set may have been bound to another panel since, so only a binding that still points here
    // is removed.
    if (memoryParsing_ && memoryParsing_->BoundPanel() == this)
        memoryParsing_->BindPanel(nullptr);
}

void TJDBMemoryParsingPanel::SetMemoryParsing(TMemoryParsing* memoryParsing) {
    // Assigning the same set again returns early and does not reload the controls.
    if (memoryParsing == memoryParsing_)
        return;
    if (memoryParsing_ && memoryParsing_->BoundPanel() == this)
        memoryParsing_->BindPanel(nullptr);
    memoryParsing_ = memoryParsing;
    // The cached decoder was built from the previous set's field definitions, so it goes with that
    // set.
    decoder_.reset();
    if (memoryParsing_)
        memoryParsing_->BindPanel(this);
    // This also runs when the new set is null, so the controls reload through the fallbacks below
    // and don't keep the old record's texts.
    ResetData();
    RefreshState();
}

void TJDBMemoryParsingPanel::ParsingNotify(uint32_t message, TCustomInfoParsing& sender) {
    // Notices are dropped, not queued, while they are switched off or the kernel is busy with its
    // own operation, and also when they come from a set other than the attached one.
    if (ignoreNotify_ || Busy() || &sender != memoryParsing_)
        return;
    // A data change refreshes only the state; a record change reloads the field contents.
    if (message == WM_PARSINGDATACHANGED)
        RefreshState();
    else if (message == WM_PARSINGRECORDCHANGED)
        ResetData();
}

void TJDBMemoryParsingPanel::ParsingDestroyed(TCustomInfoParsing& sender) {
    if (&sender != memoryParsing_)
        return;
    // The pointer is cleared before ResetData, because the reload calls the adapter methods and
    // they must not reach a set that is going away.
    memoryParsing_ = nullptr;
    decoder_.reset();
    decoderFor_ = nullptr;
    if (!IsDestroying()) {
        ResetData();
        RefreshState();
    }
}

// Runs a parameterless operation of the set and turns its outcome into a bool. On an Exception,
// HandleError either lets OnError swallow it, giving false here, or raises EJDBKernelError to the
// caller. Exceptions of other types pass straight through.
bool TJDBMemoryParsingPanel::Guarded(void (TMemoryParsing::*operation)()) {
    if (!memoryParsing_)
        return false;
    try {
        (memoryParsing_->*operation)();
    } catch (const Exception& e) {
        HandleError(e);
        return false;
    }
    return true;
}

TParsingFieldDef* TJDBMemoryParsingPanel::FieldDef(const std::string& fieldName) const {
    TParsingField* field = memoryParsing_ ? memoryParsing_->FindField(fieldName) : nullptr;
    return field ? &field->Def() : nullptr;
}

// --- Fields ---

Variant TJDBMemoryParsingPanel::GetFieldValue(const std::string& fieldName) {
    TParsingField* field = memoryParsing_ ? memoryParsing_->FindField(fieldName) : nullptr;
    // An unknown field or a missing set gives a Variant holding an empty string, not an empty
    // Variant.
    return field ? field->GetAsVariant() : Variant(std::string());
}

void TJDBMemoryParsingPanel::SetFieldValue(const std::string& fieldName, const Variant& value) {
    if (TParsingField* field = memoryParsing_ ? memoryParsing_->FindField(fieldName) : nullptr)
        field->SetAsVariant(value);
}

std::string TJDBMemoryParsingPanel::GetFieldText(const std::string& fieldName) {
    TParsingField* field = memoryParsing_ ? memoryParsing_->FindField(fieldName) : nullptr;
    return field ? field->GetAsString() : std::string();
}

std::vector<std::string> TJDBMemoryParsingPanel::GetRecordFieldTexts(int recNo,
                                                                     const std::vector<std::string>& fieldNames) {
    // The result has one slot per requested name, and a name that isn't found keeps its empty
    // text. With {A, X, B} and X unknown, the result is A's text, "", B's text.
    std::vector<std::string> texts(fieldNames.size());
    TRecordParsing* decoder = nullptr;
    for (size_t i = 0; i < fieldNames.size(); ++i) {
        if (!memoryParsing_ || !memoryParsing_->FindField(fieldNames[i]))
            continue;
        // The record is decoded once, at the first known field, and the rest read from that
        // decoded copy. If no name is known, the record isn't fetched at all.
        if (!decoder) {
            decoder = &Decoder();
            decoder->SetPlainText(memoryParsing_->RecordTextAt(recNo));
        }
        if (TParsingField* field = decoder->FindField(fieldNames[i]))
            texts[i] = field->GetAsString();
    }
    return texts;
}

void TJDBMemoryParsingPanel::SetFieldText(const std::string& fieldName, const std::string& text) {
    if (TParsingField* field = memoryParsing_ ? memoryParsing_->FindField(fieldName) : nullptr)
        field->SetAsString(text);
}

TFieldType TJDBMemoryParsingPanel::GetFieldType(const std::string& fieldName) {
    TParsingFieldDef* def = FieldDef(fieldName);
    // An unknown field reports ftUnknown here, and size 0, an empty label and no right alignment
    // in the methods below.
    return def ? def->GetFieldType() : ftUnknown;
}

int TJDBMemoryParsingPanel::GetFieldSize(const std::string& fieldName) {
    TParsingFieldDef* def = FieldDef(fieldName);
    return def ? static_cast<int>(def->GetSize()) : 0;
}

std::string TJDBMemoryParsingPanel::GetFieldDisplayLabel(const std::string& fieldName) {
    TParsingFieldDef* def = FieldDef(fieldName);
    return def ? def->GetDisplayLabel() : std::string();
}

void TJDBMemoryParsingPanel::SetFieldDisplayLabel(const std::string& fieldName,
                                                  const std::string& displayLabel) {
    if (TParsingFieldDef* def = FieldDef(fieldName))
        def->SetDisplayLabel(displayLabel);
}

bool TJDBMemoryParsingPanel::IsFieldRightAligned(const std::string& fieldName) {
    TParsingFieldDef* def = FieldDef(fieldName);
    return def && def->GetAlignment() == paRight;
}

void TJDBMemoryParsingPanel::GetDBFieldNames(std::vector<std::string>& list) {
    if (!memoryParsing_)
        return;
    const TParsingFieldDefs& defs = memoryParsing_->FieldDefs();
    // Names are appended in definition order; whatever the list already holds is kept.
    for (int i = 0; i < defs.Count(); ++i)
        list.push_back(defs[i].GetFieldName());
}

// A reader of the record set's format, for records other than the current one.
TRecordParsing& TJDBMemoryParsingPanel::Decoder() {
    // The set is dereferenced without a test, so callers must make sure one is attached.
    const TParsingFieldDefs& defs = memoryParsing_->FieldDefs();
    // The decoder is reused while the set, the number of fields and the record length all stay the
    // same. A change from 10 fields to 11, for example, rebuilds it.
    if (!decoder_ || decoderFor_ != memoryParsing_ || decoder_->FieldDefs().Count() != defs.Count() ||
        decoder_->GetRecordLength() != memoryParsing_->GetRecordLength()) {
        decoder_ = std::make_unique<TRecordParsing>();
        decoder_->SetFieldDefs(defs);
        decoder_->Loaded();
        decoderFor_ = memoryParsing_;
    }
    // The handler is copied on each call, not only on a rebuild, so one assigned to the set later
    // also reaches a cached decoder.
    decoder_->OnReadPlainText = memoryParsing_->OnReadPlainText;
    return *decoder_;
}

std::string TJDBMemoryParsingPanel::GetRecordFieldText(int recNo, const std::string& fieldName) {
    if (!memoryParsing_ || !memoryParsing_->FindField(fieldName))
        return {};
    TRecordParsing& decoder = Decoder();
    // This replaces the record the shared decoder held before, so a field obtained from it must be
    // read before the next record is loaded.
    decoder.SetPlainText(memoryParsing_->RecordTextAt(recNo));
    TParsingField* field = decoder.FindField(fieldName);
    return field ? field->GetAsString() : std::string();
}

// --- The record source ---

bool TJDBMemoryParsingPanel::GetDBActive() { return memoryParsing_ && memoryParsing_->GetActive(); }

void TJDBMemoryParsingPanel::SetDBActive(bool value) {
    if (memoryParsing_) {
        try {
            memoryParsing_->SetActive(value);
            // The set may still be inactive after SetActive, so its state is asked again before
            // moving to the first record.
            if (memoryParsing_->GetActive())
                memoryParsing_->First();
        } catch (const Exception& e) {
            HandleError(e);
        }
    }
    // The reload also follows a failure that OnError swallowed, so the controls show the state the
    // set really ended in. If HandleError raises, it is skipped.
    ResetData();
    RefreshState();
}

// With no set attached, the panel counts as modifiable, yet also as empty and at both ends, with 0
// records and record number -1.
bool TJDBMemoryParsingPanel::GetDBCanModify() { return !memoryParsing_ || !memoryParsing_->GetReadOnly(); }
bool TJDBMemoryParsingPanel::GetDBBof() { return !memoryParsing_ || memoryParsing_->GetBof(); }
bool TJDBMemoryParsingPanel::GetDBEof() { return !memoryParsing_ || memoryParsing_->GetEof(); }
bool TJDBMemoryParsingPanel::GetDBIsEmpty() {
    return !memoryParsing_ || memoryParsing_->GetRecordCount() == 0;
}
int TJDBMemoryParsingPanel::GetDBRecordCount() {
    return memoryParsing_ ? memoryParsing_->GetRecordCount() : 0;
}
int TJDBMemoryParsingPanel::GetDBRecNo() { return memoryParsing_ ? memoryParsing_->GetRecNo() : -1; }

void TJDBMemoryParsingPanel::DBMoveTo(int recNo) {
    if (memoryParsing_)
        memoryParsing_->MoveTo(recNo);
}

// Append only opens the new record; DBAppendEnd stores it with Post, and DBCancel drops it.
bool TJDBMemoryParsingPanel::DBAppendStart() { return Guarded(&TMemoryParsing::Append); }
bool TJDBMemoryParsingPanel::DBAppendEnd() { return Guarded(&TMemoryParsing::Post); }
// The record set is not put into its edit state: its Post writes the
// current record back in place.
bool TJDBMemoryParsingPanel::DBUpdateStart() { return memoryParsing_ != nullptr; }
bool TJDBMemoryParsingPanel::DBUpdateEnd() { return Guarded(&TMemoryParsing::Post); }
bool TJDBMemoryParsingPanel::DBCancel() { return Guarded(&TMemoryParsing::Cancel); }
bool TJDBMemoryParsingPanel::DBDelete() { return Guarded(&TMemoryParsing::Delete); }
bool TJDBMemoryParsingPanel::DBFirst() { return Guarded(&TMemoryParsing::First); }
bool TJDBMemoryParsingPanel::DBPrior() { return Guarded(&TMemoryParsing::Prior); }
bool TJDBMemoryParsingPanel::DBNext() { return Guarded(&TMemoryParsing::Next); }
bool TJDBMemoryParsingPanel::DBLast() { return Guarded(&TMemoryParsing::Last); }

bool TJDBMemoryParsingPanel::DBSavePosition() {
    if (!memoryParsing_)
        return false;
    // There is a single slot, so a second save before a restore overwrites the first.
    savedRecNo_ = memoryParsing_->GetRecNo();
    return true;
}

bool TJDBMemoryParsingPanel::DBRestorePosition() {
    if (!memoryParsing_)
        return false;
    // MoveTo takes an argument and so doesn't fit Guarded; the failure handling here repeats the
    // same pattern.
    try {
        memoryParsing_->MoveTo(savedRecNo_);
    } catch (const Exception& e) {
        HandleError(e);
        return false;
    }
    return true;
}

bool TJDBMemoryParsingPanel::DBDisableNotify() {
    // This is a flag, not a counter: one DBEnableNotify ends any number of earlier disable calls.
    // Enabling doesn't replay missed notices, so the controls stay as they are until the next
    // reset or refresh.
    ignoreNotify_ = true;
    return true;
}

bool TJDBMemoryParsingPanel::DBEnableNotify() {
    ignoreNotify_ = false;
    return true;
}
