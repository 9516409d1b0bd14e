#pragma once
// The download commands of the main window: on the income page the
// spouse and dependant download (btnDownLoad) and the income reference
// list (btnDldIncom), on the deduction page the deduction reference list
// (btnDldDeduct), with the states of these buttons and of btnDedMsg.
#include "exchange/widgets/ZVRDownldDep.h"

class TfrmZVRMain;
class TGradBtn;

// What the commands hand the two dialogs; tests script them.
TDownldDepServices& MainDownloadServices();

// Makes btnDownLoad and btnDldIncom on the income page, connects the three
// buttons and follows the showing of both pages and the taxpayer's ID.
void InstallDownloadButtons(TfrmZVRMain& form);

// The handlers.
void btnDownLoadClick(TfrmZVRMain& form);
void btnDldIncomClick();
void btnDldDeductClick();
void pgPage2Show(TfrmZVRMain& form);
void pgPage3Show(TfrmZVRMain& form);
void cedtBasic_IDNChange(TfrmZVRMain& form);
