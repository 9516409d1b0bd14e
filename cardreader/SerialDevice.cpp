/*
 * Keeps the table of system calls that the serial layer goes through. It starts as a copy of the
 * constant system table, so a replacement can be undone by setting SystemSerialDevice() again.
 */
#include "cardreader/SerialDevice.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// open and ioctl take variable arguments, so these wrappers give them the fixed signatures the
// table needs.
int SystemOpen(const char* path, int flags) { return ::open(path, flags); }
int SystemIoctl(int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); }

const TSerialDeviceCalls systemCalls{SystemOpen, ::close, ::read, ::write, SystemIoctl, ::poll};
TSerialDeviceCalls currentCalls = systemCalls;

} // namespace

const TSerialDeviceCalls& SerialDevice() { return currentCalls; }
void SetSerialDevice(const TSerialDeviceCalls& calls) { currentCalls = calls; }
const TSerialDeviceCalls& SystemSerialDevice() { return systemCalls; }
