/*
 * Builds and handles the check lists of the take-over dialogs. FillCheckLists turns record lines
 * into list items through AddLine, the user or SetAllChecked changes their checks, and
 * ReadCheckLists writes the checks back by position, so the items must keep the order in which
 * they were filled. A left press goes first to the list itself and then to OnMouseDown, where
 * ToggleLineAt can flip the line.
 */
#include "exchange/widgets/CheckListBox.h"

#include "exchange/SelectDataRules.h"
#include "helpers/Cp950.h"

#include "recordmodel/widgets/Placement.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>

namespace {
// Presses at x 0 to 14 belong to the check box, which the list toggles by itself; from x 15 on
// ToggleLineAt does it. Toggling in both places would undo the click.
constexpr int kCheckBoxWidth = 15;
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    setFont(CheckListFace());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// ColumnTitles measures this same face, so a change of family or size here moves the titles along
// with the lines.
QFont CheckListFace() {
    QFont face(QStringLiteral("Noto Sans Mono CJK TC"));
    face.setStyleHint(QFont::Monospace);
    face.setPixelSize(14);
    return face;
}

void TCheckListBox::AddLine(const std::string& cp950, bool checked, bool checkable) {
    // Passing the list as parent appends the item and gives the list ownership of it.
    auto* item = new QListWidgetItem(QString::fromStdString(Cp950ToUtf8(cp950)), this);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable)
        flags |= Qt::ItemIsUserCheckable;
    // Without the user-checkable flag the box is still drawn, because a check state is set below,
    // but clicks and SetAllChecked leave it alone.
    item->setFlags(flags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListBox::Checked(int index) const {
    // item() gives null for an index outside the list, which counts as unchecked.
    const QListWidgetItem* line = item(index);
    return line != nullptr && line->checkState() == Qt::Checked;
}

std::vector<bool> TCheckListBox::Checks() const {
    std::vector<bool> checks;
    for (int i = 0; i < count(); ++i)
        checks.push_back(Checked(i));
    return checks;
}

void TCheckListBox::SetAllChecked(bool checked) {
    for (int i = 0; i < count(); ++i)
        if (item(i)->flags() & Qt::ItemIsUserCheckable)
            item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TCheckListBox::mousePressEvent(QMouseEvent* event) {
    // The base class runs first, so selection and its own check box handling are finished before
    // the handler sees the press.
    QListWidget::mousePressEvent(event);
    if (OnMouseDown && event->button() == Qt::LeftButton)
        OnMouseDown(*this, event->position().toPoint());
}

void ToggleLineAt(TCheckListBox& list, QPoint at) {
    if (at.x() < kCheckBoxWidth)
        return;
    QListWidgetItem* line = list.itemAt(at);
    if (line == nullptr || !(line->flags() & Qt::ItemIsUserCheckable))
        return;
    line->setCheckState(line->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

QLabel* ListCaption(QWidget* parent, const char* name, QRect geometry, const QString& text, QColor colour) {
    QLabel* label = Place<QLabel>(parent, name, geometry, {.caption = text});
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

void ColumnTitles(QWidget* parent, QRect row, const std::vector<const char*>& titles,
                  const std::vector<size_t>& widths) {
    // One digit's width stands for one byte column. With 7 pixels a digit, row.left() 0 and widths
    // {10, 8}, the titles start at 24 and 24 + 10 * 7 = 94.
    const int byteWidth = QFontMetrics(CheckListFace()).horizontalAdvance(QLatin1Char('0'));
    int offset = 0;
    for (size_t i = 0; i < titles.size(); ++i) {
        const int left = row.left() + 24 + offset * byteWidth;
        // The last title runs to the end of the row, and a title gets at least 40 pixels even over
        // a narrow column. Still, widths needs an entry for each title, since offset adds them
        // all.
        const int right =
            i + 1 < titles.size() ? left + static_cast<int>(widths[i]) * byteWidth : row.right();
        QLabel* title = ListCaption(parent, "labTitle",
                                    QRect(left, row.top(), std::max(right, left + 40) - left, row.height()),
                                    QString::fromUtf8(titles[i]), Qt::darkBlue);
        title->setFont(CheckListFace());
        offset += static_cast<int>(widths[i]);
    }
}

void FillCheckLists(std::initializer_list<TCheckLines> lists) {
    for (const auto& [list, lines] : lists) {
        list->clear();
        for (const TSelectDataLine& line : *lines)
            list->AddLine(line.text, line.checked, line.checkable);
    }
}

void ReadCheckLists(std::initializer_list<TCheckLines> lists) {
    // A record line beyond the end of the list reads as unchecked.
    for (const auto& [list, lines] : lists)
        for (size_t i = 0; i < lines->size(); ++i)
            (*lines)[i].checked = list->Checked(static_cast<int>(i));
}

void SetAllChecked(const std::vector<TCheckListBox*>& lists, bool checked) {
    for (TCheckListBox* list : lists)
        list->SetAllChecked(checked);
}
