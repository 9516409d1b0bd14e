#pragma once
// The system calls of the serial layer, gathered in one table so that a test
// can stand in for what its device cannot do (a pty has no modem lines).
#include <cstddef>
#include <poll.h>
#include <sys/types.h>

struct TSerialDeviceCalls {
    int (*Open)(const char* path, int flags);
    int (*Close)(int fd);
    ssize_t (*Read)(int fd, void* buffer, size_t count);
    ssize_t (*Write)(int fd, const void* buffer, size_t count);
    int (*Ioctl)(int fd, unsigned long request, void* argument);
    int (*Poll)(struct pollfd* fds, nfds_t count, int milliseconds);
};

// The calls in use; the system's own unless a test replaced them.
const TSerialDeviceCalls& SerialDevice();
void SetSerialDevice(const TSerialDeviceCalls& calls);
// The system's own calls.
const TSerialDeviceCalls& SystemSerialDevice();
