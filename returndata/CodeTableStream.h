#pragma once
// The file form of a code table: the plain table (fixed-length records, each
// ending in CR LF) compressed as one zlib stream, then enciphered with the
// pass-phrase stream cipher under the code-table pass phrase.
#include "helpers/Exception.h"

#include <cstddef>
#include <string>

// A code-table file that cannot be read, deciphered or inflated, or whose
// plain table is not a run of whole records. The message names the file.
ZVR_DECLARE_EXCEPTION(ECodeTableError, Exception);

// The file bytes of a plain table.
std::string SealCodeTable(std::string plain);

// Turns the file bytes into the plain table in place: DecryptStream, then
// DecompressStream, under CipherSettings().CodeTablePassPhrase. Their
// exceptions pass (EIDEAFunctionError "解密失敗", EZipFunctionError
// "解壓縮失敗"; a wrong pass phrase shows as the latter).
void OpenCodeTableStream(std::string& stream);

// Raises ECodeTableError "代碼表格式錯誤" unless the plain table is a run of
// whole records of recordLength bytes, each ending in CR LF.
void CheckCodeTableRecords(const std::string& plain, size_t recordLength);

// "代碼檔\"<file name>\"無法讀取: <reason>".
std::string CodeTableErrorText(const std::string& fileName, const std::string& reason);
