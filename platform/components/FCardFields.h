#pragma once
// The transaction data a payment through the financial-card payment server
// hands back (identity/FCARDInterFace.h fills them, returndata/FCardRecord.h
// posts them into mpFCard).
#include <string>

// The fields of mpFCard the payment writes.
struct TFCardFields {
    std::string TxnNo, PaymentType, LastStan, TaxMonth, CityID, OrgID, TownID, IdnBan, PayedAmount, TxnAmount,
        RCode, PaymentDeadline, VER;
};

// Where the transaction data go: `started` is set before the first field is
// read, so a failure part-way still leaves what was read for posting.
struct TFCardStore {
    bool started = false;
    TFCardFields fields;
};
