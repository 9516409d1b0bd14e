#pragma once
// The basic data page pgPage0 of the main window: the taxpayer and the
// spouse, the household and communication addresses, the telephones and
// e-mail, the separation flags and the correction date, all on the one
// record of mpBasic (panel mpnlBasic). Names and addresses are typed in
// Unicode edits over the read-only Big5 edits; the name codes beside the
// Big5 fields keep what Big5 cannot hold.
#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/JDBKernel.h"

#include <QObject>

#include <map>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QRadioButton;
class TGradBtn;
class TJDBCheckBox;
class TJDBCodeComboBox;
class TJDBDateEdit;
class TJDBEdit;
class TJDBRadioButton;
class TUnicodeEditLink;

// The address lists of a code combo, both lists emptied first, then the name
// of its current code selected; the deduction page uses them for its rented
// house.
void FillCountyList(TdmZVRMain& dm, TJDBCodeComboBox* combo);
void FillTownList(TdmZVRMain& dm, const std::string& county, TJDBCodeComboBox* combo);
void FillVillList(TdmZVRMain& dm, const std::string& county, const std::string& town,
                  TJDBCodeComboBox* combo);

class TZVRMainBasicPage : public QObject, public IZVRMainPage {
public:
    explicit TZVRMainBasicPage(TfrmZVRMain& form);
    // The controls outlive the page inside the window: their handlers go first.
    ~TZVRMainBasicPage() override;

    void FillLists() override;
    void Focus(bool accessible) override;

    // ---- handlers ----
    void teUnicodeTransformChange(QLineEdit* edit);
    void teNMExit();
    void cedtBasic_TAX_PAYERExit();
    void cjdbHSNChange();
    void cjdbTOWNChange();
    void cjdbCOMU_HSNChange();
    void cjdbCOMU_TOWNChange();
    void cjdbBasic_VILLChange();
    void btnBasic_ComuCopyClick();
    void cbxBIRTH_TYPEExit(QComboBox* era, TJDBEdit* year);
    void cedtBasic_BIRTHExit();
    void cedtBasic_SPOUS_IDNExit();
    void jdbcFLG_LAW_SEPARATEClick();
    void jdbcFLG_YN_SEPARATEClick();
    void rbMarriedLastYRClick();
    void rbMarriedThisYRClick();
    void cbUpdateClick();
    void btLawInfoClick();
    void mpnlBasicAfterResetData();
    void mpnlBasicBeforeUpdate();
    void mpnlBasicActionSuccess(TJDBKernel* sender, TJDBStateType state);
    void mpnlBasicCheckAllData(std::string& errorMsg, bool& hasError);

    // ---- components ----
    QLineEdit *teNM = nullptr, *teSpousNM = nullptr, *teADDR = nullptr, *teCOMU_ADDR = nullptr;
    TJDBEdit *cedtBasic_TAX_PAYER = nullptr, *cedtBasic_IDN = nullptr, *cedtBasic_BIRTH = nullptr,
             *cedtBasic_SPOUS = nullptr, *cedtBasic_SPOUS_IDN = nullptr, *cedtBasic_SPOUS_BIRTH = nullptr,
             *cedtBasic_LIN = nullptr, *cedtBasic_ADDR = nullptr, *cedtBasic_COMU_LIN = nullptr,
             *cedtBasic_COMU_ADDR = nullptr, *cedtBasic_TEL_D1 = nullptr, *cedtBasic_TEL_D2 = nullptr,
             *cedtBasic_TEL_D3 = nullptr, *cedtBasic_TEL_N1 = nullptr, *cedtBasic_EMAIL = nullptr,
             *cedtUpdateDate_M = nullptr, *cedtUpdateDate_D = nullptr;
    QComboBox *cbxBIRTH_TYPE = nullptr, *cbxSPOUS_BIRTH_TYPE = nullptr;
    TJDBCodeComboBox *cjdbBasic_HSN = nullptr, *cjdbBasic_TOWN = nullptr, *cjdbBasic_VILL = nullptr,
                     *cjdbBasic_COMU_HSN = nullptr, *cjdbBasic_COMU_TOWN = nullptr,
                     *cjdbBasic_COMU_VILL = nullptr;
    TJDBRadioButton *crdoBasic_RENT = nullptr, *crdoBasic_RENT1 = nullptr;
    TJDBCheckBox *jdbcFLG_LAW_SEPARATE = nullptr, *jdbcFLG_YN_SEPARATE = nullptr;
    QRadioButton *rbMarriedLastYR = nullptr, *rbMarriedThisYR = nullptr;
    QCheckBox* cbUpdate = nullptr;
    TJDBDateEdit* edtUpdateDate = nullptr;
    QFrame* plUpdateDate = nullptr;
    TGradBtn *btBasicIDNInfo = nullptr, *btLawInfo = nullptr, *btnBasic_ComuCopy = nullptr;
    QLabel *labOrg = nullptr, *labAddrLock = nullptr, *labUpdateDate = nullptr, *momoMsg1 = nullptr,
           *momoMsg2 = nullptr, *momoMsg3 = nullptr, *Label109 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(QWidget* panel);
    void BuildPayer(QWidget* panel);
    void BuildSpouse(QWidget* panel);
    void BuildAddresses(QWidget* panel);
    void BuildContacts(QWidget* panel);
    void BindHandlers();
    void BindChecks();
    TJDBEdit* BoundEditOf(QLineEdit* edit) const;
    void ShowTaxOffice(const std::string& county, const std::string& town, const std::string& village,
                       bool withAtm);
    void SetSpouseInputsEnabled(bool enabled);
    void ShowMarriageNote(bool registeredThisYear);
    void RemoveSpouse();
    std::string NameCode(QLineEdit* edit) const;

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    TJDBMemoryParsingPanel* panel_;
    // The four Unicode edits and their Big5 edits.
    std::map<QLineEdit*, std::unique_ptr<TUnicodeEditLink>> links_;
};

// Builds the page into the main window and plugs in its steps.
void InstallBasicPage(TfrmZVRMain& form);
