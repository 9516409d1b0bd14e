// A small form of every bound control over a record set, rendered to PNG.
#include "KernelTestSupport.h"
#include "ScreenshotSupport.h"
#include "recordmodel/widgets/JDBCaption.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "recordmodel/widgets/JDBRadioButton.h"

namespace {

TEST_F(PanelFixture, BoundControlsScreenshot) {
    AddRecord("王小明", "1", "1234567");
    panel->resize(460, 260);
    auto captioned = [this](QWidget* control, const char* label, int y) {
        control->move(120, y);
        auto* caption = new TJDBCaption(panel);
        caption->SetBevelInner(bvRaised);
        caption->SetBorderWidth(1);
        caption->SetFollowControl(control);
        if (label) {
            caption->SetAutoSetCaption(false);
            caption->SetCaption(QString::fromUtf8(label));
        }
    };
    auto* name = new TJDBEdit(panel);
    name->SetJDBDataField("NAME");
    captioned(name, nullptr, 10);
    auto* amount = new TJDBEdit(panel);
    amount->SetJDBDataField("AMT");
    amount->SetIsMoney(true);
    amount->resize(140, amount->height());
    captioned(amount, nullptr, 40);
    auto* label = new TJDBLabel(panel);
    label->SetJDBDataField("AMT");
    label->move(280, 44);
    auto* kind = new TJDBComboBox(panel);
    kind->SetStyle(csDropDownList);
    kind->addItems({"1", "2"});
    kind->SetJDBDataField("KIND");
    captioned(kind, nullptr, 70);
    auto* check = new TJDBCheckBox(panel);
    check->setText(QString::fromUtf8("第一類"));
    check->SetStateCheckedValue("1");
    check->SetStateUncheckedValue("2");
    check->SetJDBDataField("KIND");
    captioned(check, "勾選", 100);
    auto* one = new TJDBRadioButton(panel);
    one->setText(QString::fromUtf8("一"));
    one->SetStateCheckedValue("1");
    one->SetJDBDataField("KIND");
    captioned(one, "選項", 130);
    auto* two = new TJDBRadioButton(panel);
    two->setText(QString::fromUtf8("二"));
    two->SetStateCheckedValue("2");
    two->SetJDBDataField("KIND");
    two->move(180, 130);
    form.resize(460, 260);
    ShowActive(form);
    label->setFocus();
    panel->ResetData();
    ASSERT_TRUE(one->Checked());
    ASSERT_EQ(amount->DisplayText(), "1,234,567");
    auto file = SaveScreenshot(form, "bound_controls");
    EXPECT_TRUE(HasContent(file)) << file;
}

} // namespace
