#pragma once
// Record formats of downloaded data (the sets ending in "1" share the layout
// of their twin), the documents list and the code tables. Every code-table
// layout ends with NL, the CR LF of its text line. One constant per layout,
// named after the record set that uses it; the bank list sorted by name has
// the layout of the bank list under its own record format name.
#include "recordmodel/RecordFormatDecl.h"

extern const RecordFormatDecl kInsureFormat;          // mpInsure
extern const RecordFormatDecl kDebFormat;             // mpDeb
extern const RecordFormatDecl kEduFormat;             // mpEdu
extern const RecordFormatDecl kDonateFormat;          // mpDonate
extern const RecordFormatDecl kMediciFormat;          // mpMedici
extern const RecordFormatDecl kDisastFormat;          // mpDisast
extern const RecordFormatDecl kDisablFormat;          // mpDisabl
extern const RecordFormatDecl kIncomRptFormat;        // mpIncomRpt
extern const RecordFormatDecl kDedDlListFormat;       // mpDedDlList
extern const RecordFormatDecl kAllDepnts1Format;      // mpAllDepnts1
extern const RecordFormatDecl kDisabFormat;           // mpDisab
extern const RecordFormatDecl kReportFormat;          // mpReport
extern const RecordFormatDecl kCodeAddr0Format;       // mpCodeAddr0
extern const RecordFormatDecl kCodeAddr1Format;       // mpCodeAddr1
extern const RecordFormatDecl kCodeAddr2Format;       // mpCodeAddr2
extern const RecordFormatDecl kCodeDepntTtlFormat;    // mpCodeDepntTtl
extern const RecordFormatDecl kCodeIncom0Format;      // mpCodeIncom0
extern const RecordFormatDecl kCodeIncom1Format;      // mpCodeIncom1
extern const RecordFormatDecl kCodeDeductFormat;      // mpCodeDeduct
extern const RecordFormatDecl kCodeBankKindFormat;    // mpCodeBankKind
extern const RecordFormatDecl kCodeIncomTnsFormat;    // mpCodeIncomTns
extern const RecordFormatDecl kTaxUnitFormat;         // mpTaxUnit
extern const RecordFormatDecl kCodeIncomDownldFormat; // mpCodeIncomDownld
extern const RecordFormatDecl kATMFormat;             // mpATM
extern const RecordFormatDecl kCodeBasicIncom0Format; // mpCodeBasicIncom0
extern const RecordFormatDecl kCodeBasicIncom1Format; // mpCodeBasicIncom1
extern const RecordFormatDecl kCodeBasicIncom2Format; // mpCodeBasicIncom2
extern const RecordFormatDecl kCodeBankFormat;        // mpCodeBank
extern const RecordFormatDecl kCodeIncomSecu0Format;  // mpCodeIncomSecu0
extern const RecordFormatDecl kCodeIncomSecu1Format;  // mpCodeIncomSecu1
extern const RecordFormatDecl kCodeIncomSecu2Format;  // mpCodeIncomSecu2
extern const RecordFormatDecl kCodeCmpIDNFormat;      // mpCodeCmpIDN
extern const RecordFormatDecl kCodeBankSortFormat;    // mpCodeBankSort
