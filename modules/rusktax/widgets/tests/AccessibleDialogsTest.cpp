// What a screen reader meets in the module's password dialog, in each of
// its kinds: every control that takes input named, no two sharing a name.
#include "modules/rusktax/widgets/TaxPasswordForm.h"

#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <gmock/gmock.h>

namespace {

TEST(RuskTaxDialogsAccessibility, ThePasswordDialogIsReadWholeInEachKind) {
    for (const TPassphraseKind kind : {TPassphraseKind::OpenKey, TPassphraseKind::NewKey,
                                       TPassphraseKind::TokenPin, TPassphraseKind::PfxPassword}) {
        TfrmTaxPassword form(kind);
        EXPECT_THAT(
            ShownAccessibilityFaults(form, "rusktax-accessible", "password-" + std::to_string(int(kind))),
            ::testing::IsEmpty());
    }
}

} // namespace
