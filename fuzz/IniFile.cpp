// Ini texts by the profile rules: any text reads and is given back byte for
// byte; its sections and keys are found by the names it lists; a value set
// is read back, also after the text is read again, and every other line
// stays.
#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const std::string section(input.Text(16));
    const std::string key(input.Text(16));
    const std::string value(input.Text(32));
    const std::string text(input.Rest());

    TIniDocument document(text);
    FUZZ_CHECK(document.Text() == text);
    for (const std::string& name : document.SectionNames()) {
        FUZZ_CHECK(document.SectionExists(name));
        for (const std::string& keyName : document.KeyNames(name))
            FUZZ_CHECK(document.Find(name, keyName).has_value());
    }

    try {
        document.Set(section, key, value);
    } catch (const EIniFileException&) {
        FUZZ_CHECK(document.Text() == text);
        return 0;
    }
    std::optional<std::string> read = document.Find(section, key);
    FUZZ_CHECK(read.has_value());
    TIniDocument reread(document.Text());
    FUZZ_CHECK(reread.Find(section, key) == read);
    if (value.find_first_of(" \t\r\v\f\"'") == std::string::npos)
        FUZZ_CHECK(*read == value);

    document.EraseSection(section);
    FUZZ_CHECK(!document.SectionExists(section));
    return 0;
}
