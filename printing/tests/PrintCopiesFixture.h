#pragma once
// A filed return's saved copies for the print page's tests: the real data
// module with a taxpayer of household A-01-03, the report and temp folders
// and the program folder of "SetPath.ini" in temporary folders, the print
// flags cleared, and the previews recorded.
#include "helpers/CBCEncrypt.h"
#include "helpers/FileIO.h"
#include "helpers/ZLibTool.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "printing/PrintSettings.h"
#include "printing/QuickRep.h"
#include "printing/ReportCopies.h"
#include "printing/ReportOutput.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

class PrintCopiesFixture : public ModuleFixture {
protected:
    void SetUp() override {
        savedPrnDataDir_ = PrnDataDir;
        savedTempDir_ = TempDir;
        PrnDataDir = reports.path().string() + "/";
        TempDir = temp.path().string() + "/";
        CreateModule();
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"BIRTH", "060"},
                                    {"HSN", "A"},
                                    {"TOWN", "01"},
                                    {"VILL", "03"}});
        DuplexPrint = MakePDF = PrintTypeStored = false;
        FilePassword.clear();
        ExportPassword.clear();
        CurrentDataFile = (output.path() / "王大明.NTW").string();
        SetReportPreviewer([this](const TQRPreparedPages& pages, const std::string& caption) {
            std::vector<std::string> texts;
            for (const TQRPage& page : pages.pages)
                for (const std::string& text : page.Texts())
                    texts.push_back(text);
            previewed.emplace_back(caption, texts);
        });
    }
    void TearDown() override {
        SetReportPreviewer({});
        DuplexPrint = MakePDF = PrintTypeStored = false;
        FilePassword.clear();
        ExportPassword.clear();
        CurrentDataFile.clear();
        PrnDataDir = savedPrnDataDir_;
        TempDir = savedTempDir_;
    }

    // The key of the household's copies.
    static std::string OwnPassword() { return HouseholdCopyPassword("A123456789", "060", "A", "01", "03"); }
    static inline const std::string OtherHousehold =
        HouseholdCopyPassword("A123406789", "060", "B", "02", "04");

    // Saved pages of a one-page report that prints the text.
    static std::string SavedPages(const std::string& text) {
        TQuickRep report;
        TQRBand& band = report.AddBand(TQRBandType::Title, "QRBand1", 30);
        band.AddLabel("QRLabel1", {10, 10, 150, 10}, ProgramFont(QStringLiteral("細明體"), 14), text);
        return report.PreparedReportBytes();
    }
    // The return's copy of the kind, as the filing page saves it.
    void WriteCopy(const char* kind, const std::string& text, const std::string& password = OwnPassword()) {
        WriteFileAtomically(ReportCopyFileName(*module, kind),
                            SealReportCopy(SavedPages(text), password, "王大明"));
    }

    static std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Only the copies are left in the report folder, and nothing in the temp folder.
    void ExpectNoWorkFiles() {
        for (const std::string& name : FilesIn(reports.path()))
            EXPECT_TRUE(name.ends_with(".Prx") || name == "tmp") << name;
        EXPECT_TRUE(FilesIn(temp.path()).empty());
    }

    TemporaryFolder reports, temp, output;
    std::vector<std::pair<std::string, std::vector<std::string>>> previewed;

private:
    std::string savedPrnDataDir_, savedTempDir_;
};
