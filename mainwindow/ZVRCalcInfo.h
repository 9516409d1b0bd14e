#pragma once
// TfrmZVRInfo: the modal information window of the explanation buttons: a
// read-only text under the caller's caption, closed with "我已經了解".
#include <QColor>
#include <QDialog>
#include <QString>

#include <string>

class QPlainTextEdit;
class TGradBtn;

class TfrmZVRInfo : public QDialog {
    Q_OBJECT

public:
    explicit TfrmZVRInfo(QWidget* parent = nullptr);
    ~TfrmZVRInfo() override;

    // The memo's lines; CR, LF and CR LF each start a new line.
    void SetText(const std::string& text);
    void SetMemoColor(const QColor& color);

    QPlainTextEdit* reInfo;
    TGradBtn* btnOk;

private:
    void Build();
};

// The text with CR LF, CR and LF each turned into one line break.
QString InfoLines(const std::string& text);

// Shows the body under the caption modally; the window is freed when it
// closes. Returns its modal result (OK for "我已經了解").
int ShowInfo(const std::string& caption, const std::string& body);
// The same with the memo painted in `color`.
int ShowInfoColor(const std::string& caption, const std::string& body, const QColor& color);
