#pragma once
// TfrmServey: how satisfied the user is with the download service, asked
// once per return; the answer goes into mpSurvey.
#include <QDialog>

#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class TGradBtn;

class TfrmServey : public QDialog {
    Q_OBJECT

public:
    explicit TfrmServey(QWidget* parent = nullptr);

    void FormShow();
    void GradBtn1Click();

    QGroupBox* rgServey;
    QButtonGroup* rgServeyItems; // ids 0 to 4
    QLabel* labOpinion;
    QPlainTextEdit* memOpinion;
    QGroupBox* rgNHICC;
    QButtonGroup* rgNHICCItems; // ids 0 to 2
    TGradBtn* GradBtn1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void LimitOpinion();

    bool shown_ = false;
};

// Shows the survey when the return holds no answer yet; the inputs stay in
// SurveyMode, SurveyImportMark and SurveyForDependants while it is shown.
// The issuer index of a spouse/dependants download by certificate is
// given by its caller; otherwise the login's CertIssuerIndex counts.
void ShowServey(int mode, const std::string& importMark, bool forDependants, int dependantsIssuerIndex = 0);
