// Paper filing by barcode:
//   barcode-filing  in the filing season (ZVR_E2E_TODAY), the 2D login to a
//                   new return; the basic page and a salary; the barcode
//                   filing page with a general payment in cash and the
//                   refund by cheque; the return saved before printing
//                   (ZVR_E2E_BARCODE_RETURN, password ZVR_E2E_PASSWORD); the
//                   barcode filing dialog makes the barcode return PDF
//                   (ZVR_E2E_BARCODE_PDF) and the payment slip PDF
//                   (ZVR_E2E_SLIP_PDF); then the program is left.
// No server is asked on the way.
#include "e2e/E2ESteps.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// From the start of the program through the 2D login of a new return to the main window.
void LoginToANewBarcodeReturn(TSteps& steps) {
    Add(steps, "security notice", ModalNamed(QStringLiteral("frmAttention")),
        [](QWidget& notice) { ClickOn(notice, QStringLiteral("btnOk2")); });
    Add(steps, "TLS notice", ModalNamed(QStringLiteral("frmTLSMsg")),
        [](QWidget& notice) { ClickOn(notice, QStringLiteral("btnOk")); });
    steps.back().optional = true;
    Answer(steps, QStringLiteral("是否要連上網路，檢查是否有新版程式"), QStringLiteral("No"));
    Answer(steps, QStringLiteral("系統開放課稅資料查詢期間"), QStringLiteral("OK"));
    Add(steps, "start-up: 2D filing", StartUpAt("GradBtn3"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn3")); });
    Answer(steps, QStringLiteral("二維申報須以列印之二維申報書於106年6月1日前送至稽徵機關"), QStringLiteral("OK"));
    Answer(steps, QStringLiteral("是否改用網路申報"), QStringLiteral("不使用網路申報"));
    Add(steps, "start-up: 7. new return", StartUpAt("btnNoAction"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("btnNoAction")); });
    Enter(steps, "edPassword", Env("ZVR_E2E_IDN"));
    Enter(steps, "edNM", Env("ZVR_E2E_NAME"));
    Add(steps, "terms of use, agreed", ModalNamed(QStringLiteral("frmStartDoc")),
        [](QWidget& terms) { ClickOn(terms, QStringLiteral("btnOk")); });
}

// Picks the item of that caption from the list of a code combo, as the
// keyboard does: the list put before it, then one step down.
void PickItem(QWidget& window, const char* combo, const QString& caption) {
    QComboBox* list = Control(window, QString::fromLatin1(combo))->findChild<QComboBox*>();
    const int item = list ? list->findText(caption) : -1;
    if (item < 0)
        Driver().Fail(std::string("no item ") + caption.toStdString() + " in " + combo);
    list->setFocus(Qt::MouseFocusReason);
    list->setCurrentIndex(item - 1);
    SendKey(list, Qt::Key_Down);
}

// A click on the circle of a radio item: the rest of its width takes none.
void ClickChoice(QWidget& item) { Click(&item, QPoint(8, item.height() / 2)); }

const QString BarcodePage = QStringLiteral("二維申報");

// The barcode page: a general payment in cash, a later refund by cheque,
// then the button that makes the barcode return.
void ChoosePaymentAndGenerate(TSteps& steps) {
    ToPage(steps, BarcodePage);
    Add(steps, "barcode page: general payment", QuietMainWindow(),
        [](QWidget& window) { PickItem(window, "cccbSelectSTUS2", QStringLiteral("一般繳稅")); });
    Add(steps, "barcode page: in cash", AtPage(BarcodePage),
        [](QWidget& window) { PickItem(window, "cccbSelectPay2", QStringLiteral("現金繳稅")); });
    Answer(steps, QStringLiteral("採用現金繳稅者，請持列印之繳款書"), QStringLiteral("OK"));
    Add(steps, "barcode page: a later refund by cheque, then generate", AtPage(BarcodePage), [](QWidget& window) {
        // The tax due: 800,000 less the exemption, the standard and the salary deduction at 5 %, less 12,000 withheld.
        for (const char* shown : {"綜合所得淨額 | 497,000", "應納稅額 | 24,850", "應自行繳納稅額 | 12,850"})
            EXPECT_TRUE(WindowText(window).contains(QString::fromUtf8(shown))) << shown;
        ClickChoice(*Control(window, QStringLiteral("rgPayBackSelect2D_1")));
        Driver().Picture(window, "payment chosen");
        ClickOn(window, QStringLiteral("btnUpload2"));
    });
    Answer(steps, QStringLiteral("是否改用網路申報"), QStringLiteral("不使用網路申報"));
    Answer(steps, QStringLiteral("是否同意不領取退稅憑單"), QStringLiteral("不領取"));
}

// The return saved before it is printed.
void SaveBeforePrinting(TSteps& steps) {
    Answer(steps, QStringLiteral("列印二維申報書前，是否存檔？"), QStringLiteral("Yes"));
    Answer(steps, QStringLiteral("請選擇申報資料檔的存放位置及檔名"), QStringLiteral("OK"));
    ChooseFile(steps, "ZVR_E2E_BARCODE_RETURN", "the barcode return's data file");
    ProtectWithPassword(steps, Env("ZVR_E2E_PASSWORD"));
}

// The barcode filing dialog, taking clicks.
std::function<QWidget*()> BarcodeDialog() {
    return [] {
        QWidget* dialog = ModalNamed(QStringLiteral("frm2DMsg"))();
        return dialog && dialog->isEnabled() ? dialog : nullptr;
    };
}

// In the barcode filing dialog: PDF files chosen, the barcode return and
// the payment slip each saved as one; then the dialog closed.
void SaveBarcodePDFs(TSteps& steps) {
    Add(steps, "barcode dialog: PDF, the barcode return", BarcodeDialog(), [](QWidget& dialog) {
        ClickChoice(*Control(*Control(dialog, QStringLiteral("RadioGroup1")), QStringLiteral("item1")));
        Driver().Picture(dialog, "PDF chosen");
        ClickOn(dialog, QStringLiteral("bbPrint2DBack"));
    });
    Add(steps, "the notice on print quality, read", ModalNamed(QStringLiteral("frm2DMsg2")),
        [](QWidget& notice) { ClickOn(notice, QStringLiteral("Button1")); });
    ChooseFile(steps, "ZVR_E2E_BARCODE_PDF", "the barcode return PDF");
    Add(steps, "barcode dialog: the payment slip", BarcodeDialog(),
        [](QWidget& dialog) { ClickOn(dialog, QStringLiteral("bbPrint2DPay")); });
    ChooseFile(steps, "ZVR_E2E_SLIP_PDF", "the payment slip PDF");
    Add(steps, "barcode dialog: closed", BarcodeDialog(), [](QWidget& dialog) { dialog.close(); });
}

} // namespace

TSteps BarcodeFiling() {
    TSteps steps;
    LoginToANewBarcodeReturn(steps);
    FillBasicPage(steps);
    ToPage(steps, QStringLiteral("所得資料"));
    Income(steps, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("台灣銀行"), QStringLiteral("04595257"),
                   QStringLiteral("800000"), QStringLiteral("12000")});
    ChoosePaymentAndGenerate(steps);
    SaveBeforePrinting(steps);
    SaveBarcodePDFs(steps);
    // Saved before printing: left without saving again.
    Add(steps, "main window: close", QuietMainWindow(), [](QWidget& window) { window.close(); });
    Answer(steps, QStringLiteral("請選擇離開方式"), QStringLiteral("不儲存直接離開"));
    // Every box the flow meets in the built program is the system's own and lies uncovered.
    for (TE2EStep& step : steps)
        if (!step.message.isEmpty())
            step.act = [act = step.act](QWidget& box) {
                CheckMessageBox(box);
                act(box);
            };
    return steps;
}
