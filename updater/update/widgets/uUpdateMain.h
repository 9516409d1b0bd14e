#pragma once
// TfrmUpdateMain: the updater's one window. It shows the installed and the
// offered version, the log grid and the download progress, and drives the
// update run (updater/update/UpdateRun.h) from its first showing, one step
// at a time from zero-delay timers. When the run has placed a new updater,
// the window says so, starts it with "U" and closes. Closing saves the log.
// Its maintenance pages lie beside the visible part, hidden.
#include "updater/update/UpdateRun.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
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

    // The maintenance pages (uUpdateMaintenance.cpp): hidden by StartUp,
    // they never show at run time.
    void btnReloadClick();
    void Button3Click();
    void Button11Click();
    void Button6Click();
    void Button7Click();
    void Button10Click();
    void Button4Click();
    void Button8Click();
    void Button5Click();
    void Button9Click();

    QTabWidget* pgcMaintenance;
    QWidget* tsTest;
    QPushButton* btnReload;
    QPushButton* Button3;
    QPushButton* Button11;
    QLabel* Label3;
    QLineEdit* edtFileName;
    QPushButton* Button6;
    QPushButton* Button2;
    QPushButton* Button7;
    QPushButton* Button10;
    QPushButton* Button1;
    QPushButton* Button9;
    QWidget* tsSettings;
    QPushButton* Button4;
    QLineEdit* txtNow;
    QPushButton* Button8;
    QCheckBox* chkUseProxy;
    QLineEdit* edtProxyIP;
    QLineEdit* edtProxyPort;
    QCheckBox* chkShowResult;
    QCheckBox* ckbAutoGetXml;
    QWidget* tsMessages;
    QPlainTextEdit* Memo1;
    QPushButton* Button5; // in "下載訊息", beyond its visible part

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void BuildMaintenancePages();
    void ShowMaintenanceView(const TUpdateView& view);
    // Steps a run that the maintenance pages (re)started.
    void StartSteps();
    void StepRun();
    void Restart();

    TUpdateOptions options_;
    std::unique_ptr<TUpdateRun> run_;
    bool started_ = false;
    std::string shownMessages_; // the run's messages that Memo1 last took
    bool closing_ = false;
};
