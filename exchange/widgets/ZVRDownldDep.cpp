/*
 * Loads the income data of a spouse or dependant into the taxpayer's return, by download or from a
 * file. A press of btnOk goes to the handler for DepDownloadMethod and its counter in Steps. Once
 * the handler has its proof or entry, it calls DepStepAdvance, and DepRefresh shows the next page
 * or, at a last step, runs the download or import itself. Closing requests made during a press
 * wait in pendingResult_ until the handler has returned. Outside work goes through the functions
 * of TDownldDepServices, which a caller may replace one by one.
 */
#include "exchange/widgets/ZVRDownldDep.h"

#include "exchange/FamilyDownloadMerge.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRTransport.h"
#include "exchange/widgets/DepIdentitySteps.h"
#include "exchange/widgets/ZVRServey.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "identity/TAXNHICCLib.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcDriver.h"
#include "returndata/LastOpenPaths.h"
#include "returndata/ReturnFileOps.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

const char* const kFontName = "新細明體";

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

// The private working copy of a tax-office file, removed on every path.
class TWorkFile {
public:
    // Sets the path and creates no file. The name is fixed, so two of these alive at once would
    // share one file.
    TWorkFile() : path_(TempDir + "tmpFile.tmp") {}
    ~TWorkFile() {
        // The error_code overload keeps the destructor from throwing on a file system error; a
        // file that was not written is no error.
        std::error_code error;
        std::filesystem::remove(path_, error);
    }
    // A copy would remove the file while the other object still works with it.
    TWorkFile(const TWorkFile&) = delete;
    TWorkFile& operator=(const TWorkFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

// ---- services ----

namespace {

// Turns a module that is not there into an exception with a readable text. In a download,
// DepImportOrDownload catches it, shows the text and asks to close the dialog.
TdmZVRIO& ReturnFileModule() {
    if (!dmZVRIO)
        throw ENetError("下載失敗:申報資料模組尚未建立");
    return *dmZVRIO;
}

} // namespace

// Fills just the empty slots, so calling it on an already filled set changes nothing. The defaults
// capture nothing and read the global modules and flags when they are called, not when they are
// installed.
TDownldDepServices WithDefaultServices(TDownldDepServices s) {
    if (!s.DownloadFamily)
        s.DownloadFamily = [](const std::string& idn) { return ReturnFileModule().DownloadFamilyData(idn); };
    if (!s.ReDownloadFamily)
        s.ReDownloadFamily = [](const std::string& idn) { return ReturnFileModule().ReDownloadData(idn); };
    // Without the module this gives false, so the import ends with the ordinary failure text
    // instead of an exception.
    if (!s.LoadDependantsFile)
        s.LoadDependantsFile = [](const std::string& path) { return dmZVRIO && dmZVRIO->LoadDependantsFile(path); };
    // This default works on the global dmZVRMain, not on the form's dm_. The two agree because
    // ShowDownldDep builds the form on *dmZVRMain; a form built on another module needs its own
    // function here.
    if (!s.MergeImportedPersons)
        s.MergeImportedPersons = [] { MergeTaxOfficeData(*dmZVRMain, {DownloadTuitionOn, DownloadInsuranceOn}); };
    if (!s.ClearImportFlags)
        s.ClearImportFlags = [] { DownloadDeductRead = false; };
    if (!s.DeductionsTaken)
        s.DeductionsTaken = [] { return DownloadDeductRead; };
    if (!s.LoadFamilyReturnFile)
        s.LoadFamilyReturnFile = [](const std::string& path) { return LoadFamilyReturnFile(*dmZVRMain, path); };
    if (!s.ReadLastOpenPath)
        s.ReadLastOpenPath = [] {
            // The certificate step goes on without the last path, so a failure is written to the
            // log and goes no further.
            try {
                LoadLastOpenPath();
            } catch (const std::exception& error) {
                AppendActionLog(std::string("讀取上次開啟檔案記錄失敗: ") + error.what());
            }
        };
    if (!s.OpenLink)
        s.OpenLink = [](const std::string& url) { QDesktopServices::openUrl(QUrl(Q(url))); };
    if (!s.ShowSurvey)
        s.ShowSurvey = [] { ShowServey(DepDownloadMethod, "", true, DepCertIssuerIndex); };
    return s;
}

// ---- the radio groups ----

TDepRadioGroup::TDepRadioGroup(QWidget* parent, const QString& caption, const std::vector<QString>& items,
                               int itemHeight)
    : QGroupBox(caption, parent), group_(new QButtonGroup(this)) {
    // Qt refuses to uncheck the checked button of an exclusive group, so SetItemIndex(-1) could
    // not clear the choice. Exclusiveness is therefore turned off here and on each item, and
    // SetItemIndex keeps a single item checked.
    group_->setExclusive(false);
    int y = 24;
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], this);
        item->setObjectName(QStringLiteral("item%1").arg(i));
        item->setAutoExclusive(false);
        item->setGeometry(16, y, 560, itemHeight);
        y += itemHeight;
        group_->addButton(item, static_cast<int>(i));
        items_.push_back(item);
    }
    // idClicked comes from a user's click and not from setChecked, so clearing the other group
    // does not call back here. A click on the checked item toggles it off in a non-exclusive
    // group; SetItemIndex checks it again.
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        SetItemIndex(id);
        if (OnClick)
            OnClick();
    });
}

int TDepRadioGroup::ItemIndex() const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked())
            return static_cast<int>(i);
    return -1;
}

// An index that matches no item, such as -1, leaves the whole group unchecked.
void TDepRadioGroup::SetItemIndex(int index) {
    for (size_t i = 0; i < items_.size(); ++i)
        items_[i]->setChecked(static_cast<int>(i) == index);
}

// ---- the form ----

TfrmDownldDep::TfrmDownldDep(TdmZVRMain& dm, TDownldDepServices services, QWidget* parent)
    : QDialog(parent), dm_(dm), s_(WithDefaultServices(std::move(services))) {
    Build();
}

// The PIN is cleared with the dialog, whichever way it was closed.
TfrmDownldDep::~TfrmDownldDep() { DepPIN.Clear(); }

void TfrmDownldDep::Build() {
    PlaceForm(*this, {"frmDownldDep", QStringLiteral("載入配偶或扶養親屬所得資料  "), QSize(640, 470),
                      ProgramFontPixels(kFontName, 15)});
    rdgpDownload = Place<TDepRadioGroup>(
        this, "rdgpDownload", {16, 10, 608, 140}, {.tab = 0}, QStringLiteral("請選擇【下載】方式"),
        std::vector<QString>{QStringLiteral("使用自然人憑證IC卡【下載】"),
                             QStringLiteral("使用金融憑證(網路銀行、網路下單、 網路保險)【下載】"),
                             QStringLiteral("使用查詢碼【下載】"), QStringLiteral("使用健保卡+註冊密碼【下載】")},
        28);
    rdgpImport = Place<TDepRadioGroup>(
        this, "rdgpImport", {16, 158, 608, 168}, {.tab = 1}, QStringLiteral("請選擇【匯入】方式"),
        std::vector<QString>{
            QStringLiteral("使用自然人憑證IC卡【匯入】申報資料檔(*.NTX)"),
            QStringLiteral("使用金融憑證(網路銀行、網路下單、 網路保險)【匯入】申報資料檔(*.NTX)"),
            QStringLiteral("使用稽徵機關查詢之資料檔【匯入】(*.DAT)"),
            QStringLiteral("使用配偶、扶養親屬已儲存的申報資料檔【匯入】(*.NTW,*.NTY)"),
            QStringLiteral("使用健保IC卡【匯入】申報資料檔(*.NTH)")},
        28);
    labStepHint = Place<QLabel>(this, "labStepHint", {60, 120, 300, 26}, {.caption = QStringLiteral("請選擇憑證所有人：")});
    cjdbIDN = Place<TJDBCodeComboBox>(this, "cjdbIDN", {60, 150, 420, 26}, {.tab = 2});
    cjdbIDN->SetEditWidth(120);
    BuildCertBox();
    BuildQueryCodePanel();
    btnOk = Place<TGradBtn>(this, "btnOk", {170, 410, 130, 40}, {.caption = QStringLiteral("下一步"), .tab = 5});
    btnCancel = Place<TGradBtn>(this, "btnCancel", {340, 410, 130, 40}, {.caption = QStringLiteral("取消"), .tab = 6});
    // These lie over the same area as the radio groups, so they start hidden and DepRefresh shows
    // those of the current step.
    for (QWidget* w : std::initializer_list<QWidget*>{labStepHint, cjdbIDN, gbCert, pnlINQCodeDL})
        w->hide();

    // The handlers are connected after the widgets are built, so filling the lists above runs none
    // of them.
    rdgpDownload->OnClick = [this] { rdgpDownloadClick(); };
    rdgpImport->OnClick = [this] { rdgpImportClick(); };
    connect(btnOk, &TGradBtn::clicked, this, &TfrmDownldDep::btnOkClick);
    connect(btnCancel, &TGradBtn::clicked, this, &TfrmDownldDep::btnCancelClick);
    connect(cbCA1, &QComboBox::currentIndexChanged, this, &TfrmDownldDep::cbCA1Change);
    connect(cbCA2, &QComboBox::currentIndexChanged, this, &TfrmDownldDep::cbCA2Change);
    connect(cbCA3, &QComboBox::currentIndexChanged, this, &TfrmDownldDep::cbCA3Change);
    connect(tntcbIDN, &QComboBox::currentIndexChanged, this, &TfrmDownldDep::tntcbIDNChange);
    connect(edINQ_Code1, &QLineEdit::textChanged, this, &TfrmDownldDep::edINQ_Code1KeyUp);
}

void TfrmDownldDep::BuildCertBox() {
    QComboBox* lists[3];
    gbCert = BuildIssuerBox(this, {16, 10, 608, 200}, 3, 52, lists);
    cbCA1 = lists[0], cbCA2 = lists[1], cbCA3 = lists[2];
}

void TfrmDownldDep::BuildQueryCodePanel() {
    pnlINQCodeDL = Place<QWidget>(this, "pnlINQCodeDL", {16, 10, 608, 380}, {.tab = 4});
    auto caption = [&](const char* name, QRect at, const char* text) {
        return Place<QLabel>(pnlINQCodeDL, name, at, {.caption = QString::fromUtf8(text)});
    };
    auto upper = [&](const char* name, QRect at, int length, int tab) {
        return DepUpperEdit(pnlINQCodeDL, name, at, length, tab);
    };
    caption("labINQIDN", {10, 14, 200, 28}, "配偶或扶養親屬：");
    tntcbIDN = Place<QComboBox>(pnlINQCodeDL, "tntcbIDN", {220, 14, 360, 28}, {.tab = 0});
    // A hidden partner of tntcbIDN at the same place. Both are filled from queryPersons_ in the
    // same order, so tntcbIDNChange can carry the position over unchanged.
    jdbccIDN = Place<TJDBCodeComboBox>(pnlINQCodeDL, "jdbccIDN", {220, 14, 200, 28});
    jdbccIDN->hide();
    Label1 = caption("Label1", {10, 62, 210, 28}, "配偶或扶養親屬戶號：");
    jdbeDepHould = upper("jdbeDepHould", {220, 62, 200, 28}, 8, 1);
    caption("labBday", {10, 110, 200, 28}, "出生日期：");
    cbYrType = Place<QComboBox>(pnlINQCodeDL, "cbYrType", {220, 110, 90, 28}, {.tab = 2});
    cbYrType->addItems({QStringLiteral("民國"), QStringLiteral("民國前")});
    cbYrType->setCurrentIndex(0);
    // Seven digits: three for the year, two for the month and two for the day, as in 0750530 for
    // 30 May of year 75. The era is chosen separately in cbYrType.
    jdbeBday = upper("jdbeBday", {320, 110, 120, 28}, 7, 3);
    jdbeBday->SetValidTextType({ceftNumber});
    lbl1 = caption("lbl1", {220, 142, 370, 24}, "例：75年5月30日，請輸入0750530");
    caption("labINQCode", {10, 180, 200, 28}, "查詢碼：");
    edINQ_Code1 = upper("edINQ_Code1", {220, 180, 110, 28}, 5, 4);
    caption("labDash", {336, 180, 20, 28}, "-");
    edINQ_Code2 = upper("edINQ_Code2", {356, 180, 110, 28}, 5, 5);
}

void TfrmDownldDep::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    // A spontaneous event comes from the window system, for example on restoring a minimised
    // window. Starting over then would throw away the user's step and choice.
    if (!event->spontaneous())
        FormShow();
}

void TfrmDownldDep::FormShow() {
    // The method is a global that outlives the dialog, so it is set back before DepRefresh. With
    // dmTaxOfficeFile left from an earlier run, DepRefresh would open the file prompt at once.
    Steps = {};
    DepDownloadMethod = dmChoosing;
    rdgpDownload->SetItemIndex(-1);
    rdgpImport->SetItemIndex(-1);
    DepRefresh();
}

void TfrmDownldDep::done(int result) {
    // While a button handler runs, the request is just noted and btnOkClick carries it out
    // afterwards. A later request replaces an earlier one: when Accepted is followed by Rejected
    // in the same press, the dialog ends as Rejected.
    if (inClick_) {
        pendingResult_ = result == Accepted ? Accepted : Rejected;
        return;
    }
    if (closed_)
        return;
    // Set before the recalculation, whose error message may let events through, so that a second
    // request cannot recalculate or close again.
    closed_ = true;
    setEnabled(false);
    // The return is recalculated on cancelling too. A failure is shown, and the dialog still
    // closes.
    try {
        RecalculateFully(dm_);
    } catch (const std::exception& error) {
        ShowMsgError(error.what());
    }
    QDialog::done(result);
}

// ---- small handlers ----

void TfrmDownldDep::btnCancelClick() { done(Rejected); }

void TfrmDownldDep::rdgpDownloadClick() { rdgpImport->SetItemIndex(-1); }

void TfrmDownldDep::rdgpImportClick() { rdgpDownload->SetItemIndex(-1); }

void TfrmDownldDep::cbCA1Change() { ClearOtherIssuers(cbCA1, {cbCA1, cbCA2, cbCA3}); }
void TfrmDownldDep::cbCA2Change() { ClearOtherIssuers(cbCA2, {cbCA1, cbCA2, cbCA3}); }
void TfrmDownldDep::cbCA3Change() { ClearOtherIssuers(cbCA3, {cbCA1, cbCA2, cbCA3}); }

// With no person chosen the index is -1 and an empty ID goes to DepHouseholdFieldOf. Caption and
// length change together: a resident certificate takes up to 15 characters, otherwise the length
// is 8.
void TfrmDownldDep::tntcbIDNChange() {
    const int index = tntcbIDN->currentIndex();
    jdbccIDN->NamePart()->setCurrentIndex(index);
    const std::string idn = index >= 0 && index < static_cast<int>(queryPersons_.size())
                                ? queryPersons_[static_cast<size_t>(index)].idn
                                : std::string();
    const THouseholdField field = DepHouseholdFieldOf(idn, "配偶或扶養親屬戶號：");
    Label1->setText(Q(field.caption));
    jdbeDepHould->SetMaxLength(field.maxLength);
}

void TfrmDownldDep::edINQ_Code1KeyUp() { MoveToSecondHalf(edINQ_Code1, edINQ_Code2); }

// Must run before ResetAllDepntSpeCode, which fills the visible list from the queryPersons_ read
// here. QueryCodeStep later uses the position in that list as an index into the same vector.
void TfrmDownldDep::ResetAllDepntCode() {
    queryPersons_ = DepPersonsButTaxpayer(dm_);
    FillPersonCodes(jdbccIDN, queryPersons_);
}

void TfrmDownldDep::ResetAllDepntSpeCode() { FillPersonTexts(tntcbIDN, queryPersons_); }

// ---- steps ----

void TfrmDownldDep::DepStepAdvance() {
    // DepRefresh may run a whole download or file import before it returns, so the beep comes
    // after that work and not at the start of it.
    AdvanceDepStep(Steps, DepDownloadMethod);
    DepRefresh();
    QApplication::beep();
}

// Does more than arrange widgets: at a last step it starts the download, and for the two file
// methods it opens the file prompt. Call it after method and step are both set. The person row and
// query panel are hidden first, and each case shows what it needs.
void TfrmDownldDep::DepRefresh() {
    labStepHint->hide();
    cjdbIDN->hide();
    pnlINQCodeDL->hide();
    labStepHint->setText(QStringLiteral("請選擇憑證所有人："));
    const auto groups = [this](bool shown) {
        rdgpDownload->setVisible(shown);
        rdgpImport->setVisible(shown);
    };
    const auto owner = [this] {
        labStepHint->show();
        cjdbIDN->show();
        btnOk->show();
        btnCancel->show();
    };
    // Closes on success alone. After a failed connection the worker has already asked for Rejected
    // and returns false, so that request is not replaced by Accepted.
    const auto downloaded = [this] {
        if (DepImportOrDownload())
            done(Accepted);
    };
    switch (DepDownloadMethod) {
    case dmChoosing:
        gbCert->hide();
        groups(true);
        break;
    case dmCitizenCard:
        groups(false);
        if (Steps.card == 0)
            owner();
        else if (Steps.card == 2)
            downloaded();
        break;
    case dmFinancialCert:
        groups(false);
        if (Steps.cert == 0) {
            gbCert->setEnabled(true);
            gbCert->show();
            btnOk->show();
            btnCancel->show();
        } else if (Steps.cert == 1) {
            gbCert->setEnabled(false);
            gbCert->hide();
            owner();
        } else {
            downloaded();
        }
        break;
    case dmHealthCard:
        groups(false);
        if (Steps.health == 0) {
            gbCert->setEnabled(false);
            gbCert->hide();
            labStepHint->setText(QStringLiteral("請選擇健保IC卡所有人："));
            owner();
        } else {
            downloaded();
        }
        break;
    case dmQueryCode:
        gbCert->hide();
        groups(false);
        // The person lists are filled at step 0 and not on a retry, which keeps the chosen person
        // and the typed entry together.
        if (Steps.query == 0) {
            pnlINQCodeDL->show();
            ResetAllDepntCode();
            ResetAllDepntSpeCode();
        } else {
            downloaded();
            // A failed download keeps the entry for another try.
            if (!closed_ && !pendingResult_)
                pnlINQCodeDL->show();
        }
        break;
    case dmTaxOfficeFile: ImportTaxOfficeFile(); break;
    case dmSavedFile: ImportSavedFile(); break;
    default: break;
    }
}

// Starts beside the open return file, else in the home folder, else at the root when HOME is not
// set.
std::string TfrmDownldDep::StartFolder() const {
    if (!CurrentDataFile.empty())
        return std::filesystem::path(CurrentDataFile).parent_path().string();
    const char* home = std::getenv("HOME");
    return home ? home : "/";
}

void TfrmDownldDep::ImportTaxOfficeFile() {
    const std::optional<std::string> file = UI().PromptFile(
        {FileDialogKind::Open, "開啟檔案", StartFolder(), "", "稽徵機關查詢之資料檔 (*.DAT *.dat)"});
    if (!file) {
        DepDownloadMethod = dmChoosing;
        DepRefresh();
        return;
    }
    // The worker shows its own result, so its return value does not decide the closing here.
    DepImportOrDownload(*file);
    done(Accepted);
}

void TfrmDownldDep::ImportSavedFile() {
    // The import item still tells the file kind here, because DepDownloadMethod is dmSavedFile for
    // several items. Item 1 offers *.NTX files and item 4 *.NTH files.
    const int item = rdgpImport->ItemIndex();
    std::string filter;
    switch (item) {
    case 0:
    case 1: filter = "綜所稅網路申報資料檔(憑證) (*.NTX *.ntx)"; break;
    case 2: filter = "稽徵機關查詢之資料檔 (*.DAT *.dat)"; break;
    case 3: filter = "綜所稅網路申報資料檔(戶號) (*.NTW *.ntw);;綜所稅二維申報資料檔 (*.NTY *.nty)"; break;
    case 4: filter = "綜所稅網路申報資料檔(健保卡) (*.NTH *.nth)"; break;
    default: break;
    }
    ShowMsgInfo("請選擇【申報資料檔】存放位置");
    DepntFileKind = item;
    const std::optional<std::string> file =
        UI().PromptFile({FileDialogKind::Open, "開啟檔案", StartFolder(), "", filter});
    if (file && s_.LoadFamilyReturnFile(*file)) {
        done(Accepted);
        return;
    }
    // Reached when the prompt is cancelled or the file is not taken in; the two radio groups come
    // back.
    BackToChoice();
}

void TfrmDownldDep::BackToChoice() {
    DepDownloadMethod = dmChoosing;
    DepRefresh();
}

// ---- "下一步" ----

void TfrmDownldDep::btnOkClick() {
    // A request left from an earlier press must not close the dialog after this one.
    pendingResult_.reset();
    inClick_ = true;
    try {
        switch (DepDownloadMethod) {
        case dmChoosing: Choose(); break;
        case dmCitizenCard:
            if (Steps.card == 0)
                CardStep();
            break;
        case dmFinancialCert:
            if (Steps.cert == 0)
                CertIssuerStep();
            else if (Steps.cert == 1)
                CertProbeStep();
            break;
        case dmHealthCard:
            if (Steps.health == 0)
                HealthCardStep();
            break;
        // Has no step test, unlike the others. After a failed download the counter stays at 1, and
        // the next press checks the entry and downloads again.
        case dmQueryCode: QueryCodeStep(); break;
        default: break;
        }
    } catch (const std::exception& error) {
        ShowMsgError(error.what());
    }
    // Reached after a caught exception as well. It has to be false before done is called, or done
    // would merely note the request again.
    inClick_ = false;
    if (pendingResult_)
        done(*pendingResult_);
}

void TfrmDownldDep::Choose() {
    // The card, certificate and health card pages share this list. ChosenCardPerson uses the list
    // position as an index into cardPersons_, so both are filled together.
    cardPersons_ = DepCardPersons(dm_);
    FillPersonCodes(cjdbIDN, cardPersons_);
    const int download = rdgpDownload->ItemIndex();
    const int import = rdgpImport->ItemIndex();
    DepDownloadMethod = DepMethodOfChoice(download, import);
    // Import item 0 first gives dmCitizenCard. Once the card is proved the method becomes
    // dmSavedFile, and DepRefresh then opens the prompt for *.NTX files instead of the person
    // page.
    if (import == 0) {
        ShowMsgInfo("請確定已插入欲匯入檔案之本人的憑證IC卡.");
        if (DepCardProof())
            DepDownloadMethod = dmSavedFile;
    }
    DepRefresh();
    // For the tax-office and saved files the whole import ran inside DepRefresh. This request
    // comes last, so the dialog closes as Rejected and ShowDownldDep shows no survey.
    if (import == 2 || import == 3)
        done(Rejected);
}

// The pointer leads into cardPersons_ and holds until Choose fills that vector again; it is null
// when no listed person is chosen.
const TDepPerson* TfrmDownldDep::ChosenCardPerson() const {
    const int index = cjdbIDN->NamePart()->currentIndex();
    if (index < 0 || index >= static_cast<int>(cardPersons_.size()))
        return nullptr;
    return &cardPersons_[static_cast<size_t>(index)];
}

void TfrmDownldDep::CardStep() {
    ShowMsgInfo("請確定已插入下載人本人的憑證IC卡.");
    if (!DepCardProof()) {
        DepRefresh();
        return;
    }
    const TDepPerson* person = ChosenCardPerson();
    // A holder who does not match leaves the step at 0, so another card or person can be tried.
    if (!CardHolderMatches(person ? person->idn : std::string()))
        return;
    chosen_.card = person->idn;
    DepPersonName = Cp950ToUtf8(person->name);
    // The card counter goes from 0 straight to 2, so this call already runs the download, with the
    // ID kept in chosen_.card.
    DepStepAdvance();
}

void TfrmDownldDep::CertIssuerStep() {
    DepCertIssuerIndex = ChosenIssuerIndex(cbCA1, cbCA2, cbCA3);
    DepStepAdvance();
}

void TfrmDownldDep::CertProbeStep() {
    const TDepPerson* person = ChosenCardPerson();
    chosen_.cert = person ? person->idn : std::string();
    DepPersonName = person ? Cp950ToUtf8(person->name) : std::string();
    // A failed probe stays at step 1 with the same page, and the next press probes again, perhaps
    // with the index of another module.
    if (!DepProbeCertificate(chosen_.cert, false))
        return;
    s_.ReadLastOpenPath();
    AppendActionLog("扶養親屬" + Cp950ToUtf8(CertLoginName) + "下載所得");
    // The method is switched before the advance. AdvanceDepStep then leaves the certificate
    // counter alone and DepRefresh opens the file prompt; in the other order the counter would
    // reach 2 and start a download.
    const bool fileImport = rdgpImport->ItemIndex() == 1;
    if (fileImport)
        DepDownloadMethod = dmSavedFile;
    DepStepAdvance();
    if (fileImport)
        done(Rejected);
}

void TfrmDownldDep::HealthCardStep() {
    const TDepPerson* person = ChosenCardPerson();
    chosen_.health = person ? person->idn : std::string();
    DepHealthCardName = person ? Cp950ToUtf8(person->name) : std::string();
    const bool fileImport = rdgpImport->ItemIndex() == 4;
    if (fileImport)
        DepDownloadMethod = dmSavedFile;
    if (!DepReadHealthCard(s_.OpenLink)) {
        DepRefresh();
        return;
    }
    AppendActionLog("扶養親屬" + DepHealthCardName + "下載所得");
    DepStepAdvance();
    if (fileImport)
        done(Rejected);
}

void TfrmDownldDep::QueryCodeStep() {
    const int index = tntcbIDN->currentIndex();
    // The first value tells whether the position lies within queryPersons_. The indexing below
    // counts on CheckQueryCodeEntry refusing an entry without a person.
    const TQueryCodeEntry entry =
        ReadQueryCodeEntry(index >= 0 && index < static_cast<int>(queryPersons_.size()), jdbeDepHould, cbYrType,
                           jdbeBday, edINQ_Code1, edINQ_Code2);
    if (!CheckQueryCodeEntry(entry))
        return;
    chosen_.query = queryPersons_[static_cast<size_t>(index)].idn;
    KeepQueryCodeEntry(entry, tntcbIDN->currentText(), queryPersons_[static_cast<size_t>(index)].name);
    DepStepAdvance();
}

// ---- the worker ----

bool TfrmDownldDep::DepImportOrDownload(const std::string& file) {
    // Settles whose data are meant, refuses the taxpayer and anyone CheckHouseholdPerson turns
    // down, then loads and reports what was added. True means the data were taken in; false covers
    // refusals and failures alike.
    const int method = DepDownloadMethod;
    const std::string taxpayer = TaxpayerIDN(dm_);
    std::optional<TWorkFile> work;
    std::string idn;
    if (method == dmTaxOfficeFile) {
        work.emplace();
        // The chosen file may be hex text or already binary. False with an error position of 0
        // means it is copied as it is; any other position ends the import. Later changes touch the
        // working copy, not the user's file.
        if (!HexTextFileToBinary(file, work->Path())) {
            if (HexTextErrorPos != 0)
                return false;
            WriteFileAtomically(work->Path(), ReadFileBytes(file));
        }
        idn = TaxOfficeFileOwner(ReadFileBytes(work->Path()));
    } else {
        idn = chosen_.Of(method);
    }
    // A citizen card tells only the last four digits of its holder's ID.
    const bool ownCard = method == dmCitizenCard && taxpayer.size() >= 10 &&
                         Trimmed(DepntCardHolderID) == taxpayer.substr(6, 4);
    // An empty ID is not taken as the taxpayer's, even when the taxpayer's own ID is empty too.
    // For the card, substr(6, 4) takes the last four of a ten-character ID, and the length test
    // keeps a shorter one out.
    if ((!idn.empty() && idn == taxpayer) || ownCard) {
        ShowMsgInfo(method == dmTaxOfficeFile
                        ? "此為納稅義務人本人之所得資料，而非配偶或扶養親屬之所得資料，請重新選取檔案！"
                        : "此憑證為納稅義務人本人之憑證，而非配偶或扶養親屬之憑證，請插入正確憑證！");
        return false;
    }
    if (!CheckHouseholdPerson(dm_, method, idn))
        return false;
    // Taken before loading, so that the difference afterwards is what this run added: 12 incomes
    // before and 15 after are reported as 3.
    const int incomes = dm_.mpIncom.GetRecordCount();
    const int deductions = dm_.mpDeduct.GetRecordCount();
    // ShowResult later asks DeductionsTaken, and a flag left from an earlier import would choose
    // the wrong text.
    s_.ClearImportFlags();
    bool success = false;
    if (method == dmTaxOfficeFile) {
        // The year must be read before RelabelTaxOfficeFile, which overwrites the year field with
        // "087". Without the module the year is 0, and the file is refused with the same message.
        const int year = dmZVRIO ? dmZVRIO->ReadFileYear(work->Path()) : 0;
        if (year != 105) {
            ShowMsgInfo("非本年度資料，無法開啟");
            return false;
        }
        std::string bytes = ReadFileBytes(work->Path());
        RelabelTaxOfficeFile(bytes);
        WriteFileAtomically(work->Path(), bytes);
        {
            // The inner block ends the wait display before the merge and before a message is
            // shown.
            TWaitScope wait("載入申報資料中...");
            success = s_.LoadDependantsFile(work->Path());
        }
        if (success)
            s_.MergeImportedPersons();
    } else {
        // Both ways out of the download renew the certificate authority for the certificate method
        // and hide the wait display. On an exception the display goes first, so that it does not
        // stay up beside the message.
        try {
            success = s_.DownloadFamily(idn);
        } catch (const std::exception& error) {
            if (method == dmFinancialCert)
                RenewCertAuthority();
            UI().HideWait();
            ShowMsgInfo(error.what());
            done(Rejected);
            return false;
        }
        if (method == dmFinancialCert)
            RenewCertAuthority();
        UI().HideWait();
    }
    ShowResult(success, dm_.mpIncom.GetRecordCount() - incomes, dm_.mpDeduct.GetRecordCount() - deductions);
    return success;
}

void TfrmDownldDep::ShowResult(bool success, int incomes, int deductions) {
    if (!success) {
        ShowMsgInfo("下載所得資料失敗");
        return;
    }
    // Sorts the added incomes in among the earlier ones, by RANK, then IDN, then the codes and
    // amount. First is called just when there is a record to stand on.
    dm_.mpIncom.SetSortFields("RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");
    if (dm_.mpIncom.GetRecordCount() > 0)
        dm_.mpIncom.First();
    ShowMsgInfo(DepResultText(incomes, deductions, s_.DeductionsTaken()));
}

bool ShowDownldDep(TDownldDepServices services) {
    bool accepted = false;
    {
        // The form gets a copy of the services, since they are needed again below. The inner block
        // destroys the form, and so clears the PIN, before the card is released and the survey
        // opens.
        TfrmDownldDep form(*dmZVRMain, services, QApplication::activeWindow());
        accepted = form.exec() == QDialog::Accepted;
    }
    // Runs after a cancelled dialog too, since the card may have been read before the user gave
    // up.
    HealthCardRelease();
    if (accepted)
        WithDefaultServices(std::move(services)).ShowSurvey();
    return accepted;
}
