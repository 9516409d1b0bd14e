/*
 * Changes only the fields of a THouHldView, leaving the drawing to the dialog. The expected course
 * is entry, checking, answer; a refused answer leads back to entry on the next OK.
 */
#include "identity/HouseholdCheck.h"

std::function<int(bool inDialog)> CheckHouseholdFunction;
std::function<void(const std::string& text)> HouseholdDialogText;

void ShowHouHldEntry(THouHldView& view) {
    view.prompt = "戶號：";
    view.promptShown = true;
    view.editShown = true;
    view.state = HouHldEntry;
    view.okCaption = "確定";
}

void ShowHouHldChecking(THouHldView& view) { view.message = "戶號檢核中,請稍後．．．"; }

void ShowHouHldAnswer(THouHldView& view, int answer, const std::string& householdNo) {
    if (answer == 0) {
        view.editShown = false;
        view.noticesShown = false;
        view.cancelShown = false;
        view.promptShown = false;
        view.message = "戶號檢核正確.";
        view.okMoved = true;
        view.okCaption = "確定";
        view.state = HouHldDone;
        return;
    }
    view.okCaption = "重新輸入";
    view.prompt = "戶號：" + householdNo;
    view.editShown = false;
    view.state = HouHldRejected;
    // For -1 the message already in the view stays, so a reason put there beforehand is not
    // overwritten.
    if (answer == 1)
        view.message = "網路傳輸過程錯誤.";
}
