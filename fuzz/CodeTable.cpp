// The code tables beside the program: any file bytes load into the chosen
// code table as whole records, or the load raises ECodeTableError and leaves
// the table open and empty. With the first byte odd the input is the plain
// table and is sealed first, so that the record check is tried as well,
// and what loads is that table.
#include "fuzz/ModuleSupport.h"
#include "returndata/CodeTableStream.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzModule& module = FuzzModule::Get();
    static const std::vector<TMemoryParsing*> tables = [&] {
        std::vector<TMemoryParsing*> found;
        for (const TModuleRecordSet& entry : module.dm().RecordSets())
            if (entry.decl->loader != CodeTableLoader::None)
                found.push_back(entry.set);
        return found;
    }();
    FuzzInput input(data, size);
    bool seal = input.Byte() & 1;
    TMemoryParsing& table = *tables[input.Byte() % tables.size()];
    const std::string rest(input.Rest());
    std::string bytes = rest;
    if (seal)
        bytes = SealCodeTable(bytes);
    FuzzFolder().Write("program/" + table.GetRecordFormatName(), bytes);
    try {
        module.dm().LoadCodeTable(table);
    } catch (const ECodeTableError&) {
        FUZZ_CHECK(table.GetActive() && table.GetRecordCount() == 0);
        return 0;
    }
    std::string plain = bytes;
    OpenCodeTableStream(plain);
    FUZZ_CHECK(!seal || plain == rest);
    FUZZ_CHECK(table.GetRecordCount() == static_cast<int>(plain.size() / table.GetRecordLength()));
    return 0;
}
