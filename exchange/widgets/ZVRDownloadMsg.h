#pragma once
// TfrmDownloadMsg: the notes on how downloaded income and deduction data
// may be used, shown after a download in the older format.
#include <QDialog>

class QLabel;
class QTextEdit;
class TGradBtn;

class TfrmDownloadMsg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmDownloadMsg(QWidget* parent = nullptr);

    void btnOKClick();

    // The red notes, the sentence part on cost deductions underlined.
    QTextEdit* momoMsg1;
    QLabel* Memo5;
    QTextEdit* Memo1;
    TGradBtn* btnOK;

private:
    void Build();
};
