/*
 * Checks how an import file of year 87 in UTF-8 becomes the fixed-width Big5 records the older
 * reader takes, and which persons of an imported return are offered. The repair is tried at three
 * depths: RepairImportRecord on one record, RepairImportFile from path to path, and LoadFile,
 * which repairs in memory and hands the copy to the reader set in ZVRIO87. Expected bytes come
 * from fixture pairs, one file as received and one as repaired. The person test enters a household
 * first, then steps through a member file and looks at what lands in mpAllDepnts1.
 */
#include "ZVRIOFixture.h"
#include "helpers/ZVRLoginState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

std::string Fixture(const std::string& name) {
    return ReadFileBytes(std::string(ZVR_TEST_DATA) + "/" + name);
}

class RepairTest : public ZVRIOFixture {
protected:
    // A copy of a fixture in the test's own folder, as a user's file.
    std::string UserFile(const std::string& fixture) { return WriteFile(fixture, Fixture(fixture)); }
    // Lies in the program's temp folder, which the in-memory test expects to stay empty, so that
    // test must not write here.
    std::string Destination() const { return (program / "temp" / "repaired.dat").string(); }
};

TEST_F(RepairTest, ReceivedRecordsBecomeTheReadShape) {
    const std::string source = UserFile("repair_received.dat");
    io->RepairImportFile(*older, source, Destination());
    const std::string repaired = ReadFileBytes(Destination());
    EXPECT_EQ(repaired, Fixture("repair_read.dat"));
    EXPECT_EQ(repaired.substr(repaired.size() - 2), "\r\n");
    // A character Big5 lacks is "□" in the name, and every unit is in its code.
    EXPECT_EQ(repaired.substr(8, 6), Utf8ToCp950("王□明"));
    // Each UTF-16 unit takes six characters. The middle character, U+20BB7, is the surrogate pair
    // D842 DFB7, so three characters give four units and 24 bytes.
    EXPECT_EQ(repaired.substr(68, 24), "0x738B0xD8420xDFB70x660E");
    EXPECT_EQ(Fixture("repair_received.dat"), ReadFileBytes(source));
    struct stat info {};
    ASSERT_EQ(::stat(Destination().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// The records before the foreign one stay in the output; the repair ends there with a log line and
// throws nothing.
TEST_F(RepairTest, ARecordOfAnotherTypeEndsTheRepair) {
    io->RepairImportFile(*older, UserFile("repair_stops.dat"), Destination());
    EXPECT_EQ(ReadFileBytes(Destination()), Fixture("repair_stops_read.dat"));
    EXPECT_NE(ActionLog().find("非可轉換之記錄, 其後資料未轉入"), std::string::npos);
}

TEST_F(RepairTest, EmptyAndMissingFiles) {
    const std::string empty = WriteFile("empty.dat", "");
    io->RepairImportFile(*older, empty, Destination());
    EXPECT_EQ(ReadFileBytes(Destination()), "");
    EXPECT_EQ(ReadFileBytes(empty), "");
    // The output of the empty file has to go first, or the check below could find it and say
    // nothing about the missing source.
    std::filesystem::remove(Destination());
    io->RepairImportFile(*older, (files / "missing.dat").string(), Destination());
    EXPECT_FALSE(std::filesystem::exists(Destination()));
    // A file in another shape is handed on as it is.
    const std::string other = WriteFile("other.dat", "ZVR00" + std::string(101, ' '));
    io->RepairImportFile(*older, other, Destination());
    EXPECT_EQ(ReadFileBytes(Destination()), ReadFileBytes(other));
}

TEST_F(RepairTest, OneRecordIsAlwaysItsReadLength) {
    // A record cut short by the end of the file, and a field whose UTF-8 is
    // longer than the field once in Big5 (a malformed byte is a "□").
    TRecordParsing& input = *older->RecordParser("ZVR03DL");
    std::string out;
    io->RepairImportRecord(input, "ZVR03\xE9\x99\xB3", out, "ZVR03");
    // Only the tag and three bytes of UTF-8 went in, yet the record has its full width, with the
    // name at 5 and its codes at 65.
    ASSERT_EQ(out.size(), 256u);
    EXPECT_EQ(out.substr(5, 2), Utf8ToCp950("陳"));
    EXPECT_EQ(out.substr(65, 6), "0x9673");
    out.clear();
    TRecordParsing& notice = *older->RecordParser("ZVR97");
    io->RepairImportRecord(notice,
                           "ZVR14\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"
                           "5",
                           out, "ZVR14");
    // Ten malformed bytes would make twenty bytes of "□", but only five of them fit. The "5"
    // behind them keeps its own place: 5 + 10 + 1 = 16.
    ASSERT_EQ(out.size(), 16u);
    EXPECT_EQ(out.substr(5, 11), Utf8ToCp950("□□□□□") + "5");
}

TEST(Utf8ToWideTest, MalformedBytesAndEmptyInput) {
    std::u16string out = u"kept";
    TdmZVRIO::Utf8ToWide("", out);
    // Empty input leaves the target as it was, while the next call replaces the old text instead
    // of adding to it.
    EXPECT_EQ(out, u"kept");
    TdmZVRIO::Utf8ToWide("a\xFF\xE4\xB8\xAD?\xF0\xA0\xAE\xB7", out);
    // One bad byte gives one U+FFFD and decoding goes on at the next byte. The four-byte sequence
    // fills two units, so the result has six.
    EXPECT_EQ(out, u"a\uFFFD中?\U00020BB7");
}


TEST_F(RepairTest, AYear87FileIsRepairedInMemoryAndHandedToTheOlderReader) {
    RecordingReader reader;
    io->ZVRIO87 = &reader;
    const std::string source = UserFile("repair_received.dat");
    EXPECT_TRUE(io->LoadFile(source));
    EXPECT_EQ(LoadedFileYear, 87);
    ASSERT_EQ(reader.paths.size(), 1u);
    EXPECT_EQ(reader.content, Fixture("repair_read.dat"));
    EXPECT_EQ(reader.mode, 0600u);
    // The repaired copy never reaches a disk: nothing beside the given file, nothing in TempDir.
    EXPECT_EQ(reader.paths[0].rfind("/proc/self/fd/", 0), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(program / "temp"));
    // The one entry is the source file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(files.path()), {}), 1);
    EXPECT_EQ(ReadFileBytes(source), Fixture("repair_received.dat"));
    // LoadFile passes on the reader's answer, so a refusal there is a failed load.
    reader.answer = false;
    EXPECT_FALSE(io->LoadFile(source));
    // The reader is local to the test and io belongs to the fixture, so its address is taken back
    // before the reader is gone.
    io->ZVRIO87 = nullptr;
}

class ImportPersonsTest : public ZVRIOFixture {
protected:
    ImportPersonsTest() {
        Person payer{"A", Utf8ToCp950("王大明"), "A123456789", "065"};
        Person spouse{"B", Utf8ToCp950("林美麗"), "B223456789", "067"};
        EnterHousehold(*module, payer, &spouse, {{"1", Utf8ToCp950("陳一"), "C123456789", "095"}});
    }
};

// The file names four persons. Z123456789 and E123456789 are not in the household, which leaves
// the spouse and one dependant.
TEST_F(ImportPersonsTest, OnlyPersonsOfTheReturnAreOffered) {
    const std::string file = Record(1, {{"YR", "105"},
                                        {"TAX_PAYER", "別人"},
                                        {"IDN", "Z123456789"},
                                        {"SPOUS", "林美麗"},
                                        {"SPOUS_IDN", "B223456789"}}) +
                             Record(3, {{"NM", "陳一"}, {"IDN", "C123456789"}}) +
                             Record(3, {{"NM", "外人"}, {"IDN", "E123456789"}}) + Record(0);
    io->fdmpMain.SetRecordParsing(io->RecordParser(1));
    // The parser is set just once, for type 1; with redirection on, Next goes on to the type 3
    // records without another being set.
    io->fdmpMain.SetAutoRedirect(true);
    io->fdmpMain.OpenForRead(WriteFile("member.dat", file));
    io->AddImportPayerAndSpouse();
    io->fdmpMain.Next();
    io->AddImportDependant();
    io->fdmpMain.Next();
    io->AddImportDependant();
    io->fdmpMain.CloseFile();
    io->fdmpMain.SetAutoRedirect(false);
    std::vector<std::pair<std::string, std::string>> offered;
    for (int i = 0; i < module->mpAllDepnts1.GetRecordCount(); ++i) {
        module->mpAllDepnts1.MoveTo(i);
        offered.emplace_back(Utf8Field(module->mpAllDepnts1, "IDN"), Utf8Field(module->mpAllDepnts1, "NM"));
    }
    // Sorted so that the order in which the persons were added does not matter.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<std::pair<std::string, std::string>>{{"B223456789", "林美麗"},
                                                                         {"C123456789", "陳一"}}));
    const std::string log = ActionLog();
    EXPECT_NE(log.find("讀取ZVR01資料"), std::string::npos);
    EXPECT_NE(log.find("讀取ZVR03資料"), std::string::npos);
}

} // namespace
