#pragma once
// TGradBtn: the system's standard push button. It paints itself completely:
// a gradient in one of six styles, a three-dimensional frame, the caption
// with raised or inset text effects, an optional glyph left of the caption
// and a focus rectangle.
//
// A click (mouse release inside, Space, the caption's accelerator) restores
// the released look at once, gives its ModalResult to the dialog it is on
// and emits clicked() (OnClick). A click that arrives while the handlers of
// the last one still run is dropped, and the second press of a double click
// is not a second click: one double click runs OnClick once. A handler that
// sets the dialog's result to 0 keeps the dialog open. Enter moves the focus
// on and does not click.
#include "recordmodel/widgets/OwnDoubleClick.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

enum TGradientStyle { gsHorizontal, gsVertical, gsElliptic, gsRectangle, gsVertCenter, gsHorizCenter };
enum TTextStyle { tsNormal, tsRaised, tsInset };
enum TShadeType { stLight, stHeavy };
enum TJustification { jLeft, jCenter, jRight };
// Colour schemes that act only while a form is designed; at run time
// assigning one changes nothing.
enum class TPreset { None, GoldCoast, LimeBox, Aluminum, SunRise, BrassedOff };
enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

class TGradBtn : public QAbstractButton {
    Q_OBJECT

public:
    explicit TGradBtn(QWidget* parent = nullptr);

    QColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(const QColor& color) { Store(disabledColor_, color); }
    QColor BtnHiliteClr() const { return btnHiliteClr_; }
    void SetBtnHiliteClr(const QColor& color) { Store(btnHiliteClr_, color); }
    QColor BtnShadowClr() const { return btnShadowClr_; }
    void SetBtnShadowClr(const QColor& color) { Store(btnShadowClr_, color); }
    int BtnFrameSize() const { return btnFrameSize_; }
    // Taken only when at most width / 2 - 5 and height / 2 - 5.
    void SetBtnFrameSize(int size);
    QColor TxtHiliteClr() const { return txtHiliteClr_; }
    void SetTxtHiliteClr(const QColor& color) { Store(txtHiliteClr_, color); }
    QColor TxtShadowClr() const { return txtShadowClr_; }
    void SetTxtShadowClr(const QColor& color) { Store(txtShadowClr_, color); }
    QColor BeginColor() const { return beginColor_; }
    void SetBeginColor(const QColor& color) { Store(beginColor_, color); }
    QColor EndColor() const { return endColor_; }
    void SetEndColor(const QColor& color) { Store(endColor_, color); }
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color) { Store(fontColor_, color); }
    bool SwapColors() const { return swapColors_; }
    void SetSwapColors(bool swap) { swapColors_ = swap; }
    bool ShowFocus() const { return showFocus_; }
    void SetShowFocus(bool show) { showFocus_ = show; }
    TGradientStyle GradientStyle() const { return gradientStyle_; }
    void SetGradientStyle(TGradientStyle style) { Store(gradientStyle_, style); }
    TTextStyle TextStyle() const { return textStyle_; }
    void SetTextStyle(TTextStyle style) { Store(textStyle_, style); }
    TShadeType TextShadeType() const { return textShadeType_; }
    void SetTextShadeType(TShadeType shade) { Store(textShadeType_, shade); }
    TJustification Justification() const { return justification_; }
    void SetJustification(TJustification justification) { Store(justification_, justification); }
    TPreset Presets() const { return presets_; }
    void SetPresets(TPreset preset) { presets_ = preset; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    TBitBtnKind Kind() const { return kind_; }
    // A standard kind shows its glyph; bkCustom drops it. ModalResult stays.
    void SetKind(TBitBtnKind kind);
    const QPixmap& Picture() const { return picture_; }
    // Copies the picture, transparent, cut to its first square glyph.
    void SetPicture(const QPixmap& picture);

    // The caption without its accelerator marks.
    QString DisplayText() const;
    // True while the button is drawn pressed.
    bool IsDrawnPressed() const { return !buttonUp_; }
    // The click of the button (see above).
    void Click();

    QSize sizeHint() const override { return {75, 25}; }

signals:
    void MouseEntered();
    void MouseLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    template <typename T> void Store(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        update();
    }
    void PressLook();
    void ReleaseLook();
    void ExchangeColors();
    QChar Mnemonic() const;
    bool ClickSiblingByMnemonic(const QString& key);

    void PaintGradient(QPainter& painter, int width, int height) const;
    void PaintFrame(QPainter& painter, int width, int height) const;
    void PaintCaption(QPainter& painter, int width, int height) const;
    void PaintCaptionLayer(QPainter& painter, int x, int y, const QColor& color) const;

    QColor disabledColor_;
    QColor btnHiliteClr_;
    QColor btnShadowClr_;
    int btnFrameSize_ = 1;
    QColor txtHiliteClr_;
    QColor txtShadowClr_;
    QColor beginColor_;
    QColor endColor_;
    QColor fontColor_;
    bool swapColors_ = true;
    bool showFocus_ = true;
    TGradientStyle gradientStyle_ = gsElliptic;
    TTextStyle textStyle_ = tsInset;
    TShadeType textShadeType_ = stLight;
    TJustification justification_ = jCenter;
    TPreset presets_ = TPreset::None;
    int modalResult_ = 0;
    TBitBtnKind kind_ = bkCustom;
    QPixmap picture_;

    bool buttonUp_ = true;
    bool justClicked_ = false;
    bool leftHeld_ = false;      // a left press of this button is in progress
    bool pointerInside_ = false; // while held: the pointer is over the button
    bool inClick_ = false;
    TOwnDoubleClick ownDoubleClick_;
};

// The glyph of a standard kind: a square picture drawn by the program.
QPixmap StandardGlyph(TBitBtnKind kind);
