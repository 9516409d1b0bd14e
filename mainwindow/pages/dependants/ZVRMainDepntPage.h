#pragma once
// The dependants page pgPage1 of the main window: the grid of all
// dependants of mpDepnt (panel mpnlDepnt), the editors of the current one
// and the append, update and delete buttons. The page keeps the rules that
// make a relative claimable and carries a changed or deleted dependant's
// ID into the person's other records.
#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/JDBKernel.h"

#include <QObject>

#include <memory>
#include <string>

class QComboBox;
class QLineEdit;
class TGradBtn;
class TJDBBitBtn;
class TJDBCheckBox;
class TJDBCodeComboBox;
class TJDBEdit;
class TJDBGrid;
class TUnicodeEditLink;

class TZVRMainDepntPage : public QObject, public IZVRMainPage {
public:
    explicit TZVRMainDepntPage(TfrmZVRMain& form);
    ~TZVRMainDepntPage() override;

    void FillLists() override { FillDepntTitleList(); }
    void Enter() override { ClearDepntEditors(); }
    void Focus(bool accessible) override;

    void FillDepntTitleList();
    void ClearDepntEditors();

    // ---- handlers ----
    void cbxYR_TYPEExit();
    void cedtDepnt_IDNExit();
    void cedtDepnt_YR_TitleChange();
    void cjdbDepnt_TITLEClick();
    void cjdbDepnt_TITLEChange();
    void mpnlDepntCheckAllData(std::string& errorMsg, bool& hasError);
    void mpnlDepntBeforeAppend(bool& allowAction);
    void mpnlDepntAfterAppend();
    void mpnlDepntBeforeUpdate(bool& allowAction);
    void mpnlDepntAfterUpdate();
    void mpnlDepntBeforeDelete(bool& allowAction);
    void mpnlDepntAfterDelete();
    void jdbgDepntClick(int row);

    // ---- components ----
    TJDBGrid* jdbgDepnt = nullptr;
    TJDBEdit *cedtDepnt_NM = nullptr, *cedtDepnt_IDN = nullptr, *cedtDepnt_YR = nullptr,
             *cedtDepnt_EDU = nullptr;
    QLineEdit* teDEPNT_NM = nullptr;
    TJDBCodeComboBox* cjdbDepnt_TITLE = nullptr;
    QComboBox* cbxYR_TYPE = nullptr;
    TJDBCheckBox *cckbDepnt_SCHL = nullptr, *cckbDepnt_RESD = nullptr, *cckbDepnt_NOML = nullptr;
    TJDBBitBtn *btnDepntAppend = nullptr, *btnDepntUpdate = nullptr, *btnDepntDelete = nullptr;
    TGradBtn* btDepIDNInfo = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build(QWidget* panel);
    void BuildGrid(QWidget* panel);
    void BuildEditors(QWidget* panel);
    void BindHandlers();
    void BindPanel();
    int Age() const;
    // The two name checks, each failure in its own box; false when refused.
    bool NameChecksPass();

    TfrmZVRMain& form_;
    TdmZVRMain& dm_;
    TJDBMemoryParsingPanel* panel_;
    std::unique_ptr<TUnicodeEditLink> nameLink_;
};

// Builds the page into the main window and plugs in its steps.
void InstallDepntPage(TfrmZVRMain& form);
