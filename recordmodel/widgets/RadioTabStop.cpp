/*
 * Recomputes the focus policies of a whole group whenever one of its buttons is toggled, and once
 * at the start.
 */
#include "recordmodel/widgets/RadioTabStop.h"

#include <QRadioButton>

#include <algorithm>

void MakeOneTabStop(const std::vector<QRadioButton*>& group) {
    if (group.empty())
        return;
    // Holds its own copy of the group, because it runs long after this call; the connections end
    // with the first button.
    auto update = [group] {
        const bool anyChecked = std::any_of(group.begin(), group.end(), [](auto* b) { return b->isChecked(); });
        for (QRadioButton* b : group) {
            const bool stop = anyChecked ? b->isChecked() : b == group.front();
            b->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QRadioButton* b : group)
        QObject::connect(b, &QAbstractButton::toggled, group.front(), update);
    update();
}
