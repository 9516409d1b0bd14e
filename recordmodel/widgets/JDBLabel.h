#pragma once
// A label that shows its field's text. It is display-only by default: a
// label often shows a formatted value, and writing that back would store it
// (a currency field would then hold 0).
#include "recordmodel/widgets/JDBBound.h"

#include <QLabel>

class TJDBLabel : public TJDBBound<QLabel> {
    Q_OBJECT
public:
    explicit TJDBLabel(QWidget* parent = nullptr);

    // The label's text as CP950 bytes.
    std::string Text() const;
    void SetText(const std::string& text);

    void ResetData() override;
    void RewriteData() override;
    bool CheckData() override { return false; }
    void ClearValue() override;
    void QueryData() override {}
};
