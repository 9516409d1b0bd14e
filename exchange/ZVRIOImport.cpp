// Importing the income and deduction items of a family member's return file
// into the return, and taking over the replies of the family downloads.
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "exchange/ZVRIOLoad.h"

#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/ParsingFiles.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <optional>
#include <set>

namespace {

// Serves both the message and the log. The digit tells the failures in the log apart: 1 for a
// record format error, 2 for any other exception, 3 for the wrong year.
const char* const WrongYearText = "讀取資料失敗3：非有效年度之資料!!";
const char* const DeductionQuestion = "在扣除額資料中已有此匯入者之資料，請問是否要繼續匯入？";
const char* const AlreadyFiledText = "此憑證持有人已上傳過申報資料，不可重覆申報";

// The two-digit kinds of a list such as "06,03,17,": each entry trimmed and
// padded to two digits; empty entries are none.
std::set<std::string> SkippedKinds(std::string_view list) {
    // A set, so a kind listed twice counts once.
    std::set<std::string> kinds;
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view entry = TrimBlanks(list.substr(0, comma));
        if (!entry.empty())
            kinds.insert(PadLeft(entry, 2, '0'));
        // Without a further comma the rest becomes empty and ends the loop; a trailing comma does
        // the same one step later.
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return kinds;
}

} // namespace

// Reads the file twice: first to collect the persons for the user to choose from, then to import
// the items of those chosen. A failure in between puts the return back as it was.
bool TdmZVRIO::ImportFile(const std::string& path) {
    TdmZVRMain& dm = main_;
    dm.mpAllDepnts1.Close();
    dm.mpAllDepnts1.Open();
    FileYear = ReadFileYear(path);
    // This test comes before the backup, since nothing of the return has been changed yet.
    if (FileYear != 105) {
        ShowMsgInfo(WrongYearText);
        AppendActionLog(WrongYearText);
        return false;
    }
    AppendActionLog("讀取105年度格式申報資料檔\"" + ShownPath(path) + "\"起始");
    UI().ProcessPendingEvents();
    TReturnBackup backup(dm);
    // Text of the record in hand, kept outside the try block so that the handler below can show
    // it.
    std::string current;
    fdmpMain.SetAutoRedirect(true);
    try {
        fdmpMain.SetRecordParsing(RecordParser(1));
        auto persons = [&](TRecordParsing& record) {
            current = record.GetPlainText();
            if (fdmpMain.GetEof())
                return;
            const int type = ReturnRecordType(record.GetFieldAsString("RecordID"));
            if (type == 1)
                AddImportPayerAndSpouse();
            else if (type == 3)
                AddImportDependant();
        };
        // The check goes with the first pass only, so a record it rejects ends the import before
        // the user is asked and before any item is added.
        fdmpMain.ReadAllRecords(path, persons, [](TRecordParsing& record) { CheckReturnRecord(record); });
        if (!SelectDepnts)
            throw Exception("The choice of persons is not there");
        // Declining does not end the import: the second pass still runs, with the persons the
        // reopened table then holds.
        if (!SelectDepnts->ShowSelectDepnts()) {
            dm.mpAllDepnts1.Close();
            dm.mpAllDepnts1.Open();
        }
        TImportKind income{dm.mpIncom, ImportIncomeQuestion};
        TImportKind deductions{dm.mpDeduct, DeductionQuestion};
        auto items = [&](TRecordParsing& record) {
            current = record.GetPlainText();
            const int type = ReturnRecordType(record.GetFieldAsString("RecordID"));
            if (type != 4 && type != 5)
                return;
            // The field has a fixed width, so its blanks must go before the comparison.
            const std::string idn(TrimBlanks(record.GetFieldAsString("IDN")));
            if (!KeyExists(dm.mpAllDepnts1, {"IDN"}, {idn}))
                return;
            if (type == 4 && income.Take(idn))
                ImportZVR04();
            else if (type == 5 && deductions.Take(idn))
                ImportZVR05();
        };
        fdmpMain.SetRecordParsing(RecordParser(1));
        fdmpMain.ReadAllRecords(path, items);
        // Later failures, as in the recalculation, must not show the last record as the culprit.
        current.clear();
        LastIncomSeqno = dm.GetMaxIncomSeqno();
        SortAndRewindReturn(dm);
        RecalculateFully(dm);
    } catch (const EParsingRecordError& error) {
        fdmpMain.SetAutoRedirect(false);
        backup.Restore();
        ShowFormatError(fdmpMain.LastGoodRecord());
        AppendActionLog("讀取資料失敗1: " + std::string(error.what()));
        return false;
    } catch (const std::exception& error) {
        // The order matters for the user: the return is restored before the message appears.
        fdmpMain.CancelFile();
        fdmpMain.SetAutoRedirect(false);
        backup.Restore();
        ShowFormatError(current);
        AppendActionLog("讀取資料失敗2: " + std::string(error.what()));
        return false;
    }
    fdmpMain.SetAutoRedirect(false);
    AppendActionLog("讀取資料成功");
    FileLoaded = true;
    return true;
}

void TdmZVRIO::ImportZVR04() { ReadImportedIncome(*this, *fdmpMain.GetRecordParsing()); }

void TdmZVRIO::ImportZVR05() {
    const TRecordParsing& record = *fdmpMain.GetRecordParsing();
    // A "6" in the list becomes "06" and so matches the two-character DED_TP.
    if (SkippedKinds(ImportSkipDedTypes).contains(std::string(TrimBlanks(record.GetFieldAsString("DED_TP")))))
        return;
    const int kind = TextToIntDef0(TrimBlanks(record.GetFieldAsString("DED_TP")));
    // Kinds 1, 2 and 4 are summed into one row per person; the others go to the general reader.
    if (kind != 1 && kind != 2 && kind != 4) {
        ReadDeduction(*this, record);
        return;
    }
    TMemoryParsing& deduct = main_.mpDeduct;
    const std::string idn(TrimBlanks(record.GetFieldAsString("IDN")));
    const Currency amount = StrToAmountDef(record.GetFieldAsString("AMT"), Currency());
    const Currency allowed = StrToAmountDef(record.GetFieldAsString("DEDUCT_AMT"), Currency());
    // The key uses the number, so "01" looks for "1". With 3000 stored and 2000 read, AMT becomes
    // 5000; DEDUCT_AMT grows likewise.
    if (deduct.Locate({"DED_TP", "IDN"}, {std::to_string(kind), idn}, true)) {
        TRecordEdit edit(deduct, false);
        PutAmount(deduct, "AMT", FieldAmount(deduct, "AMT") + amount);
        PutAmount(deduct, "DEDUCT_AMT", FieldAmount(deduct, "DEDUCT_AMT") + allowed);
        edit.Post();
        return;
    }
    deduct.Append();
    try {
        deduct.FieldByName("DED_TP").SetAsInteger(kind);
        PutText(deduct, "IDN", idn);
        PutAmount(deduct, "AMT", amount);
        PutAmount(deduct, "DEDUCT_AMT", allowed);
    } catch (...) {
        // Drops the half-filled row before the error travels on to ImportFile.
        deduct.Cancel();
        throw;
    }
    deduct.Post();
}

bool TdmZVRIO::ReadFamilyReply(const std::string& path,
                               bool (TZVRIO87Services::*reader)(const std::string&)) {
    if (!ZVRIO87)
        throw Exception("The reader of the older format is not there");
    // The repaired copy is a file in memory only: it never reaches a disk.
    TMemoryFile work(RepairImportBytes(older_, ReadFileBytes(path)), path);
    // The reader must finish while work exists, because the path refers to that memory file.
    return (ZVRIO87->*reader)(work.Path());
}

// Only year 87 is read. Year 105 gets a message, any other year just false.
bool TdmZVRIO::LoadDependantsFile(const std::string& path) {
    FileYear = ReadFileYear(path);
    if (FileYear == 87)
        return ReadFamilyReply(path, &TZVRIO87Services::ReadFamilyDownloadFile);
    if (FileYear == 105)
        ShowMsgInfo(AlreadyFiledText);
    return false;
}

// Unlike LoadDependantsFile, this gives no message for year 105.
bool TdmZVRIO::LoadRedownloadFile(const std::string& path) {
    FileYear = ReadFileYear(path);
    if (FileYear == 87)
        return ReadFamilyReply(path, &TZVRIO87Services::ReadReDownloadFile);
    return false;
}
