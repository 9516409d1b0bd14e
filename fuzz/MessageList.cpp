// The message list beside the program: any file loads (UTF-8 after a
// byte-order mark, else UTF-8 or CP950), and the first line's key gives
// the text after its first "=", whatever the case of its letters.
#include "fuzz/FuzzSupport.h"
#include "helpers/MsgList.h"
#include "helpers/TextEncodings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = FuzzFolder().Write("MsgList.Txt", bytes);
    TMessageList list;
    list.LoadFromFile(path);

    TMessageList fromText;
    fromText.LoadFromText(bytes);
    std::string firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    size_t equals = firstLine.find('=');
    if (equals != std::string::npos) {
        std::string key = firstLine.substr(0, equals);
        for (char& c : key)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        std::optional<std::string> value = fromText.RawValue(key);
        FUZZ_CHECK(value == firstLine.substr(equals + 1));
        if (IsValidUtf8(bytes) && !bytes.starts_with("\xEF\xBB\xBF"))
            FUZZ_CHECK(list.RawValue(key) == value);
        std::string shown = MessageTextOfValue(*value);
        for (size_t i = 0; i < shown.size(); ++i)
            FUZZ_CHECK(shown[i] != '\n' || (i > 0 && shown[i - 1] == '\r'));
    }
    return 0;
}
