/*
 * Puts a fake between the serial layer and the system for as long as one TFakeSerialDevice lives.
 * The constructor installs replacements for Open and Ioctl; these find the object through the
 * file-wide pointer, answer line, break and counter requests from its fields, and pass the rest to
 * the real calls. Since there is one pointer, two fakes must not be alive together.
 */
#include "cardreader/tests/FakeSerialDevice.h"
#include "cardreader/SerialDevice.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/ioctl.h>

namespace {

TFakeSerialDevice* current = nullptr;

int FakeOpen(const char* path, int flags) {
    int fd = SystemSerialDevice().Open(path, flags);
    current->lastOpened = fd;
    return fd;
}

// Fails the way a system call does, with -1 and errno set, so callers take their normal error
// path.
int Refuse() {
    errno = EIO;
    return -1;
}

int FakeIoctl(int fd, unsigned long request, void* argument) {
    TFakeSerialDevice& device = *current;
    switch (request) {
    case TIOCMGET:
        if (device.failLines)
            return Refuse();
        *static_cast<int*>(argument) = device.lines;
        return 0;
    case TIOCMBIS:
    case TIOCMBIC:
        if (device.failLines)
            return Refuse();
        if (request == TIOCMBIS)
            device.lines |= *static_cast<int*>(argument);
        else
            device.lines &= ~*static_cast<int*>(argument);
        return 0;
    case TIOCSBRK:
    case TIOCCBRK:
        if (device.failLines)
            return Refuse();
        device.breakOn = request == TIOCSBRK;
        return 0;
    case TIOCGICOUNT:
        *static_cast<serial_icounter_struct*>(argument) = device.counts;
        return 0;
    case TCSETS2:
        if (device.failSettings)
            return Refuse();
        // The settings are recorded, then also handed to the device below. A refused request
        // leaves the earlier record in place.
        device.applied = *static_cast<termios2*>(argument);
        break;
    default:
        break;
    }
    return SystemSerialDevice().Ioctl(fd, request, argument);
}

} // namespace

TFakeSerialDevice::TFakeSerialDevice() {
    // Set before the replacements are installed, as they dereference it without a check; the
    // destructor goes in the opposite order for the same reason.
    current = this;
    TSerialDeviceCalls calls = SystemSerialDevice();
    calls.Open = FakeOpen;
    calls.Ioctl = FakeIoctl;
    SetSerialDevice(calls);
}

TFakeSerialDevice::~TFakeSerialDevice() {
    SetSerialDevice(SystemSerialDevice());
    current = nullptr;
}

termios2 TFakeSerialDevice::Settings() const {
    termios2 settings{};
    // Calls the system directly, past the fake. The descriptor must still be open, otherwise the
    // expectation fails and zeroed settings are returned.
    EXPECT_EQ(::ioctl(lastOpened, TCGETS2, &settings), 0);
    return settings;
}
