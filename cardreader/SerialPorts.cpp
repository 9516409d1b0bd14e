// The serial layer: up to 16 ports on POSIX termios, opened exclusively,
// read without blocking and configured through termios2 so that any speed
// can be set.
#include "cardreader/SerialPorts.h"
#include "cardreader/SRX1.h"
#include "cardreader/SerialDevice.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace {

constexpr int32_t PortCount = 16;
constexpr int32_t BadPort = -1;
constexpr int32_t PortClosed = -3;
// ReaderFrames.cpp has its own constant of this value and compares SioGetc's result with it, so
// the two must change together.
constexpr int32_t NothingWaiting = -100;
constexpr int32_t UnknownLetter = -101;
constexpr int32_t SystemCallFailed = -103;

// These bits are kept in lineFlags and are also what letter 'R' answers: 1 for DTR, 2 for RTS.
constexpr uint32_t DtrFlag = 1;
constexpr uint32_t RtsFlag = 2;

// SioBaud takes an index into this table as a speed code: 5 gives 9600, 9 gives 115200.
constexpr speed_t SpeedTable[] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The state of one port. A negative fd marks it closed, which CheckPort relies on.
struct TPortEntry {
    int fd = -1;
    // The lines last requested with 'S' and not since cleared with 'C'; the raising done by
    // SioReset is not recorded here.
    uint32_t lineFlags = 0;
    // Zero means that no byte is held.
    unsigned char pushedBack = 0;
    // The port's VMIN and VTIME from before SioReset changed them. SioDone puts these two back and
    // leaves the other settings as they are.
    cc_t savedMinimum = 0;
    cc_t savedTime = 0;
    // The driver's error counters at the last look, the baseline that SioStatus compares with.
    serial_icounter_struct lastCounts{};
};

TPortEntry ports[PortCount];
// One error number for all ports. A later success does not clear it, so SioWinError is meaningful
// right after a failure.
int keptError = 0;

int32_t Fail(int error) {
    keptError = error;
    return SystemCallFailed;
}

// Call this before anything else that may change errno.
int32_t FailWithErrno() { return Fail(errno); }

// 0 for an open port, else its code.
int32_t CheckPort(int32_t port) {
    // The range test must come first, as it guards the array access below.
    if (port < 0 || port >= PortCount)
        return BadPort;
    return ports[port].fd < 0 ? PortClosed : 0;
}

// Just the low byte counts, so 0x153 is read as 'S' (0x53).
char LetterOf(int32_t letter) { return static_cast<char>(letter & 0xFF); }

int Control(int fd, unsigned long request, void* argument = nullptr) {
    return SerialDevice().Ioctl(fd, request, argument);
}

bool ReadSettings(int fd, termios2& settings) { return Control(fd, TCGETS2, &settings) == 0; }
bool WriteSettings(int fd, termios2& settings) { return Control(fd, TCSETS2, &settings) == 0; }

// Reads the settings, lets `change` alter them (false: they cannot be had)
// and applies them: 0, or -103 with the error kept.
template <typename Change> int32_t ApplySettings(int fd, Change change) {
    termios2 settings{};
    if (!ReadSettings(fd, settings))
        return FailWithErrno();
    // A refused value ends here, before anything is written, so the port keeps its former
    // settings.
    if (!change(settings))
        return Fail(EINVAL);
    return WriteSettings(fd, settings) ? 0 : FailWithErrno();
}

// TIOCMBIS and TIOCMBIC touch just the lines named, so DTR and RTS can change independently.
bool ChangeLines(int fd, bool on, int lines) { return Control(fd, on ? TIOCMBIS : TIOCMBIC, &lines) == 0; }

// Raises DTR and RTS again where their flags say they were last set.
void RestoreLines(const TPortEntry& entry) {
    // This only raises lines: one without its flag is left as it is, not lowered.
    if (entry.lineFlags & DtrFlag)
        ChangeLines(entry.fd, true, TIOCM_DTR);
    if (entry.lineFlags & RtsFlag)
        ChangeLines(entry.fd, true, TIOCM_RTS);
}

void SetSpeed(termios2& settings, speed_t bitsPerSecond) {
    // The speed code is held twice in c_cflag, for output and, shifted by IBSHIFT, for input. Both
    // are set to BOTHER, which makes the driver take the plain numbers in c_ospeed and c_ispeed.
    settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = bitsPerSecond;
    settings.c_ospeed = bitsPerSecond;
}

bool SetParity(termios2& settings, int32_t parity) {
    // In order: none, odd, even, mark, space. CMSPAR makes the parity bit constant, and PARODD
    // then selects mark over space.
    static constexpr tcflag_t flags[] = {0, PARENB | PARODD, PARENB, PARENB | CMSPAR | PARODD,
                                         PARENB | CMSPAR};
    if (parity < 0 || parity > 4)
        return false;
    // All three bits are cleared first, or going from mark to even would leave PARODD and CMSPAR
    // set.
    settings.c_cflag = (settings.c_cflag & ~(PARENB | PARODD | CMSPAR)) | flags[parity];
    return true;
}

// 0 one stop bit, 2 two; one and a half has no termios form.
bool SetStopBits(termios2& settings, int32_t stopBits) {
    if (stopBits != 0 && stopBits != 2)
        return false;
    settings.c_cflag = stopBits == 2 ? settings.c_cflag | CSTOPB : settings.c_cflag & ~CSTOPB;
    return true;
}

bool SetWordLength(termios2& settings, int32_t bits) {
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    if (bits < 5 || bits > 8)
        return false;
    // The old size is masked out first because CSIZE is a field of several bits: 8 selects
    // sizes[3], CS8.
    settings.c_cflag = (settings.c_cflag & ~CSIZE) | sizes[bits - 5];
    return true;
}

// Raw bytes at 9600 bits per second, 8 data bits, even parity, one stop bit,
// no flow control, reads that return at once. Parity checking and the
// marking of bad bytes stay as the port had them.
void SetReaderDefaults(termios2& settings) {
    // Without these the driver would alter or swallow data: ICRNL turns 0x0D into 0x0A, ISTRIP
    // drops the top bit, and IXON takes 0x11 and 0x13 as flow control.
    settings.c_iflag &= ~(IGNBRK | BRKINT | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
    settings.c_oflag &= ~OPOST;
    settings.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag &= ~(CRTSCTS | CSTOPB);
    // CREAD enables the receiver; CLOCAL ignores the carrier line, so a reader that does not drive
    // it still works.
    settings.c_cflag |= CREAD | CLOCAL;
    SetParity(settings, 2);
    SetWordLength(settings, 8);
    SetSpeed(settings, 9600);
    // The start and stop characters take effect once SioFlow turns on software flow with 'S'.
    settings.c_cc[VSTART] = 0x11;
    settings.c_cc[VSTOP] = 0x13;
    // With both at zero a read returns 0 when nothing has arrived, which SioGetc reports as -100.
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
}

void PortPath(int32_t port, char* path, size_t size) {
    char name[16];
    // Port 3 uses the path in SRX1_PORT3, or /dev/ttyS3 when that variable is unset or empty.
    std::snprintf(name, sizeof name, "SRX1_PORT%d", static_cast<int>(port));
    const char* configured = std::getenv(name);
    if (configured && *configured)
        std::snprintf(path, size, "%s", configured);
    else
        std::snprintf(path, size, "/dev/ttyS%d", static_cast<int>(port));
}

void ReadCounts(int fd, serial_icounter_struct& counts) {
    // A driver without these counters gets a baseline of zeros.
    if (Control(fd, TIOCGICOUNT, &counts) != 0)
        counts = serial_icounter_struct{};
}

bool WriteAll(int fd, const unsigned char* bytes, size_t count) {
    // A write may take just part of the bytes: if 4 of 10 go out, the loop continues with the
    // other 6.
    while (count > 0) {
        ssize_t written = SerialDevice().Write(fd, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<size_t>(written);
            continue;
        }
        // A full driver queue and an interrupted call are no failures; both lead to the poll below
        // and another try.
        if (written < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        pollfd writable{fd, POLLOUT, 0};
        // The -1 sets no time limit, so the caller blocks until the port can take more or reports
        // an error condition.
        SerialDevice().Poll(&writable, 1, -1);
    }
    return true;
}

int32_t PushedBackByte(TPortEntry& entry) {
    // Clearing the slot hands the byte out once.
    int32_t byte = entry.pushedBack;
    entry.pushedBack = 0;
    return byte;
}

int32_t SetLine(int32_t port, int32_t letter, uint32_t flag, int line) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    switch (LetterOf(letter)) {
    case 'S':
        // The request is recorded even if the device refuses it; the result then is 0 instead of
        // 1.
        entry.lineFlags |= flag;
        return ChangeLines(entry.fd, true, line) ? 1 : 0;
    case 'C':
        entry.lineFlags &= ~flag;
        return ChangeLines(entry.fd, false, line) ? 1 : 0;
    case 'R':
        // Answers the recorded request without asking the device.
        return static_cast<int32_t>(entry.lineFlags & flag);
    default:
        return UnknownLetter;
    }
}

// `result` when the modem line is on; 0 when it is off or cannot be read.
int32_t ModemLine(int32_t port, int line, int32_t result) {
    if (int32_t check = CheckPort(port))
        return check;
    int lines = 0;
    if (Control(ports[port].fd, TIOCMGET, &lines) != 0)
        return 0;
    return (lines & line) ? result : 0;
}

int32_t QueueCount(int32_t port, unsigned long request) {
    if (int32_t check = CheckPort(port))
        return check;
    int count = 0;
    // A failed query looks like an empty queue to the caller.
    if (Control(ports[port].fd, request, &count) != 0)
        return 0;
    return count;
}

} // namespace

// False covers a timeout, a failed poll and a port that is not open. True can also mean an error
// or hang-up on the port, so the caller must still read to learn what happened. A byte held by
// SioUnGetc is not seen here.
bool WaitForInput(int32_t port, int milliseconds) {
    if (CheckPort(port) != 0)
        return false;
    pollfd readable{ports[port].fd, POLLIN, 0};
    return SerialDevice().Poll(&readable, 1, milliseconds) > 0;
}

SRX1_EXPORT int32_t SioReset(int32_t port, int32_t inputQueueSize, int32_t outputQueueSize) {
    (void)inputQueueSize; // the driver sizes its own queues
    (void)outputQueueSize;
    if (port < 0 || port >= PortCount)
        return BadPort;
    TPortEntry& entry = ports[port];
    // An open port is not reopened; SioDone has to close it first.
    if (entry.fd >= 0)
        return Fail(EBUSY);
    char path[4096];
    PortPath(port, path, sizeof path);
    // O_NOCTTY keeps the port from becoming the controlling terminal of the process. O_NONBLOCK
    // keeps the open from waiting for a carrier and makes reads and writes return at once, which
    // the EAGAIN handling in this file expects.
    entry.fd = SerialDevice().Open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (entry.fd < 0)
        return FailWithErrno();
    // From here on other opens of the device fail with EBUSY, except by privileged processes.
    if (Control(entry.fd, TIOCEXCL) != 0)
        return FailWithErrno();
    termios2 settings{};
    if (!ReadSettings(entry.fd, settings))
        return FailWithErrno();
    // These must be saved before SetReaderDefaults sets both to zero.
    entry.savedMinimum = settings.c_cc[VMIN];
    entry.savedTime = settings.c_cc[VTIME];
    SetReaderDefaults(settings);
    if (!WriteSettings(entry.fd, settings))
        return FailWithErrno();
    // Devices without modem lines (ptys, some adapters) work without them.
    ChangeLines(entry.fd, true, TIOCM_DTR | TIOCM_RTS);
    // Taken last, so that SioStatus does not report errors counted before the port was set up.
    ReadCounts(entry.fd, entry.lastCounts);
    return 0;
}

SRX1_EXPORT int32_t SioDone(int32_t port) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    termios2 settings{};
    // Restoring is a best effort: a device that no longer answers is still closed.
    if (ReadSettings(entry.fd, settings)) {
        settings.c_cc[VMIN] = entry.savedMinimum;
        settings.c_cc[VTIME] = entry.savedTime;
        WriteSettings(entry.fd, settings);
    }
    // Exclusive use must be given up while the descriptor is still open.
    Control(entry.fd, TIOCNXCL);
    int fd = entry.fd;
    // The entry is marked closed before the call, so the port can be opened again even when Close
    // reports a failure.
    entry.fd = -1;
    return SerialDevice().Close(fd) == 0 ? 1 : 0;
}

// Unlike SioParms, this answers 1 for success and 0 when the settings cannot be read or written.
SRX1_EXPORT int32_t SioBaud(int32_t port, int32_t speed) {
    if (int32_t check = CheckPort(port))
        return check;
    uint32_t requested = static_cast<uint32_t>(speed);
    termios2 settings{};
    if (!ReadSettings(ports[port].fd, settings))
        return 0;
    // Values from 0 to 9 are codes and anything else is the speed itself: 4 gives 4800, while
    // 250000 is passed on unchanged.
    SetSpeed(settings, requested < 10 ? SpeedTable[requested] : requested);
    return WriteSettings(ports[port].fd, settings) ? 1 : 0;
}

SRX1_EXPORT int32_t SioParms(int32_t port, int32_t parity, int32_t stopBits, int32_t wordLength) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    // The three values are applied together or not at all: parity 2 with an unsupported word
    // length leaves the parity unchanged too.
    if (int32_t result = ApplySettings(entry.fd, [&](termios2& settings) {
            return SetParity(settings, parity) && SetStopBits(settings, stopBits) &&
                   SetWordLength(settings, wordLength);
        }))
        return result;
    // Done after the settings are written, so lines the caller asked for are up again whatever the
    // driver did to them.
    RestoreLines(entry);
    return 0;
}

SRX1_EXPORT int32_t SioFlow(int32_t port, int32_t letter) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    char flow = LetterOf(letter);
    if (int32_t result = ApplySettings(entry.fd, [flow](termios2& settings) {
            // 'H' selects hardware flow, 'S' software flow and 'N' neither, each switching the
            // others off. Another letter leaves the flow settings alone and still answers 0.
            if (flow == 'H' || flow == 'S' || flow == 'N') {
                settings.c_cflag = flow == 'H' ? settings.c_cflag | CRTSCTS : settings.c_cflag & ~CRTSCTS;
                settings.c_iflag =
                    flow == 'S' ? settings.c_iflag | IXON | IXOFF : settings.c_iflag & ~(IXON | IXOFF);
            }
            return true;
        }))
        return result;
    // Without hardware flow RTS is no longer driven by the port.
    if (flow == 'S' || flow == 'N')
        ChangeLines(entry.fd, false, TIOCM_RTS);
    // This comes after RTS is lowered, so RTS goes up again if the caller had asked for it with
    // SioRTS 'S'.
    RestoreLines(entry);
    return 0;
}

SRX1_EXPORT int32_t SioPutc(int32_t port, int32_t byte) {
    if (int32_t check = CheckPort(port))
        return check;
    unsigned char value = static_cast<unsigned char>(byte & 0xFF);
    // Success means the driver has accepted the byte, not that it has left the wire.
    return WriteAll(ports[port].fd, &value, 1) ? 0 : FailWithErrno();
}

SRX1_EXPORT int32_t SioPuts(int32_t port, const char* buffer, int32_t count) {
    if (int32_t check = CheckPort(port))
        return check;
    if (count <= 0 || !buffer)
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
    // Answers the full count or -103; a partial count is not reported, even if some bytes went out
    // before the failure.
    return WriteAll(ports[port].fd, bytes, static_cast<size_t>(count)) ? count : FailWithErrno();
}

SRX1_EXPORT int32_t SioGetc(int32_t port) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    // The held byte goes first, since it was read before whatever the driver has waiting.
    if (entry.pushedBack)
        return PushedBackByte(entry);
    unsigned char byte = 0;
    ssize_t got = SerialDevice().Read(entry.fd, &byte, 1);
    if (got == 1)
        return byte;
    // The test for 0 comes first because errno is set just when the read fails.
    if (got == 0 || errno == EAGAIN || errno == EINTR)
        return NothingWaiting;
    return FailWithErrno();
}

SRX1_EXPORT int32_t SioGets(int32_t port, char* buffer, int32_t size) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    if (size <= 0 || !buffer)
        return 0;
    // A held byte is returned alone, even if more is waiting; the caller gets the rest with the
    // next call.
    if (entry.pushedBack) {
        buffer[0] = static_cast<char>(PushedBackByte(entry));
        return 1;
    }
    // Takes what is there, up to `size` bytes, and adds no terminator.
    ssize_t got = SerialDevice().Read(entry.fd, buffer, static_cast<size_t>(size));
    if (got >= 0)
        return static_cast<int32_t>(got);
    return errno == EAGAIN || errno == EINTR ? 0 : FailWithErrno();
}

SRX1_EXPORT int32_t SioUnGetc(int32_t port, int32_t byte) {
    if (int32_t check = CheckPort(port))
        return check;
    // There is room for one byte, so a second call before a read replaces the first.
    ports[port].pushedBack = static_cast<unsigned char>(byte & 0xFF);
    return 0;
}

SRX1_EXPORT int32_t SioRxClear(int32_t port) {
    if (int32_t check = CheckPort(port))
        return check;
    // Reading through SioGetc also drops a held byte. The loop ends at the first negative code, so
    // a read error ends it as an empty port does. Exchange relies on this to keep old input out of
    // the next answer.
    while (SioGetc(port) >= 0) {
    }
    return 0;
}

SRX1_EXPORT int32_t SioTxClear(int32_t port) {
    // Nothing is discarded: the bytes already handed over are sent.
    return CheckPort(port);
}

// Counts the driver's bytes only; one held by SioUnGetc is not included.
SRX1_EXPORT int32_t SioRxQue(int32_t port) { return QueueCount(port, FIONREAD); }

SRX1_EXPORT int32_t SioTxQue(int32_t port) { return QueueCount(port, TIOCOUTQ); }

// The error kinds counted by the driver since the last call, as the flags
// receive overflow 0x01, overrun 0x02, parity 0x04, framing 0x08, break 0x10.
SRX1_EXPORT int32_t SioStatus(int32_t port, int32_t mask) {
    if (int32_t check = CheckPort(port))
        return check;
    TPortEntry& entry = ports[port];
    serial_icounter_struct counts{};
    if (Control(entry.fd, TIOCGICOUNT, &counts) != 0)
        return 0;
    const serial_icounter_struct& last = entry.lastCounts;
    // The counters are compared for change, not size: parity going from 3 to 5 sets 0x04 once.
    int32_t flags = (counts.buf_overrun != last.buf_overrun ? 0x01 : 0) |
                    (counts.overrun != last.overrun ? 0x02 : 0) | (counts.parity != last.parity ? 0x04 : 0) |
                    (counts.frame != last.frame ? 0x08 : 0) | (counts.brk != last.brk ? 0x10 : 0);
    // The whole baseline moves on, so an error kind left out of `mask` is not reported by a later
    // call either.
    entry.lastCounts = counts;
    return flags & mask;
}

SRX1_EXPORT int32_t SioDTR(int32_t port, int32_t letter) { return SetLine(port, letter, DtrFlag, TIOCM_DTR); }

SRX1_EXPORT int32_t SioRTS(int32_t port, int32_t letter) { return SetLine(port, letter, RtsFlag, TIOCM_RTS); }

// The modem line functions each answer a bit of their own, so their results can be combined with
// OR.
SRX1_EXPORT int32_t SioCTS(int32_t port) { return ModemLine(port, TIOCM_CTS, 0x10); }

SRX1_EXPORT int32_t SioDSR(int32_t port) { return ModemLine(port, TIOCM_DSR, 0x20); }

SRX1_EXPORT int32_t SioRI(int32_t port) { return ModemLine(port, TIOCM_RI, 0x40); }

SRX1_EXPORT int32_t SioDCD(int32_t port) { return ModemLine(port, TIOCM_CD, 0x80); }

SRX1_EXPORT int32_t SioBrkSig(int32_t port, int32_t letter) {
    if (int32_t check = CheckPort(port))
        return check;
    switch (LetterOf(letter)) {
    // 'A' holds the line in a break until 'C' ends it; 'D' leaves the line alone.
    case 'A':
        return Control(ports[port].fd, TIOCSBRK) == 0 ? 1 : 0;
    case 'C':
        return Control(ports[port].fd, TIOCCBRK) == 0 ? 1 : 0;
    case 'D':
        return 0;
    default:
        return UnknownLetter;
    }
}

// Port input/output addresses are not open to a user program.
SRX1_EXPORT int32_t SioRead(int32_t port, int32_t offset) {
    (void)offset;
    if (int32_t check = CheckPort(port))
        return check;
    return Fail(EPERM);
}

SRX1_EXPORT int32_t SioInfo(int32_t letter) {
    switch (LetterOf(letter)) {
    case 'V':
    case '3':
        return 34;
    case '?':
        return 0;
    case 'I':
        return 1;
    default:
        return -1;
    }
}

SRX1_EXPORT int32_t SioDebug(int32_t value) {
    (void)value;
    return 0;
}

SRX1_EXPORT int32_t SioWinError(char* buffer, int32_t size) {
    if (buffer && size > 0) {
        char text[256];
        // This is the GNU form of strerror_r, which may return a string of its own and leave
        // `text` untouched, so the returned pointer is the one to use.
        const char* message = strerror_r(keptError, text, sizeof text);
        // A message that does not fit is cut to size - 1 characters and still terminated. With a
        // null buffer the caller just gets the number.
        std::snprintf(buffer, static_cast<size_t>(size), "%s", message);
    }
    return keptError;
}
