#pragma once
// What the pages of the barcode return set share until their full layouts
// are built: the page header with the form's title and the page counter
// ("第N頁／共M頁"), and the two symbol pictures side by side.
#include "printing/QuickRep.h"

#include <string>
#include <utility>

class TdmZVRMain;

// The printable width of an A4 report with the default margins.
inline constexpr double BarcodePageWidth = 190.0;

// A page header with the title; every page adds one to ReportPageNo.
void AddCountedPageHeader(TQuickRep& report, const std::string& title);

// QRImage1 (left) and QRImage2 (right), each 325 × 236 screen pixels, at
// the top of the band.
std::pair<TQRImage*, TQRImage*> AddSymbolPictures(TQRBand& band, double top);

// The correction notice of a corrected return: "更正申報：前次申報日期為"
// and the month/day of the earlier filing held in CORRECTION of mpBasic;
// empty when CORRECTION is "0000" or empty (no correction).
std::string CorrectionNotice(TdmZVRMain& dm);
