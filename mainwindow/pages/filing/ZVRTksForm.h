#pragma once
// The thank-you window "感謝您為國家盡一份心力" shown after the tax server
// accepted the return: the animated "thanks.gif" beside the program, run at
// two and a half times its speed; the window closes itself after three
// seconds.
#include <QDialog>

class QLabel;
class QMovie;
class QTimer;

class TfrmZVRTksForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZVRTksForm(QWidget* parent = nullptr);
    ~TfrmZVRTksForm() override;

    // Loads the picture, starts it and the timer.
    void FormShow();
    // Stops the timer and closes the window.
    void tmr1Timer();

    QLabel* img1 = nullptr;
    QTimer* tmr1 = nullptr;
    QMovie* Movie() const { return movie_; }

    // How long the window stays, in milliseconds.
    static constexpr int ShowTime = 3000;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();

    QMovie* movie_ = nullptr;
    bool shown_ = false;
};

// The window while it is shown.
extern TfrmZVRTksForm* frmZVRTksForm;

// Creates the window, shows it modally until it closes itself and frees it.
void ShowThanksWindow(QWidget* parent = nullptr);
