#pragma once
// MD5 digests (RFC 1321).
#include <array>
#include <string_view>

using TMD5Digest = std::array<unsigned char, 16>;

// The digest of the bytes of a text.
TMD5Digest MD5String(std::string_view text);
// The digest of all bytes of a stream.
TMD5Digest MD5Stream(std::string_view stream);
