/*
 * Checks the print-setting dialog in both directions: showing it reads an ini file into the
 * controls, and OK writes the controls to the file and to the flags DuplexPrint, MakePDF,
 * PrintSettingOK and PrintTypeStored. The flags outlive a form, so a test that expects one to stay
 * unchanged sets it first. Where Execute runs the dialog, a DialogAnswerer has to exist beforehand
 * to press the button; forms that are only looked at go through ShowActive and end with reject.
 */
#include "printing/widgets/PrintSetting.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/ScriptedUserInterface.h"
#include "platform/IniFile.h"
#include "printing/PrintSettings.h"
#include "printing/tests/PrintSettingsFixture.h"
#include "recordmodel/widgets/GradBtn.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include <filesystem>

namespace {

using PrintSettingForm = PrintSettingsFixture;

} // namespace

// Values match by exact case: "double" and "pdf" fall back to index 0 and an unticked box, as does
// the unknown "Triple". Even then PrintTypeStored is true, so it tells that an entry was found,
// not that it was understood.
TEST_F(PrintSettingForm, ShowingAppliesTheFileToTheControls) {
    struct Case {
        const char* file; // nullptr: no file
        int index;
        bool pdf;
        bool stored;
        // An empty name takes no screenshot.
        const char* shot;
    };
    const Case cases[] = {
        {nullptr, 0, false, false, "no-file"},
        {"[SetPrint]\r\nPrintType=Double\r\n[SetPDF]\r\nGenPDF=PDF\r\n", 1, true, true, "double-pdf"},
        {"[SetPrint]\r\nPrintType=double\r\n[SetPDF]\r\nGenPDF=pdf\r\n", 0, false, true, ""},
        {"[SetPrint]\r\nPrintType=Triple\r\n", 0, false, true, ""},
        {"[SetPrint]\r\nPrintType=Single\r\n", 0, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        std::filesystem::remove(Ini());
        if (c.file)
            folder_.Write("SetPath.ini", c.file);
        // Chosen to differ from what a case could load: the "Double" and "PDF" row would turn
        // MakePDF true if showing the form set the flags.
        DuplexPrint = true;
        MakePDF = false;
        PrintSettingOK = true;
        TfrmPrintSetting form;
        ShowActive(form);
        // Holds for the row without a file too, so showing the form creates it.
        EXPECT_TRUE(std::filesystem::exists(Ini()));
        EXPECT_EQ(form.PrintIndex(), c.index);
        EXPECT_EQ(form.chkPDF->isChecked(), c.pdf);
        EXPECT_EQ(PrintTypeStored, c.stored);
        EXPECT_FALSE(PrintSettingOK);
        EXPECT_TRUE(DuplexPrint) << "showing leaves the flags";
        EXPECT_FALSE(MakePDF);
        if (*c.shot)
            SaveScreenshot(form, "PrintSetting", c.shot);
        form.reject();
    }
}

TEST_F(PrintSettingForm, OKWritesTheChoiceAndSetsTheFlags) {
    struct Case {
        bool doubleSided;
        bool pdf;
        const char* printType;
        const char* genPDF;
    };
    // The last row follows one that wrote "PDF", so an unticked box has to replace the old value,
    // not merely skip writing.
    const Case cases[] = {
        {false, false, "Single", ""}, {true, true, "Double", "PDF"}, {true, false, "Double", ""}};
    for (const Case& c : cases) {
        TfrmPrintSetting form;
        DialogAnswerer answer("btnOK", [&](QWidget&) {
            (c.doubleSided ? form.rdPrintDouble : form.rdPrintSingle)->setChecked(true);
            form.chkPDF->setChecked(c.pdf);
        });
        EXPECT_TRUE(form.Execute());
        EXPECT_TRUE(PrintSettingOK);
        EXPECT_TRUE(PrintTypeStored);
        EXPECT_EQ(DuplexPrint, c.doubleSided);
        EXPECT_EQ(MakePDF, c.pdf);
        // Opened after Execute to see what reached the disk; the default "?" tells a missing key
        // from an empty value.
        TIniFile ini(Ini());
        EXPECT_EQ(ini.ReadString("SetPrint", "PrintType", "?"), c.printType);
        EXPECT_EQ(ini.ReadString("SetPDF", "GenPDF", "?"), c.genPDF);
        EXPECT_TRUE(ini.ValueExists("SetPDF", "GenPDF")) << "an empty value keeps its key";
    }
}

TEST_F(PrintSettingForm, CancelWritesNothing) {
    folder_.Write("SetPath.ini", "[SetPrint]\r\nPrintType=Single\r\n");
    DuplexPrint = true;
    MakePDF = true;
    TfrmPrintSetting form;
    DialogAnswerer answer("btnCancle", [&](QWidget&) { form.chkPDF->setChecked(false); });
    EXPECT_FALSE(form.Execute());
    EXPECT_FALSE(PrintSettingOK);
    EXPECT_TRUE(DuplexPrint);
    EXPECT_TRUE(MakePDF);
    // Compared byte for byte, so an added SetPDF section would show as well as a changed value.
    EXPECT_EQ(ReadBytes(Ini()), "[SetPrint]\r\nPrintType=Single\r\n");
}

TEST_F(PrintSettingForm, ACallerCanAskOnlyForTheSides) {
    TfrmPrintSetting form;
    form.grp1->hide();
    ShowActive(form);
    // The two radio buttons make one stop in the chain, and hiding grp1 takes chkPDF out of it.
    EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"rdPrintSingle", "btnOK", "btnCancle"}));
    SaveScreenshot(form, "PrintSetting", "sides-only");
    form.reject();
    form.grp1->show();
    ShowActive(form);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("列印設定"));
    EXPECT_EQ(FocusChain(form), (std::vector<std::string>{"rdPrintSingle", "chkPDF", "btnOK", "btnCancle"}));
    form.reject();
}

TEST_F(PrintSettingForm, AFileThatCannotBeWrittenIsReportedAndTheChoiceHoldsForTheRun) {
    // A directory standing at the file's path makes the write fail.
    std::filesystem::create_directory(Ini());
    ScopedScriptedUserInterface ui;
    TfrmPrintSetting form;
    DialogAnswerer answer("btnOK", [&](QWidget&) { form.rdPrintDouble->setChecked(true); });
    EXPECT_TRUE(form.Execute());
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].kind, MessageKindError);
    EXPECT_TRUE(DuplexPrint);
    EXPECT_TRUE(PrintTypeStored);
}
