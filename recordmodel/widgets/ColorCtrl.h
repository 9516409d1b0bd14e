#pragma once
// TColorBackground: the band that the selection and download forms place
// behind their header labels. It keeps its colours and template but draws
// nothing of its own: the parent's colour shows through it.
#include <QColor>
#include <QWidget>

enum TDrawTemplate { dtHorizontal, dtVertical, dtVertCenter, dtHorizCenter, dtRectangle, dtEllipse };

class TColorBackground : public QWidget {
    Q_OBJECT

public:
    explicit TColorBackground(QWidget* parent = nullptr);

    QColor BeginColor() const { return beginColor_; }
    void SetBeginColor(const QColor& color) { Store(beginColor_, color); }
    QColor EndColor() const { return endColor_; }
    void SetEndColor(const QColor& color) { Store(endColor_, color); }
    TDrawTemplate DrawTemplate() const { return drawTemplate_; }
    void SetDrawTemplate(TDrawTemplate drawTemplate) { Store(drawTemplate_, drawTemplate); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Stores a changed value and repaints the parent, which shows through.
    template <typename T> void Store(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        RepaintParent();
    }
    void RepaintParent();

    QColor beginColor_;
    QColor endColor_;
    TDrawTemplate drawTemplate_ = dtVertical;
};
