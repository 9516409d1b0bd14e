#include "exchange/widgets/CheckListBox.h"

#include "helpers/Cp950.h"

#include <QMouseEvent>

namespace {
constexpr int kCheckBoxWidth = 15;
}

TCheckListBox::TCheckListBox(QWidget* parent) : QListWidget(parent) {
    setFont(CheckListFace());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QFont CheckListFace() {
    QFont face(QStringLiteral("Noto Sans Mono CJK TC"));
    face.setStyleHint(QFont::Monospace);
    face.setPixelSize(14);
    return face;
}

void TCheckListBox::AddLine(const std::string& cp950, bool checked, bool checkable) {
    auto* item = new QListWidgetItem(QString::fromStdString(Cp950ToUtf8(cp950)), this);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (checkable)
        flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

bool TCheckListBox::Checked(int index) const {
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
