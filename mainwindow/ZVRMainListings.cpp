/*
 * Prints the records of the active page as text, choosing the listing by tab index. A guard object
 * mutes the income panel for the whole run, and standard exceptions from printing are logged and
 * shown instead of reaching the caller.
 */
#include "mainwindow/ZVRMainListings.h"

#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "mainwindow/PageControl.h"
#include "mainwindow/ZVRMain.h"
#include "printing/TextListing.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"

#include <QDate>

namespace {

// The income panel follows no notices while a listing runs.
class TPanelOff {
public:
    explicit TPanelOff(TJDBMemoryParsingPanel* panel) : panel_(panel) {
        if (panel_)
            panel_->DBDisableNotify();
    }
    // Runs on every way out. The guard is declared outside the try block, so after an error the
    // panel follows its set again only once the message has been shown.
    ~TPanelOff() {
        if (panel_)
            panel_->DBEnableNotify();
    }
    // A copy would enable the notices a second time from its own destructor.
    TPanelOff(const TPanelOff&) = delete;
    TPanelOff& operator=(const TPanelOff&) = delete;

private:
    TJDBMemoryParsingPanel* panel_;
};

} // namespace

void btnPrintThisClick(TfrmZVRMain& form, TTextDevice& device) {
    TdmZVRMain& dm = form.DataModule();
    TPanelOff off(form.mpnlIncom);
    const std::string today = QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    try {
        switch (form.pgcMain->TabIndex()) {
        case 2:
            PrintIncomeListing(dm, device, today);
            break;
        case 3:
            PrintDeductionListing(dm, device, today);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        AppendActionLog(e.what());
        ShowMsgError(e.what());
    }
}

void InstallListingButtons(TfrmZVRMain& form) {
    for (TGradBtn* button : {form.btnPrintThis, form.btnPrintThisOne})
        QObject::connect(button, &TGradBtn::clicked, &form, [&form] {
            // Each click makes its own device, which is released when the handler ends.
            const std::unique_ptr<TTextDevice> device = MakePrinterTextDevice();
            btnPrintThisClick(form, *device);
        });
}
