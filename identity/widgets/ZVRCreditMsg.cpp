/*
 * Builds a read-only help dialog from three fixed texts, one tab sheet each, with a single button
 * that closes it. The constructor does all the work through Sheet, and no state changes
 * afterwards.
 */
#include "identity/widgets/ZVRCreditMsg.h"

#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QPlainTextEdit>
#include <QTabWidget>

// The constructor does not set this pointer; whoever creates the dialog must assign it, and users
// have to allow for null before that.
TfrmCreditMsg* frmCreditMsg = nullptr;

namespace {

const char* const ScopeText =
    "一、適用範圍：\n"
    "　　綜合所得稅結算人工申報、二維條碼申報及網際網路申報之自繳稅款，但外僑非網路申報及逾期申報案件除外。\n"
    "\n"
    "二、適用期間：\n"
    "　　結算申報繳納截止日24時前。\n\n"
    "三、適用對象：\n"
    "　　以納稅義務人本人或配偶名義持有已參加金融資訊系統之發卡機構所發行的信用卡（每一申報戶以1張信用卡為限"
    "）。\n\n"
    "四、服務費：\n"
    "　　發卡機構將依繳納稅額酌收服務費，費率請洽各發卡機構。\n\n"
    "五、繳納方式：\n"
    "　　以電話語音或網際網路輸入持卡人身分證統一編號、應納稅額、信用卡卡號及有效期限取得授權碼後，"
    "將授權碼輸入申報軟體完成申報。";

// The table numbers the letters in alphabetical order from 01 to 26, so an ID beginning with C is
// keyed with 03 in place of the letter.
const char* const AuthoriseText = "六、授權號碼取得方式：\n"
                                  "（一）電話語音服務：撥打發卡機構之語音專線，依語音指示輸入持卡人身分證統一"
                                  "編號（第一碼英文字母請依下表轉換為"
                                  "兩位數字）、應納稅額、信用卡卡號及有效期限，即可取得授權號碼。\n"
                                  "　　A＝01　B＝02　C＝03　D＝04　E＝05　F＝06　G＝07　H＝08　I＝09\n"
                                  "　　J＝10　K＝11　L＝12　M＝13　N＝14　O＝15　P＝16　Q＝17　R＝18\n"
                                  "　　S＝19　T＝20　U＝21　V＝22　W＝23　X＝24　Y＝25　Z＝26\n"
                                  "（二）網際網路服務：於繳稅網站輸入上述資料，取得授權號碼。\n"
                                  "（三）人工授權：無法以前兩種方式取得者，請洽發卡機構辦理人工授權。";

const char* const IssuersText =
    "七、授權資料變動申請及限制：\n"
    "　　每一申報案件以授權一次為限；如需取消授權，請於繳納截止日前向發卡機構申請。\n\n"
    "八、參加金融資訊系統辦理以信用卡繳納綜合所得稅結算申報　　自繳稅款之發卡機構：\n"
    "　　臺灣銀行、臺灣土地銀行、合作金庫商業銀行、第一商業銀行、華南商業銀行、彰化商業銀行、"
    "台北富邦商業銀行、國泰世華商業銀行、兆豐國際商業銀行、聯邦商業銀行、永豐商業銀行、"
    "台新國際商業銀行、中國信託商業銀行。\n\n"
    "　　授權金額不足繳納應納稅額者，差額請以繳稅取款委託書或一般繳稅方式繳納。";

// The tab widget owns the sheet, so the returned pointer must not be deleted. Sheets appear in the
// order of the calls.
QPlainTextEdit* Sheet(QTabWidget* pages, const char* name, const char* caption, const char* text) {
    auto* memo = new QPlainTextEdit(pages);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setReadOnly(true);
    memo->setPlainText(QString::fromUtf8(text));
    memo->setAccessibleName(QString::fromUtf8(caption)); // named by its tab
    pages->addTab(memo, QString::fromUtf8(caption));
    return memo;
}

} // namespace

TfrmCreditMsg::TfrmCreditMsg(QWidget* parent) : QDialog(parent) {
    PlaceForm(*this, {"frmCreditMsg", "說明", {600, 420}, ProgramFontPixels(QStringLiteral("新細明體"), 15)});
    PageControl1 = Place<QTabWidget>(this, "PageControl1", {8, 8, 584, 356}, {.tab = 0});
    // Without scroll buttons the tabs cannot be scrolled, so the three captions have to fit the
    // width of the control.
    PageControl1->setUsesScrollButtons(false);
    memScope = Sheet(PageControl1, "memScope", "適用範圍、期間；對象；繳納方式", ScopeText);
    memAuthorise = Sheet(PageControl1, "memAuthorise", "授權碼取得方式", AuthoriseText);
    memIssuers = Sheet(PageControl1, "memIssuers", "授權限制；發卡機構", IssuersText);
    PageControl1->setCurrentIndex(0);
    Button1 = Place<TGradBtn>(this, "Button1", {245, 374, 110, 34}, {.caption = "確　　定", .tab = 1});
    connect(Button1, &TGradBtn::clicked, this, [this] { Button1Click(); });
}

// Accepting hides the dialog without destroying it, so the same instance can be shown again.
void TfrmCreditMsg::Button1Click() { accept(); }
