#pragma once
// The date edit bound to a field that holds the used parts of the date as
// digits (YYYMMDD for a full date), right-aligned into the field's width.
#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/JDBBound.h"

class TJDBDateEdit : public TJDBBound<TCustomDateEdit> {
    Q_OBJECT
public:
    explicit TJDBDateEdit(QWidget* parent = nullptr);

    // A date that is not empty must be a date of the calendar.
    bool CheckValidData = true;

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override;
    void ClearValue() override { SetDateText({}); }
    void QueryData() override;

protected:
    void EnterControl() override;
    void ExitControl() override { DoExit(); }
};

// The field value cut into the used parts from its end, as YYYMMDD.
std::string DateTextOfField(const std::string& value, TUseDateItems used);
// The date text's used parts, the last fieldSize characters of them.
std::string FieldTextOfDate(const std::string& dateText, TUseDateItems used, int fieldSize);
// The date text without leading and trailing characters other than 1-9.
std::string DateQueryValue(const std::string& dateText);
