/*
 * Carries a login one step further with each press on the start-up form. StartUpLogin returns a
 * callback that builds a short-lived TStartUpLogin, whose Press picks the handler by the global
 * LoginMode and then by the step counters in form_.Steps. A handler checks the input, stores it in
 * the login globals, sets up the entry field for the next step and advances, or shows a message
 * and stays. Apart from the query-code panels, each way of logging in passes through Agree. Clock,
 * settings, terms and household check come through services, so a caller can replace them.
 */
#include "identity/widgets/StartUpLogin.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIO.h"
#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/IdentityChecks.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/CertIssuers.h"
#include "identity/HouseholdCheck.h"
#include "identity/P7Interface.h"
#include "identity/PelcaInterFace.h"
#include "identity/StartUpLoginRules.h"
#include "identity/TAXNHICCLib.h"
#include "identity/TAXWLKOVEXCOM.h"
#include "identity/TAXWLKSECURITYCLIENTLib.h"
#include "identity/widgets/ZVRStartDoc.h"
#include "identity/widgets/ZVRStartUp.h"
#include "platform/ComObj.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/LastOpenPaths.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

// The readable form of the date AfterDeadline compares with: year 106 is 106 + 1911 = 2017. Change
// both together. The comparison is strict, so the warning starts on 2 June, not on the 1st.
const char* const kDeadlineText = "106年6月1日";

std::string Trimmed(const QString& text) { return text.trimmed().toStdString(); }

// The name typed, in CP950 with every character CP950 lacks (and every "?") as "□".
std::string LoginNameOf(const QString& typed) {
    std::string name = Utf16ToBig5Boxed(typed.trimmed().toStdU16String());
    const std::string box = Utf16ToBig5Boxed(u"□");
    // The search resumes behind the inserted box, so replaced text is not scanned again and the
    // loop moves on with each hit.
    for (size_t at = name.find('?'); at != std::string::npos; at = name.find('?', at + box.size()))
        name.replace(at, 1, box); // "?" is never the second byte of a Big5 character
    return name;
}

std::string NameCodeOf(const QString& typed) {
    const QString name = typed.trimmed();
    // The UTF-16 units are handed over without passing through CP950, so characters that
    // LoginNameOf turns into boxes are still told apart in this code.
    return WideToHexText(std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), name.size()));
}

// Made afresh for each press, so its members cannot remember anything between presses; progress is
// kept in the form's Steps and in the login globals. It holds references, so the form and the
// services must outlive the call.
class TStartUpLogin {
public:
    TStartUpLogin(TfrmStartUp& form, const TStartUpLoginServices& services) : form_(form), s_(services) {}

    void Press() {
        switch (LoginMode) {
        case LoginModeFirstScreen: FirstScreen(); break;
        case LoginModeInternet: MethodPage(); break;
        case LoginModeHousehold:
        case LoginMode2D: Household(); break;
        case LoginModeCitizenCard:
            // The card's later steps have no work here; a press is then ignored by this class.
            if (form_.Steps.CardStep == 0)
                CitizenCardID();
            break;
        case LoginModeFinancialCert: FinancialCert(); break;
        case LoginModeHealthCard: HealthCard(); break;
        default: break;
        }
    }

private:
    // ---- shared steps ----

    bool AfterDeadline() const { return DateOf(s_.Today()) > EncodeDate(2017, 6, 1); }

    void DeadlineWarning(const char* key) {
        // A failure while finding the date or showing the warning must not stop the login, so it
        // ends in a short notice and the caller goes on.
        try {
            if (AfterDeadline())
                ShowMsgWarning(key, {FormatArg(kDeadlineText)});
        } catch (const std::exception&) {
            ShowMsgInfo("err");
        }
    }

    // The terms for the ID; false when refused (the dialog then closes with Cancel).
    bool Agree(const std::string& idn) {
        // The consent is stored per ID, so one person's "Yes" does not count for another. A stored
        // "No" is no lasting refusal: anything but "Yes" shows the terms again.
        const std::string name = "PactAgree-" + idn;
        if (s_.ReadSetting(name) == "Yes")
            return true;
        const std::optional<bool> agreed = s_.ShowTerms();
        UI().ProcessPendingEvents();
        // Closing the terms without an answer (nullopt) counts as a refusal, just like an explicit
        // no.
        if (agreed && *agreed) {
            s_.WriteSetting(name, "Yes");
            return true;
        }
        s_.WriteSetting(name, "No");
        WipeLoginSecrets();
        // The form is already closed with Cancel when false is returned, so callers must neither
        // advance nor finish after it.
        form_.reject();
        return false;
    }

    // Names are held in CP950 while the log line is UTF-8, hence the conversion. An empty name
    // gives a line without one, as used for logins whose household number was not confirmed.
    void LogLogin(const std::string& nameCp950) { AppendActionLog("使用者" + Cp950ToUtf8(nameCp950) + "登入成功"); }

    void Finish() {
        // The records are cleared before accept, so whoever waits for the dialog does not find the
        // previous ones.
        s_.ClearRecords();
        QApplication::beep();
        form_.accept();
    }

    void OpenLink(const std::string& url) {
        if (form_.Hooks().OpenLink)
            form_.Hooks().OpenLink(url);
    }

    // edPassword for upper-case letters and digits, or for any text.
    void EntryUpper(int length) {
        // edPassword serves several steps in turn, so a handler sets the rule for the step that
        // follows its own: 10 characters for an ID, 8 for a household number.
        form_.edPassword->SetPasswordChar(QChar());
        form_.edPassword->SetValidTextType({ceftUpperCase, ceftNumber});
        form_.edPassword->SetUseBig5Type(cubNo);
        form_.edPassword->SetMaxLength(length);
    }
    void EntryText(int length) {
        form_.edPassword->SetPasswordChar(QChar());
        form_.edPassword->SetValidTextType(TJDBValidTextType::All());
        form_.edPassword->SetUseBig5Type(cubAllow);
        form_.edPassword->SetMaxLength(length);
    }

    void BackToMethodPage() {
        // ShowPage takes no argument for the page, so the mode has to be set before it is called.
        SetLoginMode(LoginModeInternet);
        form_.ShowPage();
    }

    // The ID typed into edPassword, checked; nullopt when refused.
    std::optional<std::string> CheckedID(const char* emptyKey, const char* formKey) {
        const std::string id = Trimmed(form_.edPassword->text());
        if (id.empty()) {
            ShowMsgError(emptyKey);
            return std::nullopt;
        }
        // There are two grades of refusal. A wrong format clears the field and cannot be passed;
        // an ID that merely fails IsValidIDN can be accepted by the user, and declining leaves the
        // text there for correction.
        if (!IsIDNFormat(id)) {
            form_.edPassword->clear();
            ShowMsgError(formKey);
            return std::nullopt;
        }
        if (!IsValidIDN(id) && !ShowMsgWarningConfirm("Warning_Basic_IDN"))
            return std::nullopt;
        return id;
    }

    // The name typed into edNM, checked against the sample ID; nullopt when refused.
    std::optional<QString> CheckedName(const std::string& idn) {
        const QString name = form_.edNM->text().trimmed();
        if (name.isEmpty()) {
            form_.edNM->clear();
            ShowMsgError("Error_Startup_Name");
            return std::nullopt;
        }
        // The width check works on CP950 bytes, so the name is converted first. A half-width
        // character leaves the text in place for correction, while a name that does not fit the ID
        // is cleared.
        const std::string cp950 = Utf8ToCp950(name.toStdString());
        if (HasHalfWidthChar(cp950)) {
            ShowMsgError("姓名需為中文字，請重新輸入");
            return std::nullopt;
        }
        if (!IsSampleIDNameOK(idn, cp950)) {
            ShowMsgError("此姓名與身分證統一編號不符，請重新輸入");
            form_.edNM->clear();
            return std::nullopt;
        }
        // The text goes back unconverted, because callers derive two things from it: the boxed
        // CP950 name and the UTF-16 name code.
        return name;
    }

    // ---- first screen ----

    void FirstScreen() {
        // With neither button checked the mode stays as it is, and the page is merely shown again
        // at the end.
        if (form_.rdo0->isChecked()) {
            SetLoginMode(LoginModeInternet);
        } else if (form_.rdo4->isChecked()) {
            SetLoginMode(LoginMode2D);
            s_.ReadLastOpenPath();
            DeadlineWarning("Error_OverTime_2D2");
        }
        if (LoginMode == LoginMode2D) {
            const int answer = AskUpload2D();
            // Retry explains online filing and falls back to the first screen; as no page has been
            // changed yet, ShowPage is not needed. Yes turns the 2D login into a household login,
            // and any other answer goes on with 2D.
            if (answer == mrRetry) {
                ShowMsgInfo("Hint_commercial_2D");
                SetLoginMode(LoginModeFirstScreen);
                return;
            }
            if (answer == mrYes) {
                SetLoginMode(LoginModeHousehold);
                s_.ReadLastOpenPath();
                HouseholdSettings();
                form_.ShowPage();
                return;
            }
            // A missing barcode component is reported and logged, but it does not block the login.
            if (!ProgIDRegistered("IDAuto.PDF417")) {
                ShowMsgInfo("二維條碼元件未註冊，請用最大權限登入系統，重新安裝申報程式");
                AppendActionLog("二維條碼元件(IDAuto.PDF417)未註冊");
            }
            form_.Steps.HouseholdStep = 4;
            form_.labValidHint->clear();
            EntryUpper(10);
            // A household check that succeeded in an earlier attempt must not count for this
            // login.
            HouseholdChecked = false;
        }
        form_.ShowPage();
    }

    // ---- identity-method page ----

    void MethodPage() {
        if (form_.rdo3->isChecked()) {
            SetLoginMode(LoginModeHousehold);
            s_.ReadLastOpenPath();
        } else if (form_.rdo1->isChecked()) {
            SetLoginMode(LoginModeCitizenCard);
        } else if (form_.rdo2->isChecked()) {
            SetLoginMode(LoginModeFinancialCert);
        } else if (form_.rdoHCard->isChecked()) {
            SetLoginMode(LoginModeHealthCard);
        }
        // The warning comes before any card is read. The mode must be settled by now, as the
        // switch below prepares the page for it.
        DeadlineWarning("Error_OverTime");
        switch (LoginMode) {
        case LoginModeHousehold: HouseholdSettings(); break;
        case LoginModeCitizenCard:
            // On failure the preparation has already gone back to the method page and shown it, so
            // ShowPage must not run again here.
            if (!CitizenCardPreparation())
                return;
            break;
        case LoginModeFinancialCert:
            form_.Steps.CertStep = 0;
            form_.labValidHint->clear();
            EntryText(20);
            break;
        case LoginModeHealthCard:
            if (!HealthCardPreparation())
                return;
            break;
        default: break;
        }
        form_.ShowPage();
    }

    void HouseholdSettings() {
        // Household has no case for step 4, so a press does nothing until the form has moved the
        // counter on. The 2D login starts from the same value.
        form_.Steps.HouseholdStep = 4;
        form_.Steps.CodePanel = 1;
        form_.labValidHint->clear();
        EntryUpper(10);
        HouseholdChecked = false;
    }

    // The card read and the PIN proved; false when the login went back to
    // the method page.
    bool CitizenCardPreparation() {
        ShowMsgInfo("請確定已插入申報人本人的憑證IC卡.");
        ShowMsgInfo("建議使用WIN XP SP3以上版本，可減少憑證中文顯示異常，若中文姓名顯示異常，請自行修改.");
        try {
            for (;;) {
                SecClientReadCert();
                LoginCardIDN = SecClientGetHolderID();
                // Signing a fixed text serves to ask for the PIN and prove it. It runs only if the
                // card was read, and its result is judged together with the reading's just below.
                if (CardResultCode == 0)
                    SecClientSignTextAskPIN("OVEX", 0);
                if (Trimmed(QString::fromStdString(LoginCardIDN)).empty() || CardResultCode != 0) {
                    // The error text is fetched before the card is released, while the failed call
                    // is still the latest one.
                    const std::string text = SecClientErrorText(0);
                    SecClientReleaseCert();
                    // 6983 is the smart-card status for a blocked PIN. The user is told how to
                    // unlock the card and the reading starts over; other errors end the attempt
                    // and return to the method page.
                    if (SecClientErrorCodeHex() == "6983") {
                        ShowMsgInfo(text + "，如已忘記PIN碼或是已輸入三次以上，請至卡片背後的網址進行忘記PIN碼/"
                                           "鎖卡解碼作業，讓卡片得以繼續使用。");
                        continue;
                    }
                    ShowMsgInfo(text);
                    WipeLoginSecrets();
                    BackToMethodPage();
                    return false;
                }
                SecClientReadCert();
                TaxpayerName = LoginNameOf(QString::fromStdString(DecodeCardHolderName(SecClientHolderName())));
                TaxpayerNameCode = SecClientHolderNameCode();
                break;
            }
            ShowMsgInfo(SecClientCertDescription());
            // The PIN is taken over after the signature has succeeded, so a PIN the card refused
            // does not get here.
            LoginPIN = TSecretText(CardPIN.View());
            ValidityNotice();
        } catch (const std::exception&) {
            // An exception may leave the card open and the login half filled, so the card is
            // released and the secrets wiped before the method page returns.
            ShowMsgInfo("憑證連線錯誤");
            SecClientReleaseCert();
            WipeLoginSecrets();
            BackToMethodPage();
            return false;
        }
        // Step 0 is the one Press answers for this mode: the user must next type the full ID,
        // which is compared with the card's.
        form_.Steps.CardStep = 0;
        form_.labValidHint->clear();
        form_.edPassword->clear();
        EntryUpper(10);
        SecClientReleaseCert();
        return true;
    }

    void ValidityNotice() {
        const DateParts today = DecodeDate(s_.Today());
        // Packs the date into one number that sorts like the date: 1 June 2017 becomes 2017 *
        // 10000 + 6 * 100 + 1 = 20170601.
        const int todayYMD = today.year * 10000 + today.month * 100 + today.day;
        const TCertValidityNotice notice =
            CertValidityNoticeOf(todayYMD, SecClientNotBefore(), SecClientNotAfter());
        if (notice == TCertValidityNotice::None)
            return;
        const int answer =
            ShowMsgButtons(notice == TCertValidityNotice::Renewable ? "Warning_Cert1" : "Warning_Cert2", {}, clNavy,
                           ButtonSet({mbYes, mbNo}), {"確定", "開啟相關網站"});
        // The No button carries the caption for opening the related website, so mrNo is a request
        // for the link and not a refusal.
        if (answer == mrNo)
            OpenLink(ServerAddresses.CitizenCertAuthority + "/html/index.htm");
    }

    bool HealthCardPreparation() {
        const int answer =
            ShowMsgButtons("Hint_Startup_NHICC", {}, clNavy, ButtonSet({mbYes, mbNo}), {"是", "否"});
        // Answering no opens the service's website, but the preparation goes on to read the card
        // all the same.
        if (answer == mrNo)
            OpenLink(ServerAddresses.HealthCardService + "/cloudic/system/Login.aspx");
        ShowMsgInfo("請確定已插入申報人本人的健保IC卡.");
        std::string basicData;
        try {
            HealthCardCreate(true);
            basicData = HealthCardGetBasicData();
            // The reading reports failure through a result code as well as by exception; both ways
            // release the card and return to the method page.
            if (HealthCardResultCode != 0) {
                ShowMsgError(HealthCardErrorText());
                HealthCardRelease();
                BackToMethodPage();
                return false;
            }
        } catch (const std::exception&) {
            ShowMsgInfo("健保卡連線錯誤");
            HealthCardRelease();
            BackToMethodPage();
            return false;
        }
        // The card's ID is kept because the card is released below; the ID and name steps check
        // the typed values against it.
        LoginHealthCardIDN = HealthCardIDOf(basicData);
        form_.Steps.HealthStep = 0;
        form_.labValidHint->clear();
        form_.edPassword->clear();
        EntryUpper(10);
        HealthCardRelease();
        return true;
    }

    // ---- household and 2D logins ----

    void Household() {
        s_.ReadLastOpenPath();
        // Steps 3, 2 and 1 take the ID, the name and the household number, each building on the
        // one before: the name is checked against the ID, and the last step logs the name. Step 0
        // is the separate query-code path, where CodePanel chooses the panel.
        switch (form_.Steps.HouseholdStep) {
        case 0:
            if (form_.Steps.CodePanel == 0)
                QueryCodeFirstPanel();
            else
                QueryCodeSecondPanel();
            break;
        case 3: HouseholdID(); break;
        case 2: HouseholdName(); break;
        case 1: HouseholdNumber(); break;
        default: break;
        }
    }

    // The household check; nullopt after a network failure (shown).
    std::optional<int> CheckHousehold() {
        try {
            // The check has no parameters, so callers put the ID into LoginHouseholdIDN and the
            // number into HouseholdNo beforehand. On nullopt they simply return, as the message
            // has been shown.
            return s_.CheckHousehold();
        } catch (const std::exception& error) {
            ShowMsgError(error.what());
            return std::nullopt;
        }
    }

    void QueryCodeFirstPanel() {
        const std::string id = Trimmed(form_.edIDN->text());
        if (id.empty()) {
            ShowMsgError("Error_Basic_IDN2");
            return;
        }
        if (Trimmed(form_.edHould->text()).empty()) {
            ShowMsgError("Error_Startup_Houhld");
            return;
        }
        if (!IsIDNFormat(id)) {
            form_.edIDN->clear();
            ShowMsgError("Error_Basic_IDN2");
            return;
        }
        HouseholdNo = Trimmed(form_.edHould->text());
        LoginHouseholdIDN = id;
        if (Trimmed(form_.edVcode->text()).empty()) {
            ShowMsgError("Hint_Startup_VerCodeNotEmpty");
            return;
        }
        // Only the typed side is raised to capitals, so the form's code has to be in capitals
        // already. A wrong entry brings a new picture, while an empty one keeps the current
        // picture.
        if (form_.edVcode->text().toUpper() != form_.PictureCode()) {
            ShowMsgError("Hint_Startup_VerCodeError");
            form_.NewPictureCode();
            return;
        }
        const std::optional<int> answer = CheckHousehold();
        if (!answer)
            return;
        // An empty reply was reported by the check as the connection's
        // failure: the numbers typed were not refused.
        if (*answer == 1) {
            form_.NewPictureCode();
            return;
        }
        // After 1 has been dealt with, any other value but 0 means that ID and household number
        // were not accepted; a new picture is needed for the next try.
        if (*answer != 0) {
            ShowMsgError("Hint_Startup_INQ_HouhldIDN");
            form_.NewPictureCode();
            return;
        }
        ShowMsgInfo("Hint_Startup_CheckHouhld_Success");
        HouseholdChecked = true;
        form_.AdvanceStep();
    }

    void QueryCodeSecondPanel() {
        const std::string birth = Trimmed(form_.jdbeBirDay->text());
        if (form_.cbxBIRTH_TYPE->currentIndex() < 0) {
            ShowMsgError("Hint_Startup_INQ_YRTypeNotEmpty");
            return;
        }
        if (birth.empty()) {
            ShowMsgError("Hint_Startup_INQ_BdayNotEmpty");
            return;
        }
        if (!IsValidROCDate(birth)) {
            ShowMsgError("Hint_Startup_INQ_BdayFormatErr");
            return;
        }
        if (Trimmed(form_.edCode1->text()).empty() || Trimmed(form_.edCode2->text()).empty()) {
            ShowMsgError("Hint_Startup_INQCode_NotEmpty");
            return;
        }
        QueryCode1 = form_.edCode1->text().toStdString();
        QueryCode2 = form_.edCode2->text().toStdString();
        // The first argument tells whether the birth date counts in years before the Republic,
        // that is before 1912, since the typed date alone does not show it.
        QueryBirth = QueryBirthOf(form_.cbxBIRTH_TYPE->currentText() == QStringLiteral("民國前"),
                                  form_.jdbeBirDay->text().toStdString());
        // The hook receives the form itself, so it must run before the loop below empties the
        // fields of both panels.
        if (form_.Hooks().FirstAction)
            form_.Hooks().FirstAction(form_, QStringLiteral("btnDownLoad"));
        for (QLineEdit* edit : std::initializer_list<QLineEdit*>{form_.edIDN, form_.edHould, form_.edVcode, form_.edNM,
                                                                 form_.edCode1, form_.edCode2, form_.jdbeBirDay})
            edit->clear();
    }

    void HouseholdID() {
        const std::string id = Trimmed(form_.edPassword->text());
        if (id.empty()) {
            ShowMsgError("Error_Basic_IDN2");
            return;
        }
        if (!IsIDNFormat(id)) {
            form_.edPassword->clear();
            ShowMsgError("Error_Basic_IDN2");
            return;
        }
        if (!IsValidIDN(id) && !ShowMsgWarningConfirm("Warning_Basic_IDN"))
            return;
        LoginHouseholdIDN = id;
        // The ID is removed before the field changes to free text, so it does not stand there as
        // input for the next step.
        form_.edPassword->clear();
        EntryText(20);
        form_.AdvanceStep();
    }

    void HouseholdName() {
        const std::optional<QString> name = CheckedName(LoginHouseholdIDN);
        if (!name)
            return;
        LoginTaxpayerName = LoginNameOf(*name);
        TaxpayerNameCode = NameCodeOf(*name);
        form_.edPassword->clear();
        // The 2D test comes first, so a 2D login is not asked about the household check. It
        // finishes here without one, as does a user who declines, and the log line then carries no
        // name.
        if (LoginMode == LoginMode2D || !ShowMsgYesNo("Hint_Startup_CheckHouhld")) {
            LogLogin("");
            if (Agree(LoginHouseholdIDN))
                Finish();
            return;
        }
        EntryUpper(8);
        form_.AdvanceStep();
    }

    void HouseholdNumber() {
        const std::string number = Trimmed(form_.edPassword->text());
        if (number.empty()) {
            ShowMsgError("Error_Startup_Houhld");
            return;
        }
        HouseholdNo = number;
        form_.Label5->show();
        // Pending events are processed so that the label is painted before the check blocks the
        // window.
        UI().ProcessPendingEvents();
        const std::optional<int> answer = CheckHousehold();
        // CheckHousehold turns exceptions into nullopt, so this line is reached after a failure
        // too and the label does not stay on.
        form_.Label5->hide();
        if (!answer)
            return;
        if (*answer == 0) {
            ShowMsgInfo("Hint_Startup_CheckHouhld_Success");
            HouseholdChecked = true;
            LogLogin(LoginTaxpayerName);
            if (Agree(LoginHouseholdIDN))
                Finish();
            return;
        }
        // A number that was not confirmed is dropped, so a login finished without the check
        // carries none. Yes to the question keeps the user on this step to type again; no finishes
        // with HouseholdChecked still false.
        HouseholdNo.clear();
        form_.edPassword->clear();
        if (ShowMsgYesNo(*answer == 1 ? "Hint_Startup_HouhldIDNConnection" : "Hint_Startup_HouhldIDN"))
            return;
        LogLogin("");
        if (Agree(LoginHouseholdIDN))
            Finish();
    }

    // ---- citizen card ----

    void CitizenCardID() {
        const std::optional<std::string> id = CheckedID("Error_Depnt_IDN", "Error_Basic_IDN");
        if (!id)
            return;
        // The card gives just part of the ID, compared with characters 7 to 10 of the typed one:
        // of "ABCDEFGHIJ" that is "GHIJ". The format check in CheckedID has to come first, as
        // substr throws on a text shorter than six characters.
        if (id->substr(6, 4) != Trimmed(QString::fromStdString(LoginCardIDN))) {
            ShowMsgError("Error_Startup_certIDN_Fail");
            return;
        }
        // From here on the global holds the full ID instead of the card's four characters, and the
        // terms are stored under it.
        LoginCardIDN = *id;
        s_.ReadLastOpenPath();
        LogLogin(TaxpayerName);
        if (Agree(LoginCardIDN))
            form_.AdvanceStep();
    }

    // ---- financial certificate ----

    void FinancialCert() {
        switch (form_.Steps.CertStep) {
        case 0: CertIssuer(); break;
        case 2: CertName(); break;
        case 1: CertID(); break;
        default: break;
        }
    }

    void CertIssuer() {
        const QComboBox* const boxes[] = {form_.cbCA1, form_.cbCA2, form_.cbCA3};
        int index = 0;
        // The first box with a real choice wins. Index 0 and -1 count as nothing chosen, and boxes
        // are numbered from 1: entry 3 of cbCA2 asks for CertIssuerIndexOf(2, 3).
        for (int combo = 1; combo <= 3 && index == 0; ++combo)
            if (boxes[combo - 1]->currentIndex() > 0)
                index = CertIssuerIndexOf(combo, boxes[combo - 1]->currentIndex());
        if (index == 0) {
            ShowMsgInfo("請選擇憑證");
            return;
        }
        CertIssuerIndex = index;
        form_.edPassword->clear();
        EntryText(20);
        form_.AdvanceStep();
    }

    void CertName() {
        const std::optional<QString> name = CheckedName(LoginCertIDN);
        if (!name)
            return;
        CertLoginName = LoginNameOf(*name);
        TaxpayerNameCode = NameCodeOf(*name);
        form_.edPassword->clear();
        // The ID is typed next, so the field changes from free text to ten capitals and digits.
        EntryUpper(10);
        form_.AdvanceStep();
    }

    void CertID() {
        const std::optional<std::string> checked = CheckedID("Error_Depnt_IDN", "Error_Depnt_IDN");
        if (!checked)
            return;
        const std::string& id = *checked;
        LoginCertIDN = id;
        // Derived anew from the index before each probe, because ProbeCertificate may overwrite
        // both globals.
        CertIssuerCode = CertIssuerCodeOf(CertIssuerIndex);
        if (!ProbeCertificate())
            return;
        s_.ReadLastOpenPath();
        LogLogin(CertLoginName);
        if (Agree(LoginCertIDN))
            form_.AdvanceStep();
    }

    // Probes the modules by the issuer's index; true when a certificate was found.
    bool ProbeCertificate() {
        try {
            for (;;) {
                TCertProbeStep step;
                // The module is looked up again on each round, since the previous probe may have
                // moved CertIssuerIndex to an issuer served by another one.
                const TCertModule module = CertModuleOf(CertIssuerIndex);
                switch (module) {
                case TCertModule::CertAuthority:
                    PelcaCreate();
                    step = AfterCAProbe(CertIssuerIndex, CertIssuerCode,
                                        PelcaProbeCertificate(CertIssuerCode, LoginCertIDN));
                    break;
                case TCertModule::P7Client:
                    P7Create();
                    step = AfterP7Probe(CertIssuerIndex, CertIssuerCode,
                                        P7ProbeCertificate(CertIssuerCode, LoginCertIDN));
                    break;
                case TCertModule::ETax:
                    OvexCreate();
                    step = AfterETaxProbe(CertIssuerIndex, CertIssuerCode,
                                          OvexProbeCertificate(CertIssuerCode, LoginCertIDN, ""));
                    break;
                case TCertModule::None: ShowMsgInfo("請選擇憑證"); return false;
                }
                // Both globals are updated before the outcome is judged, so after a success they
                // name the issuer the certificate was found under, which need not be the one
                // chosen.
                CertIssuerIndex = step.index;
                CertIssuerCode = step.code;
                switch (step.kind) {
                case TCertProbeStep::Success: return true;
                // Inside the switch, continue belongs to the surrounding for loop and starts the
                // next probe.
                case TCertProbeStep::TryModule: continue;
                case TCertProbeStep::Stay: return false;
                case TCertProbeStep::ShowError:
                    // The error comes from the module just probed, kept in the local variable;
                    // CertIssuerIndex may already point to a different one.
                    ShowMsgInfo(module == TCertModule::CertAuthority ? PelcaGetErrorMsg()
                                : module == TCertModule::P7Client    ? P7GetErrorMsg()
                                                                     : OvexGetErrorMsg());
                    return false;
                }
            }
        } catch (const EAbort&) {
            // An abort ends the probe silently, and other exceptions show their text below. Either
            // way the user stays on the ID step.
            return false;
        } catch (const std::exception& error) {
            ShowMsgInfo(error.what());
            return false;
        }
    }

    // ---- health card ----

    void HealthCard() {
        if (form_.Steps.HealthStep == 0)
            HealthCardID();
        else if (form_.Steps.HealthStep == 2)
            HealthCardName();
    }

    void HealthCardID() {
        const std::optional<std::string> checked = CheckedID("Error_Depnt_IDN", "Error_Depnt_IDN");
        if (!checked)
            return;
        const std::string& id = *checked;
        // The health card gives the whole ID, so all of it is compared, unlike the citizen card's
        // four characters.
        if (id != Trimmed(QString::fromStdString(LoginHealthCardIDN))) {
            ShowMsgError("Error_Startup_nhiccIDN_Fail");
            return;
        }
        // This login shares LoginHouseholdIDN with the household way, and the consent to the terms
        // is stored under it.
        LoginHouseholdIDN = id;
        s_.ReadLastOpenPath();
        AppendActionLog(HealthCardLoginLogLine(id));
        if (Agree(LoginHouseholdIDN))
            form_.AdvanceStep();
    }

    void HealthCardName() {
        const std::optional<QString> name = CheckedName(LoginHealthCardIDN);
        if (!name)
            return;
        LoginTaxpayerName = LoginNameOf(*name);
        TaxpayerNameCode = NameCodeOf(*name);
        form_.edPassword->clear();
        EntryUpper(10);
        // The terms were settled in the ID step, so the login can finish here without asking
        // again.
        Finish();
    }

    TfrmStartUp& form_;
    const TStartUpLoginServices& s_;
};

} // namespace

TStartUpLoginServices WithDefaultServices(TStartUpLoginServices services) {
    // Each default fills a service the caller left empty, so a single one can be replaced on its
    // own.
    if (!services.Today)
        services.Today = [] { return ::Today(); };
    if (!services.ReadSetting)
        services.ReadSetting = [](const std::string& name) {
            // The data module is looked up at the call, so it may be created after the login is
            // set up. Without it the setting reads as empty, which makes Agree show the terms.
            return dmZVRMain ? dmZVRMain->ReadSetting(name) : std::string();
        };
    if (!services.WriteSetting)
        services.WriteSetting = [](const std::string& name, const std::string& value) {
            if (dmZVRMain)
                dmZVRMain->WriteSetting(name, value);
        };
    if (!services.ShowTerms)
        services.ShowTerms = [] { return ShowStartDoc(QApplication::activeWindow()); };
    if (!services.ClearRecords)
        services.ClearRecords = [] {
            if (dmZVRMain)
                dmZVRMain->ClearAllRecords();
        };
    if (!services.CheckHousehold)
        services.CheckHousehold = [] {
            // An installed function comes first, then the running exchange object, and a temporary
            // exchange of its own is the last resort.
            if (CheckHouseholdFunction)
                return CheckHouseholdFunction(false);
            if (dmZVRIO)
                return dmZVRIO->CheckHousehold(false);
            TZVRServerExchange own;
            return own.CheckHousehold(false);
        };
    if (!services.ReadLastOpenPath)
        services.ReadLastOpenPath = [] {
            try {
                if (dmZVRMain)
                    LoadLastOpenPath();
            } catch (const std::exception& error) {
                // The last path is a mere convenience, so a failure to read it is logged and the
                // login carries on.
                AppendActionLog(std::string("讀取上次開啟檔案記錄失敗: ") + error.what());
            }
        };
    return services;
}

std::function<void(TfrmStartUp&)> StartUpLogin(TStartUpLoginServices services) {
    // The callback owns the services through a shared pointer, so copies of the std::function use
    // the same set, and it stays alive for the reference TStartUpLogin holds.
    auto shared = std::make_shared<TStartUpLoginServices>(WithDefaultServices(std::move(services)));
    return [shared](TfrmStartUp& form) { TStartUpLogin(form, *shared).Press(); };
}

int AskUpload2D() {
    // The captions give the standard buttons their meaning, which FirstScreen relies on: Yes
    // switches to online filing, No stays with 2D and Retry asks for the advantages of filing
    // online.
    return ShowMsgButtons("Hint_upload_2D", {FormatArg(106), FormatArg(6), FormatArg(12)}, clNavy,
                          ButtonSet({mbYes, mbNo, mbRetry}), {"改用網路申報", "不使用網路申報", "網路申報好處多"});
}
