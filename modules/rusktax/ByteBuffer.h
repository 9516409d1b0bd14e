#pragma once
// The byte buffer of the tax signing module: an owned run of bytes with the
// status of its last operation.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

enum TByteBufferStatus : int {
    ByteBufferOk = 0,
    ByteBufferNoMemory = 8002,
    ByteBufferBadArgument = 8005,  // a missing or negative argument
    ByteBufferNothingToEncode = 8008,
    ByteBufferFileError = 8009,    // the file cannot be opened, is empty or cannot be read
};

class ByteBuffer {
public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::string_view bytes) { SetBytes(bytes.data(), static_cast<long>(bytes.size())); }

    // Copies the bytes; no bytes with a length above 0, or a negative length: 8005.
    int SetBytes(const void* bytes, long length);
    // The whole file as raw bytes.
    int ReadFile(const std::filesystem::path& path);
    void Clear();
    // The Base64 text of the bytes into `text`, a CR LF after every 64th
    // character; nothing to encode: 8008.
    int EncodeBase64(ByteBuffer& text) const;

    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(bytes_.data()); }
    size_t Length() const { return bytes_.size(); }
    std::string_view View() const { return bytes_; }
    int Status() const { return status_; }

private:
    int Set(int status) const { return status_ = status; }

    std::string bytes_;
    mutable int status_ = ByteBufferOk;
};
