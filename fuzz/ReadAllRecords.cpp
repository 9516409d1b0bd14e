// A record file of several record types, each picked by its first byte:
// any file either raises EParsingFileError before a record is handed on, or
// hands on records that together cover the file exactly.
#include "fuzz/FuzzSupport.h"
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/tests/RecordTestSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TypedRecordParsers parsers;
    FuzzInput input(data, size);
    uint8_t choice = input.Byte();
    parsers.unknownIsNone = choice & 1;
    TRecordParsing* first = choice & 2 ? &parsers.b : &parsers.a;
    const std::string bytes(input.Rest());
    const std::string path = FuzzFolder().Write("records.dat", bytes);

    TFileDynaMultiParsing file;
    file.SetRecordParsing(first);
    size_t handed = 0, covered = 0;
    try {
        file.ReadAllRecords(path, [&](TRecordParsing& record) {
            ++handed;
            covered += record.GetRecordLength();
            (void)record.GetFieldAsString(record.FieldDefs()[1].GetFieldName());
        });
    } catch (const EParsingFileError&) {
        FUZZ_CHECK(handed == 0);
        FUZZ_CHECK(!file.IsOpen());
        return 0;
    }
    FUZZ_CHECK(!file.IsOpen());
    FUZZ_CHECK(covered == bytes.size());
    return 0;
}
