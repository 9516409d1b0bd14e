#pragma once
// The declaration form of record layouts.
//
// A record format is declared once, as a static table of FieldDecl rows in
// field order, wrapped in a RecordFormatDecl:
//
//   constexpr FieldDecl kBasicFields[] = {
//       {"REC_TP", 5, ftString, paLeft, ' ', -1, false, true, "記錄別"},
//       {"TAX_AMT", 12, ftCurrency, paRight, '0', 0, true, true, "稅額"},
//   };
//   constexpr RecordFormatDecl kBasicFormat{"Basic", kBasicFields};
//
// Sizes count CP950 bytes. Display labels are UTF-8 (texts shown to the
// user). A record parser loads a declaration into its TParsingFieldDefs.
#include <cstdint>
#include <span>
#include <string_view>

enum TParsingAlignment : uint8_t { paLeft = 0, paRight = 1 };

// The class library's field types, with their ordinals.
enum TFieldType : uint8_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftWideString = 24,
    ftLargeint = 25,
};

struct FieldDecl {
    std::string_view name;
    uint32_t size = 0;
    TFieldType type = ftString;
    TParsingAlignment alignment = paLeft;
    char fillChar = ' ';
    int32_t percision = -1;
    bool signBit = false;
    bool hideDot = true;
    std::string_view displayLabel = {};
    bool autoFilterFillChar = true;
};

struct RecordFormatDecl {
    std::string_view name;
    std::span<const FieldDecl> fields;
};
