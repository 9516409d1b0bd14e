#pragma once
// A Unicode edit over its read-only Big5 edit (names and addresses of the
// basic and dependants pages): every change is trimmed, made full width by
// the bound edit's symbols, held to what its fields hold, and written as
// Big5 ("□" for what Big5 cannot hold) into the bound edit, from which the
// panel writes the field. The bound edit is found by the edit's property
// "JDBEditName" in the main window's ControlNameList.
#include "mainwindow/ZVRMainBasicRules.h"

#include <QObject>
#include <QString>

#include <string>

class QFont;
class QLineEdit;
class QRect;
class QWidget;
class TfrmZVRMain;
class TJDBEdit;

class TUnicodeEditLink : public QObject {
public:
    TUnicodeEditLink(TfrmZVRMain& form, QLineEdit* edit, TUnicodeLimit limit);

    // The change handler (teUnicodeTransformChange).
    void teUnicodeTransformChange();
    TJDBEdit* BoundEdit() const;
    QLineEdit* Edit() const { return edit_; }
    // The name code of the trimmed text.
    std::string NameCode() const;

private:
    TfrmZVRMain& form_;
    QLineEdit* edit_;
    TUnicodeLimit limit_;
    QString accepted_;
    bool transforming_ = false;
};

// Makes the Unicode edit `name` at the bound edit's place and over it; the
// bound edit becomes read-only, double-byte only and takes no focus.
QLineEdit* PlaceUnicodeEdit(QWidget* parent, const char* name, TJDBEdit* bound, int tab, const QFont& font);
