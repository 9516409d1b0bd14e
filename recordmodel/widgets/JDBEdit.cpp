/*
 * Runs a line edit whose text is filtered after each change once the box has a parent. Change
 * calls OnChange, then Filter, which applies the character rules and, for user input, the byte
 * limit; a corrected text is written back under settingText_, so it does not count as typing. The
 * rules come from the setters or, through ApplyFieldFormat, from the bound field. Painting is
 * separate: an unfocused box that is not left-aligned draws its own text.
 */
#include "recordmodel/widgets/JDBEdit.h"

#include "recordmodel/widgets/JDBEditRules.h"
#include "recordmodel/widgets/JDBFieldError.h"
#include "recordmodel/widgets/JDBText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFrame>

namespace {

// The symbols of an unbound box: the default set without its second hyphen.
constexpr std::string_view kUnboundSymbols = "!@#$%^&*()_+~{}:\"|<>?-=`[];'\\,./";

TJDBTextRules RulesForField(TFieldType type) {
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return {{ceftNumber, ceftSymbol}, "-", cubNo};
    case ftFloat:
    case ftCurrency:
        return {{ceftNumber, ceftSymbol}, "-.", cubNo};
    default:
        return {};
    }
}

int ByteLength(const QString& text) { return static_cast<int>(QStringToCp950(text).size()); }

} // namespace

TJDBEdit::TJDBEdit(QWidget* parent) : TJDBBound<QLineEdit>(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    BindToParent();
}

std::string TJDBEdit::Text() const { return QStringToCp950(text()); }

void TJDBEdit::SetText(const std::string& text) {
    // Marks the change as coming from code, so the byte limit is not applied and a field value
    // longer than the limit stays whole.
    settingText_ = true;
    setText(Cp950ToQString(text));
    settingText_ = false;
    // Filter records this too, but it does not run while the box has no parent.
    acceptedText_ = this->text();
}

void TJDBEdit::SetShownText(const QString& text, int caret) {
    // The old flag is restored, not cleared, because Filter can call this while SetText still has
    // it set.
    bool was = settingText_;
    settingText_ = true;
    setText(text);
    setCursorPosition(caret);
    settingText_ = was;
}

void TJDBEdit::Change() {
    if (OnChange)
        OnChange(this);
    // Filter reads the text afresh, so a text that the OnChange handler has put in is filtered as
    // well.
    if (parentWidget())
        Filter(!settingText_);
}

void TJDBEdit::Filter(bool userEdit) {
    QString shown = text();
    // The filter counts CP950 bytes and the line edit counts UTF-16 units, so the caret is
    // converted to a byte offset and back.
    TFilteredText out = ::FilterText(QStringToCp950(shown), ByteCaret(shown, cursorPosition()), rules_);
    QString result = Cp950ToQString(out.text);
    int caret = CharCaret(result, out.caret);
    if (userEdit)
        result = FitMaxLength(result, caret);
    // Writing the text triggers Change again, nested and with userEdit false. Writing only a
    // differing text ends that recursion once the filter has nothing left to alter.
    if (result != shown)
        SetShownText(result, caret);
    acceptedText_ = text();
}

// Typed or pasted text beyond the byte limit is cut to what fits, whole
// characters only; the rest of the text stays as it was.
QString TJDBEdit::FitMaxLength(const QString& text, int& caret) const {
    int length = ByteLength(text);
    // A text over the limit passes if it is no longer than the last accepted one, so an overlong
    // field value can still be shortened by hand.
    if (maxLength_ <= 0 || length <= maxLength_ || length <= ByteLength(acceptedText_))
        return text;
    const QString& old = acceptedText_;
    // What lies between the common prefix and suffix is the inserted piece. With limit 6, ABCD
    // changed to ABXYZCD has prefix 2, suffix 2 and XYZ inserted; room is 6 - (7 - 3) = 2, so
    // ABXYCD results with the caret at 4.
    int prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix])
        ++prefix;
    int suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    // Room is negative when the kept text alone exceeds the limit; nothing is inserted then.
    int room = maxLength_ - (length - ByteLength(inserted));
    QString fitted;
    for (int i = 0; i < inserted.size(); ++i) {
        // A surrogate pair is taken as one character, since half of it could not be converted to
        // CP950.
        int units = inserted[i].isHighSurrogate() && i + 1 < inserted.size() ? 2 : 1;
        QString c = inserted.mid(i, units);
        int bytes = ByteLength(c);
        if (bytes > room)
            break;
        room -= bytes;
        fitted += c;
        i += units - 1;
    }
    caret = prefix + static_cast<int>(fitted.size());
    return text.left(prefix) + fitted + text.right(suffix);
}

void TJDBEdit::SetAutoSetFormat(bool value) {
    if (value == autoSetFormat_)
        return;
    autoSetFormat_ = value;
    if (value) {
        // Switching on drops a mask set by hand and takes the field's rules; switching off leaves
        // the present rules in force.
        checkMask_.clear();
        ApplyFieldFormat();
    }
}

void TJDBEdit::SetAlignment(Qt::Alignment alignment) {
    if (alignment == alignment_)
        return;
    alignment_ = alignment;
    update();
}

void TJDBEdit::SetCheckMask(const std::string& mask) { checkMask_ = NormalizeCheckMask(mask); }

void TJDBEdit::SetIsMoney(bool value) {
    if (value == isMoney_)
        return;
    isMoney_ = value;
    update();
}

void TJDBEdit::SetUseBig5Type(TJDBUseBig5Type value) {
    if (value == rules_.useBig5Type)
        return;
    rules_.useBig5Type = value;
    // The present text may hold characters that the new rule excludes, so it is filtered at once.
    FilterText();
}

void TJDBEdit::SetValidTextType(TJDBValidTextType value) {
    if (value == rules_.validTextType)
        return;
    rules_.validTextType = value;
    FilterText();
}

void TJDBEdit::SetValidSymbols(const std::string& value) {
    if (value == rules_.validSymbols)
        return;
    rules_.validSymbols = value;
    FilterText();
}

void TJDBEdit::SetMaxLength(int value) { maxLength_ = value; }

void TJDBEdit::SetPasswordChar(QChar c) {
    passwordChar_ = c;
    // The echo mode serves the text that QLineEdit draws; passwordChar_ itself appears only where
    // DisplayText is used.
    setEchoMode(c.isNull() ? QLineEdit::Normal : QLineEdit::Password);
}

void TJDBEdit::SetJDBDataField(const std::string& name) {
    if (name == jdbDataField_)
        return;
    jdbDataField_ = name;
    ApplyFieldAlignment();
    // The format has to precede ResetData, so that the new field's value is filtered by the new
    // field's rules.
    ApplyFieldFormat();
    ResetData();
}

void TJDBEdit::ApplyFieldAlignment() {
    if (!autoSetFormat_ || !kernel_)
        return;
    Qt::Alignment wanted = kernel_->IsFieldRightAligned(jdbDataField_) ? Qt::AlignRight : Qt::AlignLeft;
    if (wanted == alignment_)
        return;
    alignment_ = wanted;
    // A focused box is drawn by QLineEdit, which is not told of alignment_, so a repaint would
    // change nothing.
    if (!focused_)
        update();
}

void TJDBEdit::ApplyFieldFormat() {
    if (!autoSetFormat_)
        return;
    // Starts from a fresh set, so symbols and text types set by hand are replaced on each call
    // while autoSetFormat_ is on.
    TJDBTextRules rules;
    // A kernel that is still loading is treated like none; the field's own limit and rules need a
    // later call.
    if (!kernel_ || kernel_->IsLoading()) {
        maxLength_ = 0;
        rules.validSymbols = kUnboundSymbols;
        alignment_ = Qt::AlignLeft;
    } else {
        maxLength_ = kernel_->GetFieldSize(jdbDataField_);
        rules = RulesForField(kernel_->GetFieldType(jdbDataField_));
        alignment_ = kernel_->IsFieldRightAligned(jdbDataField_) ? Qt::AlignRight : Qt::AlignLeft;
    }
    if (!(rules == rules_)) {
        rules_ = rules;
        FilterText();
    }
    if (!focused_)
        update();
}

void TJDBEdit::ResetData() { SetText(LoadFieldValue()); }

void TJDBEdit::RewriteData() { StoreFieldValue(Text()); }

bool TJDBEdit::CheckData() {
    std::string text = Text();
    if (!kernel_)
        return FinishCheck(false, {}, text);
    auto formatError = [this] { return FormatFieldError(FieldLabel(), false, true, false); };
    if (CheckEmpty && IsBlankText(text))
        return FinishCheck(true, FormatFieldError(FieldLabel(), true, false, false), text);
    // An empty text would fail the conversion, so it is left out here and judged by CheckEmpty
    // above.
    if (!text.empty() && !ConvertsForFieldType(text, kernel_->GetFieldType(jdbDataField_)))
        return FinishCheck(true, formatError(), text);
    // A money box keeps a text that is no amount (see BeforeCheckOnLeaving).
    if (isMoney_ && !text.empty() && !NormalizeMoneyText(text))
        return FinishCheck(true, formatError(), text);
    // An empty text never matches, so a mask asks for a value even with CheckEmpty off.
    if (!checkMask_.empty() && !MatchesCheckMask(text, checkMask_, rules_.validSymbols))
        return FinishCheck(true, formatError(), text);
    return FinishCheck(false, {}, text);
}

void TJDBEdit::QueryData() {
    if (!kernel_)
        return;
    std::string value = Text();
    bool isQueryKey = true;
    // A handler takes the place of the numeric treatment; if isQueryKey ends up false, no
    // criterion is added.
    if (OnQueryData)
        OnQueryData(this, value, isQueryKey);
    else if (IsNumericFieldType(kernel_->GetFieldType(jdbDataField_)))
        value = NumericQueryValue(value);
    if (isQueryKey)
        kernel_->AddQueryCriterion(jdbDataField_, value);
}

// Leaving a money box writes the amount in its plain form; an empty box
// becomes "0". A text that is no amount stays, so that its check reports it
// instead of the input turning into 0.
void TJDBEdit::BeforeCheckOnLeaving() {
    if (!isMoney_)
        return;
    if (auto plain = NormalizeMoneyText(Text()); plain && *plain != Text())
        SetText(*plain);
}

void TJDBEdit::focusInEvent(QFocusEvent* event) {
    focused_ = true;
    update();
    TJDBBound<QLineEdit>::focusInEvent(event);
}

void TJDBEdit::focusOutEvent(QFocusEvent* event) {
    TJDBBound<QLineEdit>::focusOutEvent(event);
    // Cleared before update, so that the repaint chooses the unfocused look.
    focused_ = false;
    update();
}

void TJDBEdit::keyPressEvent(QKeyEvent* event) {
    bool swallow = false;
    if (OnKeyPress)
        OnKeyPress(this, event, swallow);
    if (!swallow)
        TJDBBound<QLineEdit>::keyPressEvent(event);
}

// Left-aligned text is left to QLineEdit even without focus, so a money box shows its separators
// only with another alignment.
bool TJDBEdit::PaintsItself() const { return !focused_ && !(alignment_ & Qt::AlignLeft); }

QString TJDBEdit::DisplayText() const {
    std::string text = Text();
    // Tested before the money form, so a masked amount is not revealed. One sign stands for each
    // byte, two for a double-byte character.
    if (!passwordChar_.isNull())
        return QString(static_cast<int>(text.size()), passwordChar_);
    if (isMoney_ && PaintsItself())
        return Cp950ToQString(FormatMoneyDisplay(text));
    return this->text();
}

void TJDBEdit::paintEvent(QPaintEvent* event) {
    if (!PaintsItself()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The style draws the frame first; the text then goes on top, placed by alignment_, which
    // takes effect only in this branch.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(2, 0, -2, 0);
    QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, QPalette::Text));
    painter.setClipRect(area);
    painter.drawText(area, static_cast<int>(alignment_ | Qt::AlignVCenter), DisplayText());
}
