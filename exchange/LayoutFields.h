#pragma once
// The field kinds of the exchange formats' layout tables, and their lengths.
#include "recordmodel/RecordFormatDecl.h"

#include <cstddef>
#include <span>

// A text field: left-aligned, filled with blanks.
constexpr FieldDecl Text(std::string_view name, uint32_t size, std::string_view label = {}) {
    FieldDecl field{name, size};
    field.displayLabel = label;
    return field;
}
// A text field whose layout declares the sign attribute.
constexpr FieldDecl Signed(std::string_view name, uint32_t size, std::string_view label = {}) {
    FieldDecl field = Text(name, size, label);
    field.signBit = true;
    return field;
}
// A text field whose layout declares no decimals.
constexpr FieldDecl NoDecimals(std::string_view name, uint32_t size) {
    FieldDecl field = Text(name, size);
    field.percision = 0;
    return field;
}

// The record length of a layout: its field sizes added up.
constexpr size_t LayoutLength(std::span<const FieldDecl> fields) {
    size_t length = 0;
    for (const FieldDecl& field : fields)
        length += field.size;
    return length;
}
