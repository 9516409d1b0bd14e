#pragma once
// TfrmNotBig5Msg: the garbled-characters notice. A tall picture explains how
// to set the system for Traditional Chinese text; the smaller picture under
// it opens the questions-and-answers page of the tax authority's web site.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class TNoticePanel;

class TfrmNotBig5Msg : public QDialog {
    Q_OBJECT

public:
    // `openUrl` opens a web page; empty: the desktop's browser.
    explicit TfrmNotBig5Msg(std::function<void(const std::string& url)> openUrl = {}, QWidget* parent = nullptr);
    ~TfrmNotBig5Msg() override;

    void Image2Click();

    QLabel* Image1;
    TNoticePanel* Image2;

private:
    void Build();

    std::function<void(const std::string& url)> openUrl_;
};

// The page the link picture opens.
std::string NotBig5HelpPage();

// The notice last made among the long-lived forms of the run; none before.
extern TfrmNotBig5Msg* frmNotBig5Msg;
