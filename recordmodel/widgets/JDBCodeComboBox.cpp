/*
 * Joins a code edit and a list of names into one bound control whose field holds the code. The two
 * are matched by position: entry i of codes_ belongs to item i of names_. Typing a code selects
 * its name and picking a name fills in the code, while syncing_ stops either change from echoing
 * back. Setting the codes alone does not select a name again; SetCodeNameList or LoadCodes does
 * that, so the codes should be in place first. An event filter on both parts lets the focus enter
 * and leave the control as a whole.
 */
#include "recordmodel/widgets/JDBCodeComboBox.h"

#include "recordmodel/widgets/JDBFieldError.h"
#include "recordmodel/widgets/JDBText.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// Runs a step with the syncing flag set, so the change handlers do not echo.
template <class F> void Syncing(bool& flag, F step) {
    // The old value is put back rather than false, so a nested run, such as SetCodeName called
    // from an OnChange handler, does not lift the flag of the outer one.
    bool was = flag;
    flag = true;
    try {
        step();
    } catch (...) {
        flag = was;
        throw;
    }
    flag = was;
}

} // namespace

TJDBCodeComboBox::TJDBCodeComboBox(QWidget* parent) : TJDBBound<QWidget>(parent) {
    code_ = new QLineEdit(this);
    names_ = new QComboBox(this);
    names_->setEditable(false);
    names_->setMaxVisibleItems(20);
    SetComboBoxColor(Qt::yellow);
    code_->installEventFilter(this);
    names_->installEventFilter(this);
    connect(code_, &QLineEdit::textChanged, this, [this] { CodeChange(); });
    // `activated` fires only for a choice by the user, so setCurrentIndex from code does not reach
    // NameChange; textChanged above fires for setText too.
    connect(names_, &QComboBox::activated, this, [this](int index) { NameChange(index); });
    resize(200, code_->sizeHint().height() + 1);
    AdjustEditWidth();
    // Comes last, because binding to a kernel runs ResetData, which uses both parts.
    BindToParent();
}

void TJDBCodeComboBox::SetCodeIDList(const QStringList& codes) { codes_ = codes; }

QStringList TJDBCodeComboBox::CodeNameList() const {
    QStringList names;
    for (int i = 0; i < names_->count(); ++i)
        names << names_->itemText(i);
    return names;
}

void TJDBCodeComboBox::SetCodeNameList(const QStringList& names) {
    Syncing(syncing_, [&] {
        names_->clear();
        names_->addItems(names);
        SyncCodeName();
    });
}

std::string TJDBCodeComboBox::GetCode() const { return QStringToCp950(code_->text()); }

// Set without raising the flag, so a changed text runs CodeChange, which selects the name and
// fires OnChange.
void TJDBCodeComboBox::SetCode(const std::string& code) { code_->setText(Cp950ToQString(code)); }

QString TJDBCodeComboBox::GetCodeName() const {
    return names_->currentIndex() >= 0 ? names_->currentText() : QString();
}

void TJDBCodeComboBox::SetCodeName(const QString& name) {
    // The match ignores case; an unknown name gives -1, which clears the selection.
    Syncing(syncing_, [&] { names_->setCurrentIndex(names_->findText(name, Qt::MatchFixedString)); });
}

int TJDBCodeComboBox::IndexOfCode(const QString& code) const {
    for (int i = 0; i < codes_.size(); ++i)
        if (codes_[i].compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TJDBCodeComboBox::SyncCodeName() {
    int index = IndexOfCode(code_->text());
    // The code list may be longer than the name list: with 5 codes and 3 names, a code at index 3
    // has no name and clears the selection.
    names_->setCurrentIndex(index < names_->count() ? index : -1);
}

bool TJDBCodeComboBox::IsCodeInList() const { return IndexOfCode(code_->text()) >= 0; }

void TJDBCodeComboBox::LoadCodes() {
    if (BeforeGetCode)
        BeforeGetCode(this);
    // Matched between the two hooks, so lists that BeforeGetCode has just filled already count.
    Syncing(syncing_, [this] { SyncCodeName(); });
    if (AfterGetCode)
        AfterGetCode(this);
}

void TJDBCodeComboBox::CodeChange() {
    if (syncing_)
        return;
    Syncing(syncing_, [this] {
        int index = IndexOfCode(code_->text());
        names_->setCurrentIndex(index < names_->count() ? index : -1);
        // The lookup ignores case, so the text takes the list's spelling: a typed "ab" becomes
        // "AB" if the list has it so. setText moves the caret to the end and drops the selection,
        // so both are saved and put back to let typing go on.
        if (index >= 0 && codes_[index] != code_->text()) {
            int caret = code_->cursorPosition();
            int start = code_->selectionStart(), length = code_->selectionLength();
            code_->setText(codes_[index]);
            if (start >= 0)
                code_->setSelection(start, length);
            else
                code_->setCursorPosition(caret);
        }
        // Called with the flag still up, so a handler that changes the code does not run
        // CodeChange again.
        if (OnChange)
            OnChange(code_);
    });
}

void TJDBCodeComboBox::NameChange(int index) {
    if (syncing_)
        return;
    Syncing(syncing_, [this, index] {
        if (index < 0)
            code_->clear();
        else if (index < codes_.size())
            code_->setText(codes_[index]);
        if (OnChange)
            OnChange(names_);
    });
}

void TJDBCodeComboBox::CodeKeyUp(QKeyEvent* event) {
    if (syncing_ || (event->key() != Qt::Key_Up && event->key() != Qt::Key_Down))
        return;
    Syncing(syncing_, [&] {
        int current = names_->currentIndex();
        // -1 means no row. From row 0, Up gives -1; with 3 names, Down from row 2 gives 3, which
        // also becomes -1. With nothing selected, Down starts at row 0 and Up stays at -1.
        int next = event->key() == Qt::Key_Up ? (current < 0 ? -1 : current - 1) : current + 1;
        if (next >= names_->count())
            next = -1;
        names_->setFocus(Qt::OtherFocusReason);
        names_->showPopup();
        // Done after the popup opens, since opening it marks the current item. This only marks a
        // row; the code changes once the user picks one, through NameChange.
        names_->view()->setCurrentIndex(names_->model()->index(next, 0));
    });
}

void TJDBCodeComboBox::SetEditWidth(int width) {
    if (width == editWidth_)
        return;
    // A width given by the caller ends the automatic one, which is 80.
    autoEditWidth_ = false;
    editWidth_ = width;
    AdjustEditWidth();
}

void TJDBCodeComboBox::SetAutoEditWidth(bool value) {
    autoEditWidth_ = value;
    if (value) {
        editWidth_ = 80;
        AdjustEditWidth();
    }
}

void TJDBCodeComboBox::SetEditReadOnly(bool value) {
    code_->setReadOnly(value);
    AdjustEditWidth();
}

void TJDBCodeComboBox::SetTabStop(bool value) {
    if (value == tabStop_)
        return;
    tabStop_ = value;
    AdjustEditWidth();
}

void TJDBCodeComboBox::SetReadOnlyCodeTabStop(bool value) {
    if (value == readOnlyCodeTabStop_)
        return;
    readOnlyCodeTabStop_ = value;
    AdjustEditWidth();
}

void TJDBCodeComboBox::SetEditColor(const QColor& color) {
    QPalette p = code_->palette();
    p.setColor(QPalette::Base, color);
    code_->setPalette(p);
}

void TJDBCodeComboBox::SetComboBoxColor(const QColor& color) {
    QPalette p = names_->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    names_->setPalette(p);
}

// Tab stops and the two parts side by side; with EditWidth 0 only the list
// shows and takes the focus.
void TJDBCodeComboBox::AdjustEditWidth() {
    // A read-only code part is skipped by Tab unless readOnlyCodeTabStop_ is set; a click can
    // still focus it.
    bool codeTakesTabs = tabStop_ && editWidth_ > 0 && (!code_->isReadOnly() || readOnlyCodeTabStop_);
    code_->setFocusPolicy(codeTakesTabs ? Qt::StrongFocus : Qt::ClickFocus);
    names_->setFocusPolicy(tabStop_ ? Qt::StrongFocus : Qt::ClickFocus);
    code_->setVisible(editWidth_ > 0);
    // Tab comes to the whole control first, and its proxy takes it: the code
    // part wherever Tab stops there, so Tab goes on from it to the list.
    bool codeTakesFocus = editWidth_ > 0 && (!code_->isReadOnly() || readOnlyCodeTabStop_);
    setFocusProxy(codeTakesFocus ? static_cast<QWidget*>(code_) : names_);
    if (codeTakesTabs)
        setTabOrder(code_, names_);
    int h = code_->sizeHint().height();
    code_->setGeometry(0, 0, editWidth_, h);
    // The resize comes back here through resizeEvent; the test ends the round once the height
    // fits.
    if (height() != h + 1)
        resize(width(), h + 1);
    // One pixel separates the parts: at width 200 and edit width 80 the list starts at 81 and is
    // 119 wide. A control narrower than the edit gives the list width 0, not a negative one.
    names_->setGeometry(editWidth_ + 1, 0, std::max(0, width() - editWidth_ - 1), height());
}

void TJDBCodeComboBox::SetFocus() {
    // The list takes the focus when the code part is read-only, hidden or disabled.
    if (!code_->isReadOnly() && code_->isVisible() && code_->isEnabled())
        code_->setFocus(Qt::OtherFocusReason);
    else if (names_->isEnabled())
        names_->setFocus(Qt::OtherFocusReason);
}

void TJDBCodeComboBox::resizeEvent(QResizeEvent* event) {
    TJDBBound<QWidget>::resizeEvent(event);
    AdjustEditWidth();
}

void TJDBCodeComboBox::changeEvent(QEvent* event) {
    TJDBBound<QWidget>::changeEvent(event);
    // The height comes from the code part's size hint, which depends on the font.
    if (event->type() == QEvent::FontChange)
        AdjustEditWidth();
}

bool TJDBCodeComboBox::HoldsFocus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == code_ || focus == names_ || isAncestorOf(focus));
}

// The parts report entering and leaving the whole control.
bool TJDBCodeComboBox::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::FocusIn:
        if (entry_.Enter() && OnEnter)
            OnEnter(this);
        break;
    case QEvent::FocusOut:
        // Qt has already moved the focus when FocusOut arrives, so going from the code to the list
        // counts as staying inside.
        if (!HoldsFocus())
            entry_.Leave(*static_cast<QFocusEvent*>(event));
        // Opening a popup takes the focus for a while but is no exit, so OnExit and the check are
        // not run for it.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && !HoldsFocus())
            DoExit();
        break;
    case QEvent::KeyRelease:
        if (watched == code_)
            CodeKeyUp(static_cast<QKeyEvent*>(event));
        break;
    default:
        break;
    }
    // Events are only watched; the parts still handle them.
    return false;
}

void TJDBCodeComboBox::ResetData() {
    Syncing(syncing_, [this] {
        int size = kernel_ ? kernel_->GetFieldSize(jdbDataField_) : 0;
        // The limit is set before the text, because QLineEdit cuts text to the limit in force and
        // the old one could be shorter. A size of 0 or less means no field limit.
        code_->setMaxLength(size > 0 ? size : 32767);
        std::string value = LoadFieldValue();
        code_->setText(Cp950ToQString(value));
        SyncCodeName();
    });
}

void TJDBCodeComboBox::RewriteData() {
    Syncing(syncing_, [this] { StoreFieldValue(GetCode()); });
}

bool TJDBCodeComboBox::CheckData() {
    std::string code = GetCode();
    // An empty code passes the list rule and is left to CheckEmpty below. The first rule that
    // fails ends the check, and OnCheckData is asked only when both pass.
    if (kernel_ && !code.empty() && MustInCodes && !IsCodeInList())
        return FinishCheck(true, "[" + FieldLabel() + "]資料錯誤, 請重新輸入.", code);
    if (kernel_ && CheckEmpty && code.empty())
        return FinishCheck(true, FormatFieldError(FieldLabel(), true, false, false), code);
    return FinishCheck(false, {}, code);
}
