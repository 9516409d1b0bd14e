#pragma once
// TCheckListBox: a list of lines, each with its check box, in a fixed-pitch
// face so that the lines' byte columns stand under each other. A press 15
// pixels or more from the left edge runs OnMouseDown (the forms toggle the
// line there); a press on the check box itself is the list's own.
#include <QListWidget>

#include <functional>
#include <string>
#include <vector>

class TCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TCheckListBox(QWidget* parent = nullptr);

    // A CP950 line; a line that is not checkable keeps its check as given.
    void AddLine(const std::string& cp950, bool checked = true, bool checkable = true);
    bool Checked(int index) const;
    std::vector<bool> Checks() const;
    // Every checkable line.
    void SetAllChecked(bool checked);

    std::function<void(TCheckListBox& sender, QPoint at)> OnMouseDown;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The fixed-pitch face of the lists.
QFont CheckListFace();

// The mouse-down handler the forms share: a press at 15 pixels or more
// toggles the checkable line under it; nothing without a line there.
void ToggleLineAt(TCheckListBox& list, QPoint at);
