#pragma once
// The barcode filing page "二維申報" of the main window, the last step of a
// return filed on paper with two-dimensional barcodes: how the tax due is
// paid (transfer mandate, general payment, credit card) or the refund paid,
// the account or card for it, the later refund method and the consent to
// forgo a small refund cheque. Its button checks the return and hands it to
// the barcode filing dialog; the page can also turn the run into internet
// filing with the ID and household number. The twin of the internet filing
// page: the same record, the same values and view, the names with "2".
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/barcode/ZVRBarcodeFilingRules.h"

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class TGradBtn;
class TJDBCheckBox;
class TJDBCodeComboBox;
class TJDBDateEdit;
class TJDBEdit;
class TTwoItemGroup;
class TZVRAccountEditors;

class TBarcodeFilingPage : public IZVRMainPage {
public:
    explicit TBarcodeFilingPage(TfrmZVRMain& form);

    // ---- IZVRMainPage ----
    void Enter() override;
    void Focus(bool accessible) override;
    // The stored method applied as a method change does, keeping what the
    // editors hold (an entry is no change of the user's).
    void Complete() override;

    // The barcode filing dialog, shown modally (tests may replace it).
    std::function<void()> ShowBarcodeDialog;
    // The ATM instructions of a general payment at a cash machine.
    std::function<void()> ShowAtmInstructions;

    // ---- handlers ----
    void mpnlUploadData2BeforeResetData();
    void cccbSelectSTUS2Change();
    void cccbSelectPay2Change();
    void rgPayBackSelect2DClick();
    void jdbeREF_STUS_2DResetData(const std::string& value);
    void chk30MK_forPay2DClick();
    void chk30MK_forPayTran2DClick();
    void jdbchkREF_30MK_2DResetData(const std::string& value);
    void btnGetPayBackBank2DClick();
    void btnUpload2Click();
    void GradBtn4Click();

    // ---- components ----
    QLabel *Label162 = nullptr, *labPlease2 = nullptr, *Label161 = nullptr; // steps 1, 3, 4
    QLabel* labAccuIDN2 = nullptr;                                           // step 2 (of the editors)
    TJDBCodeComboBox* cccbSelectSTUS2 = nullptr;
    TJDBCodeComboBox* cccbSelectPay2 = nullptr;
    QLabel* labADate = nullptr;
    TJDBDateEdit* JDBDate = nullptr;
    QLabel* labCreditMsg = nullptr;
    QPlainTextEdit *Memo16 = nullptr, *msgBank2 = nullptr, *Memo3 = nullptr;
    QLabel* Label106 = nullptr;
    TTwoItemGroup* rgPayBackSelect2D = nullptr;
    TGradBtn* btnGetPayBackBank2D = nullptr;
    QCheckBox *chk30MK_forPay2D = nullptr, *chk30MK_forPayTran2D = nullptr;
    TJDBCheckBox* jdbchkREF_30MK_2D = nullptr;
    TJDBEdit* jdbeREF_STUS_2D = nullptr;
    TJDBEdit *jdbeBackIDN2 = nullptr, *jdbeBackBankTp2 = nullptr, *jdbeBackBank2 = nullptr,
             *jdbeBackAccTp2 = nullptr, *jdbeBackAccNo2 = nullptr;
    TGradBtn* btnUpload2 = nullptr;
    TGradBtn* GradBtn4 = nullptr;

private:
    void BuildPage();
    void BuildNotes(QWidget* panel);
    void BuildRefundChoice(QWidget* panel);
    void PlaceEditors();
    void BindEvents();
    void Run(const std::function<void()>& handler);

    // The round trip with the rules.
    FilingPageValues ReadValues() const;
    FilingPageView2 ReadView() const;
    void ShowView(const FilingPageView2& view, FilingPageValues& values);
    void ShowCodeLayout(FilingCodeLayout layout);
    void ShowPersons(FilingPersons2 persons);
    void ClearEditors(const FilingPageView2& view);
    void BindGeneralPayment(bool bound);
    void ShowNotices(const FilingNotices& notices);
    void ChangeMethod(bool emptyEditors);
    // The ID panel and the name chooser follow the depositor's code.
    void SyncDepositor();

    // The generate button's steps.
    bool CheckBeforeQuestion();
    bool AskInternetInstead();
    bool CheckPageInput();
    bool PostRecord();
    bool CheckPostedRecord();
    void OfferSave();
    void OpenBarcodeDialog();
    std::string Method() const;

    TfrmZVRMain& form_;
    TZVRAccountEditors* editors_;
};

// Builds the page into the frame's pgPage12 and plugs in its steps; after
// the account editors are installed.
void InstallBarcodeFilingPage(TfrmZVRMain& form);
