/*
 * Gives a group of buttons a single Tab stop and lets the arrow keys move within it.
 * KeepRadioGroupKeys puts one shared filter on the buttons and listens to their toggled signals.
 * The filter passes key presses to StepRadioGroup, whose click changes the checked button; the
 * toggled signal then moves the stop by rewriting focus policies.
 */
#include "recordmodel/widgets/RadioGroupKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include <algorithm>

namespace {

// -1 for the keys towards the previous button, 1 towards the next, else 0.
int ArrowStep(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

// The arrow keys of a fixed group, watched on each of its buttons.
class TRadioGroupKeys : public QObject {
public:
    // The first button owns the filter, so the group must not be empty. The base is initialised
    // before members_, so front() is read before the vector is moved.
    explicit TRadioGroupKeys(std::vector<QAbstractButton*> members) : QObject(members.front()), members_(std::move(members)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            for (QAbstractButton* member : members_)
                if (watched == member)
                    return StepRadioGroup(members_, member, *static_cast<QKeyEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<QAbstractButton*> members_;
};

void MakeTheStop(const std::vector<QAbstractButton*>& members, QAbstractButton* stop) {
    // ClickFocus takes a button out of the Tab chain but still lets the mouse focus it.
    for (QAbstractButton* b : members)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

// The group must not be empty: with nothing checked, front() is used.
void SetRadioGroupTabStop(const std::vector<QAbstractButton*>& members) {
    const auto checked = std::find_if(members.begin(), members.end(), [](auto* b) { return b->isChecked(); });
    MakeTheStop(members, checked != members.end() ? *checked : members.front());
}

bool StepRadioGroup(const std::vector<QAbstractButton*>& members, QAbstractButton* from, QKeyEvent& event) {
    const int step = ArrowStep(event.key());
    if (step == 0)
        return false;
    event.accept();
    std::vector<QAbstractButton*> reachable = members;
    // The button the key came from stays even when hidden or disabled, since its place is the
    // start of the step.
    std::erase_if(reachable, [from](QAbstractButton* b) { return b != from && (!b->isVisible() || !b->isEnabled()); });
    const auto at = std::find(reachable.begin(), reachable.end(), from) - reachable.begin();
    const auto count = static_cast<std::ptrdiff_t>(reachable.size());
    // With nowhere to go, or when `from` is no member, the arrow key is still used up.
    if (count < 2 || at == count)
        return true;
    // Adding count keeps the remainder from going negative: of 3 buttons, a step back from 0 gives
    // (0 - 1 + 3) % 3 = 2, the last.
    QAbstractButton* next = reachable[static_cast<size_t>((at + step + count) % count)];
    next->setFocus(Qt::TabFocusReason);
    next->click();
    return true;
}

void KeepRadioGroupKeys(const std::vector<QAbstractButton*>& members) {
    if (members.empty())
        return;
    auto* keys = new TRadioGroupKeys(members);
    for (QAbstractButton* member : members) {
        member->installEventFilter(keys);
        // The button just checked is the stop even before a group that keeps
        // itself apart unchecks the other.
        QObject::connect(member, &QAbstractButton::toggled, keys, [members, member](bool checked) {
            if (checked)
                MakeTheStop(members, member);
            else
                SetRadioGroupTabStop(members);
        });
    }
    SetRadioGroupTabStop(members);
}
