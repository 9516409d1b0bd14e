#pragma once
// Record formats of the return record file: one layout per record type
// "ZVR00" to "ZVR98" (types 16 and 25 do not exist), each named after its
// record identifier, with every field at its place and of its size. The
// lengths are those of ReturnRecordLength (helpers/UploadChecks.h).
#include "recordmodel/RecordFormatDecl.h"

#include <span>

// The layout of a record type (1 for "ZVR01"); nullptr for a type that does
// not exist.
const RecordFormatDecl* ReturnRecordFormat(int type);
// Every record type, in ascending order with 98 last.
std::span<const int> ReturnRecordTypes();
