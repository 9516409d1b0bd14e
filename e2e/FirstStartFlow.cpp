// The first start of a household's return:
//   first-start         the start notices, the terms, the login by ID and
//                       household number, a new return; basic data with a
//                       spouse, two dependants (a student, a parent over 70),
//                       salary, interest and dividends, insurance, medical
//                       and rent as itemised deductions; every page's fields
//                       noted; saved with the password ZVR_E2E_PASSWORD
//   first-start-reopen  the next start opens that file: every page's fields
//                       noted again, for the test to compare
#include "e2e/E2ESteps.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>

#include <chrono>
#include <memory>
#include <optional>

namespace {

// Without a window manager the window takes the keyboard as the user's click would give it.
void Activate(QWidget& window) {
    window.activateWindow();
    QApplication::setActiveWindow(&window);
}

// The main window at that page, once the program has gone idle there.
std::function<QWidget*()> SettledAtPage(const QString& caption) {
    return Settled([atPage = AtPage(caption)]() -> QWidget* {
        return QApplication::activeModalWidget() ? nullptr : atPage();
    });
}

// What every visible field of the page shows, one line: the edits that hold
// a text, the choices, the grid cells. The editors beside a grid are left
// out: they show the item the grid has current, which a new start chooses anew.
std::string PageFields(QWidget& window) {
    QWidget* pages = window.findChild<QWidget*>(QStringLiteral("pgcMain"));
    std::vector<QWidget*> gridPanels;
    for (QTableView* grid : pages->findChildren<QTableView*>())
        if (grid->isVisible() && grid->parentWidget())
            gridPanels.push_back(grid->parentWidget());
    auto besideAGrid = [&gridPanels](QWidget* w) {
        if (qobject_cast<QTableView*>(w))
            return false;
        for (QWidget* panel : gridPanels)
            if (panel->isAncestorOf(w))
                return true;
        return false;
    };
    QStringList fields;
    for (QWidget* w : pages->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().isEmpty() || besideAGrid(w))
            continue;
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (!edit->text().isEmpty())
                fields << w->objectName() + "=" + edit->text();
        }
        else if (auto* choice = qobject_cast<QAbstractButton*>(w); choice && choice->isCheckable() &&
                                                                   (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)))
            fields << w->objectName() + (choice->isChecked() ? "=on" : "=off");
        else if (auto* grid = qobject_cast<QTableView*>(w); grid && grid->model())
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                QStringList cells;
                for (int column = 0; column < grid->model()->columnCount(); ++column)
                    cells << grid->model()->index(row, column).data().toString();
                fields << w->objectName() + "[" + QString::number(row) + "]=" + cells.join(QLatin1Char('|'));
            }
    }
    return fields.join(QStringLiteral("; ")).toStdString();
}

// The main window at that page, what its fields show unchanged until the
// program has gone idle: a page whose panels are still filling on a busy
// machine is not noted half-shown.
std::function<QWidget*()> FieldsSettledAtPage(const QString& caption) {
    return Settled(
        [atPage = AtPage(caption)]() -> QWidget* { return QApplication::activeModalWidget() ? nullptr : atPage(); },
        PageFields);
}

} // namespace

// To the page of that caption by its tab; the boxes that leaving a page shows take consent.
void ToPage(TSteps& steps, const QString& caption) {
    auto tab = std::make_shared<TTabClick>();
    TE2EStep step;
    step.what = "main window: to the page " + caption.toStdString();
    step.consents = true;
    step.find = [caption, tab]() -> QWidget* {
        if (QWidget* modal = QApplication::activeModalWidget())
            return IsMessageBox(*modal) && !AlreadyAnswered(*modal) ? modal : nullptr;
        QWidget* window = MainWindow();
        if (!window || !window->isEnabled() || tab->Awaited(PageName(*window)))
            return nullptr;
        // Its tab once it takes clicks.
        for (QAbstractButton* button : PageTabs(*window))
            if (button->text() == caption && !button->isEnabled())
                return nullptr;
        return window;
    };
    step.act = [caption, tab](QWidget& w) {
        if (IsMessageBox(w)) {
            tab->answered = true;
            return Consent(w);
        }
        for (QAbstractButton* button : PageTabs(w))
            if (button->text() == caption) {
                tab->Clicked(PageName(w));
                Click(button);
            }
    };
    step.until = [caption] {
        QWidget* window = MainWindow();
        return window && PageName(*window) == caption.toStdString();
    };
    steps.push_back(std::move(step));
}

namespace {

// Notes what every page shows, page by page.
void NoteEveryPage(TSteps& steps, const std::vector<QString>& pages) {
    for (const QString& page : pages) {
        ToPage(steps, page);
        Add(steps, "note the page " + page.toStdString(), FieldsSettledAtPage(page), [page](QWidget& window) {
            Driver().Note("fields " + page.toStdString() + ": " + PageFields(window));
        });
    }
}

const std::vector<QString>& NotedPages() {
    static const std::vector<QString> pages = {QStringLiteral("基本資料"), QStringLiteral("扶養親屬"),
                                               QStringLiteral("所得資料"), QStringLiteral("標準或列舉扣除"),
                                               QStringLiteral("扣除額"), QStringLiteral("應納稅額計算")};
    return pages;
}

void Spouse(TSteps& steps) {
    Add(steps, "basic page: the spouse", AtPage(QStringLiteral("基本資料")), [](QWidget& window) {
        Activate(window);
        TypeOver(window, QStringLiteral("teSpousNM"), QStringLiteral("陳美麗"));
        TypeOver(window, QStringLiteral("cedtBasic_SPOUS_IDN"), QStringLiteral("F223456786"));
        TypeOver(window, QStringLiteral("cedtBasic_SPOUS_BIRTH"), QStringLiteral("62"));
        Driver().Picture(window, "basic page with the spouse");
    });
}

struct TDependant {
    QString name, idn, title, year;
    bool student;
};

void Dependant(TSteps& steps, const TDependant& person) {
    const QString page = QStringLiteral("扶養親屬");
    Add(steps, "dependants page: " + person.name.toStdString(), SettledAtPage(page), [person](QWidget& window) {
        Activate(window);
        TypeOver(window, QStringLiteral("teDEPNT_NM"), person.name);
        TypeOver(window, QStringLiteral("cedtDepnt_IDN"), person.idn);
        TypeCode(window, "cjdbDepnt_TITLE", person.title);
        TypeOver(window, QStringLiteral("cedtDepnt_YR"), person.year);
        if (person.student)
            ClickOn(window, QStringLiteral("cckbDepnt_SCHL"));
        Driver().Picture(window, "dependant " + person.name.toStdString() + " typed");
        ClickOn(window, QStringLiteral("btnDepntAppend"));
    });
    // A child's title reminds of the student box.
    if (person.title == QLatin1String("3"))
        Answer(steps, QStringLiteral("若扶養子女為就讀大專院校以上學校，在學欄請記得打勾"), QStringLiteral("OK"));
    Answer(steps, QStringLiteral("請記得輸入受扶養親屬之所得及扣除額資料"), QStringLiteral("OK"));
}

} // namespace

void Income(TSteps& steps, const TIncome& income) {
    const QString page = QStringLiteral("所得資料");
    Add(steps, "income page: kind " + income.kind.toStdString() + " format " + income.format.toStdString(),
        SettledAtPage(page), [income](QWidget& window) {
            Activate(window);
            TypeCode(window, "cjdbIncom_INCM_CODE0", income.kind);
            TypeCode(window, "cjdbIncom_INCM_CODE1", income.format);
            // The taxpayer, first in the list of persons.
            if (auto* person = qobject_cast<QComboBox*>(Control(window, QStringLiteral("TntIncom_IDN")))) {
                person->setFocus(Qt::MouseFocusReason);
                person->setCurrentIndex(0);
            }
            TypeOver(window, QStringLiteral("cedtIncom_LOSN"), income.payer);
            TypeOver(window, QStringLiteral("cedtIncom_BAN"), income.ban);
            TypeOver(window, QStringLiteral("cedtIncom_INCM_AMT"), income.amount);
            TypeOver(window, QStringLiteral("cedtIncom_WH_TAX"), income.withheld);
            Driver().Picture(window, "income typed");
            ClickOn(window, QStringLiteral("cbtnIncom_Append"));
        });
}

// The itemised deduction chosen on the deductions page.
void Itemised(TSteps& steps) {
    Add(steps, "deductions page: itemised", SettledAtPage(QStringLiteral("標準或列舉扣除")), [](QWidget& window) {
        Activate(window);
        ClickOn(window, QStringLiteral("RadioGroup1_1"));
    });
}

void Deduction(TSteps& steps, const TDeduction& item) {
    const QString page = QStringLiteral("標準或列舉扣除");
    Add(steps, "deductions page: type " + item.type.toStdString(), SettledAtPage(page), [item](QWidget& window) {
        Activate(window);
        TypeCode(window, "cjdbDeduct_DED_TP", item.type);
        // The taxpayer, first in the list of persons.
        QWidget* person = Control(window, QStringLiteral("TntDeduct_IDN"));
        person->setFocus(Qt::MouseFocusReason);
        if (auto* list = qobject_cast<QComboBox*>(person))
            list->setCurrentIndex(-1);
        SendKey(person, Qt::Key_Down);
        TypeOver(window, QStringLiteral("cedtDeduct_AMT"), item.amount);
        // All of it deductible, where the item asks.
        for (QWidget* deductible : window.findChildren<QWidget*>(QStringLiteral("cedtDeduct_AMT_2")))
            if (deductible->isVisible())
                TypeOver(window, QStringLiteral("cedtDeduct_AMT_2"), item.amount);
        if (item.rent) {
            TypeOver(window, QStringLiteral("cedtLandloadNM"), QStringLiteral("林房東"));
            ClickOn(window, QStringLiteral("btnAddr"));
            TypeOver(window, QStringLiteral("jdbeSdate"), QStringLiteral("1050101"));
            TypeOver(window, QStringLiteral("jdbeEdate"), QStringLiteral("1051231"));
        }
        Driver().Picture(window, "deduction typed");
        ClickOn(window, QStringLiteral("btnDeductAppend"));
    });
}


TSteps FirstStart() {
    TSteps steps = LoginToANewReturn(false);
    FillBasicPage(steps);
    Spouse(steps);
    ToPage(steps, QStringLiteral("扶養親屬"));
    Dependant(steps, {QStringLiteral("王小華"), QStringLiteral("F122222220"), QStringLiteral("3"), QStringLiteral("85"), true});
    Dependant(steps, {QStringLiteral("王老先生"), QStringLiteral("F101010104"), QStringLiteral("1"), QStringLiteral("30"), false});
    ToPage(steps, QStringLiteral("所得資料"));
    Income(steps, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("台灣銀行"), QStringLiteral("04595257"),
                   QStringLiteral("800000"), QStringLiteral("12000")});
    Income(steps, {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("台灣銀行"), QStringLiteral("04595257"),
                   QStringLiteral("30000"), QStringLiteral("0")});
    Income(steps, {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("台灣電力公司"), QStringLiteral("03795904"),
                   QStringLiteral("50000"), QStringLiteral("0")});
    ToPage(steps, QStringLiteral("標準或列舉扣除"));
    Itemised(steps);
    Deduction(steps, {QStringLiteral("3"), QStringLiteral("24000"), false});
    Deduction(steps, {QStringLiteral("4"), QStringLiteral("60000"), false});
    Deduction(steps, {QStringLiteral("7"), QStringLiteral("120000"), true});
    NoteEveryPage(steps, NotedPages());
    SaveOnLeaving(steps, Env("ZVR_E2E_PASSWORD"));
    return steps;
}

TSteps FirstStartReopened() {
    TSteps steps = OpenSavedReturn(Env("ZVR_E2E_PASSWORD"));
    NoteEveryPage(steps, NotedPages());
    Add(steps, "main window: close", [] { return MainWindow(); }, [](QWidget& window) { window.close(); });
    LeaveWithoutSaving(steps);
    return steps;
}
