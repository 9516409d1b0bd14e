/*
 * Checks the IDEA block cipher and the pass-phrase functions built for whole streams.
 * EncryptStream and DecryptStream rewrite the string they are given, so the tests compare the same
 * variable before and after. The code table must be deciphered first and inflated second; it is
 * the inflating step that reports a wrong phrase or damaged data.
 */
#include "helpers/Encode.h"
#include "TestFiles.h"
#include "helpers/CipherSettings.h"
#include "helpers/ZLibTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The cipher works on blocks of 8 bytes, so the list has empty, partial, exact and longer streams.
const size_t Lengths[] = {0, 1, 7, 8, 13, 4096, 4101};

} // namespace

TEST(IDEACipher, PublishedTestVector) {
    // The key is the 16-bit words 1 to 8 with the high byte first, and the plain block the words 0
    // to 3. Swapped byte order would miss the expected block.
    std::array<unsigned char, 16> key{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
    TIDEACipher idea(key);
    TIDEACipher::Block plain{0, 0, 0, 1, 0, 2, 0, 3};
    TIDEACipher::Block expected{0x11, 0xFB, 0xED, 0x2B, 0x01, 0x98, 0x6D, 0xE5};
    EXPECT_EQ(idea.EncryptBlock(plain), expected);
    EXPECT_EQ(idea.DecryptBlock(expected), plain);
}

TEST(IDEACipher, BlockRunDecipheredAsEachBlockAlone) {
    std::array<unsigned char, 16> key{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
    TIDEACipher idea(key);
    std::vector<unsigned char> run(5 * TIDEACipher::BlockSize);
    for (size_t i = 0; i < run.size(); ++i)
        run[i] = static_cast<unsigned char>(i * 37 + 11);
    std::vector<unsigned char> expected;
    for (size_t at = 0; at < run.size(); at += TIDEACipher::BlockSize) {
        TIDEACipher::Block block;
        std::copy_n(run.begin() + static_cast<std::ptrdiff_t>(at), block.size(), block.begin());
        const TIDEACipher::Block plain = idea.DecryptBlock(block);
        expected.insert(expected.end(), plain.begin(), plain.end());
    }
    idea.DecryptBlocks(run);
    EXPECT_EQ(run, expected);

    std::vector<unsigned char> partial(TIDEACipher::BlockSize + 3, 0x5A);
    EXPECT_THROW(idea.DecryptBlocks(partial), Exception);
    // The partial run of 11 bytes must be unchanged, which means the length is checked before the
    // first block is deciphered.
    EXPECT_EQ(partial, std::vector<unsigned char>(TIDEACipher::BlockSize + 3, 0x5A));
}

TEST(PassPhraseStream, CodeTablePhraseMatchesFixturesAndRoundTrips) {
    const std::string& phrase = CipherSettings().CodeTablePassPhrase;
    for (size_t n : Lengths) {
        std::string stream = PlainData(n);
        EncryptStream(phrase, stream);
        // Compared with the fixture before deciphering; a round trip alone would not notice a
        // changed format.
        EXPECT_EQ(stream, Fixture("idea_code_" + std::to_string(n) + ".bin")) << n;
        DecryptStream(phrase, stream);
        EXPECT_EQ(stream, PlainData(n)) << n;
    }
}

TEST(PassPhraseStream, SettingsFilePhraseMatchesFixtures) {
    // Covers the deciphering direction alone, with the other phrase from the settings.
    for (size_t n : {13, 4101}) {
        std::string stream = Fixture("idea_settings_" + std::to_string(n) + ".bin");
        DecryptStream(CipherSettings().SettingsFilePassPhrase, stream);
        EXPECT_EQ(stream, PlainData(n)) << n;
    }
}

TEST(PassPhraseStream, CodeTableInflatesOnlyUnderItsPhrase) {
    std::string table = Fixture("idea_code_table.bin");
    DecryptStream(CipherSettings().CodeTablePassPhrase, table);
    DecompressStream(table);
    EXPECT_EQ(table, PlainData(4101));

    for (const char* wrong : {"晴川雲海科技事業集", "pinewood"}) {
        std::string stream = Fixture("idea_code_table.bin");
        // Deciphering under a wrong phrase does not throw; it yields bytes that DecompressStream
        // then rejects.
        DecryptStream(wrong, stream);
        EXPECT_THROW_TEXT(DecompressStream(stream), EZipFunctionError, "解壓縮失敗") << wrong;
    }
    std::string flipped = Fixture("idea_code_table.bin");
    // One changed bit in the middle and one missing last byte must both surface as the same error.
    flipped[40] ^= 0x01;
    DecryptStream(CipherSettings().CodeTablePassPhrase, flipped);
    EXPECT_THROW_TEXT(DecompressStream(flipped), EZipFunctionError, "解壓縮失敗");
    std::string cut = Fixture("idea_code_table.bin");
    cut.pop_back();
    DecryptStream(CipherSettings().CodeTablePassPhrase, cut);
    EXPECT_THROW_TEXT(DecompressStream(cut), EZipFunctionError, "解壓縮失敗");
}

TEST(PassPhraseStream, PhraseOutsideCp950IsRefused) {
    std::string stream = PlainData(13);
    EXPECT_THROW_TEXT(EncryptStream("\xF0\x9F\x98\x80", stream), EIDEAFunctionError, "加密失敗");
    EXPECT_THROW_TEXT(DecryptStream("\xF0\x9F\x98\x80", stream), EIDEAFunctionError, "解密失敗");
    // Both refused calls got this same string, so it also shows that a failure leaves the data as
    // it was.
    EXPECT_EQ(stream, PlainData(13));
}
