// Frames to the reader and T=1 blocks to the card: the sent bytes closed by
// their XOR, answers of three header bytes (the third the data count), the
// data and an XOR check byte, each byte awaited against a deadline.
#include "cardreader/ReaderFrames.h"
#include "cardreader/HexConversions.h"
#include "cardreader/SRX1.h"
#include "cardreader/SerialPorts.h"

#include <cstring>
#include <ctime>

namespace {

constexpr int32_t NothingWaiting = -100;
constexpr int32_t MaximumCommandText = 512;
constexpr int32_t MaximumBlockData = 60;
constexpr int32_t MaximumSendData = 315;

constexpr unsigned char MoreData = 0x20;
constexpr unsigned char SequenceBit = 0x40;

// The sequence bit N(S) of the last I-block sent to the card.
unsigned char SendState = SequenceBit;

int64_t NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A byte of the port, -100 when none came within `milliseconds` of the first
// empty look, or another negative code of the port at once.
int32_t ReadByteWithin(int32_t port, int milliseconds) {
    int64_t deadline = -1;
    for (;;) {
        int32_t result = SioGetc(port);
        if (result != NothingWaiting)
            return result;
        int64_t now = NowMilliseconds();
        if (deadline < 0)
            deadline = now + milliseconds;
        if (now >= deadline)
            return NothingWaiting;
        WaitForInput(port, static_cast<int>(deadline - now));
    }
}

bool DataArrivesWithin(int32_t port, int milliseconds) {
    int64_t deadline = NowMilliseconds() + milliseconds;
    for (;;) {
        if (SioRxQue(port) > 0)
            return true;
        int64_t now = NowMilliseconds();
        if (now >= deadline)
            return false;
        WaitForInput(port, static_cast<int>(deadline - now));
    }
}

unsigned char XorOf(const unsigned char* bytes, int32_t count) {
    unsigned char check = 0;
    for (int32_t i = 0; i < count; ++i)
        check = static_cast<unsigned char>(check ^ bytes[i]);
    return check;
}

// An answer: three header bytes, the data and the check byte that closed it.
struct TAnswer {
    unsigned char bytes[3 + 255];
    unsigned char check;
    int32_t DataCount() const { return bytes[2]; }
    int32_t Length() const { return 3 + DataCount(); }
};

enum class TOutcome { Answered, Silent, Broken };

// Broken: a byte missed its deadline or the check byte is wrong.
TOutcome ReadAnswer(int32_t port, TAnswer& answer) {
    if (!DataArrivesWithin(port, FirstByteWait))
        return TOutcome::Silent;
    for (int32_t i = 0; i < 3; ++i) {
        int32_t byte = ReadByteWithin(port, ByteWait);
        if (byte < 0)
            return TOutcome::Broken;
        answer.bytes[i] = static_cast<unsigned char>(byte);
    }
    for (int32_t i = 0; i < answer.DataCount(); ++i) {
        int32_t byte = ReadByteWithin(port, ByteWait);
        if (byte < 0)
            return TOutcome::Broken;
        answer.bytes[3 + i] = static_cast<unsigned char>(byte);
    }
    int32_t check = ReadByteWithin(port, answer.DataCount() > 0 ? CheckByteWait : ByteWait);
    if (check < 0 || check != XorOf(answer.bytes, answer.Length()))
        return TOutcome::Broken;
    answer.check = static_cast<unsigned char>(check);
    return TOutcome::Answered;
}

// Sends the bytes and their XOR on an emptied port, then reads the answer.
TOutcome Exchange(int32_t port, const unsigned char* bytes, int32_t count, TAnswer& answer) {
    SioTxClear(port);
    SioRxClear(port);
    for (int32_t i = 0; i < count; ++i)
        if (SioPutc(port, bytes[i]) != 0)
            return TOutcome::Silent;
    if (SioPutc(port, XorOf(bytes, count)) != 0)
        return TOutcome::Silent;
    return ReadAnswer(port, answer);
}

TOutcome ExchangeBlock(int32_t port, unsigned char pcb, const unsigned char* data, int32_t count,
                       TAnswer& answer) {
    unsigned char block[3 + 255] = {0x00, pcb, static_cast<unsigned char>(count)};
    if (count > 0)
        std::memcpy(block + 3, data, static_cast<size_t>(count));
    return Exchange(port, block, 3 + count, answer);
}

unsigned char NextSequence(unsigned char state) { return state == SequenceBit ? 0x00 : SequenceBit; }

int32_t CopyData(const TAnswer& answer, unsigned char* target) {
    std::memcpy(target, answer.bytes + 3, static_cast<size_t>(answer.DataCount()));
    return answer.DataCount();
}

// The code of an answer block that carries no data for the caller.
int32_t BlockCode(unsigned char pcb) {
    switch (pcb) {
    case 0x81:
        return -6;
    case 0x82:
        return -7;
    case 0x91:
        return -8;
    case 0x92:
        return -9;
    default:
        return -2;
    }
}

bool IsInformationBlock(unsigned char pcb) { return (pcb & ~(SequenceBit | MoreData)) == 0; }
bool IsReadyBlock(unsigned char pcb) { return pcb == 0x80 || pcb == 0x90; }

// The N(S) of the I-block that a ready block's N(R) asks for: 0x80 asks for
// N(S) 0, 0x90 for N(S) 1.
unsigned char RequestedSequence(unsigned char readyPcb) { return readyPcb == 0x90 ? SequenceBit : 0x00; }

} // namespace

SRX1_EXPORT int32_t init_reader(int32_t port) {
    if (int32_t result = SioReset(port, 1024, 1024))
        return result;
    if (int32_t result = SioParms(port, 2, 0, 8))
        return result;
    SioBaud(port, 5);
    return 0;
}

SRX1_EXPORT int32_t exit_reader(int32_t port) { return SioDone(port); }

SRX1_EXPORT int32_t Free800(int32_t port, const char* command, int32_t length, char* answer) {
    if (!command || length < 0 || length > MaximumCommandText)
        return -1;
    unsigned char bytes[MaximumCommandText / 2];
    PackInto(command, length - length % 2, bytes);
    TAnswer reply{};
    switch (Exchange(port, bytes, length / 2, reply)) {
    case TOutcome::Silent:
        return 0;
    case TOutcome::Broken:
        return -1;
    case TOutcome::Answered:
        break;
    }
    if (reply.DataCount() == 0) {
        unsigned char frame[4] = {reply.bytes[0], reply.bytes[1], reply.bytes[2], reply.check};
        WriteHex(frame, 4, answer);
        return 8;
    }
    WriteHex(reply.bytes, reply.Length(), answer);
    return 2 * reply.Length();
}

SRX1_EXPORT int32_t Free900(int32_t port, const char* command, int32_t length, char* answer) {
    return Free800(port, command, length, answer);
}

SRX1_EXPORT int32_t sc_poll(int32_t port, char* answer, int32_t unused) {
    (void)unused;
    char text[2 * (3 + 255)];
    int32_t length = Free800(port, "000005806100001A", 16, text);
    if (length < 1)
        return -1;
    std::memcpy(answer, text, static_cast<size_t>(length));
    SendState = SequenceBit;
    return 0;
}

SRX1_EXPORT int32_t sc_can(int32_t port) {
    char text[2 * (3 + 255)];
    return Free800(port, "00000480630000", 14, text) < 1 ? -1 : 0;
}

// Up to 60 bytes go in one I-block; more go as a chained first block of 60
// and, once the card is ready for it, a last block with the rest. Every
// I-block carries the sequence bit after that of the block sent before it.
SRX1_EXPORT int32_t FreeSR(int32_t port, const unsigned char* data, int32_t count, unsigned char* answer) {
    if (count < 0 || count > MaximumSendData || (count > 0 && !data))
        return -1;
    bool chained = count > MaximumBlockData;
    int32_t first = chained ? MaximumBlockData : count;
    SendState = NextSequence(SendState);
    TAnswer reply{};
    if (ExchangeBlock(port, SendState | (chained ? MoreData : 0), data, first, reply) != TOutcome::Answered)
        return -1;
    unsigned char pcb = reply.bytes[1];
    if (IsInformationBlock(pcb))
        return CopyData(reply, answer);
    if (!IsReadyBlock(pcb))
        return BlockCode(pcb);
    // The card's N(R) names the block it wants next; the sequence goes on
    // from the block sent.
    SendState = RequestedSequence(pcb);
    if (ExchangeBlock(port, SendState, data + first, count - first, reply) != TOutcome::Answered)
        return -1;
    return CopyData(reply, answer);
}

SRX1_EXPORT int32_t T1_apdu(int32_t port, int32_t cla, int32_t ins, int32_t p1, int32_t p2, int32_t lc,
                            char* data, int32_t le, unsigned char* sw1, unsigned char* sw2) {
    const int32_t commandLength = lc & 0xFF;
    const int32_t expectedLength = le & 0xFF;
    unsigned char command[4 + 1 + 255 + 1] = {static_cast<unsigned char>(cla),
                                              static_cast<unsigned char>(ins), static_cast<unsigned char>(p1),
                                              static_cast<unsigned char>(p2)};
    int32_t length = 4;
    if (commandLength) {
        command[length++] = static_cast<unsigned char>(commandLength);
        PackInto(data, 2 * commandLength, command + length);
        length += commandLength;
    }
    if (expectedLength)
        command[length++] = static_cast<unsigned char>(expectedLength);

    unsigned char reply[255];
    int32_t received = FreeSR(port, command, length, reply);
    if (received <= 0) {
        if (commandLength == 0)
            return expectedLength == 0 ? -9 : received;
        return expectedLength == 0 ? -11 : -12;
    }
    // Without a status word there is nothing to report.
    if (received < 2)
        return 0;
    if (sw1)
        *sw1 = reply[received - 2];
    if (sw2)
        *sw2 = reply[received - 1];
    if (data) {
        if (expectedLength == 0)
            data[0] = '\0';
        else
            WriteHex(reply, expectedLength < received ? expectedLength : received, data);
    }
    return 0;
}
