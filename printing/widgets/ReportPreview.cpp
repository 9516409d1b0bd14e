/*
 * Shows prepared pages one at a time in a modal window and prints them on request. The buttons and
 * the paging keys all go through ShowPage, which limits the index, updates the label and buttons
 * and then calls RenderShownPage. That method draws the page afresh for the present width, and the
 * event filter calls it again whenever the scroll area's viewport changes size. The pages are held
 * by reference, so they must outlive the window.
 */
#include "printing/widgets/ReportPreview.h"

#include "printing/ReportOutput.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Logical pixels of the viewport's width left free beside the page.
constexpr int PageGap = 24;

QFont FormFont() { return ProgramFont(QStringLiteral("細明體"), 11); }

} // namespace

TfrmReportPreview::TfrmReportPreview(const TQRPreparedPages& pages, const std::string& caption,
                                     QWidget* parent)
    : QDialog(parent), pages_(pages), caption_(caption) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QString::fromStdString(caption));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setFont(FormFont());
    // The controls must exist before ShowPage, which writes to the label and the buttons. The
    // first drawing uses a provisional width; the resize event that comes with showing the window
    // corrects it.
    BuildForm();
    ShowPage(0);
}

void TfrmReportPreview::BuildForm() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlTools"));
    bar->setFixedHeight(40);
    btnFirst =
        Place<QPushButton>(bar, "btnFirst", {8, 4, 80, 32}, {.caption = QStringLiteral("第一頁"), .tab = 0});
    btnPrior =
        Place<QPushButton>(bar, "btnPrior", {92, 4, 80, 32}, {.caption = QStringLiteral("上一頁"), .tab = 1});
    btnNext =
        Place<QPushButton>(bar, "btnNext", {176, 4, 80, 32}, {.caption = QStringLiteral("下一頁"), .tab = 2});
    btnLast =
        Place<QPushButton>(bar, "btnLast", {260, 4, 80, 32}, {.caption = QStringLiteral("最後頁"), .tab = 3});
    labPage = Place<QLabel>(bar, "labPage", {352, 4, 200, 32});
    btnPrint =
        Place<QPushButton>(bar, "btnPrint", {560, 4, 80, 32}, {.caption = QStringLiteral("列印"), .tab = 4});
    btnClose =
        Place<QPushButton>(bar, "btnClose", {644, 4, 80, 32}, {.caption = QStringLiteral("關閉"), .tab = 5});

    sbPage = new QScrollArea(this);
    sbPage->setObjectName(QStringLiteral("sbPage"));
    sbPage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    sbPage->setBackgroundRole(QPalette::Dark);
    imgPage = new QLabel;
    imgPage->setObjectName(QStringLiteral("imgPage"));
    // The scroll area takes ownership of the label, which is why imgPage is created without a
    // parent.
    sbPage->setWidget(imgPage);
    sbPage->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(sbPage, 1);

    connect(btnFirst, &QPushButton::clicked, this, [this] { ShowPage(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { ShowPage(pageIndex_ - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { ShowPage(pageIndex_ + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { ShowPage(pages_.PageCount() - 1); });
    connect(btnPrint, &QPushButton::clicked, this, &TfrmReportPreview::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmReportPreview::ShowPage(int index) {
    const int count = pages_.PageCount();
    // Callers may pass an index one step outside the document. With 3 pages, index 3 becomes 2 and
    // -1 becomes 0; with no pages the result is 0 and the label reads 0 of 0.
    pageIndex_ = std::clamp(index, 0, std::max(count - 1, 0));
    labPage->setText(QStringLiteral("第 %1 頁／共 %2 頁").arg(count ? pageIndex_ + 1 : 0).arg(count));
    btnFirst->setEnabled(pageIndex_ > 0);
    btnPrior->setEnabled(pageIndex_ > 0);
    btnNext->setEnabled(pageIndex_ + 1 < count);
    btnLast->setEnabled(pageIndex_ + 1 < count);
    btnPrint->setEnabled(count > 0);
    RenderShownPage();
    // A new page starts at its top. This is done here and not in RenderShownPage, so resizing the
    // window does not jump back to the top.
    sbPage->verticalScrollBar()->setValue(0);
}

// The page at the width of the window.
void TfrmReportPreview::RenderShownPage() {
    if (pages_.pages.empty()) {
        imgPage->clear();
        return;
    }
    const TQRPage& page = pages_.pages[size_t(pageIndex_)];
    const int width = std::max(sbPage->viewport()->width() - PageGap, 100);
    // The page width is in millimetres, so dividing by 25.4 gives inches. A page 210 wide in a
    // viewport of 1014 gets 990 logical pixels, about 119.7 dpi; a device pixel ratio of 2 doubles
    // that to about 239.5.
    const double dpi = width / (page.size.width() / 25.4) * devicePixelRatioF();
    QImage image = RenderPage(page, dpi);
    // Marks the extra pixels as density, not size: an image 1980 pixels wide at ratio 2 is laid
    // out 990 wide.
    image.setDevicePixelRatio(devicePixelRatioF());
    imgPage->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label has to take the image's
    // logical size here.
    imgPage->resize(imgPage->pixmap().deviceIndependentSize().toSize());
}

// The duplex setting is read at the moment of the click, not when the window opens.
void TfrmReportPreview::btnPrintClick() { PrintPages(pages_, caption_, QRBlank().Duplex); }

bool TfrmReportPreview::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the event goes on to the base class, so the viewport still handles its own
    // resize.
    if (watched == sbPage->viewport() && event->type() == QEvent::Resize)
        RenderShownPage();
    return QDialog::eventFilter(watched, event);
}

// Paging past either end is harmless here, since ShowPage limits the index and shows the first or
// last page again.
void TfrmReportPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
        ShowPage(pageIndex_ + 1);
        return;
    case Qt::Key_PageUp:
        ShowPage(pageIndex_ - 1);
        return;
    case Qt::Key_Home:
        ShowPage(0);
        return;
    case Qt::Key_End:
        ShowPage(pages_.PageCount() - 1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void ShowReportPreview(const TQRPreparedPages& pages, const std::string& caption) {
    TfrmReportPreview preview(pages, caption, QApplication::activeWindow());
    preview.setWindowState(Qt::WindowMaximized);
    // exec() blocks until the window closes, which keeps the caller's pages alive for as long as
    // the preview refers to them.
    preview.exec();
}
