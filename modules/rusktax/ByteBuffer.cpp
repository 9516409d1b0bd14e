/*
 * Fills, empties and Base64-encodes an owned run of bytes. Each operation records its outcome
 * through Set and, Clear aside, returns it, with failed allocations and file errors turned into
 * status codes.
 */
#include "modules/rusktax/ByteBuffer.h"

#include "helpers/Base64.h"
#include "helpers/FileIO.h"

#include <new>

int ByteBuffer::SetBytes(const void* bytes, long length) {
    if (length < 0 || (bytes == nullptr && length > 0))
        return Set(ByteBufferBadArgument);
    try {
        bytes_.assign(static_cast<const char*>(bytes), static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
        // After a failed allocation the buffer is empty, not left with its former bytes.
        bytes_.clear();
        return Set(ByteBufferNoMemory);
    }
    return Set(ByteBufferOk);
}

int ByteBuffer::ReadFile(const std::filesystem::path& path) {
    if (path.empty())
        return Set(ByteBufferBadArgument);
    try {
        // Read into a local string first, so a missing, unreadable or empty file leaves the former
        // bytes in place.
        std::string bytes = ReadFileBytes(path.string());
        if (bytes.empty())
            return Set(ByteBufferFileError);
        bytes_ = std::move(bytes);
    } catch (const EFileError&) {
        return Set(ByteBufferFileError);
    } catch (const std::bad_alloc&) {
        return Set(ByteBufferNoMemory);
    }
    return Set(ByteBufferOk);
}

void ByteBuffer::Clear() {
    bytes_.clear();
    Set(ByteBufferOk);
}

int ByteBuffer::EncodeBase64(ByteBuffer& text) const {
    if (bytes_.empty())
        return Set(ByteBufferNothingToEncode);
    try {
        const std::string encoded = Base64EncodeLines64(bytes_);
        text.SetBytes(encoded.data(), static_cast<long>(encoded.size()));
    } catch (const std::bad_alloc&) {
        return Set(ByteBufferNoMemory);
    }
    // Takes over the outcome of text.SetBytes, so both buffers report the same status.
    return Set(text.Status());
}
