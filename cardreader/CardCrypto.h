#pragma once
// One DES or triple-DES block computation on a libgcrypt handle of its own,
// so that no two computations share any state.
#include <cstddef>
#include <gcrypt.h>

using TBlock = unsigned char[8];

class TBlockCipher {
public:
    // algorithm: GCRY_CIPHER_DES with an 8-byte key or GCRY_CIPHER_3DES with
    // 24 bytes (K1 K2 K3). Weak keys are accepted, as cards use them.
    TBlockCipher(int algorithm, const unsigned char* key, size_t keyLength);
    ~TBlockCipher();
    TBlockCipher(const TBlockCipher&) = delete;
    TBlockCipher& operator=(const TBlockCipher&) = delete;

    bool Ready() const { return ready_; }
    // In place; false when the cipher is not ready or failed.
    bool Encipher(TBlock& block) const;
    bool Decipher(TBlock& block) const;

private:
    gcry_cipher_hd_t handle_ = nullptr;
    bool ready_ = false;
};
