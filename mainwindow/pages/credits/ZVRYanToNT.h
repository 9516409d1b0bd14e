#pragma once
// TfrmYanToNT: converts an amount in renminbi into NT dollars at the year's
// rate; borderless and centred on the screen, closed with "確定" or Enter.
#include <QDialog>

#include <string>

class QLabel;
class TGradBtn;
class TJDBEdit;

class TfrmYanToNT : public QDialog {
    Q_OBJECT
public:
    explicit TfrmYanToNT(QWidget* parent = nullptr);

    void edPasswordChange();
    void FormShow();

    // The renminbi amount (no secret, whatever the name says).
    TJDBEdit* edPassword = nullptr;
    QLabel *labSum = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    TGradBtn* btnOk = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
};

// Asks for the renminbi amount of the item named `caption` (UTF-8), starting from
// `calcEdit`'s text. On OK `calcEdit` gets the trimmed renminbi text and the
// NT amount is returned; empty when not confirmed or when anything failed.
std::string ShowYanToNTDialog(const std::string& caption, TJDBEdit* calcEdit);
// The kept form, made by the first call; null before.
TfrmYanToNT* YanToNTForm();
