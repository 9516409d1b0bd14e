/*
 * Builds a modal-style notice of fixed layout: a read-only text on top, a grid of sample pictures
 * with captions below it, and one button that accepts the dialog. The constructor does all the
 * work through Build, so the pictures are read from disk at that moment and the program folder
 * must be known before a notice is made.
 */
#include "barcode2d/widgets/ZVR2DMsg2.h"

#include "helpers/ZVRFolders.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QLabel>
#include <QPixmap>
#include <QTextEdit>

namespace {

// The pieces are joined with nothing between them, so a break inside a sentence does not show in
// the memo.
const char* const kNoticeLines[] = {
    "二維條碼係供電腦讀取，『必須使用雷射掃描印表機列印』，並應避免缺漏、污損、模糊不清、扭曲",
    "變形",
    "等情形",
    "。如因印表機列印申報書條碼模糊不清時，請將申報檔案存於磁片中，再攜磁片至就近稽徵機關列印",
    "申報",
    "書；列",
    "印後請檢視條碼是否出現網點或雜訊，若有此狀況，請更新正確的印表機驅動程式；以下為有問題條",
    "碼之",
    "範例：",
};
// Paired by index with SamplePictureNames; reorder both together.
const char* const kCaptions[6] = {"標準條碼", "模糊不清", "污損", "網點", "彩色", "斷裂"};

} // namespace

Tfrm2DMsg2::Tfrm2DMsg2(QWidget* parent) : QDialog(parent) { Build(); }

void Tfrm2DMsg2::Build() {
    PlaceForm(*this, {"frm2DMsg2", QStringLiteral("注意事項"), QSize(833, 593),
                      ProgramFontPixels(QStringLiteral("細明體"), 16), false});
    // CustomizeWindowHint drops the default title bar buttons, so there is a title but no close
    // box.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    Memo1 = Place<QTextEdit>(this, "Memo1", {8, 8, 817, 90});
    Memo1->setAccessibleName(windowTitle()); // the notice's text under no caption
    Memo1->setReadOnly(true);
    // The lines run on as one text, broken where the memo is full.
    QString text;
    for (const char* line : kNoticeLines)
        text += QString::fromUtf8(line);
    Memo1->setPlainText(text);
    Memo1->setStyleSheet(QStringLiteral("QTextEdit { color: #ff0000; background: #c0c0c0; }"));
    // Three columns, two rows: i = 4 gives column 1, row 1 and a picture at (290, 330).
    // QRect::bottom() is then 529, so the caption starts at 531.
    for (int i = 0; i < 6; ++i) {
        const int column = i % 3, row = i / 3;
        const QRect picture(18 + column * 272, 104 + row * 226, 260, 200);
        const QString number = QString::number(i + 1);
        Image[i] = Place<QLabel>(this, ("Image" + number.toStdString()).c_str(), picture);
        Image[i]->setScaledContents(true);
        // A missing file gives a null pixmap and an empty label, with no error.
        Image[i]->setPixmap(QPixmap(QString::fromStdString(ProgramDir() + SamplePictureNames[i])));
        Caption[i] = Place<QLabel>(this, ("Label" + number.toStdString()).c_str(),
                                   {picture.left(), picture.bottom() + 2, 260, 24},
                                   {.caption = QString::fromUtf8(kCaptions[i])});
        Caption[i]->setAlignment(Qt::AlignHCenter);
    }
    Button1 = Place<TGradBtn>(this, "Button1", {341, 558, 150, 32}, {.caption = QStringLiteral(" 確     定"), .tab = 0});
    connect(Button1, &TGradBtn::clicked, this, &Tfrm2DMsg2::Button1Click);
}

void Tfrm2DMsg2::Button1Click() { accept(); }
