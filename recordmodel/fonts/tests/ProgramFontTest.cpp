#include "recordmodel/fonts/ProgramFont.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QFontInfo>

namespace {

// The faces the forms name resolve to the installed stand-ins, not to
// whatever fontconfig would offer for an unknown family.
TEST(ProgramFont, TheFormsFacesResolveToTheirStandIns) {
    EXPECT_EQ(QFontInfo(ProgramFont("細明體", 10)).family(), "Noto Serif CJK TC");
    EXPECT_EQ(QFontInfo(ProgramFont("新細明體", 10)).family(), "Noto Serif CJK TC");
    EXPECT_EQ(QFontInfo(ProgramFont("標楷體", 10)).family(), "AR PL UKai TW");
    const QFontInfo mono(ProgramFont("Consolas", 12));
    EXPECT_EQ(mono.family(), "DejaVu Sans Mono");
    EXPECT_TRUE(mono.fixedPitch());
    EXPECT_EQ(ProgramFontPixels("標楷體", 16).pixelSize(), 16);
}

} // namespace
