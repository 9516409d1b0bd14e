// A file of the older interchange format, in the shape the reader reads,
// read into the return: any file is read whole or refused with the return
// exactly as it was, the file is only read and no work file outlives the
// call. The first input byte picks the file's head: as it is, or a basic
// record's "ZVR01087".
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "fuzz/ModuleSupport.h"
#include "helpers/FileIO.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModule& module = FuzzModule::Get();
    static TdmZVRIO_87 older;
    static TdmZVRIO io(module.dm(), older);
    FuzzInput input(data, size);
    const uint8_t head = input.Byte();
    std::string bytes(input.Rest());
    if (head % 2 == 1)
        bytes = "ZVR01087" + bytes;
    const std::string path = FuzzFolder().Write("program/download.dat", bytes);

    const std::vector<std::string> before = fuzz_returns::RecordSetSnapshot(module.dm());
    module.ui().messages.clear();
    const bool read = older.LoadDownloadFile(path);
    FUZZ_CHECK(FuzzModule::TempFileCount() == 0);
    FUZZ_CHECK(ReadFileBytes(path) == bytes);
    if (!read)
        FUZZ_CHECK(fuzz_returns::RecordSetSnapshot(module.dm()) == before);
    return 0;
}
