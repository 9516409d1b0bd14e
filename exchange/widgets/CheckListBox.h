#pragma once
// TCheckListBox: a list of lines, each with its check box, in a fixed-pitch
// face so that the lines' byte columns stand under each other. A press 15
// pixels or more from the left edge runs OnMouseDown (the forms toggle the
// line there); a press on the check box itself is the list's own.
#include <QColor>
#include <QListWidget>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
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

class QLabel;
struct TSelectDataLine;

using TCheckLines = std::pair<TCheckListBox*, std::vector<TSelectDataLine>*>;
// Each list filled with its lines (text, check, whether it can be checked).
void FillCheckLists(std::initializer_list<TCheckLines> lists);
// The checks of each list into its lines.
void ReadCheckLists(std::initializer_list<TCheckLines> lists);
// Every checkable line of every list.
void SetAllChecked(const std::vector<TCheckListBox*>& lists, bool checked);

// A label of a take-over dialog in the given colour.
QLabel* ListCaption(QWidget* parent, const char* name, QRect geometry, const QString& text,
                    QColor colour = Qt::black);
// The column titles over a list, each where its byte column begins.
void ColumnTitles(QWidget* parent, QRect row, const std::vector<const char*>& titles,
                  const std::vector<size_t>& widths);
