/*
 * Shows one page at a time under a wrapping row of tab buttons and lets listeners refuse a change.
 * Clicks and shortcuts both lead to SelectPage, which asks, switches through SetActivePageSilently
 * and then reports. A page's index is at once its place in pages_, its place in the stack and its
 * button's id in the group, so the three must stay in step. ShowActiveTab brings checks and focus
 * back in line with active_, also after a refusal.
 */
#include "mainwindow/PageControl.h"

#include "recordmodel/widgets/AccessibleCaptions.h"
#include "recordmodel/widgets/JDBGrid.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kTabSpacing = 2;
constexpr int kTabPadding = 16;

const char* const kTabStyle = "QPushButton { border: 1px solid #7f9db9; border-radius: 2px; padding: 2px 6px;"
                              " background: #eef3fa; }"
                              "QPushButton:checked { background: #ffffff; border-color: #1e50a0;"
                              " font-weight: bold; }"
                              "QPushButton:hover { background: #dbe8f8; }";

} // namespace

void TDisabledWidgets::Disable(QWidget* widget) {
    // A widget already disabled is not recorded, so EnableAll leaves it disabled. This also makes
    // a repeated Disable harmless: the second call adds nothing.
    if (!widget || !widget->isEnabled())
        return;
    widget->setEnabled(false);
    widgets_.emplace_back(widget);
}

void TDisabledWidgets::EnableAll() {
    // The list is emptied before the loop, so the next busy spell starts afresh. A widget
    // destroyed meanwhile has turned its QPointer null and is skipped.
    for (const QPointer<QWidget>& widget : std::exchange(widgets_, {}))
        if (widget)
            widget->setEnabled(true);
}

TPageControl::TPageControl(QWidget* parent) : QWidget(parent) {
    tabBar_ = new QWidget(this);
    tabBar_->setObjectName("TabBar");
    SetAccessibleRole(tabBar_, QAccessible::PageTabList);
    stack_ = new QStackedWidget(this);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTabSpacing);
    layout->addWidget(tabBar_);
    layout->addWidget(stack_, 1);
    // idClicked comes from clicks and not from setChecked, so ShowActiveTab can set the checks
    // without starting another page change.
    connect(group_, &QButtonGroup::idClicked, this, [this](int index) { TabClicked(index); });
    BindKeys();
}

void TPageControl::BindKeys() {
    const struct {
        QKeySequence keys;
        int step;
    } bindings[] = {{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
                    {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                    {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}};
    for (const auto& binding : bindings) {
        auto* shortcut = new QShortcut(binding.keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcuts_.push_back(shortcut);
        // Copied by value, since the lambda outlives the bindings array.
        const int step = binding.step;
        connect(shortcut, &QShortcut::activated, this, [this, step] { SelectNeighbour(step); });
    }
}

bool TPageControl::SelectNeighbour(int step) {
    const int count = PageCount();
    if (count == 0)
        return false;
    for (int i = 1; i < count; ++i) {
        // Adding count after the first remainder keeps the index from going negative. With 4
        // pages, page 0 active and step -1, the first try is (-1 % 4 + 4) % 4 = 3. As i stops
        // below count, the active page itself is not tried.
        const int index = ((active_ + step * i) % count + count) % count;
        // The nearest visible tab settles it: when that change is refused, no page further on is
        // tried.
        if (TabVisible(index))
            return SelectPage(index);
    }
    return false;
}

int TPageControl::AddPage(QWidget* page, const QString& caption) {
    const int index = PageCount();
    auto* tab = new QPushButton(caption, tabBar_);
    // The tab's name comes from the page's object name, so that has to be set before the page is
    // added.
    tab->setObjectName(page->objectName() + "Tab");
    tab->setCheckable(true);
    tab->setFlat(true);
    // Only the selected tab is a Tab stop (ShowActiveTab).
    tab->setFocusPolicy(Qt::ClickFocus);
    SetAccessibleRole(tab, QAccessible::PageTab);
    tab->setStyleSheet(kTabStyle);
    group_->addButton(tab, index);
    if (page->accessibleName().isEmpty())
        page->setAccessibleName(caption);
    stack_->addWidget(page);
    pages_.push_back({page, tab, true});
    // The first page becomes active without signals. This has to follow the push_back, because
    // SetActivePageSilently ignores an index that pages_ does not hold yet.
    if (active_ < 0)
        SetActivePageSilently(index);
    ArrangeTabs(width(), true);
    return index;
}

QWidget* TPageControl::Page(int index) const {
    return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)].page : nullptr;
}

int TPageControl::IndexOf(const QWidget* page) const {
    for (int i = 0; i < PageCount(); ++i)
        if (pages_[static_cast<size_t>(i)].page == page)
            return i;
    return -1;
}

void TPageControl::SetActivePageSilently(int index) {
    if (!Page(index))
        return;
    active_ = index;
    stack_->setCurrentIndex(index);
    ShowActiveTab();
    // A page shown during a busy spell joins the disabled list; the page left stays disabled until
    // SetBusy(false) releases them all.
    if (busy_)
        busyDisabled_.Disable(ActivePage());
}

void TPageControl::SetBusy(bool busy) {
    busy_ = busy;
    for (QShortcut* shortcut : shortcuts_)
        shortcut->setEnabled(!busy);
    if (!busy) {
        busyDisabled_.EnableAll();
        return;
    }
    busyDisabled_.Disable(tabBar_);
    busyDisabled_.Disable(ActivePage());
}

bool TPageControl::SelectPage(int index) {
    if (!Page(index) || index == active_) {
        // A click has already checked the clicked button by the time this runs, so the checks are
        // set again even when no change follows.
        ShowActiveTab();
        return false;
    }
    // The grids of the pages read their rows once a change, however often
    // leaving one page and entering the other reset their panels.
    TJDBGrid::TRefreshBatch rows;
    bool allow = true;
    // The flag goes out by reference, so a directly connected slot can set it to false before emit
    // returns. At that point the old page is still active.
    emit changing(allow);
    if (!allow) {
        ShowActiveTab();
        return false;
    }
    SetActivePageSilently(index);
    emit changed();
    return true;
}

void TPageControl::TabClicked(int index) { SelectPage(index); }

// The selected tab shows checked and is the tab bar's one Tab stop; the
// focus on the tab left goes on to it.
void TPageControl::ShowActiveTab() {
    QAbstractButton* focused = nullptr;
    QAbstractButton* selected = nullptr;
    for (int i = 0; i < PageCount(); ++i) {
        QAbstractButton* tab = pages_[static_cast<size_t>(i)].tab;
        // In an exclusive group Qt ignores unchecking the checked button; it loses its check when
        // the active tab is checked, so the loop's order does not matter.
        tab->setChecked(i == active_);
        tab->setFocusPolicy(i == active_ ? Qt::TabFocus : Qt::ClickFocus);
        if (tab->hasFocus())
            focused = tab;
        if (i == active_)
            selected = tab;
    }
    // The focus given to the page control goes to the selected tab.
    setFocusProxy(selected && TabVisible(active_) ? selected : nullptr);
    // Focus moves just when another tab held it; focus inside a page or elsewhere in the window is
    // left alone.
    if (focused && selected && focused != selected)
        selected->setFocus(Qt::TabFocusReason);
}

void TPageControl::SetTabVisible(int index, bool visible) {
    if (!Page(index))
        return;
    TPage& page = pages_[static_cast<size_t>(index)];
    if (page.tabVisible == visible)
        return;
    // Hiding the active page's tab does not change the page; it stays shown and TabIndex() then
    // gives -1.
    page.tabVisible = visible;
    page.tab->setVisible(visible);
    ArrangeTabs(width(), true);
}

bool TPageControl::TabVisible(int index) const {
    return Page(index) && pages_[static_cast<size_t>(index)].tabVisible;
}

int TPageControl::TabIndexOf(int index) const {
    if (!TabVisible(index))
        return -1;
    // Counts the visible tabs before this one: with page 1 of 0 to 3 hidden, page 3 has tab index
    // 2.
    int tab = 0;
    for (int i = 0; i < index; ++i)
        if (pages_[static_cast<size_t>(i)].tabVisible)
            ++tab;
    return tab;
}

int TPageControl::TabIndex() const { return TabIndexOf(active_); }

QAbstractButton* TPageControl::TabButton(int index) const {
    return Page(index) ? pages_[static_cast<size_t>(index)].tab : nullptr;
}

// Tabs fill a row from the left and wrap when the next one would pass the width. At width 200,
// three tabs of 90 start at 0 and 92, and the third, which would end at 184 + 90 = 274, opens a
// second row. With `move` false nothing is placed and just the height is worked out.
int TPageControl::ArrangeTabs(int width, bool move) {
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    for (const TPage& page : pages_) {
        if (!page.tabVisible)
            continue;
        const QSize size(page.tab->fontMetrics().horizontalAdvance(page.tab->text()) + kTabPadding,
                         page.tab->sizeHint().height());
        // The x > 0 test keeps a tab wider than the whole row from wrapping endlessly into empty
        // rows; it stands first in its row and runs over the edge.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight + kTabSpacing;
            rowHeight = 0;
        }
        if (move)
            page.tab->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + kTabSpacing;
        rowHeight = std::max(rowHeight, size.height());
    }
    const int height = y + rowHeight;
    // The bar's height is touched just when the number or height of rows changes it; activating
    // the layout at once moves the stack in the same pass.
    if (move && tabBar_->height() != height) {
        tabBar_->setFixedHeight(height);
        if (layout())
            layout()->activate();
    }
    return height;
}

void TPageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ArrangeTabs(event->size().width(), true);
}

QSize TPageControl::sizeHint() const { return {800, 600}; }
