#pragma once
// TfrmPSMain: the proxy settings program's dialog. It shows the dial-up and
// the local-network choice and, for the latter, the proxy's host and port;
// Enter anywhere is OK and Escape Cancel. The rules are in
// updater/proxywiz/ProxyWizRules.h.
#include "updater/proxywiz/ProxyWizRules.h"

#include <QDialog>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class TColorBackground;
class TGradBtn;

class TfrmPSMain : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPSMain(QWidget* parent = nullptr);

    // Prepares the dialog from the editors' values and shows it modally;
    // true when it was closed with OK.
    bool ShowProxyDialog();
    void SetProxyFieldsVisible(bool visible);
    // The editors' values, and showing values in them.
    TProxyFields Fields() const;
    void ShowFields(const TProxyFields& fields);
    // EditProxySettings with this dialog.
    std::optional<TProxyFields> Ask(const TProxyFields& opening);

    void rbtnDialupClick();
    void btnOkClick();
    void FormClose();

    TColorBackground* ColorBackground1;
    QLabel* labTitle;
    QRadioButton* rbtnDialup;
    QRadioButton* rbtnEtherNet;
    QFrame* bevHint;
    QLabel* labHint;
    QLabel* labCaption1;
    QLineEdit* edProxyIP;
    QLabel* labCaption2;
    QLineEdit* edProxyPort;
    TGradBtn* btnOk;
    TGradBtn* btnCancel;
    QLabel* labInfo;
    QFrame* Panel1;
    QProgressBar* prbProg;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    // FormKeyPress: Enter is OK, Escape Cancel; true when taken.
    bool FormKeyPress(int key);
    // edProxyPortKeyPress: true when the character is dropped.
    bool edProxyPortKeyPress(const QString& text);
};
