/*
 * Runs the security notice as a dialog and records which version of the program the user picks.
 * The constructor fills empty hooks with defaults and builds the widgets; the first showing tests
 * the system's language and fonts and may put another notice in front. The two accepting buttons
 * set AccessibleVersion and write the action log, while both link panels open one page through the
 * OpenUrl hook.
 */
#include "mainwindow/ZVRAttention.h"

#include "exchange/ServerAddresses.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "mainwindow/NoticePanel.h"
#include "mainwindow/ZVRNotBig5Msg.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QUrl>

namespace {

const char* const kFontName = "細明體";
constexpr int kFontPixels = 24;
// The width is the 1028 of the panels plus 16 on either side; the buttons end at 820 (776 + 44),
// which leaves 16 below.
const QSize kClientSize(1060, 836);

// The site is read when the text is made and appears in notes 1 and 6, so the addresses must be
// loaded before the dialog is constructed.
QString MemoText() {
    const QString site = QString::fromStdString(ServerAddresses.FilingSite);
    return QStringLiteral("１．勿在不明的網站上報稅或下載報稅軟體，正確報稅網站為 ") + site +
           QStringLiteral("。\n"
                          "\n"
                          "２．報稅及機敏資料勿於安裝P2P共享軟體（如：Foxy、eMule、BitTorrent、BitComet\n"
                          "　　等等數十種）的電腦環境中使用；並於報稅完成後，將個人報稅資料自電腦硬碟中\n"
                          "　　移除，以確保個人資料安全。\n"
                          "\n"
                          "３．勿在公眾電腦（如網咖）上報稅。\n"
                          "\n"
                          "４．勿在未安裝防毒軟體、防火牆的電腦環境上報稅。\n"
                          "\n"
                          "５．請隨時更新電腦上的修補程式及病毒碼，報稅前掃毒以確認電腦安全。\n"
                          "\n"
                          "６．報稅後可至電子報稅系統（") +
           site +
           QStringLiteral("）查詢資料上傳情形。\n"
                          "\n"
                          "７．勿委託他人代為報稅。");
}

TNoticePanel* TextPanel(QWidget* parent, const char* name, const QRect& geometry, const QString& text,
                        const QColor& colour, int tab) {
    auto* panel = Place<TNoticePanel>(parent, name, geometry, {.caption = text, .tab = tab});
    panel->SetTextColor(colour);
    // Assistive tools get the text through the accessible name, so it is set along with the
    // caption.
    panel->setAccessibleName(text);
    return panel;
}

TGradBtn* Button(QWidget* parent, const char* name, const QRect& geometry, const QString& caption, int result,
                 int tab) {
    auto* button = Place<TGradBtn>(parent, name, geometry,
                                   {.font = ProgramFontPixels(kFontName, kFontPixels), .caption = caption, .tab = tab});
    button->SetModalResult(result);
    button->SetFontColor(Qt::blue);
    return button;
}

void ShowNotBig5MsgOnce() {
    TfrmNotBig5Msg notice;
    notice.exec();
}

} // namespace

// With a suitable font, Chinese of Taiwan passes by territory and Chinese of Hong Kong by its
// traditional script, while simplified Chinese of mainland China fails. Without the font the
// answer is false for any locale.
bool IsSetForTraditionalChinese(const QLocale& locale, bool haveTraditionalChineseFont) {
    if (locale.language() != QLocale::Chinese || !haveTraditionalChineseFont)
        return false;
    return locale.territory() == QLocale::Taiwan || locale.script() == QLocale::TraditionalChineseScript;
}

// QFontDatabase needs the application object, so this must not run before QApplication exists.
bool SystemSetForTraditionalChinese() {
    return IsSetForTraditionalChinese(QLocale::system(),
                                      !QFontDatabase::families(QFontDatabase::TraditionalChinese).isEmpty());
}

void OpenWebPage(const std::string& url) {
    const QUrl page(QString::fromStdString(url));
    // QUrl holds the scheme in lower case, so "HTTPS" passes as well; "http", a file path or an
    // empty text goes to the log instead.
    if (page.isValid() && page.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(page);
    else
        AppendActionLog("網址格式有誤, 不開啟: " + url);
}

// The path brings its own leading slash because the site is stored without one. The panel's text
// and the click handler both come here, so the address shown is the address opened.
std::string TLSDownloadPage() { return TaxWebPage("/info_ZQX_download.html?id=1#"); }

TfrmAttention::TfrmAttention(TAttentionHooks hooks, QWidget* parent) : QDialog(parent), hooks_(std::move(hooks)) {
    // The argument has been moved from, so the member is tested. From here on the three hooks can
    // be called without a check.
    if (!hooks_.SetForTraditionalChinese)
        hooks_.SetForTraditionalChinese = SystemSetForTraditionalChinese;
    if (!hooks_.ShowNotBig5Msg)
        hooks_.ShowNotBig5Msg = ShowNotBig5MsgOnce;
    if (!hooks_.OpenUrl)
        hooks_.OpenUrl = OpenWebPage;
    Build();
}

TfrmAttention::~TfrmAttention() = default;

void TfrmAttention::Build() {
    setObjectName(QStringLiteral("frmAttention"));
    setWindowTitle(QStringLiteral("網路報稅安全注意事項"));
    // A title bar without a system menu: no close, minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(ProgramFontPixels(kFontName, kFontPixels));
    // The layout has a fixed size; the scrolled client keeps the buttons reachable on a smaller
    // screen.
    QWidget* client = MakeScrolledClient(this, kClientSize, Qt::white);

    Panel2 = TextPanel(client, "Panel2", {16, 8, 1028, 72},
                       QStringLiteral("本人已閱讀並瞭解「網路報稅安全注意事項」，並會注意妥善保管個人之報稅等機敏資料。"),
                       Qt::blue, 0);
    plTLSLink1 = TextPanel(client, "plTLSLink1", {16, 84, 1028, 36},
                           QStringLiteral("＊請於申報上傳前更新您的傳輸加密設定，細節說明請見報稅網站 "), Qt::blue, 1);
    plTLSLink2 = TextPanel(client, "plTLSLink2", {16, 120, 1028, 36}, QString::fromStdString(TLSDownloadPage()),
                           Qt::blue, 2);
    for (TNoticePanel* link : {plTLSLink1, plTLSLink2}) {
        link->SetLink(true);
        connect(link, &TNoticePanel::clicked, this, &TfrmAttention::plTLSLink1Click);
    }
    Memo1 = Place<QPlainTextEdit>(client, "Memo1", {16, 162, 1028, 564}, {.tab = 3});
    Memo1->setReadOnly(true);
    // Tab moves on to the next control instead of staying in the text, so the buttons can be
    // reached by keyboard.
    Memo1->setTabChangesFocus(true);
    Memo1->setPlainText(MemoText());
    // The notes themselves, not the address above them.
    Memo1->setAccessibleName(windowTitle());
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Text, Qt::blue);
    Memo1->setPalette(memoColours);
    Panel1 = TextPanel(client, "Panel1", {16, 732, 1028, 36},
                       QStringLiteral("注意：本軟體提供無障礙使用環境，需搭配視覺障礙輔助工具使用"), Qt::red, 4);
    // On screen: "使用一般版", "無障礙版輔具版", "離開本系統"; in the Tab order the accessible one first.
    btnOk = Button(client, "btnOk", {410, 776, 240, 44}, QStringLiteral("無障礙版輔具版"), mrOk, 5);
    // Both accepting buttons give mrOk, so the dialog's result does not tell the versions apart;
    // AccessibleVersion does.
    btnOk2 = Button(client, "btnOk2", {140, 776, 240, 44}, QStringLiteral("使用一般版"), mrOk, 6);
    // No handler is connected: leaving needs just the result mrCancel and sets no version.
    btnCancel = Button(client, "btnCancel", {680, 776, 240, 44}, QStringLiteral("離開本系統"), mrCancel, 7);
    connect(btnOk, &TGradBtn::clicked, this, &TfrmAttention::btnOkClick);
    connect(btnOk2, &TGradBtn::clicked, this, &TfrmAttention::btnOk2Click);
}

// Both show() and exec() come through this override, so the test precedes the first display
// however the dialog is opened.
void TfrmAttention::setVisible(bool visible) {
    // The garbled-characters notice comes, and goes, before this one shows.
    if (visible && !shown_) {
        // Set before FormShow, so hiding and showing the dialog again does not repeat the other
        // notice.
        shown_ = true;
        FormShow();
    }
    QDialog::setVisible(visible);
}

void TfrmAttention::FormShow() {
    if (!hooks_.SetForTraditionalChinese())
        hooks_.ShowNotBig5Msg();
}

void TfrmAttention::btnOkClick() {
    AccessibleVersion = true;
    WriteActionLog("使用無障礙版登入");
}

void TfrmAttention::btnOk2Click() {
    AccessibleVersion = false;
    WriteActionLog("使用一般版登入");
}

void TfrmAttention::plTLSLink1Click() { hooks_.OpenUrl(TLSDownloadPage()); }
