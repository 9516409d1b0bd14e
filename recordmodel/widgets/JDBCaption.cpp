/*
 * Keeps a framed label beside or above a bound control. The link runs both ways: the caption holds
 * the control in a QPointer and the control holds the caption, so whichever side goes first must
 * clear the other's link. The control calls the Update methods when its own state changes, while
 * the setters here refresh what they affect. Text size comes before position, because the place is
 * worked out from the caption's own width and height.
 */
#include "recordmodel/widgets/JDBCaption.h"

#include "recordmodel/widgets/JDBKernel.h"

#include <QPainter>

namespace {

// A cast across from the widget to the interface; null when the widget is no bound control.
IJDBBoundControl* Bound(QWidget* w) { return dynamic_cast<IJDBBoundControl*>(w); }

void RefuseFollowControl() {
    JDBMessageDlg(MessageKindError,
                  "FollowControl型別必須為TJDBLabel, TJDBEdit, TJDBMaskEdit,TJDBCheckBox, TJDBRadioButton, "
                  "TJDBComboBox, TJDBCodeComboBox, TJDBMemo 或 TJDBDateEdit 的其中之一.",
                  ButtonBit(mbOK));
}

} // namespace

TJDBCaption::TJDBCaption(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAutoFillBackground(false);
}

TJDBCaption::~TJDBCaption() {
    // The control keeps a plain pointer to its caption, which would dangle if it were not cleared
    // here.
    if (followControl_)
        if (auto* bound = Bound(followControl_))
            bound->SetCaptionLink(nullptr);
}

void TJDBCaption::SetFollowControl(QWidget* control) {
    if (control == followControl_)
        return;
    if (followControl_)
        Bound(followControl_)->SetCaptionLink(nullptr);
    // Cleared before the new control is tested, so a null or refused control leaves the caption
    // detached.
    followControl_ = nullptr;
    if (!control)
        return;
    IJDBBoundControl* bound = Bound(control);
    if (!bound) {
        RefuseFollowControl();
        return;
    }
    // A control has one caption at a time; the former one lets go before this one takes the link.
    if (TJDBCaption* other = bound->GetCaptionLink())
        other->SetFollowControl(nullptr);
    followControl_ = control;
    // The position is taken from the control's geometry, which is relative to its parent, so both
    // need the same parent. Qt hides a widget on setParent; UpdateVisible below sets its
    // visibility anew.
    if (parentWidget() != control->parentWidget())
        setParent(control->parentWidget());
    bound->SetCaptionLink(this);
    UpdateCaption();
    UpdateVisible();
    UpdatePosition();
    UpdateEnabled();
}

void TJDBCaption::FollowControlGone() { followControl_ = nullptr; }

void TJDBCaption::SetCaptionLayout(TCaptionLayout layout) {
    captionLayout_ = layout;
    UpdatePosition();
}

void TJDBCaption::SetSpaceWidth(int width) {
    if (width == spaceWidth_)
        return;
    spaceWidth_ = width;
    UpdatePosition();
}

void TJDBCaption::SetAutoSetCaption(bool value) {
    autoSetCaption_ = value;
    UpdateCaption();
}

void TJDBCaption::SetCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    UpdateCaption();
}

void TJDBCaption::SetBevelInner(TBevelCut cut) {
    bevelInner_ = cut;
    UpdateMargins();
}

void TJDBCaption::SetBevelOuter(TBevelCut cut) {
    bevelOuter_ = cut;
    UpdateMargins();
}

void TJDBCaption::SetBevelWidth(int width) {
    bevelWidth_ = width;
    UpdateMargins();
}

void TJDBCaption::SetBorderWidth(int width) {
    borderWidth_ = width;
    UpdateMargins();
}

void TJDBCaption::SetBorderColor(const QColor& color) {
    borderColor_ = color;
    update();
}

// The text is drawn inside the frames.
void TJDBCaption::UpdateMargins() {
    // With both bevels on, a bevel width of 1 and a border of 2, the margin is 1 + 2 + 1 = 4
    // pixels on each side.
    int m =
        (bevelInner_ != bvNone ? bevelWidth_ : 0) + borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0);
    setContentsMargins(m, m, m, m);
    adjustSize();
    update();
}

void TJDBCaption::UpdateCaption() { ShowText(autoSetCaption_ ? GetAutoCaption() : caption_); }

void TJDBCaption::ShowText(const QString& text) {
    if (text == this->text())
        return;
    setText(text);
    adjustSize();
}

QString TJDBCaption::GetAutoCaption() const {
    QString text;
    if (Present()) {
        // The field's label needs a kernel; without one the control's object name and a colon
        // stand in. An empty result becomes "Untitled:".
        if (TJDBKernel* kernel = FindKernel(followControl_))
            text = QString::fromStdString(
                kernel->GetFieldDisplayLabel(Bound(followControl_)->GetJDBDataField()));
        else
            text = followControl_->objectName() + ":";
    }
    return text.isEmpty() ? QStringLiteral("Untitled:") : text;
}

void TJDBCaption::UpdatePosition() {
    if (!Present())
        return;
    // For a control at (100, 50), 24 high, a 60 x 16 caption and a space of 6, the left layout
    // gives x = 100 - 60 - 6 = 34 and y = 50 + 12 - 8 = 54. The top layout gives x = 100 and y =
    // 50 - 16 - 6 = 28.
    QRect f = followControl_->geometry();
    int left, top;
    if (captionLayout_ == clCaptionTop) {
        left = f.left();
        top = f.top() - height() - spaceWidth_;
    } else {
        left = f.left() - width() - spaceWidth_;
        top = f.top() + f.height() / 2 - height() / 2;
    }
    if (left != x() || top != y())
        move(left, top);
}

void TJDBCaption::UpdateVisible() { setVisible(Present() && OwnVisible(followControl_)); }

void TJDBCaption::UpdateEnabled() { setEnabled(Present() && OwnEnabled(followControl_)); }

void TJDBCaption::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    // Each frame shrinks this rectangle as it is drawn, so the next one lies within it.
    QRect rect = this->rect();
    if (bevelInner_ != bvNone)
        DrawBevel(painter, rect, bevelInner_);
    for (int i = 0; i < borderWidth_; ++i) {
        painter.setPen(borderColor_);
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen paints one pixel beyond the given width and height, hence the -1 to stay
        // inside.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    }
    if (bevelOuter_ != bvNone)
        DrawBevel(painter, rect, bevelOuter_);
}

void TJDBCaption::DrawBevel(QPainter& painter, QRect& rect, TBevelCut cut) const {
    QColor shadow = palette().color(QPalette::Dark), light = palette().color(QPalette::Light);
    // A lowered cut is dark at the top left and light at the bottom right; other cuts get the
    // reverse.
    QColor topLeft = cut == bvLowered ? shadow : light, bottomRight = cut == bvLowered ? light : shadow;
    for (int i = 0; i < bevelWidth_; ++i) {
        painter.setPen(topLeft);
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
}
