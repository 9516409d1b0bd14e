#include "recordmodel/widgets/AccessibleCaptions.h"

#include "recordmodel/widgets/DateEdit.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>
#include <vector>

namespace {

const char* const kRoleProperty = "zvrAccessibleRole";
const char* const kCaptionNameProperty = "zvrCaptionName";
const char* const kHiddenProperty = "zvrAccessibleHidden";

bool IsHiddenFromAssistiveTools(const QWidget* control) {
    return control->property(kHiddenProperty).toBool();
}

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

// What tells a part of a compound control from the other parts: the code
// edit of a code combo from its list, a part of a date from the others.
QString PartSuffix(const QWidget* control) {
    if (auto* coded = qobject_cast<const TJDBCodeComboBox*>(control->parentWidget());
        coded && coded->CodePart() == control)
        return QStringLiteral(" 代碼");
    if (auto* part = qobject_cast<const TDateMemberEdit*>(control)) {
        static const char16_t* const kUnits[] = {u" 年", u" 月", u" 日"};
        const int kind = static_cast<int>(part->Kind());
        if (kind >= 0 && kind < 3)
            return QString::fromUtf16(kUnits[kind]);
    }
    return {};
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
    QLabel* label = BuddyLabelOf(control);
    if (!label) {
        label = CaptionLabelOf(control);
        if (label && label->parentWidget() == control->parentWidget() && !label->buddy())
            label->setBuddy(control);
    }
    const bool carriedByBuddy =
        label && label->buddy() == control && !qobject_cast<QAbstractItemView*>(control);
    QString name = carriedByBuddy ? QString() : label ? LabelText(label) : ContainerName(control);
    if (!name.isEmpty())
        name += PartSuffix(control);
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
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = s.invisible || IsHiddenFromAssistiveTools(widget());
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
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()))
            names.prepend(QAccessibleActionInterface::pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && action == QAccessibleActionInterface::pressAction())
            button->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// A combo box reported as Qt reports it (its value, its list of items and,
// when editable, its line edit), but named by its caption: Qt names a combo
// box by its value on this platform, so a screen reader would read the
// choice twice and never the question.
class TComboAccessible : public QAccessibleWidget {
public:
    explicit TComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    int childCount() const override { return int(Parts().size()); }

    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> parts = Parts();
        return index >= 0 && index < int(parts.size()) ? QAccessible::queryAccessibleInterface(parts[index])
                                                       : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> parts = Parts();
        for (int i = 0; i < int(parts.size()); ++i)
            if (child && child->object() == parts[i])
                return i;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        QLineEdit* edit = Combo()->lineEdit();
        if (edit && edit->isVisible() && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
            return QAccessible::queryAccessibleInterface(edit);
        return nullptr;
    }

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return CaptionText();
        case QAccessible::Value:
            return Combo()->isEditable() && Combo()->lineEdit() ? Combo()->lineEdit()->text()
                                                                : Combo()->currentText();
        case QAccessible::Accelerator:
            return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = s.invisible || IsHiddenFromAssistiveTools(widget());
        s.expandable = true;
        s.expanded = Combo()->view() && Combo()->view()->isVisible();
        s.editable = Combo()->isEditable();
        return s;
    }

    QStringList actionNames() const override {
        return QStringList{QAccessibleActionInterface::showMenuAction(),
                           QAccessibleActionInterface::pressAction()} +
               QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::showMenuAction() ||
            action == QAccessibleActionInterface::pressAction()) {
            if (Combo()->view() && Combo()->view()->isVisible())
                Combo()->hidePopup();
            else
                Combo()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

    std::vector<QWidget*> Parts() const {
        std::vector<QWidget*> parts;
        if (Combo()->view())
            parts.push_back(Combo()->view());
        if (Combo()->isEditable() && Combo()->lineEdit())
            parts.push_back(Combo()->lineEdit());
        return parts;
    }

    QString CaptionText() const {
        if (!Combo()->accessibleName().isEmpty())
            return Combo()->accessibleName();
        if (QLabel* label = BuddyLabelOf(Combo()))
            return LabelText(label);
        return {};
    }
};

// The controls given an interface of ours while a dialog scope holds the
// naming (nullptr outside one).
std::vector<QPointer<QObject>>* madeInScope = nullptr;

QAccessibleInterface* MakeInterface(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return new TComboAccessible(combo);
    const QVariant role = widget->property(kRoleProperty);
    return role.isValid() ? new TRoleAccessible(widget, static_cast<QAccessible::Role>(role.toInt()))
                          : nullptr;
}

QAccessibleInterface* RoleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    QAccessibleInterface* made = widget ? MakeInterface(widget) : nullptr;
    if (made && madeInScope)
        madeInScope->emplace_back(object);
    return made;
}

bool roleFactoryInstalled = false;

void InstallRoleFactory() {
    if (!roleFactoryInstalled)
        QAccessible::installFactory(RoleFactory);
    roleFactoryInstalled = true;
}

const QString& NamingObjectName() {
    static const QString name = QStringLiteral("zvrCaptionNaming");
    return name;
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

bool InstallAccessibleCaptions() {
    if (!qApp || qApp->findChild<QObject*>(NamingObjectName(), Qt::FindDirectChildrenOnly))
        return false;
    InstallRoleFactory();
    auto* naming = new TCaptionNaming(qApp);
    naming->setObjectName(NamingObjectName());
    qApp->installEventFilter(naming);
    return true;
}

TAccessibleCaptionsScope::TAccessibleCaptionsScope() : installed_(InstallAccessibleCaptions()) {
    if (installed_)
        madeInScope = new std::vector<QPointer<QObject>>;
}

// The interfaces made meanwhile go too: the next ones are Qt's own.
TAccessibleCaptionsScope::~TAccessibleCaptionsScope() {
    if (!installed_)
        return;
    if (qApp)
        delete qApp->findChild<QObject*>(NamingObjectName(), Qt::FindDirectChildrenOnly);
    QAccessible::removeFactory(RoleFactory);
    roleFactoryInstalled = false;
    std::unique_ptr<std::vector<QPointer<QObject>>> made(std::exchange(madeInScope, nullptr));
    for (const QPointer<QObject>& object : *made)
        if (object)
            QAccessible::deleteAccessibleInterface(
                QAccessible::uniqueId(QAccessible::queryAccessibleInterface(object.data())));
}

void SetAccessibleRole(QWidget* control, QAccessible::Role role) {
    InstallRoleFactory();
    control->setProperty(kRoleProperty, static_cast<int>(role));
    // An interface made before (a change of the control's state makes one)
    // goes, so that the next one is made in the role.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control);
        made && !dynamic_cast<TRoleAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void HideFromAssistiveTools(QWidget* control) {
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(control);
    const QAccessible::Role role = made ? made->role() : QAccessible::Client;
    control->setProperty(kHiddenProperty, true);
    if (qobject_cast<QComboBox*>(control)) {
        InstallRoleFactory();
        if (made && !dynamic_cast<TComboAccessible*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    } else {
        SetAccessibleRole(control, role);
    }
}
