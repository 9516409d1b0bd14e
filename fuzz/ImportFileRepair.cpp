// An older-format file repaired into its read shape: any file gives either
// a copy of itself or whole records of the read layouts on one line ended
// by CR LF; the source is never changed.
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "exchange/ZVRIOFormats_87.h"
#include "fuzz/ModuleSupport.h"
#include "helpers/FileIO.h"

#include <filesystem>
#include <string_view>

namespace {

// The length of a read-shape record of the type at the start of `text`; 0 for none.
size_t ReadLength(std::string_view text) {
    if (text.size() < 5 || text.substr(0, 3) != "ZVR")
        return 0;
    std::string id(text.substr(0, 5));
    if (id == "ZVR14")
        id = "ZVR97";
    const RecordFormatDecl* format = OlderRecordFormat(id);
    if (!format || id == "ZVR00")
        return 0;
    size_t length = 0;
    for (const FieldDecl& field : format->fields)
        length += field.size;
    return length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModule& module = FuzzModule::Get();
    static TdmZVRIO_87 older;
    static TdmZVRIO io(module.dm(), older);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string source = FuzzFolder().Write("program/import.dat", bytes);
    const std::string destination = TempDir + "repaired.dat";
    std::filesystem::remove(destination);
    io.RepairImportFile(older, source, destination);
    FUZZ_CHECK(ReadFileBytes(source) == bytes);
    const std::string repaired = ReadFileBytes(destination);
    std::filesystem::remove(destination);
    if (repaired == bytes)
        return 0;
    FUZZ_CHECK(repaired.size() >= 2 && repaired.substr(repaired.size() - 2) == "\r\n");
    std::string_view records(repaired);
    records.remove_suffix(2);
    while (!records.empty()) {
        const size_t length = ReadLength(records);
        FUZZ_CHECK(length > 0 && length <= records.size());
        records.remove_prefix(length);
    }
    return 0;
}
