#include "recordmodel/widgets/AccessibleCaptions.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <climits>

namespace {

const char* const kRoleProperty = "zvrAccessibleRole";
const char* const kCaptionNameProperty = "zvrCaptionName";

// The farthest a caption stands from its editor, in pixels.
constexpr int kLeftReach = 600;
constexpr int kAboveReach = 30;

bool IsInsideCompound(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    return !parent || qobject_cast<const QComboBox*>(parent) ||
           qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QAbstractItemView*>(parent) ||
           qobject_cast<const QAbstractItemView*>(parent->parentWidget());
}

// Editors, choosers and grids: the controls a caption names.
bool TakesCaption(const QWidget* control) {
    if (control->isWindow() || IsInsideCompound(control))
        return false;
    return qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control) ||
           qobject_cast<const QAbstractSpinBox*>(control) || qobject_cast<const QTextEdit*>(control) ||
           qobject_cast<const QPlainTextEdit*>(control) || qobject_cast<const QAbstractItemView*>(control);
}

QString LabelText(const QLabel* label) {
    QString text = label->text();
    if (label->textFormat() == Qt::RichText ||
        (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    return text.simplified();
}

bool OverlapsRow(const QRect& a, const QRect& b) {
    return a.top() <= b.center().y() && b.center().y() <= a.bottom();
}

// How well `label` would caption `control`: smaller is better, INT_MAX not at all.
int CaptionDistance(const QWidget* control, const QLabel* label) {
    const QRect rect = control->geometry();
    const QRect caption = label->geometry();
    int distance = INT_MAX;
    const int leftGap = rect.left() - caption.right() - 1;
    if (leftGap >= -4 && leftGap <= kLeftReach && (OverlapsRow(caption, rect) || OverlapsRow(rect, caption)))
        distance = std::max(leftGap, 0);
    const int aboveGap = rect.top() - caption.bottom() - 1;
    if (distance == INT_MAX && aboveGap >= -2 && aboveGap <= kAboveReach && caption.left() < rect.right() &&
        caption.right() > rect.left())
        distance = 1000 + std::max(aboveGap, 0);
    if (distance != INT_MAX && label->isHidden() != control->isHidden())
        distance += 5000;
    if (distance != INT_MAX && LabelText(label).isEmpty())
        distance += 2000;
    return distance;
}

bool IsCompoundPart(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    return parent && !parent->isWindow() && parent->height() <= 40 &&
           !parent->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
}

// A control with no caption beside it: a part of a compound control takes
// the name the form gave the whole; a grid under its page's tabs the name
// of the group box or page it lies in.
QString ContainerName(const QWidget* control) {
    if (IsCompoundPart(control))
        return control->parentWidget()->accessibleName();
    if (!qobject_cast<const QAbstractItemView*>(control))
        return {};
    for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->accessibleName().isEmpty())
            return w->accessibleName();
        if (auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty())
            return group->title();
    }
    return {};
}

// The sibling label whose buddy the control is, as Qt names an editor by it.
QLabel* BuddyLabelOf(const QWidget* control) {
    if (const QWidget* parent = control->parentWidget())
        for (QObject* object : parent->children())
            if (auto* label = qobject_cast<QLabel*>(object); label && label->buddy() == control)
                return label;
    return nullptr;
}

// The caption label beside the control becomes its buddy: Qt then names an
// editor by the label's present text. A name is set only where no buddy can
// carry it: a part of a compound control, a second editor of one caption, a
// grid named by its page.
void NameByCaption(QWidget* control) {
    const QString given = control->accessibleName();
    const QVariant ours = control->property(kCaptionNameProperty);
    if (!given.isEmpty() && (!ours.isValid() || ours.toString() != given))
        return; // the form named it itself
    // Qt names a combo box by its value on this platform; ours by its caption.
    if (qobject_cast<QComboBox*>(control) && !control->property(kRoleProperty).isValid())
        SetAccessibleRole(control, QAccessible::ComboBox);
    QLabel* label = BuddyLabelOf(control);
    if (!label) {
        label = CaptionLabelOf(control);
        if (label && label->parentWidget() == control->parentWidget() && !label->buddy())
            label->setBuddy(control);
    }
    const bool carriedByBuddy =
        label && label->buddy() == control && !qobject_cast<QAbstractItemView*>(control);
    const QString name = carriedByBuddy ? QString() : label ? LabelText(label) : ContainerName(control);
    control->setProperty(kCaptionNameProperty, name);
    if (name != given)
        control->setAccessibleName(name);
}

class TCaptionNaming : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
            if (auto* control = qobject_cast<QWidget*>(watched); control && TakesCaption(control))
                NameByCaption(control);
        return false;
    }
};

// A control reported in the role its form gave it.
class TRoleAccessible : public QAccessibleWidget {
public:
    TRoleAccessible(QWidget* control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (auto* button = qobject_cast<QAbstractButton*>(widget()))
                return QString(button->text()).remove(QLatin1Char('&'));
        if (auto* combo = qobject_cast<QComboBox*>(widget())) {
            if (t == QAccessible::Value)
                return combo->currentText();
            if (t == QAccessible::Name && combo->accessibleName().isEmpty())
                if (QLabel* label = BuddyLabelOf(combo))
                    return LabelText(label);
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
            if (role() == QAccessible::PageTab) {
                // The tabs are one Tab stop; the arrow keys reach each of them.
                s.focusable = button->isEnabled();
                s.selectable = true;
                s.selected = button->isChecked();
            } else if (button->isCheckable()) {
                s.checkable = true;
                s.checked = button->isChecked();
            }
        }
        if (auto* combo = qobject_cast<QComboBox*>(widget())) {
            s.expandable = true;
            s.expanded = combo->view() && combo->view()->isVisible();
            s.editable = combo->isEditable();
        }
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()))
            names.prepend(QAccessibleActionInterface::pressAction());
        if (qobject_cast<QComboBox*>(widget()))
            names.prepend(QAccessibleActionInterface::showMenuAction());
        return names;
    }

    void doAction(const QString& action) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        auto* combo = qobject_cast<QComboBox*>(widget());
        if (button && action == QAccessibleActionInterface::pressAction())
            button->click();
        else if (combo && action == QAccessibleActionInterface::showMenuAction())
            combo->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? new TRoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()))
                          : nullptr;
}

} // namespace

QLabel* CaptionLabelOf(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    if (!parent)
        return nullptr;
    QLabel* best = nullptr;
    int bestDistance = INT_MAX;
    for (QObject* object : parent->children()) {
        auto* label = qobject_cast<QLabel*>(object);
        if (!label)
            continue;
        // A caption that the form fills in later is one too, after those with text.
        const int distance = CaptionDistance(control, label);
        if (distance != INT_MAX && LabelText(label).isEmpty() && !label->pixmap().isNull())
            continue;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = label;
        }
    }
    // The part of a small compound control (a code beside its list) takes
    // the caption of the whole.
    if (!best && IsCompoundPart(control) && parent->accessibleName().isEmpty())
        return CaptionLabelOf(parent);
    return best;
}

void InstallAccessibleCaptions() {
    const QString name = QStringLiteral("zvrCaptionNaming");
    if (!qApp || qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* naming = new TCaptionNaming(qApp);
    naming->setObjectName(name);
    qApp->installEventFilter(naming);
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role) {
    static const bool factory = [] {
        QAccessible::installFactory(RoleFactory);
        return true;
    }();
    (void)factory;
    control->setProperty(kRoleProperty, static_cast<int>(role));
    // An interface made before (a change of the control's state makes one)
    // goes, so that the next one is made in the role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control);
        made && !dynamic_cast<TRoleAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}
