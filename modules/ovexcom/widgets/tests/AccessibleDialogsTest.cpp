// What a screen reader meets in the module's dialogs: every control that
// takes input named, no two sharing a name.
#include "modules/ovexcom/widgets/AskPinForm.h"
#include "modules/ovexcom/widgets/CertImportForm.h"
#include "modules/ovexcom/widgets/OvexDialogs.h"

#include "recordmodel/widgets/testsupport/AccessibleTree.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QMessageBox>

#include <gmock/gmock.h>

namespace {

// Each dialog has its own scope, so it is destroyed before the next one is shown.
TEST(OvexDialogsAccessibility, EveryDialogIsReadWhole) {
    {
        TfrmAskPin form;
        EXPECT_THAT(ShownAccessibilityFaults(form, "ovexcom-accessible", "ask-pin"), ::testing::IsEmpty());
    }
    {
        // The two subjects take both ways through CommonNameOf: the first has its "CN=" removed,
        // the second has no such line and is shown as it stands.
        TfrmCertImport form({{"CN=王小明, C=TW", "ZvrWin Test CA", "目前使用者 - 個人"},
                             {"ZvrWin Test CA", "ZvrWin Test CA", "本機電腦 - 受信任的根憑證授權單位"}});
        EXPECT_THAT(ShownAccessibilityFaults(form, "ovexcom-accessible", "cert-import"),
                    ::testing::IsEmpty());
    }
    // The flag changes the buttons and the icon, so both forms of the box are checked, each under
    // its own picture name.
    for (const bool yesNo : {true, false}) {
        std::unique_ptr<QMessageBox> box =
            MakeOvexMessageBox("作業系統的憑證儲存區內查無符合憑證", "查無憑證", yesNo);
        EXPECT_THAT(ShownAccessibilityFaults(*box, "ovexcom-accessible", yesNo ? "yes-no" : "message"),
                    ::testing::IsEmpty());
    }
}

} // namespace
