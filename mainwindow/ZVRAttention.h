#pragma once
// TfrmAttention: the security notice shown at every start. The user accepts
// it by choosing the ordinary or the accessible version, or leaves the
// program; closing it any other way (Esc, the window manager) is leaving.
// When the system is not set for Traditional Chinese text the
// garbled-characters notice comes first.
#include <QDialog>
#include <QLocale>

#include <functional>
#include <string>

class QPlainTextEdit;
class TGradBtn;
class TNoticePanel;

// Whether the system shows Traditional Chinese text: a Chinese locale of
// Taiwan or of the traditional script, and a font that holds the script.
bool IsSetForTraditionalChinese(const QLocale& locale, bool haveTraditionalChineseFont);
// The same for this system: QLocale::system() and the installed fonts.
bool SystemSetForTraditionalChinese();

// What the notice needs of the rest of the program; empty members take the
// defaults: the system test above, a garbled-characters notice shown
// modally and freed, and the desktop's browser.
struct TAttentionHooks {
    std::function<bool()> SetForTraditionalChinese;
    std::function<void()> ShowNotBig5Msg;
    std::function<void(const std::string& url)> OpenUrl;
};

// Opens an https address in the desktop's browser; anything else is logged
// and not opened.
void OpenWebPage(const std::string& url);

class TfrmAttention : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAttention(TAttentionHooks hooks = {}, QWidget* parent = nullptr);
    ~TfrmAttention() override;

    void FormShow();
    void btnOkClick();
    void btnOk2Click();
    void plTLSLink1Click();

    TNoticePanel* Panel2;
    TNoticePanel* plTLSLink1;
    TNoticePanel* plTLSLink2;
    QPlainTextEdit* Memo1;
    TNoticePanel* Panel1;
    TGradBtn* btnOk;
    TGradBtn* btnOk2;
    TGradBtn* btnCancel;

    void setVisible(bool visible) override;

private:
    void Build();

    TAttentionHooks hooks_;
    bool shown_ = false;
};

// The page of the connection-encryption details that the notice's links open.
std::string TLSDownloadPage();
