// The maintenance pages of TfrmUpdateMain: a page control beside the
// window's visible part, hidden, with the developer's tests ("測試"), the
// settings of a run ("設定") and the last list reply ("訊息"); and "Button5",
// which lies beyond the visible part of "下載訊息".
#include "updater/update/widgets/uUpdateMain.h"

#include "helpers/UserInterface.h"
#include "helpers/ZLibTool.h"
#include "recordmodel/widgets/Placement.h"
#include "updater/update/UpdateSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }
// Gives UTF-8, the encoding that Text reads, so text passes both ways unchanged.
std::string Std(const QString& text) { return text.toStdString(); }

// Captions are read as UTF-8, which the Chinese literals need.
QPushButton* PlaceButton(QWidget* page, const char* name, const QRect& geometry, const char* caption) {
    return Place<QPushButton>(page, name, geometry, {.caption = QString::fromUtf8(caption)});
}

} // namespace

// The pages start at x = 543, past the window's width of 535. The widgets are created even though
// they stay hidden, because ShowMaintenanceView and the click handlers use them without a null
// check.
void TfrmUpdateMain::BuildMaintenancePages() {
    pgcMaintenance = Place<QTabWidget>(this, "pgcMaintenance", {543, 6, 400, 398});
    // Created without a parent: addTab hands the page to the tab widget, which then deletes it.
    tsTest = new QWidget;
    tsTest->setObjectName(QStringLiteral("tsTest"));
    pgcMaintenance->addTab(tsTest, QStringLiteral("測試"));
    btnReload = PlaceButton(tsTest, "btnReload", {8, 8, 120, 25}, "開始更新");
    Button3 = PlaceButton(tsTest, "Button3", {136, 8, 120, 25}, "不下載XML執行");
    Button11 = PlaceButton(tsTest, "Button11", {264, 8, 124, 25}, "產生環境變數對照表");
    Label3 = Place<QLabel>(tsTest, "Label3", {8, 45, 40, 20}, {.caption = QStringLiteral("來源：")});
    edtFileName = Place<QLineEdit>(tsTest, "edtFileName", {48, 42, 280, 24});
    Button6 = PlaceButton(tsTest, "Button6", {332, 42, 26, 24}, "...");
    Button2 = PlaceButton(tsTest, "Button2", {362, 42, 26, 24}, "...");
    Button7 = PlaceButton(tsTest, "Button7", {8, 76, 90, 25}, "壓縮");
    Button10 = PlaceButton(tsTest, "Button10", {104, 76, 90, 25}, "解壓縮");
    Button1 = PlaceButton(tsTest, "Button1", {200, 76, 90, 25}, "測試");
    Button9 = PlaceButton(tsTest, "Button9", {296, 76, 90, 25}, "Button9");

    tsSettings = new QWidget;
    tsSettings->setObjectName(QStringLiteral("tsSettings"));
    pgcMaintenance->addTab(tsSettings, QStringLiteral("設定"));
    Button4 = PlaceButton(tsSettings, "Button4", {8, 8, 90, 25}, "變更版本");
    txtNow = Place<QLineEdit>(tsSettings, "txtNow", {106, 9, 100, 24}, {.caption = QStringLiteral("1000")});
    Button8 = PlaceButton(tsSettings, "Button8", {8, 44, 90, 25}, "變更PROXY");
    chkUseProxy = Place<QCheckBox>(tsSettings, "chkUseProxy", {106, 46, 100, 20}, {.caption = QStringLiteral("UseProxy")});
    edtProxyIP = Place<QLineEdit>(tsSettings, "edtProxyIP", {8, 76, 190, 24});
    edtProxyPort = Place<QLineEdit>(tsSettings, "edtProxyPort", {206, 76, 60, 24}, {.caption = QStringLiteral("888")});
    chkShowResult = Place<QCheckBox>(tsSettings, "chkShowResult", {8, 110, 180, 20}, {.caption = QStringLiteral("ShowXMLResult")});
    ckbAutoGetXml = Place<QCheckBox>(tsSettings, "ckbAutoGetXml", {8, 136, 180, 20}, {.caption = QStringLiteral("自動下載XML")});
    // Ticked before its signal is connected below, so this does not write to the run; AutoGetXml
    // keeps the run's own value until the box is toggled.
    ckbAutoGetXml->setChecked(true);

    tsMessages = new QWidget;
    tsMessages->setObjectName(QStringLiteral("tsMessages"));
    pgcMaintenance->addTab(tsMessages, QStringLiteral("訊息"));
    Memo1 = Place<QPlainTextEdit>(tsMessages, "Memo1", {4, 4, 386, 360});
    Memo1->setReadOnly(true);
    // An explicit hide is remembered by Qt, so showing the window later does not bring the pages
    // up with it.
    pgcMaintenance->hide();

    // Clipped by its group: the keyboard must not reach a button no one sees.
    Button5 = PlaceButton(gbDownload, "Button5", {530, 268, 75, 20}, "Button5");
    // Its left edge at 530 lies past the group's width of 519.
    Button5->setFocusPolicy(Qt::NoFocus);

    connect(btnReload, &QPushButton::clicked, this, &TfrmUpdateMain::btnReloadClick);
    connect(Button3, &QPushButton::clicked, this, &TfrmUpdateMain::Button3Click);
    connect(Button11, &QPushButton::clicked, this, &TfrmUpdateMain::Button11Click);
    connect(Button6, &QPushButton::clicked, this, &TfrmUpdateMain::Button6Click);
    // Shares Button6's handler, so both "..." buttons fill edtFileName.
    connect(Button2, &QPushButton::clicked, this, &TfrmUpdateMain::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TfrmUpdateMain::Button7Click);
    connect(Button10, &QPushButton::clicked, this, &TfrmUpdateMain::Button10Click);
    connect(Button4, &QPushButton::clicked, this, &TfrmUpdateMain::Button4Click);
    connect(Button8, &QPushButton::clicked, this, &TfrmUpdateMain::Button8Click);
    connect(Button5, &QPushButton::clicked, this, &TfrmUpdateMain::Button5Click);
    // "Button1" does nothing and "Button9" has no event; Button9Click is called, not clicked.
    connect(chkShowResult, &QCheckBox::toggled, this, [this](bool on) { run_->ShowXMLResult = on; });
    connect(ckbAutoGetXml, &QCheckBox::toggled, this, [this](bool on) { run_->AutoGetXml = on; });
}

// Called from ShowView at each change of the run. Memo1 is rewritten only when the messages differ
// from the last ones taken, because setPlainText would otherwise throw away the reader's scroll
// position and selection at every progress update.
void TfrmUpdateMain::ShowMaintenanceView(const TUpdateView& view) {
    btnReload->setEnabled(view.reloadEnabled);
    if (view.messages != shownMessages_) {
        shownMessages_ = view.messages;
        Memo1->setPlainText(Text(view.messages));
    }
}

// Sets off the same StepRun chain as the first show. Setting started_ here keeps a later
// FormActivate from posting a second chain beside it.
void TfrmUpdateMain::StartSteps() {
    started_ = true;
    QTimer::singleShot(0, this, &TfrmUpdateMain::StepRun);
}

// A finished chain does not resume by itself, so a run that Reload accepts needs a new first step.
// If Reload returns false, nothing is posted.
void TfrmUpdateMain::btnReloadClick() {
    if (run_->Reload())
        StartSteps();
}

void TfrmUpdateMain::Button3Click() {
    // The name is appended directly, so programDir must end with a separator: "C:/App/" gives
    // "C:/App/config.xml".
    if (run_->RunWithListFile(options_.programDir + "config.xml"))
        StartSteps();
}

// Writes one "name:path" line for each entry of the table. shownMessages_ is left alone, so the
// result stays in Memo1 until the run's messages next change.
void TfrmUpdateMain::Button11Click() {
    QString table;
    for (const UpdateSupport::TShellFolderName& folder : UpdateSupport::ShellFolderTable())
        table += QString::fromLatin1(folder.name) + ":" + Text(UpdateSupport::GetSpecialFolder(folder.csidl)) + "\n";
    Memo1->setPlainText(table);
}

// The current text goes along in the request; if the prompt yields no file, the field keeps it.
void TfrmUpdateMain::Button6Click() {
    FileRequest request;
    request.fileName = Std(edtFileName->text());
    if (const std::optional<std::string> chosen = UI().PromptFile(request))
        edtFileName->setText(Text(*chosen));
}

// The suffix is added to the full name, so "a.txt" is packed into "a.txt.ztv" beside it.
void TfrmUpdateMain::Button7Click() {
    const std::string source = Std(edtFileName->text());
    UpdateSupport::CompressFileToFile(source, source + ".ztv");
    UpdateSupport::ShowTextBox("壓縮後檔案：" + source + ".ztv !", false);
}

// The field names the file as it was before packing, not the packed one. For "a.txt" this reads
// "a.txt.ztv" and writes "a.txt.ztv.unztv", so the result does not overwrite "a.txt".
void TfrmUpdateMain::Button10Click() {
    const std::string source = Std(edtFileName->text());
    UpdateSupport::DecompressFileToFile(source + ".ztv", source + ".ztv" + ".unztv", MaxInflatedSize);
    UpdateSupport::ShowTextBox("解壓縮後檔案：" + source + ".ztv" + ".unztv !", false);
}

// The version is handed over as typed, as text and not as a number.
void TfrmUpdateMain::Button4Click() { run_->ChangeVersion(Std(txtNow->text())); }

// The three proxy fields take effect together on this click; ticking chkUseProxy alone changes
// nothing in the run, unlike the two boxes wired to it directly.
void TfrmUpdateMain::Button8Click() {
    run_->ChangeProxy(chkUseProxy->isChecked(), Std(edtProxyIP->text()), Std(edtProxyPort->text()));
}

// Calls the run directly and does not start the StepRun chain.
void TfrmUpdateMain::Button5Click() { run_->FetchTestList(); }

void TfrmUpdateMain::Button9Click() { run_->Button9Click(); }
