/*
 * Shows a tall picture in a scrolled area above a fixed bar with one button. Build makes
 * everything at construction; the button merely closes the dialog, and no choice is handed back to
 * the caller.
 */
#include "mainwindow/ZVRTLSMsg.h"

#include "helpers/widgets/ProgramPictures.h"
#include "mainwindow/NoticePanel.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QLabel>
#include <QLayout>

namespace {

const QSize kClientSize(800, 920);
constexpr int kBarHeight = 56;

} // namespace

TfrmTLSMsg::TfrmTLSMsg(QWidget* parent) : QDialog(parent) { Build(); }

TfrmTLSMsg::~TfrmTLSMsg() = default;

void TfrmTLSMsg::Build() {
    setObjectName(QStringLiteral("frmTLSMsg"));
    setWindowTitle(QStringLiteral("網路連線設定說明"));
    // The flags are given as a full set, so the window gets the buttons named here and no minimise
    // button.
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QWidget* client = MakeScrolledClient(this, kClientSize, Qt::white);
    Image1 = Place<QLabel>(client, "Image1", {20, 10, 760, 900});
    Image1->setPixmap(QPixmap::fromImage(LoadProgramPicture("TLSMsg.png")));
    Image1->setAccessibleName(QStringLiteral("傳輸加密設定說明圖"));

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setFixedHeight(kBarHeight);
    // The bar joins the dialog's layout and not the scrolled client, so the button stays in view
    // while the picture scrolls. MakeScrolledClient has to run first, since the layout used here
    // comes from it.
    layout()->addWidget(pnlBottom);
    btnOk = Place<TGradBtn>(pnlBottom, "btnOk", {300, 8, 200, 40},
                            {.font = ProgramFontPixels(QStringLiteral("細明體"), 19),
                             .caption = QStringLiteral("我已瞭解"),
                             .tab = 0});
    connect(btnOk, &TGradBtn::clicked, this, &TfrmTLSMsg::btnOkClick);

    // The bar's height is added to the picture area: 920 + 56 = 976.
    resize(kClientSize.width(), kClientSize.height() + kBarHeight);
}

void TfrmTLSMsg::btnOkClick() { close(); }
