#pragma once
// The record cipher of saved return data files and saved report copies:
// plain data, its CRC-32 text and a pad, chained block by block with two
// keys derived from the password.
#include "helpers/Exception.h"

#include <string>
#include <string_view>

ZVR_DECLARE_EXCEPTION(EStreamError, Exception);

class TCBCEncrypt {
public:
    static constexpr size_t BlockSize = 16;
    static constexpr size_t MinDataSize = 3 * BlockSize;
    static constexpr size_t MinPasswordLength = 8;

    // The password (UTF-8; its CP950 bytes are what counts). Set it before
    // every use.
    std::string PW;

    // Enciphers the whole stream into the result buffer. EStreamError
    // "Data is not enough!!" for fewer than 48 bytes, "Password of length
    // must At least 8 !!" for a password of fewer than 8 bytes.
    void EncodeStream(std::string_view stream);
    // Deciphers the whole stream into the result buffer. EStreamError
    // "Encry Data length error!!" for a length that is no multiple of 16,
    // "Encry Data is not enough!!At least 48 bytes !!", the password text as
    // above, and "Password or Data is error!!" for a wrong password or damaged
    // data. After a failure the result buffer keeps its previous content.
    void DecodeStream(std::string_view stream);

    // Reads the file (EFOpenError when it cannot be read) and enciphers or
    // deciphers it; EStreamError "File Name is Empty!!" for no name.
    void EncryptFile(const std::string& fileName);
    void DecryptFile(const std::string& fileName);
    // Writes the result buffer to the file atomically (EFCreateError on
    // failure); EStreamError "File Name is Empty!!" for no name.
    void SaveResultToFile(const std::string& fileName);

    const std::string& ResultStream() const { return result_; }
    const std::string& SourceFileName() const { return sourceFileName_; }
    const std::string& ResultFileName() const { return resultFileName_; }

    // The text with its bytes in reverse order.
    static std::string ReverseText(std::string_view text);

private:
    std::string result_;
    std::string sourceFileName_;
    std::string resultFileName_;
};
