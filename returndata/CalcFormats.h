#pragma once
// Record formats of the computation results, each rewritten by every
// computation. One constant per layout, named after the record set that uses it.
#include "recordmodel/RecordFormatDecl.h"

extern const RecordFormatDecl kDeductCalcDetailFormat; // mpDeductCalcDetail
extern const RecordFormatDecl kDeductTotalFormat;      // mpDeductTotal
extern const RecordFormatDecl kTestCalcFormat;         // mpTestCalc
extern const RecordFormatDecl kCalcAllFormat;          // mpCalcAll
extern const RecordFormatDecl kHintFormat;             // mpHint
extern const RecordFormatDecl kBasicImcomTotFormat;    // mpBasicImcomTot
extern const RecordFormatDecl kSecuCalcFormat;         // mpSecuCalc
extern const RecordFormatDecl k54Format;               // mp54
