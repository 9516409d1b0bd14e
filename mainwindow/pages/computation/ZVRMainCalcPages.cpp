/*
 * Builds three pages of the main form in code and keeps them in step with the data: the trial
 * computation with its five ways, the basic tax totals, and the page that makes a sheet for
 * checking. The constructor places widgets on panels the form already has and then hooks into the
 * panels' reset and update events. From then on a reset drives captions, visibility and which
 * editors are open, while the bound editors fetch their values by field name. The print buttons
 * create a report and hand it to the printer or a PDF file, with the notices of the income panel
 * held back meanwhile. Focus steps registered with the form decide where the cursor lands on
 * entering each page.
 */
#include "mainwindow/pages/computation/ZVRMainCalcPages.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRCalcInfo.h"
#include "mainwindow/ZVRMain.h"
#include "mainwindow/pages/computation/ZVRMainCalcRules.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptBack_pre.h"
#include "printing/QRRptCalc.h"
#include "printing/ReportOutput.h"
#include "printing/widgets/PrintSetting.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPalette>

namespace {

const QString kFont = QStringLiteral("新細明體");
// The background of amounts that cannot be typed into; the overseas tax editor switches to and
// from it as it closes and opens.
const QColor kAqua(0, 255, 255);

QFont PageFont(int pixels = 15, bool bold = false) {
    QFont font = ProgramFontPixels(kFont, pixels);
    font.setBold(bold);
    return font;
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The fields each way page shows, in order.
const std::array<std::vector<std::string>, 5>& WayFields() {
    // Built once, on the first call. The position in a list decides the place in the grid of the
    // way page, so reordering names moves editors. The first list is way one, the fifth way five.
    static const std::array<std::vector<std::string>, 5> fields = [] {
        std::array<std::vector<std::string>, 5> all;
        all[0] = {"a1", "a2", "a3", "a4", "t1_page", "t3_page", "t2_page", "t4_page"};
        for (int n = 1; n <= 18; ++n) {
            all[1].push_back("b" + std::to_string(n));
            all[2].push_back("c" + std::to_string(n));
        }
        // The sums follow the order of the formula at the top of the page, where t1 less t3 less
        // t2 gives t4.
        for (const char* s : {"t1_pageB", "t3_pageB", "t2_pageB", "t4_pageB"})
            all[1].push_back(s);
        for (const char* s : {"t1_pageC", "t3_pageC", "t2_pageC", "t4_pageC"})
            all[2].push_back(s);
        // Fields 17 and 18 come before 12, so d17 has index 11 and lands in the third column of
        // the fourth row.
        for (const char* n : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "17", "18", "12", "13",
                              "14", "15", "16"}) {
            all[3].push_back(std::string("d") + n);
            all[4].push_back(std::string("e") + n);
        }
        return all;
    }();
    return fields;
}

// The names are compared whole. A new rate field has to be added here, or its editor is treated as
// money and its percent sign is filtered out.
bool IsRateField(const std::string& field) {
    static const char* const rates[] = {"a2", "b6", "b13", "c6", "c13", "d8", "d13", "e8", "e13"};
    for (const char* rate : rates)
        if (field == rate)
            return true;
    return false;
}

const char* const kWayCaptions[] = {"第一式", "第二式", "第三式", "第四式", "第五式"};
// The first entry is empty because the heading of way one depends on the filer and is set at each
// reset of the panel.
const char* const kWayKinds[] = {"", "配偶薪資所得採分開計算稅額方式", "本人薪資所得採分開計算稅額方式",
                                 "配偶各類所得採分開計算稅額方式", "本人各類所得採分開計算稅額方式"};

// A read-only bound editor of an amount, with its field's label before it.
TJDBEdit* AmountEdit(QWidget* parent, const std::string& name, const std::string& field, int x, int y,
                     int captionWidth = 170, bool rate = false) {
    // The label's object name is the editor's name with "lab" in front. The builders below find
    // the label again by that name, so the two must stay in step.
    auto* caption =
        Place<QLabel>(parent, ("lab" + name).c_str(), {x, y, captionWidth, 24}, {.font = PageFont(13)});
    caption->setWordWrap(true);
    auto* edit =
        Place<TJDBEdit>(parent, name.c_str(), {x + captionWidth, y, 110, 24}, {.font = PageFont(14)});
    // Typing is blocked and the editor is kept out of the Tab order, so the search in WayFocus
    // passes over it.
    edit->AllowUpdate = false;
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    // A rate shows its percent sign, which the amount format would filter out.
    if (rate)
        edit->SetAutoSetFormat(false);
    else
        edit->SetIsMoney(true);
    edit->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The field name is the only link to the data; the value appears when the panel is reset.
    edit->SetJDBDataField(field);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, kAqua);
    edit->setPalette(palette);
    return edit;
}

// Takes the caption from the field's definition and leaves the label alone when the set has no
// such field.
void SetCaption(QLabel* label, TMemoryParsing& set, const std::string& field) {
    if (TParsingField* f = set.FindField(field))
        label->setText(Q(WayFieldCaption(field, f->Def().GetDisplayLabel())));
}

// The steps of a page that only puts the focus somewhere.
class TFocusStep : public IZVRMainPage {
public:
    // Takes a function and not a widget, because the right target can change between visits, as
    // with the active way tab.
    explicit TFocusStep(std::function<QWidget*()> target) : target_(std::move(target)) {}
    void Focus(bool) override {
        // A target that is missing, disabled or hidden is skipped, and the focus stays where it
        // was.
        if (QWidget* w = target_(); w && w->isEnabled() && w->isVisible())
            w->setFocus();
    }

private:
    std::function<QWidget*()> target_;
};

// Where the focus goes on entering the computation page: the tab of the way
// shown, or, while the way tabs are hidden (a single filer), the first Tab
// stop of the way shown.
QWidget* WayFocus(TPageControl& ways) {
    const int active = ways.ActivePageIndex();
    if (ways.TabVisible(active))
        return ways.TabButton(active);
    QWidget* page = ways.Page(active);
    // The focus chain is a ring through the whole window. The walk therefore ends on coming back
    // to the page, and widgets outside the page are passed over with the ancestor test.
    for (QWidget* w = page ? page->nextInFocusChain() : nullptr; w && w != page; w = w->nextInFocusChain())
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled())
            return w;
    return nullptr;
}

} // namespace

// The form is the QObject parent and deletes this object. The pages are built before the events
// are bound, because the handlers use the widgets without testing for null.
TZVRCalcPages::TZVRCalcPages(TfrmZVRMain& form) : QObject(&form), form_(form) {
    setObjectName(QStringLiteral("CalcPages"));
    BuildTestCalcPage();
    BuildBasicTaxPage();
    BuildSheetPage();
    BindEvents();
}

TZVRCalcPages::~TZVRCalcPages() = default;

// ---- pgPage5 ----

void TZVRCalcPages::BuildTestCalcPage() {
    QWidget* panel = form_.mpnlTestCalc;
    TMemoryParsing& set = form_.DataModule().mpTestCalc;
    struct TSum {
        const char* field;
        const char* op;
    };
    // Each sign is drawn after its field, so the row reads t1 － t3 － t2 ＝ t4; the last field has
    // none.
    const TSum sums[] = {{"t1", "－"}, {"t3", "－"}, {"t2", "＝"}, {"t4", ""}};
    // A step of 236 holds the caption of 100, the editor of 110, and the sign with its gaps, so
    // the fields start at 10, 246, 482 and 718.
    int x = 10;
    for (const TSum& sum : sums) {
        const std::string name = std::string("cedtTestCalc_") + sum.field;
        AmountEdit(panel, name, sum.field, x, 10, 100);
        SetCaption(form_.findChild<QLabel*>(Q("lab" + name)), set, sum.field);
        if (*sum.op)
            Place<QLabel>(panel, "labOp", {x + 214, 10, 20, 24}, {.font = PageFont(16), .caption = sum.op});
        x += 236;
    }
    AmountEdit(panel, "cedtTestCalc_TOTAL", "TOTAL", 10, 42, 100);
    SetCaption(form_.findChild<QLabel*>(QStringLiteral("labcedtTestCalc_TOTAL")), set, "TOTAL");
    // This fixed text replaces the caption just taken from the field.
    form_.findChild<QLabel*>(QStringLiteral("labcedtTestCalc_TOTAL"))->setText(QStringLiteral("應納稅額"));
    labHint1 = Place<QLabel>(panel, "labHint1", {250, 42, 400, 24}, {.font = PageFont(16, true)});
    // The second and third hint repeat the first; they lie under it.
    labHint2 = Place<QLabel>(panel, "labHint2", {250, 42, 400, 24}, {.font = PageFont(16, true)});
    labHint3 = Place<QLabel>(panel, "labHint3", {250, 42, 400, 24}, {.font = PageFont(16, true)});
    labHint2->lower();
    labHint3->lower();
    Label131 = Place<QLabel>(
        panel, "Label131", {10, 72, 1000, 22},
        {.font = PageFont(14), .caption = "（欲查看各式計算內容，請點選下方第一、二、三、四、五式等標籤）"});
    // Must exist before the loop, since each way page is added to it.
    pgcFormula = Place<TPageControl>(panel, "pgcFormula", {4, 98, 1012, 400});
    for (int way = 0; way < 5; ++way)
        BuildWayPage(way);
}

// The way runs from 0 to 4 and is used both as an index into the tables and as an offset from the
// letter A, so all of them keep the same order.
void TZVRCalcPages::BuildWayPage(int way) {
    static const char* const names[] = {"pgFormulaA", "pgFormulaB", "pgFormulaC", "pgFormulaD", "pgFormulaE"};
    auto* page = new QWidget(pgcFormula);
    page->setObjectName(QString::fromLatin1(names[way]));
    pgFormula[size_t(way)] = page;
    pgcFormula->AddPage(page, QString::fromUtf8(kWayCaptions[way]));
    TMemoryParsing& set = form_.DataModule().mpTestCalc;
    // Way one gets two empty labels here because its heading is known only once the data is; the
    // other ways have a fixed heading.
    if (way == 0) {
        Label89 = Place<QLabel>(page, "Label89", {10, 6, 500, 24}, {.font = PageFont(16, true)});
        Label95 = Place<QLabel>(page, "Label95", {520, 6, 480, 24}, {.font = PageFont(14)});
    } else {
        Place<QLabel>(page, (std::string("labKind") + char('A' + way)).c_str(), {10, 6, 600, 24},
                      {.font = PageFont(16, true), .caption = kWayKinds[way]});
    }
    const auto& fields = WayFields()[size_t(way)];
    // Three editors to a row: index 4 is column 1 of row 1 and stands at x 340, y 68. The longest
    // lists have 22 fields and reach y 248, which keeps them clear of the button at 340.
    for (size_t i = 0; i < fields.size(); ++i) {
        const int column = int(i % 3), row = int(i / 3);
        const std::string name = "cedtTestCalc_" + fields[i];
        const bool rate = IsRateField(fields[i]);
        TJDBEdit* edit = AmountEdit(page, name, fields[i], 10 + column * 330, 38 + row * 30, 200, rate);
        QLabel* label = page->findChild<QLabel*>(Q("lab" + name));
        SetCaption(label, set, fields[i]);
        // The ways repeat the sums of the page above them: each is named by its way too.
        // The sums under a way's formula lead to its net income, named by the formula's line too.
        const bool sum = fields[i].find("_page") != std::string::npos;
        if (label)
            edit->setAccessibleName(QString::fromUtf8(kWayCaptions[way]) +
                                    (sum ? QStringLiteral(" 所得淨額計算 ") : QStringLiteral(" ")) +
                                    label->text().simplified());
        // Automatic formatting is off for rates, so this hook turns the stored value into the text
        // shown, each time the editor is reset.
        if (rate)
            edit->OnResetData = [this](QWidget*, const std::string&, std::string& value) {
                cedtTestCalcRateResetData(value);
            };
    }
    // The letter names the button, gives the number in its caption and is later passed on to
    // choose the way to print.
    const char letter = char('A' + way);
    const std::string caption = "產生第" + CalcSheetWayName(std::string(1, letter)) + "式計算方式計算表";
    auto* button = Place<TGradBtn>(page, (std::string("gBtnPrint") + letter).c_str(), {10, 340, 300, 34},
                                   {.font = PageFont(15), .caption = Q(caption)});
    gBtnPrint[size_t(way)] = button;
    // The letter is captured by value because it is a local variable and the click comes long
    // after this method has returned.
    connect(button, &QAbstractButton::clicked, this, [this, letter] { gBtnPrintClick(letter); });
}

// Runs after each reset of the trial panel. The calculation type and the spouse's number decide
// between the married view with five ways and the single view with one; all changes below follow
// from that one result.
void TZVRCalcPages::mpnlTestCalcAfterResetData() {
    TdmZVRMain& dm = form_.DataModule();
    const TTestCalcView view =
        TestCalcView(TrimmedField(dm.mpTestCalc, "CALC_TP"), TrimmedField(dm.mpBasic, "SPOUS_IDN"));
    // With nothing to show, the page keeps the state of the last reset.
    if (!view.shown)
        return;
    for (QLabel* hint : {labHint1, labHint2, labHint3})
        hint->setText(Q(view.hint));
    // A single filer sees no way tabs at all, which is why WayFocus needs another target than the
    // tab.
    for (int way = 0; way < 5; ++way)
        pgcFormula->SetTabVisible(way, view.married);
    Label89->setText(Q(view.kindCaption));
    Label95->setText(Q(view.kindCaption));
    for (QWidget* w : {static_cast<QWidget*>(Label131), static_cast<QWidget*>(labHint1),
                       static_cast<QWidget*>(labHint2), static_cast<QWidget*>(labHint3)})
        w->setVisible(view.married);
    // The first button serves both views under different captions, while the other four exist for
    // married filers alone.
    gBtnPrint[0]->setText(Q(view.printACaption));
    for (int way = 1; way < 5; ++way)
        gBtnPrint[size_t(way)]->setVisible(view.married);
    // Comes after the tabs were shown or hidden, so the choice is not disturbed by that. A way
    // outside 0 to 4 leaves the current tab.
    if (view.activeWay >= 0 && view.activeWay < 5)
        pgcFormula->SetActivePageSilently(view.activeWay);
}

void TZVRCalcPages::cedtTestCalcRateResetData(std::string& value) { value = RateText(value); }

// The way must be stored before printing starts, because the printing code reads it from there,
// for instance for the name of the PDF file.
void TZVRCalcPages::gBtnPrintClick(char way) {
    CalcSheetWay = std::string(1, way);
    printCalcFun();
}

// Suspending and resuming belong together: each call here needs its counterpart, or the income
// panel stays without notices.
void TZVRCalcPages::SuspendIncomeNotices() { form_.mpnlIncom->DBDisableNotify(); }
void TZVRCalcPages::ResumeIncomeNotices() { form_.mpnlIncom->DBEnableNotify(); }

void TZVRCalcPages::printCalcFun() {
    TdmZVRMain& dm = form_.DataModule();
    WriteActionLog("產生計算式檔");
    try {
        // The old sheet is released first. Assigning alone would build the new one while the old
        // one still existed.
        calcSheet_.reset();
        calcSheet_ = std::make_unique<TQRRptCalc>(dm);
        // Turns the notices on again however the block is left: after printing, on a cancelled
        // dialog or through an exception. It is declared before the notices are suspended, so no
        // exit lies between the two.
        struct Resume {
            TZVRCalcPages& pages;
            ~Resume() { pages.ResumeIncomeNotices(); }
        } resume{*this};
        SuspendIncomeNotices();
        calcSheet_->Prepare();
        TfrmPrintSetting settings(&form_);
        // Cancelling ends the job without a message. The choice of PDF or printer and of duplex
        // printing is read only after the dialog has closed.
        if (!settings.Execute())
            return;
        if (!MakePDF) {
            PrintPages(calcSheet_->QRPrinter(), calcSheet_->ReportTitle, DuplexPrint);
            return;
        }
        // File name and password can each be cancelled, which gives no value and ends quietly;
        // nothing is written before both are settled.
        std::optional<std::string> path =
            AskPDFFileName("儲存計算式資料PDF檔", CalcSheetPDFName(CalcSheetWay));
        if (!path)
            return;
        std::optional<std::string> password = SettlePDFPassword(TrimmedField(dm.mpBasic, "IDN"));
        if (!password)
            return;
        SaveReportAsPDF(calcSheet_->QRPrinter(), *path, *password, 300);
    } catch (const std::exception& e) {
        // The notices are already back on at this point, because leaving the block has run the
        // guard before this handler starts.
        WriteActionLog("計算式產生失敗");
        WriteActionLog(e.what());
        ShowMsgError("Error_Print_CanNotCreateBakReport");
    }
}

// ---- pgPage14 ----

void TZVRCalcPages::BuildBasicTaxPage() {
    QWidget* panel = form_.mpnlBasicIncomTot;
    TMemoryParsing& set = form_.DataModule().mpBasicImcomTot;
    struct TItem {
        const char* field;
        const char* caption;
    };
    // The order of this list is the order on the page, and each row takes 30. Twelve rows end at y
    // 370, where the editor for the tax paid follows.
    const TItem items[] = {
        {"OVERSEA_TOT", "海外所得總額合計"},
        {"BASE_TAX_TOT", "綜合所得淨額"},
        {"BASE_INCOM", "基本所得額"},
        {"BASE_DEUCT", "扣除額"},
        {"BASE_TAX_RATE", "稅率"},
        {"BASE_TAX", "基本稅額"},
        {"BASE_GENE_INCM_TAX", "一般所得稅額"},
        {"BASE_GENE_TAX_DIF", "基本稅額與一般所得稅額之差額"},
        {"BASE_OVERSEA", "海外已繳納所得稅可扣抵稅額"},
        {"BASE_OVERSEA_DIF", "基本稅額與一般所得稅額之差額扣抵海外已繳納所得稅可扣抵稅額後之餘額"},
        {"BASE_INVEST_DEUCT", "投資抵減稅額"},
        {"BASE_PAY_TAX", "應納稅額"}};
    int y = 10;
    for (const TItem& item : items) {
        const std::string name = std::string("cedtBasicIncomTot_") + item.field;
        AmountEdit(panel, name, item.field, 20, y, 560);
        // These captions are fixed here and do not come from the field definitions as on the trial
        // page.
        form_.findChild<QLabel*>(Q("lab" + name))->setText(QString::fromUtf8(item.caption));
        y += 30;
    }
    (void)set;
    auto* caption = Place<QLabel>(
        panel, "labBaseOverseaPaid", {20, y + 6, 560, 24},
        {.font = PageFont(13), .caption = "所得來源地稅務機關發給之同一年度納稅證明之已納稅額"});
    caption->setWordWrap(true);
    // The one amount on this page that can be typed in, and so the first Tab stop. Whether it is
    // open is settled at each reset.
    cedtBaseOverseaPaid = Place<TJDBEdit>(panel, "cedtBaseOverseaPaid", {580, y + 6, 110, 24},
                                          {.font = PageFont(14), .tab = 0});
    cedtBaseOverseaPaid->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cedtBaseOverseaPaid->SetJDBDataField("BASE_OVERSEA_PAIED");
    cedtBaseOverseaPaid->SetAutoSetFormat(true);
    btnOverseaCnt = Place<TGradBtn>(panel, "btnOverseaCnt", {700, y + 2, 110, 32},
                                    {.font = PageFont(15), .caption = "重新計算", .tab = 1});
    Button2 = Place<TGradBtn>(panel, "Button2", {820, y + 2, 90, 32},
                              {.font = PageFont(15), .caption = "說明", .tab = 2});
    connect(btnOverseaCnt, &QAbstractButton::clicked, this, [this] { btnOverseaCntClick(); });
    connect(Button2, &QAbstractButton::clicked, this, [this] { Button2Click(); });
}

// The total of overseas income decides whether tax paid abroad may be entered. Typing, updating,
// colour and the button are switched together, so the editor never looks open while it is closed.
void TZVRCalcPages::mpnlBasicIncomTotAfterResetData() {
    const bool open = OverseaInputOpen(FieldAmount(form_.DataModule().mpBasicImcomTot, "OVERSEA_TOT"));
    cedtBaseOverseaPaid->setReadOnly(!open);
    cedtBaseOverseaPaid->AllowUpdate = open;
    QPalette palette = cedtBaseOverseaPaid->palette();
    // The open colour is taken from the form's palette, since the editor's own may still hold the
    // aqua from an earlier reset.
    palette.setColor(QPalette::Base, open ? form_.palette().color(QPalette::Base) : kAqua);
    cedtBaseOverseaPaid->setPalette(palette);
    btnOverseaCnt->setVisible(open);
}

// Gives a hint and nothing more: the event's bool is not passed on, so the update cannot be
// stopped from here.
void TZVRCalcPages::mpnlBasicIncomTotBeforeUpdate() {
    if (OverseaHintDue(cedtBaseOverseaPaid->Text()))
        ShowMsgInfo("Hint_BasicIncom_OverSea");
}

void TZVRCalcPages::btnOverseaCntClick() {
    // The typed amount has to be stored first, because the calculation works on the records and
    // not on the editors.
    form_.mpnlBasicIncomTot->UpdateRecord();
    form_.Recalculate();
}

void TZVRCalcPages::Button2Click() { ShowInfo("試算資訊", form_.DataModule().calcState.BasicTaxText); }

// ---- pgPage11 ----

void TZVRCalcPages::BuildSheetPage() {
    QWidget* panel = form_.pnlCalcSheets;
    Label119 = Place<QLabel>(panel, "Label119", {20, 20, 980, 60},
                             {.font = PageFont(16, true),
                              .caption = "『注意！計算表僅供計算參考，請勿以此表郵寄至稽徵機關，辦理申報請至"
                                         "「計算及上傳」頁籤點選「申報資料上傳」』"});
    Label119->setWordWrap(true);
    Place<QLabel>(panel, "Label120", {20, 90, 980, 24}, {.font = PageFont(14)})->hide();
    Place<QLabel>(panel, "Label121", {20, 120, 980, 24}, {.font = PageFont(14)})->hide();
    GradBtn1 = Place<TGradBtn>(panel, "GradBtn1", {380, 160, 260, 40},
                               {.font = PageFont(16), .caption = "產生檢核用計算表", .tab = 0});
    connect(GradBtn1, &QAbstractButton::clicked, this, [this] { GradBtn1Click(); });
}

void TZVRCalcPages::GradBtn1Click() {
    // The button stays disabled while the messages and dialogs below are open, so a second click
    // cannot start another sheet.
    GradBtn1->setEnabled(false);
    // Enables the button again on each way out, an exception included.
    struct Enable {
        TGradBtn* button;
        ~Enable() { button->setEnabled(true); }
    } enable{GradBtn1};
    ShowMsgInfo("本計算表數字僅供參考，辦理申報請至「計算及上傳」頁籤點選「申報資料上傳」，並於上傳成功後列印"
                "收執聯。");
    WriteActionLog("產生測試收執聯檔案");
    // The print settings are asked for only as long as none have been stored.
    if (!PrintTypeStored) {
        TfrmPrintSetting settings(&form_);
        settings.Execute();
    }
    // The two functions let the sheet suspend and resume the income notices at the moments it
    // needs. The owner's name is converted because it comes in code page 950.
    MakeTrialSheet(
        form_.DataModule(), Cp950ToUtf8(TrialSheetOwnerName(LoginMode)), [this] { SuspendIncomeNotices(); },
        [this] { ResumeIncomeNotices(); });
}

// ---- events ----

void TZVRCalcPages::BindEvents() {
    // The handlers capture this object, so it must live as long as the panels call them; both
    // belong to the same form.
    form_.mpnlTestCalc->AfterResetData = [this](TJDBKernel*) { mpnlTestCalcAfterResetData(); };
    form_.mpnlBasicIncomTot->AfterResetData = [this](TJDBKernel*) { mpnlBasicIncomTotAfterResetData(); };
    // The securities computation sheet's reset serves this page too.
    auto secu = form_.mpnlSecuCalc->AfterResetData;
    // The earlier handler is kept and called first, as assigning alone would drop it. This method
    // must therefore run after that handler is set, and just once, or the calls would be nested.
    form_.mpnlSecuCalc->AfterResetData = [this, secu](TJDBKernel* sender) {
        if (secu)
            secu(sender);
        mpnlBasicIncomTotAfterResetData();
    };
    form_.mpnlBasicIncomTot->BeforeUpdate = [this](TJDBKernel*, bool&) { mpnlBasicIncomTotBeforeUpdate(); };
}

// The form owns the pages object, so the plain pointer captured by the three steps needs no
// delete. The panels and the data module must be in place before this is called, because the
// constructor uses them at once.
void InstallCalcPages(TfrmZVRMain& form) {
    auto* pages = new TZVRCalcPages(form);
    form.SetPage(pgPage5, std::make_unique<TFocusStep>([pages] { return WayFocus(*pages->pgcFormula); }));
    // While the editor is closed it is read-only but still enabled, so it takes the focus in
    // either state.
    form.SetPage(pgPage14, std::make_unique<TFocusStep>([pages] { return pages->cedtBaseOverseaPaid; }));
    form.SetPage(pgPage11, std::make_unique<TFocusStep>([pages] { return pages->GradBtn1; }));
}
