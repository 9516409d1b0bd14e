/*
 * Drives a dialog that shows a saved reference list of the chosen person or, when none exists,
 * proves identity and downloads the data first. Choosing a person sets the global
 * DepDownloadMethod, which selects the counter in Steps that counts. Each OK click runs the step
 * due for that method; a step that succeeds records the person in chosen_ and advances, and the
 * refresh that follows either adjusts the panels or starts the download. The person list must be
 * loaded before the combo boxes are filled, because rows are matched to persons by index.
 */
#include "exchange/widgets/ZVRReDownloadData.h"

#include "exchange/widgets/DepIdentitySteps.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/PendingEventsHold.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "printing/PrintSettings.h"
#include "printing/QRRptDldTitle.h"
#include "printing/ReferenceListCopies.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QShowEvent>
#include <QSignalBlocker>

#include <filesystem>

namespace {

const char* const kFontName = "新細明體";
const char* const kNotesTitle = "所得及扣除額資料參考清單注意事項";

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// Uses the error_code form of the iterator, so a missing or unreadable folder gives false instead
// of an exception. A subfolder counts as an entry too.
bool FolderHoldsFiles(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    return !error && entries != std::filesystem::directory_iterator();
}

// Built anew for each preview, so it carries the current values of the global print options. The
// identity number is converted from code page 950 to UTF-8 on the way.
TReportOutputSettings OutputSettings(TdmZVRMain& dm) {
    return {MakePDF, DuplexPrint, LoginOwnerName(), Cp950ToUtf8(TrimmedField(dm.mpBasic, "IDN"))};
}

} // namespace

// WithDefaultServices fills the empty entries before anything is stored, which is why the steps
// call members of s_ without testing them.
TfrmReDownloadData::TfrmReDownloadData(TdmZVRMain& dm, TDownldDepServices services, QWidget* parent)
    : QDialog(parent), dm_(dm), s_(WithDefaultServices(std::move(services))) {
    Build();
}

void TfrmReDownloadData::Build() {
    PlaceForm(*this, {"frmReDownloadData", QStringLiteral("下載所得/扣除額清單報表"), QSize(640, 420),
                      ProgramFontPixels(kFontName, 15)});
    Label1 = Place<QLabel>(this, "Label1", {20, 16, 170, 28}, {.caption = QStringLiteral("本人或扶養親屬：")});
    tntcbIDN = Place<QComboBox>(this, "tntcbIDN", {190, 16, 420, 28}, {.tab = 0});
    jdbccIDN = Place<TJDBCodeComboBox>(this, "jdbccIDN", {190, 16, 200, 28});
    jdbccIDN->hide();

    QComboBox* lists[3];
    // This box and the query code panel below take the same rectangle, so at most one of them may
    // be visible. Both start hidden, and the refresh decides which one appears.
    gbCert = BuildIssuerBox(this, {16, 56, 608, 190}, 1, 50, lists);
    cbCA1 = lists[0], cbCA2 = lists[1], cbCA3 = lists[2];

    pnlINQCodeDL = Place<QWidget>(this, "pnlINQCodeDL", {16, 56, 608, 190}, {.tab = 2});
    auto caption = [&](const char* name, QRect at, const char* text) {
        return Place<QLabel>(pnlINQCodeDL, name, at, {.caption = QString::fromUtf8(text)});
    };
    Label2 = caption("Label2", {10, 14, 210, 28}, "所屬戶號：");
    jdbeDepHould = DepUpperEdit(pnlINQCodeDL, "jdbeDepHould", {220, 14, 200, 28}, 8, 0);
    caption("labBday", {10, 62, 200, 28}, "出生日期：");
    cbYrType = Place<QComboBox>(pnlINQCodeDL, "cbYrType", {220, 62, 90, 28}, {.tab = 1});
    cbYrType->addItems({QStringLiteral("民國"), QStringLiteral("民國前")});
    jdbDate = DepUpperEdit(pnlINQCodeDL, "jdbDate", {320, 62, 120, 28}, 7, 2);
    jdbDate->SetValidTextType({ceftNumber});
    caption("labINQCode", {10, 110, 200, 28}, "查詢碼：");
    edINQ_Code1 = DepUpperEdit(pnlINQCodeDL, "edINQ_Code1", {220, 110, 110, 28}, 5, 3);
    caption("labDash", {336, 110, 20, 28}, "-");
    edINQ_Code2 = DepUpperEdit(pnlINQCodeDL, "edINQ_Code2", {356, 110, 110, 28}, 5, 4);
    gbCert->hide();
    pnlINQCodeDL->hide();

    btnOk = Place<TGradBtn>(this, "btnOk", {40, 350, 170, 44}, {.caption = QStringLiteral("取得報表"), .tab = 3});
    btnPrintDTitle = Place<TGradBtn>(this, "btnPrintDTitle", {230, 350, 200, 44},
                                     {.caption = QStringLiteral("所得及扣除額注意事項"), .tab = 4});
    btnCancel = Place<TGradBtn>(this, "btnCancel", {450, 350, 150, 44}, {.caption = QStringLiteral("取消"), .tab = 5});

    // Signals are connected last, when every widget the handlers touch exists and the fixed items
    // are already in place. Connecting earlier could run a handler on a pointer that is still
    // null.
    connect(btnOk, &TGradBtn::clicked, this, &TfrmReDownloadData::btnOkClick);
    connect(btnPrintDTitle, &TGradBtn::clicked, this, &TfrmReDownloadData::btnPrintDTitleClick);
    connect(btnCancel, &TGradBtn::clicked, this, &TfrmReDownloadData::btnCancelClick);
    connect(cbCA1, &QComboBox::currentIndexChanged, this, &TfrmReDownloadData::cbCA1Change);
    connect(cbCA2, &QComboBox::currentIndexChanged, this, &TfrmReDownloadData::cbCA2Change);
    connect(cbCA3, &QComboBox::currentIndexChanged, this, &TfrmReDownloadData::cbCA3Change);
    connect(tntcbIDN, &QComboBox::currentIndexChanged, this, &TfrmReDownloadData::tntcbIDNChange);
    connect(edINQ_Code1, &QLineEdit::textChanged, this, &TfrmReDownloadData::edINQ_Code1KeyUp);
}

void TfrmReDownloadData::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TPendingEventsHold showing; // the modal set-up runs no event loop
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the person lists, and with them the user's choice, from being
    // refilled.
    if (!event->spontaneous())
        FormShow();
}

void TfrmReDownloadData::FormShow() {
    ResetAllDepntCode();
    ResetAllDepntSpeCode();
}

// Has to run before ResetAllDepntSpeCode, which fills the visible list from the persons_ loaded
// here.
void TfrmReDownloadData::ResetAllDepntCode() {
    persons_ = DownloadedPersons(dm_);
    FillPersonCodes(jdbccIDN, persons_);
}

void TfrmReDownloadData::ResetAllDepntSpeCode() { FillPersonTexts(tntcbIDN, persons_); }

void TfrmReDownloadData::btnCancelClick() { reject(); }

void TfrmReDownloadData::cbCA1Change() { ClearOtherIssuers(cbCA1, {cbCA1, cbCA2, cbCA3}); }
void TfrmReDownloadData::cbCA2Change() { ClearOtherIssuers(cbCA2, {cbCA1, cbCA2, cbCA3}); }
void TfrmReDownloadData::cbCA3Change() { ClearOtherIssuers(cbCA3, {cbCA1, cbCA2, cbCA3}); }

void TfrmReDownloadData::edINQ_Code1KeyUp() { MoveToSecondHalf(edINQ_Code1, edINQ_Code2); }

// The row of the visible list is the index into persons_, so the two must keep the same order and
// length. With three persons, rows 0 to 2 give a person, while -1 (nothing chosen) or 3 gives
// null. The pointer goes into the vector and is invalid once persons_ is loaded again.
const TDepPerson* TfrmReDownloadData::ChosenPerson() const {
    const int index = tntcbIDN->currentIndex();
    if (index < 0 || index >= static_cast<int>(persons_.size()))
        return nullptr;
    return &persons_[static_cast<size_t>(index)];
}

std::string TfrmReDownloadData::getReportType() const { return ReportListKind(DownloadListKind); }

bool TfrmReDownloadData::checkReportExit(const std::string& idn, bool notes) const {
    return ReportListExists(dm_, notes ? "Rpt2T" : getReportType(), idn);
}

// A saved list makes identity proof unnecessary: both panels are hidden, the button changes to
// viewing, and the method is left as it was. Otherwise the method is derived from the person's
// certTp, and the refresh shows the matching panel. The hidden code list is moved to the same row
// first.
void TfrmReDownloadData::tntcbIDNChange() {
    jdbccIDN->NamePart()->setCurrentIndex(tntcbIDN->currentIndex());
    const TDepPerson* person = ChosenPerson();
    const std::string idn = person ? person->idn : std::string();
    if (person && checkReportExit(idn, false)) {
        pnlINQCodeDL->hide();
        gbCert->hide();
        btnOk->setText(QStringLiteral("檢視報表"));
        return;
    }
    btnOk->setText(QStringLiteral("取得報表"));
    if (person)
        DepDownloadMethod = DepMethodOfCertTp(person->certTp, DepDownloadMethod);
    ReDownloadRefresh();
}

// The refresh may run the whole download and preview before it returns. A step must therefore
// store the person in chosen_, and whatever else the request needs, before calling this.
void TfrmReDownloadData::ReDownloadStepAdvance() {
    AdvanceDepStep(Steps, DepDownloadMethod);
    ReDownloadRefresh();
    QApplication::beep();
}

// Both lays out the panels and starts the download, depending on the step of the current method.
// The download starts at card step 2, health card step 1, a certificate step other than 0 or 1,
// and any query code step other than 0. At certificate step 0 the issuer box is open for a choice;
// at step 1 it is disabled and hidden.
void TfrmReDownloadData::ReDownloadRefresh() {
    if (DepDownloadMethod != dmQueryCode)
        pnlINQCodeDL->hide();
    switch (DepDownloadMethod) {
    case dmCitizenCard:
        gbCert->hide();
        if (Steps.card == 2)
            DownloadAndOpen();
        break;
    case dmFinancialCert:
        if (Steps.cert == 0) {
            gbCert->setEnabled(true);
            gbCert->show();
            btnOk->show();
            btnCancel->show();
        } else if (Steps.cert == 1) {
            gbCert->setEnabled(false);
            gbCert->hide();
            btnOk->show();
            btnCancel->show();
        } else {
            DownloadAndOpen();
        }
        break;
    case dmHealthCard:
        gbCert->hide();
        if (Steps.health == 1)
            DownloadAndOpen();
        break;
    case dmQueryCode:
        if (Steps.query == 0) {
            pnlINQCodeDL->show();
            gbCert->hide();
            const TDepPerson* person = ChosenPerson();
            // The caption and the permitted length of the household field depend on the person's
            // ID, so both are set again whenever this panel is shown.
            const THouseholdField field = DepHouseholdFieldOf(person ? person->idn : std::string(), "所屬戶號：");
            Label2->setText(Q(field.caption));
            jdbeDepHould->SetMaxLength(field.maxLength);
        } else {
            DownloadAndOpen();
        }
        break;
    default: break;
    }
}

void TfrmReDownloadData::DownloadAndOpen() {
    // Takes the ID recorded when identity was proved, not the row now selected in the list.
    const std::string idn = chosen_.Of(DepDownloadMethod);
    if (ReDownloadList(idn))
        OpenReportData(idn, false);
}

// Returns true only when the request took place and reported success, so the caller opens a list
// only then. A failed household check returns before any request. An exception shows its text and
// closes the dialog, while a plain false from the service shows a message and leaves the dialog
// open.
bool TfrmReDownloadData::ReDownloadList(const std::string& idn) {
    // Copied once, so the check, the request's error path and the renewal afterwards all go by the
    // same method.
    const int method = DepDownloadMethod;
    if (!CheckHouseholdPerson(dm_, method, idn))
        return false;
    bool success = false;
    try {
        TWaitScope wait("下載申報資料中...");
        success = s_.ReDownloadFamily(idn);
    } catch (const std::exception& error) {
        // The renewal is needed on the failure path as well, because this branch returns before
        // reaching the one below.
        if (method == dmFinancialCert)
            RenewCertAuthority();
        ShowMsgInfo(error.what());
        reject();
        return false;
    }
    if (method == dmFinancialCert)
        RenewCertAuthority();
    if (!success)
        ShowMsgInfo("下載所得資料失敗");
    return success;
}

// Previews every file in the folder whose name contains the name built for this kind and person,
// so several copies open one after another. An absent or empty folder ends it silently.
void TfrmReDownloadData::OpenReportData(const std::string& idn, bool notes) {
    const std::string kind = notes ? "Rpt2T" : getReportType();
    const std::string label = notes ? kNotesTitle : DownloadListKind == 0 ? "所得" : "扣除額";
    if (!FolderHoldsFiles(PrnDataDir))
        return;
    const std::string wanted = ReportListFileName(dm_, kind, idn);
    const std::string password = ReportCopyPassword(dm_, "-" + kind);
    TWaitScope wait("開啟下載" + label + "資料清單...");
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PrnDataDir, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() || entry.path().extension() != ".Prx" || name.find(wanted) == std::string::npos)
            continue;
        // The try sits inside the loop, so a copy that cannot be read or unsealed is logged and
        // reported by name, and the remaining ones are still opened.
        try {
            const std::string pages = UnsealReportCopy(ReadFileBytes(entry.path().string()), password);
            PreviewReportBytes(pages, label + "資料清單", OutputSettings(dm_));
        } catch (const std::exception& failure) {
            AppendActionLog(failure.what());
            ShowMsgInfo("開啟" + label + "下載清單" + name + "失敗！請重新下載資料，產生" + label + "下載清單");
        }
    }
}

// Prefers the saved notes page. Otherwise it creates a copy, saves it and reads that same file
// back for the preview, so what is shown is what was stored.
void TfrmReDownloadData::btnPrintDTitleClick() {
    const TDepPerson* person = ChosenPerson();
    const std::string idn = person ? person->idn : std::string();
    if (checkReportExit(idn, true)) {
        OpenReportData(idn, true);
        return;
    }
    const TReportCopy copy{ReportCopyFileName(dm_, RptKindNotes), ReportCopyPassword(dm_, RptKindNotes),
                           MaskedIdentity(dm_)};
    std::optional<std::string> pages;
    try {
        // The wait scope ends with the try block, before the preview or the error message appears.
        TWaitScope wait("準備報表資料中...");
        TQRRptDldTitle notes;
        if (SaveReportCopy(notes, copy))
            pages = UnsealReportCopy(ReadFileBytes(copy.fileName), copy.password);
    } catch (const std::exception& error) {
        AppendActionLog(error.what());
        pages.reset();
    }
    // Empty both when saving returned false and when an exception was caught, so the two failures
    // share one message.
    if (!pages) {
        AppendActionLog("所得及扣除額資料參考清單注意事項產生失敗");
        ShowMsgError("Error_Print_CanNotCreateBakReport");
        return;
    }
    PreviewReportBytes(*pages, kNotesTitle, OutputSettings(dm_));
    AppendActionLog("所得及扣除額資料參考清單注意事項產生完成");
}

// ---- "取得報表" ----

void TfrmReDownloadData::btnOkClick() {
    // Covers the steps and, because advancing runs the download directly, everything they set off.
    // An exception not handled further down ends as a message here.
    try {
        const TDepPerson* person = ChosenPerson();
        // Checked again on each click, so a copy saved by an earlier download is opened without
        // another proof.
        if (person && checkReportExit(person->idn, false)) {
            OpenReportData(person->idn, false);
            return;
        }
        switch (DepDownloadMethod) {
        case dmCitizenCard:
            if (Steps.card == 0)
                CardStep();
            break;
        case dmFinancialCert:
            // The certificate takes two clicks: the first keeps the chosen issuer and advances,
            // the second probes the certificate.
            if (Steps.cert == 0) {
                DepCertIssuerIndex = ChosenIssuerIndex(cbCA1, cbCA2, cbCA3);
                ReDownloadStepAdvance();
            } else if (Steps.cert == 1) {
                CertProbeStep();
            }
            break;
        case dmHealthCard:
            if (Steps.health == 0)
                HealthCardStep();
            break;
        case dmQueryCode: QueryCodeStep(); break;
        default: break;
        }
    } catch (const std::exception& error) {
        ShowMsgError(error.what());
    }
}

// The holder of the card is compared with the chosen person before the ID is recorded, so another
// person's card stops the step without advancing it.
void TfrmReDownloadData::CardStep() {
    ShowMsgInfo("請確定已插入下載人本人的憑證IC卡.");
    if (!DepCardProof())
        return;
    const TDepPerson* person = ChosenPerson();
    if (!CardHolderMatches(person ? person->idn : std::string()))
        return;
    chosen_.card = person->idn;
    DepPersonName = Cp950ToUtf8(person->name);
    ReDownloadStepAdvance();
}

// The ID and name are set before the probe, which takes the ID as its argument. If the probe fails
// the step does not advance, so the next click tries again.
void TfrmReDownloadData::CertProbeStep() {
    const TDepPerson* person = ChosenPerson();
    chosen_.cert = person ? person->idn : std::string();
    DepPersonName = person ? Cp950ToUtf8(person->name) : std::string();
    if (!DepProbeCertificate(chosen_.cert, true))
        return;
    s_.ReadLastOpenPath();
    AppendActionLog("扶養親屬" + Cp950ToUtf8(CertLoginName) + "下載所得(再次下載報表)");
    ReDownloadStepAdvance();
}

// The name is placed in the global before the card is read and is used again in the log line. A
// failed read leaves the step at 0.
void TfrmReDownloadData::HealthCardStep() {
    const TDepPerson* person = ChosenPerson();
    chosen_.health = person ? person->idn : std::string();
    DepHealthCardName = person ? Cp950ToUtf8(person->name) : std::string();
    if (!DepReadHealthCard(s_.OpenLink))
        return;
    AppendActionLog("扶養親屬" + DepHealthCardName + "下載所得(再次下載報表)");
    ReDownloadStepAdvance();
}

void TfrmReDownloadData::QueryCodeStep() {
    // At step 0 this shows the panel and adapts the household field to the person before the
    // entries are read.
    ReDownloadRefresh();
    const TDepPerson* person = ChosenPerson();
    const TQueryCodeEntry entry =
        ReadQueryCodeEntry(person != nullptr, jdbeDepHould, cbYrType, jdbDate, edINQ_Code1, edINQ_Code2);
    if (!CheckQueryCodeEntry(entry))
        return;
    chosen_.query = person->idn;
    // The entry has to be kept before advancing, since the download that follows runs within that
    // call.
    KeepQueryCodeEntry(entry, tntcbIDN->currentText(), person->name);
    ReDownloadStepAdvance();
}

// Needs dmZVRMain to exist, as it is dereferenced at once. The form lives on the stack, so its
// steps and recorded IDs start afresh at each call, whereas the global download method persists.
bool ShowReDownloadData(TDownldDepServices services) {
    TfrmReDownloadData form(*dmZVRMain, std::move(services), QApplication::activeWindow());
    form.exec();
    return false;
}
