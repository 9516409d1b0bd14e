#pragma once
// The first actions of the start-up dialog's action page: loading the last
// or a chosen saved return, the own download of the login, a receipt-and-
// return bundle exported on another computer, a tax office's data file, and
// a new return; and the return data file named on the command line. Each
// action that succeeds closes the dialog with OK on the loaded return;
// failures show their message and leave the action page as it was.
//
// The program plugs them in as the dialog's hooks:
//     hooks.FirstAction = StartUpFirstAction();
//     hooks.OpenGivenFile = StartUpOpenGivenFile();
#include <QString>

#include <functional>
#include <string>
#include <vector>

class TdmZVRMain;
class TfrmStartUp;

struct TStartUpActionServices {
    // The main data module the actions load into.
    std::function<TdmZVRMain&()> DataModule;
    // The own download of the login mode (raises on every failure with the
    // text to show) and whether the user aborted it on the wait box.
    std::function<void(int loginMode)> Download;
    std::function<bool()> DownloadCancelled;
    // The take-over dialogs: the items of an older year's return, and the
    // downloaded items (mode 1 after a download, 0 after an import); true
    // when confirmed.
    std::function<bool(int mode)> SelectData;
    std::function<bool(int mode)> SelectDownload;
    // The notes on downloaded data and the reference-list dialog, modal.
    std::function<void()> ShowDownloadNotes;
    std::function<void()> ShowReferenceLists;
    // The program's command-line arguments, the program itself first.
    std::function<std::vector<std::string>()> Arguments;
};

// Fills the services left empty: dmZVRMain, the downloads and the abort
// flag of dmZVRIO, ShowSelectData and ShowSelectDownload, TfrmDownloadMsg,
// TfmrDLRptSelect and the arguments of the application.
TStartUpActionServices WithDefaultActionServices(TStartUpActionServices services);

// The first action of a button ("btnLoadLastFile" ... "btnNoAction").
std::function<void(TfrmStartUp&, const QString& button)> StartUpFirstAction(TStartUpActionServices services = {});
// Opens the file named by the first argument when it exists; true when the
// dialog is to close with OK.
std::function<bool(TfrmStartUp&)> StartUpOpenGivenFile(TStartUpActionServices services = {});
