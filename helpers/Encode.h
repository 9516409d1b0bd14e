#pragma once
// The pass-phrase stream cipher of the code tables and the last-opened-files
// settings file: IDEA under the MD5 of the pass phrase, in the feedback
// chaining below; the enciphered form is exactly as long as the plain one.
//
// F starts as IDEA(K, FF..FF). A full 8-byte block P becomes C = IDEA(K, P ^ F)
// and F ^= C; a last partial block of r bytes becomes P ^ the first r bytes of
// S = IDEA(K, F).
#include "helpers/Exception.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>

ZVR_DECLARE_EXCEPTION(EIDEAFunctionError, Exception);

// The IDEA block cipher (64-bit blocks, 128-bit key).
class TIDEACipher {
public:
    static constexpr size_t BlockSize = 8;
    static constexpr size_t KeySize = 16;
    using Block = std::array<unsigned char, BlockSize>;

    // Throws Exception when libgcrypt cannot give IDEA.
    explicit TIDEACipher(const std::array<unsigned char, KeySize>& key);
    ~TIDEACipher();
    TIDEACipher(const TIDEACipher&) = delete;
    TIDEACipher& operator=(const TIDEACipher&) = delete;

    Block EncryptBlock(const Block& plain) const;
    Block DecryptBlock(const Block& cipher) const;
    // Deciphers every block of `blocks` in place, in one call of the library;
    // the size must be a whole number of blocks.
    void DecryptBlocks(std::span<unsigned char> blocks) const;

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

// Replaces the whole content by its enciphered form under the pass phrase
// (UTF-8; the key is the MD5 of its CP950 bytes). EIDEAFunctionError
// "加密失敗" on any failure, also for a pass phrase that CP950 cannot hold.
void EncryptStream(const std::string& passPhrase, std::string& stream);
// The same backwards; EIDEAFunctionError "解密失敗". A wrong pass phrase is
// not detected: it gives other bytes.
void DecryptStream(const std::string& passPhrase, std::string& stream);
