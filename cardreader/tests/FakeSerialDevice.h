#pragma once
// For its scope, the serial layer's device calls go to the system except
// those a pty refuses: modem lines, break and error counters are kept here.
// Setting termios or the lines can be made to fail.
#include <asm/termbits.h>
#include <linux/serial.h>

class TFakeSerialDevice {
public:
    TFakeSerialDevice();
    ~TFakeSerialDevice();
    TFakeSerialDevice(const TFakeSerialDevice&) = delete;
    TFakeSerialDevice& operator=(const TFakeSerialDevice&) = delete;

    int lines = 0; // TIOCM_* bits
    bool breakOn = false;
    serial_icounter_struct counts{};
    bool failSettings = false;
    bool failLines = false;
    int lastOpened = -1;
    // What was last handed to TCSETS2. A pty keeps its own word size and no
    // parity whatever it is given, so those are checked here.
    termios2 applied{};

    // The settings of the last opened device, read from the device itself.
    termios2 Settings() const;
};
