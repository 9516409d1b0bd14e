// What a screen reader meets in every dialog of the main program: each form
// is built as the program builds it, shown, and its accessible tree walked.
// Every control that takes input is named, no two controls of one form share
// a name, and every combo box reads its value and its list of items. (The
// main window's pages and the start-up dialog are walked in
// AccessibleNamesTest.)
#include "mainwindow/tests/PageFixture.h"

#include "barcode2d/widgets/ZVR2DMsg.h"
#include "barcode2d/widgets/ZVR2DMsg2.h"
#include "exchange/widgets/ZVRDownldDep.h"
#include "exchange/widgets/ZVRDownloadMsg.h"
#include "exchange/widgets/ZVRReDownloadData.h"
#include "exchange/widgets/ZVRSelectData.h"
#include "exchange/widgets/ZVRSelectDepnts.h"
#include "exchange/widgets/ZVRSelectDownload.h"
#include "exchange/widgets/ZVRServey.h"
#include "identity/widgets/InputNHIPassword.h"
#include "identity/widgets/InputPIN.h"
#include "identity/widgets/ZVRCreditCard.h"
#include "identity/widgets/ZVRCreditMsg.h"
#include "identity/widgets/ZVRHouhld.h"
#include "identity/widgets/ZVRImgMsg.h"
#include "identity/widgets/ZVRNHICCErrorPW.h"
#include "identity/widgets/ZVRPayBackAcc.h"
#include "identity/widgets/ZVRSelectBank.h"
#include "identity/widgets/ZVRStartDoc.h"
#include "identity/widgets/ZVRVerifyBankAcct.h"
#include "mainwindow/ZVRAttention.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/ZVRNotBig5Msg.h"
#include "mainwindow/ZVRTLSMsg.h"
#include "mainwindow/pages/credits/ZVRYanToNT.h"
#include "mainwindow/pages/deductions/ZVRDeductPersonLists.h"
#include "mainwindow/pages/deductions/ZVRIdsMsg.h"
#include "mainwindow/pages/deductions/ZVRSelectDeb.h"
#include "mainwindow/pages/filing/ZVRTksForm.h"
#include "mainwindow/pages/income/ZVRDeposit.h"
#include "mainwindow/pages/income/ZVRDrugCostIncome.h"
#include "mainwindow/pages/income/ZVRIncmCostItems.h"
#include "mainwindow/pages/income/ZVRIncomPoint.h"
#include "mainwindow/pages/income/ZVRPropRVNUInput.h"
#include "mainwindow/pages/income/ZVRRebuyHouse.h"
#include "printing/widgets/DLRptSelect.h"
#include "printing/widgets/PrintSetting.h"
#include "printing/widgets/ZVRchkIDN.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/testsupport/AccessibleTree.h"

#include <QAccessible>
#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include <gmock/gmock.h>

#include <functional>
#include <memory>

namespace {

// Fixture for dialogs that are built directly rather than reached through the window. Its members
// stand in for the caller's side of a dialog: they belong to the fixture, so they are still alive
// when a dialog made inside a test body is destroyed.
class AccessibleFormsTest : public PageFixture {
protected:
    // An empty list means the dialog passed. The group name is fixed here, so a test gives only
    // the name of its own shot.
    std::vector<std::string> FaultsOf(QWidget& dialog, const std::string& shot) {
        return ShownAccessibilityFaults(dialog, "accessible-forms", shot);
    }

    // The editor whose address the deposit, drug cost and corporation dialogs receive. It has to
    // outlive them, so it is a member and not a local of the table's functions.
    TJDBEdit revenue;
    // Passed on as an lvalue to the house repurchase dialog, and a member for the same reason as
    // the editor above.
    std::string rebuyResult;
};

// One dialog of the table. The shot name also becomes the last part of the test's name, so it must
// be unique in the table and hold only letters, digits and underscores.
struct TFormCase {
    const char* shot;
    // Called in the test body, not when the table is initialised. The table is a namespace-scope
    // constant, set up before main runs, and a QWidget cannot be created until a QApplication
    // exists.
    std::function<std::unique_ptr<QWidget>(TdmZVRMain& dm, TJDBEdit& revenue, std::string& result)> make;
};

// Builds a form and returns it as a plain QWidget, whose virtual destructor makes deletion through
// the base pointer correct. Argument types are deduced, so callers must spell them out: a bare
// braced list cannot be deduced, which is why the hook and target structures are named in the
// table, and int64_t(0) arrives as a 64-bit value where 0 would arrive as an int.
template <class F, class... A> std::unique_ptr<QWidget> Make(A&&... args) {
    return std::make_unique<F>(std::forward<A>(args)...);
}

// A further dialog needs one more row here and nothing else. The functions take the data module,
// the revenue editor and the result string in that order, and leave unnamed what their dialog has
// no use for.
const TFormCase kForms[] = {
    {"attention",
     [](auto&, auto&, auto&) {
         // Three stub hooks: the first answers true, the other two do nothing.
         return Make<TfrmAttention>(TAttentionHooks{[] { return true; }, [] {}, [](const std::string&) {}});
     }},
    {"calc_info", [](auto&, auto&, auto&) { return Make<TfrmZVRInfo>(); }},
    {"ids_msg", [](auto&, auto&, auto&) { return Make<TfrmIdsMsg>(); }},
    {"not_big5", [](auto&, auto&, auto&) { return Make<TfrmNotBig5Msg>(); }},
    {"tls_msg", [](auto&, auto&, auto&) { return Make<TfrmTLSMsg>(); }},
    {"thanks", [](auto&, auto&, auto&) { return Make<TfrmZVRTksForm>(); }},
    {"yan_to_nt",
     [](auto&, auto&, auto&) {
         // Built without Make because its label is set between construction and hand-over. The
         // pointer to the concrete form is then moved into one to QWidget.
         auto form = std::make_unique<TfrmYanToNT>();
         form->Label2->setText("請輸入〔大陸地區來源所得〕："); // as the dialog is opened for an amount
         return std::unique_ptr<QWidget>(std::move(form));
     }},
    {"rebuy_house", [](auto& dm, auto&, auto& result) { return Make<TfrmRebuyHouse>(dm, result); }},
    {"select_deb", [](auto& dm, auto&, auto&) { return Make<TfrmZVRSelectDeb>(dm, [] {}); }},
    {"deposit", [](auto& dm, auto& revenue, auto&) { return Make<TfrmDeposit>(dm, &revenue); }},
    {"drug_cost", [](auto& dm, auto& revenue, auto&) { return Make<TfrmDrugCostIncome>(dm, &revenue); }},
    {"incm_cost_items", [](auto& dm, auto&, auto&) { return Make<TfrmZVRIncmCostItems>(dm); }},
    {"incm_cost_for_trans", [](auto& dm, auto&, auto&) { return Make<TfrmZVRIncmCostForTrans>(dm); }},
    {"incom_point", [](auto& dm, auto&, auto&) { return Make<TfrmIncomPoint>(dm, int64_t(0)); }},
    {"rvnu_input", [](auto& dm, auto&, auto&) { return Make<TfrmRVNUInput>(dm); }},
    {"corporation",
     [](auto& dm, auto& revenue, auto&) {
         // Only the first target is given; the other two are null.
         return Make<TfrmCorporation>(dm, int64_t(0), false, TPartnerTargets{&revenue, nullptr, nullptr});
     }},
    {"prop_rvnu_input",
     [](auto& dm, auto&, auto&) { return Make<TfrmPropRVNUInput>(dm, std::string("1000")); }},
    {"current_value", [](auto& dm, auto&, auto&) { return Make<TfrmZVRCurrentValue>(dm, [] {}); }},
    {"nhi_password", [](auto&, auto&, auto&) { return Make<TfmInputPassword>(false); }},
    {"nhi_password_picture", [](auto&, auto&, auto&) { return Make<TfmInputPassword>(true); }},
    {"input_pin", [](auto&, auto&, auto&) { return Make<TfmInputPIN>(0); }},
    {"credit_card", [](auto& dm, auto&, auto&) { return Make<TfrmCreditCard>(dm); }},
    {"credit_msg", [](auto&, auto&, auto&) { return Make<TfrmCreditMsg>(); }},
    {"household", [](auto&, auto&, auto&) { return Make<TfrmHouHld>(false); }},
    {"img_msg", [](auto&, auto&, auto&) { return Make<TfrmZVRImgMsg>(); }},
    {"nhicc_error_pw",
     [](auto&, auto&, auto&) { return Make<TfrmZVRNHICCErrorPW>(std::string("A8002 密碼錯誤")); }},
    {"pay_back_account",
     [](auto& dm, auto&, auto&) {
         return Make<TfrmZVRPayBackAcc>(dm, false, TPayBackAccount{}, std::string("申報資料上傳"));
     }},
    {"pay_back_account_barcode",
     [](auto& dm, auto&, auto&) {
         // The same dialog as in the row above with its flag set and an account that is partly
         // filled, so both forms of it are walked.
         return Make<TfrmZVRPayBackAcc>(dm, true, TPayBackAccount{"", "P", "", "", "A134567890", true},
                                        std::string("產生二維申報書及繳款書"));
     }},
    {"select_bank", [](auto& dm, auto&, auto&) { return Make<TfrmSelectBank>(nullptr, dm); }},
    {"start_doc", [](auto&, auto&, auto&) { return Make<TfrmStartDoc>(); }},
    {"verify_bank_account",
     [](auto&, auto&, auto&) {
         return Make<TfrmVerifyBankAcct>("帳戶扣款", "臺灣銀行", "12345678901234", "王大明", "A123456789");
     }},
    {"download_dependants",
     [](auto& dm, auto&, auto&) { return Make<TfrmDownldDep>(dm, TDownldDepServices{}); }},
    {"download_msg", [](auto&, auto&, auto&) { return Make<TfrmDownloadMsg>(); }},
    {"redownload", [](auto& dm, auto&, auto&) { return Make<TfrmReDownloadData>(dm, TDownldDepServices{}); }},
    {"select_data", [](auto&, auto&, auto&) { return Make<TfrmZVRSelectData>(); }},
    {"select_dependants", [](auto&, auto&, auto&) { return Make<TfrmZVRSelectDepnts>(); }},
    {"survey", [](auto&, auto&, auto&) { return Make<TfrmServey>(); }},
    {"report_select", [](auto& dm, auto&, auto&) { return Make<TfmrDLRptSelect>(dm); }},
    {"print_setting", [](auto&, auto&, auto&) { return Make<TfrmPrintSetting>(); }},
    {"check_idn", [](auto&, auto&, auto&) { return Make<TfrmZVRchkIDN>(0); }},
    {"barcode_msg2", [](auto&, auto&, auto&) { return Make<Tfrm2DMsg2>(); }},
    {"barcode_msg", [](auto& dm, auto&, auto&) { return Make<Tfrm2DMsg>(dm, T2DMsgServices{}); }},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TFormCase. Without it a failing case would be printed as the raw bytes of the structure.
void PrintTo(const TFormCase& form, std::ostream* os) { *os << form.shot; }

// Joins the fixture to the parameter interface, so the plain tests below can use the same fixture
// without a parameter.
class AccessibleDialogsTest : public AccessibleFormsTest, public ::testing::WithParamInterface<TFormCase> {};

TEST_P(AccessibleDialogsTest, IsReadWhole) {
    // The answers have to be queued before make runs, since building the dialog is already part of
    // opening it.
    ui->messageAnswers = {mrNo, mrNo}; // what a dialog asks as it opens
    std::unique_ptr<QWidget> dialog = GetParam().make(*module, revenue, rebuyResult);
    // The matcher prints the list when it is not empty, so a failure names the faults themselves.
    EXPECT_THAT(FaultsOf(*dialog, GetParam().shot), ::testing::IsEmpty());
    // Closed while the module, the editor and the recorded user interface still exist; the pointer
    // deletes the dialog at the end of the test.
    dialog->close();
}

// The shot names the case, for example EveryDialog/AccessibleDialogsTest.IsReadWhole/yan_to_nt, so
// a single dialog can be run with a filter.
INSTANTIATE_TEST_SUITE_P(EveryDialog, AccessibleDialogsTest, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.shot); });

// The walk over the table accepts any distinct name. This test pins the exact ones: month and year
// each carry the caption of the date followed by their own part, and the result label is read by
// its role.
TEST_F(AccessibleFormsTest, TheCreditCardDialogNamesItsDateAndItsResultByTheirRoles) {
    ui->messageAnswers = {mrNo};
    TfrmCreditCard dialog(*module);
    EXPECT_THAT(FaultsOf(dialog, "credit_card_names"), ::testing::IsEmpty());
    auto name = [](QWidget* control) { return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name); };
    EXPECT_EQ(name(dialog.combMonth), "到期日 月");
    EXPECT_EQ(name(dialog.combYear), "到期日 年");
    EXPECT_EQ(name(dialog.labShowHint), "授權結果");
    dialog.close();
}

// Closed, the download choice cancels and offers the survey modally (its
// own walk is above): the survey is answered as it shows.
TEST_F(AccessibleFormsTest, TheDownloadChoiceIsReadWhole) {
    TfrmZVRSelectDownload dialog;
    // Filled before the walk, so that whatever Fill adds is walked too.
    dialog.Fill();
    EXPECT_THAT(FaultsOf(dialog, "select_download"), ::testing::IsEmpty());
    // Must exist before close() is called, because close() does not return until the modal survey
    // has been dismissed. The callback checks the button with id 0 as the user's choice, and its
    // cast relies on the survey being the dialog that appears.
    DialogAnswerer survey("GradBtn1", [](QWidget& shown) {
        static_cast<TfrmServey&>(shown).rgServeyItems->button(0)->setChecked(true);
    });
    dialog.close();
    // Without this the test would also pass if closing never brought up the survey.
    EXPECT_TRUE(survey.Answered());
}

TEST_F(AccessibleFormsTest, TheSpecialPersonListsAreReadWhole) {
    TfrmZVRMain& window = Window();
    // A fresh dialog is made for each kind over the one main window, and the number of the kind
    // keeps their shots apart.
    for (TSpecialList kind : {TSpecialList::Disab, TSpecialList::Edu, TSpecialList::Prop}) {
        SCOPED_TRACE(int(kind));
        TfrmSelectSpecial list(window, kind, [] {});
        EXPECT_THAT(FaultsOf(list, "special_list_" + std::to_string(int(kind))), ::testing::IsEmpty());
        list.close();
        // Boxes recorded for one kind are dropped before the next is opened.
        ui->messages.clear();
    }
}

} // namespace
