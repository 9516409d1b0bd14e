/*
 * Runs one press of the upload button from the first question to the last result message.
 * btnUploadClick copies the service table, fills its gaps and hands over to TUploadAction::Run,
 * which calls the steps in a fixed order and stops at the first that refuses. Early steps read the
 * page values; once PostFilingRecord has posted mpUploadData, later ones mostly read that record.
 * Payment comes before the upload, and the global UploadSucceeded decides whether the results are
 * shown. Whatever happened is collected in TUploadPageChanges, which ShowChanges puts back on the
 * page.
 */
#include "mainwindow/pages/filing/ZVRMainUpload.h"

#include "exchange/ServerAddresses.h"
#include "exchange/ZVRIO.h"
#include "helpers/CusDialog.h"
#include "helpers/Exception.h"
#include "helpers/LogUtil.h"
#include "helpers/Cp950.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "identity/FCARDInterFace.h"
#include "identity/HealthCardErrorText.h"
#include "identity/TAXNHICCLib.h"
#include "identity/TAXWLKSECURITYCLIENTLib.h"
#include "identity/widgets/BankAccountRules.h"
#include "identity/widgets/ZVRCreditCard.h"
#include "identity/widgets/ZVRHouhld.h"
#include "identity/widgets/ZVRVerifyBankAcct.h"
#include "mainwindow/Filing2DChecks.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/filing/ZVRMainFilingPage.h"
#include "mainwindow/pages/filing/ZVRMainUploadCopies.h"
#include "mainwindow/pages/filing/ZVRMainUploadRules.h"
#include "mainwindow/pages/filing/ZVRTksForm.h"
#include "printing/FormTexts.h"
#include "printing/PrintPage.h"
#include "printing/ReportExport.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "mainwindow/TwoItemGroup.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/DocList.h"
#include "returndata/FCardRecord.h"
#include "returndata/ZVRDataModule.h"

#include <QCheckBox>
#include <QPointer>

#include <filesystem>

namespace {

// The program's services, each where it is not set already.
void FillDefaults(TUploadServices& s, TfrmZVRMain& form) {
    // Each default is set only where the caller left the slot empty, so a test can replace one
    // service and keep the rest. The lambdas that open dialogs hold a reference to the form, so
    // the filled table must not outlive it.
    if (!s.UploadReturn)
        s.UploadReturn = [](std::string& text) {
            if (!dmZVRIO)
                throw ENetError("上傳失敗:");
            dmZVRIO->UploadReturn(text);
        };
    // Without a dmZVRIO this answers false, and UploadAndRecord then shows the exception's own
    // text instead of the cancel message.
    if (!s.UploadCancelled)
        s.UploadCancelled = [] { return dmZVRIO && dmZVRIO->Cancelled; };
    if (!s.CheckSignValid)
        s.CheckSignValid = [] {
            std::string result;
            if (dmZVRIO)
                dmZVRIO->CheckSignValid(result);
            return result;
        };
    if (!s.ShowCreditCardDialog)
        s.ShowCreditCardDialog = [&form] {
            return ShowCreditCardDialog(form.DataModule(), &form,
                                        [&form](const std::string& url) { form.OpenUrl(url); });
        };
    if (!s.ShowHouseholdCheck)
        s.ShowHouseholdCheck = [&form](bool entryOnly) { return ShowHouseholdCheck(entryOnly, &form); };
    if (!s.ShowVerifyBankAcct)
        s.ShowVerifyBankAcct = [&form](const std::string& kind, const std::string& bank, const std::string& account,
                                       const std::string& name, const std::string& idn) {
            return ShowVerifyBankAcct(kind, bank, account, name, idn, &form);
        };
    if (!s.ShowHealthCardPasswordError)
        s.ShowHealthCardPasswordError = [](const std::string& text) { ShowHealthCardPasswordError(text); };
    if (!s.ShowThanks)
        s.ShowThanks = [&form] { ShowThanksWindow(&form); };
    if (!s.CardCertificateDates)
        s.CardCertificateDates = [] {
            SecClientReadCert();
            // Both dates are copied into strings before the certificate is released, so the
            // returned pair does not depend on it.
            std::pair<std::string, std::string> dates{SecClientNotBefore(), SecClientNotAfter()};
            SecClientReleaseCert();
            return dates;
        };
    if (!s.Today)
        s.Today = [] { return Today(); };
}

// The first record of the set in edit mode (appended when there is none).
void EditFirst(TMemoryParsing& set) {
    // Leaves the set in edit or insert state; the caller has to Post once its fields are set.
    set.First();
    if (set.GetRecordCount() == 0)
        set.Append();
    else
        set.Edit();
}

// One run of the button.
class TUploadAction {
public:
    // The page values and texts are kept as references and must live until Run returns. The two
    // amounts are copied once and stay the same for the whole run.
    TUploadAction(TfrmZVRMain& form, const FilingPageValues& page, const TUploadPageTexts& texts,
                  TUploadServices services)
        : form_(form), dm_(form.DataModule()), page_(page), texts_(texts), s_(std::move(services)),
          pay_(page.Pay), payBack_(page.PayBack) {}

    TUploadPageChanges Run();

private:
    // The steps that return bool answer true to go on and false to end the run. They have already
    // shown their own message or question by then, so Run adds none.
    bool AskRefundAndConsents();
    bool CheckReturn();
    bool CheckRefundAccount();
    // Go continues with the next step, Stop ends the run at once, and CleanUp ends it after EndRun
    // has emptied the payment records.
    enum class TPosted { Go, Stop, CleanUp };
    TPosted PostFilingRecord();
    bool CheckEarlierFiling();
    void GeneralPaymentNotices();
    bool CheckDepositorAndInstitution();
    bool ConfirmHouseholdNumber();
    bool ConfirmAndSave();
    bool TakePayment();
    bool PayByCreditCard();
    bool PayOnline(bool chipCard);
    bool ReEnterAccount();
    void BuildDocuments();
    // False when an exception other than the upload's own ended the run.
    bool UploadAndRecord();
    void TellResult();
    void WarnCertificate();
    void ShowFilingOutcome();
    void EndRun();

    std::string Upload(const char* field) const { return TrimmedField(dm_.mpUploadData, field); }
    std::string Basic(const char* field) const { return TrimmedField(dm_.mpBasic, field); }
    TPayTaxData PaymentData();
    void ShowPaymentRefusal(const std::string& result);
    void Focus(const char* name) { changes_.focus = name; }

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    const FilingPageValues& page_;
    const TUploadPageTexts& texts_;
    TUploadServices s_;
    Currency pay_, payBack_;
    std::string resultText_;
    TUploadPageChanges changes_;
};

// Steps 1-5.
bool TUploadAction::AskRefundAndConsents() {
    const std::string method = page_.method;
    // Accepting the direct refund ends this run: only the page can switch its method to "4", and
    // the taxpayer then presses upload again with the fields of that method.
    if (payBack_ > Currency() && method == "3" && ShowMsgYesNo("Hint_Upload_PayBack2")) {
        changes_.selectSTUS = "4";
        return false;
    }
    const bool accountComplete = !page_.backAcctNo.empty() && !page_.backBank.empty() && !page_.backBankTp.empty();
    if (LaterRefundAccountMissing(method, page_.instant, page_.refund, accountComplete)) {
        ShowMsgInfo("您已選擇以直撥(轉帳)退稅方式供日後核定退稅使用，惟尚未填寫退稅帳號，請確認是否輸入或改以憑單方式退稅");
        return false;
    }
    // A consent already ticked on the page is not asked again. Any answer but the two buttons
    // leaves refB30Mk empty, and PostFilingRecord then does not touch the field.
    if (!page_.ref30) {
        const std::string question = RefundConsentQuestion(method, page_.instant, page_.refund);
        if (!question.empty()) {
            const int answer = ShowMsgButtons(question, {}, clNavy, ButtonSet({mbYes, mbNo}), {"不領取", "領取"});
            // The captions follow the order of the buttons, so mbYes carries the "不領取" text: true
            // here records that the refund is not collected.
            if (answer == mrYes || answer == mrNo)
                changes_.refB30Mk = answer == mrYes;
        }
    }
    if (LoginMode == LoginModeCitizenCard || LoginMode == LoginModeFinancialCert || LoginMode == LoginModeHealthCard) {
        const int answer = ShowMsgButtons("是否同意將資料提供國稅局以參加抽獎活動？", {}, clNavy,
                                          ButtonSet({mbYes, mbNo}), {"同意", "不同意"});
        if (answer == mrYes || answer == mrNo)
            changes_.certLottery = answer == mrYes;
    }
    ShowMsgInfo("Hint_Upload_ExportMsg");
    AppendActionLog("開始進行上傳前資料檢核");
    ClearTempDir();
    return true;
}

// Steps 6-9.
bool TUploadAction::CheckReturn() {
    if (!ReturnHoldsIncome(dm_)) {
        ShowMsgInfo("Error_Check_Page3_3");
        return false;
    }
    if (PayNeedsConfirmation(pay_) && !ShowMsgConfirm("「應自行繳納稅額」過大，請確認資料是否正確"))
        return false;
    dm_.mpBasic.First();
    // Kept in a global because ConfirmAndSave builds the suggested file name from it.
    LoginTaxpayerName = Basic("TAX_PAYER");
    if (page_.method == "6" && page_.general.empty()) {
        ShowMsgInfo("請選擇一般繳稅方式！");
        return false;
    }
    return true;
}

// Steps 10-11.
bool TUploadAction::CheckRefundAccount() {
    // Only a refund by method "4" needs an institution that takes transfers. A code missing from
    // the list and one marked "N" get different hints, but both empty the bank field and put the
    // focus there.
    if (payBack_ > Currency() && page_.method == "4") {
        const std::optional<TBankEntry> bank = LookUpBank(dm_, page_.bankTp, page_.bank);
        if (!bank || bank->connect == "N") {
            ShowMsgInfo(bank ? "Hint_Upload_ChkBank" : "Hint_Upload_ChkBank2");
            changes_.clearBank = true;
            Focus("cedtUploadData_BANK");
            return false;
        }
    }
    if ((page_.method == "2" || page_.method == "4") && !page_.acctNo.empty() && AccountOfOneCharacter(page_.acctNo)) {
        ShowMsgInfo("無此帳號");
        Focus("cedtUploadData_ACCT_NO");
        return false;
    }
    return true;
}

// Steps 12-15.
TUploadAction::TPosted TUploadAction::PostFilingRecord() {
    // Cleared before anything can fail, because Run judges the upload by this global alone; a
    // value left from an earlier accepted filing would otherwise count as success.
    UploadSucceeded = false;
    TJDBMemoryParsingPanel* panel = form_.mpnlUploadData;
    // A true result means that the panel's check refused the data.
    if (panel->CheckData())
        return TPosted::CleanUp;
    panel->UpdateRecord();
    TMemoryParsing& upload = dm_.mpUploadData;
    EditFirst(upload);
    // The answers from the consent questions go in after UpdateRecord, so they win over what the
    // page's check boxes held. An unanswered question leaves the field alone.
    if (changes_.refB30Mk)
        upload.SetFieldAsString("REF_B_30_MK", *changes_.refB30Mk ? "1" : "");
    if (changes_.certLottery)
        upload.SetFieldAsString("CERT_LOTTERY", *changes_.certLottery ? "1" : "");
    // With no method chosen, the status is derived from the two amounts. If that gives nothing
    // either, the record is still posted before the message, so it does not stay in edit mode
    // while the run stops.
    if (Upload("STUS").empty()) {
        const std::string status = StatusWithoutMethod(pay_, payBack_);
        if (status.empty()) {
            upload.Post();
            ShowMsgInfo("請選擇繳稅方式！");
            return TPosted::Stop;
        }
        upload.SetFieldAsString("STUS", status);
    }
    upload.Post();
    // A second edit, because REF_STUS depends on the STUS just settled above, which may be the
    // derived one and not the page's choice.
    EditFirst(upload);
    upload.SetFieldAsString("REF_STUS",
                            LaterRefundMethod(texts_.refundChoiceShown, page_.refund, Upload("STUS"), Upload("INSTANT")));
    upload.Post();
    // The page's controls show the record as it now stands.
    panel->ResetData();
    const std::string stus = Upload("STUS");
    // Evaluated after the status is final, so a derived status counts as well. For every status
    // but "5" and "6" the value is false and hides the button; a run that stopped earlier leaves
    // it as it was.
    changes_.getPayBackBankShown = (stus == "5" || stus == "6") && !texts_.chk30ForPayShown;
    return TPosted::Go;
}

// Steps 16-17.
bool TUploadAction::CheckEarlierFiling() {
    // The settings are stored per IDN as name plus number with the value "Yes", the form in which
    // WriteUploadSettings stores them after an accepted upload. An empty refusal lets the run go
    // on.
    const std::string idn = Basic("IDN");
    const std::string refusal = EarlierFilingRefusal(Upload("STUS"), Upload("INSTANT"),
                                                     dm_.ReadSetting("OnlinePayTax-" + idn) == "Yes",
                                                     dm_.ReadSetting("AccountOnlinePayTax-" + idn) == "Yes");
    if (refusal.empty())
        return true;
    ShowMsgError(refusal);
    return false;
}

// Steps 18-19.
void TUploadAction::GeneralPaymentNotices() {
    const std::string stus = Upload("STUS");
    if (stus == "2")
        ShowMsgInfo("Hint_Upload_PayCash6");
    if (stus != "6")
        return;
    TMemoryParsing& diff = dm_.mpPayDiff;
    // An empty or unreadable earlier amount counts as zero.
    const Currency earlier = StrToAmountDef(TrimSpaces(EarlierPaidAmount), Currency());
    // CardPayKind equal to the status marks a filing that pays only the difference to an earlier
    // payment. When the tax is not above the earlier amount there is no difference to pay, so the
    // mark and the traces of that payment are wiped and the filing goes on as an ordinary one.
    if (stus == CardPayKind && pay_ <= earlier) {
        CardPayKind.clear();
        EditFirst(diff);
        for (const char* field : {"FlgChgPayStus", "TxnNo", "LastStan", "PayedAmt"})
            diff.SetFieldAsString(field, "");
        diff.Post();
    }
    // Has to be read after the block above, which may have cleared CardPayKind.
    const bool difference = stus == CardPayKind;
    Currency amount = pay_;
    if (difference) {
        // With 5000 paid earlier and 8000 due now, DiffAmt becomes 3000 and the notice names 3000.
        // With 5000 or less due, the block above has cleared the mark and the notice names the
        // full tax.
        amount = pay_ - earlier;
        EditFirst(diff);
        diff.SetFieldAsString("FlgChgPayStus", "Y");
        diff.SetFieldAsString("DiffAmt", FormatAmountPlain(amount));
        diff.Post();
    }
    if (const std::optional<TGeneralPaymentNotice> notice = GeneralPaymentNotice(Upload("BANK_TP"), difference))
        ShowMsgButtons(notice->key, {FormatAmount(amount)}, clRed, ButtonBit(mbOK), {notice->button});
}

// Steps 20-22.
bool TUploadAction::CheckDepositorAndInstitution() {
    const std::string stus = Upload("STUS");
    // The name is also empty when the account editors do not exist yet, since ReadPageTexts then
    // leaves it blank.
    if ((stus == "2" || stus == "4" || stus == "5") && texts_.depositorName.empty()) {
        ShowMsgInfo("存款人姓名和身分證統一編號為空白，請重新選擇！");
        return false;
    }
    if (stus == "2" || stus == "4") {
        const std::string code(TrimSpaces(page_.bank));
        const std::optional<TBankEntry> bank = LookUpBank(dm_, page_.bankTp, code);
        // The last argument is false only for an institution that was found and is marked "N". A
        // code missing from the list passes true here and is judged by the other two arguments.
        if (!InstitutionCodeFits(page_.bankTp, code, !(bank && bank->connect == "N"))) {
            ShowMsgInfo("金融機構代號錯誤，請重新輸入！");
            Focus("cedtUploadData_BANK");
            return false;
        }
    }
    if (stus == "5" && !CardAmountFits(PayDigits(pay_))) {
        ShowMsgInfo("繳稅金額超出欄位上限，請改以其他方式繳稅");
        return false;
    }
    return true;
}

// Step 23.
bool TUploadAction::ConfirmHouseholdNumber() {
    if (LoginMode != LoginModeHousehold)
        return true;
    // Two separate demands, each with its own dialog: the on-line check depends on the method, the
    // plain entry on whether a number is present and already checked. Refusing either one ends the
    // run.
    if (NeedsHouseholdCheckOnLine(page_.method, page_.instant) && !s_.ShowHouseholdCheck(false))
        return false;
    if (NeedsHouseholdEntry(HouseholdNo, HouseholdChecked) && !s_.ShowHouseholdCheck(true))
        return false;
    return true;
}

// Step 24: a cancelled or failed save stops.
bool TUploadAction::ConfirmAndSave() {
    const int answer = ShowMsgButtons(UploadConfirmKey(Upload("STUS")), {}, clNavy,
                                      ButtonSet({mbYes, mbNo, mbCancel}),
                                      {"儲存後上傳", "不儲存直接上傳", "取消上傳申報"});
    bool save = answer == mrYes;
    if (answer == mrCancel)
        return false;
    // Under the household login, declining the save is asked a second time, and this answer
    // replaces the first. The upload goes on either way.
    if (answer == mrNo && LoginMode == LoginModeHousehold)
        save = ShowMsgButtons("Hint_Upload_Conf2", {}, clNavy, ButtonSet({mbYes, mbNo}), {"存檔", "不存檔"}) == mrYes;
    if (!save)
        return true;
    // The name is held in the code page of the return and is converted for the UTF-8 file name. A
    // save that ends in anything but Saved stops the run before a payment is taken.
    const TSaveOutcome saved = form_.SaveReturn("105年度-" + Cp950ToUtf8(LoginTaxpayerName) + "." + DataFileExt);
    // Busy is set again once SaveReturn is back, so that it holds for the remaining steps;
    // btnUploadClick ends it.
    form_.SetBusy(true);
    return saved == TSaveOutcome::Saved;
}

// Gives every payment route the same figures: the credit card step copies four of them into its
// record, while PayOnline passes the whole set to the chip card or the account debit.
TPayTaxData TUploadAction::PaymentData() {
    SetTaxOfficeCodes(dm_);
    return {Basic("HSN"), Basic("IDN"), HouseholdTaxOffice(dm_).org, PaymentTownCode(Basic("HSN"), Basic("TOWN")),
            PayDigits(pay_), PaymentPageURL()};
}

// A refusal that does not speak of an outdated version is shown as it came. Otherwise the taxpayer
// may open the download page, which is the second caption and therefore mrNo; any other answer
// just closes the question.
void TUploadAction::ShowPaymentRefusal(const std::string& result) {
    const TPaymentRefusal refusal = ReadPaymentRefusal(result);
    if (!refusal.outdated) {
        ShowMsgInfo(result);
        return;
    }
    if (ShowMsgButtons("Hint_FCard_Version", {}, clNavy, ButtonSet({mbYes, mbNo}),
                       {"改用其它方式申報", "開啟下載網頁"}) != mrNo)
        return;
    // Only the payment host's own page is opened; any other text is shown.
    if (IsServiceLink(refusal.downloadURL, ServerAddresses.PaymentHost))
        form_.OpenUrl(refusal.downloadURL);
    else
        ShowMsgInfo(refusal.downloadURL);
}

// Step 25.
bool TUploadAction::PayByCreditCard() {
    if (payBack_ > Currency()) {
        ShowMsgError("退稅方式不可選擇信用卡");
        return false;
    }
    // An ID that fails the check only warns; the holder may confirm and go on. The refund case
    // above has no such way past.
    if (!CardHolderIdValid(page_.idn) &&
        !ShowMsgWarningConfirm("信用卡持有人之<身分證統一編號>檢查有誤，請確認！"))
        return false;
    const TPayTaxData data = PaymentData();
    TMemoryParsing& card = dm_.mpCreditCard;
    EditFirst(card);
    card.SetFieldAsString("IDN", page_.idn);
    card.SetFieldAsString("AMOUNT", data.amount);
    card.SetFieldAsString("CityID", data.cityID);
    card.SetFieldAsString("OrgID", data.taxOffice);
    card.SetFieldAsString("TownID", data.townID);
    const bool confirmed = s_.ShowCreditCardDialog();
    // The dialog may leave the record open or may have posted it already, so Post is called only
    // while an edit is pending.
    if (card.GetState() == dsEdit || card.GetState() == dsInsert)
        card.Post();
    // On the way out without payment, the page is switched to the kind now held in CardPayKind.
    if (!confirmed)
        changes_.selectSTUS = CardPayKind;
    return confirmed;
}

// Steps 26-27: a non-empty result stops before anything is sent.
bool TUploadAction::PayOnline(bool chipCard) {
    // Only the account debit asks for confirmation and has the login's certificate checked. The
    // chip card goes straight to the payment.
    if (!chipCard) {
        if (!ShowMsgYesNo("Hint_Upload_AccountOnlinPayTax"))
            return false;
        if (const std::string answer = s_.CheckSignValid(); !answer.empty()) {
            ShowMsgError(answer);
            return false;
        }
    }
    const TPayTaxData data = PaymentData();
    chipCard ? FCardCreate() : AccountDebitCreate();
    // Declared after the create call, so the matching release runs on every way out, including an
    // exception thrown by the payment.
    struct TRelease {
        bool chip;
        ~TRelease() { chip ? FCardRelease() : AccountDebitRelease(); }
    } release{chipCard};
    const std::string result = PayIntoFCard(dm_.mpFCard, [&](TFCardStore& store) {
        return chipCard ? FCardPayTax(data, store) : AccountDebitPayTax(data, store);
    });
    if (result.empty())
        return true;
    ShowPaymentRefusal(result);
    return false;
}

bool TUploadAction::TakePayment() {
    // A credit card always goes through its dialog, whatever the amount. The chip card and the
    // account debit are used only for an amount above zero, and any other method passes with
    // nothing to pay here.
    const std::string stus = Upload("STUS"), instant = Upload("INSTANT");
    if (stus == "5")
        return PayByCreditCard();
    if (pay_ > Currency() && IsChipCardPayment(stus, instant))
        return PayOnline(true);
    if (pay_ > Currency() && IsAccountDebit(stus, instant))
        return PayOnline(false);
    return true;
}

// Step 28.
bool TUploadAction::ReEnterAccount() {
    const std::string stus = Upload("STUS");
    if (stus != "2" && stus != "4")
        return true;
    // An account equal to the one downloaded with the return's data needs no second entry. The
    // comparison covers all four parts, institution type, code, number and account type, so that a
    // change in one of them can bring the dialog up.
    const TBankAccount entered{page_.bankTp, page_.bank, page_.acctNo, page_.acctTp};
    const TBankAccount downloaded{Upload("DL_BANK_TP"), Upload("DL_BANK"), Upload("DL_ACCT_NO"), Upload("DL_ACCT_TP")};
    if (SameAsDownloadedAccount(entered, downloaded))
        return true;
    if (s_.ShowVerifyBankAcct(texts_.methodName, texts_.bankName, Upload("ACCT_NO"), texts_.depositorName,
                              page_.idn))
        return true;
    ShowMsgError("Error_CalcAll_VerifyAcctFail");
    return false;
}

// Step 29.
void TUploadAction::BuildDocuments() {
    // Silences the panel while the list is rebuilt; the destructor switches its notifications on
    // again even when BuildDocList throws.
    struct TQuiet {
        TJDBMemoryParsingPanel* panel;
        explicit TQuiet(TJDBMemoryParsingPanel* p) : panel(p) { panel->DBDisableNotify(); }
        ~TQuiet() { panel->DBEnableNotify(); }
    } quiet(form_.mpnlSecu);
    BuildDocList(dm_);
    // Read again in ShowFilingOutcome to choose the closing notice, and emptied in EndRun.
    AttachDocFlag = DocumentsKindOf(dm_);
}

// Steps 30-42, and 33-41 of the accepted upload.
bool TUploadAction::UploadAndRecord() {
    // Stays true when the upload fails with ENetError, which the inner handler reports. It turns
    // false for any other exception, whether it comes from the upload, the thank-you window or the
    // writing of records, and Run uses it to decide about the payment records.
    bool clean = true;
    form_.setEnabled(false);
    form_.mpnlIncom->DBDisableNotify();
    form_.mpnlSecu->DBDisableNotify();
    changes_.uploadRan = true;
    try {
        ShowWait("上傳申報資料中...");
        try {
            s_.UploadReturn(resultText_);
        } catch (const ENetError& e) {
            HideWait();
            // The health card dialog is used only when the text holds both the code and a link;
            // all other failures are shown as a plain error.
            const std::string text(TrimSpaces(e.what()));
            if (LoginMode == LoginModeHealthCard && text.find("A8002") != std::string::npos &&
                text.find("https://") != std::string::npos)
                s_.ShowHealthCardPasswordError(text);
            else
                ShowMsgError(e.what());
        }
        // Also reached after a handled ENetError. The upload call is expected to set the flag,
        // since nothing else in this run sets it to true.
        if (!UploadSucceeded) {
            if (Upload("STUS") == "5")
                ShowMsgInfo("Hint_CreditPay_upload_fail");
        } else {
            s_.ShowThanks();
            // Remembered for the session, so that NeedsHouseholdEntry can take it into account in
            // a later run.
            if (LoginMode == LoginModeHousehold)
                HouseholdChecked = true;
            WriteUploadRecords(dm_);
        }
    } catch (const std::exception& e) {
        HideWait();
        form_.setEnabled(true);
        ShowMsgError(s_.UploadCancelled() ? std::string("Error_IO_Cancel") : std::string(e.what()));
        clean = false;
    }
    // Step 42.
    form_.mpnlIncom->DBEnableNotify();
    form_.mpnlSecu->DBEnableNotify();
    HideWait();
    form_.setEnabled(true);
    std::error_code error;
    // The error_code form does not throw on a failed removal, and a file that does not exist is no
    // error.
    std::filesystem::remove(PrnDataDir + "Encript.Tmp", error);
    return clean;
}

// Step 43.
void TUploadAction::TellResult() {
    HouseholdAddrEditable = false;
    dm_.mpPayDiff.First();
    const TUploadResultMessage message =
        UploadResultMessage(TrimmedField(dm_.mpPayDiff, "FlgChgPayStus") == "Y", Upload("STUS"), Upload("BANK_TP"),
                            FieldAmount(dm_.mpPayDiff, "PayedAmt"), resultText_);
    // A message without an argument gets an empty list, not a list with one empty text.
    FormatArgs args;
    if (!message.argument.empty())
        args.push_back(message.argument);
    // Which button opens the query page differs from message to message, so the answer is compared
    // with the one the message names.
    if (ShowMsgButtons(message.key, args, clNavy, ButtonSet({mbYes, mbNo}), message.captions) == message.queryAnswer)
        form_.OpenUrl(TaxWebPage("/info_ZQX_search.html?id=1#"));
}

// Step 44.
void TUploadAction::WarnCertificate() {
    // Only this login has the card whose dates are read here; the other modes leave without
    // touching a card.
    if (LoginMode != LoginModeCitizenCard)
        return;
    const auto [notBefore, notAfter] = s_.CardCertificateDates();
    const DateParts today = DecodeDate(s_.Today());
    if (!CertificateExpiresSoon(notBefore, notAfter, TwoMonthsAhead(today.year, today.month, today.day)))
        return;
    if (ShowMsgButtons("Warning_Cert_2Month", {}, clNavy, ButtonSet({mbYes, mbNo}), {"確定", "開啟相關網站"}) == mrNo)
        form_.OpenUrl(ServerAddresses.CitizenCertAuthority);
}

// Steps 45-48.
void TUploadAction::ShowFilingOutcome() {
    const TPrintPageCopies copies = FindPrintPageCopies(dm_);
    // The print page appears when at least one of the four copies exists. This is settled, and the
    // panel refreshed, before the page moves on.
    form_.pgcMain->SetTabVisible(pgPage10, copies.receipt || copies.mail || copies.list || copies.payment);
    form_.mpnlUploadDataPrnt->ResetData();
    form_.btnNextPageClick();
    // Depends on AttachDocFlag from BuildDocuments, which is why EndRun may clear it only after
    // this method.
    if (AttachDocFlag != "1")
        ShowMsgInfo(NoDocumentsNotice(ServerAddresses.TaxWebSite));
    else
        ShowMsgInfo("Hint_Upload_Save", {106, 6, 12, Upload("PFN")});
    if (ShowMsgConfirm("是否儲存申報成功之申報資料與收執聯等檔案？"))
        ExportRpt(dm_);
    if (NeedIncomeDocNotice == "Y" &&
        ShowMsgButtons("Hint_Incom_NeedIncomDoc8", {}, clNavy, ButtonSet({mbYes, mbNo}), {"確定", "連至下載網址"}) ==
            mrNo)
        form_.OpenUrl(TaxWebPage("/info.html?id=7#"));
}

// Step 49.
void TUploadAction::EndRun() {
    // Drops the payment data of this run. It must come last, as the records and the closing
    // messages are still based on this state.
    dm_.mpCreditCard.ClearRecords();
    dm_.mpFCard.ClearRecords();
    AttachDocFlag.clear();
}

// Each exit returns changes_, so consents and focus settled before a stop still reach the page.
TUploadPageChanges TUploadAction::Run() {
    if (!AskRefundAndConsents() || !CheckReturn() || !CheckRefundAccount())
        return changes_;
    switch (PostFilingRecord()) {
    case TPosted::Stop:
        return changes_;
    case TPosted::CleanUp:
        EndRun();
        return changes_;
    case TPosted::Go:
        break;
    }
    if (!CheckEarlierFiling())
        return changes_;
    GeneralPaymentNotices();
    // The order matters: || stops at the first refusal, so no payment starts until the
    // institution, the household number and the save question are settled. The account re-entry
    // comes last, just before the documents.
    if (!CheckDepositorAndInstitution() || !ConfirmHouseholdNumber() || !ConfirmAndSave() || !TakePayment() ||
        !ReEnterAccount())
        return changes_;
    BuildDocuments();
    const bool clean = UploadAndRecord();
    // Tested before clean: if the server accepted the return but writing the records failed, the
    // filing still counts and its result is shown.
    if (!UploadSucceeded) {
        // A failed upload keeps the payment records for the next try.
        if (!clean)
            EndRun();
        return changes_;
    }
    changes_.uploaded = true;
    // The return is already accepted here, so an error in the closing messages is only shown;
    // uploaded stays true and EndRun still runs.
    try {
        TellResult();
        WarnCertificate();
        ShowFilingOutcome();
    } catch (const std::exception& e) {
        ShowMsgError(e.what());
    }
    EndRun();
    return changes_;
}

} // namespace

// One shared table for the program. Slots set here apply to later runs until they are changed.
TUploadServices& UploadServices() {
    static TUploadServices services;
    return services;
}

TUploadPageChanges btnUploadClick(TfrmZVRMain& form, const FilingPageValues& page, const TUploadPageTexts& texts) {
    // Works on a copy, so the defaults bound to this form never get into the shared table.
    TUploadServices services = UploadServices();
    FillDefaults(services, form);
    form.SetBusy(true);
    // Ends the busy state on every way out, also when an exception passes to the caller.
    struct TNotBusy {
        TfrmZVRMain& form;
        ~TNotBusy() { form.SetBusy(false); }
    } notBusy{form};
    return TUploadAction(form, page, texts, std::move(services)).Run();
}

namespace {

// What the page shows beside its values.
TUploadPageTexts ReadPageTexts(TfrmZVRMain& form, const TFilingPage& page) {
    TUploadPageTexts texts;
    texts.methodName = page.cccbSelectSTUS->GetCodeName().toStdString();
    // Without editors both names stay empty, and CheckDepositorAndInstitution then refuses the
    // methods that need a depositor.
    if (const TZVRAccountEditors* editors = AccountEditors(form, false)) {
        // The edit keeps the code page of the return; the dialogs show UTF-8.
        texts.bankName = Cp950ToUtf8(editors->cedtUploadData_Null->Text());
        texts.depositorName = editors->dbccUploadData_IDN->GetCodeName().toStdString();
    }
    // isVisibleTo asks whether the control would show within the panel, so the answer does not
    // depend on the window itself being visible.
    texts.refundChoiceShown = page.rgPayBackSelect->isVisibleTo(form.mpnlUploadData);
    texts.chk30ForPayShown = page.chk30MK_forPay->isVisibleTo(form.mpnlUploadData);
    return texts;
}

// The values come as a copy; only fields the action has decided are replaced, and the rest goes
// back as it was read.
void ShowChanges(TfrmZVRMain& form, TFilingPage& page, FilingPageValues values, const TUploadPageChanges& changes) {
    if (changes.refB30Mk)
        values.ref30 = *changes.refB30Mk;
    if (changes.certLottery)
        values.certLottery = *changes.certLottery;
    if (changes.clearBank)
        values.bank.clear();
    page.ShowValues(values);
    if (changes.getPayBackBankShown)
        page.btnGetPayBackBank->setVisible(*changes.getPayBackBankShown);
    // A new method runs the page's own change of method.
    if (changes.selectSTUS && std::string(TrimSpaces(page.cccbSelectSTUS->GetCode())) != *changes.selectSTUS)
        page.cccbSelectSTUS->SetCode(*changes.selectSTUS);
    if (!changes.focus.empty())
        if (QWidget* editor = form.NamedControl(changes.focus))
            editor->setFocus();
}

void RunUploadButton(TfrmZVRMain& form, const FilingPageValues& values) {
    TFilingPage* page = FilingPage(form);
    // The pointer turns null if the button is destroyed while the dialogs run, and the guard below
    // checks for that before enabling it.
    QPointer<TGradBtn> button = page->btnUpload;
    button->setEnabled(false);
    struct TEnableAgain {
        QPointer<TGradBtn>& button;
        ~TEnableAgain() {
            if (button)
                button->setEnabled(true);
        }
    } enableAgain{button};
    const TUploadPageChanges changes = btnUploadClick(form, values, ReadPageTexts(form, *page));
    // Runs before the guard enables the button again. After an exception it is skipped, but the
    // button still comes back.
    ShowChanges(form, *page, values, changes);
}

} // namespace

void InstallUpload(TfrmZVRMain& form) {
    // The stored action holds a reference to the form, so the form must outlive it.
    FilingPageUploadAction(form) = [&form](const FilingPageValues& values) { RunUploadButton(form, values); };
}
