/*
 * Checks how a code file in CP950 becomes a list of codes and names, first through TCodeIni alone
 * and then through TSmartComboBox. The fixture writes the same file for each of its tests; Load
 * then sets file, section and direction before it asks the box to read. Tests look up rows by code
 * or by name and count OnChange calls in changes. Failed loads are observed through a scripted
 * user interface that collects the messages.
 */
#include "recordmodel/widgets/SmartComb.h"
#include "recordmodel/widgets/testsupport/FormTest.h"

#include "helpers/Cp950.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/tests/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Written in CP950 as the system's code files are.
const char* const kCodeFile = "; bank kinds\r\n"
                              "[Other]\r\n"
                              "01=其他\r\n"
                              "[BankKind]\r\n"
                              "03 = 農會 \r\n"
                              "01=銀行\r\n"
                              "; a comment between codes\r\n"
                              "02=郵局\r\n"
                              "01=重複的代碼\r\n"
                              "a7=信用合作社\r\n"
                              "[bankkind]\r\n"
                              "09=第二個同名區段\r\n"
                              "[銀行別]\r\n"
                              "B=本國銀行\r\n";

// Gives each test its own folder, code file and box, so that no selection or count carries over.
class SmartComboBoxTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder, which must therefore be declared first.
    std::string path = folder / "Codes.ini";
    TSmartComboBox box;
    int changes = 0;

    void SetUp() override {
        WriteBytes(path, Utf8ToCp950(kCodeFile));
        box.OnChange = [this](TSmartComboBox&) { ++changes; };
    }

    // The order matters on a box that is already loaded, where a changed reverse setting reads the
    // list again by itself.
    void Load(const QString& section, bool reverse = false) {
        box.SetFileName(QString::fromStdString(path));
        box.SetSection(section);
        box.SetReverseCode(reverse);
        box.LoadCodeFile(true);
    }

    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items.append(box.itemText(i));
        return items;
    }

    // Qt emits activated for a user's choice but not for setCurrentIndex, so the signal is sent by
    // hand after the index is set.
    void UserPicks(int index) {
        box.setCurrentIndex(index);
        emit box.activated(index);
    }
};

} // namespace

TEST(CodeIni, ReadCodesKeepsFileOrderAndProfileRules) {
    TempFolder folder;
    WriteBytes(folder / "Codes.ini", Utf8ToCp950(kCodeFile));
    TCodeIni ini(folder / "Codes.ini");
    // Leftovers of unequal length show that ReadCodes replaces what both lists held instead of
    // appending to it.
    std::vector<std::string> keys{"old"}, values{"old", "older"};
    // The section is found whatever its letter case, and the first of two equal names wins, so 09
    // from [bankkind] does not appear. The second 01 is dropped too, the comment line is skipped,
    // and the spaces around 03 and its name are trimmed.
    ini.ReadCodes("BANKKIND", keys, values);
    EXPECT_EQ(keys, (std::vector<std::string>{"03", "01", "02", "a7"}));
    EXPECT_EQ(values, (std::vector<std::string>{Utf8ToCp950("農會"), Utf8ToCp950("銀行"), Utf8ToCp950("郵局"),
                                                Utf8ToCp950("信用合作社")}));
    ini.ReadCodes("Missing", keys, values);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(values.empty());
}

TEST_F(SmartComboBoxTest, CodesAsKeysShowTheNamesInFileOrder) {
    Load("BankKind");
    EXPECT_TRUE(box.Loaded());
    EXPECT_EQ(Items(), (QStringList{"農會", "銀行", "郵局", "信用合作社"}));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.CodeName(), "");
    EXPECT_EQ(box.CodeId(), "");

    // Code 02 stands third in the file, so its row is 2: rows follow the file and not the codes.
    box.SetCodeId("02");
    EXPECT_EQ(box.CodeName(), "郵局");
    UserPicks(1);
    EXPECT_EQ(box.CodeId(), "01");
    EXPECT_EQ(box.CodeName(), "銀行");
    // One call for SetCodeId and one for the pick, although the pick both moves the index and
    // sends activated.
    EXPECT_EQ(changes, 2);
}

TEST_F(SmartComboBoxTest, CodeLookUpIgnoresLetterCaseAndClearsWhenAbsent) {
    Load("BankKind");
    box.SetCodeId("A7");
    EXPECT_EQ(box.CodeName(), "信用合作社");
    // An unknown code clears the selection, unlike an unknown name, and still counts as a change.
    box.SetCodeId("99");
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.CodeId(), "");
    EXPECT_EQ(changes, 2);
}

TEST_F(SmartComboBoxTest, NameLookUpIgnoresSpacesAndKeepsSelectionWhenAbsent) {
    Load("BankKind");
    box.SetCodeName(" 郵 局 ");
    EXPECT_EQ(box.CodeId(), "02");
    // The absent name leaves row 02 selected, yet the count below includes this call.
    box.SetCodeName("券商");
    EXPECT_EQ(box.CodeId(), "02");
    EXPECT_EQ(changes, 2);
}

TEST_F(SmartComboBoxTest, ReversedCodesShowTheKeysAndReloadOnChange) {
    Load("BankKind", true);
    EXPECT_EQ(Items(), (QStringList{"03", "01", "02", "a7"}));
    // With the direction reversed the shown text is the key, so the name to look up is "02" and
    // the id is the text after the equals sign.
    box.SetCodeName("02");
    EXPECT_EQ(box.CodeId(), "郵局");

    // A loaded box reads its list again at once, without a further LoadCodeFile.
    box.SetReverseCode(false);
    EXPECT_TRUE(box.Loaded());
    EXPECT_EQ(Items(), (QStringList{"農會", "銀行", "郵局", "信用合作社"}));
}

TEST_F(SmartComboBoxTest, SectionNamedInChinese) {
    // The section arrives as Unicode while the file holds CP950 bytes, so the two match only after
    // conversion.
    Load("銀行別");
    EXPECT_EQ(Items(), QStringList{"本國銀行"});
    box.SetCodeId("b");
    EXPECT_EQ(box.CodeName(), "本國銀行");
}

TEST_F(SmartComboBoxTest, ChangingReverseCodeBeforeLoadDoesNotLoad) {
    box.SetFileName(QString::fromStdString(path));
    box.SetSection("BankKind");
    box.SetReverseCode(true);
    EXPECT_FALSE(box.Loaded());
    EXPECT_EQ(box.count(), 0);
}

TEST_F(SmartComboBoxTest, UnloadEmptiesTheList) {
    Load("BankKind");
    box.SetCodeId("01");
    box.LoadCodeFile(false);
    EXPECT_FALSE(box.Loaded());
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.CodeId(), "");
    // The codes are gone together with the rows, so a code that was valid before finds nothing.
    box.SetCodeId("01");
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST_F(SmartComboBoxTest, LoadsThatCannotStartLeaveTheListEmptyAndQuiet) {
    ScopedScriptedUserInterface ui;
    // Errors are not shown unless SetShowError(true) was called, so both failures here must stay
    // silent.
    Load("NoSuchSection");
    box.SetFileName(QString::fromStdString(folder / "Missing.ini"));
    box.LoadCodeFile(true);
    EXPECT_FALSE(box.Loaded());
    EXPECT_EQ(box.count(), 0);
    EXPECT_TRUE(ui->messages.empty());
}

TEST_F(SmartComboBoxTest, LoadsThatCannotStartExplainWhenAsked) {
    ScopedScriptedUserInterface ui;
    box.SetShowError(true);
    // The first two rows lack one setting each. A path that names a folder is answered like a
    // missing file, and the section is judged once the file is found.
    const struct {
        QString fileName, section, message;
    } cases[] = {
        {"", "BankKind", "請輸入File Name"},
        {QString::fromStdString(path), "", "請輸入Section"},
        {QString::fromStdString(folder / "Missing.ini"), "BankKind", "File Name 錯誤"},
        {QString::fromStdString(folder.path().string()), "BankKind", "File Name 錯誤"},
        {QString::fromStdString(path), "NoSuchSection", "Section不存在"},
    };
    for (const auto& c : cases) {
        // Cleared before the setters, so the single message expected below belongs to this row and
        // the setters add none.
        ui->messages.clear();
        box.SetFileName(c.fileName);
        box.SetSection(c.section);
        box.LoadCodeFile(true);
        EXPECT_FALSE(box.Loaded());
        ASSERT_EQ(ui->messages.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(ui->messages[0].text, c.message.toStdString());
        EXPECT_EQ(ui->messages[0].kind, MessageKindInformation);
    }
}

TEST_F(SmartComboBoxTest, FailedLoadKeepsTheEarlierList) {
    Load("BankKind");
    // The new section name is already set when the load fails, but the box goes on answering from
    // the four codes it read before.
    box.SetSection("NoSuchSection");
    box.LoadCodeFile(true);
    EXPECT_TRUE(box.Loaded());
    EXPECT_EQ(box.count(), 4);
    box.SetCodeId("03");
    EXPECT_EQ(box.CodeName(), "農會");
}
