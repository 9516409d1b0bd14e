#include "recordmodel/widgets/JDBText.h"

#include "helpers/Cp950.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// CP950 texts to Qt and back: ASCII (NUL and DEL included), Chinese, both
// mixed, and nothing.
TEST(JDBText, Cp950TextsComeToQtAndBackUnchanged) {
    struct Case {
        std::string cp950;
        std::u16string shown;
    };
    const Case cases[] = {
        {"", u""},
        {"A1 ,.-", u"A1 ,.-"},
        {std::string("a\0b\x7f", 4), std::u16string(u"a\0b\x7f", 4)},
        {Utf8ToCp950("王小明"), u"王小明"},
        {"12" + Utf8ToCp950("元") + "3", u"12元3"},
    };
    for (const Case& c : cases) {
        const QString shown = Cp950ToQString(c.cp950);
        EXPECT_EQ(shown.toStdU16String(), c.shown) << Cp950ToUtf8(c.cp950);
        EXPECT_EQ(QStringToCp950(shown), c.cp950) << Cp950ToUtf8(c.cp950);
    }
}

} // namespace
