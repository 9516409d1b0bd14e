// The barcode return: symbol texts and their split, the symbols drawn from
// the PDF417 stand-in and read back with zxing-cpp, the archive inside
// them, and what a run leaves in TempDir.
#include "barcode2d/tests/BarcodeReturnFixture.h"
#include "helpers/Base64.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZLIBArchive.h"
#include "returndata/CalcDriver.h"
#include "returndata/DocList.h"

#include <gmock/gmock.h>
#include <zlib.h>

namespace {

// The run and the expected record text share this clock; with the real time the two texts could
// differ in their time field.
TDateTime BuildingTime() { return EncodeDate(2017, 5, 12) + EncodeTime(14, 30, 5); }

// A Base64 text of the length (a pattern of the alphabet).
std::string Base64OfLength(size_t length) {
    // Stepping by 7 visits all 64 characters before repeating, and i / 64 shifts each further
    // block by one: position 0 gives A, position 64 gives B. Lost or exchanged parts therefore
    // show in a comparison. The text is only a pattern, and lengths such as 601 are not valid
    // Base64.
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < length; ++i)
        text += alphabet[(i * 7 + i / 64) % alphabet.size()];
    return text;
}

// The pages of a one-picture report holding the control's symbol.
TQRPreparedPages SymbolPage(IPDF& control) {
    TQuickRep report;
    TQRBand& band = report.AddBand(TQRBandType::Title, "QRBand1", 120);
    TQRImage& picture = band.Add<TQRImage>("QRImage1", QRectF(10, 10, 86, 62));
    DrawPDF417Symbol(control, picture);
    // Prepare has to run before the pages are read. They are returned by value because the report
    // ends with this function.
    report.Prepare();
    return report.QRPrinter();
}

std::string Inflate(std::string_view stream, size_t size) {
    // uncompress needs the room beforehand: length goes in as the buffer size and comes back as
    // the number of bytes written, to which the text is then cut. EXPECT is used since ASSERT
    // cannot stand in a function that returns a value.
    std::string out(size, '\0');
    uLongf length = static_cast<uLongf>(size);
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size())),
              Z_OK);
    out.resize(length);
    return out;
}

class BarcodeReturnTest : public BarcodeReturnFixture {
protected:
    // A run whose output keeps the pages of the return pages.
    TBarcodeRunEnd Run(TQRPreparedPages& returnPages) {
        TBarcodeReturnRun run;
        run.EnableDialog = [this](bool enabled) { enabledStates.push_back(enabled); };
        run.AddJobReports = [](TBarcodeReturnSet& set) {
            set.QRCR[0].OnAddReports = [&set](TQRCompositeReport& job) {
                job.Reports = {&set.Rpt2D, &set.Rpt2Dbak, &set.Rpt2DList};
            };
        };
        // The pages are taken while the set is at hand. A run that ends before its output leaves
        // returnPages empty, which the failure tests rely on.
        run.Output = [&returnPages](TBarcodeReturnSet& set) {
            set.Rpt2Dbak.Prepare();
            returnPages = set.Rpt2Dbak.QRPrinter();
        };
        run.Now = BuildingTime;
        return GenerateBarcodeReturn(dm(), run);
    }

    std::vector<bool> enabledStates;
};

TEST_F(BarcodeReturnTest, SymbolTextsSplitAtTheEvenHalfAndDecodeBackToTheirData) {
    struct Case {
        size_t length;
        size_t firstHalf; // 0: one symbol
    };
    // 600 characters are the most for one symbol and 1200 for two. With 601 the half is 300.5 and
    // goes to the even 300, leaving 301; with 603 it is 301.5 and goes to 302.
    const Case cases[] = {{600, 0}, {601, 300}, {603, 302}, {1000, 500}, {1200, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string base64 = Base64OfLength(c.length);
        const std::optional<TSymbolTexts> texts = MakeSymbolTexts(base64, "A123456789");
        ASSERT_TRUE(texts);
        ComPtr<IPDF> first = CreatePDF417Control(), second = CreatePDF417Control();
        ASSERT_EQ(first->SetDataToEncode(Utf8ToUtf16Replacing(texts->first)), S_OK);
        ASSERT_EQ(second->SetDataToEncode(Utf8ToUtf16Replacing(texts->second)), S_OK);
        // Each symbol gets a page of its own, so the two texts stay in order without relying on
        // the sorting inside DecodeSymbols.
        std::vector<std::string> decoded = DecodeSymbols(SymbolPage(*first).pages.at(0));
        if (c.firstHalf == 0) {
            EXPECT_TRUE(texts->second.empty());
            // A control with empty data draws nothing, so the second picture can stay in the
            // report when one symbol is enough.
            EXPECT_TRUE(SymbolPage(*second).pages.at(0).ops.empty());
            ASSERT_EQ(decoded.size(), 1u);
            EXPECT_TRUE(decoded[0].starts_with("116789"));
        } else {
            const std::vector<std::string> more = DecodeSymbols(SymbolPage(*second).pages.at(0));
            decoded.insert(decoded.end(), more.begin(), more.end());
            ASSERT_EQ(decoded.size(), 2u);
            // The first digit is the symbol's position and the second the number of symbols: 12
            // and 22 for a pair, 11 for a single one. Four characters of the ID follow.
            EXPECT_TRUE(decoded[0].starts_with("126789"));
            EXPECT_TRUE(decoded[1].starts_with("226789"));
            // Two digits, four ID characters, the data and three check digits make up the length.
            EXPECT_EQ(decoded[0].size(), 2 + 4 + c.firstHalf + 3);
            EXPECT_EQ(decoded[1].size(), 2 + 4 + (c.length - c.firstHalf) + 3);
        }
        for (const std::string& symbol : decoded)
            EXPECT_EQ(symbol.substr(symbol.size() - 3), CRC8Text(symbol.substr(0, symbol.size() - 3))) << symbol;
        EXPECT_EQ(SymbolData(decoded), base64);
    }
    // 1201 would split into 600 and 601, and the second part no longer fits a symbol.
    EXPECT_FALSE(MakeSymbolTexts(Base64OfLength(1201), "A123456789"));
    // The ID part runs from the seventh character on, at most four long: A123456789 gives 6789,
    // while A1234567 has only 67 left.
    EXPECT_EQ(MakeSymbolTexts("QUJD", "A123456789")->first, "116789QUJD177");
    // Fewer ID characters where the ID is short.
    EXPECT_EQ(MakeSymbolTexts("QUJD", "A1234567")->first.substr(0, 8), "1167QUJD");
}

TEST_F(BarcodeReturnTest, HalvesRoundToTheEvenNeighbour) {
    // For an odd length, always rounding up would fail at 601 (301) and cutting off would fail at
    // 603 (301); 1199 gives 599.5 and so 600.
    const std::pair<size_t, size_t> halves[] = {{601, 300}, {603, 302}, {604, 302}, {1000, 500}, {1199, 600}};
    for (const auto& [length, half] : halves)
        EXPECT_EQ(FirstHalfLength(length), half) << length;
}

TEST_F(BarcodeReturnTest, TheSymbolHasTenDataColumnsAndLevelFiveErrorCorrection) {
    ComPtr<IPDF> control = CreatePDF417Control();
    ASSERT_EQ(control->SetDataToEncode(u"116789QUJD177"), S_OK);
    TPDF417Modules modules;
    ASSERT_EQ(control->GetSymbolModules(modules), S_OK);
    // A PDF417 row has 17 modules each for the start pattern, the two row indicators and every
    // data column, and 18 for the stop pattern: 17 * 13 + 18 = 239 with ten columns.
    EXPECT_EQ(modules.columns, 239);
    // The reader looks directly into this image's memory, so grey must outlive the call. It needs
    // one byte per pixel and the line length from bytesPerLine, because QImage may pad its lines.
    const QImage grey =
        RenderPage(SymbolPage(*control).pages.at(0), 300).convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    const ZXing::Result result = ZXing::ReadBarcode(
        {grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, int(grey.bytesPerLine())}, hints);
    ASSERT_TRUE(result.isValid());
    EXPECT_EQ(result.text(), "116789QUJD177");
    EXPECT_EQ(result.ecLevel(), "5");
}

TEST_F(BarcodeReturnTest, TheSymbolsOfARunHoldTheArchiveOfTheRecordTextAndNoWorkFileStays) {
    SalaryHousehold();
    TQRPreparedPages pages;
    ASSERT_EQ(Run(pages), TBarcodeRunEnd::Done) << ::testing::PrintToString(Messages());
    EXPECT_THAT(enabledStates, ::testing::ElementsAre(false, true, true));
    // Checked before the test writes its own check.zlb into the same folder.
    EXPECT_TRUE(TempFiles().empty()) << ::testing::PrintToString(TempFiles());
    ASSERT_GE(pages.PageCount(), 1);
    EXPECT_TRUE(HasContent(SaveScreenshot(RenderPage(pages.pages[0], 96), "QRRpt2Dbak", "symbols")));
    const std::vector<std::string> symbols = DecodeSymbols(pages.pages[0]);
    ASSERT_FALSE(symbols.empty());
    EXPECT_TRUE(symbols[0].starts_with(symbols.size() == 1 ? "116789" : "126789")) << symbols[0];

    const std::string archive = Base64Decode(SymbolData(symbols));
    const std::string path = temp.path().string() + "/check.zlb";
    WriteFileAtomically(path, archive);
    TZLBArchive reader;
    ASSERT_TRUE(reader.OpenArchive(path)); // tests the trailer's CRC
    ASSERT_EQ(reader.Count(), 1);
    const TZLBEntry entry = reader.GetEntry(0);
    EXPECT_EQ(entry.FileName, "test.TXT");
    const std::string stored = archive.substr(entry.Offset, entry.StoredSize);
    // An entry may be stored as it is or compressed, so both forms are accepted.
    const std::string text = entry.Stored ? stored : Inflate(stored, entry.UncompressedSize);
    reader.CloseArchive();

    // The text is built again from the same data and clock. The archive holds it as UTF-8 with one
    // more line end, while the record text itself is CP950.
    const std::optional<TBarcodeRecordText> expected =
        MakeBarcodeRecordText(dm(), {BuildPersonCodes(dm()), DocumentsKindOf(dm()), BuildingTime});
    ASSERT_TRUE(expected);
    EXPECT_EQ(text, Cp950ToUtf8(expected->barcode) + "\r\n");
}

TEST_F(BarcodeReturnTest, AFailedCompressionIsShownAndLeavesNoWorkFile) {
    SalaryHousehold();
    // A folder in the archive's place: it cannot be removed nor created.
    std::filesystem::create_directory(temp.path() / "compress.TXT");
    // The file inside keeps the folder from being removed as an empty one.
    WriteFileAtomically((temp.path() / "compress.TXT" / "keep").string(), "x");
    TQRPreparedPages pages;
    EXPECT_EQ(Run(pages), TBarcodeRunEnd::CloseDialog);
    // Output was not reached, so no page with symbols came out of the failed run.
    EXPECT_EQ(pages.PageCount(), 0);
    EXPECT_THAT(Messages(), ::testing::Contains(::testing::HasSubstr(GetMessageText("Error_IO_Upload_CreateData"))));
    EXPECT_THAT(TempFiles(), ::testing::ElementsAre("compress.TXT"));
    EXPECT_EQ(enabledStates.back(), true);
}

TEST_F(BarcodeReturnTest, ARepeatedPersonIDStopsTheRunBeforeAnythingIsMade) {
    // The same dependant ID twice is what BuildPersonCodes reports as repeatedID. The run ends as
    // Stopped, not as CloseDialog like the failures of compression and control.
    EnterHousehold(dm(), {"A", "林一", "A123456789", "70"}, nullptr,
                   {{"3", "林小安", "C123456789", "98"}, {"3", "林小安", "C123456789", "98"}});
    TQRPreparedPages pages;
    EXPECT_EQ(Run(pages), TBarcodeRunEnd::Stopped);
    EXPECT_THAT(Messages(), ::testing::Contains("資料處理錯誤，請重新產生，若一直無法產生，請結束系統重新進入"));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(BarcodeReturnTest, AnUnregisteredControlStopsWithTheLoginsMessage) {
    SalaryHousehold();
    // The household is complete, so the control is the only obstacle. The fixture registers it
    // again for the next test, in a registry of its own.
    UnregisterComClass(CLASS_PDF, PDF417ProgID);
    TQRPreparedPages pages;
    EXPECT_EQ(Run(pages), TBarcodeRunEnd::CloseDialog);
    EXPECT_THAT(Messages(), ::testing::Contains("二維條碼元件未註冊，請用最大權限登入系統，重新安裝申報程式"));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(BarcodeReturnTest, TheStatementMemoFramesThePrintedText) {
    const std::vector<std::string> lines =
        StatementMemoLines(Utf8ToCp950("ZVR01A,甲\r\nZVR00,123;\r\n"), EncodeDate(2017, 5, 12) + EncodeTime(14, 30, 5));
    // The CP950 text comes back as UTF-8, one entry per line, and its final line end adds no empty
    // entry. The hour is shown on the 12-hour clock, 14 as 02 PM.
    EXPECT_THAT(lines, ::testing::ElementsAre("列印日期：2017/05/12 02:30:05 PM",
                                              "[稽徵機關補登資料]以下資料係提供稽徵機關補登所需，非程式有誤，請予略過。",
                                              std::string(80, '-'), "ZVR01A,甲", "ZVR00,123;", std::string(80, '-')));
}

} // namespace
