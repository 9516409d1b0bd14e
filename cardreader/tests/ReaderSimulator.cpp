/*
 * Plays the device's side of a serial exchange on a thread of its own, which the constructor
 * starts. Run alternates strictly between reading one whole frame and writing the next reply, and
 * stops early when a read times out or fails or a write fails. The received frames are shared with
 * the test's thread under mutex_, so they can be looked at while the script still runs.
 */
#include "cardreader/tests/ReaderSimulator.h"

#include <chrono>
#include <poll.h>
#include <unistd.h>

TBytes WithCheck(TBytes bytes) {
    uint8_t check = 0;
    for (uint8_t byte : bytes)
        check ^= byte;
    bytes.push_back(check);
    return bytes;
}

TBytes Block(uint8_t pcb, const TBytes& inf) {
    TBytes block{0x00, pcb, static_cast<uint8_t>(inf.size())};
    block.insert(block.end(), inf.begin(), inf.end());
    return WithCheck(block);
}

TBytes ReaderAnswer(uint8_t first, uint8_t second, const TBytes& data) {
    TBytes answer{first, second, static_cast<uint8_t>(data.size())};
    answer.insert(answer.end(), data.begin(), data.end());
    return WithCheck(answer);
}

TReply Send(TBytes bytes) { return {TReplyPart{0, std::move(bytes)}}; }

TReaderSimulator::TReaderSimulator(int fd, std::vector<TReply> script) : fd_(fd), script_(std::move(script)) {
    thread_ = std::thread([this] { Run(); });
}

// A std::thread destroyed while joinable terminates the program, so the join happens here if the
// test did not call Finish; after a Finish this returns at once.
TReaderSimulator::~TReaderSimulator() { Finish(); }

std::vector<TBytes> TReaderSimulator::Frames() {
    std::lock_guard lock(mutex_);
    return frames_;
}

void TReaderSimulator::Finish() {
    if (!thread_.joinable())
        return;
    thread_.join();
    // Let what is still on its way through socat arrive before the next exchange.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void TReaderSimulator::Run() {
    for (const TReply& reply : script_) {
        TBytes frame;
        if (!ReadFrame(frame))
            return;
        {
            // Recorded before the reply goes out, so a test that has the reply also finds its
            // frame.
            std::lock_guard lock(mutex_);
            frames_.push_back(frame);
        }
        for (const TReplyPart& part : reply) {
            std::this_thread::sleep_for(std::chrono::milliseconds(part.pauseMilliseconds));
            if (!part.bytes.empty() && ::write(fd_, part.bytes.data(), part.bytes.size()) < 0)
                return;
        }
    }
}

bool TReaderSimulator::ReadFrame(TBytes& frame) {
    frame.assign(3, 0);
    if (!ReadExactly(frame.data(), 3, 5000))
        return false;
    // Header, counted bytes and check byte: a third byte of 5 makes 9 in all.
    frame.resize(3 + frame[2] + 1);
    return ReadExactly(frame.data() + 3, frame[2] + 1u, 1000);
}

bool TReaderSimulator::ReadExactly(uint8_t* bytes, size_t count, int milliseconds) {
    // The time limit starts anew for each piece that arrives.
    while (count > 0) {
        pollfd readable{fd_, POLLIN, 0};
        if (::poll(&readable, 1, milliseconds) <= 0)
            return false;
        ssize_t got = ::read(fd_, bytes, count);
        if (got <= 0)
            return false;
        bytes += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}
