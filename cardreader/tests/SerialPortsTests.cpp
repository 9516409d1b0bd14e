/*
 * Checks the Sio functions against a pty pair, whose far end the tests read and write, and a fake
 * device that records the settings, modem lines and break asked for and can be told to fail. The
 * first tests need no open port: they cover bad port numbers, a missing device and calls that take
 * no port. The others share a fixture that opens port 2 before each test and closes it afterwards.
 * Failures show in the return value, and after -103 SioWinError gives the system's error number
 * and text.
 */
#include "cardreader/SRX1.h"
#include "cardreader/tests/FakeSerialDevice.h"
#include "cardreader/tests/PtyPair.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace {

std::string WinErrorText() {
    char text[200] = {};
    SioWinError(text, sizeof text);
    return text;
}

TEST(SerialPortChecks, BadAndClosedPortsAreRefusedByEveryFunction) {
    char buffer[8];
    // Each entry binds the further arguments, so that the loop can call every function with a port
    // alone.
    const std::vector<std::pair<const char*, std::function<int32_t(int32_t)>>> functions = {
        {"SioBaud", [](int32_t p) { return SioBaud(p, 5); }},
        {"SioBrkSig", [](int32_t p) { return SioBrkSig(p, 'D'); }},
        {"SioCTS", SioCTS},
        {"SioDCD", SioDCD},
        {"SioDone", SioDone},
        {"SioDSR", SioDSR},
        {"SioDTR", [](int32_t p) { return SioDTR(p, 'R'); }},
        {"SioFlow", [](int32_t p) { return SioFlow(p, 'N'); }},
        {"SioGetc", SioGetc},
        {"SioGets", [&](int32_t p) { return SioGets(p, buffer, sizeof buffer); }},
        {"SioParms", [](int32_t p) { return SioParms(p, 2, 0, 8); }},
        {"SioPutc", [](int32_t p) { return SioPutc(p, 0x41); }},
        {"SioPuts", [](int32_t p) { return SioPuts(p, "A", 1); }},
        {"SioRead", [](int32_t p) { return SioRead(p, 0); }},
        {"SioRI", SioRI},
        {"SioRTS", [](int32_t p) { return SioRTS(p, 'R'); }},
        {"SioRxClear", SioRxClear},
        {"SioRxQue", SioRxQue},
        {"SioStatus", [](int32_t p) { return SioStatus(p, 0xFF); }},
        {"SioTxClear", SioTxClear},
        {"SioTxQue", SioTxQue},
        {"SioUnGetc", [](int32_t p) { return SioUnGetc(p, 0x41); }},
    };
    for (const auto& [name, function] : functions) {
        SCOPED_TRACE(name);
        // -1 and 16 lie outside the port numbers and give -1; 9 is a valid number whose port was
        // not opened and gives -3.
        EXPECT_EQ(function(-1), -1);
        EXPECT_EQ(function(16), -1);
        EXPECT_EQ(function(9), -3);
    }
    // SioReset stands apart because it is the call that opens a port: only the range check applies
    // to it.
    EXPECT_EQ(SioReset(-1, 1024, 1024), -1);
    EXPECT_EQ(SioReset(16, 1024, 1024), -1);
}

TEST(SerialPortChecks, AMissingDeviceIsASystemErrorWithItsText) {
    ScopedEnvironment path("SRX1_PORT4", "/nonexistent/serial-device");
    EXPECT_EQ(SioReset(4, 1024, 1024), -103);
    // Without a buffer only the number is returned. The error stays set, so the text can still be
    // fetched by the next call.
    EXPECT_EQ(SioWinError(nullptr, 0), ENOENT);
    EXPECT_EQ(WinErrorText(), "No such file or directory");
    // Filled with x to show that the cut text is still terminated: four bytes hold "No " and the
    // zero.
    char small[4] = {'x', 'x', 'x', 'x'};
    SioWinError(small, sizeof small);
    EXPECT_STREQ(small, "No ");
    EXPECT_EQ(SioGetc(4), -3);
}

TEST(SerialPortChecks, InfoDebugAndLettersByTheirLowestByte) {
    // Only the lowest byte counts: 0x100 + 'V' is 0x156, whose low byte 0x56 is 'V' again. Case
    // matters, as 'v' gives -1.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{'V', 34}, {'3', 34}, {'?', 0},         {'I', 1},
                                                            {'v', -1}, {'X', -1}, {0x100 + 'V', 34}};
    for (const auto& [letter, result] : cases)
        EXPECT_EQ(SioInfo(letter), result) << letter;
    EXPECT_EQ(SioDebug(12345), 0);
}

// The order of the members matters: portPath takes the near end's name from pair, so pair must be
// declared before it. SetUp runs once all of them exist, and TearDown closes the port while they
// still do. A test may close the port itself, since TearDown ignores the result of SioDone.
class SerialPortTest : public ::testing::Test {
protected:
    static constexpr int32_t Port = 2;
    TPtyPair pair;
    TFakeSerialDevice device;
    ScopedEnvironment portPath{"SRX1_PORT2", pair.Near()};
    int far = pair.Far();

    void SetUp() override { ASSERT_EQ(SioReset(Port, 1024, 1024), 0); }
    void TearDown() override { SioDone(Port); }

    // Returns fewer than count bytes after two seconds of silence or a failed read, so that lost
    // bytes fail the caller's comparison instead of hanging the test.
    std::string ReadFar(size_t count) {
        std::string text;
        while (text.size() < count) {
            pollfd readable{far, POLLIN, 0};
            if (::poll(&readable, 1, 2000) <= 0)
                break;
            char chunk[64];
            ssize_t got = ::read(far, chunk, std::min(sizeof chunk, count - text.size()));
            if (got <= 0)
                break;
            text.append(chunk, static_cast<size_t>(got));
        }
        return text;
    }
    // Bytes cross the pty with a delay, so this polls the queue for about a second (200 times 5
    // ms) before the test goes on. The count must match exactly, so nothing else may be waiting
    // when it is called.
    void WriteFarAndWait(const std::string& text) {
        ASSERT_EQ(::write(far, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        for (int i = 0; i < 200 && SioRxQue(Port) < static_cast<int32_t>(text.size()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(SioRxQue(Port), static_cast<int32_t>(text.size()));
    }
};

TEST_F(SerialPortTest, ThePortIsExclusiveOpenedOnceAndClosedByDone) {
    int exclusive = 0;
    ASSERT_EQ(::ioctl(device.lastOpened, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 1);
    // A second opening fails with EBUSY and must not disturb the first one.
    EXPECT_EQ(SioReset(Port, 1024, 1024), -103);
    EXPECT_EQ(SioWinError(nullptr, 0), EBUSY);
    EXPECT_EQ(SioTxQue(Port), 0) << "the first opening stays in use";
    EXPECT_EQ(SioDone(Port), 1);
    EXPECT_EQ(SioGetc(Port), -3);
    // F_GETFD fails on a closed descriptor; this holds as long as nothing has been opened under
    // the same number since.
    EXPECT_EQ(fcntl(device.lastOpened, F_GETFD), -1) << "the device is closed";
}

TEST_F(SerialPortTest, ResetSetsRawEvenParityAt9600WithBothLinesOn) {
    termios2 settings = device.Settings();
    EXPECT_EQ(settings.c_ospeed, 9600u);
    EXPECT_EQ(settings.c_cflag & (PARODD | CMSPAR | CSTOPB | CRTSCTS), 0u);
    // Word length and parity are checked in what was asked of the device, because the pty does not
    // keep them.
    EXPECT_EQ(device.applied.c_cflag & (CSIZE | PARENB | PARODD), static_cast<tcflag_t>(CS8 | PARENB));
    EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(settings.c_oflag & OPOST, 0u);
    // With both at 0 a read returns at once with whatever is there, even nothing.
    EXPECT_EQ(settings.c_cc[VMIN], 0);
    EXPECT_EQ(settings.c_cc[VTIME], 0);
    EXPECT_EQ(device.lines & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR | TIOCM_RTS);
    // The flags follow only what SioDTR and SioRTS set.
    EXPECT_EQ(SioDTR(Port, 'R'), 0);
    EXPECT_EQ(SioRTS(Port, 'R'), 0);
}

TEST_F(SerialPortTest, BytesWrittenArriveAndNothingIsDiscardedByTxClear) {
    // Only the low byte is sent: 0x141 goes out as 0x41, 'A'.
    EXPECT_EQ(SioPutc(Port, 0x141), 0);
    // The length decides, not a terminator, so the zero byte inside is sent too. The expected
    // string below needs its explicit length of 5 for the same reason.
    EXPECT_EQ(SioPuts(Port, "B\0D\xFF", 4), 4);
    EXPECT_EQ(SioTxClear(Port), 0);
    EXPECT_EQ(ReadFar(5), std::string("AB\0D\xFF", 5));
    EXPECT_EQ(SioTxQue(Port), 0);
}

TEST_F(SerialPortTest, BytesReceivedAreReadOneByOneOrAtOnce) {
    WriteFarAndWait("xyz");
    EXPECT_EQ(SioGetc(Port), 'x');
    char buffer[8] = {};
    EXPECT_EQ(SioGets(Port, buffer, sizeof buffer), 2);
    EXPECT_EQ(std::string(buffer, 2), "yz");
}

TEST_F(SerialPortTest, SilenceAndThePushedBackByte) {
    char buffer[8] = {};
    EXPECT_EQ(SioGetc(Port), -100);
    EXPECT_EQ(SioGets(Port, buffer, sizeof buffer), 0);

    EXPECT_EQ(SioUnGetc(Port, 0x41), 0);
    EXPECT_EQ(SioGetc(Port), 0x41);
    EXPECT_EQ(SioGetc(Port), -100);

    WriteFarAndWait("q");
    // With a byte pushed back, SioGets hands over that one alone, although 'q' is waiting and the
    // buffer has room; 'q' comes with the next call.
    EXPECT_EQ(SioUnGetc(Port, 0x41), 0);
    EXPECT_EQ(SioGets(Port, buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 0x41);
    EXPECT_EQ(SioGetc(Port), 'q');

    EXPECT_EQ(SioUnGetc(Port, 0), 0);
    EXPECT_EQ(SioGetc(Port), -100) << "the byte 0 pushes nothing back";
}

TEST_F(SerialPortTest, RxClearDropsWaitingAndPushedBackBytes) {
    WriteFarAndWait("12345");
    // Pushed back on top of the five waiting bytes, so that the clearing has both kinds to drop.
    SioUnGetc(Port, 0x42);
    EXPECT_EQ(SioRxClear(Port), 0);
    EXPECT_EQ(SioRxQue(Port), 0);
    EXPECT_EQ(SioGetc(Port), -100);
}

TEST_F(SerialPortTest, SpeedsAreIndexesOrBitsPerSecond) {
    // Values from 0 to 9 are indexes, as 0 for 110 and 9 for 115200; from 10 on the number is the
    // speed itself, so 10 means 10 bits per second. The last case also sets the speed that the
    // failed change below must leave in place.
    const std::vector<std::pair<int32_t, speed_t>> cases = {{5, 9600}, {0, 110},         {9, 115200},
                                                            {10, 10},  {115200, 115200}, {250000, 250000}};
    for (const auto& [speed, bitsPerSecond] : cases) {
        EXPECT_EQ(SioBaud(Port, speed), 1) << speed;
        EXPECT_EQ(device.Settings().c_ospeed, bitsPerSecond) << speed;
    }
    device.failSettings = true;
    EXPECT_EQ(SioBaud(Port, 7), 0);
    EXPECT_EQ(device.Settings().c_ospeed, 250000u);
}

TEST_F(SerialPortTest, ParametersReadBackOrAreRefusedUnapplied) {
    struct Case {
        int32_t parity, stopBits, wordLength;
        tcflag_t flags;
    };
    // Parity 0 is none, 1 odd, 2 even, 3 mark and 4 space; stop bits 0 leaves CSTOPB off and 2
    // sets it.
    const std::vector<Case> applied = {
        {2, 0, 8, PARENB | CS8},
        {1, 2, 7, PARENB | PARODD | CSTOPB | CS7},
        {0, 0, 6, CS6},
        {3, 0, 5, PARENB | PARODD | CMSPAR | CS5},
        {4, 2, 8, PARENB | CMSPAR | CSTOPB | CS8},
    };
    const tcflag_t mask = PARENB | PARODD | CMSPAR | CSTOPB | CSIZE;
    // The pty itself keeps what it can: odd, mark or space and the stop bits.
    const tcflag_t kept = PARODD | CMSPAR | CSTOPB;
    for (const Case& c : applied) {
        EXPECT_EQ(SioParms(Port, c.parity, c.stopBits, c.wordLength), 0) << c.parity;
        EXPECT_EQ(device.applied.c_cflag & mask, c.flags) << c.parity;
        EXPECT_EQ(device.Settings().c_cflag & kept, c.flags & kept) << c.parity;
    }
    // Puts a known setting in place, against which the refused calls can be seen to change
    // nothing.
    SioParms(Port, 2, 0, 8);
    // Each case has one bad value: stop bits 1, parity 5, word length 9 and word length 4. The
    // flags are not used here.
    const std::vector<Case> refused = {{2, 1, 8, 0}, {5, 0, 8, 0}, {2, 0, 9, 0}, {2, 0, 4, 0}};
    for (const Case& c : refused) {
        EXPECT_EQ(SioParms(Port, c.parity, c.stopBits, c.wordLength), -103);
        EXPECT_EQ(SioWinError(nullptr, 0), EINVAL);
        EXPECT_EQ(device.applied.c_cflag & mask, static_cast<tcflag_t>(PARENB | CS8)) << "nothing applied";
    }
    EXPECT_EQ(WinErrorText(), "Invalid argument");
    // Valid parameters that the device rejects give EIO, unlike the EINVAL of parameters refused
    // beforehand.
    device.failSettings = true;
    EXPECT_EQ(SioParms(Port, 1, 0, 8), -103);
    EXPECT_EQ(SioWinError(nullptr, 0), EIO);
}

TEST_F(SerialPortTest, FlowControlByLetter) {
    // The order also shows that each choice removes the one before it: 'S' must clear CRTSCTS, and
    // 'N' must clear IXON and IXOFF.
    const std::vector<std::pair<char, tcflag_t>> cases = {{'H', 0}, {'S', IXON | IXOFF}, {'N', 0}};
    for (const auto& [letter, inputFlags] : cases) {
        EXPECT_EQ(SioFlow(Port, letter), 0) << letter;
        termios2 settings = device.Settings();
        EXPECT_EQ((settings.c_cflag & CRTSCTS) != 0, letter == 'H') << letter;
        EXPECT_EQ(settings.c_iflag & (IXON | IXOFF), inputFlags) << letter;
    }
    // An unknown letter returns 0 like a success but leaves the flow control as it was, here that
    // of 'S'.
    SioFlow(Port, 'S');
    EXPECT_EQ(SioFlow(Port, 'Q'), 0);
    EXPECT_EQ(device.Settings().c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    device.failSettings = true;
    EXPECT_EQ(SioFlow(Port, 'N'), -103);
    EXPECT_EQ(SioWinError(nullptr, 0), EIO);
}

TEST_F(SerialPortTest, SettingsRaiseTheLinesThatTheirFlagsHold) {
    EXPECT_EQ(SioRTS(Port, 'S'), 1);
    // Drops both lines behind the library's back. The next change of settings raises RTS alone,
    // since only SioRTS has set its flag; that opening the port raised DTR does not count.
    device.lines = 0;
    EXPECT_EQ(SioFlow(Port, 'N'), 0);
    EXPECT_EQ(device.lines, TIOCM_RTS);
    EXPECT_EQ(SioRTS(Port, 'C'), 1);
    EXPECT_EQ(SioDTR(Port, 'S'), 1);
    EXPECT_EQ(SioFlow(Port, 'S'), 0);
    EXPECT_EQ(device.lines, TIOCM_DTR) << "RTS is no longer driven";
    device.lines = 0;
    EXPECT_EQ(SioParms(Port, 2, 0, 8), 0);
    EXPECT_EQ(device.lines, TIOCM_DTR);
}

TEST_F(SerialPortTest, DtrAndRtsByLetter) {
    struct Line {
        std::function<int32_t(int32_t, int32_t)> function;
        int bit;
        int32_t flag;
    };
    for (const Line& line : {Line{SioDTR, TIOCM_DTR, 1}, Line{SioRTS, TIOCM_RTS, 2}}) {
        SCOPED_TRACE(line.flag);
        EXPECT_EQ(line.function(Port, 'C'), 1);
        EXPECT_EQ(device.lines & line.bit, 0);
        EXPECT_EQ(line.function(Port, 'R'), 0);
        EXPECT_EQ(line.function(Port, 'S'), 1);
        EXPECT_EQ(device.lines & line.bit, line.bit);
        // The line is lowered without the library, and 'R' still returns the flag: 1 for DTR, 2
        // for RTS.
        device.lines &= ~line.bit;
        EXPECT_EQ(line.function(Port, 'R'), line.flag) << "the flag, not the line";
        EXPECT_EQ(line.function(Port, 'X'), -101);
        device.failLines = true;
        EXPECT_EQ(line.function(Port, 'C'), 0);
        EXPECT_EQ(line.function(Port, 'R'), 0) << "the flag was cleared all the same";
        device.failLines = false;
    }
}

TEST_F(SerialPortTest, ModemStatusBits) {
    struct Case {
        std::function<int32_t(int32_t)> function;
        int line;
        int32_t bit;
    };
    for (const Case& c : {Case{SioCTS, TIOCM_CTS, 0x10}, Case{SioDSR, TIOCM_DSR, 0x20},
                          Case{SioRI, TIOCM_RI, 0x40}, Case{SioDCD, TIOCM_CD, 0x80}}) {
        SCOPED_TRACE(c.bit);
        // All lines but the tested one are on, so a function that looks at a wrong bit returns
        // something other than 0.
        device.lines = ~c.line;
        EXPECT_EQ(c.function(Port), 0);
        device.lines = c.line;
        EXPECT_EQ(c.function(Port), c.bit);
        // A failure to read the lines looks the same as a line that is off.
        device.failLines = true;
        EXPECT_EQ(c.function(Port), 0);
        device.failLines = false;
    }
}

TEST_F(SerialPortTest, BreakByLetter) {
    // 'A' turns the break on and 'C' turns it off, each returning 1; 'D' returns 0 and leaves it
    // as it is.
    EXPECT_EQ(SioBrkSig(Port, 'A'), 1);
    EXPECT_TRUE(device.breakOn);
    EXPECT_EQ(SioBrkSig(Port, 'D'), 0);
    EXPECT_TRUE(device.breakOn);
    EXPECT_EQ(SioBrkSig(Port, 'C'), 1);
    EXPECT_FALSE(device.breakOn);
    EXPECT_EQ(SioBrkSig(Port, 'X'), -101);
    device.failLines = true;
    EXPECT_EQ(SioBrkSig(Port, 'A'), 0);
}

TEST_F(SerialPortTest, StatusReportsTheErrorKindsCountedSinceTheLastCall) {
    EXPECT_EQ(SioStatus(Port, 0xFF), 0);
    device.counts.parity = 2;
    device.counts.frame = 1;
    device.counts.brk = 1;
    // The bits tell kinds, not amounts, so two parity errors count as one. The next call asks for
    // every bit and gets 0: what a mask leaves out is not kept for later.
    EXPECT_EQ(SioStatus(Port, 0x0C), 0x0C);
    EXPECT_EQ(SioStatus(Port, 0xFF), 0) << "reported once";
    device.counts.overrun = 5;
    device.counts.buf_overrun = 1;
    EXPECT_EQ(SioStatus(Port, 0x01), 0x01);
}

TEST_F(SerialPortTest, PortInputOutputIsNotOpenToTheLibrary) {
    // The port is open here, so the refusal is the function's own and not the -3 of a closed port.
    EXPECT_EQ(SioRead(Port, 0), -103);
    EXPECT_EQ(SioWinError(nullptr, 0), EPERM);
}

} // namespace
