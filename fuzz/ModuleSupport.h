#pragma once
// The main data module as the program has it, for the targets that read
// files into it: a program folder of the process holding the built code
// tables and the stand-in signing library, a configuration and a temporary
// folder of its own, the scripted user interface and the tests' stand-in of
// the return-file module. Made once a process, on first use.
#include "fuzz/FuzzSupport.h"
#include "helpers/ScriptedUserInterface.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/CRC32.h"
#include "returndata/ReturnDataFile.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/SimpleZVRIO.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FuzzModule {
public:
    static FuzzModule& Get() {
        static FuzzModule module;
        return module;
    }

    ScriptedUserInterface& ui() { return *ui_; }
    TdmZVRMain& dm() { return *dm_; }
    TSimpleZVRIO& io() { return *io_; }
    const std::string& ProgramDir() const { return ExeDir; }

    // The files left in the temporary folder.
    static int TempFileCount() {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(TempDir))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

private:
    FuzzModule() {
        namespace fs = std::filesystem;
        const fs::path root = FuzzFolder().Root();
        fs::create_directories(root / "program" / "temp");
        fs::create_directories(root / "config");
        fs::permissions(root / "program" / "temp", fs::perms::owner_all);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        for (const auto& entry : fs::directory_iterator(ZVR_BIN_DIR))
            if (entry.path().extension() == ".Dat" || entry.path().filename() == "libMivsec.so")
                fs::copy_file(entry.path(), root / "program" / entry.path().filename());
        ExeDir = (root / "program").string() + "/";
        TempDir = ExeDir + "temp/";
        LoginMode = LoginModeFirstScreen;
        dm_ = std::make_unique<TdmZVRMain>();
        dmZVRMain = dm_.get();
        io_ = std::make_unique<TSimpleZVRIO>(*dm_);
        dm_->ZVRIO = io_.get();
        ui_->messages.clear();
    }

    ScopedScriptedUserInterface ui_;
    std::unique_ptr<TdmZVRMain> dm_;
    std::unique_ptr<TSimpleZVRIO> io_;
};

// The readers of return files, as one run each: the login of the input's
// first byte, a return of a taxpayer with one family member, the file's
// bytes from the rest of the input (as they are, with their checksum made to
// hold, or taken as a record stream and sealed under the password the user
// types), and the checks every such reader keeps: no work file outlives the
// call, and a failure leaves the record sets as they were.
namespace fuzz_returns {

inline const std::string PayerIDN = "A123456789";
inline const std::string MemberIDN = "F123456780";
inline const std::string Password = "abc12345";

inline void Append(TMemoryParsing& set, std::initializer_list<std::pair<const char*, std::string>> fields) {
    set.Append();
    for (const auto& [field, value] : fields)
        set.SetFieldAsString(field, value);
    set.Post();
}

// The records of every record set that is no code table.
inline std::vector<std::string> RecordSetSnapshot(TdmZVRMain& dm) {
    std::vector<std::string> records;
    for (const TModuleRecordSet& entry : dm.RecordSets()) {
        if (entry.decl->loader != CodeTableLoader::None)
            continue;
        TMemoryParsing& set = *entry.set;
        records.push_back(std::string(entry.decl->name) + (set.GetActive() ? " open" : " closed"));
        for (int n = 0; n < set.GetRecordCount(); ++n)
            records.push_back(set.RecordTextAt(n));
    }
    return records;
}

// The return every run starts from.
inline void EnterReturn(TdmZVRMain& dm) {
    dm.ClearAllRecords();
    dm.mpBasic.First();
    if (dm.mpBasic.GetRecordCount() == 0)
        dm.mpBasic.Append();
    else
        dm.mpBasic.Edit();
    dm.mpBasic.SetFieldAsString("TAX_PAYER", "WANG");
    dm.mpBasic.SetFieldAsString("IDN", PayerIDN);
    dm.mpBasic.Post();
    dm.mpAllDepnts.ClearRecords();
    Append(dm.mpAllDepnts, {{"TITLE", "A"}, {"NM", "WANG"}, {"IDN", PayerIDN}, {"YR", "060"}});
    Append(dm.mpAllDepnts, {{"TITLE", "2"}, {"NM", "LIN"}, {"IDN", MemberIDN}, {"YR", "070"}});
    Append(dm.mpIncom, {{"INCM_CODE0", "5"}, {"INCM_CODE1", "1"}, {"IDN", PayerIDN}, {"INCM_AMT", "1234"}});
}

inline void SetLogin(uint8_t choice) {
    static const int modes[] = {LoginModeInternet, LoginModeHousehold, LoginModeCitizenCard,
                                LoginModeFinancialCert, LoginMode2D, LoginModeFirstScreen,
                                LoginModeHealthCard};
    LoginMode = modes[choice % std::size(modes)];
    LoginCardIDN = LoginCertIDN = LoginHealthCardIDN = PayerIDN;
    LoginHouseholdIDN = choice & 0x10 ? PayerIDN : "";
    DepntFileKind = choice & 0x20 ? 0 : 1;
    DepntCardHolderID = MemberIDN.substr(6);
    FilePassword.clear();
    ExportPassword.clear();
}

// The file's bytes of the rest of the input by its mode (see above).
inline std::string FileBytes(uint8_t mode, std::string_view rest) {
    switch (mode % 3) {
    case 1: {
        // The body of the input with the checksum and trailer of a real file.
        std::string body(rest);
        uint32_t crc = CRC32(body);
        for (int i = 0; i < 4; ++i)
            body += static_cast<char>(crc >> (8 * i));
        return body + ReturnFileTrailer(105, 0, "");
    }
    case 2:
        return SealReturnFile(rest, Password, ReturnFileTrailer(105, 0, ""));
    default:
        return std::string(rest);
    }
}

inline int Run(const uint8_t* data, size_t size, bool (*reader)(TdmZVRMain&, const std::string&)) {
    FuzzModule& module = FuzzModule::Get();
    static bool entered = false;
    if (!entered) {
        EnterReturn(module.dm());
        entered = true;
    }
    FuzzInput input(data, size);
    SetLogin(input.Byte());
    uint8_t mode = input.Byte();
    std::string bytes;
    try {
        bytes = FileBytes(mode, input.Rest());
    } catch (const EStreamError&) {
        return 0; // the record cipher takes no stream under 48 bytes
    }
    const std::string path = FuzzFolder().Write("program/fuzz.NTW", bytes);

    const std::string before = module.io().Stream();
    module.ui().messages.clear();
    module.ui().passwordAnswers = {Password, PayerIDN};
    bool done = reader(module.dm(), path);
    FUZZ_CHECK(FuzzModule::TempFileCount() == 0);
    if (!done)
        FUZZ_CHECK(module.io().Stream() == before);
    else
        entered = false;
    return 0;
}

} // namespace fuzz_returns
