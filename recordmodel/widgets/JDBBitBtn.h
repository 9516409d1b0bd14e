#pragma once
// The action button of a data-entry panel: by its kind it runs one of its
// kernel's record actions, carries the matching caption, glyph and
// shortcut text, and enables itself from the kernel's state.
#include "recordmodel/widgets/JDBKernel.h"
#include "recordmodel/widgets/OwnDoubleClick.h"

#include <QPointer>
#include <QPushButton>

#include <functional>

enum TJDBBitBtnKind {
    cbkAppend,
    cbkUpdate,
    cbkDelete,
    cbkClearShow,
    cbkQuery,
    cbkFirst,
    cbkPrior,
    cbkNext,
    cbkLast,
    cbkQuit,
    cbkHelp,
    cbkCustom,
};

class TJDBBitBtn : public TJDBKernelClient<QPushButton> {
    Q_OBJECT
public:
    using TBeforeClickEvent = std::function<void(TJDBBitBtn* sender, TJDBBitBtnKind kind, bool& canActive)>;
    using TAfterClickEvent = std::function<void(TJDBBitBtn* sender, TJDBBitBtnKind kind)>;
    using TClickEvent = std::function<void(TJDBBitBtn* sender)>;

    explicit TJDBBitBtn(QWidget* parent = nullptr, TJDBBitBtnKind kind = cbkCustom);

    // The description of a kind, which forms give the button as its hint
    // (short and long hint joined by "|"); empty for cbkCustom.
    static QString KindDescription(TJDBBitBtnKind kind);

    TJDBBitBtnKind Kind() const { return kind_; }
    void SetKind(TJDBBitBtnKind kind);
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    // The user's enabled flag; the button is enabled when the kernel allows it too.
    bool Enabled() const { return userEnabled_; }
    void SetEnabled(bool value);
    bool KernelEnabled() const { return kernelEnabled_; }
    bool QueryLook() const { return queryLook_; }
    int ModalResult = 0;

    TBeforeClickEvent BeforeClick;
    TAfterClickEvent AfterClick;
    // The button's own click, for kinds that run no kernel action.
    TClickEvent OnClick;

    // Runs the button's work as a click does.
    void Click();

    void JDBKernelMessage(TJDBKernelMessage& message) override;
    void SetKernel(TJDBKernel* kernel) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The second press of the button's own double click is no click of its own.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void UpdateCaption();
    void SetKernelEnabled(bool value);
    void ApplyEnabled();
    void RefreshState();
    void InheritedClick();
    void RunKind();

    TJDBBitBtnKind kind_ = cbkCustom;
    TOwnDoubleClick ownDoubleClick_;
    QString caption_;
    bool userEnabled_ = true;
    bool kernelEnabled_ = true;
    bool queryLook_ = false;
    bool clicking_ = false;
};

// The glyph of a kind (normal and disabled), drawn by the program itself.
QIcon JDBButtonGlyph(TJDBBitBtnKind kind);
