#pragma once
// A secret (a PIN, a password) held only as long as one call needs it: the
// bytes live in one buffer that is never copied (a move hands it on) and is
// wiped (OPENSSL_cleanse) when the holder is cleared or destroyed.
#include <cstddef>
#include <memory>
#include <string_view>

class TSecretText {
public:
    TSecretText() = default;
    explicit TSecretText(std::string_view text);
    ~TSecretText() { Clear(); }
    TSecretText(TSecretText&& other) noexcept;
    TSecretText& operator=(TSecretText&& other) noexcept;
    TSecretText(const TSecretText&) = delete;
    TSecretText& operator=(const TSecretText&) = delete;

    // The secret, valid until the holder is cleared; ends with a NUL byte.
    std::string_view View() const { return {data_.get() ? data_.get() : "", size_}; }
    const char* CStr() const { return data_ ? data_.get() : ""; }
    bool Empty() const { return size_ == 0; }
    void Clear();

private:
    std::unique_ptr<char[]> data_;
    size_t size_ = 0;
};

// Wipes the bytes of a buffer that held a secret.
void WipeSecret(void* data, size_t size);
