#include "mainwindow/ZvrWinStartUp.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLoginState.h"
#include "identity/widgets/ZVRStartDoc.h"
#include "recordmodel/RecordText.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <optional>

namespace {

std::string TrimmedText(const QLineEdit& edit) { return std::string(TrimBlanks(edit.text().toStdString())); }

// The ID number of a new return, typed into edPassword.
void IDNumberStep(TfrmStartUp& form) {
    const std::string idn = QString::fromStdString(TrimmedText(*form.edPassword)).toUpper().toStdString();
    if (idn.empty()) {
        ShowMsgError("Error_Basic_IDN2");
        return;
    }
    if (!IsIDNFormat(idn)) {
        form.edPassword->clear();
        ShowMsgError("Error_Basic_IDN2");
        return;
    }
    if (!IDNCheckSumHolds(idn) && !ShowMsgWarningConfirm("Warning_Basic_IDN"))
        return;
    LoginHouseholdIDN = idn;
    form.edPassword->clear();
    form.AdvanceStep();
}

// The statement of rights and duties, accepted once per ID number; false
// when the login does not go on (refused: the dialog closes with Cancel).
bool AgreeWithTerms(TfrmStartUp& form, const std::string& idn) {
    if (!dmZVRMain)
        return false;
    const std::string setting = "PactAgree-" + idn;
    if (dmZVRMain->ReadSetting(setting) == "Yes")
        return true;
    const std::optional<bool> agreed = ShowStartDoc(&form);
    if (!agreed)
        return false; // the statement could not be read; its error was shown
    dmZVRMain->WriteSetting(setting, *agreed ? "Yes" : "No");
    if (!*agreed)
        form.reject();
    return *agreed;
}

// The taxpayer's name; the dialog then closes on an empty return.
void NameStep(TfrmStartUp& form) {
    const std::string name = TrimmedText(*form.edNM);
    if (name.empty()) {
        form.edNM->clear();
        ShowMsgError("Error_Startup_Name");
        return;
    }
    const std::string big5 = Utf16ToBig5Boxed(QString::fromStdString(name).toStdU16String());
    if (HasHalfWidthChar(big5)) {
        ShowMsgError("姓名需為中文字，請重新輸入");
        return;
    }
    if (!IsSampleIDNameOK(LoginHouseholdIDN, big5)) {
        form.edNM->clear();
        ShowMsgError("此姓名與身分證統一編號不符，請重新輸入");
        return;
    }
    LoginTaxpayerName = big5;
    TaxpayerNameCode = WideToHexText(QString::fromStdString(name).toStdU16String());
    AppendActionLog("使用者登入成功"); // these logins name nobody in the log
    if (!AgreeWithTerms(form, LoginHouseholdIDN))
        return;
    dmZVRMain->ClearAllRecords();
    QApplication::beep();
    form.accept();
}

} // namespace

void InterimLoginStep(TfrmStartUp& form) {
    switch (LoginMode) {
    case LoginModeFirstScreen:
        if (form.rdo4->isChecked()) {
            SetLoginMode(LoginMode2D);
            form.Steps.HouseholdStep = 4;
            form.labValidHint->clear();
        } else {
            SetLoginMode(LoginModeInternet);
        }
        HouseholdChecked = false;
        form.ShowPage();
        return;
    case LoginModeInternet:
        if (!form.rdo3->isChecked()) {
            ShowMsgInfo(NotAvailableYetText);
            return;
        }
        SetLoginMode(LoginModeHousehold);
        form.Steps.HouseholdStep = 4;
        form.Steps.CodePanel = 1;
        form.labValidHint->clear();
        form.ShowPage();
        return;
    case LoginModeHousehold:
    case LoginMode2D:
        if (form.Steps.HouseholdStep == 3)
            IDNumberStep(form);
        else if (form.Steps.HouseholdStep == 2)
            NameStep(form);
        else
            ShowMsgInfo(NotAvailableYetText);
        return;
    default:
        ShowMsgInfo(NotAvailableYetText);
        return;
    }
}

void InterimFirstAction(TfrmStartUp& form, const QString& button) {
    const bool newReturn = button == QLatin1String("btnNoAction");
    if (!newReturn || (LoginMode != LoginModeHousehold && LoginMode != LoginMode2D)) {
        ShowMsgInfo(NotAvailableYetText);
        return;
    }
    if (LoginMode == LoginModeHousehold && !ShowMsgYesNo("Hint_Startup_New_InqCode"))
        return;
    form.AdvanceStep();
}

TStartUpHooks ProgramStartUpHooks(std::function<void(const std::string& url)> openUrl) {
    TStartUpHooks given;
    given.OpenLink = std::move(openUrl);
    given.WebSite = TaxWebPage("");
    given.ServiceHost = ServiceHostAddress();
    TStartUpHooks hooks = WithDefaultHooks(std::move(given));
    if (!hooks.LoginStep)
        hooks.LoginStep = InterimLoginStep;
    if (!hooks.FirstAction)
        hooks.FirstAction = InterimFirstAction;
    return hooks;
}

bool ShowProgramStartUp(std::function<void(const std::string& url)> openUrl) {
    TfrmStartUp dialog(ProgramStartUpHooks(std::move(openUrl)));
    return dialog.exec() == QDialog::Accepted;
}
