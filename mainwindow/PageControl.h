#pragma once
// TPageControl: the main window's page control. Flat tab buttons wrap onto
// as many rows as the width needs, over a stack of pages. Unlike a tab
// widget it asks before a change (changing(allow), which may refuse) and
// tells after it (changed()); a page can also be made active without either.
// Page indexes count every page; tab indexes only the pages whose tab shows.
#include <QPointer>
#include <QWidget>

#include <vector>

class QAbstractButton;
class QButtonGroup;
class QShortcut;
class QStackedWidget;

// Widgets disabled for a while: those it disabled are enabled again, those
// that were disabled already stay so.
class TDisabledWidgets {
public:
    void Disable(QWidget* widget);
    void EnableAll();

private:
    std::vector<QPointer<QWidget>> widgets_;
};

class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // Adds a page with its tab; returns its page index.
    int AddPage(QWidget* page, const QString& caption);
    int PageCount() const { return static_cast<int>(pages_.size()); }
    QWidget* Page(int index) const;
    // The page index of a page, -1 for none.
    int IndexOf(const QWidget* page) const;

    int ActivePageIndex() const { return active_; }
    QWidget* ActivePage() const { return Page(active_); }
    // The page becomes active without changing() or changed().
    void SetActivePageSilently(int index);
    // A change as a click on the tab makes it: changing(allow), and when
    // allowed the page becomes active and changed() follows. False when
    // refused or when the page was already active.
    bool SelectPage(int index);
    // SelectPage of the next page with a visible tab after (`step` 1) or
    // before (-1) the active one, round the end; Ctrl+Tab, Ctrl+PgDn and
    // Ctrl+Shift+Tab, Ctrl+PgUp within the control.
    bool SelectNeighbour(int step);

    void SetTabVisible(int index, bool visible);
    bool TabVisible(int index) const;
    // Tab index of the active page, -1 when its tab is hidden.
    int TabIndex() const;
    int TabIndexOf(int index) const;
    QAbstractButton* TabButton(int index) const;

    // A busy control takes no input: its tab row, its keys and the page
    // shown are disabled, and a page shown while it is busy as well; the
    // other pages are not touched, as nothing reaches a page not shown.
    void SetBusy(bool busy);

    QSize sizeHint() const override;

signals:
    void changing(bool& allow);
    void changed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct TPage {
        QWidget* page;
        QAbstractButton* tab;
        bool tabVisible = true;
    };
    void BindKeys();
    void TabClicked(int index);
    void ShowActiveTab();
    // Places the tab buttons in rows; returns the height of the rows.
    int ArrangeTabs(int width, bool move);

    QWidget* tabBar_;
    QStackedWidget* stack_;
    QButtonGroup* group_;
    std::vector<TPage> pages_;
    int active_ = -1;
    std::vector<QShortcut*> shortcuts_;
    bool busy_ = false;
    TDisabledWidgets busyDisabled_;
};
