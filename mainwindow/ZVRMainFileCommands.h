#pragma once
// The main window's file commands: "讀取檔案" (Ctrl+O) opens a saved return
// data file into the return and brings the window up to date, "儲存檔案"
// (Ctrl+S) writes the pending edits back and saves the return.
#include "mainwindow/ZVRMainRules.h"

#include <string>
#include <string_view>

class TfrmZVRMain;

// The save dialog's suggestion: "105年度-" + the taxpayer's name + "." +
// the extension, each "/" or control character of the name as "_".
std::string SuggestedSaveName(std::string_view taxpayerName, std::string_view dataFileExt);

// Plugs the commands into the frame's actions and buttons.
void InstallFileCommands(TfrmZVRMain& form);

// The handlers.
void acLoadFileExecute(TfrmZVRMain& form);
void acSaveFileExecute(TfrmZVRMain& form);
void btnSaveClick(TfrmZVRMain& form);

// The save of "儲存檔案" and of "儲存後離開": the pending edits of the page
// shown written back (even when they fail their checks), then the return
// saved where the user chooses.
TSaveOutcome SavePendingReturn(TfrmZVRMain& form);
