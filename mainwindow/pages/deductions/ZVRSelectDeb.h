#pragma once
// The picker of the downloaded mortgage-interest loans (mpDeb): one line a
// loan in a fixed-width CJK font, one tick at a time; "帶入" hands the
// ticked loan to the caller's take-over. The legal notes on the deduction
// are a window of their own.
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class TdmZVRMain;
class TGradBtn;

class TfrmZVRSelectDeb : public QDialog {
    Q_OBJECT
public:
    TfrmZVRSelectDeb(TdmZVRMain& dm, std::function<void()> takeOver, QWidget* parent = nullptr);

    // Fills the labels and the list from mpBasic and mpDeb.
    void FormShow();
    bool TookOver() const { return tookOver_; }

    // ---- handlers ----
    void clbDebClickCheck(QListWidgetItem* item);
    void clbDebMouseDown(QPoint at);
    void btnOkClick();
    void btnMsgClick();

    // ---- components ----
    QLabel *labID = nullptr, *labName = nullptr;
    QLineEdit* edAddr = nullptr;
    QListWidget* clbDeb = nullptr;
    TGradBtn *btnOk = nullptr, *btnCancel = nullptr, *btnMsg = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();

    TdmZVRMain& dm_;
    std::function<void()> takeOver_;
    bool tookOver_ = false;
    bool unticking_ = false;
};

// Runs the picker modally; true when it closed with "帶入" and a loan was
// taken over (mpDeb is then on that loan).
bool ShowSelectDeb(TdmZVRMain& dm, const std::function<void()>& takeOver, QWidget* parent = nullptr);
// The legal notes on deducting mortgage interest, modal.
void ShowDebMsg(QWidget* parent = nullptr);
// The deduction page picks loans through this.
void InstallSelectDeb(QWidget* window, TdmZVRMain& dm);
