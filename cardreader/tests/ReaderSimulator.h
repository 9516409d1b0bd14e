#pragma once
// A reader at the far end of a pty pair that answers by a script: for each
// frame it receives (three header bytes, the third the count of the bytes
// before the check byte, those bytes, the check byte) it sends the next
// scripted reply, in parts with a pause before each.
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

using TBytes = std::vector<uint8_t>;

struct TReplyPart {
    int pauseMilliseconds = 0;
    TBytes bytes;
};
using TReply = std::vector<TReplyPart>; // empty: no answer

// The bytes followed by their XOR.
TBytes WithCheck(TBytes bytes);
// A T=1 block: NAD 0, PCB, LEN, INF and LRC.
TBytes Block(uint8_t pcb, const TBytes& inf = {});
// A reader answer: header, data and check byte.
TBytes ReaderAnswer(uint8_t first, uint8_t second, const TBytes& data);
// The reply sent at once in one piece.
TReply Send(TBytes bytes);

class TReaderSimulator {
public:
    // fd: the far end of a pty pair, left open.
    TReaderSimulator(int fd, std::vector<TReply> script);
    ~TReaderSimulator();
    TReaderSimulator(const TReaderSimulator&) = delete;
    TReaderSimulator& operator=(const TReaderSimulator&) = delete;

    // The frames received so far, each whole with its check byte.
    std::vector<TBytes> Frames();
    // Waits until the script is played out (or no frame came for a while).
    void Finish();

private:
    int fd_ = -1;
    std::vector<TReply> script_;
    std::mutex mutex_;
    std::vector<TBytes> frames_;
    std::thread thread_;

    void Run();
    bool ReadFrame(TBytes& frame);
    bool ReadExactly(uint8_t* bytes, size_t count, int milliseconds);
};
