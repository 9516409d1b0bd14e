#pragma once
// The return-file module over a main data module made in a program folder
// with the built code tables, a private temp folder, the message list, and
// record builders for return files and older-format files.
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRFolders.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The reader of the older format: what it was handed, through which entry
// ("load", "family", "redownload").
class RecordingReader : public TZVRIO87Services {
public:
    bool LoadDownloadFile(const std::string& path) override { return Take("load", path); }
    bool ReadFamilyDownloadFile(const std::string& path) override { return Take("family", path); }
    bool ReadReDownloadFile(const std::string& path) override { return Take("redownload", path); }
    std::vector<std::string> paths, entries;
    std::string content;
    unsigned mode = 0;
    bool answer = true;

private:
    bool Take(const char* entry, const std::string& path) {
        entries.push_back(entry);
        paths.push_back(path);
        content = ReadFileBytes(path);
        struct stat info {};
        ::stat(path.c_str(), &info);
        mode = info.st_mode & 0777;
        return answer;
    }
};

// The reader that first fills the return as the test says, as a read of
// the file would, then records what it was handed.
class FillingReader : public RecordingReader {
public:
    bool ReadFamilyDownloadFile(const std::string& path) override {
        if (fill)
            fill();
        return RecordingReader::ReadFamilyDownloadFile(path);
    }
    bool ReadReDownloadFile(const std::string& path) override {
        if (fill)
            fill();
        return RecordingReader::ReadReDownloadFile(path);
    }
    std::function<void()> fill;
};

class ZVRIOFixture : public ModuleFixture {
protected:
    ZVRIOFixture() {
        LoadMessageList(std::string(ZVR_BIN_DIR) + "/MsgList.Txt");
        CreateModule();
        older = std::make_unique<TdmZVRIO_87>();
        io = std::make_unique<TdmZVRIO>(*module, *older);
        module->ZVRIO = io.get();
        savedTempDir_ = TempDir;
        std::filesystem::create_directories(program / "temp");
        std::filesystem::permissions(program / "temp", std::filesystem::perms::owner_all);
        TempDir = (program / "temp").string() + "/";
    }
    ~ZVRIOFixture() override {
        module->ZVRIO = nullptr;
        TempDir = savedTempDir_;
    }

    // A record of a type of the return record file, fields by name (UTF-8).
    std::string Record(int type, FieldTexts fields = {}) { return Build(*io->RecordParser(type), fields); }
    // A record of a layout of the older format, fields given as raw bytes.
    std::string OlderRecord(const std::string& layout,
                            std::initializer_list<std::pair<const char*, std::string>> fields) {
        TRecordParsing& parser = *older->RecordParser(layout);
        parser.ClearFields();
        parser.SetFieldAsString("RecordID", layout.substr(0, 5));
        for (const auto& [field, value] : fields)
            parser.SetFieldAsString(field, value);
        return Padded(parser);
    }

    std::string WriteFile(const std::string& name, const std::string& bytes) {
        std::string path = (files / name).string();
        WriteFileAtomically(path, bytes);
        return path;
    }

    // Every record of every record set that is no code table, by set name.
    std::map<std::string, std::vector<std::string>> ReturnSnapshot() {
        std::map<std::string, std::vector<std::string>> snapshot;
        for (const TModuleRecordSet& entry : module->RecordSets())
            if (entry.decl->loader == CodeTableLoader::None)
                snapshot[std::string(entry.decl->name)] =
                    entry.set->GetActive() ? Records(*entry.set) : std::vector<std::string>{"(closed)"};
        return snapshot;
    }

    std::string ActionLog() { return TryReadFileBytes(ActionLogPath()).value_or(""); }

    TemporaryFolder files;
    std::unique_ptr<TdmZVRIO_87> older;
    std::unique_ptr<TdmZVRIO> io;

private:
    static std::string Padded(TRecordParsing& parser) {
        std::string text = parser.GetPlainText();
        text.resize(parser.GetRecordLength(), ' ');
        return text;
    }
    static std::string Build(TRecordParsing& parser, FieldTexts fields) {
        parser.ClearFields();
        parser.SetFieldAsString("RecordID", parser.GetRecordFormatName());
        PutFields(parser, fields);
        return Padded(parser);
    }
    static void PutFields(TRecordParsing& parser, FieldTexts fields) {
        for (const auto& [field, value] : fields)
            parser.SetFieldAsString(field, Utf8ToCp950(value));
    }

    std::string savedTempDir_;
};
