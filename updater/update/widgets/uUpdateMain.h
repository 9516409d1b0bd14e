#pragma once
// TfrmUpdateMain: the updater's one window. It shows the installed and the
// offered version, the log grid and the download progress, and drives the
// update run (updater/update/UpdateRun.h) from its first showing, one step
// at a time from zero-delay timers. When the run has placed a new updater,
// the window says so, starts it with "U" and closes. Closing saves the log.
#include "updater/update/UpdateRun.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TfrmUpdateMain : public QWidget {
    Q_OBJECT

public:
    explicit TfrmUpdateMain(TUpdateOptions options, QWidget* parent = nullptr);
    ~TfrmUpdateMain() override;

    // Starts a program with its argument list in a folder, without a shell
    // (QProcess::startDetached by default).
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& folder)>
        StartDetached;

    TUpdateRun& Run() { return *run_; }
    // Shows the run's view.
    void ShowView(const TUpdateView& view);

    void FormActivate();
    void btnEndClick();
    void btnCancelClick();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* lblNowVersion;
    QLabel* Label2;
    QLabel* lblNewVersion;
    QGroupBox* gbDownload;
    QTableWidget* vleLog;
    QProgressBar* pbDownloadStatus;
    QPushButton* btnCancel;
    QPushButton* btnEnd;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void StepRun();
    void Restart();

    TUpdateOptions options_;
    std::unique_ptr<TUpdateRun> run_;
    bool started_ = false;
    bool closing_ = false;
};
