#pragma once
// Whole-file reads and atomic whole-file writes.
#include "helpers/Exception.h"

#include <string>
#include <string_view>

ZVR_DECLARE_EXCEPTION(EFOpenError, Exception);
ZVR_DECLARE_EXCEPTION(EFCreateError, Exception);

// The bytes of a file; EFOpenError "Cannot open file "<path>". <reason>" when
// it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Writes bytes to a new file beside path (named tempPrefix + six random
// characters, mode 0600), flushes it to disk and renames it over path, so
// that path holds either its old content or all of the new bytes. A
// symbolic link at path is replaced, never followed. EFCreateError
// "Cannot create file "<path>". <reason>" on any failure; the temporary file
// is removed then.
void WriteFileAtomically(const std::string& path, std::string_view bytes,
                         const std::string& tempPrefix = "~ZVR");
