#pragma once
// The reader's command frames and the T=1 block exchange with the card; the
// functions themselves are exports (SRX1.h).
#include <cstdint>

// The waits of an answer, in milliseconds.
constexpr int FirstByteWait = 2000;
constexpr int ByteWait = 50;
constexpr int CheckByteWait = 27;
