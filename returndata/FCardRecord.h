#pragma once
// The payment's transaction data into the record set mpFCard: the current
// record (appended when there is none) is put into edit mode, filled with the
// fields the payment front-end handed back, and posted.
#include "platform/components/FCardFields.h"
#include "recordmodel/DataParsing.h"

#include <string>

void PostFCardFields(TMemoryParsing& mpFCard, const TFCardFields& fields);

// Runs a payment routine of the front-end and posts what it read, also when
// it fails part-way once filling has started; returns its result.
template <class Payment> std::string PayIntoFCard(TMemoryParsing& mpFCard, Payment payment) {
    TFCardStore store;
    try {
        std::string result = payment(store);
        if (store.started)
            PostFCardFields(mpFCard, store.fields);
        return result;
    } catch (...) {
        if (store.started)
            PostFCardFields(mpFCard, store.fields);
        throw;
    }
}
