#pragma once
// Record formats of the older interchange format, in which the tax server
// and the tax offices deliver data: "ZVR00" to "ZVR14" and "ZVR97" in the
// shape the reader reads, and "ZVR01DL" and "ZVR03DL", the shorter shapes
// without code fields in which "ZVR01" and "ZVR03" arrive. A record of type
// 14 has the layout "ZVR97"; the layout "ZVR14" is declared but never read.
#include "recordmodel/RecordFormatDecl.h"

#include <span>
#include <string_view>

// Every layout, "ZVR00" first.
std::span<const RecordFormatDecl* const> OlderRecordFormats();
// The layout of that name ("ZVR01DL"); nullptr for none.
const RecordFormatDecl* OlderRecordFormat(std::string_view name);
