/*
 * Packs and unpacks code tables and checks their record layout.
 */
#include "returndata/CodeTableStream.h"

#include "helpers/CipherSettings.h"
#include "helpers/Encode.h"
#include "helpers/ZLibTool.h"

std::string SealCodeTable(std::string plain) {
    // Compression comes first, as enciphered bytes hardly shrink; opening undoes the steps in
    // reverse.
    CompressStream(plain);
    EncryptStream(CipherSettings().CodeTablePassPhrase, plain);
    return plain;
}

void OpenCodeTableStream(std::string& stream) {
    DecryptStream(CipherSettings().CodeTablePassPhrase, stream);
    DecompressStream(stream);
}

void CheckCodeTableRecords(const std::string& plain, size_t recordLength) {
    // The length test stands first so that 0 cannot reach the division. An empty table passes.
    if (recordLength < 2 || plain.size() % recordLength != 0)
        throw ECodeTableError("代碼表格式錯誤");
    for (size_t end = recordLength; end <= plain.size(); end += recordLength)
        if (plain.compare(end - 2, 2, "\r\n") != 0)
            throw ECodeTableError("代碼表格式錯誤");
}

std::string CodeTableErrorText(const std::string& fileName, const std::string& reason) {
    return "代碼檔\"" + fileName + "\"無法讀取: " + reason;
}
