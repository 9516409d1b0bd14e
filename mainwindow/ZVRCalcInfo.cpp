/*
 * Shows a text in a small modal window that the user closes with its button. ShowInfo and
 * ShowInfoColor share one helper, which creates the window, sets caption, text and optional
 * background, and returns the result of exec.
 */
#include "mainwindow/ZVRCalcInfo.h"

#include "helpers/UserInterface.h"
#include "mainwindow/NoticePanel.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>

#include <optional>

namespace {

const char* const kFontName = "細明體";
const QSize kClientSize(507, 360);

// The window lives on the stack and is gone when exec returns. Without a colour the memo keeps its
// normal background.
int ShowInfoWindow(const std::string& caption, const std::string& body, std::optional<QColor> color) {
    TfrmZVRInfo info;
    info.setWindowTitle(QString::fromStdString(caption));
    info.SetText(body);
    if (color)
        info.SetMemoColor(*color);
    return info.exec();
}

} // namespace

QString InfoLines(const std::string& text) {
    QString lines = QString::fromStdString(text);
    // The pair has to go first: with single returns replaced first, "a\r\nb" would become two line
    // breaks and show an empty line.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

TfrmZVRInfo::TfrmZVRInfo(QWidget* parent) : QDialog(parent) { Build(); }

TfrmZVRInfo::~TfrmZVRInfo() = default;

void TfrmZVRInfo::Build() {
    setObjectName(QStringLiteral("frmZVRInfo"));
    setWindowTitle(QStringLiteral("試算資訊"));
    // A title bar without system menu or buttons: the window closes with its button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(ProgramFontPixels(kFontName, 19));
    QWidget* client = MakeScrolledClient(this, kClientSize, palette().color(QPalette::Window));
    // 細明體 is a fixed-width face: explanation lines padded with dots line up
    // only in a fixed-width CJK face, in which a CJK character takes two cells.
    QFont memo = ProgramFontPixels(kFontName, 16);
    // The families are tried in order, so a system without the first face falls back to another
    // fixed-width one and the columns still line up.
    memo.setFamilies({QString::fromUtf8(kFontName), QStringLiteral("Noto Sans Mono CJK TC"),
                      QStringLiteral("AR PL UMing TW")});
    memo.setStyleHint(QFont::Monospace);
    reInfo = Place<QPlainTextEdit>(client, "reInfo", {10, 8, 487, 297}, {.font = memo, .tab = 0});
    reInfo->setAccessibleName(windowTitle()); // the window holds this text only
    reInfo->setReadOnly(true);
    reInfo->setTabChangesFocus(true);
    // A scroll bar that is always there keeps the text width, and so the wrapping, the same for
    // short and long texts.
    reInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOk = Place<TGradBtn>(client, "btnOk", {163, 313, 180, 40}, {.caption = QStringLiteral("我已經了解"), .tab = 1});
    btnOk->SetModalResult(mrOk);
    // Centred in the area left free by task bars. Without a screen the window system chooses the
    // position.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmZVRInfo::SetText(const std::string& text) { reInfo->setPlainText(InfoLines(text)); }

// Base is the background role of a text edit, so the text colour stays as it was; the palette is a
// copy and has to be set back.
void TfrmZVRInfo::SetMemoColor(const QColor& color) {
    QPalette colours = reInfo->palette();
    colours.setColor(QPalette::Base, color);
    reInfo->setPalette(colours);
}

int ShowInfo(const std::string& caption, const std::string& body) { return ShowInfoWindow(caption, body, {}); }

int ShowInfoColor(const std::string& caption, const std::string& body, const QColor& color) {
    return ShowInfoWindow(caption, body, color);
}
