#pragma once
// The credit-card payment dialog "信用卡繳稅": takes the card number and
// expiry, obtains the authorisation through the payment front-end and
// records it in mpCreditCard (and mpFCard) for the upload.
#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TGradBtn;
class TdmZVRMain;

// The dialog's state: 1 entry, 2 re-entry offered, 3 authorised (upload
// offered), 4 an earlier authorisation smaller than the tax due.
enum TCreditCardState : int { ccEntry = 1, ccReEntry = 2, ccAuthorised = 3, ccEarlierSmaller = 4 };

class TfrmCreditCard : public QDialog {
public:
    // `openLink` opens the payment site (the system's browser by default).
    TfrmCreditCard(TdmZVRMain& dm, QWidget* parent = nullptr,
                   std::function<void(const std::string&)> openLink = {});

    int State() const { return state_; }

    // ---- handlers ----
    void FormShow();
    void butOKClick();
    void ButCanClick();
    void btnHelpClick();

    // ---- components ----
    QLabel *pnlTitle = nullptr, *labNotice = nullptr, *Label1 = nullptr, *labIDN = nullptr, *Label7 = nullptr,
           *labAmount = nullptr, *Label3 = nullptr, *labCity_Code = nullptr;
    QLabel *lab1 = nullptr, *lab2 = nullptr, *labMonth = nullptr, *labCentury = nullptr, *labYear = nullptr;
    QLineEdit* edCardNo = nullptr;
    QComboBox *combMonth = nullptr, *combYear = nullptr;
    QPlainTextEdit *labShowHint = nullptr, *labOKMsg = nullptr;
    QLabel* Panel2 = nullptr;
    TGradBtn *butOK = nullptr, *ButCan = nullptr, *btnHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void Authorise();
    void ReEnter();
    void ShowCardInputs(bool shown);
    void SetOKBold(bool bold);
    void Authorised(const std::string& message, const std::string& desc, const std::string& cardNo,
                    const std::string& expiry);
    void EarlierAuthorisation(const std::string& message, const std::string& command,
                              const std::string& expiry);
    std::string AmountText() const;

    TdmZVRMain& dm_;
    std::function<void(const std::string&)> openLink_;
    int state_ = ccEntry;
    bool shown_ = false;
    // Kept at FormShow for the authorisation.
    std::string taxpayerIDN_, cityID_, townID_, orgID_, holderIDN_, amount_;
};

// Creates the dialog, shows it modally and frees it; true when it closed with OK.
bool ShowCreditCardDialog(TdmZVRMain& dm, QWidget* parent = nullptr,
                          std::function<void(const std::string&)> openLink = {});
