/*
 * Enciphers and deciphers whole strings with a libgcrypt block cipher keyed from a pass phrase.
 * EncryptStream and DecryptStream both go through Chain, which derives the key, computes the
 * starting feedback and hands over to Encipher or Decipher; these two share PutLastPartialBlock
 * for the tail. Chain builds a separate string that is assigned only once it is complete, so a
 * failed call leaves the caller's content as it was. Inner failures, whatever standard exception
 * they are, reach the caller as EIDEAFunctionError.
 */
#include "helpers/Encode.h"

#include "helpers/Cp950.h"
#include "helpers/md5.h"

#include <cstring>
#include <gcrypt.h>
#include <mutex>
#include <openssl/crypto.h>

namespace {

void InitializeGcrypt() {
    static std::once_flag once;
    // Threads that build their first cipher at the same moment wait here until one of them has
    // finished the setup.
    std::call_once(once, [] {
        // A process that has already initialised libgcrypt elsewhere keeps its own settings.
        if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P))
            return;
        // libgcrypt wants the version check before other setup calls, because it initialises the
        // library's internals.
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

} // namespace

struct TIDEACipher::Handle {
    gcry_cipher_hd_t cipher = nullptr;
    ~Handle() {
        // If the constructor throws, the finished handle_ member is still destroyed: a cipher
        // whose key was refused gets closed here, and one that was never opened is skipped.
        if (cipher)
            gcry_cipher_close(cipher);
    }
};

TIDEACipher::TIDEACipher(const std::array<unsigned char, KeySize>& key)
    : handle_(std::make_unique<Handle>()) {
    InitializeGcrypt();
    if (gcry_cipher_open(&handle_->cipher, GCRY_CIPHER_IDEA, GCRY_CIPHER_MODE_ECB, 0) != 0 ||
        gcry_cipher_setkey(handle_->cipher, key.data(), key.size()) != 0)
        throw Exception("IDEA is not available");
}

// Defined here because unique_ptr needs the complete Handle to delete it, and the header only
// declares that type.
TIDEACipher::~TIDEACipher() = default;

TIDEACipher::Block TIDEACipher::EncryptBlock(const Block& plain) const {
    Block out{};
    if (gcry_cipher_encrypt(handle_->cipher, out.data(), out.size(), plain.data(), plain.size()) != 0)
        throw Exception("IDEA encryption failed");
    return out;
}

TIDEACipher::Block TIDEACipher::DecryptBlock(const Block& cipher) const {
    Block out{};
    if (gcry_cipher_decrypt(handle_->cipher, out.data(), out.size(), cipher.data(), cipher.size()) != 0)
        throw Exception("IDEA decryption failed");
    return out;
}

void TIDEACipher::DecryptBlocks(std::span<unsigned char> blocks) const {
    if (blocks.size() % BlockSize != 0)
        throw Exception("IDEA decryption of a partial block");
    if (blocks.empty())
        return;
    // A null input of length 0 makes libgcrypt work in place on the output buffer.
    if (gcry_cipher_decrypt(handle_->cipher, blocks.data(), blocks.size(), nullptr, 0) != 0)
        throw Exception("IDEA decryption failed");
}

namespace {

using Block = TIDEACipher::Block;
constexpr size_t BlockSize = TIDEACipher::BlockSize;

Block Xor(const Block& a, const Block& b) {
    Block out{};
    for (size_t i = 0; i < BlockSize; ++i)
        out[i] = a[i] ^ b[i];
    return out;
}

// The copy is unchecked: the caller must ensure that offset + BlockSize does not pass the end of
// the data.
Block BlockAt(std::string_view data, size_t offset) {
    Block block{};
    std::memcpy(block.data(), data.data() + offset, BlockSize);
    return block;
}

void PutBlock(std::string& out, const Block& block) {
    out.append(reinterpret_cast<const char*>(block.data()), BlockSize);
}

TMD5Digest KeyOf(const std::string& passPhrase) {
    auto bytes = TryUtf8ToCp950(passPhrase);
    if (!bytes)
        throw Exception("pass phrase outside CP950");
    TMD5Digest key = MD5String(*bytes);
    // Wipes the converted pass phrase before its memory is released; a plain memset on a dying
    // buffer could be optimised away.
    OPENSSL_cleanse(bytes->data(), bytes->size());
    return key;
}

// The last partial block of `data` from `offset` on, put after `out`: its
// bytes masked by IDEA(K, F).
void PutLastPartialBlock(const TIDEACipher& idea, const Block& feedback, std::string_view data, size_t offset,
                         std::string& out) {
    // Data that is a multiple of 8 bytes long, or empty, arrives with offset equal to its size and
    // gets no tail.
    if (offset >= data.size())
        return;
    // Encryption is right for both directions, since XOR with the same stream undoes itself.
    Block stream = idea.EncryptBlock(feedback);
    for (size_t i = 0; offset + i < data.size(); ++i)
        out.push_back(static_cast<char>(data[offset + i] ^ stream[i]));
}

// The feedback chaining forwards: each block's cipher depends on the one
// before, so the blocks go to the cipher one at a time.
std::string Encipher(const TIDEACipher& idea, Block feedback, std::string_view data) {
    std::string out;
    out.reserve(data.size());
    size_t offset = 0;
    // 20 bytes give full blocks at offsets 0 and 8; the loop stops at 16 and leaves 4 bytes for
    // the tail.
    for (; offset + BlockSize <= data.size(); offset += BlockSize) {
        Block cipher = idea.EncryptBlock(Xor(BlockAt(data, offset), feedback));
        PutBlock(out, cipher);
        feedback = Xor(cipher, feedback);
    }
    PutLastPartialBlock(idea, feedback, data, offset, out);
    return out;
}

// The feedback chaining backwards: the feedback of every block is known from
// the cipher text alone, so all full blocks are deciphered in one call and
// then unmasked.
std::string Decipher(const TIDEACipher& idea, Block feedback, std::string_view data) {
    const size_t whole = data.size() - data.size() % BlockSize;
    std::string out(data.substr(0, whole));
    out.reserve(data.size());
    idea.DecryptBlocks(std::span(reinterpret_cast<unsigned char*>(out.data()), whole));
    for (size_t offset = 0; offset < whole; offset += BlockSize) {
        for (size_t i = 0; i < BlockSize; ++i) {
            out[offset + i] = static_cast<char>(out[offset + i] ^ feedback[i]);
            // The cipher byte must come from `data`, because `out` already holds deciphered bytes.
            // The update also has to follow the unmasking, which needs the feedback from before
            // this block.
            feedback[i] ^= static_cast<unsigned char>(data[offset + i]);
        }
    }
    PutLastPartialBlock(idea, feedback, data, whole, out);
    return out;
}

// The feedback chaining in one direction over the whole data.
std::string Chain(const std::string& passPhrase, std::string_view data, bool encipher) {
    TMD5Digest key = KeyOf(passPhrase);
    TIDEACipher idea(key);
    // The cipher object has taken the key by now, so the local copy can be wiped.
    OPENSSL_cleanse(key.data(), key.size());
    const Block feedback = idea.EncryptBlock(Block{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    return encipher ? Encipher(idea, feedback, data) : Decipher(idea, feedback, data);
}

} // namespace

void EncryptStream(const std::string& passPhrase, std::string& stream) {
    try {
        stream = Chain(passPhrase, stream, true);
    } catch (const std::exception&) {
        throw EIDEAFunctionError("加密失敗");
    }
}

void DecryptStream(const std::string& passPhrase, std::string& stream) {
    try {
        stream = Chain(passPhrase, stream, false);
    } catch (const std::exception&) {
        throw EIDEAFunctionError("解密失敗");
    }
}
