/*
 * Fills one record of mpFCard from a table of field names and values; a later call overwrites the
 * current record instead of adding another.
 */
#include "returndata/FCardRecord.h"

void PostFCardFields(TMemoryParsing& mpFCard, const TFCardFields& fields) {
    if (!mpFCard.GetActive())
        mpFCard.Open();
    if (mpFCard.GetRecordCount() == 0)
        mpFCard.Append();
    else
        mpFCard.Edit();
    // The table points into fields and copies no strings; a further field needs just one more line
    // here.
    const std::pair<const char*, const std::string*> values[] = {
        {"TxnNo", &fields.TxnNo},
        {"PaymentType", &fields.PaymentType},
        {"LastStan", &fields.LastStan},
        {"TaxMonth", &fields.TaxMonth},
        {"CityID", &fields.CityID},
        {"OrgID", &fields.OrgID},
        {"TownID", &fields.TownID},
        {"IdnBan", &fields.IdnBan},
        {"PayedAmount", &fields.PayedAmount},
        {"TxnAmount", &fields.TxnAmount},
        {"RCode", &fields.RCode},
        {"PaymentDeadline", &fields.PaymentDeadline},
        {"VER", &fields.VER},
    };
    for (const auto& [name, value] : values)
        mpFCard.SetFieldAsString(name, *value);
    mpFCard.Post();
}
