#pragma once
// A main data module over the built code tables for the barcode record
// tests, and readers that take a barcode form apart.
#include "barcode2d/BarcodeRecords.h"
#include "helpers/Cp950.h"
#include "helpers/UploadChecks.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <string>
#include <string_view>
#include <vector>

class BarcodeFixture : public ModuleFixture {
protected:
    BarcodeFixture() { CreateModule(); }
    TdmZVRMain& dm() { return *module; }

    // The printed text the builders append to.
    std::string printed;
};

// The fields of one record or row, its ";" dropped, in UTF-8. Numbered as
// the record tables number them: Field(form, 1) is a record's tag or a
// row's first field.
inline std::vector<std::string> FieldsOf(std::string_view form) {
    std::vector<std::string> fields;
    if (!form.empty() && form.back() == ';')
        form.remove_suffix(1);
    for (size_t start = 0;;) {
        const size_t comma = form.find(',', start);
        fields.push_back(Cp950ToUtf8(std::string(form.substr(start, comma - start))));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

inline std::string Field(std::string_view form, size_t number) {
    const std::vector<std::string> fields = FieldsOf(form);
    return number >= 1 && number <= fields.size() ? fields[number - 1]
                                                  : "<no field " + std::to_string(number) + ">";
}

// A multi-row form taken apart: its header and its rows, each with its ";".
struct TRows {
    std::string header;
    std::vector<std::string> rows;
};

inline TRows RowsOf(std::string_view form) {
    TRows parts;
    for (size_t start = 0; start < form.size();) {
        const size_t end = form.find(';', start);
        const std::string part(form.substr(start, end - start + 1));
        if (parts.header.empty())
            parts.header = part;
        else
            parts.rows.push_back(part);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return parts;
}
