/*
 * Asks the user to rate the service and stores the answer in the return. ShowServey does nothing
 * if an answer exists; otherwise it puts its inputs into shared variables and runs the form, whose
 * FormShow and GradBtn1Click read them, so they must be set before exec. The form's button closes
 * it only when StoreSurveyAnswer accepts the answer.
 */
#include "exchange/widgets/ZVRServey.h"

#include "exchange/SurveyRules.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>

namespace {

const char* const kFontName = "新細明體";
constexpr int kOpinionBytes = 200;
// Counts only while SurveyForDependants is true; ShowServey sets it anew for each form it shows.
int DependantsIssuerIndex = 0;

// A radio group of one row, the first item chosen.
QGroupBox* RadioGroup(QWidget* parent, const char* name, QRect geometry, const QString& caption,
                      const std::vector<const char*>& items, QButtonGroup*& group) {
    QGroupBox* box = Place<QGroupBox>(parent, name, geometry, {.caption = caption});
    group = new QButtonGroup(box);
    // The width is split into five columns however many items there are, so the items of both
    // groups line up. For 868 pixels a column is (868 - 16) / 5 = 170 wide and the items start at
    // 8, 178, 348, 518 and 688.
    const int columnWidth = (geometry.width() - 16) / 5;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(QString::fromUtf8(items[i]), box);
        item->setObjectName(QString::fromLatin1(name) + QString::number(i));
        item->setGeometry(8 + static_cast<int>(i) * columnWidth, geometry.height() - 40, columnWidth, 28);
        group->addButton(item, static_cast<int>(i));
    }
    // Needs at least one item: with an empty list button(0) would be null.
    group->button(0)->setChecked(true);
    return box;
}

} // namespace

TfrmServey::TfrmServey(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmServey::Build() {
    PlaceForm(*this, {"frmServey", QStringLiteral("所得及扣除額資料提供滿意度調查"), QSize(900, 420),
                      ProgramFontPixels(kFontName, 16), true});

    rgServey = RadioGroup(this, "rgServey", QRect(16, 12, 868, 96), {},
                          {"非常滿意", "滿意", "不滿意", "非常不滿意", "無意見"}, rgServeyItems);
    QPalette blue = rgServey->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    rgServey->setPalette(blue);
    labOpinion = Place<QLabel>(this, "labOpinion", QRect(16, 118, 868, 24),
                               {.caption = QStringLiteral("您對於本項服務具體改進建議（100 字內）：")});
    memOpinion = Place<QPlainTextEdit>(this, "memOpinion", QRect(16, 144, 868, 110), {.tab = 1});
    rgNHICC =
        RadioGroup(this, "rgNHICC", QRect(16, 262, 868, 80), QStringLiteral("您得知本申報方式之訊息來源？"),
                   {"稅捐機關", "健保署", "其他"}, rgNHICCItems);
    GradBtn1 = Place<TGradBtn>(this, "GradBtn1", QRect(375, 356, 150, 44),
                               {.caption = QStringLiteral("確定"), .tab = 3});
    // RadioGroup places its box without a tab position, so both boxes get theirs here, around the
    // 1 and 3 given above.
    SetTabPosition(rgServey, 0);
    SetTabPosition(rgNHICC, 2);
    connect(GradBtn1, &TGradBtn::clicked, this, &TfrmServey::GradBtn1Click);
    connect(memOpinion, &QPlainTextEdit::textChanged, this, &TfrmServey::LimitOpinion);
}

// The opinion's field holds 200 bytes: typing stops there.
void TfrmServey::LimitOpinion() {
    // Measured in CP950, the encoding of the field: 100 Chinese characters of two bytes fill the
    // 200 bytes exactly.
    const std::string text = Utf8ToCp950(memOpinion->toPlainText().toStdString());
    if (text.size() <= static_cast<size_t>(kOpinionBytes))
        return;
    // A cut at exactly 200 could split a character: one Latin letter followed by 100 Chinese
    // characters takes 201 bytes, and byte 200 is the first half of the last one.
    const std::string kept = Cp950ToUtf8(text.substr(0, Cp950FittingLength(text, kOpinionBytes)));
    // setPlainText emits textChanged, which would call this method again from within itself.
    QSignalBlocker block(memOpinion);
    memOpinion->setPlainText(QString::fromStdString(kept));
    // setPlainText puts the cursor at the start; without this the user would go on typing before
    // the text.
    memOpinion->moveCursor(QTextCursor::End);
}

void TfrmServey::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    // A window gets another show event when it is restored from minimised, so the flag limits
    // FormShow to the first one.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmServey::FormShow() {
    rgNHICC->setVisible(SurveyAsksSource(SurveyMode));
    rgServey->setTitle(QString::fromStdString(SurveyQuestion(SurveyMode, SurveyImportMark)));
}

void TfrmServey::GradBtn1Click() {
    TSurveyAnswer answer;
    // The ids start at 0 and the stored levels at 1, so the five items give 1 to 5; a group with
    // nothing chosen has the id -1 and gives 0.
    answer.level = rgServeyItems->checkedId() + 1;
    answer.opinion = memOpinion->toPlainText().toStdString();
    answer.source = rgNHICCItems->checkedId() + 1;
    const int issuerIndex = SurveyForDependants ? DependantsIssuerIndex : CertIssuerIndex;
    // On a refusal the form stays open with its inputs, so the user can correct them and press
    // again.
    if (!StoreSurveyAnswer(*dmZVRMain, answer, issuerIndex)) {
        ShowMsgInfo("請選擇滿意度");
        return;
    }
    accept();
}

void ShowServey(int mode, const std::string& importMark, bool forDependants, int dependantsIssuerIndex) {
    if (SurveyAnswered(*dmZVRMain))
        return;
    SurveyMode = mode;
    SurveyImportMark = importMark;
    SurveyForDependants = forDependants;
    DependantsIssuerIndex = dependantsIssuerIndex;
    TfrmServey form(QApplication::activeWindow());
    form.exec();
}
