#pragma once
// The household-number dialog's rules without a window: its three states,
// what each answer of the on-line check shows, and the seam to the check of
// the return-file module.
#include <functional>
#include <string>

// The household check the household dialog runs in place of the tax
// server's (tests): 0 accepted (at once while HouseholdChecked), -1 refused,
// 1 empty reply; a network failure raises. `inDialog`: the server's reason
// goes to the dialog (HouseholdDialogText) instead of a message. Unset, the
// dialog asks the tax server.
extern std::function<int(bool inDialog)> CheckHouseholdFunction;
// While the household dialog shows: puts a text into its message label.
extern std::function<void(const std::string& text)> HouseholdDialogText;

enum THouHldState : int {
    HouHldDone = 0,     // the number was accepted: OK closes
    HouHldRejected = 1, // the next OK asks for the number again
    HouHldEntry = 2,    // the next OK takes the typed number
};

// What the dialog shows.
struct THouHldView {
    THouHldState state = HouHldEntry;
    std::string message = "請輸入戶號（戶口名簿戶號）"; // labHouhldCheck
    std::string prompt = "戶號";                        // labHouhld
    bool promptShown = true;
    bool editShown = true;          // edtHouhld
    bool noticesShown = true;       // Label1, Label3
    bool cancelShown = true;        // btnCancel
    std::string okCaption = "確定"; // btnOK
    bool okMoved = false;           // btnOK at the left position 128
};

// The entry state: "戶號：", the edit shown, "確定".
void ShowHouHldEntry(THouHldView& view);
// The message while the check runs.
void ShowHouHldChecking(THouHldView& view);
// What an answer of the check shows; -1 and 1 name the number checked.
void ShowHouHldAnswer(THouHldView& view, int answer, const std::string& householdNo);
