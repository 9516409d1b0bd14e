/*
 * Shows a modal notes window with three tabs: the scope of the query with a link, filing notes by
 * kind of deduction, and an answers document read from disk. The constructor builds the widgets
 * and their fixed texts; FormShow then loads the document, so it has to run before exec. A click
 * on the link label arrives in eventFilter, which leads to the url opener the window holds.
 * InstallIdsMsg plugs the window into the deduction page as a hook that builds a fresh dialog for
 * each call.
 */
#include "mainwindow/pages/deductions/ZVRIdsMsg.h"

#include "exchange/ServerAddresses.h"
#include "helpers/FileIO.h"
#include "helpers/RtfText.h"
#include "helpers/ZVRFolders.h"
#include "helpers/widgets/RtfDocument.h"
#include "mainwindow/pages/deductions/ZVRDeductPage.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/Placement.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QFont NotesFont() { return ProgramFontPixels(QStringLiteral("新細明體"), 14); }

// Appends a wrapping label below those already in the parent. The parent must have its layout by
// then, which is why pages come from Tab, where the layout is set at once.
QLabel* Memo(QWidget* parent, const char* name, const char* text) {
    auto* memo = new QLabel(QString::fromUtf8(text), parent);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setWordWrap(true);
    memo->setFont(NotesFont());
    memo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    parent->layout()->addWidget(memo);
    return memo;
}

QWidget* Tab(QTabWidget* tabs, const char* name, const char* caption) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(8);
    tabs->addTab(page, QString::fromUtf8(caption));
    return page;
}

} // namespace

TfrmIdsMsg::TfrmIdsMsg(QWidget* parent, std::function<void(const std::string&)> openUrl)
    : QDialog(parent), openUrl_(std::move(openUrl)) {
    // Calling an empty std::function throws, so the desktop's handler fills the gap here and
    // Label16Click can call openUrl_ without testing it.
    if (!openUrl_)
        openUrl_ = [](const std::string& url) { QDesktopServices::openUrl(QUrl(QString::fromStdString(url))); };
    Build();
}

void TfrmIdsMsg::Build() {
    setObjectName(QStringLiteral("frmIdsMsg"));
    setWindowTitle(QStringLiteral("載入扣除額下載資料說明"));
    setFont(NotesFont());
    setFixedSize(720, 560);
    pgcMsg = Place<QTabWidget>(this, "pgcMsg", {8, 8, 704, 500}, {.font = NotesFont(), .tab = 0});

    QWidget* range = Tab(pgcMsg, "tsRange", "查詢範圍說明");
    Memo(range, "Memo1",
         "一、查詢範圍：稽徵機關可提供之扣除額資料，包括捐贈、人身保險費、醫藥及生育費、"
         "自用住宅購屋借款利息、身心障礙及教育學費等，以各資料提供單位依規定報送者為限。");
    Memo(range, "Memo2",
         "二、資料提供單位：各機關團體、保險公司、醫療院所、金融機構及學校等。未依規定報送或報送有誤者，"
         "查詢結果可能不完整，請以您持有之收據或證明文件為準。");
    Memo(range, "Label15", "服務說明參考網址：");
    Label16 = Memo(range, "Label16", "");
    Label16->setText(QString::fromStdString(ServerAddresses.DeductionQueryPage));
    Label16->setStyleSheet("color: #0000c0; text-decoration: underline;");
    Label16->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's mouse events itself.
    Label16->installEventFilter(this);
    // The stretch takes the spare height and keeps the notes packed at the top. The cast holds
    // because Tab gives every page a QVBoxLayout.
    static_cast<QVBoxLayout*>(range->layout())->addStretch(1);

    QWidget* filing = Tab(pgcMsg, "tsFiling", "查詢資料申報說明");
    const std::pair<const char*, const char*> kinds[] = {
        {"捐贈：", "下載之捐贈資料須為對合於規定之機關團體之捐贈，並以受贈單位開立之收據為憑。"},
        {"人身保險費：", "以納稅義務人、配偶或受扶養直系親屬為被保險人者，每人每年以24,000元為限（全民健康保險費不受限）。"},
        {"醫藥及生育費：", "須付與公立醫院、全民健康保險特約醫療院所或經政府立案之醫院，受有保險給付部分不得扣除。"},
        {"災害損失：", "須經稽徵機關調查核定，下載資料僅供參考。"},
        {"自用住宅購屋借款利息：", "每一申報戶以一屋為限，須於課稅年度在該地址辦竣戶籍登記且無出租、供營業或執行業務使用。"},
        {"身心障礙：", "領有身心障礙證明或為精神衛生法所稱之病人者，每人得減除身心障礙特別扣除額。"},
        {"教育學費：", "就讀大專以上院校之子女，每人每年以25,000元為限；已接受政府補助者，應以扣除補助後之餘額列報。"},
        {"其他：", "下載資料不代表全部可以申報扣除，請依所得稅法規定之要件自行檢視。"},
    };
    // The numbering goes on from Memo2 of the first tab, so the eight entries become Memo3 to
    // Memo10.
    int memo = 3;
    for (auto [kind, text] : kinds) {
        const std::string name = "Memo" + std::to_string(memo++);
        QLabel* label = Memo(filing, name.c_str(), "");
        label->setText(QString::fromUtf8(kind) + QString::fromUtf8(text));
    }
    static_cast<QVBoxLayout*>(filing->layout())->addStretch(1);

    QWidget* answers = Tab(pgcMsg, "tsAnswers", "申報疑義解答");
    redDeduct = new QTextEdit(answers);
    redDeduct->setObjectName(QStringLiteral("redDeduct"));
    redDeduct->setReadOnly(true);
    answers->layout()->addWidget(redDeduct);

    btnClose = Place<TGradBtn>(this, "btnClose", {300, 516, 120, 34}, {.font = NotesFont(), .caption = "關閉", .tab = 1});
    connect(btnClose, &QAbstractButton::clicked, this, [this] { accept(); });
}

void TfrmIdsMsg::FormShow() {
    try {
        // A std::exception anywhere on the way from the file's bytes through the RTF text to the
        // document ends in the notice below, so a failed load does not keep the window from
        // opening.
        FillRtfDocument(*redDeduct, ReadRtfText(ReadFileBytes(ProgramDir() + "deduct.rtf")));
    } catch (const std::exception&) {
        // The other tabs show as usual.
        redDeduct->setPlainText(QStringLiteral("找不到申報疑義解答說明檔（deduct.rtf）。"));
    }
}

void TfrmIdsMsg::Label16Click() { openUrl_(Label16->text().toStdString()); }

bool TfrmIdsMsg::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the release event here; events of other widgets and other kinds go on to
    // QDialog.
    if (watched == Label16 && event->type() == QEvent::MouseButtonRelease) {
        Label16Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void InstallIdsMsg(QWidget* window) {
    // The hook may outlive the window. The QPointer turns null once the widget is destroyed, and
    // the call then does nothing.
    QPointer<QWidget> owner(window);
    DeductPageHooks().ShowIdsMsg = [owner] {
        if (!owner)
            return;
        TfrmIdsMsg dialog(owner);
        dialog.FormShow();
        dialog.exec();
    };
}
