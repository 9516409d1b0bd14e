// The institution and account editors in both filing panels, on the built
// bank tables.
#include "mainwindow/ZVRAccountEditors.h"
#include "mainwindow/tests/PageFixture.h"

#include "identity/widgets/ZVRSelectBank.h"
#include "mainwindow/ZVRPageNumbers.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "returndata/CalcRecordAccess.h"

#include <QLabel>

#include <filesystem>

namespace {

// Each test runs once per panel: false is the internet filing page, true the barcode page.
// Controls of the two panels differ in name by a final "2".
class AccountEditorsTest : public PageFixture, public ::testing::WithParamInterface<bool> {
protected:
    // Prepares tax to pay under method "2" and leaves the right page open. The order matters:
    // records first, then the window and its page, then the editors, which are looked up in the
    // finished form. Messages are cleared last, so a test sees only the boxes it causes itself.
    AccountEditorsTest() {
        SetSingle(module->mpUploadData, {{"STUS", "2"}});
        SetSingle(module->mpCalcAll, {{"Pay", "1200"}, {"PayBack", "0"}});
        Window();
        form->ShowPageSilently(Barcode() ? pgPage12 : pgPage9);
        if (Barcode()) {
            // The barcode page shows the editors for a transfer mandate after its reset.
            SetSingle(module->mpUploadData, {{"STUS", "2"}});
            // Written a second time so that the reset reads these values and not what showing the
            // page left in the records.
            SetSingle(module->mpCalcAll, {{"Pay", "1200"}, {"PayBack", "0"}});
            form->mpnlUploadData2->ResetData();
        }
        editors = AccountEditors(*form, Barcode());
        ui->messages.clear();
    }
    bool Barcode() const { return GetParam(); }
    // For example "labAccLen" stays as it is on the internet page and becomes "labAccLen2" on the
    // barcode page.
    QString N(const char* base) const { return QString::fromLatin1(base) + (Barcode() ? "2" : ""); }
    TJDBEdit* Edit(const char* base) { return Named<TJDBEdit>(*form, N(base)); }
    TJDBCodeComboBox* Combo(const char* base) { return Named<TJDBCodeComboBox>(*form, N(base)); }
    QLabel* Label(const char* base) { return Named<QLabel>(*form, N(base)); }
    void Kind(const char* kind) { Combo("cjdbUploadData_BANK_TP")->SetCode(kind); }
    void TypeCode(const QString& code) { Retype(N("cedtUploadData_BANK"), code); }
    // The editor holds CP950 text; it is converted because the expected names in this file are
    // UTF-8.
    std::string BankName() { return Cp950ToUtf8(Edit("cedtUploadData_Null")->Text()); }
    // The panel's check of the account number; the error text, empty when it passes.
    std::string CheckAccount(const std::string& accountNo) {
        std::string error;
        // The panel's method returns true when it refuses the number, so its text counts only
        // then.
        return editors->cedtUploadData_ACCT_NOCheckData(accountNo, error) ? error : std::string();
    }

    // Looked up from the form and never deleted here.
    TZVRAccountEditors* editors = nullptr;
};

// For kind "B" the first three digits decide: "0129999" is found through 012. For kind "C" the
// three digits "104" find nothing, while the full "1040029" does.
TEST_P(AccountEditorsTest, ABankIsFoundByThreeDigitsABranchNeedsSeven) {
    ASSERT_TRUE(editors);
    Kind("B");
    TypeCode("0129999");
    EXPECT_EQ(BankName(), "台北富邦商業銀行");
    EXPECT_FALSE(form->BankNotFound);
    // The lookup sets this shared length, and the account check then measures against it: "123" is
    // refused and twelve digits pass.
    EXPECT_EQ(RequiredAcctLen, 12);
    EXPECT_TRUE(Label("labAccLen")->isVisible());
    EXPECT_EQ(Label("labAccLen")->text(), QStringLiteral("帳號需12位"));
    EXPECT_EQ(CheckAccount("123"), "Error_CalcAll_AcctLen");
    EXPECT_EQ(CheckAccount("123456789012"), "");

    Kind("C");
    TypeCode("104");
    EXPECT_TRUE(form->BankNotFound);
    EXPECT_EQ(BankName(), "");
    TypeCode("1040029");
    EXPECT_EQ(BankName(), "台北五信延平分社");
    EXPECT_EQ(module->LoadedBankTable, "BankC.Dat");
    SaveScreenshot(*(Barcode() ? form->mpnlUploadData2 : form->mpnlUploadData), "AccountEditors",
                   Barcode() ? "barcode-branch-found" : "internet-branch-found");
}

TEST_P(AccountEditorsTest, PostOfficeAccountTypesSetCodeAndLength) {
    Kind("P");
    auto* accountType = Combo("cjdbUploadData_ACCT_TP");
    EXPECT_TRUE(accountType->isVisible());
    EXPECT_EQ(Label("labBankNo")->text(), QStringLiteral("郵局局號"));
    // Choosing a type writes to the other fields: "J" fills in the code 7011616 and asks for 8
    // digits, "H" empties the code and asks for 7.
    accountType->SetCode("J");
    EXPECT_EQ(Edit("cedtUploadData_BANK")->Text(), "7011616");
    EXPECT_EQ(RequiredAcctLen, 8);
    EXPECT_EQ(BankName(), "郵政劃撥儲金");
    SaveScreenshot(*(Barcode() ? form->mpnlUploadData2 : form->mpnlUploadData), "AccountEditors",
                   Barcode() ? "barcode-postal-transfer" : "internet-postal-transfer");
    accountType->SetCode("H");
    EXPECT_EQ(Edit("cedtUploadData_BANK")->Text(), "");
    EXPECT_EQ(RequiredAcctLen, 7);

    accountType->SetCode("J");
    // The link works in the other direction too: a typed code other than 7011616 no longer fits
    // type "J", so the type is emptied.
    TypeCode("7000010");
    EXPECT_EQ(accountType->GetCode(), "") << "another code empties the transfer type";

    // P to B under method "2": the account type goes, and with it a code "7011616".
    accountType->SetCode("J");
    Kind("B");
    EXPECT_FALSE(accountType->isVisible());
    EXPECT_EQ(Edit("cedtUploadData_BANK")->Text(), "");
    // On the internet page the control is disabled as well as hidden, so the expected state equals
    // the parameter.
    EXPECT_EQ(Barcode(), accountType->isEnabled()) << "the barcode page only hides it";
}

// The window is busy while a page is entered: the account type keeps its own
// state and its code.
TEST_P(AccountEditorsTest, ShownWhileTheWindowIsBusyTheAccountTypeKeepsItsState) {
    Kind("P");
    auto* accountType = Combo("cjdbUploadData_ACCT_TP");
    accountType->SetCode("J");
    // The busy state covers just the one call under test and is lifted before the checks.
    form->SetBusy(true);
    editors->ShowAccountEditors(true);
    form->SetBusy(false);
    EXPECT_TRUE(accountType->isVisible());
    EXPECT_EQ(accountType->GetCode(), "J");
}

TEST_P(AccountEditorsTest, TheSameKindLoadsNothingAnUnknownCodeKeepsTheLength) {
    Kind("F");
    ASSERT_EQ(module->LoadedBankTable, "BankF.Dat");
    // With the file gone, a second read could not succeed. Choosing the same kind again must
    // therefore leave the table in memory, from which the next code is still found.
    std::filesystem::remove(ProgramFile("BankF.Dat"));
    Kind("F");
    TypeCode("6000015");
    EXPECT_EQ(BankName(), "宜蘭縣頭城鎮農會") << "the table was not read again";
    EXPECT_EQ(RequiredAcctLen, 14);
    EXPECT_TRUE(Messages().empty());

    Kind("C");
    TypeCode("1140013");
    EXPECT_EQ(RequiredAcctLen, 12);
    // An unknown code marks the bank as not found but leaves the 12 set by "1140013" in force, so
    // the twelve-digit number still passes.
    TypeCode("1149999");
    EXPECT_TRUE(form->BankNotFound);
    EXPECT_EQ(CheckAccount("123456789012"), "") << "the last length stays";
    // Only the internet page is checked here: a blank account type sets the length to 14, and the
    // number that has just passed is refused.
    if (!Barcode()) {
        Combo("cjdbUploadData_ACCT_TP")->SetCode(" ");
        editors->cjdbUploadData_ACCT_TPChange();
        EXPECT_EQ(CheckAccount("123456789012"), "Error_CalcAll_AcctLen");
        EXPECT_EQ(RequiredAcctLen, 14);
    }
}

TEST_P(AccountEditorsTest, AnUnconnectedBankUnderARefundIsRefusedOnceWhenLeft) {
    // Replaces the fixture's tax to pay with a refund, the case in which bank 101 is not accepted.
    SetSingle(module->mpCalcAll, {{"Pay", "0"}, {"PayBack", "500"}});
    SetSingle(module->mpUploadData, {{"STUS", "2"}});
    Kind("B");
    TypeCode("101");
    EXPECT_TRUE(Messages().empty()) << "no box at a keystroke";
    EXPECT_EQ(BankName(), "瑞興商業銀行");
    // Leaving the field is what triggers the refusal, so the exit handler is called directly: one
    // message, and the code is emptied.
    editors->cedtUploadData_BANKExit();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Hint_Upload_ChkBank"});
    EXPECT_EQ(Edit("cedtUploadData_BANK")->Text(), "");

    // With tax to pay the unconnected bank wants the full seven digits.
    SetSingle(module->mpCalcAll, {{"Pay", "1200"}, {"PayBack", "0"}});
    TypeCode("101");
    EXPECT_EQ(BankName(), "瑞興商業銀行");
    EXPECT_EQ(FieldAmount(module->mpCalcAll, "Pay"), Currency::FromUnits(1200));
    EXPECT_TRUE(Label("labUnconnectedBank")->isVisible());
}

TEST_P(AccountEditorsTest, APickerCancelledAfterAKindChangeLeavesTypedCodesFound) {
    Kind("B");
    int shown = 0;
    // Replaces the picker call with a scripted one: the dialog is shown without a modal loop,
    // switched to kind "C" and cancelled. The switch loads the table of kind "C" into the module
    // that the editors share with it.
    editors->PickBank = [&](const std::string& code, const std::string& kind) {
        ++shown;
        TfrmSelectBank picker(form.get(), *module);
        picker.InitialBankCode = code;
        picker.InitialBankType = kind;
        picker.show();
        // Called by hand, after the initial code and kind have been set.
        picker.FormShow();
        picker.ccbxBankTp->SetCode("C");
        EXPECT_EQ(module->LoadedBankTable, "BankC.Dat");
        picker.btnCancelClick();
        return picker.result() == QDialog::Accepted;
    };
    Click(*form, N("btnGetBank"));
    EXPECT_EQ(shown, 1);
    // The form still has kind "B", so "013" is found only if the table of that kind is back in use
    // after the cancel.
    TypeCode("013");
    EXPECT_EQ(BankName(), "國泰世華商業銀行");
}

TEST_P(AccountEditorsTest, EnteringAFilingPageFindsTheStoredInstitution) {
    SetSingle(module->mpUploadData, {{"STUS", "2"}, {"BANK_TP", "C"}, {"BANK", "1300023"}});
    // Leaves the table of another kind loaded, so the stored branch is found only if entering the
    // page loads the table of kind "C".
    module->LoadBankTable("F");
    if (Barcode())
        LoginMode = LoginMode2D;
    Window();
    form->ShowPageSilently(Barcode() ? pgPage12 : pgPage9);
    form->pgcMainChange(); // the page's entry
    EXPECT_EQ(BankName(), "新竹一信東門分社");
    EXPECT_FALSE(form->BankNotFound);
}

// Gives names that end in Internet or Barcode instead of an index.
INSTANTIATE_TEST_SUITE_P(BothFilingPanels, AccountEditorsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Barcode") : std::string("Internet");
                         });

} // namespace
