#pragma once
// The program's folders and the file and folder routines around them.
//
// Everything the system keeps lies beside the program: ExeDir is the folder
// of the running executable, TempDir its "temp/" (created private, 0700),
// PrnDataDir the "PrnData/" beside the program folder. Paths are UTF-8 and
// folders end with "/".
#include <string>

extern std::string ExeDir;
extern std::string TempDir;
extern std::string PrnDataDir;

// The program folder: ExeDir once set, else the folder of the executable.
std::string ProgramDir();
// The executable's path, and its file name without folder.
std::string ProgramFile();
std::string ProgramFileName();

// Works out, creates and tests the folders; called once at start, before
// any form. Work files and temporaries that an earlier run left in TempDir
// are removed. `programDir` replaces the executable's folder (tests). A folder
// that cannot be created raises the ForceDir exception; an unwritable temp
// or report folder is shown and logged and the start goes on.
void InitProgramFolders(const std::string& programDir = {});

// A new empty file in TempDir named prefix + six random characters,
// created exclusively with mode 0600; raises Exception "無法建立FileParsing暫存檔."
// when it cannot be made. The caller removes it.
std::string MakeTempFileName(const std::string& prefix);

// Deletes every file of TempDir, sub-folders left alone. An entry that is a
// symbolic link is removed as a link and never followed. Files that cannot
// be deleted are reported together in one message.
void ClearTempDir();

// Removes the temporaries that WriteFileAtomically (or mkstemp) names with
// the prefix in the folder, the prefix and six letters or digits, that a
// process ending in the middle of a write left behind: files and links of
// the user only, never followed. Failures are left alone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix);

// Creates the folder with its missing parents; an empty path does nothing.
// Raises Exception "無法建立目錄"path", 請確認您磁碟機運作正常, 且尚剩餘超過10MB的磁碟空間!".
void ForceDir(const std::string& path);
// Creates each level of the path in turn; failures are not reported.
void MakePath(const std::string& path);
// Creates a missing folder, trying once more when the first attempt fails.
void EnsureDir(const std::string& path);

// Deletes the files of the folder that match the mask (letter case aside,
// "*" and "?" as wildcards). The mask "*.*" also empties and removes every
// sub-folder and finally the folder itself. Symbolic links are deleted as
// files, never followed; a folder given as a link is left alone.
void DeleteFiles(const std::string& folder, const std::string& mask);

// 0 when a file and a sub-folder can be created in the folder, -1 only the
// sub-folder, -2 only the file, -3 neither, -4 when the folder is missing.
int CheckDirAccess(const std::string& folder);

enum TSpecialFolder : int {
    SpecialFolderDocuments = 1,       // the user's documents folder
    SpecialFolderCommonDocuments = 2, // the shared documents folder, $XDG_DATA_HOME
    SpecialFolderSystem = 3,          // the folder of the program's modules
};
// The folder without a trailing "/"; empty for an unknown kind.
std::string GetSpecialFolder(int kind);
