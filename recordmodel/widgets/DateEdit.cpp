/*
 * Edits a date in three child line edits inside one frame, with the separators painted in the gaps
 * between them. The values live only in the members' texts: setters write them, getters parse
 * them, and text changes are passed on to the owner's OnChange. AdjustLayout decides which members
 * show, where they sit and which can take the focus; paintEvent reads its positions from that
 * geometry, so a change of items, format or font has to go through it. The members report their
 * focus moves, which the owner folds into one enter and one exit for the whole control.
 */
#include "recordmodel/widgets/DateEdit.h"

#include "helpers/ZVRLib.h"
#include "recordmodel/widgets/JDBEditRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <cstdio>

namespace {

// Both tables are indexed by TUseDateItem, so their order must follow the enum.
constexpr int kMaxLength[] = {3, 2, 2};
const char* const kDigitTexts[] = {" 888", " 88", " 88"};

// Digits with an optional sign; -1 for anything else.
int ReadNumber(std::string_view text) { return ReadInt32(text).value_or(-1); }

// Checks each part alone: day 31 passes whatever the month, and only IsValidDate looks at the
// three together.
bool InRange(TUseDateItem kind, int value) {
    switch (kind) {
    case udiYear:
        return value > 0;
    case udiMonth:
        return value >= 1 && value <= 12;
    case udiDay:
        return value >= 1 && value <= 31;
    }
    return false;
}

} // namespace

std::string FormatDateText(int year, int month, int day) {
    auto part = [](int v) { return v < 0 ? 0 : v; };
    char text[40];
    // The precision is a minimum number of digits: 98, 5, 7 gives "0980507". A year above 999
    // widens the text to eight characters and shifts the positions that SetDateText reads.
    std::snprintf(text, sizeof text, "%.03d%.02d%.02d", part(year), part(month), part(day));
    return text;
}

// --- TDateMemberEdit ---

TDateMemberEdit::TDateMemberEdit(TCustomDateEdit* owner, TUseDateItem kind)
    : QLineEdit(owner), owner_(owner), kind_(kind) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFrame(false);
    // Typing and pasting keep to the part's digits; code may set more (a
    // four-digit year), which QLineEdit's own limit would cut.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,%1}").arg(kMaxLength[kind])), this));
    setAlignment(Qt::AlignRight);
    // The lambda tests owner_ because DetachOwner runs in the owner's destructor, before its
    // QObject base drops this connection.
    connect(this, &QLineEdit::textChanged, owner_, [this] {
        if (owner_ && owner_->OnChange)
            owner_->OnChange(owner_);
    });
}

int TDateMemberEdit::Value() const { return ReadNumber(text().toStdString()); }

void TDateMemberEdit::SetValue(int value) {
    // A value out of range empties the part, so SetValue(0) or a month of 13 clears it.
    QString shown = InRange(kind_, value) ? QString::number(value) : QString();
    // setText moves the cursor to the end and clears the undo history, so an equal text is left
    // alone.
    if (shown != text())
        setText(shown);
}

void TDateMemberEdit::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    // Keys without text, such as the arrows, and control characters such as backspace pass this
    // test. A refused character does not reach OnKeyPress either.
    if (!typed.isEmpty() && typed[0] >= ' ' && !(typed[0] >= '0' && typed[0] <= '9'))
        return;
    bool swallow = false;
    if (owner_->OnKeyPress)
        owner_->OnKeyPress(this, event, swallow);
    if (!swallow)
        QLineEdit::keyPressEvent(event);
}

void TDateMemberEdit::focusInEvent(QFocusEvent* event) {
    setAlignment(Qt::AlignLeft);
    QLineEdit::focusInEvent(event);
    if (owner_)
        owner_->MemberFocusIn();
}

void TDateMemberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // The part is normalised before the owner hears of the focus loss, so ExitControl reads the
    // final text.
    Normalise();
    setAlignment(Qt::AlignRight);
    if (owner_)
        owner_->MemberFocusOut();
}

void TDateMemberEdit::Normalise() {
    int value = Value();
    // Leaving the field is looser than SetValue for a year of 0, which stays, and stricter above
    // 999: a year of 2009 set by code is emptied here.
    bool keep = kind_ == udiYear ? value >= 0 && value < 1000 : InRange(kind_, value);
    QString plain = keep ? QString::number(value) : QString();
    if (plain != text())
        setText(plain);
}

// --- TCustomDateEdit ---

TCustomDateEdit::~TCustomDateEdit() {
    for (TDateMemberEdit* member : members_)
        if (member)
            member->DetachOwner();
}

TCustomDateEdit::TCustomDateEdit(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    for (TUseDateItem kind : {udiYear, udiMonth, udiDay})
        members_[kind] = new TDateMemberEdit(this, kind);
    AdjustLayout();
}

int TCustomDateEdit::DateYear() const { return members_[udiYear]->Value(); }
void TCustomDateEdit::SetDateYear(int value) { members_[udiYear]->SetValue(value); }
int TCustomDateEdit::DateMonth() const { return members_[udiMonth]->Value(); }
void TCustomDateEdit::SetDateMonth(int value) { members_[udiMonth]->SetValue(value); }
int TCustomDateEdit::DateDay() const { return members_[udiDay]->Value(); }
void TCustomDateEdit::SetDateDay(int value) { members_[udiDay]->SetValue(value); }

std::string TCustomDateEdit::GetDateText() const {
    return FormatDateText(DateYear(), DateMonth(), DateDay());
}

void TCustomDateEdit::SetDateText(const std::string& text) {
    auto piece = [&text](size_t from, size_t length) {
        // A piece that starts past the end reads as -1, so "09805" sets the year and month and
        // empties the day.
        return from < text.size() ? ReadNumber(std::string_view(text).substr(from, length)) : -1;
    };
    // Each setter that changes its text fires OnChange at once, so a handler can run up to three
    // times and see a half-updated date.
    SetDateYear(piece(0, 3));
    SetDateMonth(piece(3, 2));
    SetDateDay(piece(5, 2));
}

bool TCustomDateEdit::IsValidDate() const { return IsValidYMD(DateYear() + 1911, DateMonth(), DateDay()); }

void TCustomDateEdit::SetUseDateItem(TUseDateItems items) {
    useDateItem_ = items;
    AdjustLayout();
}

void TCustomDateEdit::SetFormatType(TDateFormatType type) {
    formatType_ = type;
    AdjustLayout();
}

void TCustomDateEdit::SetAutoSize(bool value) {
    autoSize_ = value;
    AdjustLayout();
}

void TCustomDateEdit::SetReadOnly(bool value) {
    for (auto* member : members_)
        member->setReadOnly(value);
}

void TCustomDateEdit::SetFocus() {
    // Unused parts are skipped because AdjustLayout gave them Qt::NoFocus.
    for (auto* member : members_)
        if ((member->focusPolicy() & Qt::TabFocus) && member->isEnabled()) {
            member->setFocus(Qt::OtherFocusReason);
            return;
        }
}

QString TCustomDateEdit::Separator(TUseDateItem kind) const {
    // Used by the symbol style alone: a slash stands only before a later used part, so year and
    // month give one slash. In the dstROC style each used part carries its own unit, the last one
    // included.
    bool later = kind == udiYear ? useDateItem_.Has(udiMonth) || useDateItem_.Has(udiDay)
                                 : kind == udiMonth && useDateItem_.Has(udiDay);
    switch (formatType_) {
    case dstROC:
        return kind == udiYear    ? QStringLiteral("年")
               : kind == udiMonth ? QStringLiteral("月")
                                  : QStringLiteral("日");
    case dstSymbol:
        return later ? QStringLiteral("/") : QString();
    case dstNumber:
        return {};
    }
    return {};
}

void TCustomDateEdit::AdjustLayout() {
    QFontMetrics metrics(font());
    int frame = frameWidth();
    int x = frame + 1, height = metrics.height();
    // Cleared first so that the loop can hand the role to the first used part; focus given to the
    // frame then lands there.
    setFocusProxy(nullptr);
    for (TUseDateItem kind : {udiYear, udiMonth, udiDay}) {
        TDateMemberEdit* member = members_[kind];
        bool used = useDateItem_.Has(kind);
        member->setFocusPolicy(used ? Qt::StrongFocus : Qt::NoFocus);
        member->setVisible(used);
        if (!used) {
            member->setGeometry(x, frame + 1, 0, height);
            continue;
        }
        if (!focusProxy())
            setFocusProxy(member);
        // The sample text, with its leading blank, sets the width in the current font. Typed
        // digits do not change it.
        int width = metrics.horizontalAdvance(kDigitTexts[kind]);
        member->setGeometry(x, frame + 1, width, height);
        // Leaves a gap exactly as wide as the separator that paintEvent draws there.
        x += width + metrics.horizontalAdvance(Separator(kind));
    }
    if (autoSize_)
        resize(x + frame + 3, height + 2 * frame + 4);
    // The separators may have changed even where no size did.
    update();
}

void TCustomDateEdit::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    for (TUseDateItem kind : {udiYear, udiMonth, udiDay}) {
        if (!useDateItem_.Has(kind))
            continue;
        QRect member = members_[kind]->geometry();
        // The area is as wide as the whole control, so the separator is not cut at a tight right
        // edge.
        QRect area(member.right() + 1, member.top(), width(), member.height());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, Separator(kind));
    }
}

void TCustomDateEdit::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The member widths and gaps are measured in the font, so they are stale after a font change.
    if (event->type() == QEvent::FontChange)
        AdjustLayout();
}

void TCustomDateEdit::MemberFocusIn() {
    // A move from one part to another finds the flag still set, so EnterControl does not run
    // again.
    if (hadFocus_)
        return;
    hadFocus_ = true;
    EnterControl();
}

void TCustomDateEdit::MemberFocusOut() {
    // Qt has already switched focusWidget() when the focus-out arrives, so this is the receiver.
    // If it is null, as when the window is deactivated, the control counts as left.
    QWidget* receiving = QApplication::focusWidget();
    if (receiving && isAncestorOf(receiving))
        return;
    hadFocus_ = false;
    ExitControl();
}
