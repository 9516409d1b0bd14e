/*
 * Carries out the shared steps of the account editors by reading and setting the controls it is
 * given. It keeps no state: the caller owns the not-found flag, the required length and the
 * picking flag, and gets them updated through references. Look-ups and picks both go through the
 * bank table's current record.
 */
#include "identity/widgets/AccountEditorSteps.h"

#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/ZVRDataModule.h"

#include <QLabel>

namespace {

std::string Trim(const std::string& text) { return std::string(TrimSpaces(text)); }

} // namespace

void ShowKindCaptions(QLabel* labBankNo, QLabel* labMsg, QLabel* labMsg4, const std::string& kind) {
    if (kind == "P") {
        labBankNo->setText("郵局局號");
        labMsg->clear();
        labMsg4->clear();
    } else {
        labBankNo->setText("金融機構代號");
        // One hint split over two labels; the second continues the sentence of the first, so both
        // are set and cleared together.
        labMsg->setText("帳號包含分行別、部、科目、編號及檢查碼，帳號不足請");
        labMsg4->setText("前補0");
    }
}

void SetAccountTypes(TJDBCodeComboBox* accountType, const std::string& kind) {
    if (kind == "P") {
        accountType->SetCodeIDList({"H", "J"});
        accountType->SetCodeNameList({"存簿儲金", "劃撥儲金帳號"});
    } else {
        accountType->SetCodeIDList({});
        accountType->SetCodeNameList({});
    }
}

std::optional<TBankEntry> ShowLookedUpBank(TdmZVRMain& dm, const TAccountControls& controls,
                                           const std::string& kind, const std::string& code, bool& bankNotFound) {
    const std::optional<TBankEntry> bank = LookUpBank(dm, kind, code);
    bankNotFound = !bank.has_value();
    // Set on a failed look-up too, so the name of the previous institution does not stay beside a
    // new code.
    controls.name->SetText(bank ? bank->name : std::string());
    return bank;
}

void StartCodeChange(const TAccountControls& controls) {
    controls.unconnected->hide();
    if (Trim(controls.code->Text()) != PostalTransferBank && Trim(controls.accountType->GetCode()) == "J")
        controls.accountType->SetCode({});
}

void ReportUnknownCode(const TAccountControls& controls, bool refundDue, const std::string& code) {
    // Tested first, so under a refund the postal transfer code is emptied as well.
    if (refundDue) {
        ShowMsgInfo("Hint_Upload_ChkBank2");
        controls.code->SetText({});
    } else if (code != PostalTransferBank) {
        ShowMsgInfo(
            "查無此金融機構代號，請按〔選取金融機構〕鈕，檢查確認，或按〔選取金融機構〕鈕選取金融機構.");
    }
}

std::optional<TBankEntry> TakePickedBank(
    TdmZVRMain& dm, const TAccountControls& controls,
    const std::function<bool(const std::string& code, const std::string& kind)>& pick, bool& bankNotFound,
    int& requiredLength, bool& picking) {
    // Done before the picker opens, so the account type stays empty even when the picker is left
    // without a choice.
    controls.accountType->SetCode({});
    controls.unconnected->hide();
    if (!pick(Trim(controls.code->Text()), Trim(controls.kind->GetCode())))
        return std::nullopt;
    // Relies on the picker leaving the chosen record current in the table.
    const TBankEntry bank = CurrentBank(dm.mpCodeBank);
    bankNotFound = false;
    controls.code->SetText(bank.code);
    controls.name->SetText(bank.name);
    requiredLength = bank.accountLength;
    // Raised only around SetCode, so code that reacts to the kind's change can tell a pick from
    // the user's own change.
    picking = true;
    controls.kind->SetCode(bank.kind);
    picking = false;
    return bank;
}
