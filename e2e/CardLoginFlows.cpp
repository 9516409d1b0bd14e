// The flows of the own download after a card or certificate login:
//   download-citizen-card    the citizen card (a SoftHSM2 token in the
//                            flow's reader) read at the login, its PIN
//                            (ZVR_E2E_CARD_PIN) typed in the program's PIN
//                            dialog, the holder's ID typed, the terms agreed;
//                            the download signed by the card, its items all
//                            chosen, the return computed
//   card-removed-signing     the same login, the card pulled from the reader
//                            as the PIN dialog asks: the card's message, the
//                            PIN asked again, typed with the card back in;
//                            the card pulled again as the download signs: the
//                            card's message, the PIN asked again and given
//                            up, the download's failure told; back at the
//                            action page the card goes in again and the
//                            download goes through
//   download-financial-cert  the financial certificate of the user's store,
//                            its issuer (ZVR_E2E_CERT_ISSUER) chosen among
//                            the online-trading ones, the holder's name and
//                            ID typed, its PIN (ZVR_E2E_CERT_PIN) typed in
//                            the signing module's own dialog at each
//                            signature; the same download
#include "e2e/E2ECardReader.h"
#include "e2e/E2ESteps.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QComboBox>

namespace {

// The card's PIN typed in the program's PIN dialog.
void TypePIN(TSteps& steps, const std::string& what) {
    Add(steps, what, ModalNamed(QStringLiteral("fmInputPIN")), [](QWidget& dialog) {
        TypeOver(dialog, QStringLiteral("edPIN"), Env("ZVR_E2E_CARD_PIN"));
        ClickOn(dialog, QStringLiteral("btConfirm"));
    });
}

// The card pulled from the reader while the PIN dialog asks: the PIN typed
// signs without the card, which says so; the PIN asked again is typed with
// the card back in.
void PINWithTheCardPulledOut(TSteps& steps) {
    Add(steps, "the card's PIN at the login, the card pulled out", ModalNamed(QStringLiteral("fmInputPIN")),
        [](QWidget& dialog) {
            SetCardInReader(false);
            TypeOver(dialog, QStringLiteral("edPIN"), Env("ZVR_E2E_CARD_PIN"));
            ClickOn(dialog, QStringLiteral("btConfirm"));
        });
    Expect(steps, QStringLiteral("[8010000C]讀卡機內沒有憑證IC卡"));
    Add(steps, "the PIN asked again, the card back in", ModalNamed(QStringLiteral("fmInputPIN")),
        [](QWidget& dialog) {
            SetCardInReader(true);
            TypeOver(dialog, QStringLiteral("edPIN"), Env("ZVR_E2E_CARD_PIN"));
            ClickOn(dialog, QStringLiteral("btConfirm"));
        });
}

// The citizen card's login: the card read, its PIN proved, the holder's ID
// typed, the terms agreed; at the action page.
void CitizenCardLogin(TSteps& steps, bool pulledAtThePIN = false) {
    ToStartUp(steps, false);
    ToLoginMethods(steps);
    Add(steps, "start-up: citizen card", StartUpAt("GradBtn4"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn4")); });
    Answer(steps, QStringLiteral("申報期間已於106年6月1日截止"), QStringLiteral("OK"));
    Answer(steps, QStringLiteral("請確定已插入申報人本人的憑證IC卡"), QStringLiteral("OK"));
    Answer(steps, QStringLiteral("建議使用WIN XP SP3以上版本"), QStringLiteral("OK"));
    if (pulledAtThePIN)
        PINWithTheCardPulledOut(steps);
    else
        TypePIN(steps, "the card's PIN at the login");
    Answer(steps, QStringLiteral("憑證持有人：C=TW, CN=") + Env("ZVR_E2E_NAME"), QStringLiteral("OK"));
    Enter(steps, "edPassword", Env("ZVR_E2E_IDN"));
    Add(steps, "terms of use, agreed", ModalNamed(QStringLiteral("frmStartDoc")),
        [](QWidget& terms) { ClickOn(terms, QStringLiteral("btnOk")); });
}

// The certificate's PIN typed in the signing module's own dialog: the
// e-tax module's or the CA module's.
void TypeCertificatePIN(TSteps& steps, const std::string& what) {
    Add(steps, what,
        [] {
            QWidget* dialog = ModalNamed(QStringLiteral("frmAskPin"))();
            return dialog ? dialog : ModalNamed(QStringLiteral("frmTaxPassword"))();
        },
        [](QWidget& dialog) {
            const bool eTax = dialog.objectName() == QLatin1String("frmAskPin");
            TypeOver(dialog, eTax ? QStringLiteral("edtPin") : QStringLiteral("edtPassword"), Env("ZVR_E2E_CERT_PIN"));
            ClickOn(dialog, QStringLiteral("btnOK"));
        });
}

void PressDownload(TSteps& steps, const std::string& what) {
    PressOnActionPage(steps, "btnDownLoad", what);
}

} // namespace

TSteps DownloadByCitizenCard() {
    TSteps steps;
    CitizenCardLogin(steps);
    PressDownload(steps, "2. download");
    TakeTheOwnDownloadIn(steps);
    return steps;
}

TSteps CardRemovedWhileSigning() {
    TSteps steps;
    CitizenCardLogin(steps, true);
    // The card leaves the reader as the download begins to sign with the
    // login's PIN.
    Add(steps, "start-up: 2. download, the card pulled out", ActionPageBack(), [](QWidget& form) {
        SetCardInReader(false);
        ClickOn(form, QStringLiteral("btnDownLoad"));
    });
    // The empty reader in the program's words, with the reader layer's code.
    Expect(steps, QStringLiteral("[8010000C]讀卡機內沒有憑證IC卡"));
    Add(steps, "the PIN asked again, given up", ModalNamed(QStringLiteral("fmInputPIN")),
        [](QWidget& dialog) { ClickOn(dialog, QStringLiteral("btCancel")); });
    Expect(steps, QStringLiteral("下載失敗:憑證簽章失敗"));
    Add(steps, "start-up: 2. download, the card back in", ActionPageBack(), [](QWidget& form) {
        SetCardInReader(true);
        ClickOn(form, QStringLiteral("btnDownLoad"));
    });
    TakeTheOwnDownloadIn(steps);
    return steps;
}

TSteps DownloadByFinancialCert() {
    TSteps steps;
    ToStartUp(steps, false);
    ToLoginMethods(steps);
    Add(steps, "start-up: financial certificate", StartUpAt("GradBtn5"),
        [](QWidget& form) { ClickOn(form, QStringLiteral("GradBtn5")); });
    Answer(steps, QStringLiteral("申報期間已於106年6月1日截止"), QStringLiteral("OK"));
    Add(steps, "start-up: the certificate's issuer", StartUpAt("cbCA2"), [](QWidget& form) {
        auto* issuers = qobject_cast<QComboBox*>(Control(form, QStringLiteral("cbCA2")));
        const int item = issuers ? issuers->findText(Env("ZVR_E2E_CERT_ISSUER"), Qt::MatchContains) : -1;
        if (item < 0)
            Driver().Fail("no issuer " + Env("ZVR_E2E_CERT_ISSUER").toStdString());
        issuers->setCurrentIndex(item);
        ClickOn(form, QStringLiteral("btnOk"));
    });
    Enter(steps, "edNM", Env("ZVR_E2E_NAME"));
    Enter(steps, "edPassword", Env("ZVR_E2E_IDN"));
    TypeCertificatePIN(steps, "the certificate's PIN at the login");
    Add(steps, "terms of use, agreed", ModalNamed(QStringLiteral("frmStartDoc")),
        [](QWidget& terms) { ClickOn(terms, QStringLiteral("btnOk")); });
    PressDownload(steps, "2. download");
    TypeCertificatePIN(steps, "the certificate's PIN at the download");
    TakeTheOwnDownloadIn(steps);
    return steps;
}
