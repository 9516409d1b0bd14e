/*
 * Checks how two stored texts, the print type and the PDF choice, become the global print flags,
 * and how such choices go back into the settings file. The choice is first tried on plain strings
 * without a file, then through ApplyPrintSettings and WritePrintSettings on a file in a temporary
 * folder. The flags are globals, so tests set them before applying, to tell a changed flag from
 * one left alone.
 */
#include "printing/PrintSettings.h"

#include "platform/IniFile.h"
#include "printing/tests/PrintSettingsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using PrintSettingsFile = PrintSettingsFixture;

} // namespace

// Blank and unknown are different results: two spaces count as nothing stored, while "Triple"
// counts as stored but gives no duplex value. The PDF choice is judged separately, so a blank
// print type with "PDF" still gives PDF.
TEST(PrintSettingsChoice, ValuesCompareExactly) {
    struct Case {
        const char* printType;
        const char* genPDF;
        bool stored;
        int duplex; // -1: left as it was
        bool pdf;
    };
    const Case cases[] = {
        {"", "", false, -1, false},         {"  ", "PDF", false, -1, true},
        {"Single", "", true, 0, false},     {"Double", "PDF", true, 1, true},
        {"Triple", "", true, -1, false},    {"double", "pdf", true, -1, false},
        {"SINGLE", "Pdf", true, -1, false},
    };
    for (const Case& c : cases) {
        TPrintSettingsChoice choice = ReadPrintSettingsChoice(c.printType, c.genPDF);
        SCOPED_TRACE(std::string(c.printType) + "/" + c.genPDF);
        EXPECT_EQ(choice.stored, c.stored);
        EXPECT_EQ(choice.duplex.has_value(), c.duplex >= 0);
        if (choice.duplex) {
            EXPECT_EQ(*choice.duplex, c.duplex == 1);
        }
        EXPECT_EQ(choice.pdf, c.pdf);
    }
}

TEST_F(PrintSettingsFile, AMissingFileIsCreatedEmptyAndChoosesNothing) {
    ASSERT_FALSE(std::filesystem::exists(Ini()));
    DuplexPrint = true;
    MakePDF = true;
    PrintTypeStored = true;
    ApplyPrintSettings();
    ASSERT_TRUE(std::filesystem::exists(Ini()));
    EXPECT_EQ(std::filesystem::file_size(Ini()), 0u);
    EXPECT_FALSE(PrintTypeStored);
    EXPECT_TRUE(DuplexPrint) << "a blank print type leaves the duplex flag";
    EXPECT_FALSE(MakePDF);
}

TEST_F(PrintSettingsFile, ApplyingTheFileSetsTheFlags) {
    struct Case {
        const char* text;
        bool duplexBefore;
        bool stored;
        bool duplex;
        bool pdf;
    };
    const Case cases[] = {
        {"[SetPrint]\r\nPrintType=Single\r\n[SetPDF]\r\nGenPDF=PDF\r\n", true, true, false, true},
        {"[SetPrint]\r\nPrintType=Double\r\n", false, true, true, false},
        {"[SetPrint]\r\nPrintType=Triple\r\n", true, true, true, false},
        {"[SetPrint]\r\nPrintType=double\r\n", false, true, false, false},
        {"[SetPDF]\r\nGenPDF=pdf\r\n[SetPath]\r\nPelcaPath=/x\r\n", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        folder_.Write("SetPath.ini", c.text);
        // This flag needs a starting value because "Triple" and "double" must leave it as they
        // found it, true in one row and false in the other.
        DuplexPrint = c.duplexBefore;
        ApplyPrintSettings();
        EXPECT_EQ(PrintTypeStored, c.stored);
        EXPECT_EQ(DuplexPrint, c.duplex);
        EXPECT_EQ(MakePDF, c.pdf);
        EXPECT_EQ(ReadBytes(Ini()), c.text) << "reading never rewrites the file";
    }
}

TEST_F(PrintSettingsFile, WritingKeepsOtherKeysAndAnEmptyPdfValue) {
    folder_.Write("SetPath.ini", "[SetPath]\r\nPelcaPath=/home/u/cert\r\n[SetPDF]\r\nGenPDF=PDF\r\n");
    // Duplex comes first, PDF second. Turning PDF off keeps the key with an empty value, and the
    // section that was missing is added at the end, leaving PelcaPath in place.
    WritePrintSettings(true, false);
    EXPECT_EQ(
        ReadBytes(Ini()),
        "[SetPath]\r\nPelcaPath=/home/u/cert\r\n[SetPDF]\r\nGenPDF=\r\n[SetPrint]\r\nPrintType=Double\r\n");
    WritePrintSettings(false, true);
    TIniFile ini(Ini());
    EXPECT_EQ(ini.ReadString("SetPrint", "PrintType", "?"), "Single");
    EXPECT_EQ(ini.ReadString("SetPDF", "GenPDF", "?"), "PDF");
}

TEST_F(PrintSettingsFile, AnUnreadableFileCountsAsBlankAndIsNeverOverwritten) {
    // Since something of that name exists, no empty file is created, and the read itself fails.
    // Applying treats this as blank, but writing throws rather than replace what is there.
    std::filesystem::create_directory(Ini()); // exists, but cannot be read as a file
    PrintTypeStored = true;
    MakePDF = true;
    DuplexPrint = true;
    ApplyPrintSettings();
    EXPECT_FALSE(PrintTypeStored);
    EXPECT_FALSE(MakePDF);
    EXPECT_TRUE(DuplexPrint);
    EXPECT_THROW(WritePrintSettings(false, false), EIniFileException);
    EXPECT_TRUE(std::filesystem::is_directory(Ini()));
}
