/*
 * Lets the user tick one downloaded loan and hands it to the caller through the record position of
 * mpDeb. FormShow fills the list so that row i stands for record i, and it must run before exec.
 * Ticks arrive either from the tick box itself or from a press on the text, and both end in
 * clbDebClickCheck, which clears the other rows. The take-over button moves mpDeb to the ticked
 * row, runs the callback and closes; tookOver_ records whether a loan was really passed on. The
 * legal notes are a separate dialog, and a hook offers the picker to the deduction page.
 */
#include "mainwindow/pages/deductions/ZVRSelectDeb.h"

#include "helpers/CusDialog.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLib.h"
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "mainwindow/pages/deductions/ZVRSelectDebRules.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>

namespace {

QFont DialogFont() { return ProgramFontPixels(QStringLiteral("新細明體"), 13); }

// Columns measured in bytes line up only where a double-byte character
// takes two cells.
QFont LoanFont() {
    QFont font(QStringLiteral("Noto Sans Mono CJK TC"));
    font.setPixelSize(13);
    // The hint steers Qt to another fixed-pitch font where the named family is not installed.
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Needs the final size of the widget, because half of it is subtracted from the screen's centre;
// callers therefore set the fixed size first. Without a screen the position is left alone.
void CentreOnScreen(QWidget& widget) {
    if (QScreen* screen = QApplication::primaryScreen())
        widget.move(screen->availableGeometry().center() - widget.rect().center());
}

const char* const kDebMsgText =
    "<p><b>提醒您!您勾選帶入的房貸扣除額, 須符合下述法令要件，始能扣除：</b></p>"
    "<ol>"
    "<li>房屋須登記為納稅義務人本人、配偶或受扶養親屬所有。</li>"
    "<li>納稅義務人本人、配偶或受扶養親屬於課稅年度在該地址辦竣戶籍登記，且無出租、供營業或執行業務使用。</li>"
    "<li>借款人須為納稅義務人本人、配偶或受扶養親屬，且係向金融機構借款購置該自用住宅。</li>"
    "<li>每一申報戶以一屋為限，每年扣除額以新臺幣30萬元為限。</li>"
    "<li>申報有儲蓄投資特別扣除額者，其購屋借款利息應先減除儲蓄投資特別扣除額後，以其餘額申報扣除。</li>"
    "</ol>"
    "<p>不符合上述要件者，請勿帶入，以免遭稽徵機關剔除補稅。</p>";

} // namespace

TfrmZVRSelectDeb::TfrmZVRSelectDeb(TdmZVRMain& dm, std::function<void()> takeOver, QWidget* parent)
    : QDialog(parent), dm_(dm), takeOver_(std::move(takeOver)) {
    Build();
}

void TfrmZVRSelectDeb::Build() {
    setObjectName(QStringLiteral("frmZVRSelectDeb"));
    setWindowTitle(QStringLiteral("列舉扣除購屋借款利息資料"));
    const QFont font = DialogFont();
    setFont(font);
    setFixedSize(960, 420);
    CentreOnScreen(*this);

    Place<QLabel>(this, "Label1", {12, 12, 120, 22}, {.font = font, .caption = "納稅義務人"});
    labID = Place<QLabel>(this, "labID", {136, 12, 120, 22}, {.font = font});
    labName = Place<QLabel>(this, "labName", {260, 12, 240, 22}, {.font = font});
    Place<QLabel>(this, "Label2", {12, 40, 120, 22}, {.font = font, .caption = "申報時戶籍地"});
    edAddr = Place<QLineEdit>(this, "edAddr", {136, 40, 600, 22}, {.font = font});
    edAddr->setReadOnly(true);
    Place<QLabel>(this, "Label3", {12, 70, 600, 22}, {.font = font, .caption = "請選擇一筆資料，勾選後按【帶入】鈕。"});

    // The column captions over the byte columns of the lines.
    const QFont loanFont = LoanFont();
    // One cell is the advance of a digit and stands for one byte of the line, so byte widths turn
    // directly into pixels.
    const int cell = QFontMetrics(loanFont).horizontalAdvance(QLatin1Char('0'));
    // 12 is the left edge of the list below; 28 more leaves room for the tick box in front of the
    // text.
    const int textLeft = 12 + 28;
    int column = 0;
    const std::pair<const char*, int> captions[] = {
        {"借款人姓名", 10}, {"身分證統一編號", 15}, {"貸款銀行", 14}, {"實際繳息金額", 13}, {"房屋坐落地址", 40}};
    // The widths must match those DebLine gives its columns, or captions and data drift apart. The
    // third caption, for example, starts after 10 + 15 = 25 cells, at textLeft + 25 * cell.
    for (auto [caption, width] : captions) {
        auto* label = Place<QLabel>(this, caption, {textLeft + column * cell, 98, width * cell, 20},
                                    {.font = font, .caption = caption});
        // The caption also went in as the object name; emptying it leaves these labels without
        // one.
        label->setObjectName(QString());
        column += width;
    }
    clbDeb = Place<QListWidget>(this, "clbDeb", {12, 120, 936, 240}, {.font = loanFont, .tab = 0});
    // A list widget receives its mouse events in the viewport, so a filter on clbDeb itself would
    // miss the presses.
    clbDeb->viewport()->installEventFilter(this);
    btnOk = Place<TGradBtn>(this, "btnOk", {560, 372, 110, 32}, {.font = font, .caption = "帶入", .tab = 1});
    btnCancel = Place<TGradBtn>(this, "btnCancel", {684, 372, 110, 32}, {.font = font, .caption = "取消", .tab = 2});
    btnMsg = Place<TGradBtn>(this, "btnMsg", {808, 372, 110, 32}, {.font = font, .caption = "法令說明", .tab = 3});

    // itemChanged also fires when code sets a check state, so ticks set by clbDebMouseDown run
    // through the same handler as those of the tick box.
    connect(clbDeb, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { clbDebClickCheck(item); });
    connect(btnOk, &QAbstractButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QAbstractButton::clicked, this, [this] { reject(); });
    connect(btnMsg, &QAbstractButton::clicked, this, [this] { btnMsgClick(); });
}

void TfrmZVRSelectDeb::FormShow() {
    // Reset on each show, so a result from an earlier run is not reported again.
    tookOver_ = false;
    TMemoryParsing& basic = dm_.mpBasic;
    if (basic.GetRecordCount() > 0) {
        basic.First();
        labID->setText(Cp950ToQString(TrimSpaces(basic.GetFieldAsString("IDN"))));
        std::u16string name;
        try {
            name = HexTextToWide(TrimSpaces(basic.GetFieldAsString("NMCODE")));
        } catch (const std::exception&) {
            // A damaged name code shows no name.
        }
        labName->setText(QString::fromStdU16String(name));
    }
    clbDeb->clear();
    // DebLines gives the lines in record order. The rows must stay in that order, since btnOkClick
    // uses the row number as the record number.
    for (const std::string& line : DebLines(dm_)) {
        auto* item = new QListWidgetItem(Cp950ToQString(line), clbDeb);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

// Keeps at most one row ticked: a new tick clears the others, while removing a tick changes
// nothing else. unticking_ drops the signals that the loop itself raises.
void TfrmZVRSelectDeb::clbDebClickCheck(QListWidgetItem* item) {
    if (unticking_ || !item || item->checkState() != Qt::Checked)
        return;
    unticking_ = true;
    for (int row = 0; row < clbDeb->count(); ++row)
        if (clbDeb->item(row) != item)
            clbDeb->item(row)->setCheckState(Qt::Unchecked);
    unticking_ = false;
}

void TfrmZVRSelectDeb::clbDebMouseDown(QPoint at) {
    // The leftmost 15 pixels belong to the tick box, which Qt toggles itself; toggling here as
    // well would cancel that out.
    if (at.x() < 15)
        return;
    if (QListWidgetItem* item = clbDeb->itemAt(at))
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool TfrmZVRSelectDeb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == clbDeb->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && press->position().toPoint().x() >= 15) {
            clbDebMouseDown(press->position().toPoint());
            // The press is swallowed below, so the list does not select the row by itself and the
            // current item has to be set here.
            if (QListWidgetItem* item = clbDeb->itemAt(press->position().toPoint()))
                clbDeb->setCurrentItem(item);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Passes on the ticked row, if there is one. Without a tick the dialog still closes as accepted,
// but tookOver_ stays false.
void TfrmZVRSelectDeb::btnOkClick() {
    for (int row = clbDeb->count() - 1; row >= 0; --row) {
        if (clbDeb->item(row)->checkState() != Qt::Checked)
            continue;
        tookOver_ = true;
        // The callback takes no argument, so mpDeb has to stand on the chosen loan before it runs.
        dm_.mpDeb.MoveTo(row);
        if (takeOver_)
            takeOver_();
        ShowMsgInfo("Hint_Deduct_DebMsg");
    }
    accept();
}

void TfrmZVRSelectDeb::btnMsgClick() { ShowDebMsg(this); }

bool ShowSelectDeb(TdmZVRMain& dm, const std::function<void()>& takeOver, QWidget* parent) {
    TfrmZVRSelectDeb dialog(dm, takeOver, parent);
    dialog.FormShow();
    const int result = dialog.exec();
    // Accepted alone is not enough, because the button also accepts when nothing is ticked.
    return result == QDialog::Accepted && dialog.TookOver();
}

void ShowDebMsg(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmDebMsg"));
    dialog.setWindowTitle(QStringLiteral("frmDebMsg"));
    const QFont font = DialogFont();
    dialog.setFont(font);
    dialog.setFixedSize(560, 360);
    CentreOnScreen(dialog);
    auto* reInfo = Place<QTextBrowser>(&dialog, "reInfo", {12, 12, 536, 290}, {.font = font});
    reInfo->setHtml(QString::fromUtf8(kDebMsgText));
    auto* ok = Place<TGradBtn>(&dialog, "btnOK", {220, 314, 120, 32}, {.font = font, .caption = "我已經了解"});
    QObject::connect(ok, &QAbstractButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}

void InstallSelectDeb(QWidget* window, TdmZVRMain& dm) {
    QPointer<QWidget> owner(window);
    // The hook keeps a plain pointer, so the data module must live for as long as the hook can be
    // called. The window is guarded by the QPointer, and a destroyed one yields false.
    TdmZVRMain* module = &dm;
    DeductPageHooks().ShowSelectDeb = [owner, module](const std::function<void()>& takeOver) {
        return owner ? ShowSelectDeb(*module, takeOver, owner) : false;
    };
}
