// A small form of every bound control over a record set, rendered to PNG.
#include "KernelTestSupport.h"
#include "recordmodel/widgets/JDBCaption.h"
#include "recordmodel/widgets/JDBCheckBox.h"
#include "recordmodel/widgets/JDBComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/JDBLabel.h"
#include "recordmodel/widgets/JDBRadioButton.h"
#include "recordmodel/widgets/Placement.h"

namespace {

TEST_F(PanelFixture, BoundControlsScreenshot) {
    // The values are chosen to be recognised below: KIND "1" must check the first radio button,
    // and the amount must come out with its thousands separators.
    AddRecord("王小明", "1", "1234567");
    panel->resize(460, 260);
    // The caption box that follows a control; without a label it shows the field's.
    auto captioned = [this](QWidget* control, const char* label = nullptr) {
        auto* caption = new TJDBCaption(panel);
        caption->SetBevelInner(bvRaised);
        caption->SetBorderWidth(1);
        caption->SetFollowControl(control);
        if (label) {
            // Automatic captions are turned off first, so that the field's own caption does not
            // take the place of the given text.
            caption->SetAutoSetCaption(false);
            caption->SetCaption(QString::fromUtf8(label));
        }
    };
    auto* name = Place<TJDBEdit>(panel, "edtName", {120, 10, 140, 26});
    name->SetJDBDataField("NAME");
    captioned(name);
    auto* amount = Place<TJDBEdit>(panel, "edtAmount", {120, 40, 140, 26});
    amount->SetJDBDataField("AMT");
    amount->SetIsMoney(true);
    captioned(amount);
    auto* label = Place<TJDBLabel>(panel, "lblAmount", {280, 44, 120, 20});
    label->SetJDBDataField("AMT");
    auto* kind = Place<TJDBComboBox>(panel, "cboKind", {120, 70, 100, 26});
    kind->SetStyle(csDropDownList);
    kind->addItems({"1", "2"});
    kind->SetJDBDataField("KIND");
    captioned(kind);
    // The combo, this check box and both radio buttons are bound to KIND, so one stored value has
    // to set all of them consistently.
    auto* check = Place<TJDBCheckBox>(panel, "chkKind", {120, 100, 100, 26}, {.caption = "第一類"});
    check->SetStateCheckedValue("1");
    check->SetStateUncheckedValue("2");
    check->SetJDBDataField("KIND");
    captioned(check, "勾選");
    auto* one = Place<TJDBRadioButton>(panel, "rdoOne", {120, 130, 50, 26}, {.caption = "一"});
    one->SetStateCheckedValue("1");
    one->SetJDBDataField("KIND");
    captioned(one, "選項");
    // It stands in the same row as the first button and gets no caption box, since the one made
    // for that button serves both.
    auto* two = Place<TJDBRadioButton>(panel, "rdoTwo", {180, 130, 50, 26}, {.caption = "二"});
    two->SetStateCheckedValue("2");
    two->SetJDBDataField("KIND");
    form.resize(460, 260);
    ShowActive(form);
    // Asks for the focus on the label, so that no input box is being edited when the data is
    // shown.
    label->setFocus();
    // Runs after every control has its field, so that all of them take part in showing the record.
    panel->ResetData();
    // Stops before the picture is saved if the record did not reach the controls.
    ASSERT_TRUE(one->Checked());
    ASSERT_EQ(amount->DisplayText(), "1,234,567");
    auto file = SaveScreenshot(form, "JDBBound", "bound-controls");
    EXPECT_TRUE(HasContent(file)) << file;
}

} // namespace
