#pragma once
// Saving and opening the return data file, loading a family member's file
// into the return and importing a plain record file of another filing
// program, each for the person logged in. The records themselves are written
// and read by the return-file module (TdmZVRMain::ZVRIO); these routines
// wrap them in the layers of the data file (ReturnDataFile.h), ask for the
// password, test owner, year and login mode, and show their own messages.
//
// A failure shows one message and returns false without changing the
// record sets. The plain record stream touches the disk only as a private
// file in TempDir (mode 0600, folder 0700) for the one call of the
// return-file module that needs it, and is removed right after.
#include <string>
#include <string_view>

class TdmZVRMain;

// Saves the return to the path. The previous file stays under path + ".bak";
// the path holds at every moment either the previous file or the whole new
// one. The password: ExportPassword when set (FilePassword stays), else
// FilePassword while it is strong enough, else one the user sets; without
// one the taxpayer's ID number, which the user is told.
bool SaveReturnFile(TdmZVRMain& dm, const std::string& path);

// Opens a return data file into the record sets after the checks of the
// login: a damaged file, a wrong password, another owner than the login's
// identity and a file of the other filing mode are refused.
bool OpenReturnFile(TdmZVRMain& dm, const std::string& path);

// Loads a family member's saved file and imports that person's items.
bool LoadFamilyReturnFile(TdmZVRMain& dm, const std::string& path);

// Loads a plain record file of another filing program for the person
// logged in.
bool ImportDataFile(TdmZVRMain& dm, const std::string& path);

// The deduction kinds an import of a family member leaves out, each followed
// by ",": "06," always; for the titles 0, 1, 3, 5, 7, 9, A, B and C "03,"
// and "17," when the return already holds such a deduction of the member,
// else "03,17,"; "07," for the other titles; "08,09,11," for a foreigner,
// resident-certificate or mainland-area number or an age of 20 or less.
std::string FamilySkipDedTypes(std::string_view title, std::string_view idn, std::string_view birthYear,
                               bool hasOwnType03, bool hasOwnType17);
