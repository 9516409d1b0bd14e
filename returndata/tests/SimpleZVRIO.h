#pragma once
// A stand-in of the return-file module for the tests: it writes and reads a
// simple record stream of the main data module's working record sets,
// framed as the return record file is at its ends: a first record ZVR01
// with data year, taxpayer's name and ID number at their places, and a last
// record ZVR00 with the save mode of the login. In between, each set as a
// line "#name count" and its records.
#include "ReturnStreams.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "recordmodel/RecordText.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/ZVRIOServices.h"

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

class TSimpleZVRIO : public TZVRIOServices {
public:
    // The sets a stream holds, in this order.
    static inline const std::vector<std::string> SetNames = {
        "mpBasic",      "mpDepnt",    "mpIncom",      "mpDeduct",      "mpInvest",    "mpRehouse",
        "mpBasicImcom", "mpSecuIncm", "mpUploadData", "mpDeductTotal", "mpDedDlList", "mpAllDepnts"};

    explicit TSimpleZVRIO(TdmZVRMain& dm) : dm_(dm) {}

    bool failSave = false;
    int loads = 0;
    // The plain files the module was handed to load, with their modes then.
    std::vector<std::pair<std::string, std::filesystem::perms>> loadedFiles;
    std::vector<std::string> shownPaths; // what a log line names, of each save and load

    // The stream of the module's sets now.
    std::string Stream(const std::string& year = "105") {
        dm_.mpBasic.First();
        std::string stream =
            BasicRecord(year, dm_.mpBasic.GetFieldAsString("TAX_PAYER"), dm_.mpBasic.GetFieldAsString("IDN"));
        for (const std::string& name : SetNames) {
            TMemoryParsing& set = *dm_.FindRecordSet(name);
            stream += "#" + name + " " + std::to_string(set.GetRecordCount()) + "\n";
            for (int i = 0; i < set.GetRecordCount(); ++i) {
                set.MoveTo(i);
                std::string record = set.GetPlainText();
                record.resize(set.GetRecordLength(), ' ');
                stream += record;
            }
        }
        return stream + TrailerRecord(SaveMode());
    }

    bool SaveFile(const std::string& path, bool) override {
        try {
            shownPaths.push_back(ShownPath(path));
            if (failSave)
                throw Exception("disk full");
            WriteFileInPlace(path, Stream());
            return true;
        } catch (const std::exception& error) {
            AppendActionLog("寫入資料失敗: " + std::string(error.what()));
            return false;
        }
    }

    bool LoadFile(const std::string& path) override {
        ++loads;
        loadedFiles.emplace_back(path, std::filesystem::status(path).permissions());
        shownPaths.push_back(ShownPath(path));
        std::string stream = ReadFileBytes(path);
        if (RecordStreamYear(stream) != 105) {
            ShowMsgError("Error_IO_LoadFile_ErrorYR");
            return false;
        }
        auto sections = Parse(stream);
        if (!sections)
            return false;
        for (const auto& [name, records] : *sections) {
            TMemoryParsing& set = *dm_.FindRecordSet(name);
            set.ClearRecords();
            for (const std::string& record : records) {
                set.Append();
                set.SetPlainText(record);
                set.Post();
            }
        }
        return true;
    }

    int ReadFileYear(const std::string& path) override { return RecordStreamYear(ReadFileBytes(path)); }

    // The member's income and deduction items, deductions of the kinds in
    // ImportSkipDedTypes left out.
    bool ImportFile(const std::string& path) override {
        auto sections = Parse(ReadFileBytes(path));
        if (!sections)
            return false;
        for (const auto& [name, records] : *sections) {
            if (name != "mpIncom" && name != "mpDeduct")
                continue;
            TMemoryParsing& set = *dm_.FindRecordSet(name);
            for (const std::string& record : records) {
                set.Append();
                set.SetPlainText(record);
                bool member = TrimBlanks(set.GetFieldAsString("IDN")) == FamilyMemberIDN;
                bool skipped =
                    name == "mpDeduct" && ImportSkipDedTypes.find(DedType(set) + ",") != std::string::npos;
                if (member && !skipped)
                    set.Post();
                else
                    set.Cancel();
            }
        }
        return true;
    }

    std::string CheckVersion() override { return {}; }

private:
    static std::string DedType(TMemoryParsing& deduct) {
        std::string type(TrimBlanks(deduct.GetFieldAsString("DED_TP")));
        return type.size() == 1 ? "0" + type : type;
    }

    static std::string SaveMode() {
        switch (LoginMode) {
        case LoginModeHousehold:
            return "D";
        case LoginMode2D:
            return "Y";
        case LoginModeFirstScreen:
            return " ";
        default:
            return "N";
        }
    }

    using Sections = std::vector<std::pair<std::string, std::vector<std::string>>>;

    std::optional<Sections> Parse(const std::string& stream) {
        size_t position = ReturnRecordLength(1);
        Sections sections;
        while (position < stream.size() && stream[position] == '#') {
            size_t lineEnd = stream.find('\n', position);
            if (lineEnd == std::string::npos)
                return std::nullopt;
            std::istringstream header(stream.substr(position + 1, lineEnd - position - 1));
            std::string name;
            int count = 0;
            header >> name >> count;
            TMemoryParsing* set = dm_.FindRecordSet(name);
            if (!set)
                return std::nullopt;
            position = lineEnd + 1;
            std::vector<std::string> records;
            size_t length = set->GetRecordLength();
            for (int i = 0; i < count; ++i, position += length) {
                if (position + length > stream.size())
                    return std::nullopt;
                records.push_back(stream.substr(position, length));
            }
            sections.emplace_back(name, std::move(records));
        }
        if (stream.compare(position, 5, "ZVR00") != 0)
            return std::nullopt;
        return sections;
    }

    TdmZVRMain& dm_;
};
