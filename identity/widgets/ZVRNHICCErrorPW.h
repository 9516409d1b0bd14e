#pragma once
// TfrmZVRNHICCErrorPW: the window of a refused health-card registration
// password: the server's message, the link to the card service's page and
// the host tag. Only a link on the configured card service opens.
#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class TGradBtn;

class TfrmZVRNHICCErrorPW : public QDialog {
    Q_OBJECT

public:
    // `openLink` opens an allowed link (the system's browser by default).
    TfrmZVRNHICCErrorPW(const std::string& text, std::function<void(const std::string&)> openLink = {},
                        QWidget* parent = nullptr);

    void FormShow();
    void lblLinkClick();
    // The link of the text, opened or not.
    const std::string& Link() const { return link_; }

    QLabel* lblMsg;
    QLabel* lblLink;
    QLabel* img1;
    QLabel* lblHostName;
    TGradBtn* btOK;

private:
    void Build();
    std::string text_;
    std::string link_;
    std::function<void(const std::string&)> openLink_;
};
