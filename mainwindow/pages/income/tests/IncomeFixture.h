#pragma once
// The income page in the real main window on the real data module, with a
// household of three, for the tests of the page and of its dialogs.
#include "helpers/Cp950.h"
#include "mainwindow/pages/income/ZVRMainIncomePage.h"
#include "recordmodel/widgets/JDBCodeComboBox.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <QComboBox>
#include <QLabel>

#include <memory>
#include <string>
#include <vector>

class IncomeFixture : public ModuleFixture {
protected:
    IncomeFixture() {
        CreateModule();
        module->ClearAllRecords();
        const Person payer{"A", "王大明", "A123456789", "060"};
        const Person spouse{"B", "林美麗", "B223456780", "062"};
        EnterHousehold(*module, payer, &spouse, {{"3", "王小明", "A134567890", "090"}});
        form = std::make_unique<TfrmZVRMain>(*module);
        ShowActive(*form);
        page = IncomePage(*form);
        form->ShowPageSilently(pgPage2);
        page->Enter();
        page->Focus(false);
        page->Complete();
        ui->messages.clear();
    }
    ~IncomeFixture() override { form.reset(); }

    // Writes a field of a code-table row, as a fixture table would hold it.
    void SetCodeRow(const std::string& kind, const std::string& id, const char* field, const std::string& value) {
        TMemoryParsing& codes = module->mpCodeIncom1;
        ASSERT_TRUE(codes.Locate({"KIND", "ID"}, {kind, id}, true)) << kind << "/" << id;
        codes.Edit();
        codes.SetFieldAsString(field, value);
        codes.Post();
    }

    // Picks the entry of a code combo as a user does, with the focus in it.
    void Pick(TJDBCodeComboBox* combo, const std::string& code) {
        const int index = combo->CodeIDList().indexOf(QString::fromStdString(code));
        ASSERT_GE(index, 0) << code;
        combo->NamePart()->setFocus(Qt::OtherFocusReason);
        combo->NamePart()->setCurrentIndex(index);
        emit combo->NamePart()->activated(index); // what a choice from the list sends
    }
    void Choose(const std::string& kind, int format) {
        Pick(page->cjdbIncom_INCM_CODE0, kind);
        if (format)
            Pick(page->cjdbIncom_INCM_CODE1, std::to_string(format));
    }
    // The person at that place of the list.
    void ChoosePerson(int index) {
        page->TntIncom_IDN->setFocus(Qt::OtherFocusReason);
        page->TntIncom_IDN->setCurrentIndex(index);
    }
    void Type(TJDBEdit* edit, const std::string& utf8) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->SetText(Utf8ToCp950(utf8));
    }
    std::string TextOf(TJDBEdit* edit) { return Cp950ToUtf8(edit->Text()); }

    void Screenshot(const std::string& state) {
        EXPECT_TRUE(HasContent(SaveScreenshot(*form->PageWidget(pgPage2), "IncomePage", state)));
    }

    std::vector<QWidget*> Editors() const {
        return {page->TntIncom_IDN,   page->cedtIncom_LOSN, page->cedtIncom_BAN,     page->cedtIncom_RVNU_AMT,
                page->cedtIncom_COST, page->cedtIncom_INCM_AMT, page->cedtIncom_WH_TAX};
    }
    std::vector<QLabel*> Captions() const {
        return {page->labIncom_IDN,  page->labIncom_LOSN,     page->labIncom_BAN,   page->labIncom_RVNU_AMT,
                page->labIncom_COST, page->labIncom_INCM_AMT, page->labIncom_WH_TAX};
    }

    std::unique_ptr<TfrmZVRMain> form;
    TZVRMainIncomePage* page = nullptr;
};
