// Internet filing of a new return, the household login's, one way a flow:
//   filing-chip-card    the tax due paid by the financial chip card
//   filing-credit-card  the tax due paid by credit card in its dialog
//                       (ZVR_E2E_CARD_NO)
//   filing-refund       a refund into the account ZVR_E2E_ACCOUNT of the
//                       bank ZVR_E2E_BANK
// Each enters the salary ZVR_E2E_SALARY with ZVR_E2E_WITHHELD withheld (the
// refund also itemised insurance 24,000 and medical costs 100,000), saves the return into ZVR_E2E_RETURN_FILE before the upload, and after the
// filing writes the receipt as a PDF into ZVR_E2E_RECEIPT_PDF from the print
// page and previews it there; the filing number the page shows and the
// preview's page count are noted ("filing number ...", "preview ...").
#include "e2e/E2ESteps.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Chooses the first name in the list of a (code) combo that holds `name`, as
// a user does with the arrow keys.
void ChooseName(QWidget& window, const char* combo, const QString& name) {
    QWidget* field = Control(window, QString::fromLatin1(combo));
    auto* names = qobject_cast<QComboBox*>(field);
    if (!names)
        names = field->findChild<QComboBox*>();
    if (!names)
        Driver().Fail(std::string("no list in ") + combo);
    const int index = names->findText(name, Qt::MatchContains);
    if (index < 0) {
        QStringList shown;
        for (int item = 0; item < names->count(); ++item)
            shown << names->itemText(item);
        Driver().Fail("no " + name.toStdString() + " in " + combo + ": " + shown.join(QLatin1Char(',')).toStdString());
    }
    names->setFocus(Qt::MouseFocusReason);
    names->setCurrentIndex(index - 1);
    SendKey(names, Qt::Key_Down);
}

const QString FilingPage = QStringLiteral("計算及上傳");

// The return: the basic page and the salary; for the refund also itemised
// insurance and medical costs, whose documents are then to be sent.
void EnterTheReturn(TSteps& steps, bool itemised) {
    FillBasicPage(steps);
    ToPage(steps, QStringLiteral("所得資料"));
    Income(steps, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("台灣銀行"), QStringLiteral("04595257"),
                   Env("ZVR_E2E_SALARY"), Env("ZVR_E2E_WITHHELD")});
    if (itemised) {
        ToPage(steps, QStringLiteral("標準或列舉扣除"));
        Itemised(steps);
        Deduction(steps, {QStringLiteral("3"), QStringLiteral("24000"), false});
        Deduction(steps, {QStringLiteral("4"), QStringLiteral("100000"), false});
    }
    ToPage(steps, FilingPage);
}

// The payment or refund way chosen on the filing page, each choice with its
// notices, then the upload button.
void ChooseTheWay(TSteps& steps, const std::string& way) {
    const QString method = way == "chip-card"     ? QStringLiteral("線上即時扣款繳稅")
                           : way == "credit-card" ? QStringLiteral("信用卡繳稅")
                                                  : QStringLiteral("直撥(轉帳)退稅");
    Add(steps, "filing page: " + method.toStdString(), AtPage(FilingPage), [method](QWidget& window) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        ChooseName(window, "cccbSelectSTUS", method);
    });
    if (way == "chip-card") {
        const QString notice = QStringLiteral("線上即時扣款繳稅需使用晶片金融卡及讀卡機");
        Expect(steps, notice, QStringLiteral("OK"));
        Add(steps, "filing page: the financial chip card", AtPage(FilingPage),
            [](QWidget& window) { ChooseName(window, "cccbInstant", QStringLiteral("晶片金融卡")); });
        Expect(steps, notice, QStringLiteral("OK"));
    } else if (way == "credit-card") {
        Expect(steps, QStringLiteral("信用卡繳稅取得授權後，請於申報期限前完成申報資料上傳"), QStringLiteral("OK"));
        Expect(steps, QStringLiteral("使用信用卡繳稅前，是否要先閱讀信用卡繳稅注意事項？"), QStringLiteral("No"));
        Add(steps, "filing page: the card holder", AtPage(FilingPage),
            [](QWidget& window) { ChooseName(window, "TntUploadData_IDN", Env("ZVR_E2E_NAME")); });
    } else {
        Expect(steps, QStringLiteral("您選擇「直撥(轉帳)退稅」"), QStringLiteral("OK"));
        Add(steps, "filing page: the refund account", AtPage(FilingPage), [](QWidget& window) {
            ChooseName(window, "TntUploadData_IDN", Env("ZVR_E2E_NAME"));
            ChooseName(window, "cjdbUploadData_BANK_TP", QStringLiteral("銀行"));
            TypeOver(window, QStringLiteral("cedtUploadData_BANK"), Env("ZVR_E2E_BANK"));
            TypeOver(window, QStringLiteral("cedtUploadData_ACCT_NO"), Env("ZVR_E2E_ACCOUNT"));
        });
    }
    // A later refund of a return that pays, by cheque.
    if (way != "refund")
        Add(steps, "filing page: a later refund by cheque", AtPage(FilingPage), [](QWidget& window) {
            // On its round box, at the left, as a user clicks a choice.
            QWidget* choice = Control(window, QStringLiteral("rgPayBackSelect_1"));
            Click(choice, QPoint(8, choice->height() / 2));
        });
    Add(steps, "filing page: upload", AtPage(FilingPage), [](QWidget& window) {
        Driver().Picture(window, "filing page filled");
        ClickOn(window, QStringLiteral("btnUpload"));
    });
}

// The credit-card dialog as a user fills it: the card number and its
// expiry, then "確定" for the authorisation and "上傳" once it is given.
void CreditCardDialog(TSteps& steps) {
    Expect(steps, QStringLiteral("使用信用卡繳稅前，是否要先閱讀信用卡繳稅注意事項？"), QStringLiteral("No"));
    Add(steps, "credit card: number and expiry", ModalNamed(QStringLiteral("frmCreditCard"), QStringLiteral("edCardNo")),
        [](QWidget& dialog) {
            EXPECT_TRUE(WindowText(dialog).contains(QStringLiteral("新台幣12,850元"))) << WindowText(dialog).toStdString();
            TypeOver(dialog, QStringLiteral("edCardNo"), Env("ZVR_E2E_CARD_NO"));
            ChooseName(dialog, "combMonth", QStringLiteral("09"));
            ChooseName(dialog, "combYear", QStringLiteral("20"));
            Driver().Picture(dialog, "card typed");
            ClickOn(dialog, QStringLiteral("butOK"));
        });
    Expect(steps, QStringLiteral("信用卡繳稅授權成功。如需取消授權"), QStringLiteral("OK"));
    Add(steps, "credit card: authorised, upload", ModalNamed(QStringLiteral("frmCreditCard")), [](QWidget& dialog) {
        const QString text = WindowText(dialog);
        EXPECT_TRUE(text.contains(QStringLiteral("信用卡繳稅授權碼：A1B2C3"))) << text.toStdString();
        ClickOn(dialog, QStringLiteral("上傳"));
    });
}

const QString PrintPageCaption = QStringLiteral("列印收執聯");

// A copy of the print page's button previewed, its page count noted ("preview <title>: ..."), closed.
void Preview(TSteps& steps, const char* button) {
    Add(steps, std::string("print page: preview by ") + button, AtPage(PrintPageCaption),
        [button](QWidget& window) { ClickOn(window, QString::fromLatin1(button)); });
    Add(steps, std::string("the preview of ") + button, ModalNamed(QStringLiteral("frmReportPreview")),
        [](QWidget& preview) {
            Driver().Note("preview " + preview.windowTitle().toStdString() + ": " +
                          qobject_cast<QLabel*>(Control(preview, QStringLiteral("labPage")))->text().toStdString());
            ClickOn(preview, QStringLiteral("btnClose"));
        });
}

// The print page: the receipt written as a PDF, then previewed, and with
// documents to send the mailing cover and the statement previewed too: each
// opens a copy the upload saved.
void PrintPage(TSteps& steps, bool documents) {
    Add(steps, "print page: PDF output", AtPage(PrintPageCaption), [](QWidget& window) {
        if (auto* number = qobject_cast<QLabel*>(Control(window, QStringLiteral("JDBLabel1"))))
            Driver().Note("filing number " + number->text().toStdString());
        QWidget* choice = Control(window, QStringLiteral("rgPDFPrint_0"));
        Click(choice, QPoint(8, choice->height() / 2));
    });
    Add(steps, "print page: the receipt as PDF", AtPage(PrintPageCaption),
        [](QWidget& window) { ClickOn(window, QStringLiteral("bbPrintBack")); });
    ChooseFile(steps, "ZVR_E2E_RECEIPT_PDF", "the receipt PDF");
    Add(steps, "print page: paper output", AtPage(PrintPageCaption), [](QWidget& window) {
        QWidget* choice = Control(window, QStringLiteral("rgPDFPrint_1"));
        Click(choice, QPoint(8, choice->height() / 2));
    });
    Preview(steps, "bbPrintBack");
    if (documents) {
        Preview(steps, "bbPrintMail");
        Preview(steps, "bbPrintList");
    }
}

} // namespace

TSteps InternetFiling(const std::string& way) {
    TSteps steps = LoginToANewReturn(false);
    EnterTheReturn(steps, way == "refund");
    ChooseTheWay(steps, way);
    Expect(steps, QStringLiteral("如經國稅局核定退稅金額30元以下"), QStringLiteral("不領取"));
    Expect(steps, QStringLiteral("申報資料上傳前，系統將先檢核您的申報資料，請稍候。"), QStringLiteral("OK"));
    // Paying on line, the dialog of the household check confirms the login's check.
    if (way != "refund")
        Add(steps, "household check, passed", ModalNamed(QStringLiteral("frmHouHld")), [](QWidget& dialog) {
            EXPECT_TRUE(WindowText(dialog).contains(QStringLiteral("戶號檢核正確"))) << WindowText(dialog).toStdString();
            ClickOn(dialog, QStringLiteral("btnOK"));
        });
    // Saved before the upload, protected by the ID number.
    Expect(steps, QStringLiteral("上傳前是否要先儲存申報資料檔？"), QStringLiteral("儲存後上傳"));
    Answer(steps, QStringLiteral("請選擇申報資料檔的存放位置及檔名"), QStringLiteral("OK"));
    ChooseReturnFile(steps);
    Answer(steps, QStringLiteral("是否要為申報資料檔設定保護密碼"), QStringLiteral("No"));
    Answer(steps, QStringLiteral("作為保護密碼"), QStringLiteral("OK"));
    if (way == "credit-card")
        CreditCardDialog(steps);
    // The refund account typed once more, from the passbook.
    if (way == "refund")
        Add(steps, "the account typed again", ModalNamed(QStringLiteral("frmVerifyBankAcct")), [](QWidget& dialog) {
            const QString text = WindowText(dialog);
            EXPECT_TRUE(text.contains(QStringLiteral("臺灣銀行"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("000000012345"))) << text.toStdString();
            TypeOver(dialog, QStringLiteral("cedtName"), Env("ZVR_E2E_IDN"));
            TypeOver(dialog, QStringLiteral("cedtAcct"), Env("ZVR_E2E_ACCOUNT"));
            Driver().Picture(dialog, "account typed again");
            ClickWhereTheLastClickWas(dialog, QStringLiteral("btnOK"));
        });
    // The server's answer, then the thanks, closed by the user.
    Expect(steps, QStringLiteral("你已申報成功1次"), QStringLiteral("OK"));
    Add(steps, "the thanks, closed", ModalNamed(QStringLiteral("frmZVRTksForm")),
        [](QWidget& thanks) { thanks.close(); });
    Expect(steps, QStringLiteral("您的申報資料已上傳成功，謝謝您！"), QStringLiteral("確定"));
    // What is to be sent: nothing, or the itemised deduction's documents with the filing number.
    if (way == "refund")
        Expect(steps, QStringLiteral("請於106年6月12日前將應檢送之證明文件連同「應檢送各項證明文件單據申報表」寄送"),
                QStringLiteral("OK"));
    else
        Expect(steps, QStringLiteral("您的所得申報資料不需檢附任何證明文件"), QStringLiteral("OK"));
    Expect(steps, QStringLiteral("是否儲存申報成功之申報資料與收執聯等檔案？"), QStringLiteral("Cancel"));
    PrintPage(steps, way == "refund");
    Add(steps, "main window: close", [] { return MainWindow(); }, [](QWidget& window) { window.close(); });
    if (way == "refund")
        Expect(steps, QStringLiteral("請確認已列印「應檢送各項證明文件單據申報表」"), QStringLiteral("確定"));
    // The report copies stay for the next start; the return was saved before the upload.
    Expect(steps, QStringLiteral("本機留有您的報表檔案，是否保留？"), QStringLiteral("Yes"));
    Answer(steps, QStringLiteral("請選擇離開方式"), QStringLiteral("不儲存直接離開"));
    return steps;
}
