#include "e2e/BoxChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>

#include <gtest/gtest.h>


namespace {

// The last control that took the focus outside a message box: the control a
// box comes from.
// It watches the focus arriving, before the control's own handler runs (a
// control may show a box as it takes the focus).
class TFocusTrail : public QObject {
public:
    TFocusTrail() { qApp->installEventFilter(this); }
    QWidget* Last() const { return last_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            if (auto* control = qobject_cast<QWidget*>(watched); control && !IsMessageBox(*control->window()))
                last_ = control;
        return false;
    }

private:
    QPointer<QWidget> last_;
};

TFocusTrail& Trail() {
    static auto* trail = new TFocusTrail;
    return *trail;
}

// The message a box shows, as its widgets hold it.
QString BoxMessage(QWidget& box) {
    if (auto* system = qobject_cast<QMessageBox*>(&box))
        return system->text();
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("MessageBak")))
        return label->text();
    if (auto* memo = box.findChild<QPlainTextEdit*>(QStringLiteral("memoMsg")))
        return memo->toPlainText();
    return {};
}

QString Squeezed(QString text) { return text.replace(QStringLiteral("\r"), QString()).simplified(); }

void CollectTexts(QAccessibleInterface* node, QStringList& texts, int depth) {
    if (!node || depth > 8)
        return;
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        if (const QString text = node->text(kind); !text.isEmpty())
            texts << text;
    for (int i = 0; i < node->childCount(); ++i)
        CollectTexts(node->child(i), texts, depth + 1);
}

bool CanTakeFocus(const QWidget* control) {
    return control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus;
}

// A box answered whose window has not yet shown where the focus went.
struct TFocusDue {
    QPointer<QWidget> from;
    std::string box;
    bool due = false;
};

TFocusDue& Due() {
    static TFocusDue due;
    return due;
}

// Once no box is in front and a control has the focus: the control the
// box came from, or one the program moved the focus on to (a page entered).
void SettleFocus() {
    TFocusDue& due = Due();
    QWidget* modal = QApplication::activeModalWidget();
    if (!due.due || (modal && IsMessageBox(*modal)))
        return;
    QWidget* now = QApplication::focusWidget();
    if (!now)
        return;
    due.due = false;
    Driver().Note(now == due.from ? "  focus back on " + now->objectName().toStdString()
                                  : "  focus moved on to " + now->objectName().toStdString());
}

// One box as it is answered: read first; after the answer, the control it
// came from is its window's focus again at once (a control that cannot
// take the focus at that moment, its window busy, is not checked), and the
// next window the flow acts in has the keyboard again (SettleFocus).
void ReadAndAnswer(QWidget& box, const std::function<void(QWidget&)>& answer) {
    // A box right after a box takes the focus itself.
    TFocusDue& due = Due();
    due.due = false;
    const QString message = Squeezed(BoxMessage(box));
    const QString reads = Squeezed(AccessibleTexts(box));
    Driver().Note("  box reads: " + reads.left(300).toStdString());
    EXPECT_FALSE(message.isEmpty()) << "a box without a message";
    EXPECT_TRUE(reads.contains(message)) << "a screen reader does not get the text \"" << message.toStdString()
                                         << "\", only: " << reads.toStdString();
    QPointer<QWidget> from = Trail().Last();
    answer(box);
    if (!from || !from->window()->isVisible())
        return;
    if (CanTakeFocus(from))
        EXPECT_EQ(from->window()->focusWidget(), from.data())
            << "after the box \"" << message.toStdString() << "\" the focus is not back on "
            << from->objectName().toStdString();
    due = {from, message.toStdString(), true};
}

} // namespace

QString AccessibleTexts(QWidget& window) {
    QStringList texts;
    CollectTexts(QAccessible::queryAccessibleInterface(&window), texts, 0);
    return texts.join(QStringLiteral(" | "));
}

void ReadBoxesAndKeepTheFocus(TSteps& steps) {
    Trail();
    for (TE2EStep& step : steps) {
        auto find = step.find;
        // A window the flow acts in after a box waits until a control of
        // it has the focus: a focus left nowhere stops the flow there.
        step.find = [find]() -> QWidget* {
            QWidget* window = find();
            if (!window || IsMessageBox(*window))
                return window;
            SettleFocus();
            return Due().due ? nullptr : window;
        };
        auto act = step.act;
        step.act = [act](QWidget& window) {
            if (IsMessageBox(window))
                ReadAndAnswer(window, act);
            else
                act(window);
        };
    }
}
