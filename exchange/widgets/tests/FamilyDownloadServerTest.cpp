// The family download dialog through the real family download of the
// return-file module against the local tax server.
#include "exchange/widgets/ZVRDownldDep.h"

#include "recordmodel/widgets/testsupport/FormTest.h"

#include "exchange/tests/ProtocolFixture.h"
#include "helpers/Base64.h"
#include "recordmodel/widgets/GradBtn.h"
#include "recordmodel/widgets/JDBEdit.h"
#include "returndata/CalcRecordAccess.h"

#include <QComboBox>
#include <QRadioButton>

namespace {

// The server reply further down names this person by the last four digits, 6781.
const std::string ChildIDN = "A133456781";

// The login mode and dmZVRIO are globals, so the constructor sets them for a household login and
// the destructor clears them again for the next test.
class FamilyDialogOnServer : public ProtocolFixture {
protected:
    FamilyDialogOnServer() {
        ClearLoginState();
        LoginMode = LoginModeHousehold;
        dmZVRIO = io.get();
        io->ZVRIO87 = &reader;
        EnterHousehold(*module, {"A", "王大明", "A123456789", "060"}, nullptr, {{"3", "王小明", ChildIDN, "085"}});
        services.ShowSurvey = [this] { ++surveys; };
    }
    // The form goes first, while the services and reader it was set up with still exist. Both
    // pointers are then cleared, since they would otherwise outlast the objects they point to.
    ~FamilyDialogOnServer() override {
        form.reset();
        io->ZVRIO87 = nullptr;
        dmZVRIO = nullptr;
        ClearLoginState();
    }
    // Returns the first value under the name; "(none)" keeps a field that was not posted apart
    // from one posted empty.
    std::string Field(const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
        for (const auto& [key, value] : fields)
            if (key == name)
                return value;
        return "(none)";
    }

    FillingReader reader;
    TDownldDepServices services;
    std::unique_ptr<TfrmDownldDep> form;
    int surveys = 0;
};

TEST_F(FamilyDialogOnServer, AQueryCodeDownloadIsPostedReadAndMerged) {
    // Reading adds one deduction record and no income record, which gives the 1 and the 0 in the
    // closing message.
    reader.fill = [this] {
        AppendRecord(module->mpMedici1, {{"IDN", ChildIDN}, {"AMT", "640"}});
        DownloadDeductRead = true;
    };
    // The reply is a row of name=value pairs, each ended by '>', with the file text in Base64
    // under result_data.
    server.Queue(DownloadPath,
                 TScriptedReply::Text("result_id=0>result_data=" + Base64Encode("ZVR01 87" + std::string(40, ' ') + "\r\n") +
                                      ">date_time=20170501093000>idn=6781>"));
    form = std::make_unique<TfrmDownldDep>(*module, services);
    ShowActive(*form);
    QRadioButton* queryCode = form->rdgpDownload->Item(2);
    Click(queryCode, QPoint(8, queryCode->height() / 2));
    // This press only opens the query-code panel; the request goes out with the second press, once
    // the fields are filled.
    Click(form->btnOk);
    ASSERT_TRUE(form->pnlINQCodeDL->isVisible());
    form->tntcbIDN->setCurrentIndex(form->tntcbIDN->findText(QString::fromStdString(ChildIDN + " 王小明")));
    TypeText(form->jdbeDepHould, "F1234567");
    // A ROC date: year 085 as in the household record, month 01, day 01.
    TypeText(form->jdbeBday, "0850101");
    TypeText(form->edINQ_Code1, "AB123");
    TypeText(form->edINQ_Code2, "CD456");
    ui->messages.clear();
    Click(form->btnOk);

    const std::vector<TRecordedRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(Field(requests[0].fields, "idn"), ChildIDN);
    EXPECT_EQ(Field(requests[0].fields, "entrance"), "1");
    EXPECT_EQ(Field(requests[0].fields, "houhldPfn"), "F1234567");
    EXPECT_EQ(Field(requests[0].fields, "inqBirth"), "0850101");
    // The two halves are posted as one value: AB123 and CD456 give AB123CD456.
    EXPECT_EQ(Field(requests[0].fields, "inqCode"), "AB123CD456");
    ASSERT_FALSE(ui->messages.empty());
    EXPECT_EQ(ui->messages.back().text,
              "下載完成，共0筆所得資料及1筆扣除額資料，請見[所得資料][標準或列舉扣除]及[扣除額]頁");
    // Locate also makes the found record the current one, which the next check reads.
    ASSERT_TRUE(module->mpDeduct.Locate({"IDN"}, {ChildIDN}, true));
    EXPECT_EQ(FieldInteger(module->mpDeduct, "DED_TP"), 4);
    ASSERT_TRUE(module->mpDepnt.Locate({"IDN"}, {ChildIDN}, true));
    EXPECT_EQ(TrimmedField(module->mpDepnt, "DL_CERTTP"), "8");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

} // namespace
