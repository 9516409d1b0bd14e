#pragma once
// TfrmDownldDep: brings the income and deduction data of the spouse or of
// one dependant into the return. The person proves identity with a citizen
// card, a financial certificate or a health card, or the taxpayer types the
// person's household number, birth date and query code, and the data are
// downloaded; or a tax-office data file (".DAT") or a return data file the
// person saved is imported. One method is active at a time and "下一步"
// moves its step forward (DownldDepRules.h). Every close recomputes.
#include "exchange/widgets/DownldDepRules.h"

#include <QDialog>
#include <QGroupBox>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QRadioButton;
class TdmZVRMain;
class TGradBtn;
class TJDBCodeComboBox;
class TJDBEdit;

// What the dialog calls of the return-file module and the program; an
// empty one takes the default of WithDefaultServices.
struct TDownldDepServices {
    // The family download of the person (dmZVRIO->DownloadFamilyData): the
    // request by DepDownloadMethod, the merge and the reference lists. False
    // when nothing was taken over; an ENetError when the request failed.
    std::function<bool(const std::string& idn)> DownloadFamily;
    // The re-download of the person's reference lists (dmZVRIO->ReDownloadData):
    // the request, the download sets and the three saved copies.
    std::function<bool(const std::string& idn)> ReDownloadFamily;
    // Reads a relabelled tax-office file into the download sets and the
    // return (dmZVRIO->LoadDependantsFile).
    std::function<bool(const std::string& path)> LoadDependantsFile;
    // The per-person merge of the downloaded sets after a tax-office import,
    // for every person of mpAllDepnts.
    std::function<void()> MergeImportedPersons;
    // The import-format reader's flags: clears them, and whether the read
    // took deductions over.
    std::function<void()> ClearImportFlags;
    std::function<bool()> DeductionsTaken;
    // Loads the person's saved return data file (LoadFamilyReturnFile).
    std::function<bool(const std::string& path)> LoadFamilyReturnFile;
    // Reads the last-opened path of the login (LoadLastOpenPath).
    std::function<void()> ReadLastOpenPath;
    // Opens a web page (the desktop's handler).
    std::function<void(const std::string& url)> OpenLink;
    // The satisfaction survey after a download that took data over.
    std::function<void()> ShowSurvey;
};
TDownldDepServices WithDefaultServices(TDownldDepServices services);

// A group of radio buttons of which at most one is chosen; none at first.
class TDepRadioGroup : public QGroupBox {
public:
    TDepRadioGroup(QWidget* parent, const QString& caption, const std::vector<QString>& items, int itemHeight);
    int ItemIndex() const;
    void SetItemIndex(int index); // -1: none
    QRadioButton* Item(int index) const { return items_[static_cast<size_t>(index)]; }
    std::function<void()> OnClick;

private:
    QButtonGroup* group_;
    std::vector<QRadioButton*> items_;
};

class TfrmDownldDep : public QDialog {
    Q_OBJECT

public:
    TfrmDownldDep(TdmZVRMain& dm, TDownldDepServices services, QWidget* parent = nullptr);
    ~TfrmDownldDep() override;

    // ---- handlers ----
    void FormShow();
    void btnOkClick();
    void btnCancelClick();
    void rdgpDownloadClick();
    void rdgpImportClick();
    void cbCA1Change();
    void cbCA2Change();
    void cbCA3Change();
    void tntcbIDNChange();
    void edINQ_Code1KeyUp();
    void ResetAllDepntCode();
    void ResetAllDepntSpeCode();

    // ---- steps ----
    void DepRefresh();
    void DepStepAdvance();
    // The worker: the import or download for the person of the method;
    // true when data were taken over.
    bool DepImportOrDownload(const std::string& file = {});

    TDepSteps Steps;

    // ---- components ----
    TDepRadioGroup* rdgpDownload = nullptr;
    TDepRadioGroup* rdgpImport = nullptr;
    QLabel* labStepHint = nullptr;
    TJDBCodeComboBox* cjdbIDN = nullptr;
    QGroupBox* gbCert = nullptr;
    QComboBox *cbCA1 = nullptr, *cbCA2 = nullptr, *cbCA3 = nullptr;
    QWidget* pnlINQCodeDL = nullptr;
    QComboBox* tntcbIDN = nullptr;
    TJDBCodeComboBox* jdbccIDN = nullptr;
    QLabel* Label1 = nullptr;
    TJDBEdit* jdbeDepHould = nullptr;
    QComboBox* cbYrType = nullptr;
    TJDBEdit* jdbeBday = nullptr;
    QLabel* lbl1 = nullptr;
    TJDBEdit *edINQ_Code1 = nullptr, *edINQ_Code2 = nullptr;
    TGradBtn* btnOk = nullptr;
    TGradBtn* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void Build();
    void BuildCertBox();
    void BuildQueryCodePanel();
    void Choose();
    void CardStep();
    void CertIssuerStep();
    void CertProbeStep();
    void HealthCardStep();
    void QueryCodeStep();
    void ImportTaxOfficeFile();
    void ImportSavedFile();
    void BackToChoice();
    // The chosen person of cjdbIDN (none when nothing is chosen).
    const TDepPerson* ChosenCardPerson() const;
    std::string StartFolder() const;
    void ShowResult(bool success, int incomes, int deductions);

    TdmZVRMain& dm_;
    TDownldDepServices s_;
    std::vector<TDepPerson> cardPersons_;  // cjdbIDN's persons
    std::vector<TDepPerson> queryPersons_; // tntcbIDN's persons
    // The chosen person of each method.
    TDepChosenIDs chosen_;
    // The result the dialog closes with when the click ends.
    std::optional<int> pendingResult_;
    bool inClick_ = false;
    bool closed_ = false;
};

// Shows the dialog modally; after the OK result the survey, and true.
bool ShowDownldDep(TDownldDepServices services = {});
