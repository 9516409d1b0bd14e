#pragma once
// TfrmReportPreview: the preview window of printed documents. It opens
// maximised with the page zoomed to the window's width and pages through the
// document; its print button prints all pages as the shared report's
// printer settings say. It has no thumbnails, search, save or load.
#include "printing/QRPages.h"

#include <QDialog>

#include <string>

class QLabel;
class QPushButton;
class QScrollArea;

class TfrmReportPreview : public QDialog {
    Q_OBJECT
public:
    TfrmReportPreview(const TQRPreparedPages& pages, const std::string& caption, QWidget* parent = nullptr);

    QPushButton* btnFirst = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnLast = nullptr;
    QLabel* labPage = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    QScrollArea* sbPage = nullptr;
    QLabel* imgPage = nullptr;

    int PageIndex() const { return pageIndex_; }
    void ShowPage(int index);
    void btnPrintClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void RenderShownPage();

    const TQRPreparedPages& pages_;
    std::string caption_;
    int pageIndex_ = 0;
};

// Shows the pages in the preview window, modally, maximised.
void ShowReportPreview(const TQRPreparedPages& pages, const std::string& caption);
