#pragma once
// The "列印" button of the income and deduction pages: the plain-text
// listing of the page's records on the default printer.
class TfrmZVRMain;
class TTextDevice;

// Connects btnPrintThis and btnPrintThisOne to btnPrintThisClick.
void InstallListingButtons(TfrmZVRMain& form);

// Prints the listing of the active page (visible tab 2: income, 3:
// deductions) on the device; another page prints nothing. The income panel
// is off while it runs; a printer error is shown.
void btnPrintThisClick(TfrmZVRMain& form, TTextDevice& device);
