// The statement beside the program ("StartDoc.RTF"): any bytes either read
// into paragraphs of well-formed UTF-8 text or are refused with
// ERtfFormatError, and reading is the same every time.
#include "helpers/RtfText.h"
#include "fuzz/FuzzSupport.h"
#include "helpers/TextEncodings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<TRtfParagraph> paragraphs;
    try {
        paragraphs = ReadRtfText(bytes);
    } catch (const ERtfFormatError&) {
        return 0;
    }
    for (const TRtfParagraph& paragraph : paragraphs)
        for (const TRtfRun& run : paragraph.runs) {
            FUZZ_CHECK(IsValidUtf8(run.text));
            FUZZ_CHECK(run.halfPoints > 0);
        }
    FUZZ_CHECK(RtfPlainText(ReadRtfText(bytes)) == RtfPlainText(paragraphs));
    return 0;
}
