#pragma once
// TfrmStartUp: the start-up dialog, shown before the main window and again
// when the user returns to the login. The taxpayer chooses internet or 2D
// filing, then the identity method, proves identity and picks a first
// action; the dialog closes with OK once a login is complete.
//
// The login steps of "下一步" and the first actions of the action page are
// reached through TStartUpHooks, as are the main data module's services and
// the opening of web pages.
#include "identity/StartUpSteps.h"
#include "recordmodel/widgets/FocusEntry.h"

#include <QDialog>
#include <QRandomGenerator>

#include <array>

#include <functional>
#include <string>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TBackground;
class TGradBtn;
class TJDBEdit;
class TfrmStartUp;

struct TStartUpHooks {
    // The login step of "下一步" (btnOkClick).
    std::function<void(TfrmStartUp&)> LoginStep;
    // A first action of the action page, by the button's object name
    // ("btnLoadLastFile" ... "btnNoAction").
    std::function<void(TfrmStartUp&, const QString& button)> FirstAction;
    // Opens the return data file named on the command line when there is
    // one; true when it was opened (the dialog then closes with OK).
    std::function<bool(TfrmStartUp&)> OpenGivenFile;
    // A last-opened file of this login exists (button 1 of the card and
    // certificate logins).
    std::function<bool()> LastFileKnown;
    // The main data module: reopening its stored record sets, a setting, the
    // version check (which shows its own result) and the version text.
    std::function<void()> ReopenRecordSets;
    std::function<std::string(const std::string& name)> ReadSetting;
    std::function<bool()> CheckVersion;
    std::function<std::string()> VersionText;
    // Opens a web page in the user's browser.
    std::function<void(const std::string& url)> OpenLink;
    // The tax authority's web site and its service host, without a final "/".
    std::string WebSite;
    std::string ServiceHost;
};

// Fills the hooks left empty: the main data module dmZVRMain (when it
// exists), the last-opened file CurrentDataFile, QDesktopServices for https
// pages, the addresses "https://www.tax.example.tw" and
// "https://service.tax.example.tw".
TStartUpHooks WithDefaultHooks(TStartUpHooks hooks);

// One drawn character of the picture code and how it is painted.
struct TPictureChar {
    QChar character;
    int pointSize = 20; // 20 to 30
    QRgb color = 0;     // each of red, green and blue 0, 64, 128 or 192
    bool bold = false;
};
// Four characters drawn independently and uniformly from the picture-code
// alphabet, with their looks.
std::array<TPictureChar, 4> DrawPictureCode(QRandomGenerator& random);
// Draws a picture code and paints it into the four panels; the code.
QString PaintPictureCode(const std::array<QLabel*, 4>& panels, QRandomGenerator& random);

class TfrmStartUp : public QDialog {
    Q_OBJECT

public:
    explicit TfrmStartUp(TStartUpHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmStartUp() override;

    // ---- the steps of the identity methods ----
    TStartUpSteps Steps;
    // The picture code shown on the query-code path; empty elsewhere.
    const QString& PictureCode() const { return pictureCode_; }
    // Moves the step of the login's method, shows the page and beeps.
    void AdvanceStep();
    // Shows the page of LoginMode and the steps.
    void ShowPage();
    // Draws and paints a new picture code.
    void NewPictureCode();
    // The services the dialog was made with.
    const TStartUpHooks& Hooks() const { return hooks_; }

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void GradBtn2Click();
    void GradBtn3Click();
    void GradBtn4Click();
    void GradBtn5Click();
    void GradBtn6Click();
    void GradBtn7Click();
    void btnVersionCheckClick();
    void cbCA1Change();
    void cbCA2Change();
    void cbCA3Change();
    void edCode1KeyUp();
    void GradBtn1Click();
    void edNMEnter();

    // ---- controls ----
    QLabel* imgTitle;
    QLabel* labTitle;
    QLabel* labTest;
    QLabel* labVersion;
    QLabel* labVersion2;
    QLabel* labDate;
    QLabel* Label2;
    QWidget* pnlMain;
    TBackground* bgBackground;
    // first screen
    QGroupBox* RGLoginFst;
    TGradBtn* GradBtn2;
    TGradBtn* GradBtn3;
    QRadioButton* rdo0;
    QRadioButton* rdo4;
    QLabel* lbl1;
    QLabel* Label16;
    QLabel* Label17;
    // identity methods
    QGroupBox* RGLogin;
    TGradBtn* GradBtn4;
    TGradBtn* GradBtn5;
    TGradBtn* GradBtn6;
    TGradBtn* GradBtn7;
    QRadioButton* rdo1;
    QRadioButton* rdo2;
    QRadioButton* rdoHCard;
    QRadioButton* rdo3;
    QLabel* Label9;
    QLabel* lbCheckKTQ;
    QLabel* lbKTQService1;
    QLabel* lbKTQService2;
    // issuers
    QGroupBox* gbCert;
    QComboBox* cbCA1;
    QComboBox* cbCA2;
    QComboBox* cbCA3;
    QLabel* Label11;
    QLabel* Label18;
    // entry
    QLabel* labLoginA;
    QLabel* labLoginB;
    QLabel* labLoginC;
    QLabel* labStepHint;
    TJDBEdit* edPassword;
    QLineEdit* edNM;
    QLabel* labValidHint;
    QLabel* HouhldMsg;
    QLabel* HouhldMsg2;
    QLabel* Label5;
    // query code
    QWidget* pnlCodeLogin1;
    TJDBEdit* edIDN;
    TJDBEdit* edHould;
    TJDBEdit* edVcode;
    QLabel* pnlVd1;
    QLabel* pnlVd2;
    QLabel* pnlVd3;
    QLabel* pnlVd4;
    TGradBtn* GradBtn1;
    QWidget* pnlCodeLogin2;
    QComboBox* cbxBIRTH_TYPE;
    TJDBEdit* jdbeBirDay;
    TJDBEdit* edCode1;
    TJDBEdit* edCode2;
    // action page
    TGradBtn* btnLoadLastFile;
    TGradBtn* btnDownLoad;
    TGradBtn* btnSelCodeDownload;
    TGradBtn* btnLoadRpt;
    TGradBtn* btnLoadIWI;
    TGradBtn* btnLoadFile;
    TGradBtn* btnNoAction;
    TGradBtn* btnVersionCheck;
    TGradBtn* btnExit;
    QLabel* lsbShowBtnMsg;
    // bottom
    TGradBtn* btnOk;
    TGradBtn* btnCancel;
    TGradBtn* gdbtCancel2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Build();
    void Connect();
    void SelectFilingMode(QRadioButton* chosen, QLabel* notice);
    void SelectMethod(QRadioButton* chosen);
    void IssuerChanged(QComboBox* chosen);
    void ShowActionPage();
    void FocusFirstOf(std::initializer_list<QWidget*> widgets);
    QWidget* PageControl(const std::string& name) const;
    void OpenPage(const std::string& url);
    bool HandleKey(QKeyEvent* event);

    TStartUpHooks hooks_;
    QString pictureCode_;
    QRandomGenerator random_;
    bool shown_ = false;
    // The announcement of the step runs once per entry of its edit.
    TFocusEntry edNMEntry_, edPasswordEntry_;
};
