#pragma once
// TfrmZVRImgMsg: a notice shown as a picture beside the program with one or
// two buttons; made on first use and kept for the run.
#include <QDialog>

#include <string>
#include <vector>

class QLabel;
class QWidget;
class TGradBtn;

class TfrmZVRImgMsg : public QDialog {
public:
    explicit TfrmZVRImgMsg(QWidget* parent = nullptr);

    // The picture of the key ("cardMsg1.jpg" for "Hint_CreditCard_Msg",
    // else "cardMsg2.jpg") and the caption that goes with it.
    void Prepare(const std::string& key);
    void FormShow();

    QLabel* imgMsg = nullptr;
    QWidget* pnlButton = nullptr;
    TGradBtn *btn1 = nullptr, *btn2 = nullptr;

private:
    std::string picture_;
};

// Shows the notice modally: n = -1 hides btn2; n = 0 or 1 shows the first
// n + 1 buttons with the captions; btn1 gives mrYes, btn2 mrNo.
int ShowImgMsg(const std::string& key, const std::vector<std::string>& captions, int n);
// The kept window (made on first use), for tests and the program's exit.
TfrmZVRImgMsg& ImgMsgForm();
void FreeImgMsgForm();
