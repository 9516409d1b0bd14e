#pragma once
// The catalogue of the main data module's record sets, in the order the
// module declares and creates them: each set's record format, sort key and
// what the module's creation does with it.
#include "recordmodel/RecordFormatDecl.h"

#include <cstdint>
#include <span>
#include <string_view>

// What the module's creation does with a record set.
enum class RecordSetStart : uint8_t {
    Opened,          // opened, empty
    Loaded,          // opened and loaded from its code-table file
    OpenedNotLoaded, // opened, empty; the bank dialogs fill it from a file of their choice
    LeftClosed,      // stays closed
};

// The OnLoadFromFile handler of a code table, which turns the file's bytes
// into plain records; None for the sets that are no code table.
enum class CodeTableLoader : uint8_t { None, ExtractCodeStream, TaxUnitLoadFromFile };

struct RecordSetDecl {
    std::string_view name;          // component name, "mpIncom"
    const RecordFormatDecl *format; // RecordFormatName and FieldDefs
    std::string_view sortFields;    // SortFields, "RANK;IDN;..."; empty for none
    RecordSetStart atCreation;
    bool singleRecord; // holds one record only
    CodeTableLoader loader;
};

// Every record set, in declaration order.
std::span<const RecordSetDecl> RecordSetCatalogue();

// The record set of that exact name; nullptr when there is none.
const RecordSetDecl *FindRecordSet(std::string_view name);

// The layout of a record set ("mpIncomRpt"), or the layout that a record
// format name ("Basic", "Addr0.Dat") belongs to. Names that the system gives
// to several layouts ("RentDeduct", "UploadData", "AllDepnts", "Rehouse",
// "Disab", "Untitled") name no single layout and give nullptr, as does an
// unknown name; reach those through their record set.
const RecordFormatDecl *FindRecordFormat(std::string_view name);
