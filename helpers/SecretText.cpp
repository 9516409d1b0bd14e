/*
 * Keeps a secret in one heap buffer that moves from holder to holder and is wiped before it is
 * released.
 */
#include "helpers/SecretText.h"

#include <cstring>
#include <openssl/crypto.h>

TSecretText::TSecretText(std::string_view text) : data_(new char[text.size() + 1]), size_(text.size()) {
    std::memcpy(data_.get(), text.data(), text.size());
    data_[text.size()] = '\0';
}

TSecretText::TSecretText(TSecretText&& other) noexcept : data_(std::move(other.data_)), size_(other.size_) {
    // Without this the emptied holder would report the old length for no data.
    other.size_ = 0;
}

TSecretText& TSecretText::operator=(TSecretText&& other) noexcept {
    if (this != &other) {
        Clear();
        data_ = std::move(other.data_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void TSecretText::Clear() {
    // Wiping must precede the release; the extra byte is the closing NUL.
    if (data_)
        WipeSecret(data_.get(), size_ + 1);
    data_.reset();
    size_ = 0;
}

void WipeSecret(void* data, size_t size) {
    if (data && size)
        OPENSSL_cleanse(data, size);
}
