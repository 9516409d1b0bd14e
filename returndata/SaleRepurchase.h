#pragma once
// The repurchase record (mpRehouse) of a house sale of the income page and
// the sale's repurchase mark (RebuyChk of mpIncom). A record points to its
// sale by ImcomSeqno = the item's Seqno; number 0 marks the records entered
// on the repurchase page itself, which belong to no sale. The mark is what
// the computation takes the credit from, and a saved file keeps only the
// records (its reader sets the mark from them), so the mark never outlives
// its record.
#include "recordmodel/DataParsing.h"

#include <string_view>

// The mpRehouse record of the sale item becomes current; false without one
// (and for number 0 or none, which no sale item has).
bool LocateRehouseRecord(TMemoryParsing& rehouse, std::string_view imcomSeqno);
// Deletes the sale item's mpRehouse record when there is one.
bool DeleteRehouseRecord(TMemoryParsing& rehouse, std::string_view imcomSeqno);
// The sale item of that Seqno no longer claims the credit: its record goes
// (when there is one) and its mark is cleared. The item is the current
// income record when that holds the number, else the one found by it; the
// current records of both sets may move.
void WithdrawSaleRepurchase(TMemoryParsing& incom, TMemoryParsing& rehouse, std::string_view seqno);
