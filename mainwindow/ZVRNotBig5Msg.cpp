/*
 * Shows a scrolled notice made of two pictures, the lower one acting as a link. A click reaches
 * Image2Click, which hands the address from NotBig5HelpPage to the opener chosen at construction.
 * The code that makes a notice sets frmNotBig5Msg; only the clearing happens here.
 */
#include "mainwindow/ZVRNotBig5Msg.h"

#include "helpers/widgets/ProgramPictures.h"
#include "mainwindow/NoticePanel.h"
#include "exchange/ServerAddresses.h"
#include "mainwindow/ZVRAttention.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>

TfrmNotBig5Msg* frmNotBig5Msg = nullptr;

namespace {

const QSize kClientSize(800, 986);

QPixmap Picture(const char* name) { return QPixmap::fromImage(LoadProgramPicture(name)); }

} // namespace

std::string NotBig5HelpPage() { return TaxWebPage("/info_qa.html?id=1"); }

TfrmNotBig5Msg::TfrmNotBig5Msg(std::function<void(const std::string& url)> openUrl, QWidget* parent)
    : QDialog(parent), openUrl_(openUrl ? std::move(openUrl) : OpenWebPage) {
    Build();
}

// Several notices can exist in one run, and the global may already name a later one. Clearing it
// without the test would lose that one when an older notice is freed.
TfrmNotBig5Msg::~TfrmNotBig5Msg() {
    if (frmNotBig5Msg == this)
        frmNotBig5Msg = nullptr;
}

void TfrmNotBig5Msg::Build() {
    setObjectName(QStringLiteral("frmNotBig5Msg"));
    setWindowTitle(QStringLiteral("亂碼說明"));
    QWidget* client = MakeScrolledClient(this, kClientSize, Qt::white);
    Image1 = Place<QLabel>(client, "Image1", {20, 10, 760, 890});
    Image1->setPixmap(Picture("NotBig5Msg.png"));
    Image2 = Place<TNoticePanel>(client, "Image2", {250, 914, 300, 56}, {.tab = 0});
    Image2->setPixmap(Picture("NotBig5Link.png"));
    Image2->SetLink(true);
    Image2->setAccessibleName(QStringLiteral("常見問題說明"));
    connect(Image2, &TNoticePanel::clicked, this, &TfrmNotBig5Msg::Image2Click);
}

void TfrmNotBig5Msg::Image2Click() { openUrl_(NotBig5HelpPage()); }
