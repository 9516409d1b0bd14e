// What a screen reader meets in the module's dialogs: every control that
// takes input named, no two sharing a name.
#include "modules/securityclient/widgets/PassphraseForm.h"
#include "modules/securityclient/widgets/SecurityClientDialogs.h"
#include "modules/securityclient/widgets/SelectCardForm.h"
#include "modules/securityclient/widgets/SelectCertForm.h"

#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QMessageBox>

#include <gmock/gmock.h>

namespace {

// The dialogs are examined without exec(), so nothing here has to answer them. The blocks and the
// loop body destroy each form before the next is built.
TEST(SecurityClientDialogsAccessibility, EveryDialogIsReadWhole) {
    {
        TfrmSelectCard form({"Reader A 00 00", "Reader B 01 00"});
        EXPECT_THAT(ShownAccessibilityFaults(form, "securityclient-accessible", "select-card"),
                    ::testing::IsEmpty());
    }
    // All four kinds run because NewKey shows the confirmation field and the others hide it. The
    // number of the kind keeps the state names apart.
    for (const TPassphraseKind kind : {TPassphraseKind::OpenKey, TPassphraseKind::NewKey,
                                       TPassphraseKind::TokenPin, TPassphraseKind::PfxPassword}) {
        TfrmPassphrase form({kind, "CN=王小明, C=TW"});
        EXPECT_THAT(ShownAccessibilityFaults(form, "securityclient-accessible",
                                             "passphrase-" + std::to_string(int(kind))),
                    ::testing::IsEmpty());
    }
    {
        // These strings are not DER, so both rows have empty texts, yet the list is not empty and
        // OK stays enabled.
        TfrmSelectCert form({"CN=王小明, C=TW", "CN=王大明, C=TW"}, "選擇憑證");
        EXPECT_THAT(ShownAccessibilityFaults(form, "securityclient-accessible", "select-cert"),
                    ::testing::IsEmpty());
    }
    // The box comes from the factory because ShowMessage would block in exec().
    std::unique_ptr<QMessageBox> box = MakeSecurityClientMessageBox("讀卡機未連接", "WLKSecurityClient");
    EXPECT_THAT(ShownAccessibilityFaults(*box, "securityclient-accessible", "message"), ::testing::IsEmpty());
}

} // namespace
