#pragma once
// A real record set behind a data panel on a shown form, and a minimal bound
// control that logs every notice it receives.
#include "helpers/Cp950.h"
#include "helpers/ScriptedUserInterface.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/widgets/JDBBound.h"
#include "recordmodel/widgets/JDBMemoryParsingPanel.h"
#include "recordmodel/widgets/JDBText.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Names, kinds and amounts; labels are what error texts show.
inline const FieldDecl kPeopleFields[] = {
    {"NAME", 10, ftString, paLeft, ' ', -1, false, true, "姓名"},
    {"KIND", 2, ftString, paLeft, ' ', -1, false, true, "類別"},
    {"AMT", 12, ftCurrency, paRight, '0', 0, false, true, "金額"},
};
inline const RecordFormatDecl kPeopleFormat{"People", kPeopleFields};

// A bound control in its simplest form: its text is its value. It logs
// "<name>:<operation>" for every notice and fails its check when told to.
class TProbeControl : public TJDBBound<QLineEdit> {
public:
    TProbeControl(QWidget* parent, std::string name, std::vector<std::string>* log = nullptr)
        : TJDBBound<QLineEdit>(parent), name_(std::move(name)), log_(log) {
        BindToParent();
    }

    std::string Value() const { return QStringToCp950(text()); }
    void SetValue(const std::string& value) { setText(Cp950ToQString(value)); }

    bool failCheck = false;
    std::string checkError; // empty: let the kernel word it
    int checks = 0;

    void JDBKernelMessage(TJDBKernelMessage& message) override {
        if (log_)
            log_->push_back(name_ + ":" + std::to_string(message.WParam));
        TJDBBound<QLineEdit>::JDBKernelMessage(message);
    }
    void ResetData() override { SetValue(LoadFieldValue()); }
    void RewriteData() override { StoreFieldValue(Value()); }
    bool CheckData() override {
        ++checks;
        return FinishCheck(failCheck, checkError, Value());
    }
    void ClearValue() override { clear(); }
    void QueryData() override { AddCriterion(Value()); }

private:
    std::string name_;
    std::vector<std::string>* log_;
};

// A shown form holding a panel bound to an open record set.
class PanelFixture : public testing::Test {
protected:
    void SetUp() override {
        set.LoadFormat(kPeopleFormat);
        set.Open();
        form.resize(500, 400);
        panel = new TJDBMemoryParsingPanel(&form);
        panel->SetMemoryParsing(&set);
    }

    void AddRecord(const char* name, const char* kind = "", const char* amount = "") {
        set.Append();
        set.SetFieldAsString("NAME", Utf8ToCp950(name));
        set.SetFieldAsString("KIND", kind);
        set.SetFieldAsString("AMT", amount);
        set.Post();
    }

    std::string FieldOf(int recNo, const char* field) {
        return Cp950ToUtf8(panel->GetRecordFieldText(recNo, field));
    }
    std::string Current(const char* field) { return Cp950ToUtf8(set.GetFieldAsString(field)); }

    ScopedScriptedUserInterface ui;
    TMemoryParsing set;
    QWidget form;
    TJDBMemoryParsingPanel* panel;
};
