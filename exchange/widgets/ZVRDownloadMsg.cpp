/*
 * Builds a modal notes dialog entirely in code and closes it from its single button. The
 * constructor runs Build, which places two read-only text boxes, a heading and the button; both
 * boxes come from the same helper, the upper filled as rich text and the lower as plain text.
 * Clicking the button shows one more message and then accepts the dialog.
 */
#include "exchange/widgets/ZVRDownloadMsg.h"

#include "helpers/CusDialog.h"
#include "helpers/UserInterface.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>

namespace {

const char* const kFontName = "新細明體";

// The five lines; the part between the marks of the third and fourth line
// is underlined.
const char* const kNoteLines[] = {
    "您所查詢之所得、扣除額資料，僅供申報時參考，如尚有其他來源的",
    "所得，仍應依法一併辦理申報，未依規定辦理申報致有短報或漏報情",
    "事者，除依規定免罰者外，應依所得稅法相關規定處罰；<u>若查詢之所</u>",
    "<u>得依所得稅法規定得扣除成本費用者，請自行列報減除</u>；扣除額資料",
    "，仍須符合所得稅法規定始得列報扣除。",
};

// The line breaks and full-width indents are part of the text, because the box that shows it does
// not wrap. A longer line would need its own break to stay within the width.
const char* const kExplanation = "一、您所查詢之所得、扣除額資料及涵蓋之所得人範圍，請參考所得資料參\n"
                                 "　　考清單、扣除額資料參考清單及注意事項。\n"
                                 "\n"
                                 "二、納稅義務人之配偶、子女或直系尊親屬如屬上揭涵蓋之所得人範圍，於\n"
                                 "　　課稅年度中死亡而資料未併同提供者，其所得、扣除額資料請檢具除戶\n"
                                 "　　謄本等證明文件，依相關規定申請。\n"
                                 "\n"
                                 "三、納稅義務人與其配偶於課稅年度結婚或離婚者，其本人與配偶之所得及\n"
                                 "　　扣除額資料分開提供。\n"
                                 "\n"
                                 "四、納稅義務人或其配偶於課稅年度之前一（１０４）年度綜合所得稅結算\n"
                                 "　　申報書上已勾選夫妻分居相關欄位者，其本人與配偶之所得及扣除額資\n"
                                 "　　料分開提供。\n"
                                 "\n"
                                 "五、以上說明本人已充分瞭解。";

QTextEdit* Memo(QWidget* parent, const char* name, QRect geometry) {
    QTextEdit* memo = Place<QTextEdit>(parent, name, geometry);
    memo->setReadOnly(true);
    memo->setFrameShape(QFrame::NoFrame);
    memo->setLineWrapMode(QTextEdit::NoWrap);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette palette = memo->palette();
    palette.setColor(QPalette::Base, Qt::white);
    memo->setPalette(palette);
    return memo;
}

} // namespace

TfrmDownloadMsg::TfrmDownloadMsg(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmDownloadMsg::Build() {
    PlaceForm(*this, {"frmDownloadMsg", QStringLiteral("所得及扣除額下載注意事項"), QSize(640, 600),
                      ProgramFontPixels(kFontName, 16), true});

    momoMsg1 = Memo(this, "momoMsg1", QRect(16, 12, 608, 128));
    momoMsg1->setAccessibleName(windowTitle()); // the notes under no caption of their own
    // The lines are joined with a break before each one except the first, so five lines get four
    // breaks. The underline is closed and reopened at the line end, which keeps the marks balanced
    // within each line.
    QString notes;
    for (const char* line : kNoteLines)
        notes += (notes.isEmpty() ? QString() : QStringLiteral("<br>")) + QString::fromUtf8(line);
    momoMsg1->setHtml(QStringLiteral("<span style=\"color:#ff0000\">") + notes + QStringLiteral("</span>"));
    Memo5 = Place<QLabel>(this, "Memo5", QRect(16, 148, 200, 24), {.caption = QStringLiteral("說明：")});
    Memo1 = Memo(this, "Memo1", QRect(16, 174, 608, 356));
    Memo1->setPlainText(QString::fromUtf8(kExplanation));
    btnOK = Place<TGradBtn>(this, "btnOK", QRect(245, 542, 150, 40),
                            {.caption = QStringLiteral("確定"), .tab = 0});
    connect(btnOK, &TGradBtn::clicked, this, &TfrmDownloadMsg::btnOKClick);
}

// The message comes before accept(), so the caller's exec() returns only after it. Leaving with
// Esc goes through QDialog::reject and skips the message.
void TfrmDownloadMsg::btnOKClick() {
    ShowMsgInfo("Hint_Startup_import_iwi");
    accept();
}
