/*
 * Turns DER certificates into rows of subject, issuer and expiry date, and returns the index of
 * the row picked. CertificateRow parses one certificate and uses CommonName and DateText for its
 * texts. The constructor adds the rows in the order given, and btnOKClick relies on that order
 * when it stores a row number in chosen_ for Execute.
 */
#include "modules/securityclient/widgets/SelectCertForm.h"

#include "helpers/OpenSSLHandles.h"
#include "recordmodel/widgets/Placement.h"
#include "recordmodel/fonts/ProgramFont.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <openssl/x509.h>

#include <cstdio>

namespace {

std::string CommonName(const X509_NAME* name) {
    // Starting at -1 searches from the beginning, so a name with several common names gives the
    // first. A negative result means there is none.
    const int at = X509_NAME_get_index_by_NID(name, NID_commonName, -1);
    if (at < 0)
        return {};
    unsigned char* utf8 = nullptr;
    const int size = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
    if (size < 0)
        return {};
    // The length is passed explicitly, and the buffer OpenSSL allocated must be freed here once
    // copied.
    std::string text(reinterpret_cast<char*>(utf8), static_cast<size_t>(size));
    OPENSSL_free(utf8);
    return text;
}

std::string DateText(const ASN1_TIME* time) {
    struct tm t {};
    if (ASN1_TIME_to_tm(time, &t) != 1)
        return {};
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0: 130, 0 and 9 print as "2030/01/09". The date is
    // the UTC one, with no time-zone conversion.
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return text;
}

} // namespace

TCertRow CertificateRow(const std::string& certificateDer) {
    // d2i_X509 advances the pointer it is given, hence the separate variable. The names and the
    // time read below belong to the certificate and are not freed on their own.
    const auto* p = reinterpret_cast<const unsigned char*>(certificateDer.data());
    X509Ptr certificate(d2i_X509(nullptr, &p, static_cast<long>(certificateDer.size())));
    if (!certificate)
        return {};
    return {CommonName(X509_get_subject_name(certificate.get())), CommonName(X509_get_issuer_name(certificate.get())),
            DateText(X509_get0_notAfter(certificate.get()))};
}

TfrmSelectCert::TfrmSelectCert(const std::vector<std::string>& certificates, const std::string& title, QWidget* parent)
    : QDialog(parent) {
    PlaceForm(*this, {"frmSelectCert", QString::fromStdString(title), QSize(480, 260), ProgramFontPixels("新細明體", 13)});
    lblPrompt = Place<QLabel>(this, "lblPrompt", QRect(12, 10, 456, 20),
                              {.caption = QStringLiteral("請選擇要使用的憑證：")});
    lvCerts = Place<QTreeWidget>(this, "lvCerts", QRect(12, 36, 456, 168), {.tab = 0});
    btnOK = Place<QPushButton>(this, "btnOK", QRect(308, 218, 76, 28), {.caption = QStringLiteral("確定"), .tab = 1});
    btnCancel = Place<QPushButton>(this, "btnCancel", QRect(392, 218, 76, 28),
                                   {.caption = QStringLiteral("取消"), .tab = 2});
    btnOK->setDefault(true);
    lvCerts->setRootIsDecorated(false);
    lvCerts->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lvCerts->setHeaderLabels({QStringLiteral("發給"), QStringLiteral("發行者"), QStringLiteral("到期日")});
    lvCerts->header()->resizeSection(0, 180);
    lvCerts->header()->resizeSection(1, 160);
    // Unparsable certificates still get a row, with empty texts. Skipping one, or sorting the
    // tree, would break the match between row number and index in `certificates`.
    for (const std::string& certificate : certificates) {
        const TCertRow row = CertificateRow(certificate);
        lvCerts->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(row.subject),
                                                      QString::fromStdString(row.issuer),
                                                      QString::fromStdString(row.validTo)}));
    }
    if (lvCerts->topLevelItemCount() > 0)
        lvCerts->setCurrentItem(lvCerts->topLevelItem(0));
    btnOK->setEnabled(lvCerts->topLevelItemCount() > 0);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectCert::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectCert::btnCancelClick);
    connect(lvCerts, &QTreeWidget::itemDoubleClicked, this, &TfrmSelectCert::btnOKClick);
}

std::optional<size_t> TfrmSelectCert::Execute() {
    chosen_.reset();
    exec();
    return chosen_;
}

void TfrmSelectCert::btnOKClick() {
    // With no current item the index is -1 and the dialog stays open.
    const int row = lvCerts->indexOfTopLevelItem(lvCerts->currentItem());
    if (row >= 0) {
        chosen_ = static_cast<size_t>(row);
        accept();
    }
}

void TfrmSelectCert::btnCancelClick() {
    chosen_.reset();
    reject();
}
