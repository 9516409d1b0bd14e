#pragma once
// What the internet filing page and the barcode filing page share, and the
// print page's filing-status link: the refund-account dialog over the frame,
// the account editors read into the page's values, and the panel of the
// computed figures.
#include "mainwindow/ZVRFilingPageRules.h"

#include <functional>
#include <string>
#include <vector>

class TfrmZVRMain;
class TJDBEdit;
class TJDBMemoryParsingPanel;
class TMemoryParsing;
class TZVRAccountEditors;

// The refund-account dialog of a filing page (btnGetPayBackBank,
// btnGetPayBackBank2D): opened modally over the frame with the page's hidden
// refund account; on OK the account goes into the hidden PAYBACK edits and
// the consent box of that page (names with the suffix "2" / "_2D" on the
// barcode page), and `afterOk` runs once the dialog has closed.
void ShowPayBackAccountDialog(TfrmZVRMain& form, bool barcode, const std::string& actionCaption,
                              const std::function<void()>& afterOk);

// "查詢是否完成申報" (GradBtn7 of the filing page, GradBtn6 of the print page):
// the notice, then the filing-status query page.
void GradBtn6Click(TfrmZVRMain& form);

// What the institution and account editors hold, into the values.
void ReadAccountEditors(const TZVRAccountEditors& editors, FilingPageValues& values);

// The computed figures of the set in the panel, read-only, three a row, each
// editor named namePrefix + its field ("cedtCalcAll_c1") beside its caption.
std::vector<TJDBEdit*> BuildCalcAllFigures(TJDBMemoryParsingPanel* panel, TMemoryParsing& set,
                                           const std::string& namePrefix);
