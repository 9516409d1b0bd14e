#pragma once
// Record formats of the entered return: the basic data of taxpayer and
// spouse, dependants, income items, itemised deductions, credits, house sales,
// basic-tax and securities items, filing and card payment data, the survey.
// One constant per layout, named after the record set that uses it; several
// layouts carry the same record format name (RecordFormatDecl::name).
#include "recordmodel/RecordFormatDecl.h"

extern const RecordFormatDecl kBasicFormat;          // mpBasic
extern const RecordFormatDecl kDepntFormat;          // mpDepnt
extern const RecordFormatDecl kAllDepntsFormat;      // mpAllDepnts
extern const RecordFormatDecl kIncomFormat;          // mpIncom
extern const RecordFormatDecl kRentDeductTempFormat; // mpRentDeductTemp
extern const RecordFormatDecl kDeductFormat;         // mpDeduct
extern const RecordFormatDecl kInvestFormat;         // mpInvest
extern const RecordFormatDecl kMainlandFormat;       // mpMainland
extern const RecordFormatDecl kRehouseFormat;        // mpRehouse
extern const RecordFormatDecl kRehouseSumFormat;     // mpRehouseSum
extern const RecordFormatDecl kBasicImcomFormat;     // mpBasicImcom
extern const RecordFormatDecl kSecuIncmFormat;       // mpSecuIncm
extern const RecordFormatDecl kUploadDataFormat;     // mpUploadData
extern const RecordFormatDecl kTmpUploadFormat;      // mpTmpUpload
extern const RecordFormatDecl kCreditCardFormat;     // mpCreditCard
extern const RecordFormatDecl kFCardFormat;          // mpFCard
extern const RecordFormatDecl kPayDiffFormat;        // mpPayDiff
extern const RecordFormatDecl kSurveyFormat;         // mpSurvey
