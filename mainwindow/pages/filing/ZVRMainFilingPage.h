#pragma once
// The internet filing page "計算及上傳" of the main window: the computed
// figures read-only, and the filing record: how the tax due is paid or a
// refund paid, the account or card holder (the account editors), the future
// refund method with its refund-account dialog, the consent to forgo a small
// refund cheque, four numbered hints, the notices of each method, and the
// upload button, whose action the upload unit sets (FilingPageUploadAction).
// What the barcode and print pages share with it is in ZVRFilingParts.
#include "mainwindow/ZVRFilingPageRules.h"
#include "mainwindow/ZVRFilingParts.h"
#include "mainwindow/ZVRMain.h"

#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QWidget;
class TGradBtn;
class TJDBCheckBox;
class TJDBCodeComboBox;
class TJDBEdit;
class TNoticePanel;
class TTextDevice;
class TTwoItemGroup;
class TZVRAccountEditors;

// What the upload button runs; the page hands it its values.
using FilingUploadAction = std::function<void(const FilingPageValues&)>;

class TFilingPage : public IZVRMainPage {
public:
    explicit TFilingPage(TfrmZVRMain& form);
    ~TFilingPage() override;

    // ---- IZVRMainPage ----
    void Enter() override;
    // The method combo (or the upload button) takes the focus; a depositor
    // the list does not name is dropped.
    void Focus(bool accessible) override;
    // After the frame's completion: the method and the general-payment kind
    // are applied as if chosen.
    void Complete() override;

    // The upload's action (btnUpload); nothing happens while it is empty.
    FilingUploadAction UploadAction;
    // The printer of the ATM sheet (a portrait line printer by default).
    std::function<std::unique_ptr<TTextDevice>()> MakeAtmPrinter;

    // The page's values: the record, the figures, the login and the controls.
    FilingPageValues Values() const;
    // Shows the choices of `values` in the controls (method, kinds, refund
    // radio, consents, editors, refund account), without running handlers.
    void ShowValues(const FilingPageValues& values);
    // The controls the rules decide, as they are now, and shown back.
    FilingPageView ReadView() const;
    void ShowView(const FilingPageView& view);

    // ---- handlers ----
    void mpnlUploadDataBeforeResetData();
    void cccbSelectSTUSChange();
    void setCccbInstant(const std::string& kind);
    void cccbInstantChange();
    void cccbSelectPayChange();
    void btnDnldAccnClick();
    void Button4Click();
    void rgPayBackSelectClick();
    void jdbeREF_STUSResetData(const std::string& value);
    void chk30MK_forPayClick();
    void chk30MK_forPayTranClick();
    void jdbckREF_B_30_MKResetData(const std::string& value);
    void btnGetPayBackBankClick();
    void labTaxEnter2Click();
    void btnUploadClick();

    // ---- components ----
    // mpnlCalcAll (read-only figures)
    std::vector<TJDBEdit*> calcAllEdits;
    // mpnlUploadData
    QLabel *Label52 = nullptr, *Label51 = nullptr, *Label169 = nullptr;
    QLabel* labPlease = nullptr;
    QLabel* labAccuIDN = nullptr;
    TJDBCodeComboBox* cccbSelectSTUS = nullptr;
    TJDBCodeComboBox* cccbInstant = nullptr;
    TJDBCodeComboBox* cccbSelectPay = nullptr;
    QPlainTextEdit *Memo15 = nullptr, *msgBank = nullptr, *MemoUploadMsg = nullptr, *MemoUploadMsg2 = nullptr,
                   *MemoUploadMsg3 = nullptr;
    QLabel* pnlNPayMsg = nullptr;
    QLabel* labTaxEnter1 = nullptr;
    TNoticePanel* labTaxEnter2 = nullptr;
    TGradBtn *GradBtn7 = nullptr, *btnDnldAccn = nullptr, *btnGetPayBackBank = nullptr, *Button4 = nullptr;
    TGradBtn* btnUpload = nullptr;
    TTwoItemGroup* rgPayBackSelect = nullptr;
    QCheckBox *chk30MK_forPay = nullptr, *chk30MK_forPayTran = nullptr;
    TJDBCheckBox *jdbckREF_B_30_MK = nullptr, *jdbckCERT_LOTTERY = nullptr;
    TJDBEdit* jdbeREF_STUS = nullptr;
    TJDBEdit *jdbeBackIDN = nullptr, *jdbeBackBankTp = nullptr, *jdbeBackBank = nullptr, *jdbeBackAccTp = nullptr,
             *jdbeBackAccNo = nullptr;

private:
    void BuildUploadData();
    void PlaceEditorsInTabOrder();
    void BindEvents();
    void Run(const std::function<void()>& handler);
    TZVRAccountEditors& Editors() const;
    void BindKindCombo(bool selectPayBound);
    void ShowNotices(const FilingNotices& notices);
    // The ID panel and the name chooser follow the depositor's ID; the
    // chooser's handler runs for a position above 0 when asked.
    void SyncDepositor(bool runChooser);
    // Reads the page, applies a rule, shows the outcome and gives it.
    struct TRuleResult {
        FilingPageView view;
        FilingPageValues values;
    };
    TRuleResult Apply(const std::function<void(FilingPageView&, FilingPageValues&)>& rule);

    TfrmZVRMain& form_;
};

// Builds the page into the frame's pgPage9 and plugs in its steps.
void InstallFilingPage(TfrmZVRMain& form);
// The page of the frame, or nullptr before it is installed.
TFilingPage* FilingPage(TfrmZVRMain& form);
// The upload button's action of the frame's filing page (the page must be installed).
FilingUploadAction& FilingPageUploadAction(TfrmZVRMain& form);
