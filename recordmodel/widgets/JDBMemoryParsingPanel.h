#pragma once
// The kernel bound to one in-memory record set: the adapter operations on
// it, and its two notices turned into the kernel's reset and refresh.
#include "recordmodel/DataParsing.h"
#include "recordmodel/RecordParsing.h"
#include "recordmodel/widgets/JDBKernel.h"

#include <memory>

// (No Q_OBJECT: the record model's headers are beyond moc's parser, and the
// panel adds no signals.)
class TJDBMemoryParsingPanel : public TJDBKernel, public TParsingListener {
public:
    explicit TJDBMemoryParsingPanel(QWidget* parent = nullptr);
    ~TJDBMemoryParsingPanel() override;

    TMemoryParsing* MemoryParsing() const { return memoryParsing_; }
    // Binds the panel to a record set (not owned) and shows its current record.
    void SetMemoryParsing(TMemoryParsing* memoryParsing);

    // TParsingListener
    void ParsingNotify(uint32_t message, TCustomInfoParsing& sender) override;
    bool IsBeingDestroyed() const override { return IsDestroying(); }
    // The bound record set goes away before the panel.
    void ParsingDestroyed(TCustomInfoParsing& sender) override;

    Variant GetFieldValue(const std::string& fieldName) override;
    void SetFieldValue(const std::string& fieldName, const Variant& value) override;
    std::string GetFieldText(const std::string& fieldName) override;
    void SetFieldText(const std::string& fieldName, const std::string& text) override;
    TFieldType GetFieldType(const std::string& fieldName) override;
    int GetFieldSize(const std::string& fieldName) override;
    std::string GetFieldDisplayLabel(const std::string& fieldName) override;
    void SetFieldDisplayLabel(const std::string& fieldName, const std::string& displayLabel) override;
    bool IsFieldRightAligned(const std::string& fieldName) override;
    bool GetDBActive() override;
    void SetDBActive(bool value) override;
    bool GetDBCanModify() override;
    bool GetDBBof() override;
    bool GetDBEof() override;
    bool GetDBIsEmpty() override;
    int GetDBRecordCount() override;
    int GetDBRecNo() override;
    void DBMoveTo(int recNo) override;
    bool DBAppendStart() override;
    bool DBAppendEnd() override;
    bool DBUpdateStart() override;
    bool DBUpdateEnd() override;
    bool DBCancel() override;
    bool DBDelete() override;
    bool DBFirst() override;
    bool DBPrior() override;
    bool DBNext() override;
    bool DBLast() override;
    bool DBSavePosition() override;
    bool DBRestorePosition() override;
    bool DBResync() override { return true; }
    void GetDBFieldNames(std::vector<std::string>& list) override;
    bool DBDisableNotify() override;
    bool DBEnableNotify() override;
    // True while DBDisableNotify holds the record set's notices back.
    bool NotifyDisabled() const { return ignoreNotify_; }
    std::string GetRecordFieldText(int recNo, const std::string& fieldName) override;
    // The record is decoded once for all the fields.
    std::vector<std::string> GetRecordFieldTexts(int recNo, const std::vector<std::string>& fieldNames) override;

private:
    TParsingFieldDef* FieldDef(const std::string& fieldName) const;
    // Runs an operation of the record set; its failure takes the kernel's
    // error path (false when OnError swallowed it).
    bool Guarded(void (TMemoryParsing::*operation)());
    TRecordParsing& Decoder();

    TMemoryParsing* memoryParsing_ = nullptr;
    int savedRecNo_ = 0;
    bool ignoreNotify_ = false;
    std::unique_ptr<TRecordParsing> decoder_;
    const TMemoryParsing* decoderFor_ = nullptr;
};
