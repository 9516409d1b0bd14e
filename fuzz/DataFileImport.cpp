// A plain record file of another filing program imported: any file
// is taken or refused with its message, no plain work file outlives the
// call, and a refusal leaves the record sets as they were.
#include "fuzz/ModuleSupport.h"
#include "returndata/ReturnFileOps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_returns::Run(data, size, ImportDataFile);
}
