/*
 * Runs the identity steps of a dependant's download: it proves the person by card, certificate,
 * health card or query code and leaves the outcome in shared login state such as
 * DepDownloadMethod, DepCertIssuerIndex and DepPIN. The decisions come from the rules in
 * DownldDepRules, while the functions here drive the card and certificate modules and show the
 * messages. A failed card proof or health card read sets the method back to dmChoosing, so the
 * caller has to have a method chosen again. The remaining functions build, fill and read the
 * controls for these steps.
 */
#include "exchange/widgets/DepIdentitySteps.h"

#include "exchange/ServerAddresses.h"
#include "helpers/Big5Text.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "identity/CertIssuers.h"
#include "identity/P7Interface.h"
#include "identity/PelcaInterFace.h"
#include "identity/StartUpLoginRules.h"
#include "identity/TAXNHICCLib.h"
#include "identity/TAXWLKOVEXCOM.h"
#include "identity/TAXWLKSECURITYCLIENTLib.h"
#include "helpers/Cp950.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/Placement.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QString>

namespace {

std::string Trimmed(std::string_view text) { return std::string(TrimSpaces(text)); }

} // namespace

bool DepCardProof() {
    try {
        // Only a wrong PIN (E0108) goes round again, and that reads the certificate anew before
        // asking. Success and every other error code leave the loop.
        for (;;) {
            SecClientReadCert();
            DepntCardHolderID = SecClientGetHolderID();
            // The PIN is asked only after the certificate and holder ID were read without error. A
            // refused signature shows up in CardResultCode, which the next test looks at.
            if (CardResultCode == 0)
                SecClientSignTextAskPIN("Nomira", 0);
            // An empty holder ID counts as a failure even with result code 0, since
            // CardHolderMatches later compares against it.
            if (!Trimmed(DepntCardHolderID).empty() && CardResultCode == 0)
                break;
            // Code and text are fetched before the certificate is released, so that they still
            // describe the failed step.
            const std::string code = SecClientErrorCodeHex();
            const std::string text = SecClientErrorText(0);
            if (code == "E0108") {
                ShowMsgInfo(text + "，錯誤３次以上，IC卡將被鎖死");
                continue;
            }
            SecClientReleaseCert();
            ShowMsgInfo(code == "E0321" || code == "E0121" ? std::string("Error_Startup_CertFormat_E0321") : text);
            DepDownloadMethod = dmChoosing;
            return false;
        }
    } catch (const std::exception& error) {
        SecClientReleaseCert();
        AppendActionLog(error.what());
        ShowMsgInfo("憑證連線錯誤");
        DepDownloadMethod = dmChoosing;
        return false;
    }
    // The PIN just entered is copied from CardPIN for the dependant's request before the
    // certificate is released.
    DepPIN = TSecretText(CardPIN.View());
    SecClientReleaseCert();
    return true;
}

bool DepProbeCertificate(const std::string& idn, bool reDownload) {
    // The code is worked out again on each call because an earlier probe may have moved the index
    // to another issuer. An index without a code of its own keeps the previous code.
    DepCertIssuerCode = DepIssuerCodeOf(DepCertIssuerIndex, DepCertIssuerCode);
    uint32_t result = 0;
    try {
        // The module is created just before its probe, and only the one that the index range
        // selects.
        switch (DepProbeModuleOf(DepCertIssuerIndex)) {
        case TDepProbeModule::CertAuthority:
            PelcaCreate();
            result = PelcaProbeCertificate(DepCertIssuerCode, idn);
            break;
        case TDepProbeModule::P7Client:
            P7Create();
            result = P7ProbeCertificate(DepCertIssuerCode, idn);
            break;
        case TDepProbeModule::ETax:
            OvexCreate();
            result = OvexProbeCertificate(DepCertIssuerCode, idn, "");
            break;
        }
    } catch (const EAbort&) {
        return false; // the missing component was reported
    }
    // A fall-back only moves the index and gives found = false; nothing is probed again here. For
    // example, result 3017 at index 10 leaves index 101, so a further call would go to the ETax
    // module.
    const TDepProbeOutcome outcome = AfterDepProbe(DepCertIssuerIndex, result, reDownload);
    DepCertIssuerIndex = outcome.index;
    if (outcome.message == TDepProbeOutcome::CertAuthorityText)
        ShowMsgInfo(PelcaGetErrorMsg());
    else if (outcome.message == TDepProbeOutcome::ETaxText) {
        // When the fall-back has just moved from the certificate authority to ETax, this pass has
        // not created the ETax module yet, though its error text is wanted next.
        if (reDownload && DepProbeModuleOf(DepCertIssuerIndex) == TDepProbeModule::ETax)
            OvexCreate();
        ShowMsgInfo(OvexGetErrorMsg());
    }
    return outcome.found;
}

bool DepReadHealthCard(const std::function<void(const std::string& url)>& openLink) {
    // Answering "否" only opens the service page, if a handler was given; the card is read after
    // either answer.
    if (ShowMsgButtons("Hint_Startup_NHICC", {}, clNavy, ButtonSet({mbYes, mbNo}), {"是", "否"}) == mrNo &&
        openLink)
        openLink(ServerAddresses.HealthCardService + "/cloudic/system/Login.aspx");
    ShowMsgInfo("請確定已插入下載人本人的健保IC卡.");
    std::string basicData;
    try {
        HealthCardCreate(true);
        basicData = HealthCardGetBasicData();
        // A result code reports a card error with its own text, while a thrown exception is taken
        // as a connection error. Both paths release the card.
        if (HealthCardResultCode != 0) {
            ShowMsgError(HealthCardErrorText());
            HealthCardRelease();
            DepDownloadMethod = dmChoosing;
            return false;
        }
    } catch (const std::exception&) {
        ShowMsgInfo("健保卡連線錯誤");
        HealthCardRelease();
        DepDownloadMethod = dmChoosing;
        return false;
    }
    DepHealthCardIDN = Trimmed(HealthCardIDOf(basicData));
    return true;
}

void FillIssuerBox(QComboBox* box, int combo) {
    // The prompt takes position 0, so a combo's issuers count from 1, as DepIssuerIndexOf expects.
    // The order of CertIssuers() therefore decides which position means which issuer.
    QStringList items{QStringLiteral("請選擇")};
    for (const TCertIssuer& issuer : CertIssuers())
        if (issuer.combo == combo)
            items << QString::fromUtf8(issuer.text);
    box->addItems(items);
}

void ClearOtherIssuers(QComboBox* chosen, std::initializer_list<QComboBox*> boxes) {
    // Going back to the prompt, or having no choice, must not clear a choice made in another list.
    if (chosen->currentIndex() <= 0)
        return;
    for (QComboBox* box : boxes)
        if (box != chosen) {
            // Without the blocker, resetting a list would run its change handler in the middle of
            // this one.
            const QSignalBlocker blocker(box);
            box->setCurrentIndex(0);
        }
}

int ChosenIssuerIndex(QComboBox* ca1, QComboBox* ca2, QComboBox* ca3) {
    return DepIssuerIndexOf(ca1->currentIndex(), ca2->currentIndex(), ca3->currentIndex());
}

void RenewCertAuthority() {
    // The old module is released first so that the next request starts with a new one. If creation
    // fails, this is only logged and the dialog carries on.
    PelcaRelease();
    try {
        PelcaCreate();
    } catch (const std::exception& error) {
        AppendActionLog(error.what());
    }
}

TJDBEdit* DepUpperEdit(QWidget* parent, const char* name, const QRect& geometry, int length, int tab) {
    auto* edit = Place<TJDBEdit>(parent, name, geometry, {.tab = tab});
    edit->SetValidTextType({ceftUpperCase, ceftNumber});
    edit->SetUseBig5Type(cubNo);
    edit->SetMaxLength(length);
    return edit;
}

bool CheckQueryCodeEntry(const TQueryCodeEntry& entry) {
    const std::string error = QueryCodeEntryError(entry);
    if (error.empty())
        return true;
    ShowMsgError(error);
    return false;
}

// Expects an entry that CheckQueryCodeEntry has accepted, because nothing is checked again here.
// The year type at position 1 means a birth before the Republic, kept with a leading "-".
void KeepQueryCodeEntry(const TQueryCodeEntry& entry, const QString& personText, const std::string& name) {
    DepHouseholdNo = Trimmed(entry.householdNo);
    DepQueryBirth = DepQueryBirthOf(entry.yearType == 1, Trimmed(entry.birth));
    DepQueryCode1 = Trimmed(entry.code1);
    DepQueryCode2 = Trimmed(entry.code2);
    QString shown = personText;
    // The question marks are replaced in the copy before the conversion to Big5, so DepQueryName
    // carries "□" in their place.
    DepQueryName = Cp950ToUtf8(Utf16ToBig5Boxed(shown.replace(QLatin1Char('?'), QStringLiteral("□")).toStdU16String()));
    DepPersonName = Cp950ToUtf8(name);
}

QGroupBox* BuildIssuerBox(QWidget* parent, const QRect& geometry, int tab, int rowHeight, QComboBox* lists[3]) {
    auto* box = Place<QGroupBox>(parent, "gbCert", geometry, {.caption = QStringLiteral("電子報稅金融憑證"), .tab = tab});
    const char* captions[] = {"網路銀行憑證", "網路下單憑證", "網路保險憑證"};
    for (int i = 0; i < 3; ++i) {
        const int y = 36 + i * rowHeight;
        Place<QLabel>(box, ("labCA" + std::to_string(i + 1)).c_str(), {20, y, 140, 28},
                      {.caption = QString::fromUtf8(captions[i])});
        // The list at array position i shows the issuers of combo i + 1, the numbering that
        // FillIssuerBox filters by.
        lists[i] = Place<QComboBox>(box, ("cbCA" + std::to_string(i + 1)).c_str(), {170, y, 300, 28}, {.tab = i});
        FillIssuerBox(lists[i], i + 1);
    }
    return box;
}

void FillPersonCodes(TJDBCodeComboBox* combo, const std::vector<TDepPerson>& persons) {
    QStringList codes, names;
    for (const TDepPerson& person : persons) {
        codes << QString::fromStdString(Cp950ToUtf8(person.idn));
        names << QString::fromStdString(Cp950ToUtf8(person.name));
    }
    combo->SetCodeIDList(codes);
    combo->SetCodeNameList(names);
}

void FillPersonTexts(QComboBox* combo, const std::vector<TDepPerson>& persons) {
    // The position has to be read before clear() drops it. Position 4 stays if five or more
    // persons remain; with fewer, nothing is selected.
    const int index = combo->currentIndex();
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const TDepPerson& person : persons)
        combo->addItem(QString::fromStdU16String(person.shown));
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

bool CardHolderMatches(const std::string& idn) {
    // The card gives only part of the ID: for "A123456789" the four characters from offset 6 are
    // "6789". The length test keeps substr within the text, and a shorter ID is refused.
    if (idn.size() >= 10 && idn.substr(6, 4) == Trimmed(DepntCardHolderID))
        return true;
    ShowMsgError("輸入之身分證統一編號與憑證中資料不符，請重新輸入");
    return false;
}

bool CheckHouseholdPerson(TdmZVRMain& dm, int method, const std::string& idn) {
    // The other methods, such as the query code, pass without a look at the household.
    if ((method != dmCitizenCard && method != dmFinancialCert && method != dmHealthCard) ||
        IsHouseholdPerson(dm, idn))
        return true;
    ShowMsgInfo(method == dmHealthCard
                    ? "健保IC卡本人資料尚未加入配偶或扶養親屬內，請先輸入此人資料，再進行所得下載"
                    : "憑證本人資料尚未加入配偶或扶養親屬內，請先輸入此人資料，再進行所得下載");
    return false;
}

TQueryCodeEntry ReadQueryCodeEntry(bool personChosen, TJDBEdit* household, QComboBox* yearType, TJDBEdit* birth,
                                   TJDBEdit* code1, TJDBEdit* code2) {
    TQueryCodeEntry entry;
    entry.personChosen = personChosen;
    entry.householdNo = household->text().toStdString();
    // With nothing chosen this is -1, which QueryCodeEntryError refuses as a missing year type.
    entry.yearType = yearType->currentIndex();
    entry.birth = birth->text().toStdString();
    entry.code1 = code1->text().toStdString();
    entry.code2 = code2->text().toStdString();
    return entry;
}

void MoveToSecondHalf(TJDBEdit* code1, TJDBEdit* code2) {
    // The focus test keeps the cursor where it is when the first half is filled by code and not by
    // typing.
    if (code1->text().size() == 5 && code1->hasFocus())
        code2->setFocus();
}
