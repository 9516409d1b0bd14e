#pragma once
// What the barcode filing flow checks in the files the program wrote: the
// pages of a PDF as the tax office's scanner sees them (pdftoppm, 300 dpi,
// grey), the PDF417 symbols of the barcode return taken back to the record
// text they carry, and the Code 39 barcodes of the payment slip.
#include "barcode2d/BarcodeRecords.h"
#include "barcode2d/tests/SymbolReading.h"
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "helpers/FileIO.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZVRFolders.h"
#include "printing/FormTexts.h"
#include "returndata/CalcDriver.h"
#include "returndata/DocList.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ZVRDataModule.h"
#include "printing/tests/Code39Reading.h"
#include "printing/tests/RunCommand.h"
#include "tools/taxserver/ZLBEntryReader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The pages of the PDF opened with its password, pictured into the folder.
inline std::vector<QImage> RenderPDFPages(const std::filesystem::path& pdf, const std::string& password,
                                          const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const auto [output, code] = RunCommand("pdftoppm -r 300 -gray -upw '" + password + "' '" + pdf.string() + "' '" +
                                           (folder / "page").string() + "'");
    EXPECT_EQ(code, 0) << output;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<QImage> pages;
    for (const std::filesystem::path& file : files)
        pages.emplace_back(QString::fromStdString(file.string()));
    return pages;
}

// The PDF417 texts of a whole page, sorted, each once: read band by band
// (a third of the page, half overlapping), as zxing-cpp finds a symbol
// among the page's texts and tables only in a band around it.
inline std::vector<std::string> PDF417SymbolsOfPage(const QImage& page) {
    std::vector<std::string> texts;
    const int band = page.height() / 3;
    for (int top = 0; top + band <= page.height(); top += band / 2)
        for (std::string& text : ReadPDF417Symbols(page.copy(0, top, page.width(), band)))
            if (std::find(texts.begin(), texts.end(), text) == texts.end())
                texts.push_back(std::move(text));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The record text in the symbols of the barcode return: each symbol's
// number ("11" alone, or "12" and "22"), the ID characters and the check
// number hold; the Base64 data joined is a one-entry archive "test.TXT" of
// maximum compression. nullopt (with the failures) where any of that fails.
inline std::optional<std::string> RecordTextOfSymbols(const std::vector<std::string>& symbols,
                                                      const std::string& idCharacters) {
    const std::vector<std::string> numbers = symbols.size() == 1 ? std::vector<std::string>{"11"}
                                                                 : std::vector<std::string>{"12", "22"};
    if (symbols.size() != numbers.size()) {
        ADD_FAILURE() << symbols.size() << " symbols";
        return std::nullopt;
    }
    for (size_t i = 0; i < symbols.size(); ++i) {
        const std::string& symbol = symbols[i];
        EXPECT_EQ(symbol.substr(0, 2 + idCharacters.size()), numbers[i] + idCharacters) << symbol;
        EXPECT_EQ(symbol.substr(symbol.size() - 3), CRC8Text(symbol.substr(0, symbol.size() - 3))) << symbol;
    }
    try {
        const std::vector<TZLBEntryData> entries = ReadZLBEntries(Base64Decode(SymbolData(symbols)));
        EXPECT_EQ(entries.size(), 1u);
        if (entries.empty())
            return std::nullopt;
        EXPECT_EQ(entries[0].name, "test.TXT");
        EXPECT_EQ(entries[0].level, 3) << "maximum compression";
        return entries[0].data;
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return std::nullopt;
    }
}

// The time of building the record text names ("yyyymmddhhnnss"); nullopt for another form.
inline std::optional<TDateTime> StampTime(const std::string& stamp) {
    if (stamp.size() != 14 || !std::all_of(stamp.begin(), stamp.end(), ::isdigit))
        return std::nullopt;
    auto number = [&stamp](size_t at, size_t length) { return std::stoi(stamp.substr(at, length)); };
    return EncodeDate(number(0, 4), number(4, 2), number(6, 2)) +
           EncodeTime(number(8, 2), number(10, 2), number(12, 2));
}

// The building time of a record text: the field before the last of its first record, ZVR01A.
inline std::string BuildingStamp(const std::string& recordText) {
    const std::string first = recordText.substr(0, recordText.find(';'));
    const size_t last = first.rfind(',');
    const size_t before = last == std::string::npos || last == 0 ? std::string::npos : first.rfind(',', last - 1);
    return before == std::string::npos ? std::string() : first.substr(before + 1, last - before - 1);
}

// The record text the program's own builders make of the saved return,
// built at `stamp`, as the barcode archive holds it (UTF-8, CR LF): the
// file unsealed with its password and loaded, as the 2D login does, into a
// data module over the program's code tables, computed, its tax offices
// and documents settled.
inline std::string RecordTextOfSavedReturn(const std::filesystem::path& saved, const std::string& password,
                                           const std::filesystem::path& programFolder,
                                           const std::filesystem::path& work, TDateTime stamp) {
    const std::filesystem::path plain = work / "saved-records.txt";
    WriteFileAtomically(plain.string(), UnsealBody(SealedBody(ReadFileBytes(saved.string())), password));
    const std::string savedExeDir = ExeDir;
    const int savedMode = LoginMode;
    ExeDir = programFolder.string() + "/";
    LoginMode = LoginMode2D;
    std::string text;
    {
        TdmZVRMain dm;
        TdmZVRIO_87 older;
        TdmZVRIO io(dm, older);
        EXPECT_TRUE(io.LoadFile(plain.string()));
        RecalculateFully(dm);
        SetTaxOfficeCodes(dm);
        BuildDocList(dm);
        const std::optional<TBarcodeRecordText> built =
            MakeBarcodeRecordText(dm, {BuildPersonCodes(dm), DocumentsKindOf(dm), [stamp] { return stamp; }});
        EXPECT_TRUE(built) << "the saved return's records pass the barcode checks";
        if (built)
            text = Cp950ToUtf8(built->barcode) + "\r\n";
    }
    std::filesystem::remove(plain);
    ExeDir = savedExeDir;
    LoginMode = savedMode;
    return text;
}
