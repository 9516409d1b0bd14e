/*
 * Implements a push button that starts one database action of its kernel, chosen by its kind. The
 * kind supplies caption, icon and modal result; the kernel adds the shortcut to the caption and,
 * through its messages, decides when the button is enabled. Qt's clicked signal leads to Click,
 * which wraps the action in BeforeClick and AfterClick and picks between the kernel's action,
 * closing the window and the plain OnClick route.
 */
#include "recordmodel/widgets/JDBBitBtn.h"

#include <QDialog>
#include <QMouseEvent>
#include <QPainter>

namespace {

// A '|' in a caption separates the two texts between which UpdateCaption chooses for cbkClearShow.
struct KindLook {
    const char* caption;
    int modalResult;
    const char* description; // the hint a form gives the button
};

// Indexed by the number of the kind, so the rows must keep the order of the kinds. cbkCustom has
// no row; its users test for it before they index.
constexpr KindLook kKindLooks[] = {
    {"新增", 0, "請先將編輯畫面上之欄位資料於輸入完整後, 按下此鈕即可完成新增作業."},
    {"修改", 0, "請先將編輯畫面上之欄位資料於修改完整後, 按下此鈕即可完成修改作業."},
    {"刪除", 0, "按下此鈕即可完成刪除此筆資料."},
    {"清除|顯示", 0,
     "清除畫面上所顯示之所有欄位, 但是資料庫之資料依然保留不予變動|還原顯示資料庫中之資料至各畫面欄位."},
    {"查詢", 0, "於畫面上將欲查詢之條件資料輸入, 再按此鈕即可進入查詢模式."},
    {"第一筆", 0, "移動編輯位置至第一筆, 並將資料顯示."},
    {"上一筆", 0, "移動編輯位置至上一筆, 並將資料顯示."},
    {"下一筆", 0, "移動編輯位置至下一筆, 並將資料顯示."},
    {"最後一筆", 0, "移動編輯位置至最後一筆, 並將資料顯示."},
    {"離開", mrAbort, "離開此一編輯畫面."},
    {"說明", 0, "提供操作畫面之說明."},
};

} // namespace

TJDBBitBtn::TJDBBitBtn(QWidget* parent, TJDBBitBtnKind kind) : TJDBKernelClient<QPushButton>(parent) {
    resize(108, sizeHint().height());
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
    SetKind(kind);
    BindToParent();
}

QString TJDBBitBtn::KindDescription(TJDBBitBtnKind kind) {
    return kind >= cbkAppend && kind < cbkCustom ? QString::fromUtf8(kKindLooks[kind].description)
                                                 : QString();
}

// Overwrites a caption and ModalResult set earlier, so own values belong after this call. Changing
// to cbkCustom keeps the caption, result and icon of the kind before.
void TJDBBitBtn::SetKind(TJDBBitBtnKind kind) {
    if (kind == kind_)
        return;
    if (kind != cbkCustom) {
        caption_ = QString::fromUtf8(kKindLooks[kind].caption);
        ModalResult = kKindLooks[kind].modalResult;
        setIcon(JDBButtonGlyph(kind));
    }
    // UpdateCaption reads kind_, so it has to run after this.
    kind_ = kind;
    UpdateCaption();
    update();
}

void TJDBBitBtn::SetCaption(const QString& caption) {
    if (caption == caption_)
        return;
    caption_ = caption;
    UpdateCaption();
}

// Builds the shown text afresh from caption_, which keeps both halves and no shortcut, so repeated
// calls add nothing twice. With "清除|顯示" the button shows "清除", and "顯示" once the kernel's screen
// is cleared; a shortcut F5 would add "[F5]".
void TJDBBitBtn::UpdateCaption() {
    QString shown = caption_;
    if (kind_ == cbkClearShow && shown.contains('|')) {
        bool cleared = kernel_ && kernel_->ClearedScreen();
        shown = cleared ? shown.section('|', 1) : shown.section('|', 0, 0);
    }
    if (kind_ < cbkHelp && kernel_) {
        // The cast needs the kinds below cbkHelp to have the same numbers as the kernel's actions.
        QKeySequence shortcut = kernel_->GetShortCut(static_cast<TJDBActionKind>(kind_));
        if (!shortcut.isEmpty())
            shown += "[" + shortcut.toString(QKeySequence::NativeText) + "]";
    }
    setText(shown);
}

void TJDBBitBtn::SetEnabled(bool value) {
    if (value == userEnabled_)
        return;
    userEnabled_ = value;
    ApplyEnabled();
}

void TJDBBitBtn::SetKernelEnabled(bool value) {
    if (value == kernelEnabled_)
        return;
    kernelEnabled_ = value;
    ApplyEnabled();
}

// The form's wish and the kernel's state are kept apart, and both must be true. A form that
// disables the button is thus not overruled when the kernel allows the action again. Calling
// setEnabled directly would be undone by the next change of either flag.
void TJDBBitBtn::ApplyEnabled() { setEnabled(userEnabled_ && kernelEnabled_); }

// A new kernel also gives the caption its shortcut.
void TJDBBitBtn::SetKernel(TJDBKernel* kernel) {
    if (kernel == kernel_)
        return;
    kernel_ = kernel;
    UpdateCaption();
}

void TJDBBitBtn::JDBKernelMessage(TJDBKernelMessage& message) {
    switch (message.WParam) {
    case JDB_RESETDATA:
        if (!kernel_)
            return;
        // A change of position matters to the four movement buttons alone: on the first record,
        // first and prior go grey, on the last record, next and last.
        if (kind_ == cbkFirst || kind_ == cbkPrior)
            SetKernelEnabled(!kernel_->AtFirst());
        else if (kind_ == cbkNext || kind_ == cbkLast)
            SetKernelEnabled(!kernel_->AtLast());
        UpdateCaption();
        break;
    case JDB_REFRESHSTATE:
        RefreshState();
        break;
    case JDB_CLEARDATA:
        UpdateCaption();
        break;
    case JDB_QUERYMODE:
        if (kernel_ && kind_ == cbkQuery && queryLook_ != kernel_->QueryMode()) {
            queryLook_ = kernel_->QueryMode();
            update();
        }
        break;
    default:
        break;
    }
}

void TJDBBitBtn::RefreshState() {
    if (!kernel_) {
        SetKernelEnabled(false);
        return;
    }
    // First the general condition, an active database, then the narrower one of the kind. Kinds
    // without a case below need no more than the active database; cbkCustom keeps the state it
    // has.
    if (kind_ != cbkCustom)
        SetKernelEnabled(kernel_->GetDBActive());
    if (kernelEnabled_) {
        switch (kind_) {
        case cbkAppend:
        case cbkUpdate:
            SetKernelEnabled(kernel_->GetDBCanModify());
            break;
        case cbkDelete:
            // Deleting needs a record, whereas appending is possible in an empty table.
            SetKernelEnabled(kernel_->GetDBCanModify() && !kernel_->GetDBIsEmpty());
            break;
        case cbkQuery:
            SetKernelEnabled(!kernel_->GetDBIsEmpty());
            break;
        case cbkFirst:
        case cbkPrior:
            SetKernelEnabled(!kernel_->AtFirst() && !kernel_->GetDBIsEmpty());
            break;
        case cbkNext:
        case cbkLast:
            SetKernelEnabled(!kernel_->AtLast() && !kernel_->GetDBIsEmpty());
            break;
        default:
            break;
        }
    }
    UpdateCaption();
}

// The button takes no click while its own runs (it stays focused and
// looks enabled, so that the focus does not move), and no action starts
// while another runs. Afterwards the published Enabled is True.
void TJDBBitBtn::Click() {
    if (clicking_)
        return;
    TJDBKernel::RunUserAction([this] {
        // Set inside the action, so that a click that is not run does not leave the button locked.
        clicking_ = true;
        auto finish = [this] {
            // Cleared before AfterClick, which may therefore click again. Enabled is set last and
            // so overrides a SetEnabled(false) made by either handler.
            clicking_ = false;
            if (AfterClick)
                AfterClick(this, kind_);
            SetEnabled(true);
        };
        try {
            bool canActive = true;
            if (BeforeClick)
                BeforeClick(this, kind_, canActive);
            // BeforeClick can stop the kernel's action through canActive, but not the plain click
            // of a button without a kernel. AfterClick follows in either case.
            if (!kernel_)
                InheritedClick();
            else if (canActive)
                RunKind();
        } catch (...) {
            // The button must be usable again after a failed action, so the clean-up runs before
            // the exception goes on.
            finish();
            throw;
        }
        finish();
    });
}

// Needs a kernel, which Click has checked.
void TJDBBitBtn::RunKind() {
    switch (kind_) {
    case cbkQuit:
        // A button without a parent is its own window and must not close itself.
        if (window() != this)
            window()->close();
        else
            InheritedClick();
        break;
    case cbkHelp: // no help viewer: the button's own click
    case cbkCustom:
        InheritedClick();
        break;
    default:
        kernel_->RunAction(static_cast<TJDBActionKind>(kind_));
        break;
    }
}

void TJDBBitBtn::InheritedClick() {
    if (OnClick)
        OnClick(this);
    // Read after OnClick, so the handler can still change it; 0 leaves the dialog open.
    if (ModalResult != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(ModalResult);
}

void TJDBBitBtn::mousePressEvent(QMouseEvent* event) {
    ownDoubleClick_.NotePress(*event);
    QPushButton::mousePressEvent(event);
}

void TJDBBitBtn::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !ownDoubleClick_.PairsWithOwnPress(*event)) {
        mousePressEvent(event);
        return;
    }
    // Not passed on, because Qt's default treats a double click as another press, which would give
    // a second click.
    event->accept();
}

void TJDBBitBtn::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!queryLook_)
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::blue, 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // Two outlines, one pixel apart, form a blue frame two pixels wide over the finished button,
    // two pixels in from its edge.
    painter.drawRect(rect().adjusted(2, 2, -3, -3));
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
}
