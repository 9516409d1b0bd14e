#pragma once
// TfrmTLSMsg: the connection-settings notice of the first run: a tall
// picture explains how to bring the connection encryption up to date.
#include <QDialog>

class QLabel;
class QWidget;
class TGradBtn;

class TfrmTLSMsg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmTLSMsg(QWidget* parent = nullptr);
    ~TfrmTLSMsg() override;

    void btnOkClick();

    QLabel* Image1;
    QWidget* pnlBottom;
    TGradBtn* btnOk;

private:
    void Build();
};
