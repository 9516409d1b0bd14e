#pragma once
// The steps the flows share: the start notices, the start-up dialog, the main
// window's pages, saving on leaving and opening a saved return. Each flow
// script (E2EFlows.cpp, FirstStartFlow.cpp, ...) builds its list of steps from
// them; both hosts play the same lists.
#include "e2e/E2EDriver.h"

#include <QAbstractButton>

using TSteps = std::vector<TE2EStep>;

// A value the test gives the flow (ZVR_E2E_...).
QString Env(const char* name);

void Add(TSteps& steps, std::string what, std::function<QWidget*()> find, std::function<void(QWidget&)> act);
// A message box that holds `part`, answered with the button `press`.
void Answer(TSteps& steps, const QString& part, const QString& press);
// The start-up dialog at the page where `control` shows.
std::function<QWidget*()> StartUpAt(const char* control);
// In the start-up dialog: types into the edit and presses "下一步"; in the
// accessible version the box that reads out the prompt is answered first.
void Enter(TSteps& steps, const char* edit, const QString& text, const QString& announced = {});
// From the start of the program to the version question.
void ToVersionQuestion(TSteps& steps, bool accessible);
// From the start of the program to the start-up dialog's first screen.
void ToStartUp(TSteps& steps, bool accessible);
// From the start of the program to the click on a button of the action page.
TSteps FromActionPage(bool accessible, const char* button, const std::string& what);
// The login by ID and household number (checked by the server) to a new
// return, the terms agreed: the main window comes next.
TSteps LoginToANewReturn(bool accessible);
// Button 6 opens the flow's return file with that password.
TSteps OpenSavedReturn(const QString& password);

QWidget* MainWindow();
std::vector<QAbstractButton*> PageTabs(QWidget& window);
// The caption of the page shown; empty without one.
std::string PageName(QWidget& window);
// A click on a page's tab: until the page changes, the click is awaited, not
// made again; a box that came meanwhile (which may have refused the change)
// lets the next click be made.
struct TTabClick {
    std::string from; // the page the click was made on
    bool answered = true;
    bool Awaited(const std::string& page) const;
    void Clicked(const std::string& page);
};
// The box answered with its first answer of consent.
void Consent(QWidget& box);
// A message box of the system: its text is the system's own, not empty and
// without raw exception text, and no wait box lies over it.
void CheckMessageBox(QWidget& box);
// A message box that holds `part`, checked, then answered with `press`
// (confirmed by default).
void Expect(TSteps& steps, const QString& part, const QString& press = QStringLiteral("OK"));
// Types the code into the code box of a code combo.
void TypeCode(QWidget& window, const char* combo, const QString& code);
// The basic page's birth year, household register, address and telephone.
void FillBasicPage(TSteps& steps);
// The main window, taking input, at the page of that tab caption.
std::function<QWidget*()> AtPage(const QString& caption);
// The main window, after a second in which no dialog came.
std::function<QWidget*()> QuietMainWindow();
// The text of the main window's edit of that name.
QString EditText(QWidget& window, const char* name);
// The file chooser takes the flow's return file.
void ChooseReturnFile(TSteps& steps);
// The file chooser takes the file the test names in that variable.
void ChooseFile(TSteps& steps, const char* fileVariable, const std::string& what);
// Leaving the main window with "儲存後離開" up to the file chooser, which
// takes the file of that variable.
void LeaveToSave(TSteps& steps, const char* fileVariable, const std::string& what);
// Leaving the main window with "儲存後離開" into the flow's return file,
// protected by `password` (empty: by the taxpayer's ID number).
void SaveOnLeaving(TSteps& steps, const QString& password);
// The leave questions answered with "不儲存直接離開".
void LeaveWithoutSaving(TSteps& steps);

// From the first screen through internet filing and the login by ID number
// and household number to the action page.
void ToActionPage(TSteps& steps);
// The query-code panel once its picture code is drawn.
std::function<QWidget*()> PictureCodeDrawn();
// The query code's first panel: ID number, household number and the
// picture code typed, then sent.
void TypeLoginAndPictureCode(QWidget& form);
// Its second panel: the birth date and the query code.
void TypeBirthAndQueryCode(QWidget& form);

// Internet filing chosen, at the login methods.
void ToLoginMethods(TSteps& steps);
// The start-up dialog back at its action page, taking clicks again.
std::function<QWidget*()> ActionPageBack();
// A click on a button of the action page once it takes clicks again.
void PressOnActionPage(TSteps& steps, const char* button, const std::string& what);
// The own download's notes, lists and items, all chosen, taken into the
// return; the main window shows it computed, and is left without saving.
void TakeTheOwnDownloadIn(TSteps& steps);
// The itemised deduction chosen, and an item of it (the rent with a landlord and a period) added.
void Itemised(TSteps& steps);
struct TDeduction {
    QString type, amount;
    bool rent;
};
void Deduction(TSteps& steps, const TDeduction& item);

// The flows.
TSteps FirstStart();
TSteps FirstStartReopened();
TSteps DownloadByHealthCard();
TSteps DamagedInput();
// The flows of the update and of ProxyWiz (UpdateFlows.cpp) by name; empty
// for another name.
TSteps UpdateFlow(const std::string& name);
TSteps DownloadByCitizenCard();
TSteps CardRemovedWhileSigning();
TSteps DownloadByFinancialCert();

// The steps of flow 1 (FirstStartFlow.cpp) that other flows take too.
// To the page of that caption by its tab; the boxes that leaving a page shows take consent.
void ToPage(TSteps& steps, const QString& caption);
// An income item of the taxpayer typed on the income page and added.
struct TIncome {
    QString kind, format, payer, ban, amount, withheld;
};
void Income(TSteps& steps, const TIncome& income);
// The save's password questions: the file protected by `password` (empty:
// by the taxpayer's ID number).
void ProtectWithPassword(TSteps& steps, const QString& password);
// Paper filing by barcode (BarcodeFilingFlow.cpp).
TSteps BarcodeFiling();
// Internet filing (FilingFlows.cpp): "chip-card", "credit-card" or "refund".
TSteps InternetFiling(const std::string& way);
