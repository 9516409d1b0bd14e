// A return file loaded into the return by the return-file module: any file
// loads whole or is refused with the return exactly as it was, no work file
// outlives the call. The first input byte picks the file's head: as it is,
// "ZVR01105" (a return file) or "ZVR01087" (an older-format file, repaired
// and handed to a reader that takes it).
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "fuzz/ModuleSupport.h"
#include "helpers/FileIO.h"

#include <map>
#include <vector>

namespace {

class AcceptingReader : public TZVRIO87Services {
public:
    bool LoadDownloadFile(const std::string& path) override { return Take(path); }
    bool ReadFamilyDownloadFile(const std::string& path) override { return Take(path); }
    bool ReadReDownloadFile(const std::string& path) override { return Take(path); }

private:
    static bool Take(const std::string& path) {
        FUZZ_CHECK(ReadFileBytes(path).size() < (64u << 20));
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModule& module = FuzzModule::Get();
    static TdmZVRIO_87 older;
    static TdmZVRIO io(module.dm(), older);
    static AcceptingReader reader;
    io.ZVRIO87 = &reader;
    FuzzInput input(data, size);
    const uint8_t head = input.Byte();
    std::string bytes(input.Rest());
    if (head % 3 == 1)
        bytes = "ZVR01105" + bytes;
    else if (head % 3 == 2)
        bytes = "ZVR01087" + bytes;
    const std::string path = FuzzFolder().Write("program/return.dat", bytes);

    const std::vector<std::string> before = fuzz_returns::RecordSetSnapshot(module.dm());
    module.ui().messages.clear();
    const bool loaded = io.LoadFile(path);
    FUZZ_CHECK(FuzzModule::TempFileCount() == 0);
    FUZZ_CHECK(ReadFileBytes(path) == bytes);
    if (!loaded)
        FUZZ_CHECK(fuzz_returns::RecordSetSnapshot(module.dm()) == before);
    return 0;
}
