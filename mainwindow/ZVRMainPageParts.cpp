/*
 * Builds the controls that several data pages share, so that font, alignment and input rules stay
 * alike, and handles the behaviour common to them. PageCaption and PageEdit place a widget first
 * and then set its rules; the panel-wide functions find their targets by type at any depth below
 * the panel, so they reach only controls that already exist when they are called.
 */
#include "mainwindow/ZVRMainPageParts.h"

#include "helpers/CusDialog.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/Placement.h"

#include <QComboBox>
#include <QLabel>

QFont PageFont() { return PageFont(13); }

QFont PageFont(int pixels, bool bold) {
    QFont font = ProgramFontPixels(QStringLiteral("新細明體"), pixels);
    font.setBold(bold);
    return font;
}

QLabel* PageCaption(QWidget* parent, const char* name, const QRect& where, const char* text) {
    auto* label = Place<QLabel>(parent, name, where, {.font = PageFont(), .caption = text});
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

TJDBEdit* PageEdit(QWidget* parent, const char* name, const QRect& where, int tab, const char* field,
                   TJDBValidTextType valid, int maxLength) {
    auto* edit = Place<TJDBEdit>(parent, name, where, {.font = PageFont(), .tab = tab});
    edit->SetAutoSetFormat(false);
    edit->SetJDBDataField(field);
    edit->SetValidTextType(valid);
    edit->SetMaxLength(maxLength);
    return edit;
}

QComboBox* EraCombo(QWidget* parent, const char* name, const QRect& where, int tab) {
    auto* combo = Place<QComboBox>(parent, name, where, {.font = PageFont(), .tab = tab});
    combo->addItems({QStringLiteral("民國"), QStringLiteral("民國前")});
    // The index is the meaning here: EraComboExit takes item 1 as "民國前", so the order of the two
    // items must not change.
    combo->setCurrentIndex(0);
    return combo;
}

void EraComboExit(QComboBox* era, QWidget* year) {
    // The question is asked only for item 1; item 0 leaves without a message, and a confirmed
    // answer leaves the focus alone.
    if (era->currentIndex() == 1 && !ShowMsgConfirm("輸入之出生年為[民國前]，請確認無誤"))
        year->setFocus(Qt::OtherFocusReason);
}

void MakeReadOnlyCodesTabStops(QWidget* panel) {
    for (TJDBCodeComboBox* combo : panel->findChildren<TJDBCodeComboBox*>())
        combo->SetReadOnlyCodeTabStop(true);
}

// Clears just the handler members named below. A page that starts using another handler of these
// controls needs it added here, or that one stays attached after the page is gone.
void DetachBoundHandlers(QWidget* panel) {
    for (TJDBEdit* edit : panel->findChildren<TJDBEdit*>()) {
        edit->OnChange = nullptr;
        edit->OnExit = nullptr;
        edit->OnCheckData = nullptr;
        edit->OnResetData = nullptr;
        edit->OnRewriteData = nullptr;
    }
    for (TJDBCodeComboBox* combo : panel->findChildren<TJDBCodeComboBox*>()) {
        combo->OnChange = nullptr;
        combo->OnResetData = nullptr;
    }
    for (TJDBCheckBox* box : panel->findChildren<TJDBCheckBox*>()) {
        box->OnClick = nullptr;
        box->OnRewriteData = nullptr;
    }
}

void btBasicIDNInfoClick() { ShowInfo("說明", GetMessageText("Hint_Main_IdnInfo")); }
