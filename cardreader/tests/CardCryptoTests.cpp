/*
 * Checks the card library's hex conversions, DES, triple DES, MACs, parity adjustment and session
 * value against fixed vectors and against each other. Digits16 gives each writer of 16 digits a
 * cleared buffer, and DesOf and XorOf wrap Des and Xorf as string functions. The composite
 * functions are then checked by rebuilding their results from those two, so the fixed DES vectors
 * carry the later expectations: when they fail, look at Des first.
 */
#include "cardreader/SRX1.h"
#include "platform/tests/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The 16-digit result of a function that writes 16 digits without terminator.
template <typename Function> std::string Digits16(Function function) {
    // The seventeenth byte stays zero and ends the string, since the functions called here write
    // 16 digits and no terminator.
    char output[17] = {};
    function(output);
    return output;
}

// Key and data are taken by value because Des overwrites both with packed bytes; the caller's
// strings, such as the shared Key, keep their digits. Des is expected to return the mode it was
// given, even a mode other than 0 or 1.
std::string DesOf(int32_t mode, std::string key, std::string data) {
    return Digits16([&](char* out) { EXPECT_EQ(Des(mode, key.data(), data.data(), out), mode); });
}

std::string XorOf(const std::string& a, const std::string& b) {
    return Digits16([&](char* out) { Xorf(a.c_str(), b.c_str(), out); });
}

const std::string Key = "133457799BBCDFF1";
const std::string Iv = "A1B2C3D4E5F60718";

TEST(HexConversions, PackAndUnpackWithTheirQuirks) {
    // Pack works in place: four digits become two bytes at the front of the same array. Unpack
    // then spreads them over four characters again, so its buffer needs room for twice the byte
    // count; the terminator after the digits is not touched.
    char text[] = "0A1B";
    EXPECT_EQ(Pack(text, 4), 4);
    EXPECT_EQ(static_cast<unsigned char>(text[0]), 0x0A);
    EXPECT_EQ(static_cast<unsigned char>(text[1]), 0x1B);
    EXPECT_EQ(Unpack(text, 2), 2);
    EXPECT_EQ(std::string(text), "0A1B");

    // Digits are not validated, and the sum is cut to a byte. A lower-case a counts as 0x2A: as
    // low digit it gives 0x2A, as high digit 0x2A0, which is cut to 0xA0. G counts as 0x10, so G0
    // is 0x100 and leaves 0x00.
    const std::vector<std::pair<std::string, unsigned char>> pairs = {
        {"0a", 0x2A}, {"a0", 0xA0}, {"FF", 0xFF}, {"9C", 0x9C}, {"G0", 0x00}};
    // The pair is copied, not referenced, since Pack writes its result over the digits and the
    // table is const.
    for (auto [digits, byte] : pairs) {
        EXPECT_EQ(Pack(digits.data(), 2), 2);
        EXPECT_EQ(static_cast<unsigned char>(digits[0]), byte) << digits;
    }
    char odd[] = "ABC";
    Pack(odd, 3);
    EXPECT_EQ(static_cast<unsigned char>(odd[0]), 0xAB);
    EXPECT_EQ(static_cast<unsigned char>(odd[1]), 0xC0) << "the odd character is the high nibble";

    // Pack_Dat writes to a separate buffer and returns the byte count, half the digit count. For
    // 7e the sum is 0x70 + 0x2E = 0x9E, the 0x7E + 0x20 expected below.
    char digits[] = "00FF7e";
    unsigned char bytes[3] = {};
    EXPECT_EQ(Pack_Dat(digits, bytes, 6), 3);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[1], 0xFF);
    EXPECT_EQ(bytes[2], 0x7E + 0x20) << "a lower-case e counts as 0x2E";

    // Lrcf takes a digit count and XORs the bytes the digit pairs stand for: 01 ^ 02 = 3.
    char lrc[] = "0102";
    EXPECT_EQ(Lrcf(lrc, 4), 3);
    char longer[] = "FF0F3C";
    EXPECT_EQ(Lrcf(longer, 6), 0xFF ^ 0x0F ^ 0x3C);

    EXPECT_EQ(XorOf("FFFFFFFFFFFFFFFF", "0123456789ABCDEF"), "FEDCBA9876543210");
}

TEST(CardCrypto, SingleDesVectorsAndWeakKeys) {
    EXPECT_EQ(DesOf(1, "0123456789ABCDEF", "0123456789ABCDEF"), "56CC09E7CFDC4CEF");
    EXPECT_EQ(DesOf(1, Key, "0123456789ABCDEF"), "85E813540F0AB405");
    EXPECT_EQ(DesOf(0, Key, "85E813540F0AB405"), "0123456789ABCDEF");

    // With this key the sixteen round keys are equal, so running them forwards or backwards is the
    // same and enciphering twice gives the block back.
    const std::string weak = "0101010101010101";
    std::string once = DesOf(1, weak, "0000000000000000");
    EXPECT_EQ(once, "8CA64DE9C1B123A7");
    EXPECT_EQ(DesOf(1, weak, once), "0000000000000000") << "a weak key is its own inverse";
}

// Modes 2, -1 and 7 stand for those that are neither encipher (1) nor decipher (0). Without rounds
// the two halves still change places between the initial and final permutation, which exchanges
// neighbouring bits: the first bit, 80, comes out as the second, 40, and the last, 01, as 02.
// Doing it twice restores the block.
TEST(CardCrypto, OtherModesApplyOnlyThePermutations) {
    EXPECT_EQ(DesOf(2, Key, "8000000000000000"), "4000000000000000");
    EXPECT_EQ(DesOf(-1, Key, "0000000000000001"), "0000000000000002");
    EXPECT_EQ(DesOf(2, Key, "0000000000000000"), "0000000000000000");
    std::string once = DesOf(7, Key, "0123456789ABCDEF");
    EXPECT_NE(once, "0123456789ABCDEF");
    EXPECT_EQ(DesOf(7, "0000000000000000", once), "0123456789ABCDEF")
        << "the two permutations undo each other";
}

// After the first call the front eight bytes of key and data hold the packed values, no longer
// digits. A second call with the same buffers packs those bytes once more and so computes
// something else; callers must supply fresh digits for each call.
TEST(CardCrypto, DesConvertsItsArgumentsInPlace) {
    std::string key = "0123456789ABCDEF";
    std::string data = "0123456789ABCDEF";
    char first[17] = {};
    char second[17] = {};
    Des(1, key.data(), data.data(), first);
    EXPECT_EQ(std::string(first), "56CC09E7CFDC4CEF");
    EXPECT_EQ(key.substr(0, 8), std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF", 8));
    EXPECT_EQ(data.substr(0, 8), key.substr(0, 8));
    Des(1, key.data(), data.data(), second);
    EXPECT_STRNE(first, second);
}

// Enciphering runs encipher with k1, decipher with k2, encipher with k3. With three equal keys the
// middle step undoes the first, which leaves single DES. Unlike Des, these functions take the
// digits through const pointers, so c_str() is enough.
TEST(CardCrypto, TripleDesIsTheCompositionOfSingleDes) {
    const std::string k1 = "0123456789ABCDEF", k2 = "23456789ABCDEF01", k3 = "456789ABCDEF0123";
    const std::string x = "5468652071756663";
    auto tdes = [](auto function, const std::string& key, const std::string& data) {
        return Digits16([&](char* out) { EXPECT_EQ(function(key.c_str(), data.c_str(), out), 0); });
    };
    std::string enciphered = tdes(Tdes_Encipher, k1 + k2 + k3, x);
    EXPECT_EQ(enciphered, DesOf(1, k3, DesOf(0, k2, DesOf(1, k1, x))));
    EXPECT_EQ(tdes(Tdes_Decipher, k1 + k2 + k3, enciphered), x);
    EXPECT_EQ(tdes(Tdes_Encipher, k1 + k1 + k1, x), DesOf(1, k1, x));

    // Tdes_Divert deciphers the same block under each of the three keys separately and puts the
    // results side by side: 3 x 16 digits, plus one byte here for the terminator.
    char diverted[49] = {};
    EXPECT_EQ(Tdes_Divert((k1 + k2 + k3).c_str(), x.c_str(), diverted), 0);
    EXPECT_EQ(std::string(diverted), DesOf(0, k1, x) + DesOf(0, k2, x) + DesOf(0, k3, x));
}

// The length passed is in digits, the result is in whole bytes: 18 digits give 9. Each block is
// XORed with the result before it, Iv for the first, and enciphered. The ninth byte, AB, starts a
// second block that Pmac fills with FF and Pmac1 and Tdes_Mac with 00.
TEST(CardCrypto, CbcMacsFillTheLastBlock) {
    const std::string block = "0011223344556677";
    auto pmac = [](auto function, const std::string& key, const std::string& data, int32_t expected) {
        return Digits16([&](char* out) {
            EXPECT_EQ(function(key.c_str(), Iv.c_str(), data.c_str(), static_cast<int32_t>(data.size()), out),
                      expected);
        });
    };
    std::string first = DesOf(1, Key, XorOf(Iv, block));
    EXPECT_EQ(pmac(Pmac, Key, block, 8), first) << "8 bytes need no fill";
    EXPECT_EQ(pmac(Pmac, Key, block + "AB", 9), DesOf(1, Key, XorOf(first, "ABFFFFFFFFFFFFFF")));
    EXPECT_EQ(pmac(Pmac, Key, block + "ABC", 9), pmac(Pmac, Key, block + "AB", 9))
        << "an odd digit is dropped";
    // Without data no block is enciphered, so the starting value comes back unchanged.
    EXPECT_EQ(pmac(Pmac, Key, "", 0), Iv);
    EXPECT_EQ(pmac(Pmac1, Key, block + "AB", 9), DesOf(1, Key, XorOf(first, "AB00000000000000")));
    EXPECT_EQ(pmac(Tdes_Mac, Key + Key + Key, block + "AB", 9), pmac(Pmac1, Key, block + "AB", 9));

    // Fmac takes raw bytes and a byte count, and fills with FF as Pmac does, so the same nine
    // bytes must give the same MAC.
    const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xAB};
    EXPECT_EQ(Digits16([&](char* out) { EXPECT_EQ(Fmac(Key.c_str(), Iv.c_str(), bytes, 9, out), 9); }),
              pmac(Pmac, Key, block + "AB", 9));
}

// Pmac2 XORs the blocks and Iv together first and enciphers once at the end. For a single block
// that equals Pmac. Without data Iv is still enciphered, where Pmac returns it as it is.
TEST(CardCrypto, FoldMacsEncipherTheXorOfAllBlocks) {
    const unsigned char bytes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0xAB};
    auto pmac2 = [&](int32_t count) {
        return Digits16(
            [&](char* out) { EXPECT_EQ(Pmac2(Key.c_str(), Iv.c_str(), bytes, count, out), count); });
    };
    char single[17] = {};
    Pmac(Key.c_str(), Iv.c_str(), "0011223344556677", 16, single);
    EXPECT_EQ(pmac2(8), std::string(single));
    EXPECT_EQ(pmac2(9), DesOf(1, Key, XorOf(XorOf("0011223344556677", "ABFFFFFFFFFFFFFF"), Iv)));
    EXPECT_EQ(pmac2(0), DesOf(1, Key, Iv));

    // 61 bytes as they are, then 63 bytes as hex digits.
    std::string buffer;
    // Holds the 124 bytes that buffer stands for, all raw, so that Pmac2 can give the expected
    // value. The buffer itself is 61 + 2 x 63 = 187 characters long.
    std::vector<unsigned char> message;
    for (int i = 0; i < 61; ++i) {
        buffer.push_back(static_cast<char>(0x80 + i));
        message.push_back(static_cast<unsigned char>(0x80 + i));
    }
    for (int i = 0; i < 63; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", 3 * i);
        buffer += digits;
        message.push_back(static_cast<unsigned char>(3 * i));
    }
    // The count is in message bytes, not characters: 30 ends within the raw part, and 70 takes 61
    // raw bytes and 9 digit pairs. A count of 500 is cut to 124. The return value is 512 whatever
    // the count.
    auto pmac3 = [&](int32_t count) {
        return Digits16(
            [&](char* out) { EXPECT_EQ(Pmac3(Key.c_str(), Iv.c_str(), buffer.c_str(), count, out), 512); });
    };
    auto folded = [&](int32_t count) {
        return Digits16([&](char* out) { Pmac2(Key.c_str(), Iv.c_str(), message.data(), count, out); });
    };
    EXPECT_EQ(pmac3(124), folded(124));
    EXPECT_EQ(pmac3(70), folded(70));
    EXPECT_EQ(pmac3(30), folded(30));
    EXPECT_EQ(pmac3(500), folded(124));
}

// Fails if the functions keep working state that threads share. The reference is computed before
// either thread starts; each thread fills its own vector, and these are read after both joins, so
// the test needs no lock.
TEST(CardCrypto, MacsOnTwoThreadsEqualThoseComputedAlone) {
    const std::string data = "00112233445566778899AABBCCDDEEFF0102030405";
    auto compute = [&] {
        char pmac[17] = {}, tdes[17] = {}, fold[17] = {};
        Pmac(Key.c_str(), Iv.c_str(), data.c_str(), static_cast<int32_t>(data.size()), pmac);
        Tdes_Mac((Key + Iv + Key).c_str(), Iv.c_str(), data.c_str(), static_cast<int32_t>(data.size()), tdes);
        // Pmac2 gets the characters themselves as raw bytes, the first 21 of the 42, while the two
        // calls above read the digits as 21 bytes.
        Pmac2(Key.c_str(), Iv.c_str(), reinterpret_cast<const unsigned char*>(data.data()), 21, fold);
        return std::string(pmac) + tdes + fold;
    };
    const std::string alone = compute();
    std::vector<std::string> results[2];
    auto run = [&](std::vector<std::string>& into) {
        for (int i = 0; i < 300; ++i)
            into.push_back(compute());
    };
    std::thread first(run, std::ref(results[0]));
    std::thread second(run, std::ref(results[1]));
    first.join();
    second.join();
    for (const auto& results_ : results)
        for (const std::string& result : results_)
            ASSERT_EQ(result, alone);
}

// Bytes with an even number of set bits are changed to have an odd number; the others stay. 0C has
// two bits and becomes 0B with three, so the change may reach beyond the lowest bit, while 00
// becomes 01 and FF becomes FE.
TEST(CardCrypto, ParityAdjustment) {
    EXPECT_EQ(Digits16([](char* out) { EXPECT_EQ(adjparity("0C00FF0102030480", out), 0); }),
              "0B01FE0102020480");
    EXPECT_EQ(Digits16([](char* out) { adjparity(Key.c_str(), out); }), "133457799BBCDFF1") << "already odd";
}

// Each half of the result is a sum of products of 16-bit groups: 1 x 5 + 2 x 6 = 17 = 0x11 and 3 x
// 7 + 4 x 8 = 53 = 0x35. With FFFF throughout, 2 x FFFE0001 = 1FFFC0002, cut to FFFC0002.
TEST(CardCrypto, SessionValueWithItsFactorSetting) {
    auto session = [](const char* a, const char* b) {
        return Digits16([&](char* out) { EXPECT_EQ(Session_Auth(a, b, out), 0); });
    };
    const char* a = "0001000200030004";
    const char* b = "0005000600070008";
    EXPECT_EQ(session(a, b), "0000001100000035");
    EXPECT_EQ(session("FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"), "FFFC0002FFFC0002")
        << "carries past 32 bits drop";
    {
        // The first digit multiplies the first half, 17 x 2 = 0x22, and the second digit the
        // second, 53 x 3 = 0x9F. The setting has to take effect although Session_Auth already ran
        // in this process.
        ScopedEnvironment factor("SRX1_SESSION_FACTOR", "23");
        EXPECT_EQ(session(a, b), "000000220000009F");
    }
    // A setting of the wrong length or with a character like G is ignored as a whole, which leaves
    // both factors at 1.
    for (const char* bad : {"1G", "123", ""}) {
        ScopedEnvironment factor("SRX1_SESSION_FACTOR", bad);
        EXPECT_EQ(session(a, b), "0000001100000035") << bad;
    }
}

} // namespace
