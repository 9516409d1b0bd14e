/*
 * Shows a health-card error as three parts cut from one text: message, link and host tag. The
 * constructor builds the labels first and then calls FormShow, which splits the text and fills
 * them. A click on the link ends in lblLinkClick, which passes it to openLink_ only if
 * IsServiceLink accepts it for the configured service, and otherwise writes it to the action log.
 */
#include "identity/widgets/ZVRNHICCErrorPW.h"

#include "exchange/ServerAddresses.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "identity/HealthCardErrorText.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QStyle>
#include <QUrl>

TfrmZVRNHICCErrorPW::TfrmZVRNHICCErrorPW(const std::string& text, std::function<void(const std::string&)> openLink,
                                         QWidget* parent)
    : QDialog(parent), text_(text), openLink_(std::move(openLink)) {
    // Calling an empty std::function throws, so the default is filled in before a link can be
    // clicked.
    if (!openLink_)
        openLink_ = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    Build();
    FormShow();
}

void TfrmZVRNHICCErrorPW::Build() {
    setObjectName(QStringLiteral("frmZVRNHICCErrorPW"));
    setWindowTitle(QString::fromStdString(std::to_string(TaxYear) + "年度Nomira-嚴重錯誤"));
    setFixedSize(778, 235);
    setFont(ProgramFontPixels("新細明體", 16));
    img1 = Place<QLabel>(this, "img1", QRect(20, 24, 50, 50));
    img1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(50, 50));
    lblMsg = Place<QLabel>(this, "lblMsg", QRect(88, 20, 670, 90));
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblLink = Place<QLabel>(this, "lblLink", QRect(88, 116, 670, 24));
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->setTextFormat(Qt::RichText);
    lblHostName = Place<QLabel>(this, "lblHostName", QRect(88, 146, 670, 24));
    btOK = Place<TGradBtn>(this, "btOK", QRect(314, 186, 150, 33), {.caption = QStringLiteral("確認"), .tab = 0});
    connect(btOK, &TGradBtn::clicked, this, &QDialog::accept);
    connect(lblLink, &QLabel::linkActivated, this, [this] { lblLinkClick(); });
}

void TfrmZVRNHICCErrorPW::FormShow() {
    const THealthCardErrorParts parts = SplitHealthCardErrorText(text_);
    // The link is kept as received; only the copy for display is escaped. The check and the
    // opening therefore work on the real text.
    link_ = parts.link;
    lblMsg->setText(QString::fromStdString(parts.message));
    const QString link = QString::fromStdString(parts.link).toHtmlEscaped();
    // The label reads rich text, so escaping keeps characters such as & and < in the link from
    // acting as markup. The href is just "#", because the click handler uses link_ and ignores the
    // address the label reports.
    lblLink->setText(link.isEmpty() ? QString()
                                    : QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>").arg(link));
    lblLink->setVisible(!link.isEmpty());
    lblHostName->setText(QString::fromStdString(parts.hostTag));
}

void TfrmZVRNHICCErrorPW::lblLinkClick() {
    if (link_.empty())
        return;
    // A link that does not belong to the service stays readable in the window but is not opened.
    if (IsServiceLink(link_, ServerAddresses.HealthCardService))
        openLink_(link_);
    else
        AppendActionLog("網址不屬於健保卡服務, 不開啟: " + link_);
}
