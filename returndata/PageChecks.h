#pragma once
// The overall check of the entered pages before the computation and filing
// pages: basic data, dependants, income and itemised deductions, each for
// its required fields and for codes that the code tables hold.
#include <string>

class TdmZVRMain;

// Returned when every page passes.
inline constexpr int AllPagesPassed = 99;

// The message key of the first failure of a page (0 basic data, 1
// dependants, 2 income, 3 itemised deductions); empty when the page passes.
// The basic page stops at its first failure and leaves mpBasic on its first
// record; the other pages walk every record, keep the key of the last record
// that fails and put the current record back.
std::string PageFaultKey(TdmZVRMain& dm, int page);

// The first page that fails, with the text of its message (written only
// then, and only while it is empty); AllPagesPassed when all pass.
int CheckAllPages(TdmZVRMain& dm, std::string& message);
