// A family member's return file merged into the return by the return-file
// module: any file is merged or refused with the return exactly as it was,
// the file is only read, and no work file outlives the call. The first input
// byte answers the choice of persons and the two questions; the second picks
// the file's head: as it is, or "ZVR01105".
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "fuzz/ModuleSupport.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"

namespace {

// Keeps the persons listed, or cancels.
class ScriptedChoice : public TZVRSelectDepntsServices {
public:
    bool ShowSelectDepnts() override { return keep; }
    bool keep = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModule& module = FuzzModule::Get();
    static TdmZVRIO_87 older;
    static TdmZVRIO io(module.dm(), older);
    static ScriptedChoice choice;
    io.SelectDepnts = &choice;
    FuzzInput input(data, size);
    const uint8_t answers = input.Byte();
    const uint8_t head = input.Byte();
    std::string bytes(input.Rest());
    if (head % 2 == 1)
        bytes = "ZVR01105" + bytes;
    const std::string path = FuzzFolder().Write("program/family.dat", bytes);

    fuzz_returns::EnterReturn(module.dm());
    const std::vector<std::string> before = fuzz_returns::RecordSetSnapshot(module.dm());
    const int items = module.dm().mpIncom.GetRecordCount() + module.dm().mpDeduct.GetRecordCount();
    choice.keep = answers & 1;
    module.ui().messages.clear();
    module.ui().messageAnswers = {answers & 2 ? mrYes : mrNo, answers & 4 ? mrYes : mrNo};
    ImportSkipDedTypes = answers & 8 ? "06,01," : "";
    const bool imported = io.ImportFile(path);
    FUZZ_CHECK(FuzzModule::TempFileCount() == 0);
    FUZZ_CHECK(ReadFileBytes(path) == bytes);
    if (imported)
        FUZZ_CHECK(module.dm().mpIncom.GetRecordCount() + module.dm().mpDeduct.GetRecordCount() >= items);
    else
        FUZZ_CHECK(fuzz_returns::RecordSetSnapshot(module.dm()) == before);
    return 0;
}
