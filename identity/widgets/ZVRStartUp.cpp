/*
 * Leads the user through the login in a single dialog whose pages all exist from the start and are
 * shown or hidden by widget name. Steps and LoginMode together determine the page: ShowPage
 * translates them into a view and applies it, AdvanceStep moves forward, and cancelling returns to
 * the first screen. The method buttons only record a choice in hidden radio buttons and then call
 * btnOkClick, which leaves the decision to the LoginStep hook. Access to the data module, the
 * browser and the login logic goes through hooks_. FormShow runs once after the first show and
 * must finish its texts before it calls ShowPage.
 */
#include "identity/widgets/ZVRStartUp.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "helpers/widgets/ProgramPictures.h"
#include "platform/OSInfo.h"
#include "printing/PrintSettings.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/Background.h"
#include "recordmodel/widgets/Colors.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace {

const char* const kFontName = "細明體";

// The look of a big button while the mouse is over it and when it leaves.
void HoverColours(TGradBtn* button, bool over) {
    // The numbers are in TColor order, blue-green-red from the high byte down, so 0x0000FF is pure
    // red and not blue.
    button->SetBtnHiliteClr(ColorFromTColor(over ? 0xFFFF80 : 0x80FFFF));
    button->SetBtnShadowClr(ColorFromTColor(over ? 0xFF8000 : 0x0000FF));
    button->SetBeginColor(ColorFromTColor(over ? 0xFFBC79 : 0x4080FF));
    button->SetEndColor(ColorFromTColor(over ? 0xFFFF80 : 0x80FFFF));
}

// Sets the normal colours at once, since the mouse signals come only later. The connections use
// the button as their context and end with it. Callers may replace the font afterwards, as the
// action page does.
TGradBtn* BigButton(QWidget* parent, const char* name, QRect geometry, const QString& caption, int tab) {
    TGradBtn* button = Place<TGradBtn>(parent, name, geometry, {.caption = caption, .tab = tab});
    button->setFont(ProgramFontPixels(kFontName, 19));
    HoverColours(button, false);
    QObject::connect(button, &TGradBtn::MouseEntered, button, [button] { HoverColours(button, true); });
    QObject::connect(button, &TGradBtn::MouseLeft, button, [button] { HoverColours(button, false); });
    return button;
}

QLabel* Notice(QWidget* parent, const char* name, QRect geometry, const QString& text,
               QColor colour = Qt::black, int pixels = 16) {
    QLabel* label = Place<QLabel>(parent, name, geometry, {.caption = text});
    label->setWordWrap(true);
    label->setFont(ProgramFontPixels(kFontName, pixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A label that opens a web page; the address is the dialog's.
QLabel* LinkLabel(QWidget* parent, const char* name, QRect geometry, const QString& caption) {
    QLabel* label = Notice(parent, name, geometry, QString(), Qt::blue, 16);
    label->setTextFormat(Qt::RichText);
    // The link target is only a placeholder that makes the label emit linkActivated; Connect
    // decides which page opens. The caption is escaped because the label parses its text as HTML.
    label->setText(
        QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>").arg(caption.toHtmlEscaped()));
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// An edit of upper-case letters and digits, at most `length` of them.
TJDBEdit* UpperEdit(QWidget* parent, const char* name, QRect geometry, int length, int tab) {
    // Allows capitals and digits by default; a caller may narrow this afterwards, as the birth
    // date edit does.
    TJDBEdit* edit =
        Place<TJDBEdit>(parent, name, geometry, {.font = ProgramFontPixels(kFontName, 19), .tab = tab});
    edit->SetValidTextType({ceftUpperCase, ceftNumber});
    edit->SetUseBig5Type(cubNo);
    edit->SetMaxLength(length);
    return edit;
}

QRadioButton* HiddenRadio(QWidget* parent, const char* name) {
    QRadioButton* radio = Place<QRadioButton>(parent, name, QRect(0, 0, 1, 1));
    // Qt does not let the checked button of an auto-exclusive group be unchecked directly. With
    // that off, the Select methods can set each radio button to the exact state they want.
    radio->setAutoExclusive(false);
    radio->hide();
    return radio;
}

QComboBox* IssuerBox(QWidget* parent, const char* name, int y, int tab, const QStringList& items) {
    QComboBox* box = Place<QComboBox>(parent, name, QRect(170, y, 300, 30), {.tab = tab});
    box->setFont(ProgramFontPixels(kFontName, 17));
    // The prompt takes index 0, so a real issuer has an index of 1 or more; IssuerChanged depends
    // on this.
    box->addItem(QStringLiteral("請選擇"));
    box->addItems(items);
    return box;
}

QLabel* PicturePanel(QWidget* parent, const char* name, int x) {
    QLabel* panel = Place<QLabel>(parent, name, QRect(x, 92, 44, 50));
    panel->setAlignment(Qt::AlignCenter);
    panel->setAutoFillBackground(true);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    return panel;
}

} // namespace

// Fills only the hooks that the caller left empty, so a test or another host can replace any one
// of them. LoginStep, FirstAction and OpenGivenFile get no default here and are tested before each
// call. The default functions look at dmZVRMain when they are called, so the hooks may be set up
// before the data module exists.
TStartUpHooks WithDefaultHooks(TStartUpHooks hooks) {
    if (hooks.WebSite.empty())
        hooks.WebSite = "https://www.tax.example.tw";
    if (hooks.ServiceHost.empty())
        hooks.ServiceHost = "https://service.tax.example.tw";
    if (!hooks.ReopenRecordSets)
        hooks.ReopenRecordSets = [] {
            if (dmZVRMain)
                dmZVRMain->ReopenRecordSets();
        };
    if (!hooks.ReadSetting)
        hooks.ReadSetting = [](const std::string& name) {
            return dmZVRMain ? dmZVRMain->ReadSetting(name) : std::string();
        };
    if (!hooks.CheckVersion)
        hooks.CheckVersion = [] { return dmZVRMain && dmZVRMain->CheckVersion(); };
    if (!hooks.VersionText)
        hooks.VersionText = [] { return dmZVRMain ? GetVersionText(dmZVRMain->verMain) : std::string(); };
    if (!hooks.LastFileKnown)
        hooks.LastFileKnown = [] {
            // The overload with an error code answers false for a path that cannot be examined,
            // where the other would throw.
            std::error_code error;
            return !CurrentDataFile.empty() && std::filesystem::is_regular_file(CurrentDataFile, error);
        };
    if (!hooks.OpenLink)
        hooks.OpenLink = [](const std::string& url) {
            // Only the program's own https pages are handed to the browser.
            const QUrl page(QString::fromStdString(url));
            // A page that is not valid https is written to the action log instead of being opened.
            if (page.isValid() && page.scheme() == QLatin1String("https"))
                QDesktopServices::openUrl(page);
            else
                AppendActionLog("網址格式有誤, 不開啟: " + url);
        };
    return hooks;
}

// Draws four independent characters, so the same one may occur twice. The order of the draws is
// part of the result: a generator with the same seed gives the same characters, sizes, colours and
// weights only while that order is kept.
std::array<TPictureChar, 4> DrawPictureCode(QRandomGenerator& random) {
    std::array<TPictureChar, 4> code;
    for (TPictureChar& c : code) {
        c.character = QLatin1Char(PictureCodeAlphabet[random.bounded(PictureCodeAlphabetSize)]);
        // bounded(11) yields 0 to 10, so the size lies between 20 and 30 points.
        c.pointSize = 20 + static_cast<int>(random.bounded(11));
        // The mask keeps the top two bits, leaving 0, 64, 128 or 192; a draw of 200 becomes 192.
        // No channel reaches 255, so a character never vanishes on the white panel.
        const int red = static_cast<int>(random.bounded(256)) & 0xC0;
        const int green = static_cast<int>(random.bounded(256)) & 0xC0;
        const int blue = static_cast<int>(random.bounded(256)) & 0xC0;
        c.color = qRgb(red, green, blue);
        c.bold = random.bounded(2) == 1;
    }
    return code;
}

TfrmStartUp::TfrmStartUp(TStartUpHooks hooks, QWidget* parent)
    : QDialog(parent), hooks_(WithDefaultHooks(std::move(hooks))),
      random_(QRandomGenerator::securelySeeded()) {
    // Connect dereferences the widgets that Build creates, so this order matters. FormCreate then
    // sets the starting mode; the texts that need the hooks wait for FormShow.
    Build();
    Connect();
    FormCreate();
}

TfrmStartUp::~TfrmStartUp() = default;

// Creates the widgets of all pages at once, many of them in the same place. The name given to each
// one matters: PageControl finds widgets by it when a page is shown, and the action hook receives
// it.
void TfrmStartUp::Build() {
    setObjectName(QStringLiteral("frmStartUp"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(708, 547);
    setFont(ProgramFontPixels(kFontName, 19));
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // Title strip.
    imgTitle = Place<QLabel>(this, "imgTitle", QRect(0, 0, 708, 90));
    imgTitle->setScaledContents(true);
    imgTitle->setAutoFillBackground(true);
    labTitle = Notice(this, "labTitle", QRect(16, 12, 420, 40), QString(), QColor(0, 0, 128), 30);
    labTitle->setWordWrap(false);
    labTest = Notice(this, "labTest", QRect(440, 14, 110, 24), QStringLiteral("測試版"), Qt::red, 18);
    // Both version labels get the same text. This white one lies one pixel to the right of and
    // below the dark blue one created after it, which gives a highlighted edge; they must be moved
    // together.
    labVersion = Notice(this, "labVersion", QRect(551, 11, 150, 26), QString(), Qt::white, 20);
    labVersion2 = Notice(this, "labVersion2", QRect(550, 10, 150, 26), QString(), QColor(0, 0, 128), 20);
    labDate = Notice(this, "labDate", QRect(550, 40, 150, 22), QString(), QColor(0, 0, 128), 16);
    Label2 = LinkLabel(this, "Label2", QRect(16, 60, 520, 24), QString());

    pnlMain = Place<QWidget>(this, "pnlMain", QRect(0, 90, 708, 457));
    bgBackground = new TBackground(pnlMain);
    bgBackground->setObjectName(QStringLiteral("bgBackground"));

    // First screen.
    RGLoginFst = Place<QGroupBox>(pnlMain, "RGLoginFst", QRect(104, 30, 500, 300),
                                  {.caption = QStringLiteral("請選擇登入方式"), .tab = 0});
    GradBtn2 = BigButton(RGLoginFst, "GradBtn2", QRect(50, 44, 400, 64), QStringLiteral("網 路 申 報"), 0);
    GradBtn3 = BigButton(RGLoginFst, "GradBtn3", QRect(50, 128, 400, 64), QStringLiteral("二 維 申 報"), 1);
    rdo0 = HiddenRadio(RGLoginFst, "rdo0");
    rdo4 = HiddenRadio(RGLoginFst, "rdo4");
    lbl1 = Notice(
        RGLoginFst, "lbl1", QRect(20, 208, 460, 60),
        QStringLiteral("（二維條碼方式無法匯入稽徵機關查調之所得資料，欲匯入請選擇網路申報－IDN＋戶號方式）"),
        Qt::red);
    Label16 = Notice(RGLoginFst, "Label16", QRect(20, 270, 460, 24), QString());
    // This label and Label17 share one rectangle and start hidden. Their text is also the message
    // that SelectFilingMode shows for the chosen way of filing.
    Label16->hide();
    Label17 = Notice(RGLoginFst, "Label17", QRect(20, 270, 460, 24), QString());
    Label17->hide();

    // Identity methods.
    RGLogin = Place<QGroupBox>(pnlMain, "RGLogin", QRect(104, 8, 500, 330),
                               {.caption = QStringLiteral("請選擇登入方式"), .tab = 1});
    GradBtn4 = BigButton(RGLogin, "GradBtn4", QRect(50, 32, 400, 52), QStringLiteral("自 然 人 憑 證"), 0);
    GradBtn5 = BigButton(RGLogin, "GradBtn5", QRect(50, 92, 400, 52), QStringLiteral("金  融  憑  證"), 1);
    GradBtn6 = BigButton(RGLogin, "GradBtn6", QRect(50, 152, 400, 52), QStringLiteral("健保卡＋密碼"), 2);
    GradBtn7 = BigButton(RGLogin, "GradBtn7", QRect(50, 212, 400, 52),
                         QStringLiteral("身分證統一編號+戶口名簿戶號"), 3);
    rdo1 = HiddenRadio(RGLogin, "rdo1");
    rdo2 = HiddenRadio(RGLogin, "rdo2");
    rdoHCard = HiddenRadio(RGLogin, "rdoHCard");
    rdo3 = HiddenRadio(RGLogin, "rdo3");
    Label9 = Notice(RGLogin, "Label9", QRect(16, 272, 468, 52), QString(), Qt::red, 15);
    lbCheckKTQ = LinkLabel(pnlMain, "lbCheckKTQ", QRect(104, 344, 500, 24),
                           QStringLiteral("查詢是否屬於適用稅額試算服務措施對象"));
    lbKTQService1 = LinkLabel(pnlMain, "lbKTQService1", QRect(104, 372, 100, 24), QStringLiteral("稅額試算"));
    lbKTQService2 =
        LinkLabel(pnlMain, "lbKTQService2", QRect(214, 372, 160, 24), QStringLiteral("線上登錄回復"));

    // Financial-certificate issuers.
    gbCert = Place<QGroupBox>(pnlMain, "gbCert", QRect(104, 30, 500, 320),
                              {.caption = QStringLiteral("電子報稅金融憑證"), .tab = 2});
    Notice(gbCert, "labCA1", QRect(20, 44, 140, 30), QStringLiteral("網路銀行憑證"));
    cbCA1 = IssuerBox(gbCert, "cbCA1", 44, 0,
                      {QStringLiteral("土地銀行"), QStringLiteral("兆豐商銀"), QStringLiteral("合作金庫"),
                       QStringLiteral("第一銀行"), QStringLiteral("彰化銀行"), QStringLiteral("臺灣企銀")});
    Notice(gbCert, "labCA2", QRect(20, 94, 140, 30), QStringLiteral("網路下單憑證"));
    cbCA2 = IssuerBox(
        gbCert, "cbCA2", 94, 1,
        {QStringLiteral("元大證券"),     QStringLiteral("元富證券"),     QStringLiteral("日盛證券"),
         QStringLiteral("永豐金證券"),   QStringLiteral("玉山綜合證券"), QStringLiteral("兆豐證券"),
         QStringLiteral("合庫證券"),     QStringLiteral("宏遠證券"),     QStringLiteral("亞東證券"),
         QStringLiteral("國泰綜合證券"), QStringLiteral("國票證券"),     QStringLiteral("康和證券"),
         QStringLiteral("第一金證券"),   QStringLiteral("統一證券"),     QStringLiteral("凱基證券"),
         QStringLiteral("富邦證券"),     QStringLiteral("華南永昌證券"), QStringLiteral("群益金鼎證券"),
         QStringLiteral("臺銀綜合證券"), QStringLiteral("台新綜合證券"), QStringLiteral("大眾綜合證券"),
         QStringLiteral("中國信託證券"), QStringLiteral("大昌證券")});
    Notice(gbCert, "labCA3", QRect(20, 144, 140, 30), QStringLiteral("網路保險憑證"));
    cbCA3 = IssuerBox(gbCert, "cbCA3", 144, 2, {QStringLiteral("南山人壽")});
    Label11 =
        Notice(gbCert, "Label11", QRect(20, 196, 460, 56),
               QStringLiteral(
                   "請選擇您的金融憑證所屬機構（每次只能選擇一項），再依畫面指示輸入姓名及身分證統一編號。"),
               QColor(0, 0, 128));
    Label18 =
        LinkLabel(gbCert, "Label18", QRect(20, 264, 460, 24), QStringLiteral("可使用金融憑證報稅之憑證機構"));

    // Entry steps.
    labLoginA = Notice(pnlMain, "labLoginA", QRect(204, 26, 300, 4), QString());
    labLoginA->setFrameShape(QFrame::HLine);
    labLoginB = Notice(pnlMain, "labLoginB", QRect(204, 34, 300, 40), QStringLiteral("系統登入"),
                       QColor(0, 0, 128), 30);
    labLoginB->setAlignment(Qt::AlignCenter);
    labLoginC = Notice(pnlMain, "labLoginC", QRect(204, 78, 300, 4), QString());
    labLoginC->setFrameShape(QFrame::HLine);
    labStepHint = Notice(pnlMain, "labStepHint", QRect(154, 104, 400, 36), QString(), QColor(0, 0, 128), 20);
    labStepHint->setAlignment(Qt::AlignCenter);
    labStepHint->setFrameShape(QFrame::Panel);
    labStepHint->setFrameShadow(QFrame::Raised);
    // Occupies the same rectangle as edNM below, so a view should show only one of the two.
    edPassword = UpperEdit(pnlMain, "edPassword", QRect(204, 152, 300, 32), 20, 3);
    edNM = Place<QLineEdit>(pnlMain, "edNM", QRect(204, 152, 300, 32), {.tab = 4});
    edNM->setMaxLength(20);
    HouhldMsg = Notice(pnlMain, "HouhldMsg", QRect(104, 200, 500, 24), QString(), Qt::red);
    HouhldMsg2 = Notice(pnlMain, "HouhldMsg2", QRect(104, 226, 500, 24),
                        QStringLiteral("戶號英文字母請注意依大小寫輸入"), Qt::red);
    Label5 = Notice(pnlMain, "Label5", QRect(104, 254, 500, 24), QStringLiteral("戶號檢核中，請稍後．．．"),
                    QColor(0, 0, 128));
    Label5->hide();

    // Query-code panels.
    pnlCodeLogin1 = Place<QWidget>(pnlMain, "pnlCodeLogin1", QRect(84, 96, 540, 190), {.tab = 5});
    Notice(pnlCodeLogin1, "labIDN", QRect(10, 8, 170, 30), QStringLiteral("身分證統一編號："));
    edIDN = UpperEdit(pnlCodeLogin1, "edIDN", QRect(190, 6, 220, 32), 10, 0);
    Notice(pnlCodeLogin1, "labHould", QRect(10, 52, 170, 30), QStringLiteral("戶號："));
    edHould = UpperEdit(pnlCodeLogin1, "edHould", QRect(190, 50, 220, 32), 8, 1);
    Notice(pnlCodeLogin1, "labVcode", QRect(10, 104, 170, 30), QStringLiteral("驗證碼："));
    edVcode = UpperEdit(pnlCodeLogin1, "edVcode", QRect(190, 102, 100, 32), 4, 2);
    pnlVd1 = PicturePanel(pnlCodeLogin1, "pnlVd1", 300);
    pnlVd2 = PicturePanel(pnlCodeLogin1, "pnlVd2", 346);
    pnlVd3 = PicturePanel(pnlCodeLogin1, "pnlVd3", 392);
    pnlVd4 = PicturePanel(pnlCodeLogin1, "pnlVd4", 438);
    GradBtn1 = BigButton(pnlCodeLogin1, "GradBtn1", QRect(300, 146, 182, 36), QStringLiteral("重新產生"), 3);

    // Lies exactly over pnlCodeLogin1; ShowPage hides both panels before it shows a page.
    pnlCodeLogin2 = Place<QWidget>(pnlMain, "pnlCodeLogin2", QRect(84, 96, 540, 190), {.tab = 6});
    Notice(pnlCodeLogin2, "labBirth", QRect(10, 8, 120, 30), QStringLiteral("出生日期："));
    cbxBIRTH_TYPE = Place<QComboBox>(pnlCodeLogin2, "cbxBIRTH_TYPE", QRect(130, 6, 100, 32), {.tab = 0});
    cbxBIRTH_TYPE->addItems({QStringLiteral("民國"), QStringLiteral("民國前")});
    jdbeBirDay = UpperEdit(pnlCodeLogin2, "jdbeBirDay", QRect(240, 6, 140, 32), 7, 1);
    // Replaces the letters and digits of UpperEdit with digits only. The seven places are three
    // for the year, two for the month and two for the day, so 0750530 is year 75, month 5, day 30.
    jdbeBirDay->SetValidTextType({ceftNumber});
    Notice(pnlCodeLogin2, "labBirthSample", QRect(130, 44, 400, 24),
           QStringLiteral("例：75年5月30日，請輸入0750530"), QColor(0, 0, 128), 15);
    Notice(pnlCodeLogin2, "labCode", QRect(10, 92, 120, 30), QStringLiteral("查詢碼："));
    edCode1 = UpperEdit(pnlCodeLogin2, "edCode1", QRect(130, 90, 120, 32), 5, 2);
    Notice(pnlCodeLogin2, "labCodeDash", QRect(256, 92, 16, 30), QStringLiteral("-"));
    edCode2 = UpperEdit(pnlCodeLogin2, "edCode2", QRect(274, 90, 120, 32), 5, 3);
    Notice(pnlCodeLogin2, "labCodeSample", QRect(130, 128, 400, 24), QStringLiteral("例：K3M7Q-8TZ2W"),
           QColor(0, 0, 128), 15);

    labValidHint =
        Notice(pnlMain, "labValidHint", QRect(104, 300, 500, 24),
               QStringLiteral("本系統將採用您電腦的現在日期時間，進行憑證有效性驗對。"), QColor(0, 0, 128));

    // Action page.
    struct ActionButton {
        // Points to the dialog's own member, so the loop below can create the button and store it
        // there in one pass.
        TGradBtn** button;
        const char* name;
        const char* caption;
    };
    const ActionButton actions[] = {
        {&btnLoadLastFile, "btnLoadLastFile", "1.直接讀取上一次儲存的申報資料"},
        {&btnDownLoad, "btnDownLoad", "2.下載當年度所得、扣除額、稅籍資料或本年上次上傳申報資料"},
        {&btnSelCodeDownload, "btnSelCodeDownload",
         "3.以查詢碼下載當年度所得、扣除額、稅籍資料或本年上次上傳申報資料"},
        {&btnLoadRpt, "btnLoadRpt", "4.匯入收執聯與申報資料(移轉其他電腦列印使用)(例:*.Prn)"},
        {&btnLoadIWI, "btnLoadIWI", "5.匯入所得及扣除額資料(限稽徵機關查詢之資料檔)(例:*.DAT)"},
        {&btnLoadFile, "btnLoadFile", "6.選擇讀取儲存的申報資料(例:*.NTX)"},
        {&btnNoAction, "btnNoAction", "7.直接進入系統，建立新資料"},
        {&btnVersionCheck, "btnVersionCheck", "8.最新版本檢查"},
        {&btnExit, "btnExit", "9.離開"},
    };
    // Nine buttons at steps of 40 start at 8 and end at 328, leaving y at 368 for the notice,
    // which sits at 372 above the bottom buttons at 400. The tab numbers run from 7 to 15, and
    // btnOk goes on with 16. Adding an action shifts both.
    int y = 8;
    int tab = 7;
    for (const ActionButton& action : actions) {
        const QString caption = QString::fromUtf8(action.caption);
        TGradBtn* button = BigButton(pnlMain, action.name, QRect(24, y, 660, 36), caption, tab++);
        button->setFont(ProgramFontPixels(kFontName, 16));
        button->SetJustification(jLeft);
        button->setToolTip(caption);
        *action.button = button;
        y += 40;
    }
    btnLoadLastFile->SetPicture(StandardGlyph(bkOK));
    btnVersionCheck->SetPicture(StandardGlyph(bkRetry));
    lsbShowBtnMsg = Notice(pnlMain, "lsbShowBtnMsg", QRect(24, y + 4, 660, 24), QString(), Qt::red);

    // Bottom buttons.
    btnOk = BigButton(pnlMain, "btnOk", QRect(210, 400, 130, 40), QStringLiteral("下一步"), 16);
    btnCancel = BigButton(pnlMain, "btnCancel", QRect(368, 400, 130, 40), QStringLiteral("取消"), 17);
    gdbtCancel2 = BigButton(pnlMain, "gdbtCancel2", QRect(289, 400, 130, 40), QStringLiteral("取　　消"), 18);

    // Keeps the background under its siblings, which it would otherwise cover.
    bgBackground->lower();
    // Must come after the last widget is created, because findChildren sees only what exists now.
    // A widget added later would not pass its keys through eventFilter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void TfrmStartUp::Connect() {
    connect(btnOk, &TGradBtn::clicked, this, &TfrmStartUp::btnOkClick);
    // The three buttons share one handler, so what happens depends on LoginMode and not on which
    // of them was pressed.
    for (TGradBtn* cancel : {btnCancel, btnExit, gdbtCancel2})
        connect(cancel, &TGradBtn::clicked, this, &TfrmStartUp::btnCancelClick);
    connect(GradBtn1, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn1Click);
    connect(GradBtn2, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn2Click);
    connect(GradBtn3, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn3Click);
    connect(GradBtn4, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn4Click);
    connect(GradBtn5, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn5Click);
    connect(GradBtn6, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn6Click);
    connect(GradBtn7, &TGradBtn::clicked, this, &TfrmStartUp::GradBtn7Click);
    connect(btnVersionCheck, &TGradBtn::clicked, this, &TfrmStartUp::btnVersionCheckClick);
    connect(cbCA1, &QComboBox::currentIndexChanged, this, &TfrmStartUp::cbCA1Change);
    connect(cbCA2, &QComboBox::currentIndexChanged, this, &TfrmStartUp::cbCA2Change);
    connect(cbCA3, &QComboBox::currentIndexChanged, this, &TfrmStartUp::cbCA3Change);
    connect(edCode1, &QLineEdit::textChanged, this, &TfrmStartUp::edCode1KeyUp);
    // These actions are carried out by the hook, which tells them apart by object name, so
    // renaming a button changes what the hook receives. The version check and exit buttons are
    // connected separately above.
    for (TGradBtn* action :
         {btnLoadLastFile, btnDownLoad, btnSelCodeDownload, btnLoadRpt, btnLoadIWI, btnLoadFile, btnNoAction})
        connect(action, &TGradBtn::clicked, this, [this, action] {
            if (hooks_.FirstAction)
                hooks_.FirstAction(*this, action->objectName());
        });
    connect(Label2, &QLabel::linkActivated, this, [this] { OpenPage(hooks_.WebSite); });
    connect(Label18, &QLabel::linkActivated, this, [this] { OpenPage(hooks_.WebSite + "/ralist.html"); });
    connect(lbCheckKTQ, &QLabel::linkActivated, this,
            [this] { OpenPage(hooks_.WebSite + "/info_KTQ_search.html?id=6#"); });
    for (QLabel* service : {lbKTQService1, lbKTQService2})
        connect(service, &QLabel::linkActivated, this,
                [this] { OpenPage(hooks_.ServiceHost + "/ktq/ktq_index.jsp"); });
}

void TfrmStartUp::OpenPage(const std::string& url) {
    if (hooks_.OpenLink)
        hooks_.OpenLink(url);
}

void TfrmStartUp::FormCreate() {
    // Sets the mode before anything is shown, since ShowPage derives the page from it.
    SetLoginMode(LoginModeFirstScreen);
    OSVersionText = GetOSInfoText(0);
    OldSystemNotice = IsOldWindows() ? GetMessageText("Error_IO_XPSP2") : std::string();
}

void TfrmStartUp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again must not repeat FormShow, which clears the login data and reopens
    // the record sets.
    if (!shown_) {
        shown_ = true;
        // Its first message box waits until the dialog has finished showing.
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TfrmStartUp::FormShow() {
    // Modal, so the rest of the set-up waits until the user has closed the message.
    ShowMsgInfo(StartUpPeriodMessage(hooks_.WebSite));

    labTest->hide();
    AppendActionLog("使用者嘗試登入");
    HouseholdAddrEditable = true;
    // Done before the version and the date setting are read below, both of which come from the
    // data module by default.
    if (hooks_.ReopenRecordSets)
        hooks_.ReopenRecordSets();

    imgTitle->setPixmap(QPixmap::fromImage(AppTitlePicture));
    bgBackground->SetPicture(QPixmap::fromImage(SkinPicture));
    const QString version = QString::fromStdString((hooks_.VersionText ? hooks_.VersionText() : "") + "版");
    labVersion->setText(version);
    labVersion2->setText(version);
    labDate->setText(QString::fromStdString(
        BuildDateCaption(hooks_.ReadSetting ? hooks_.ReadSetting("Date") : std::string())));
    Label2->setText(QStringLiteral("<a href=\"#\" style=\"color:#0000ff\">%1</a>")
                        .arg(QString::fromStdString(hooks_.WebSite).toHtmlEscaped()));

    labTitle->setText(QString::fromStdString(std::to_string(TaxYear) + "年度Nomira"));
    // Borderless, the dialog shows no title bar; the title still names it to a screen reader.
    setWindowTitle(labTitle->text());
    Label16->setText(QString::fromStdString(InternetDeadlineNotice()));
    // The same deadline notice serves the first screen and the page of identity methods, so it is
    // built once and copied.
    Label9->setText(Label16->text());
    Label17->setText(QString::fromStdString(BarcodeDeadlineNotice()));
    HouhldMsg->setText(QString::fromStdString(HouseholdDataNotice()));

    // These values are shared by the whole program and may still hold an earlier login's data, so
    // each is cleared before a new one begins.
    FilePassword.clear();
    LoginTaxpayerName.clear();
    TaxOfficeImportMark.clear();
    CreditCardPayAmount = Currency();
    CardPayKind.clear();
    PrintSettingOK = false;
    LastIncomSeqno = 0;

    ApplyPrintSettings();

    AppendActionLog("作業系統版本 : " + OSVersionText);
    ShowPage();
}

// The dialog does not decide by itself whether an entry is good enough to go on. It passes itself
// to the hook, and without a hook nothing happens.
void TfrmStartUp::btnOkClick() {
    if (hooks_.LoginStep)
        hooks_.LoginStep(*this);
}

void TfrmStartUp::btnCancelClick() {
    // On the first screen cancelling closes the dialog; on any later page it throws away the
    // entries and starts again.
    if (LoginMode == LoginModeFirstScreen) {
        reject();
        return;
    }
    for (QLineEdit* edit :
         std::initializer_list<QLineEdit*>{edIDN, edHould, edVcode, edNM, edCode1, edCode2, jdbeBirDay})
        edit->clear();
    FilePassword.clear();
    WipeLoginSecrets();
    // The mode is reset before ShowPage, which would otherwise work out the page from the old
    // mode.
    SetLoginMode(LoginModeFirstScreen);
    ShowPage();
}

// Both radio buttons are set before btnOkClick because the login step receives the dialog and can
// read the choice from them. For GradBtn3, rdo0 becomes unchecked and rdo4 checked; the user then
// confirms the barcode notice before the step runs.
void TfrmStartUp::SelectFilingMode(QRadioButton* chosen, QLabel* notice) {
    rdo0->setChecked(chosen == rdo0);
    rdo4->setChecked(chosen == rdo4);
    ShowMsgInfo(notice->text().toStdString());
    btnOkClick();
}

void TfrmStartUp::GradBtn2Click() { SelectFilingMode(rdo0, Label16); }
void TfrmStartUp::GradBtn3Click() { SelectFilingMode(rdo4, Label17); }

// Checks the chosen method and unchecks the other three by hand, as the radio buttons are not
// auto-exclusive, then goes on at once as if the next button had been pressed.
void TfrmStartUp::SelectMethod(QRadioButton* chosen) {
    for (QRadioButton* radio : {rdo1, rdo2, rdoHCard, rdo3})
        radio->setChecked(radio == chosen);
    btnOkClick();
}

void TfrmStartUp::GradBtn4Click() { SelectMethod(rdo1); }
void TfrmStartUp::GradBtn5Click() { SelectMethod(rdo2); }
void TfrmStartUp::GradBtn6Click() { SelectMethod(rdoHCard); }
void TfrmStartUp::GradBtn7Click() { SelectMethod(rdo3); }

void TfrmStartUp::btnVersionCheckClick() {
    // Disabled during the check so that a click cannot start a second one or change the page
    // underneath it.
    pnlMain->setEnabled(false);
    btnVersionCheck->setEnabled(false);
    // The wait box is left out in accessible mode, and the same flag decides whether it is hidden
    // again.
    const bool waitBox = AccessibleMode != "yes";
    if (waitBox)
        ShowWait("檢查版本資料中...");
    try {
        if (hooks_.CheckVersion)
            hooks_.CheckVersion();
    } catch (const std::exception& error) {
        // The wait box goes before the error is shown, so it does not stay up beside the message.
        // The exception ends here, which lets the code below enable the page again.
        if (waitBox)
            HideWait();
        ShowMsgError(error.what());
    }
    if (waitBox)
        HideWait();
    pnlMain->setEnabled(true);
    btnVersionCheck->setEnabled(true);
}

// Keeps at most one issuer chosen across the three lists. Setting another box to 0 raises its own
// change signal, but that call stops at the index test and so cannot reset the box just chosen.
// With cbCA1 at 3, choosing 2 in cbCA2 puts cbCA1 back to 0 and leaves cbCA2 at 2.
void TfrmStartUp::IssuerChanged(QComboBox* chosen) {
    if (chosen->currentIndex() <= 0)
        return;
    for (QComboBox* box : {cbCA1, cbCA2, cbCA3})
        if (box != chosen)
            box->setCurrentIndex(0);
}

void TfrmStartUp::cbCA1Change() { IssuerChanged(cbCA1); }
void TfrmStartUp::cbCA2Change() { IssuerChanged(cbCA2); }
void TfrmStartUp::cbCA3Change() { IssuerChanged(cbCA3); }

void TfrmStartUp::edCode1KeyUp() {
    // Moves on when the first half of the code is full. The focus test limits this to the user's
    // own typing, so text set or cleared by code does not pull the focus away.
    if (edCode1->text().size() == 5 && edCode1->hasFocus())
        edCode2->setFocus();
}

void TfrmStartUp::GradBtn1Click() {
    AppendActionLog("按鈕事件觸發產生查詢碼!開始...");
    NewPictureCode();
    AppendActionLog("按鈕事件觸發產生查詢碼!結束...");
}

void TfrmStartUp::edNMEnter() {
    // In the accessible version the prompt is shown in a message box, because the label itself
    // never takes the focus. It serves edPassword as well as edNM, through eventFilter.
    if (AccessibleVersion)
        ShowMsgInfo(labStepHint->text().toStdString());
}

// The panels and pictureCode_ are renewed together, so the stored code is the one now on screen
// and the previous one no longer counts.
void TfrmStartUp::NewPictureCode() { pictureCode_ = PaintPictureCode({pnlVd1, pnlVd2, pnlVd3, pnlVd4}, random_); }

// Draws the whole code first, then paints one character on each panel and returns the characters
// in panel order, left to right.
QString PaintPictureCode(const std::array<QLabel*, 4>& panels, QRandomGenerator& random) {
    const std::array<TPictureChar, 4> drawn = DrawPictureCode(random);
    QString code;
    for (int i = 0; i < 4; ++i) {
        const TPictureChar& c = drawn[i];
        QFont font = ProgramFont(kFontName, c.pointSize);
        // The second and fourth characters, at indexes 1 and 3, switch to a fixed-width font, so
        // neighbours differ in shape. The point size set above is kept.
        if (i % 2 == 1) {
            font.setFamilies({QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono")});
            font.setStyleHint(QFont::Monospace);
        }
        font.setBold(c.bold);
        panels[i]->setFont(font);
        QPalette palette = panels[i]->palette();
        palette.setColor(QPalette::WindowText, QColor(c.color));
        panels[i]->setPalette(palette);
        panels[i]->setText(QString(c.character));
        code += c.character;
        // Each character is painted before the next is set; this also means that other waiting
        // events can be handled between two characters.
        UI().ProcessPendingEvents();
    }
    return code;
}

void TfrmStartUp::AdvanceStep() {
    // The step changes first, because ShowPage computes the page from Steps and LoginMode. The
    // beep comes last, once the new page is up.
    AdvanceStartUpStep(Steps, LoginMode);
    ShowPage();
    QApplication::beep();
}

QWidget* TfrmStartUp::PageControl(const std::string& name) const {
    // Gives null for a name that no widget bears, which is why callers test the result.
    return findChild<QWidget*>(QString::fromStdString(name));
}

void TfrmStartUp::FocusFirstOf(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        if (widget->isVisibleTo(this) && widget->isEnabled() && widget->focusPolicy() != Qt::NoFocus) {
            widget->setFocus();
            return;
        }
}

void TfrmStartUp::ShowPage() {
    gdbtCancel2->hide();
    // The caption is rebuilt for each page because it depends on the current data file extension.
    btnLoadFile->setText(QString::fromStdString(LoadFileCaption(DataFileExt)));
    btnLoadFile->setToolTip(btnLoadFile->text());
    pnlCodeLogin1->hide();
    pnlCodeLogin2->hide();
    // Leaving a page ends its picture code; only the CodePanel1 case below draws a new one.
    pictureCode_.clear();

    const TStartUpPage page = StartUpPageOf(Steps, LoginMode);
    // On reaching the action page a file given from outside is tried first. If the hook opens it,
    // the dialog closes as accepted and the user never sees the list of actions.
    if (page == TStartUpPage::ActionPage && hooks_.OpenGivenFile && hooks_.OpenGivenFile(*this)) {
        accept();
        return;
    }
    const TStartUpView view = StartUpViewOf(page);
    // The prompt first: the entry shown below it is named by it as it shows.
    labStepHint->setText(QString::fromStdString(view.prompt));
    // Goes through every control that pages use, not only those of the new page, so whatever the
    // last page showed and this one does not list is hidden. Names without a widget are skipped.
    for (const std::string& name : StartUpPageControls())
        if (QWidget* control = PageControl(name))
            control->setVisible(std::find(view.shown.begin(), view.shown.end(), name) != view.shown.end());

    switch (page) {
    case TStartUpPage::CodePanel1:
        AppendActionLog("畫面初始化後，產生驗證碼!開始...");
        NewPictureCode();
        AppendActionLog("畫面初始化後，產生驗證碼!結束...");
        break;
    case TStartUpPage::CodePanel2:
        // The panel starts afresh each time it is shown, so no part of an earlier query code
        // remains.
        cbxBIRTH_TYPE->setCurrentIndex(0);
        edCode1->clear();
        edCode2->clear();
        break;
    case TStartUpPage::NameEntry:
        edNM->clear();
        break;
    case TStartUpPage::IssuerPage:
        gbCert->setEnabled(true);
        break;
    case TStartUpPage::ActionPage:
        ShowActionPage();
        // Returns instead of leaving the switch, because ShowActionPage has already chosen the
        // focus.
        return;
    default:
        break;
    }
    // Comes after the visibility loop, so the focus goes to a control that is already shown.
    if (!view.focus.empty())
        if (QWidget* focus = PageControl(view.focus))
            focus->setFocus();
}

void TfrmStartUp::ShowActionPage() {
    const TActionPageView view = ActionPageViewOf(LoginMode, hooks_.LastFileKnown && hooks_.LastFileKnown());
    // The order must match the indexes of view.shown and view.usable: 0 is the last file and 8 is
    // exit. Hidden buttons leave a gap, since their positions are fixed in Build.
    TGradBtn* const buttons[] = {btnLoadLastFile, btnDownLoad, btnSelCodeDownload, btnLoadRpt, btnLoadIWI,
                                 btnLoadFile,     btnNoAction, btnVersionCheck,    btnExit};
    for (int i = 0; i < 9; ++i) {
        buttons[i]->setVisible(view.shown[i]);
        buttons[i]->setEnabled(view.usable[i]);
    }
    lsbShowBtnMsg->setText(QString::fromStdString(view.notice));
    // The notice line appears only when the view has something to say.
    lsbShowBtnMsg->setVisible(!view.notice.empty());
    // The picture is set on each visit, so a borrowed one does not stay when the view no longer
    // asks for it.
    btnVersionCheck->SetPicture(view.versionTakesLoadPicture ? btnLoadLastFile->Picture()
                                                             : StandardGlyph(bkRetry));
    // The last file comes first. When its button is hidden or disabled, the focus goes to choosing
    // a file instead.
    FocusFirstOf({btnLoadLastFile, btnLoadFile});
}

// Returns true when the key has been used up. Both eventFilter and keyPressEvent call it, so a key
// follows the same rules whether a child or the dialog receives it.
bool TfrmStartUp::HandleKey(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        const QWidget* focus = QApplication::focusWidget();
        // While the next button is shown, Enter means next wherever the focus is. If the button
        // has the focus itself, the key is left to it, so the step does not run twice.
        if (btnOk->isVisibleTo(this) && focus != btnOk) {
            btnOkClick();
            return true;
        }
        // With the next button hidden, Enter still confirms the two single-line entries; elsewhere
        // it goes on to the focused control.
        if (focus == edPassword || focus == edNM) {
            btnOkClick();
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Escape) {
        // Escape closes the whole dialog, unlike btnCancelClick, which may only go back to the
        // first screen. It does so only while a cancel or exit button is on the page.
        if (btnCancel->isVisibleTo(this) || btnExit->isVisibleTo(this))
            reject();
        return true; // never the dialog's own Escape
    }
    return false;
}

bool TfrmStartUp::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees a child's key press before the child does, and true keeps it from the child.
    // Key presses return here, so nothing below applies to them.
    if (event->type() == QEvent::KeyPress && isVisible())
        return HandleKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyRelease)
        update();
    if (watched == edNM || watched == edPassword) {
        // Each of the two edits keeps its own entry state. The prompt box raised by edNMEnter
        // takes the focus and gives it back, so gaining the focus alone cannot count as a new
        // entry; Enter decides.
        TFocusEntry& entry = watched == edNM ? edNMEntry_ : edPasswordEntry_;
        if (event->type() == QEvent::FocusIn && entry.Enter())
            edNMEnter();
        if (event->type() == QEvent::FocusOut)
            entry.Leave(*static_cast<QFocusEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmStartUp::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handling would close on Escape and press a default button on Enter, so it
    // receives only the keys that HandleKey turns down.
    if (!HandleKey(event))
        QDialog::keyPressEvent(event);
}
