#pragma once
// The notes page of the reference lists of downloaded data: exactly two
// pages with the download time, the reference-only warning and the notes
// on which persons and deductions the lists cover.
#include "printing/QuickRep.h"

inline constexpr const char* ReferenceNotesTitle =
    "105年度綜合所得稅電子結算〔網路〕申報所得及扣除額資料參考清單";

class TQRRptDldTitle : public TQuickRep {
public:
    TQRRptDldTitle();

private:
    void AddFirstPage();
    void AddSecondPage();
};
