// The flows of the end-to-end tests, as a user plays them:
//   new-return             household login, "7.直接進入系統，建立新資料", every
//                          page once, saved on leaving to ZVR_E2E_RETURN_FILE
//   new-return-accessible  the same in the accessible version, each box read
//                          through the accessibility interface and giving
//                          the focus back
//   open-file              "6.選擇讀取儲存的申報資料" opens ZVR_E2E_RETURN_FILE
//   query-code             the query-code login and download
//   download-health-card   (DownloadFlows.cpp) the health-card login and the
//                          own download, its items chosen, the return computed
//   damaged-input          (DownloadFlows.cpp) damaged input wherever the user brings it
//   update-..., proxywiz   (UpdateFlows.cpp) the update offered, the updater and ProxyWiz
//   download-citizen-card, card-removed-signing, download-financial-cert-etax|-ca
//                          (CardLoginFlows.cpp) the own download after a
//                          citizen-card or a financial-certificate login
//   barcode-filing         (BarcodeFilingFlow.cpp) paper filing by barcode
//   start-up               from the start to the start-up dialog, left there
//   screen-fit             household login, a new return, its basic page, every page, left
//                          without saving; on a laptop's screen (ZVR_E2E_SCREEN_FIT)
//   filing-chip-card, filing-credit-card, filing-refund
//                          (FilingFlows.cpp) a new return filed on the internet
// The taxpayer of every flow is ZVR_E2E_IDN, named ZVR_E2E_NAME, of the
// household ZVR_E2E_HOUSEHOLD; the query-code flow types the birth date
// ZVR_E2E_BIRTH and the query code ZVR_E2E_QUERY_CODE.
#include "e2e/E2ESteps.h"

#include "e2e/BoxChecks.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>

QString Env(const char* name) { return QString::fromLocal8Bit(std::getenv(name) ? std::getenv(name) : ""); }

void Add(TSteps& steps, std::string what, std::function<QWidget*()> find, std::function<void(QWidget&)> act) {
    TE2EStep step;
    step.what = std::move(what);
    step.find = std::move(find);
    step.act = std::move(act);
    steps.push_back(std::move(step));
}

// A message box that holds `part`, answered with the button `press`.
void Answer(TSteps& steps, const QString& part, const QString& press) {
    Add(steps, "message " + part.toStdString() + " -> " + press.toStdString(), ModalWith(part),
        [press](QWidget& box) { ClickOn(box, press); });
    steps.back().message = part;
    steps.back().press = press;
}

// The start-up dialog at the page where `control` shows.
std::function<QWidget*()> StartUpAt(const char* control) {
    return ModalNamed(QStringLiteral("frmStartUp"), QString::fromLatin1(control));
}

// In the start-up dialog: types into the edit and presses "下一步".
// In the accessible version a step's edit reads its prompt out in a box as
// the focus enters it, once: the box answered, the edit takes the typing.
void Enter(TSteps& steps, const char* edit, const QString& text, const QString& announced) {
    if (!announced.isEmpty())
        Answer(steps, announced, QStringLiteral("OK"));
    Add(steps, std::string("start-up: ") + edit + " " + text.toStdString(), StartUpAt(edit),
        [edit, text](QWidget& form) {
            TypeOver(form, QString::fromLatin1(edit), text);
            ClickOn(form, QStringLiteral("btnOk"));
        });
}

// From the start of the program to the version question.
void ToVersionQuestion(TSteps& steps, bool accessible) {
    Add(steps, "security notice", ModalNamed(QStringLiteral("frmAttention")), [accessible](QWidget& notice) {
        ClickOn(notice, accessible ? QStringLiteral("btnOk") : QStringLiteral("btnOk2"));
    });
    // Only at the first start.
    Add(steps, "TLS notice", ModalNamed(QStringLiteral("frmTLSMsg")),
        [](QWidget& notice) { ClickOn(notice, QStringLiteral("btnOk")); });
    steps.back().optional = true;
}

// From the start of the program to the start-up dialog's first screen.
void ToStartUp(TSteps& steps, bool accessible) {
    ToVersionQuestion(steps, accessible);
    Answer(steps, QStringLiteral("是否要連上網路，檢查是否有新版程式"), QStringLiteral("No"));
    // The clock is past the filing season.
    Answer(steps, QStringLiteral("申報期間已於106年6月1日截止"), QStringLiteral("OK"));
}

void CheckMessageBox(QWidget& box) {
    const QString text = WindowText(box);
    EXPECT_FALSE(text.trimmed().isEmpty()) << "an empty box";
    for (const char* raw : {"what()", "std::", "exception", "Exception", "errno", "curl"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(raw))) << "raw text in the box: " << text.toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &box && w->isVisible() && w->inherits("TfrmWait") && w->geometry().intersects(box.geometry()))
            ADD_FAILURE() << "a wait box covers the message " << text.toStdString();
}

void Expect(TSteps& steps, const QString& part, const QString& press) {
    Answer(steps, part, press);
    steps.back().act = [press](QWidget& box) {
        CheckMessageBox(box);
        if (press == QLatin1String("OK"))
            Consent(box);
        else
            ClickOn(box, press);
    };
}

QWidget* MainWindow() { return WindowNamed(QStringLiteral("frmZVRMain"))(); }

// The visible tab buttons of the main window's page control, in their
// order, and the place of the page shown among them.
std::vector<QAbstractButton*> PageTabs(QWidget& window) {
    std::vector<QAbstractButton*> tabs;
    QWidget* pages = window.findChild<QWidget*>(QStringLiteral("pgcMain"));
    if (!pages)
        return tabs;
    for (QWidget* bar : pages->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        for (QAbstractButton* tab : bar->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
            if (tab->isCheckable() && tab->isVisible())
                tabs.push_back(tab);
    return tabs;
}
int ShownPage(QWidget& window) {
    const std::vector<QAbstractButton*> tabs = PageTabs(window);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}
// The caption of the page shown; empty without one.
std::string PageName(QWidget& window) {
    const int shown = ShownPage(window);
    return shown < 0 ? std::string() : PageTabs(window)[static_cast<size_t>(shown)]->text().toStdString();
}

// The box answered with its first answer of consent.
void Consent(QWidget& box) {
    Driver().Note("  box: " + WindowText(box).toStdString());
    for (const char* press : {"Yes", "OK", "是", "確認", "確定"})
        for (QAbstractButton* b : VisibleButtons(&box))
            if (b->objectName() == QLatin1String(press) || b->text() == QString::fromUtf8(press)) {
                Click(b);
                return;
            }
    Driver().Fail("no answer of consent in the box " + WindowText(box).toStdString());
}

// Types the code into the code box of a code combo.
void TypeCode(QWidget& window, const char* combo, const QString& code) {
    QLineEdit* box = Control(window, QString::fromLatin1(combo))->findChild<QLineEdit*>();
    if (!box)
        Driver().Fail(std::string("no code box in ") + combo);
    box->setFocus(Qt::TabFocusReason);
    TypeText(box, code);
}

// What the basic page needs of a new return besides the login's ID and name.
void FillBasicPage(TSteps& steps) {
    Add(steps, "basic page: birth year, household register, address, telephone",
        [] { return MainWindow(); },
        [](QWidget& window) {
            TypeOver(window, QStringLiteral("cedtBasic_BIRTH"), QStringLiteral("60"));
            TypeCode(window, "cjdbBasic_HSN", QStringLiteral("A"));
            TypeCode(window, "cjdbBasic_TOWN", QStringLiteral("01"));
            TypeCode(window, "cjdbBasic_VILL", QStringLiteral("03"));
            TypeOver(window, QStringLiteral("teADDR"), QStringLiteral("敦化北路1號"));
            ClickOn(window, QStringLiteral("btnBasic_ComuCopy"));
            TypeOver(window, QStringLiteral("cedtBasic_TEL_D1"), QStringLiteral("02"));
            TypeOver(window, QStringLiteral("cedtBasic_TEL_D2"), QStringLiteral("23456789"));
            Driver().Picture(window, "basic page filled");
        });
}

bool TTabClick::Awaited(const std::string& page) const { return !answered && page == from; }

void TTabClick::Clicked(const std::string& page) {
    from = page;
    answered = false;
}

// Every page once, tab after tab; a box a page shows on the way takes its
// answer of consent. The window is pictured once on each page.
void EveryPage(TSteps& steps) {
    auto pagesDone = std::make_shared<std::vector<std::string>>();
    auto tab = std::make_shared<TTabClick>();
    TE2EStep walk;
    walk.what = "main window: every page";
    walk.consents = true;
    walk.find = [pagesDone, tab]() -> QWidget* {
        if (QWidget* modal = QApplication::activeModalWidget())
            return IsMessageBox(*modal) && !AlreadyAnswered(*modal) ? modal : nullptr;
        QWidget* window = MainWindow();
        if (!window || PageName(*window).empty())
            return nullptr;
        const std::vector<QAbstractButton*> tabs = PageTabs(*window);
        const size_t next = static_cast<size_t>(ShownPage(*window)) + 1;
        // The next tab once it takes clicks.
        if (next < tabs.size() && !tabs[next]->isEnabled())
            return nullptr;
        return tab->Awaited(PageName(*window)) ? nullptr : window;
    };
    walk.act = [pagesDone, tab](QWidget& w) {
        if (IsMessageBox(w)) {
            tab->answered = true;
            return Consent(w);
        }
        if (pagesDone->empty() || pagesDone->back() != PageName(w)) {
            pagesDone->push_back(PageName(w));
            Driver().Note("  page " + pagesDone->back());
        }
        const std::vector<QAbstractButton*> tabs = PageTabs(w);
        const size_t next = static_cast<size_t>(ShownPage(w)) + 1;
        if (next < tabs.size()) {
            tab->Clicked(PageName(w));
            Click(tabs[next]);
        }
    };
    walk.until = [pagesDone] {
        QWidget* main = MainWindow();
        return main && !pagesDone->empty() && ShownPage(*main) + 1 == static_cast<int>(PageTabs(*main).size()) &&
               pagesDone->back() == PageName(*main);
    };
    steps.push_back(std::move(walk));
}

// The main window, taking input, at the page of that tab caption.
std::function<QWidget*()> AtPage(const QString& caption) {
    return [caption]() -> QWidget* {
        QWidget* window = MainWindow();
        return window && window->isEnabled() && PageName(*window) == caption.toStdString() ? window : nullptr;
    };
}

// The main window, once the program has gone idle and no dialog came.
std::function<QWidget*()> QuietMainWindow() { return Settled(MainWindow); }

// The accessible version: the itemised deduction chosen, the first amount
// of its calculation reads its caption out once, and never again on the
// focus that its box gives back.
void ItemisedDeductionReadsOnce(TSteps& steps) {
    const QString page = QStringLiteral("標準或列舉扣除");
    Add(steps, "main window: back to the deduction choice", [] { return MainWindow(); }, [page](QWidget& window) {
        for (QAbstractButton* tab : PageTabs(window))
            if (tab->text() == page)
                Click(tab);
    });
    Answer(steps, QStringLiteral("您進入了標準或列舉扣除頁籤"), QStringLiteral("Yes"));
    Add(steps, "deduction page: itemised", AtPage(page), [](QWidget& window) {
        for (QRadioButton* choice : window.findChildren<QRadioButton*>())
            if (choice->isVisible() && choice->text() == QStringLiteral("使用列舉扣除"))
                Click(choice);
    });
    // Once the page has settled; without a window manager the window takes
    // the keyboard as the user's click would give it.
    Add(steps, "deduction page: the first amount", QuietMainWindow(), [](QWidget& window) {
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        Control(window, QStringLiteral("cedtDeductCalcDetail_r1"))->setFocus(Qt::TabFocusReason);
    });
    Answer(steps, QStringLiteral("捐贈實際發生金額"), QStringLiteral("OK"));
    Add(steps, "deduction page: read once", QuietMainWindow(), [](QWidget&) {});
}

// Qt's file chooser takes the return file: its whole path typed into the
// file name box, then accepted.
void ChooseReturnFile(TSteps& steps) { ChooseFile(steps, "ZVR_E2E_RETURN_FILE", "the return file"); }

void ChooseFile(TSteps& steps, const char* fileVariable, const std::string& what) {
    Add(steps, "file chooser: " + what, FileChooser(), [fileVariable](QWidget& chooser) {
        TypeOver(chooser, QStringLiteral("fileNameEdit"), Env(fileVariable));
        QMetaObject::invokeMethod(&chooser, "accept");
    });
    steps.back().fileAnswer = [fileVariable] { return Env(fileVariable).toStdString(); };
}

void LeaveToSave(TSteps& steps, const char* fileVariable, const std::string& what) {
    Add(steps, "main window: close", [] { return MainWindow(); },
        [](QWidget& window) { window.close(); });
    Answer(steps, QStringLiteral("本案尚未完成網路申報，是否要上傳後再離開"), QStringLiteral("No"));
    Answer(steps, QStringLiteral("請選擇離開方式"), QStringLiteral("儲存後離開"));
    Answer(steps, QStringLiteral("請選擇申報資料檔的存放位置及檔名"), QStringLiteral("OK"));
    ChooseFile(steps, fileVariable, what);
}

void SaveOnLeaving(TSteps& steps, const QString& password) {
    LeaveToSave(steps, "ZVR_E2E_RETURN_FILE", "the return file");
    ProtectWithPassword(steps, password);
}

void ProtectWithPassword(TSteps& steps, const QString& password) {
    if (password.isEmpty()) {
        // No password of its own: the taxpayer's ID number protects the file.
        Answer(steps, QStringLiteral("是否要為申報資料檔設定保護密碼"), QStringLiteral("No"));
        Answer(steps, QStringLiteral("作為保護密碼"), QStringLiteral("OK"));
        return;
    }
    Answer(steps, QStringLiteral("是否要為申報資料檔設定保護密碼"), QStringLiteral("Yes"));
    Add(steps, "password dialog: a new password", ModalWith(QStringLiteral("請輸入檔案密碼")),
        [password](QWidget& dialog) {
            TypeOver(dialog, QStringLiteral("edPassword"), password);
            TypeOver(dialog, QStringLiteral("edPasswordConf"), password);
            ClickOn(dialog, QStringLiteral("GradBtn1"));
        });
    Answer(steps, QStringLiteral("保護密碼設定完成"), QStringLiteral("OK"));
}

// From the first screen through internet filing and the login by ID number
// and household number to the action page.
void ToActionPage(TSteps& steps) {
    Answer(steps, QStringLiteral("系統開放課稅資料查詢期間"), QStringLiteral("OK"));
    Add(steps, "start-up: internet filing", StartUpAt("GradBtn2"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn2")); });
    Answer(steps, QStringLiteral("網路申報【須於106年6月1日前"), QStringLiteral("OK"));
    Add(steps, "start-up: ID number and household number", StartUpAt("GradBtn7"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn7")); });
    Answer(steps, QStringLiteral("申報期間已於106年6月1日截止"), QStringLiteral("OK"));
}

// The text of the main window's edit of that name.
QString EditText(QWidget& window, const char* name) {
    auto* edit = qobject_cast<QLineEdit*>(Control(window, QString::fromLatin1(name)));
    return edit ? edit->text() : QString();
}

// The main window shows the return of the flow, then the user leaves
// without saving. `entered` says whether it holds what the new-return flow
// entered on the basic page.
void ShowsTheReturnAndLeaves(TSteps& steps, bool entered) {
    Add(steps, "main window: the return shows", [] { return MainWindow(); }, [entered](QWidget& window) {
        Driver().Note("  shows " + EditText(window, "teNM").toStdString() + " " +
                      EditText(window, "cedtBasic_IDN").toStdString() + ", title " +
                      window.windowTitle().toStdString());
        EXPECT_EQ(EditText(window, "cedtBasic_IDN"), Env("ZVR_E2E_IDN"));
        if (entered) {
            EXPECT_EQ(EditText(window, "cedtBasic_BIRTH"), QStringLiteral("60"));
            EXPECT_EQ(EditText(window, "teADDR"), QStringLiteral("敦化北路１號"));
            EXPECT_EQ(EditText(window, "cedtBasic_TEL_D2"), QStringLiteral("23456789"));
        } else {
            EXPECT_EQ(EditText(window, "teNM"), Env("ZVR_E2E_NAME"));
        }
        window.close();
    });
    LeaveWithoutSaving(steps);
}

void LeaveWithoutSaving(TSteps& steps) {
    Answer(steps, QStringLiteral("本案尚未完成網路申報，是否要上傳後再離開"), QStringLiteral("No"));
    Answer(steps, QStringLiteral("請選擇離開方式"), QStringLiteral("不儲存直接離開"));
}

// From the start of the program to the click on a button of the action page.
TSteps FromActionPage(bool accessible, const char* button, const std::string& what) {
    TSteps steps;
    ToStartUp(steps, accessible);
    ToActionPage(steps);
    Add(steps, "start-up: " + what, StartUpAt(button),
        [button](QWidget& form) { ClickOn(form, QString::fromLatin1(button)); });
    return steps;
}

TSteps LoginToANewReturn(bool accessible) {
    TSteps steps = FromActionPage(accessible, "btnNoAction", "7. new return");
    Answer(steps, QStringLiteral("將建立新的申報資料，是否確定？"), QStringLiteral("Yes"));
    auto prompt = [accessible](const char* text) { return accessible ? QString::fromUtf8(text) : QString(); };
    Enter(steps, "edPassword", Env("ZVR_E2E_IDN"), prompt("請輸入國民身分證統一編號"));
    Enter(steps, "edNM", Env("ZVR_E2E_NAME"), prompt("請輸入"));
    Answer(steps, QStringLiteral("是否輸入戶號進行線上檢核"), QStringLiteral("Yes"));
    Enter(steps, "edPassword", Env("ZVR_E2E_HOUSEHOLD"), prompt("戶號"));
    Answer(steps, QStringLiteral("戶號檢核正確。"), QStringLiteral("OK"));
    Add(steps, "terms of use, agreed", ModalNamed(QStringLiteral("frmStartDoc")),
        [](QWidget& terms) { ClickOn(terms, QStringLiteral("btnOk")); });
    return steps;
}

TSteps NewReturn(bool accessible) {
    TSteps steps = LoginToANewReturn(accessible);
    FillBasicPage(steps);
    EveryPage(steps);
    if (accessible)
        ItemisedDeductionReadsOnce(steps);
    SaveOnLeaving(steps, {});
    if (accessible)
        ReadBoxesAndKeepTheFocus(steps);
    return steps;
}

TSteps OpenSavedReturn(const QString& password) {
    TSteps steps = FromActionPage(false, "btnLoadFile", "6. open a saved return");
    ChooseReturnFile(steps);
    // The file's password, then the ID number of the login.
    const std::pair<QString, QString> prompts[] = {{QStringLiteral("請輸入檔案密碼"), password},
                                                   {QStringLiteral("請輸入身分證統一編號"), Env("ZVR_E2E_IDN")}};
    for (const auto& [prompt, typed] : prompts)
        Add(steps, "password dialog: " + prompt.toStdString(), ModalWith(prompt), [typed](QWidget& dialog) {
            TypeOver(dialog, QStringLiteral("edPassword"), typed);
            ClickOn(dialog, QStringLiteral("GradBtn1"));
        });
    return steps;
}

TSteps OpenFile() {
    // Saved without a password of its own: the ID number opens it.
    TSteps steps = OpenSavedReturn(Env("ZVR_E2E_IDN"));
    ShowsTheReturnAndLeaves(steps, true);
    return steps;
}

// The four characters of the picture code, as the user reads them.
QString PictureCode(QWidget& form) {
    QString code;
    for (const char* panel : {"pnlVd1", "pnlVd2", "pnlVd3", "pnlVd4"})
        if (auto* label = qobject_cast<QLabel*>(Control(form, QString::fromLatin1(panel))))
            code += label->text();
    return code;
}

// The query-code panel once its picture code is drawn: the characters are
// drawn one by one, letting events run between them, so the code counts
// once the program has gone idle with all four shown.
std::function<QWidget*()> PictureCodeDrawn() {
    auto drawnForm = [find = StartUpAt("edVcode")]() -> QWidget* {
        QWidget* form = find();
        return form && PictureCode(*form).size() == 4 ? form : nullptr;
    };
    return Settled(drawnForm, [](QWidget& form) { return PictureCode(form).toStdString(); });
}

void TypeLoginAndPictureCode(QWidget& form) {
    TypeOver(form, QStringLiteral("edIDN"), Env("ZVR_E2E_IDN"));
    TypeOver(form, QStringLiteral("edHould"), Env("ZVR_E2E_HOUSEHOLD"));
    TypeOver(form, QStringLiteral("edVcode"), PictureCode(form));
    ClickOn(form, QStringLiteral("btnOk"));
}

void TypeBirthAndQueryCode(QWidget& form) {
    const QString code = Env("ZVR_E2E_QUERY_CODE");
    TypeOver(form, QStringLiteral("jdbeBirDay"), Env("ZVR_E2E_BIRTH"));
    TypeOver(form, QStringLiteral("edCode1"), code.left(5));
    TypeOver(form, QStringLiteral("edCode2"), code.mid(5));
    ClickOn(form, QStringLiteral("btnOk"));
}

TSteps QueryCode() {
    TSteps steps = FromActionPage(false, "btnSelCodeDownload", "3. download with the query code");
    Add(steps, "start-up: ID number, household number, picture code", PictureCodeDrawn(),
        TypeLoginAndPictureCode);
    Answer(steps, QStringLiteral("戶號檢核正確。"), QStringLiteral("OK"));
    Add(steps, "start-up: birth date and query code", StartUpAt("edCode1"), TypeBirthAndQueryCode);
    ShowsTheReturnAndLeaves(steps, false);
    return steps;
}

// The start notices and the main window's pages on a small screen, where
// every step waits until each window lies inside the screen
// (ZVR_E2E_SCREEN_FIT); then the program is left without saving.
TSteps ScreenFit() {
    TSteps steps = LoginToANewReturn(false);
    FillBasicPage(steps);
    EveryPage(steps);
    Add(steps, "main window: close", [] { return MainWindow(); }, [](QWidget& window) { window.close(); });
    LeaveWithoutSaving(steps);
    return steps;
}

// The start as the user meets it, timed from outside (ZVR_E2E_WINDOW_TIMES):
// the notices and questions up to the start-up dialog, left with its "取消".
TSteps StartUpLeft() {
    TSteps steps;
    ToStartUp(steps, false);
    Answer(steps, QStringLiteral("系統開放課稅資料查詢期間"), QStringLiteral("OK"));
    Add(steps, "start-up dialog, left", ModalNamed(QStringLiteral("frmStartUp")),
        [](QWidget& form) { ClickOn(form, QStringLiteral("gdbtCancel2")); });
    return steps;
}

std::vector<TE2EStep> E2EFlow(const std::string& name) {
    if (name == "start-up")
        return StartUpLeft();
    if (name == "new-return")
        return NewReturn(false);
    if (name == "screen-fit")
        return ScreenFit();
    if (name == "new-return-accessible")
        return NewReturn(true);
    if (name == "open-file")
        return OpenFile();
    if (name == "query-code")
        return QueryCode();
    if (name == "first-start")
        return FirstStart();
    if (name == "first-start-reopen")
        return FirstStartReopened();
    if (name == "download-health-card")
        return DownloadByHealthCard();
    if (name == "damaged-input")
        return DamagedInput();
    if (TSteps steps = UpdateFlow(name); !steps.empty())
        return steps;
    if (name == "download-citizen-card")
        return DownloadByCitizenCard();
    if (name == "card-removed-signing")
        return CardRemovedWhileSigning();
    if (name == "download-financial-cert-etax" || name == "download-financial-cert-ca")
        return DownloadByFinancialCert();
    if (name == "barcode-filing")
        return BarcodeFiling();
    for (const char* way : {"chip-card", "credit-card", "refund"})
        if (name == std::string("filing-") + way)
            return InternetFiling(way);
    return {};
}
