#pragma once
// The main window on the real data module with a small household (the
// taxpayer and one dependant), for the tests of single pages: a page is
// shown and entered by its steps, without the page gate of the frame.
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "mainwindow/ZVRMain.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/CalcDriver.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <QLineEdit>

#include <memory>
#include <string>

class PageFixture : public ModuleFixture {
protected:
    PageFixture() {
        savedPrnDataDir_ = PrnDataDir;
        savedTempDir_ = TempDir;
        PrnDataDir = reports.path().string() + "/";
        TempDir = temp.path().string() + "/";
        LoginMode = LoginModeHousehold;
        DataFileExt = "NTW";
        AccessibleVersion = false;
        AccessibleMode = "no";
        CreateModule();
        io = std::make_unique<TSimpleZVRIO>(*module);
        module->ZVRIO = io.get();
        module->ClearAllRecords();
        module->mpCodeDepntTtl.First();
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"}, {"IDN", "A123456789"}, {"BIRTH", "060"}});
        AppendRecord(module->mpDepnt, {{"NM", "王小明"},
                                       {"IDN", "A134567890"},
                                       {"TITLE", module->mpCodeDepntTtl.GetFieldAsString("ID")},
                                       {"YR", "090"}});
    }
    ~PageFixture() override {
        form.reset();
        PrnDataDir = savedPrnDataDir_;
        TempDir = savedTempDir_;
        LoginMode = LoginModeFirstScreen;
        MainlandPageActive = false;
    }

    // The taxpayer at an address the page checks accept, so that the pages
    // can be passed.
    void AcceptedAddress() {
        TMemoryParsing& villages = module->mpCodeAddr2;
        villages.First();
        const std::string hsn = Cp950ToUtf8(villages.GetFieldAsString("KIND1"));
        const std::string town = Cp950ToUtf8(villages.GetFieldAsString("KIND2"));
        const std::string vill = Cp950ToUtf8(villages.GetFieldAsString("ID"));
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"BIRTH", "060"},
                                    {"HSN", hsn},
                                    {"TOWN", town},
                                    {"VILL", vill},
                                    {"ADDR", "中山路１號"},
                                    {"COMU_HSN", hsn},
                                    {"COMU_TOWN", town},
                                    {"COMU_VILL", vill},
                                    {"COMU_ADDR", "和平路２號"}});
    }

    TfrmZVRMain& Window() {
        form = std::make_unique<TfrmZVRMain>(*module, services);
        ShowActive(*form);
        ui->messages.clear();
        return *form;
    }

    // Shows the page and runs its entry and completion steps.
    void Enter(int page) {
        form->ShowPageSilently(page);
        if (IZVRMainPage* steps = form->PageSteps(page)) {
            steps->Enter();
            steps->Complete();
        }
        ui->messages.clear();
    }

    // The control takes the focus and its text is typed anew.
    void Retype(const QString& name, const QString& text) {
        QWidget* control = Named(*form, name);
        ASSERT_TRUE(control);
        control->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
        TypeText(control, text);
    }

    // The user types a code into the code part of a code combo.
    void ChooseCode(TJDBCodeComboBox* combo, const QString& code) {
        combo->CodePart()->setFocus();
        combo->CodePart()->selectAll();
        TypeText(combo->CodePart(), code);
    }

    bool MessageShown(const std::string& text) {
        for (const std::string& shown : Messages())
            if (shown.find(text) != std::string::npos)
                return true;
        return false;
    }

    TemporaryFolder reports;
    TemporaryFolder temp;
    std::unique_ptr<TSimpleZVRIO> io;
    TZVRMainServices services;
    std::unique_ptr<TfrmZVRMain> form;

private:
    std::string savedPrnDataDir_, savedTempDir_;
};
