#pragma once
// TDirDialog: a directory chooser's settings, carried by four forms; the
// system never opens it.
#include <string>

enum TDirDialogBrowseType {
    dbtDesktop,
    dbtStartMenu,
    dbtPrograms,
    dbtDesktopDirectory,
    dbtCommonStartMenu,
    dbtCommonPrograms,
    dbtCommonDesktopDirectory,
    dbtDrives,
    dbtNetwork,
    dbtAppdata,
    dbtFavorites,
};

struct TDirDialog {
    std::string Title;
    std::string Directory;
    TDirDialogBrowseType BrowseType = dbtDrives;
};
