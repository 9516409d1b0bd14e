// Files of hex pairs, each followed by a separator: any file decodes or is
// refused with no target left, and what decodes, written out again as
// pairs, decodes to the same bytes. The pair reader of the security
// client's texts takes any two characters.
#include "fuzz/FuzzSupport.h"
#include "helpers/FileIO.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/TextEncodings.h"
#include "helpers/UTF8toASCII.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScopedScriptedUserInterface ui;
    ui->messages.clear();
    const std::string text(reinterpret_cast<const char*>(data), size);
    int pair = TUTF8toASCII().HexPairToInt(text);
    FUZZ_CHECK(pair >= 0 && pair <= 255);

    const std::string source = FuzzFolder().Write("pairs.txt", text);
    const std::string target = FuzzFolder().Path("bytes.bin");
    std::filesystem::remove(target);
    if (!HexTextFileToBinary(source, target)) {
        FUZZ_CHECK(!std::filesystem::exists(target));
        return 0;
    }
    std::string bytes = ReadFileBytes(target);
    FUZZ_CHECK(bytes.size() >= 2 && bytes.ends_with("\r\n"));
    bytes.resize(bytes.size() - 2);
    std::string again;
    for (unsigned char c : bytes)
        again += "0123456789ABCDEF"[c >> 4] + std::string(1, "0123456789ABCDEF"[c & 15]) + " ";
    FuzzFolder().Write("pairs.txt", again);
    FUZZ_CHECK(HexTextFileToBinary(source, target));
    FUZZ_CHECK(ReadFileBytes(target) == bytes + "\r\n");
    return 0;
}
