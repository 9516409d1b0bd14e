#pragma once
// TfrmCertImport: the certificates an import would add and the store each
// goes to; nothing is added unless the user presses 匯入 (Import).
#include "modules/ovexcom/OvexPrompts.h"

#include <QDialog>

#include <vector>

class QLabel;
class QPushButton;
class QTreeWidget;

class TfrmCertImport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmCertImport(const std::vector<TImportItem>& items, QWidget* parent = nullptr);

    bool Execute();

    void btnImportClick();
    void btnCancelClick();

    QLabel* lblPrompt;
    QTreeWidget* lvCerts;
    QPushButton* btnImport;
    QPushButton* btnCancel;

private:
    void BuildForm();
    void ShowItems(const std::vector<TImportItem>& items);
};

// The common name of a subject text ("CN=..." line), else its first line.
QString CommonNameOf(const std::string& subjectText);
