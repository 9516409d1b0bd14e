#pragma once
// The identity proofs that the family download dialog and the re-download
// dialog share: the citizen card proof, the certificate probe by issuer
// index with its fall-backs, and the health card read, each showing its own
// messages; and the issuer lists of the certificate box.
#include "exchange/widgets/DownldDepRules.h"

#include <functional>
#include <vector>
#include <string>

class QComboBox;
class QGroupBox;
class TdmZVRMain;
class TJDBCodeComboBox;
class QString;
class QRect;
class QWidget;
class TJDBEdit;

// Reads the card's certificate and signs a test text with the PIN asked:
// DepntCardHolderID the holder ID, DepPIN the PIN on success. "E0108" shows
// its text and asks again; any other failure shows its text, sets
// DepDownloadMethod to choosing and gives false.
bool DepCardProof();

// Probes the person's certificate (ID in CP950) with the module of
// DepCertIssuerIndex and DepCertIssuerCode, then moves the index as
// AfterDepProbe says and shows the module's text it names. True when found.
bool DepProbeCertificate(const std::string& idn, bool reDownload);

// Asks whether the card is registered (the registration page on "否"),
// reads the health card and sets DepHealthCardIDN. A card error shows its
// text, a failing card server "健保卡連線錯誤"; both set DepDownloadMethod to
// choosing and give false.
bool DepReadHealthCard(const std::function<void(const std::string& url)>& openLink);

// The items of an issuer list: "請選擇" and its issuers.
void FillIssuerBox(QComboBox* box, int combo);
// A choice after "請選擇" in one list puts the others back to "請選擇".
void ClearOtherIssuers(QComboBox* chosen, std::initializer_list<QComboBox*> boxes);
// The issuer index of the three lists.
int ChosenIssuerIndex(QComboBox* ca1, QComboBox* ca2, QComboBox* ca3);

// The certificate module is made anew after a family request by
// certificate; a failure to make it is logged.
void RenewCertAuthority();

// An editor of upper-case letters and digits of the query-code entries.
TJDBEdit* DepUpperEdit(QWidget* parent, const char* name, const QRect& geometry, int length, int tab);

// Checks the query-code entry in order and shows the first failure's
// message; false then.
bool CheckQueryCodeEntry(const TQueryCodeEntry& entry);
// Keeps a checked entry for the request: DepHouseholdNo, DepQueryBirth,
// the code halves, DepQueryName (the person's text, "?" as "□") and
// DepPersonName (UTF-8; the name given in CP950).
void KeepQueryCodeEntry(const TQueryCodeEntry& entry, const QString& personText, const std::string& name);

// The issuer box "電子報稅金融憑證" with its three labelled lists; a choice in
// one list puts the others back to "請選擇".
QGroupBox* BuildIssuerBox(QWidget* parent, const QRect& geometry, int tab, int rowHeight, QComboBox* lists[3]);

// The persons as the code combo's codes (IDs) and names (NM).
void FillPersonCodes(TJDBCodeComboBox* combo, const std::vector<TDepPerson>& persons);
// The persons' "ID name" texts in the Unicode list, the chosen position kept
// when it still exists (none otherwise); no change handler runs.
void FillPersonTexts(QComboBox* combo, const std::vector<TDepPerson>& persons);

// Characters 7 to 10 of the person's ID must be the card's holder ID;
// otherwise the error is shown and false given.
bool CardHolderMatches(const std::string& idn);
// The card, certificate and health-card methods need a person of the
// household; otherwise the method's message and false.
bool CheckHouseholdPerson(TdmZVRMain& dm, int method, const std::string& idn);

// The query-code entry as its editors hold it.
TQueryCodeEntry ReadQueryCodeEntry(bool personChosen, TJDBEdit* household, QComboBox* yearType, TJDBEdit* birth,
                                   TJDBEdit* code1, TJDBEdit* code2);
// The focus moves to the second half once the first holds five characters.
void MoveToSecondHalf(TJDBEdit* code1, TJDBEdit* code2);
