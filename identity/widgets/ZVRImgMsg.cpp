/*
 * Shows a picture notice with one or two buttons in a single window that is reused between calls.
 * ShowImgMsg gets the window, lets Prepare choose the picture and title, sets the buttons, has
 * FormShow lay everything out and then runs it modally. FormShow must come after the others,
 * because it reads picture_ and whether btn2 is hidden.
 */
#include "identity/widgets/ZVRImgMsg.h"

#include "helpers/UserInterface.h"
#include "helpers/ZVRFolders.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QLabel>
#include <QPixmap>

#include <memory>

namespace {

// FreeImgMsgForm empties this before the program ends, since a widget must not outlive
// QApplication.
std::unique_ptr<TfrmZVRImgMsg> ImgMsg;

constexpr int ButtonBarHeight = 48;

} // namespace

TfrmZVRImgMsg::TfrmZVRImgMsg(QWidget* parent) : QDialog(parent) {
    PlaceForm(*this, {"frmZVRImgMsg",
                      "105年度Nomira - 訊息提醒",
                      {480, 320},
                      ProgramFontPixels(QStringLiteral("新細明體"), 15),
                      true});
    imgMsg = Place<QLabel>(this, "imgMsg", {0, 0, 480, 320 - ButtonBarHeight});
    pnlButton = Place<QWidget>(this, "pnlButton", {0, 320 - ButtonBarHeight, 480, ButtonBarHeight});
    btn1 = Place<TGradBtn>(pnlButton, "btn1", {100, 8, 130, 32}, {.caption = "確定", .tab = 0});
    btn2 = Place<TGradBtn>(pnlButton, "btn2", {250, 8, 130, 32}, {.caption = "開啟相關網站", .tab = 1});
    connect(btn1, &TGradBtn::clicked, this, [this] { done(mrYes); });
    connect(btn2, &TGradBtn::clicked, this, [this] { done(mrNo); });
}

void TfrmZVRImgMsg::Prepare(const std::string& key) {
    const bool confirm = key == "Hint_CreditCard_Msg";
    picture_ = confirm ? "cardMsg1.jpg" : "cardMsg2.jpg";
    setWindowTitle(confirm ? QStringLiteral("105年度Nomira - 要求確認")
                           : QStringLiteral("105年度Nomira - 訊息提醒"));
}

void TfrmZVRImgMsg::FormShow() {
    const QPixmap picture(QString::fromStdString(ProgramDir() + picture_));
    imgMsg->setPixmap(picture);
    // A picture that cannot be loaded leaves an area of 480 by 272, so the buttons still have
    // their place.
    const QSize size = picture.isNull() ? QSize(480, 320 - ButtonBarHeight) : picture.size();
    // Two buttons and their gap need 130 + 20 + 130 = 280 pixels, so 300 holds them under a narrow
    // picture.
    const int width = std::max(size.width(), 300);
    imgMsg->setGeometry(0, 0, size.width(), size.height());
    pnlButton->setGeometry(0, size.height(), width, ButtonBarHeight);
    // isHidden is asked because isVisible is false for children of a window not yet shown.
    const int buttons = btn2->isHidden() ? 1 : 2;
    // Centres the row: at width 480 two buttons start at (480 - 260 - 20) / 2 = 100, and one at
    // (480 - 130) / 2 = 175.
    const int left = (width - buttons * 130 - (buttons - 1) * 20) / 2;
    btn1->move(left, 8);
    btn2->move(left + 150, 8);
    setFixedSize(width, size.height() + ButtonBarHeight);
}

TfrmZVRImgMsg& ImgMsgForm() {
    if (!ImgMsg)
        ImgMsg = std::make_unique<TfrmZVRImgMsg>();
    return *ImgMsg;
}

void FreeImgMsgForm() { ImgMsg.reset(); }

int ShowImgMsg(const std::string& key, const std::vector<std::string>& captions, int n) {
    TfrmZVRImgMsg& form = ImgMsgForm();
    form.Prepare(key);
    auto caption = [&](size_t i) {
        return i < captions.size() ? QString::fromStdString(captions[i]) : QString();
    };
    // Values of n other than -1, 0 and 1 leave the buttons as they stand. A missing or empty
    // caption keeps the button's present text.
    if (n == -1) {
        form.btn2->hide();
    } else if (n == 0 || n == 1) {
        TGradBtn* buttons[] = {form.btn1, form.btn2};
        for (int i = 0; i < 2; ++i) {
            buttons[i]->setVisible(i <= n);
            if (i <= n && !caption(static_cast<size_t>(i)).isEmpty())
                buttons[i]->setText(caption(static_cast<size_t>(i)));
        }
    }
    form.FormShow();
    return form.exec();
}
