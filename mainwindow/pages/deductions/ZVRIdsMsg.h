#pragma once
// The notes window on downloaded deduction data: what the query service
// covers and where it is described, how each kind of downloaded data is
// filed, and the questions and answers of "deduct.rtf" beside the program.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QTabWidget;
class QTextEdit;
class TGradBtn;

class TfrmIdsMsg : public QDialog {
    Q_OBJECT
public:
    // `openUrl` opens a web address (the desktop's handler when not given).
    explicit TfrmIdsMsg(QWidget* parent = nullptr, std::function<void(const std::string&)> openUrl = {});

    // Loads redDeduct from "deduct.rtf" in the program folder.
    void FormShow();
    void Label16Click();

    QTabWidget* pgcMsg = nullptr;
    QLabel* Label16 = nullptr;
    QTextEdit* redDeduct = nullptr;
    TGradBtn* btnClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();

    std::function<void(const std::string&)> openUrl_;
};

// Runs the window modally; the deduction page shows it through this.
void InstallIdsMsg(QWidget* window);
