/*
 * Builds a consent dialog, fills it with a statement read from a file beside the program, and
 * turns the way it is closed into an answer. ShowStartDoc calls FormShow before exec, so a
 * statement that cannot be read is reported without the dialog appearing. The two buttons carry
 * the modal results from which the answer is taken.
 */
#include "identity/widgets/ZVRStartDoc.h"

#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/RtfText.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/widgets/RtfDocument.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTextCursor>
#include <QTextEdit>

namespace {

const char* const kFontName = "細明體";

} // namespace

TfrmStartDoc::TfrmStartDoc(QWidget* parent) : QDialog(parent) { Build(); }

void TfrmStartDoc::Build() {
    setObjectName(QStringLiteral("frmStartDoc"));
    setWindowTitle(QStringLiteral("使用權利與義務聲明"));
    // CustomizeWindowHint drops the default title bar buttons, so there is no close box and the
    // answer is normally given with one of the two buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(757, 545);
    setFont(ProgramFontPixels(kFontName, 16));
    // Needs the fixed size set above: half of 757 by 545 is taken off the screen's centre, which
    // puts the top left corner 378 pixels left of it and 272 above.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    pnlTitle = Place<QLabel>(this, "pnlTitle", QRect(0, 0, 757, 48),
                             {.caption = QStringLiteral("使用權利與義務聲明")});
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setAutoFillBackground(true);
    pnlTitle->setFont(ProgramFontPixels(kFontName, 24));
    QPalette title = pnlTitle->palette();
    title.setColor(QPalette::Window, QColor(0, 0, 255));
    title.setColor(QPalette::WindowText, Qt::white);
    pnlTitle->setPalette(title);

    Label1 = Place<QLabel>(this, "Label1", QRect(16, 58, 725, 66));
    Label1->setWordWrap(true);
    Label1->setFont(ProgramFontPixels(kFontName, 17));

    redStartDoc = Place<QTextEdit>(this, "redStartDoc", QRect(16, 130, 725, 345));
    redStartDoc->setAccessibleName(windowTitle()); // the statement the dialog is named after
    redStartDoc->setReadOnly(true);
    // The terms are reached with Tab after the two buttons and read with the
    // arrow keys.
    redStartDoc->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    redStartDoc->setAccessibleName(QStringLiteral("使用權利與義務聲明"));
    redStartDoc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    redStartDoc->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    btnOk = Place<TGradBtn>(this, "btnOk", QRect(120, 488, 220, 42),
                            {.caption = QStringLiteral("我已經同意遵守"), .tab = 0});
    // The modal result is what exec returns, so no click handler is needed and ShowStartDoc only
    // compares with mrOk.
    btnOk->SetModalResult(mrOk);
    btnCancel = Place<TGradBtn>(this, "btnCancel", QRect(380, 488, 260, 42),
                                {.caption = QStringLiteral("我不同意，並且不使用本系統"), .tab = 1});
    btnCancel->SetModalResult(mrCancel);
    for (TGradBtn* button : {btnOk, btnCancel})
        button->setFont(ProgramFontPixels(kFontName, 17));
    setTabOrder(btnCancel, redStartDoc);
    btnOk->setFocus();
}

void TfrmStartDoc::FormShow() {
    // Set here and not in Build because the sentence contains the tax year.
    Label1->setText(QString::fromStdString(
        "    本人已閱讀並同意遵守『綜合所得稅電子結算申報作業要點』之一切規定，使用『" +
        std::to_string(TaxYear) +
        " 年度Nomira』，倘日後對申報結果產生疑義，同意稽徵機關依本辦法規定及相關程序辦理。"));
    const std::string path = ProgramDir() + "StartDoc.RTF";
    const std::string rtf = ReadFileBytes(path);
    try {
        // A file that is present but is not valid RTF is raised again as an open error with the
        // path, so the caller handles it like a missing file.
        FillRtfDocument(*redStartDoc, ReadRtfText(rtf));
    } catch (const ERtfFormatError& error) {
        throw EFOpenError("Cannot open file \"" + path + "\". " + error.what(), 0);
    }
}

std::optional<bool> ShowStartDoc(QWidget* owner) {
    TfrmStartDoc dialog(owner);
    try {
        dialog.FormShow();
    } catch (const EFileError& error) {
        ShowMsgError(error.what());
        return std::nullopt;
    }
    // Closing with Escape gives a result other than mrOk and so counts as not agreed.
    const bool agreed = dialog.exec() == mrOk;
    // Lets events left over from closing the dialog be handled before the caller goes on.
    UI().ProcessPendingEvents();
    return agreed;
}
