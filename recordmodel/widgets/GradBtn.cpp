/*
 * Draws a push button entirely by hand and turns mouse, keyboard and accelerator input into one
 * kind of click. Input handlers change the look through PressLook and ReleaseLook, and a click on
 * any route ends in Click, which emits clicked() and may close the dialog the button stands on.
 * buttonUp_ is the state shared by input and painting: it picks the frame colours and shifts the
 * caption, and the two gradient colours are exchanged along with it. paintEvent builds the picture
 * in an image, layer by layer: gradient, frame, caption with glyph, focus rectangle.
 * QAbstractButton's own mouse and key handling is bypassed, so it adds no clicks of its own.
 */
#include "recordmodel/widgets/GradBtn.h"

#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Colors.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QShortcutEvent>

#include <array>
#include <cmath>

namespace {

// Step i of n between two colours, per channel, truncated.
// The pale grey a colour of a disabled button's gradient becomes.
QColor Faded(const QColor& color) {
    // Two thirds of the way from the colour's grey to white: black (grey 0) becomes 170 and white
    // stays 255, so the result lies between 170 and 255.
    const int grey = qGray(color.rgb());
    const int pale = grey + (255 - grey) * 2 / 3;
    return QColor(pale, pale, pale);
}

// Step 0 gives the first colour and step n the second; n must not be 0. From 0 to 255 with n = 40,
// step 1 gives 255 / 40 = 6. Downwards, from 255 to 0, the same step gives 255 - 6 = 249, as the
// division cuts towards zero.
QColor GradientStep(const QColor& from, const QColor& to, int i, int n) {
    auto channel = [&](int a, int b) {
        return static_cast<int>((a + static_cast<int64_t>(i) * (b - a) / n) & 0xFF);
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// Fills the rectangle from (left, top) to (right, bottom), the right and
// bottom edges excluded.
void Fill(QPainter& painter, int left, int top, int right, int bottom, const QColor& color) {
    // Gradients with more steps than pixels produce empty bands, which are skipped here.
    if (right > left && bottom > top)
        painter.fillRect(QRect(left, top, right - left, bottom - top), color);
}

// Paints pairs of one-pixel lines from both ends towards the middle, so the first colour lies at
// the edges and the second in the centre. `along` is the length the gradient runs over, `across`
// the length of its lines; `rows` chooses horizontal lines.
void PaintCentred(QPainter& painter, int across, int along, bool rows, const QColor& from, const QColor& to) {
    int half = along / 2;
    // GradientStep divides by half, so a length under 2 has to stop here.
    if (half == 0)
        return;
    for (int i = 0; i <= half; ++i) {
        QColor color = GradientStep(from, to, i, half);
        if (rows) {
            Fill(painter, 0, i, across, i + 1, color);
            Fill(painter, 0, along - i - 1, across, along - i, color);
        } else {
            Fill(painter, i, 0, i + 1, across, color);
            Fill(painter, along - i - 1, 0, along - i, across, color);
        }
    }
}

// "&Yes && no" gives "Yes & no". A lone '&' at the very end marks nothing and stays in the text.
QString WithoutAccelerators(const QString& caption) {
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i; // "&x" gives "x", "&&" gives "&"
        }
        out += caption[i];
    }
    return out;
}

// A mark of the glyph pictures, drawn on a square of `size` pixels.
void DrawGlyph(QPainter& p, TBitBtnKind kind, int size) {
    const QColor green(0, 128, 0), red(192, 0, 0), blue(0, 0, 160);
    auto pen = [&](const QColor& color, qreal width) {
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
    };
    // Shapes are given as fractions of the side, so they scale with the glyph; the pen widths are
    // fixed in pixels.
    qreal s = size;
    auto check = [&](qreal dx) {
        QPainterPath path;
        path.moveTo(s * 0.15 + dx, s * 0.55);
        path.lineTo(s * 0.4 + dx, s * 0.8);
        path.lineTo(s * 0.85 + dx, s * 0.2);
        p.drawPath(path);
    };
    switch (kind) {
    case bkOK:
    case bkYes:
        pen(green, 2.5);
        check(0);
        break;
    case bkAll:
        pen(green, 2);
        // Two ticks, shifted 12% of the side to the left and to the right; at 19 pixels they stand
        // about 4.6 pixels apart.
        check(-s * 0.12);
        check(s * 0.12);
        break;
    case bkCancel:
        pen(red, 2.5);
        p.drawLine(QPointF(s * 0.2, s * 0.2), QPointF(s * 0.8, s * 0.8));
        p.drawLine(QPointF(s * 0.8, s * 0.2), QPointF(s * 0.2, s * 0.8));
        break;
    case bkNo:
        pen(red, 2);
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.drawLine(QPointF(s * 0.28, s * 0.72), QPointF(s * 0.72, s * 0.28));
        break;
    case bkAbort:
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        pen(Qt::white, 2);
        p.drawLine(QPointF(s * 0.35, s * 0.35), QPointF(s * 0.65, s * 0.65));
        p.drawLine(QPointF(s * 0.65, s * 0.35), QPointF(s * 0.35, s * 0.65));
        break;
    case bkHelp: {
        QFont font = p.font();
        font.setPixelSize(size);
        font.setBold(true);
        p.setFont(font);
        p.setPen(blue);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case bkClose:
        p.setPen(QPen(QColor(96, 48, 0), 1));
        p.setBrush(QColor(160, 96, 32));
        p.drawRect(QRectF(s * 0.25, s * 0.1, s * 0.5, s * 0.8));
        p.setBrush(Qt::yellow);
        p.drawEllipse(QRectF(s * 0.58, s * 0.48, s * 0.1, s * 0.1));
        break;
    case bkRetry:
        pen(green, 2);
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The
        // arc starts at 30 degrees and runs over 280, and the two lines after it form an arrowhead
        // at its starting end.
        p.drawArc(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6), 30 * 16, 280 * 16);
        p.drawLine(QPointF(s * 0.75, s * 0.15), QPointF(s * 0.77, s * 0.37));
        p.drawLine(QPointF(s * 0.77, s * 0.37), QPointF(s * 0.55, s * 0.35));
        break;
    case bkIgnore:
        pen(blue, 2);
        p.drawLine(QPointF(s * 0.15, s * 0.5), QPointF(s * 0.85, s * 0.5));
        p.drawLine(QPointF(s * 0.6, s * 0.25), QPointF(s * 0.85, s * 0.5));
        p.drawLine(QPointF(s * 0.6, s * 0.75), QPointF(s * 0.85, s * 0.5));
        break;
    case bkCustom:
        break;
    }
}

} // namespace

// The double tick gets a picture one pixel larger than the others. bkCustom has no mark and yields
// a fully transparent picture.
QPixmap StandardGlyph(TBitBtnKind kind) {
    const int size = kind == bkAll ? 19 : 18;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    DrawGlyph(painter, kind, size);
    // The painter must let go of the image before it is converted.
    painter.end();
    return QPixmap::fromImage(image);
}

TGradBtn::TGradBtn(QWidget* parent)
    : QAbstractButton(parent), disabledColor_(ColorFromTColor(clGrayText)),
      btnHiliteClr_(ColorFromTColor(0x80FFFF)), btnShadowClr_(ColorFromTColor(0x0000FF)),
      txtHiliteClr_(ColorFromTColor(clBtnHighlight)), txtShadowClr_(ColorFromTColor(clBtnShadow)),
      beginColor_(ColorFromTColor(0x4080FF)), endColor_(ColorFromTColor(0x80FFFF)),
      fontColor_(ColorFromTColor(clBlack)) {
    resize(75, 25);
    setFont(ProgramFont(QStringLiteral("新細明體"), 12));
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers the whole widget with an opaque image, so Qt need not clear the background
    // first, which would flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

// The limit follows the size at the time of the call: at 75 x 25 it is min(32, 7) = 7. A larger
// value is ignored without notice and the old one stays, so size the button before setting a wide
// frame. Shrinking the button later does not check the frame again.
void TGradBtn::SetBtnFrameSize(int size) {
    if (size == btnFrameSize_ || size > width() / 2 - 5 || size > height() / 2 - 5)
        return;
    btnFrameSize_ = size;
    update();
}

// Replaces a picture given earlier through SetPicture, also when the new kind is bkCustom. To show
// an own picture on a standard kind, set the kind first and the picture after it; setting the same
// kind again then leaves that picture alone.
void TGradBtn::SetKind(TBitBtnKind kind) {
    if (kind == kind_)
        return;
    kind_ = kind;
    if (kind == bkCustom) {
        picture_ = QPixmap();
    } else {
        QPixmap glyph = StandardGlyph(kind);
        // Drops the last pixel column: an 18 x 18 glyph is kept 17 wide and 18 high.
        picture_ = glyph.copy(0, 0, glyph.height() - 1, glyph.height());
    }
    update();
}

void TGradBtn::SetPicture(const QPixmap& picture) {
    if (picture.isNull()) {
        picture_ = QPixmap();
        update();
        return;
    }
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    // A picture with its own alpha channel keeps it; the colour key serves opaque pictures. Pixels
    // of that colour inside the drawing become transparent too.
    if (!picture.hasAlphaChannel()) {
        // As a transparent bitmap: the colour of the bottom-left pixel is the background.
        QRgb background = image.pixel(0, image.height() - 1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == background)
                    image.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    // The height sets the side of the square: a 32 x 16 strip keeps its left 16 x 16 part. A
    // picture narrower than it is high is filled up with transparent pixels on the right.
    picture_ = QPixmap::fromImage(image.copy(0, 0, image.height(), image.height()));
    update();
}

QString TGradBtn::DisplayText() const { return WithoutAccelerators(text()); }

// Swaps the stored colours themselves, so BeginColor() returns the other colour while the button
// is pressed. PressLook and ReleaseLook must call it in pairs, which their tests of buttonUp_
// ensure; swapColors_ has to be the same at both calls for the second to undo the first.
void TGradBtn::ExchangeColors() {
    if (swapColors_)
        std::swap(beginColor_, endColor_);
}

void TGradBtn::PressLook() {
    if (!buttonUp_)
        return;
    buttonUp_ = false;
    setFocus(Qt::MouseFocusReason);
    ExchangeColors();
    // repaint() draws at once, where update() would wait for the event loop.
    repaint();
}

void TGradBtn::ReleaseLook() {
    // Click has already restored the look and left this mark, so the call that follows the click
    // just clears it.
    if (justClicked_) {
        justClicked_ = false;
        return;
    }
    if (buttonUp_)
        return;
    ExchangeColors();
    buttonUp_ = true;
    repaint();
}

// The order matters: released look first, then the dialog's result, then the handlers, then
// closing. inClick_ covers the time in which handlers run, including an event loop they may start,
// and a click arriving then returns at once.
void TGradBtn::Click() {
    if (inClick_)
        return;
    // A handler may delete the button or its dialog; both are watched through QPointer, and no
    // member is touched after emit until self has been checked.
    QPointer<TGradBtn> self(this);
    inClick_ = true;
    if (!buttonUp_) {
        justClicked_ = true;
        ExchangeColors();
        buttonUp_ = true;
    }
    repaint(); // the released button is on the screen before the click's work starts
    QPointer<QDialog> dialog = qobject_cast<QDialog*>(window());
    // Set before the handlers run, so that they can still change it: with a ModalResult of 1, a
    // handler that sets 2 closes the dialog with 2.
    if (modalResult_ > 0 && dialog)
        dialog->setResult(modalResult_);
    emit clicked();
    if (!self)
        return;
    inClick_ = false;
    // A handler that has already closed the dialog leaves it hidden, so done() is not called a
    // second time.
    if (modalResult_ > 0 && dialog && dialog->isVisible() && dialog->result() > 0)
        dialog->done(dialog->result());
}

// Returns the upper-case character after the first single '&'. A "&&" pair is stepped over as a
// whole, so "A && &B" gives 'B'. Without a mark the result is a null QChar, which matches no
// letter or digit.
QChar TGradBtn::Mnemonic() const {
    const QString caption = text();
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return caption[i + 1].toUpper();
        ++i;
    }
    return {};
}

// A bare letter typed while a gradient button has the focus clicks the
// button of the window whose accelerator it is, as in the system's dialogs.
bool TGradBtn::ClickSiblingByMnemonic(const QString& key) {
    if (key.size() != 1 || !key[0].isLetterOrNumber())
        return false;
    QChar letter = key[0].toUpper();
    // The search covers the whole window and includes this button. The first visible, enabled
    // match wins.
    for (TGradBtn* button : window()->findChildren<TGradBtn*>()) {
        if (button->isVisible() && button->isEnabled() && button->Mnemonic() == letter) {
            button->Click();
            // Returns straight after the click: its handlers may have deleted buttons that are
            // still in the list.
            return true;
        }
    }
    return false;
}

void TGradBtn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // QWidget's handler ignores the event, so presses of other mouse buttons go on to the
        // parent.
        QWidget::mousePressEvent(event);
        return;
    }
    ownDoubleClick_.NotePress(*event);
    leftHeld_ = true;
    pointerInside_ = true;
    PressLook();
    event->accept();
}

void TGradBtn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !leftHeld_) {
        event->accept();
        return;
    }
    // Cleared before the click, so that handlers running an event loop do not find a press still
    // in progress.
    leftHeld_ = false;
    QPointer<TGradBtn> self(this);
    // A release outside is no click; the look has then normally been restored by mouseMoveEvent.
    if (rect().contains(event->position().toPoint()))
        Click();
    if (self)
        ReleaseLook();
    event->accept();
}

void TGradBtn::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of the button's own double click is no second click;
    // one whose first press fell elsewhere is this button's first press.
    if (event->button() == Qt::LeftButton && !ownDoubleClick_.PairsWithOwnPress(*event)) {
        mousePressEvent(event);
        return;
    }
    // leftHeld_ stays false here, so the release that follows is swallowed as well.
    event->accept();
}

// Qt sends moves to the pressed widget even when the pointer is outside it. While the button is
// held, crossing its edge switches the look and emits the enter and leave signals from here;
// enterEvent and leaveEvent stay silent meanwhile, so a crossing is not reported twice.
void TGradBtn::mouseMoveEvent(QMouseEvent* event) {
    if (!leftHeld_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    bool inside = rect().contains(event->position().toPoint());
    if (inside == pointerInside_)
        return;
    pointerInside_ = inside;
    if (inside) {
        PressLook();
        emit MouseEntered();
    } else {
        ReleaseLook();
        emit MouseLeft();
    }
}

void TGradBtn::enterEvent(QEnterEvent* event) {
    if (!leftHeld_)
        emit MouseEntered();
    QAbstractButton::enterEvent(event);
}

void TGradBtn::leaveEvent(QEvent* event) {
    if (!leftHeld_)
        emit MouseLeft();
    QAbstractButton::leaveEvent(event);
}

void TGradBtn::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextChild();
        event->accept();
        return;
    case Qt::Key_Space:
        // Holding Space down repeats the key; just the first press clicks, and the repeats are
        // accepted without effect.
        if (!event->isAutoRepeat())
            Click();
        event->accept();
        return;
    default:
        break;
    }
    // Shift is allowed because the letter is compared in upper case. With Ctrl or Alt held, the
    // key is left to others.
    if ((event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier &&
        ClickSiblingByMnemonic(event->text())) {
        event->accept();
        return;
    }
    // Unhandled keys, such as Escape, pass to the parent through QWidget's handler.
    QWidget::keyPressEvent(event);
}

// QAbstractButton would treat the release of Space as part of a click of its own; Space has
// already clicked on the press.
void TGradBtn::keyReleaseEvent(QKeyEvent* event) { QWidget::keyReleaseEvent(event); }

void TGradBtn::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TGradBtn::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void TGradBtn::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

bool TGradBtn::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // When several widgets share the accelerator, the button just takes the focus. A disabled
        // button does nothing, but the event still counts as handled.
        if (shortcut->isAmbiguous())
            setFocus(Qt::ShortcutFocusReason);
        else if (isEnabled())
            Click();
        return true;
    }
    return QAbstractButton::event(event);
}

void TGradBtn::paintEvent(QPaintEvent*) {
    const int w = width(), h = height();
    const qreal ratio = devicePixelRatioF();
    // The image holds device pixels while painting uses logical ones: at a ratio of 2, a 75 x 25
    // button gets a 150 x 50 image and its coordinates stay the same.
    QImage buffer(QSize(w, h) * ratio, QImage::Format_RGB32);
    buffer.setDevicePixelRatio(ratio);
    QPainter painter(&buffer);
    painter.setFont(font());
    PaintGradient(painter, w, h);
    PaintFrame(painter, w, h);
    PaintCaption(painter, w, h);
    if (showFocus_ && hasFocus()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // Leaves two pixels free on every side: at a width of 75 the outline runs from column 2 to
        // column 72.
        painter.drawRect(QRect(2, 2, w - 5, h - 5));
    }
    painter.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void TGradBtn::PaintGradient(QPainter& painter, int w, int h) const {
    // A disabled button, also one in a disabled window, is drawn in pale grey.
    const QColor begin = isEnabled() ? beginColor_ : Faded(beginColor_);
    const QColor end = isEnabled() ? endColor_ : Faded(endColor_);
    painter.setPen(Qt::NoPen);
    switch (gradientStyle_) {
    case gsHorizontal:
        // Neighbouring bands share their edge, so no column is left out. At w = 75, bands 0 to 2
        // are empty and band 3 runs from 225 / 256 = 0 to 300 / 256 = 1, filling column 0.
        for (int i = 0; i <= 255; ++i)
            Fill(painter, i * w / 256, 0, (i + 1) * w / 256, h, GradientStep(begin, end, i, 255));
        break;
    case gsVertical:
        for (int i = 0; i <= 255; ++i)
            Fill(painter, 0, i * h / 256, w, (i + 1) * h / 256, GradientStep(begin, end, i, 255));
        break;
    case gsElliptic: {
        // The outermost ellipse reaches a third of the size beyond each side, so that the button's
        // corners lie inside it. At w = 75 it spans -25 to 100; at the last step dx is 50, leaving
        // an ellipse 25 wide in the middle.
        const int x1 = -(w / 3), x2 = w + w / 3, y1 = -(h / 3), y2 = h + h / 3;
        for (int i = 0; i <= 40; ++i) {
            int dx = (x2 - x1) * i / 100, dy = (y2 - y1) * i / 100;
            painter.setBrush(GradientStep(begin, end, i, 40));
            painter.drawEllipse(QRect(x1 + dx, y1 + dy, x2 - x1 - 2 * dx, y2 - y1 - 2 * dy));
        }
        break;
    }
    case gsRectangle: {
        // The extra 2 keeps the far edges covered after the first shrink and truncation, and the
        // last rectangle from being empty: at w = 75 it runs from 37 to 39. The positions are
        // doubles because one step is less than a pixel on small buttons.
        double right = w + 2, bottom = h + 2, left = 0, top = 0;
        for (int i = 0; i <= 255; ++i) {
            bottom -= (h / 2.0) / 255;
            right -= (w / 2.0) / 255;
            top += (h / 2.0) / 255;
            left += (w / 2.0) / 255;
            Fill(painter, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                 static_cast<int>(bottom), GradientStep(begin, end, i, 255));
        }
        break;
    }
    case gsVertCenter:
        PaintCentred(painter, w, h, true, begin, end);
        break;
    case gsHorizCenter:
        PaintCentred(painter, h, w, false, begin, end);
        break;
    }
}

// Draws one ring per pixel of frame size, from the outside in; 0 draws none. Pressing exchanges
// the two colours, which makes the button look sunken. The shaded edges include the top right and
// bottom left corners.
void TGradBtn::PaintFrame(QPainter& painter, int w, int h) const {
    QColor lit = buttonUp_ ? btnHiliteClr_ : btnShadowClr_;
    QColor shaded = buttonUp_ ? btnShadowClr_ : btnHiliteClr_;
    if (!isEnabled()) {
        lit = Faded(lit);
        shaded = Faded(shaded);
    }
    for (int k = 0; k < btnFrameSize_; ++k) {
        int left = k, top = k, right = w - 1 - k, bottom = h - 1 - k;
        Fill(painter, left, top, right, top + 1, lit);
        Fill(painter, left, top, left + 1, bottom, lit);
        Fill(painter, right, top, right + 1, bottom + 1, shaded);
        Fill(painter, left, bottom, right + 1, bottom + 1, shaded);
    }
}

void TGradBtn::PaintCaption(QPainter& painter, int w, int h) const {
    const QFontMetrics metrics(font());
    // The pressed look moves the caption one pixel right and down.
    const int pressed = buttonUp_ ? 0 : 1;
    const int pw = picture_.isNull() ? 0 : picture_.width();
    const int ph = picture_.isNull() ? 0 : picture_.height();
    const int tw = metrics.horizontalAdvance(DisplayText());
    const int th = std::max(metrics.height(), ph);
    int x0 = justification_ == jLeft    ? pw + pressed + 2
             : justification_ == jRight ? w + pressed - tw - pw - 2
                                        : (w - tw - pw) / 2 + pressed;
    const int y0 = (h - th) / 2 + pressed;
    const int x = x0 + pw;
    // A disabled button uses the inset style whatever style is set, with disabledColor_ for the
    // text.
    const TTextStyle style = isEnabled() ? textStyle_ : tsInset;
    const bool heavy = textShadeType_ == stHeavy;
    switch (style) {
    case tsNormal:
        PaintCaptionLayer(painter, x, y0, fontColor_);
        break;
    case tsRaised:
        // The offset layers go first, so that the caption itself covers them where they overlap;
        // stHeavy adds a second one on the opposite side.
        PaintCaptionLayer(painter, x - 1, y0 - 1, txtHiliteClr_);
        if (heavy)
            PaintCaptionLayer(painter, x + 1, y0 + 1, txtShadowClr_);
        PaintCaptionLayer(painter, x, y0, fontColor_);
        break;
    case tsInset:
        if (heavy)
            PaintCaptionLayer(painter, x - 1, y0 - 1, txtShadowClr_);
        PaintCaptionLayer(painter, x + 1, y0 + 1, txtHiliteClr_);
        PaintCaptionLayer(painter, x, y0, isEnabled() ? fontColor_ : disabledColor_);
        break;
    }
    if (pw > 0 && ph > 0)
        painter.drawPixmap(x0 - 2, (h - ph) / 2, picture_);
}

void TGradBtn::PaintCaptionLayer(QPainter& painter, int x, int y, const QColor& color) const {
    const QFontMetrics metrics(font());
    // Measured without the '&' marks but drawn from text(), as TextShowMnemonic hides the marks
    // and underlines the letter.
    QRect bounds(x, y, metrics.horizontalAdvance(DisplayText()), metrics.height());
    int align = justification_ == jLeft    ? Qt::AlignLeft
                : justification_ == jRight ? Qt::AlignRight
                                           : Qt::AlignHCenter;
    painter.setPen(color);
    painter.drawText(bounds, align | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine, text());
}
