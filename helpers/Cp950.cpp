#include "helpers/Cp950.h"

#include <cerrno>
#include <iconv.h>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of `in`; on a bad sequence either fails or writes `replacement`
    // and skips `skip(in)` bytes.
    std::optional<std::string> Run(std::string_view in, bool lenient, size_t (*skip)(std::string_view)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        char buffer[1024];
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        while (left > 0) {
            char* dst = buffer;
            size_t room = sizeof buffer;
            size_t rc = iconv(cd_, &src, &left, &dst, &room);
            out.append(buffer, dst - buffer);
            if (rc != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                continue;
            if (!lenient)
                return std::nullopt;
            size_t n = std::min(left, skip(std::string_view(src, left)));
            src += n;
            left -= n;
            out += '?';
        }
        return out;
    }

private:
    iconv_t cd_;
};

size_t SkipCp950(std::string_view rest) {
    return IsCp950LeadByte(static_cast<unsigned char>(rest[0])) && rest.size() > 1 ? 2 : 1;
}

size_t SkipUtf8(std::string_view rest) {
    size_t n = 1;
    while (n < rest.size() && (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80)
        ++n;
    return n;
}

} // namespace

std::optional<std::string> TryCp950ToUtf8(std::string_view cp950) {
    return Converter("UTF-8", "CP950").Run(cp950, false, SkipCp950);
}

std::optional<std::string> TryUtf8ToCp950(std::string_view utf8) {
    return Converter("CP950", "UTF-8").Run(utf8, false, SkipUtf8);
}

std::string Cp950ToUtf8(std::string_view cp950) {
    return Converter("UTF-8", "CP950").Run(cp950, true, SkipCp950).value_or(std::string());
}

std::string Utf8ToCp950(std::string_view utf8) {
    return Converter("CP950", "UTF-8").Run(utf8, true, SkipUtf8).value_or(std::string());
}
