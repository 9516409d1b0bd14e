#pragma once
// Place: how a form's Build routine puts a control on its parent, in one line
// a control: object name, pixel geometry, and optionally font, caption and tab
// position.
//
//     btnOK = Place<TGradBtn>(this, "btnOK", {520, 152, 150, 33}, {.caption = "確認", .tab = 3});
//
// The caption goes where the control shows it (SetCaption, setTitle or
// setText). The tab position is the control's place among its parent's
// children in the Tab order, as in the system's forms: Tab visits the
// children of a parent by their positions, a child's own children right after
// it; children without a position follow, in their present order.
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <optional>
#include <utility>

struct Placement {
    std::optional<QFont> font{};
    QString caption{}; // null: the control keeps its own
    int tab = -1;      // below 0: no tab position
};

// Gives `control` its tab position among its siblings and orders the Tab
// chain of its window by all positions given so far.
void SetTabPosition(QWidget* control, int position);
// The position SetTabPosition gave, or -1.
int TabPosition(const QWidget* control);

template <class W, class... Args>
W* Place(QWidget* parent, const char* name, const QRect& geometry, const Placement& how = {},
         Args&&... args) {
    auto* control = new W(parent, std::forward<Args>(args)...);
    control->setObjectName(QString::fromLatin1(name));
    if (how.font)
        control->setFont(*how.font);
    control->setGeometry(geometry);
    if (!how.caption.isNull()) {
        if constexpr (requires { control->SetCaption(how.caption); })
            control->SetCaption(how.caption);
        else if constexpr (requires { control->setTitle(how.caption); })
            control->setTitle(how.caption);
        else if constexpr (requires { control->setText(how.caption); })
            control->setText(how.caption);
        else
            qFatal("Place: %s shows no caption", name);
    }
    if (how.tab >= 0)
        SetTabPosition(control, how.tab);
    return control;
}

// The frame of a form in its Build routine: object name, caption, fixed
// client size, font, a white background when asked, centred on the screen.
struct FormFrame {
    const char* name;
    QString caption;
    QSize size;
    QFont font;
    bool white = false;
};
void PlaceForm(QWidget& form, const FormFrame& frame);
