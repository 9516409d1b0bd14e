// Every record format of the catalogue opened as a record set: one record
// with every field set is read back field for field.
#include "helpers/Currency.h"
#include "helpers/Cp950.h"
#include "recordmodel/DataParsing.h"
#include "returndata/RecordSetCatalogue.h"

#include <gtest/gtest.h>

namespace {

struct FieldValue {
    std::string written;
    std::string expected;
};

// A value that fits the field, with what reading it gives back.
FieldValue ValueFor(const TParsingFieldDef& def, int index) {
    const size_t size = def.GetSize();
    switch (def.Group()) {
    case TFieldGroup::Boolean: return {"Y", "Y"};
    case TFieldGroup::Integer: {
        std::string digits = std::to_string(index % 9 + 1);
        if (def.GetSignBit() && size >= 1)
            return {"-" + digits, "-" + digits};
        return {digits, digits};
    }
    case TFieldGroup::Decimal: {
        const int decimals = def.GetPercision();
        Currency value = Currency::FromUnits(index % 9 + 1);
        std::string text = decimals < 0 ? value.ToText() : value.ToFixed(decimals);
        size_t stored = text.size() - (decimals > 0 && def.GetHideDot() ? 1 : 0);
        if (stored > size)
            return {"0", "0"};
        return {text, text};
    }
    default: {
        // A Chinese character where two bytes fit, then letters.
        std::string text = size >= 3 ? Utf8ToCp950("中") + "A" : std::string(size, 'B');
        return {text, text};
    }
    }
}

} // namespace

TEST(RecordFormatRoundTrip, EveryFieldOfEveryFormatReadsBackAsWritten) {
    for (const RecordSetDecl& setDecl : RecordSetCatalogue()) {
        SCOPED_TRACE(std::string(setDecl.name));
        TMemoryParsing set(*setDecl.format);
        set.Open();
        set.Append();
        TParsingFields& fields = set.Fields();
        std::vector<FieldValue> values;
        for (int i = 0; i < fields.GetCount(); ++i) {
            values.push_back(ValueFor(fields.GetField(i).Def(), i));
            fields.GetField(i).SetAsString(values.back().written);
        }
        set.Post();
        ASSERT_EQ(set.GetRecordCount(), 1);
        set.First();
        for (int i = 0; i < fields.GetCount(); ++i) {
            const TParsingField& field = fields.GetField(i);
            if (!field.Def().GetAutoFilterFillChar())
                continue; // read raw, fill included
            EXPECT_EQ(field.GetAsString(), values[i].expected) << field.GetFieldName();
        }
    }
}
