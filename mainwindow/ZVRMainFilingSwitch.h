#pragma once
// The switch of a barcode (2D) filing run to internet filing with the ID
// and household number: the filing record is emptied, the login becomes the
// household login with "NTW" files and the window shows the internet filing
// page instead of the barcode page. It cannot be undone in the run; the
// household number must be given and checked on line again before an upload.
class TfrmZVRMain;

void SwitchToInternetFiling(TfrmZVRMain& form);
