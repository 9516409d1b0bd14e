/*
 * Runs the reader functions against a simulated reader at the far end of a pty pair. The fixture
 * points the port at the near end and opens it; each test gives a TReaderSimulator the replies to
 * send, calls the library, then compares the return codes, the buffers and the frames received.
 * Tests that look at frames call Finish before Frames. Sequence bits carry over between blocks on
 * an open port, so tests that check them begin with Poll.
 */
#include "cardreader/SRX1.h"
#include "cardreader/tests/PtyPair.h"
#include "cardreader/tests/ReaderSimulator.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Counts up from first, so a byte's value tells its position: with the default start the 61st byte
// is 61.
TBytes Bytes(int count, uint8_t first = 1) {
    TBytes bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
    return bytes;
}

// Flipping bits with a nonzero mask guarantees a check byte that differs from the right one. The
// frame is a copy, so the caller's stays intact.
TBytes WrongCheck(TBytes frame) {
    frame.back() ^= 0x5A;
    return frame;
}

TBytes WithoutLast(TBytes frame) {
    frame.pop_back();
    return frame;
}

// The third byte is the length of what follows without the check byte: 05 for 80 61 00 00 1A. The
// last is the XOR of the bytes before it: 05 ^ 80 ^ 61 ^ 1A = FE, and for the cancel frame 04 ^ 80
// ^ 63 = E7.
const TBytes PollFrame = {0x00, 0x00, 0x05, 0x80, 0x61, 0x00, 0x00, 0x1A, 0xFE};
const TBytes CancelFrame = {0x00, 0x00, 0x04, 0x80, 0x63, 0x00, 0x00, 0xE7};
const TReply PollAnswer = Send(ReaderAnswer(0x90, 0x00, {0x3B}));

// Port 16 is refused outright, while port 5 with a path that does not exist gives a code of its
// own. A failed opening leaves nothing to close, so exit_reader reports -3 instead of the 1 the
// fixture expects.
TEST(ReaderStart, InitReaderGivesTheCodeOfTheOpening) {
    EXPECT_EQ(init_reader(16), -1);
    ScopedEnvironment path("SRX1_PORT5", "/nonexistent/reader");
    EXPECT_EQ(init_reader(5), -103);
    EXPECT_EQ(exit_reader(5), -3);
}

class ReaderTest : public ::testing::Test {
protected:
    static constexpr int32_t Port = 3;
    // Must be declared before portPath, whose initialiser asks it for the path. TearDown runs
    // before the members are destroyed, so the port is closed while the pty still exists.
    TPtyPair pair;
    ScopedEnvironment portPath{"SRX1_PORT3", pair.Near()};

    void SetUp() override { ASSERT_EQ(init_reader(Port), 0); }
    void TearDown() override { EXPECT_EQ(exit_reader(Port), 1); }

    // Polls through the simulator so that the next I-block carries N(S) = 0.
    void Poll() {
        char answer[16];
        ASSERT_EQ(sc_poll(Port, answer, 0), 0);
    }
};

TEST_F(ReaderTest, PollAndCancelSendTheirFramesAndCopyTheAnswer) {
    TReaderSimulator reader(pair.Far(),
                            {Send(ReaderAnswer(0x90, 0x00, {0x3B, 0x02})), Send(ReaderAnswer(0x90, 0, {}))});
    char answer[32] = {};
    EXPECT_EQ(sc_poll(Port, answer, 0), 0);
    // The answer comes as digits: status 9000, length 02, then the data 3B02.
    EXPECT_EQ(std::string(answer), "9000023B02");
    EXPECT_EQ(sc_can(Port), 0);
    reader.Finish();
    EXPECT_EQ(reader.Frames(), (std::vector<TBytes>{PollFrame, CancelFrame}));
}

TEST_F(ReaderTest, Free800AnswersWithTheCheckByteOnlyWhenNoDataCame) {
    struct Case {
        TBytes data;
        std::string text;
    };
    // Without data the text is status, length 00 and check byte 12 ^ 34 ^ 00 = 26, 8 digits. With
    // data the check byte is left out: 3 bytes give 6 + 2 x 3 = 12 digits.
    const std::vector<Case> cases = {
        {{}, "12340026"},
        {{0xAB}, "123401AB"},
        {Bytes(3, 0xF0), "123403F0F1F2"},
    };
    for (const Case& c : cases) {
        TReaderSimulator reader(pair.Far(), {Send(ReaderAnswer(0x12, 0x34, c.data))});
        char answer[64] = {};
        int32_t length = Free800(Port, "0000028001", 10, answer);
        EXPECT_EQ(length, static_cast<int32_t>(c.text.size()));
        EXPECT_EQ(length, c.data.empty() ? 8 : 6 + 2 * static_cast<int32_t>(c.data.size()));
        EXPECT_EQ(std::string(answer), c.text);
        reader.Finish();
        EXPECT_EQ(reader.Frames(), (std::vector<TBytes>{WithCheck({0x00, 0x00, 0x02, 0x80, 0x01})}));
    }
}

// The exchanges go through Free900. Its good answers have two data bytes, hence 6 + 2 x 2 = 10.
// The first byte may take 400 ms, but once an answer has begun, a pause of 150 ms ends it while
// one of 20 ms does not.
TEST_F(ReaderTest, Free800RefusesBrokenOrLateAnswers) {
    const TBytes answer = ReaderAnswer(0x12, 0x34, {0x01, 0x02});
    TBytes head(answer.begin(), answer.begin() + 4);
    TBytes tail(answer.begin() + 4, answer.end());
    struct Case {
        const char* what;
        TReply reply;
        int32_t result;
    };
    // In the third case 12 ^ 34 ^ 01 = 27, so the data byte 9C ^ 27 makes 9C the check byte due.
    // It is never sent, and the answer must fail even though a 9C assumed in its place would fit.
    const std::vector<Case> cases = {
        {"wrong check byte", Send(WrongCheck(answer)), -1},
        {"missing check byte", Send(WithoutLast(answer)), -1},
        {"missing byte whose absence would have matched",
         Send(WithoutLast(ReaderAnswer(0x12, 0x34, {0x9C ^ 0x27}))), -1},
        {"missing length byte", Send({0x12, 0x34}), -1},
        {"data byte after 150 ms", {{0, head}, {150, tail}}, -1},
        {"first byte after 400 ms", {{400, answer}}, 10},
        {"bytes 20 ms apart", {{0, head}, {20, tail}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TReaderSimulator reader(pair.Far(), {c.reply});
        char text[64] = {};
        EXPECT_EQ(Free900(Port, "0000028001", 10, text), c.result);
        reader.Finish();
    }
}

// The simulator has an empty reply, so the wait for the first byte runs out. Silence gives 0,
// distinct from the -1 of a broken answer. The upper bound leaves room for a slow machine.
TEST_F(ReaderTest, NoReaderGivesNothingAfterAboutTwoSeconds) {
    TReaderSimulator reader(pair.Far(), {TReply{}});
    char text[64] = {};
    auto start = Clock::now();
    EXPECT_EQ(Free800(Port, "000005806100001A", 16, text), 0);
    auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(waited, 1950);
    EXPECT_LT(waited, 3000);
}

TEST_F(ReaderTest, PollAndCancelFailOnABrokenAnswer) {
    TReaderSimulator reader(pair.Far(), {Send(WrongCheck(ReaderAnswer(0x90, 0, {1}))),
                                         Send(WithoutLast(ReaderAnswer(0x90, 0, {})))});
    char answer[16] = {};
    EXPECT_EQ(sc_poll(Port, answer, 0), -1);
    EXPECT_EQ(sc_can(Port), -1);
}

// The sequence bit is 0x40 in the second byte of a block. After the poll the commands go out with
// 00, 40, 00, whatever their length, and a command without data still sends a block and advances
// the bit. FreeSR returns the number of data bytes in the answer.
TEST_F(ReaderTest, BlocksCarryTheSequenceBitAfterThatOfTheBlockBefore) {
    TReaderSimulator reader(pair.Far(), {PollAnswer, Send(Block(0x00, {0x90, 0x00})),
                                         Send(Block(0x40, {0x61})), Send(Block(0x00, {}))});
    Poll();
    unsigned char answer[255] = {};
    const TBytes data = Bytes(60);
    EXPECT_EQ(FreeSR(Port, data.data(), 60, answer), 2);
    EXPECT_EQ(answer[0], 0x90);
    EXPECT_EQ(answer[1], 0x00);
    EXPECT_EQ(FreeSR(Port, data.data(), 1, answer), 1);
    EXPECT_EQ(answer[0], 0x61);
    EXPECT_EQ(FreeSR(Port, data.data(), 0, answer), 0);
    reader.Finish();
    std::vector<TBytes> frames = reader.Frames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[1], Block(0x00, data)) << "60 bytes go in one block";
    EXPECT_EQ(frames[2], Block(0x40, {0x01}));
    EXPECT_EQ(frames[3], Block(0x00, {}));
}

TEST_F(ReaderTest, MoreThanSixtyBytesAreChainedWhenTheCardIsReady) {
    // The first block goes with N(S) 0 and the more-data bit; the card's
    // N(R) names the N(S) of the rest, and the next command's block follows
    // the rest's.
    struct Case {
        uint8_t ready;
        uint8_t restPcb;
        uint8_t nextPcb;
    } cases[] = {
        {0x90, 0x40, 0x00},
        {0x80, 0x00, 0x40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ready);
        TReaderSimulator reader(pair.Far(), {PollAnswer, Send(Block(c.ready)), Send(Block(c.restPcb, {0x90, 0x00})),
                                             Send(Block(c.nextPcb))});
        Poll();
        const TBytes data = Bytes(61);
        unsigned char answer[255] = {};
        EXPECT_EQ(FreeSR(Port, data.data(), 61, answer), 2);
        EXPECT_EQ(answer[0], 0x90);
        EXPECT_EQ(FreeSR(Port, data.data(), 1, answer), 0);
        reader.Finish();
        std::vector<TBytes> frames = reader.Frames();
        ASSERT_EQ(frames.size(), 4u);
        // 0x20 is the more-data bit with sequence bit 0. It covers the first 60 bytes, which
        // leaves the single byte 61 for the second block.
        EXPECT_EQ(frames[1], Block(0x20, TBytes(data.begin(), data.begin() + 60)));
        EXPECT_EQ(frames[2], Block(c.restPcb, {61})) << "the last block has no more-data bit";
        EXPECT_EQ(frames[3], Block(c.nextPcb, {0x01}));
    }
}

TEST_F(ReaderTest, AnswerBlocksOtherThanDataGiveTheirCodes) {
    struct Case {
        TReply reply;
        int32_t result;
    };
    // C1 is a supervisory block. 81, 82, 91 and 92 are receive-ready blocks that report an error
    // in their low bits, and N(R) takes part in choosing the code. A damaged block gives -1 before
    // its kind counts. A data block with the more-data bit returns its own 3 bytes.
    const std::vector<Case> cases = {
        {Send(Block(0xC1, {0xFE})), -2},
        {Send(Block(0x81)), -6},
        {Send(Block(0x82)), -7},
        {Send(Block(0x91)), -8},
        {Send(Block(0x92)), -9},
        {Send(WrongCheck(Block(0x81))), -1},
        {Send(WithoutLast(Block(0x00, {0x90, 0x00}))), -1},
        {Send(Block(0x20, {0x11, 0x22, 0x33})), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TReaderSimulator reader(pair.Far(), {c.reply});
        const TBytes data = Bytes(4);
        unsigned char answer[255] = {};
        EXPECT_EQ(FreeSR(Port, data.data(), 4, answer), c.result);
        reader.Finish();
    }
    unsigned char answer[255];
    // The count of 316 has to be refused before the data are read, as the pointer is null.
    EXPECT_EQ(FreeSR(Port, nullptr, 316, answer), -1);
}

TEST_F(ReaderTest, CommandsAreBuiltByTheirCase) {
    struct Case {
        int32_t lc, le;
        std::string data;
        TBytes command;
        TBytes reply;
        std::string dataAfter;
    };
    // At most le bytes of the reply return as digits, status word included if it falls within: le
    // 2 turns 12 34 90 00 into 1234 and leaves FF behind, le 16 turns AA 90 00 into AA9000. With
    // le 0 a terminator replaces the first character. Of 0x101 and 0x104 the low bytes 01 and 04
    // are sent. The split literal keeps \0 and the 1 after it from reading as one octal escape.
    const std::vector<Case> cases = {
        {0, 0, "FFFF", {0x00, 0xA4, 0x04, 0x0C}, {0x90, 0x00}, std::string("\0FFF", 4)},
        {0, 2, "FFFFFF", {0x00, 0xA4, 0x04, 0x0C, 0x02}, {0x12, 0x34, 0x90, 0x00}, "1234FF"},
        {2,
         0,
         "A1B2",
         {0x00, 0xA4, 0x04, 0x0C, 0x02, 0xA1, 0xB2},
         {0x6A, 0x82},
         std::string("\0"
                     "1B2",
                     4)},
        {0x101,
         0x104,
         "7FFFFFFFFF",
         {0x00, 0xA4, 0x04, 0x0C, 0x01, 0x7F, 0x04},
         {0x01, 0x02, 0x90, 0x00},
         "01029000FF"},
        {0, 16, "FFFFFFFF", {0x00, 0xA4, 0x04, 0x0C, 0x10}, {0xAA, 0x90, 0x00}, "AA9000FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        TReaderSimulator reader(pair.Far(), {Send(Block(0x00, c.reply))});
        // A copy, because T1_apdu reads the command data from this buffer and writes the answer
        // over it.
        std::string data = c.data;
        unsigned char sw1 = 0, sw2 = 0;
        // The class byte 0x100 is cut to its low byte too, so the command starts with 00.
        EXPECT_EQ(T1_apdu(Port, 0x100, 0xA4, 0x04, 0x0C, c.lc, data.data(), c.le, &sw1, &sw2), 0);
        EXPECT_EQ(data, c.dataAfter);
        EXPECT_EQ(sw1, c.reply[c.reply.size() - 2]);
        EXPECT_EQ(sw2, c.reply.back());
        reader.Finish();
        std::vector<TBytes> frames = reader.Frames();
        ASSERT_EQ(frames.size(), 1u);
        // Drops the three header bytes and the check byte. The sequence bit in the header is not
        // compared, as it runs on from one case to the next.
        TBytes inf(frames[0].begin() + 3, frames[0].end() - 1);
        EXPECT_EQ(inf, c.command);
    }
}

// A broken answer gives a code chosen by which of lc and le are zero; with le alone the -1 of the
// exchange comes through. The data and both status bytes must keep their values, so they say
// nothing about the failed command.
TEST_F(ReaderTest, FailedExchangesGiveTheCodeOfTheirCase) {
    struct Case {
        int32_t lc, le, result;
    };
    for (const Case& c : {Case{0, 0, -9}, Case{0, 16, -1}, Case{1, 0, -11}, Case{1, 4, -12}}) {
        SCOPED_TRACE(c.result);
        TReaderSimulator reader(pair.Far(), {Send(WrongCheck(Block(0x00, {0x90, 0x00})))});
        std::string data = "7F";
        unsigned char sw1 = 1, sw2 = 2;
        EXPECT_EQ(T1_apdu(Port, 0, 0xB0, 0, 0, c.lc, data.data(), c.le, &sw1, &sw2), c.result);
        EXPECT_EQ(data, "7F");
        EXPECT_EQ(sw1, 1);
        EXPECT_EQ(sw2, 2);
    }
    // The card's own error answer passes through in the case that has no code.
    TReaderSimulator reader(pair.Far(), {Send(Block(0x81))});
    std::string data = "7F";
    unsigned char sw1 = 0, sw2 = 0;
    EXPECT_EQ(T1_apdu(Port, 0, 0xB0, 0, 0, 0, data.data(), 2, &sw1, &sw2), -6);
}

// An answer of fewer than two bytes still counts as success. Callers who need to tell it apart
// must preset the status bytes and see whether they changed.
TEST_F(ReaderTest, AnswersWithoutAStatusWordWriteNothing) {
    for (const TBytes& reply : {TBytes{}, TBytes{0x90}}) {
        SCOPED_TRACE(reply.size());
        TReaderSimulator reader(pair.Far(), {Send(Block(0x00, reply))});
        std::string data = "ABCD";
        unsigned char sw1 = 1, sw2 = 2;
        EXPECT_EQ(T1_apdu(Port, 0, 0xB0, 0, 0, 0, data.data(), 16, &sw1, &sw2), 0);
        EXPECT_EQ(data, "ABCD");
        EXPECT_EQ(sw1, 1);
        EXPECT_EQ(sw2, 2);
    }
}

} // namespace
