#pragma once
// The states of the main window's download buttons: the reference-list
// buttons of the income and deduction pages follow the saved lists in
// PrnDataDir and the persons whose data were downloaded; the notes button
// of the deduction page follows the downloaded deduction data.
class TdmZVRMain;

struct TButtonState {
    bool shown = false;
    bool enabled = false;
    bool operator==(const TButtonState&) const = default;
};

// btnDldIncom when the income page is shown: hidden in 2D filing, enabled.
TButtonState DldIncomStateOnShow(int loginMode);
// btnDldIncom after the taxpayer's ID changed: enabled when a saved income
// list of the taxpayer or of any person exists, or a person's data were
// downloaded; hidden in 2D filing.
TButtonState DldIncomStateOnIDChange(TdmZVRMain& dm, int loginMode);
// btnDldDeduct when the deduction page is shown, the same over the saved
// deduction lists.
TButtonState DldDeductState(TdmZVRMain& dm, int loginMode);
// btnDedMsg: shown and enabled exactly when downloaded insurance, loan or
// tuition items are present (mpInsure, mpDeb, mpEdu).
TButtonState DedMsgState(TdmZVRMain& dm);
