#pragma once
// TfrmSelectCert: the choice of one certificate of the "MY" store among
// those the key-usage filter offers. Each row shows the subject's common
// name, the issuer's and the end of validity; OK (or a double click) takes
// the selected certificate, Cancel or closing the window takes none.
#include <QDialog>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QTreeWidget;
class QPushButton;

// The texts of a certificate's row: subject CN, issuer CN, "yyyy/mm/dd" of
// its end of validity; a certificate that does not parse gives empty texts.
struct TCertRow {
    std::string subject, issuer, validTo;
};
TCertRow CertificateRow(const std::string& certificateDer);

class TfrmSelectCert : public QDialog {
    Q_OBJECT

public:
    TfrmSelectCert(const std::vector<std::string>& certificates, const std::string& title, QWidget* parent = nullptr);

    // Shows the dialog modally; the chosen certificate's index, nullopt on Cancel.
    std::optional<size_t> Execute();

    void btnOKClick();
    void btnCancelClick();

    QLabel* lblPrompt;
    QTreeWidget* lvCerts;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    std::optional<size_t> chosen_;
};
