#pragma once
// What the reader layer needs of the serial layer beside its exports.
#include <cstdint>

// Waits at most `milliseconds` for input on the open port; true when some
// arrived (or the port has news such as a hang-up).
bool WaitForInput(int32_t port, int milliseconds);
