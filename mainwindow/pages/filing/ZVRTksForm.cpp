/*
 * Plays an animation in a modal window that ends by itself. The first show event calls FormShow,
 * which loads the film and arms the timer; tmr1Timer then closes the window, and that ends the
 * exec in ShowThanksWindow. Build has to run first, as FormShow uses the label and the timer it
 * makes.
 */
#include "mainwindow/pages/filing/ZVRTksForm.h"

#include "helpers/ZVRFolders.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Placement.h"

#include <QLabel>
#include <QMovie>
#include <QTimer>

TfrmZVRTksForm* frmZVRTksForm = nullptr;

TfrmZVRTksForm::TfrmZVRTksForm(QWidget* parent) : QDialog(parent) { Build(); }

TfrmZVRTksForm::~TfrmZVRTksForm() {
    // A window made directly must not clear the pointer to another one.
    if (frmZVRTksForm == this)
        frmZVRTksForm = nullptr;
}

void TfrmZVRTksForm::Build() {
    PlaceForm(*this, {"frmZVRTksForm", QStringLiteral("感謝您為國家盡一份心力"), QSize(461, 496),
                      ProgramFontPixels(QStringLiteral("新細明體"), 12)});
    // Only the system menu among the border icons.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    img1 = Place<QLabel>(this, "img1", {16, 8, 413, 424});
    img1->setAlignment(Qt::AlignCenter);
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(false);
    connect(tmr1, &QTimer::timeout, this, [this] { tmr1Timer(); });
}

void TfrmZVRTksForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A later show event must not restart the film and the waiting time.
    if (shown_)
        return;
    shown_ = true;
    FormShow();
}

void TfrmZVRTksForm::FormShow() {
    // A repeated call replaces the film; on the first the pointer is null and nothing is deleted.
    delete movie_;
    movie_ = new QMovie(QString::fromStdString(ExeDir + "thanks.gif"), QByteArray(), this);
    movie_->setObjectName(QStringLiteral("thanksMovie"));
    movie_->setSpeed(250);
    img1->setMovie(movie_);
    movie_->start();
    tmr1->setInterval(ShowTime);
    tmr1->start();
}

void TfrmZVRTksForm::tmr1Timer() {
    tmr1->stop();
    close();
}

void ShowThanksWindow(QWidget* parent) {
    TfrmZVRTksForm form(parent);
    frmZVRTksForm = &form;
    form.exec();
}
