#include "exchange/ZVRIODataModule_87.h"

#include "exchange/ZVRIOFormats_87.h"
#include "exchange/ZVRIOLoad.h"
#include "exchange/ZVRIORead87.h"
#include "exchange/ZVRIOReadFields.h"
#include "helpers/Big5Text.h"
#include "helpers/Exception.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZVRLoginState.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcPersons.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <cstdio>
#include <optional>

TdmZVRIO_87* dmZVRIO_87 = nullptr;
int NextSecuSeqno = 1;

namespace {

const char* const FormatError1Text = "讀取資料失敗1：檔案格式有誤!!";
const char* const FormatError2Text = "讀取資料失敗2：檔案格式有誤!!";

// A record of a type that a download does not carry.
ZVR_DECLARE_EXCEPTION(EOlderRecordType, Exception);

int TypeOf(const TRecordParsing& record) { return ReturnRecordType(record.GetFieldAsString("RecordID")); }

bool IsReadType(int type) { return (type >= 0 && type <= 7) || (type >= 10 && type <= 14); }

void CheckOlderRecord(const TRecordParsing& record) {
    if (!IsReadType(TypeOf(record)))
        throw EOlderRecordType(
            "記錄型態不是下載檔所有: [" +
            Cp950ToUtf8(ReplaceInvalidBig5(record.GetFieldAsString("RecordID").substr(0, 5))) + "]");
}

// The records without the line end that follows the last one.
std::string WithoutLineEnd(std::string bytes) {
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    return bytes;
}

} // namespace

TdmZVRIO_87::TdmZVRIO_87() {
    for (const RecordFormatDecl* format : OlderRecordFormats()) {
        auto parser = std::make_unique<TRecordParsing>(*format);
        parser->ParsingEvent = [this](TRecordParsing& sender, TParsingFields& fields,
                                      TRecordParsing*& redirect) {
            rcpZVRParsingEvent(sender, fields, redirect);
        };
        parsers_.push_back(std::move(parser));
    }
    fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
}

TdmZVRIO_87::~TdmZVRIO_87() {
    if (dmZVRIO_87 == this)
        dmZVRIO_87 = nullptr;
}

TRecordParsing* TdmZVRIO_87::RecordParser(std::string_view layout) const {
    for (const auto& parser : parsers_)
        if (parser->GetRecordFormatName() == layout)
            return parser.get();
    return nullptr;
}

void TdmZVRIO_87::rcpZVRParsingEvent(TRecordParsing&, TParsingFields& fields, TRecordParsing*& redirect) {
    int type = ReturnRecordType(fields.GetFieldAsString("RecordID"));
    if (type < 0 || type > 14)
        return;
    char layout[8];
    std::snprintf(layout, sizeof layout, "ZVR%02d", type == 14 ? 97 : type);
    redirect = RecordParser(layout);
}

bool TdmZVRIO_87::LoadDownloadFile(const std::string& path) {
    if (!main_)
        throw Exception("The older-format reader has no return to read into");
    AppendActionLog("讀取下載或匯入格式申報資料檔\"" + path + "\"起始");
    // Taken once the whole file has passed its checks, before the return is emptied.
    std::optional<TReturnBackup> backup;
    std::string current;
    try {
        TMemoryFile work(WithoutLineEnd(ReadFileBytes(path)));
        zvrio_read::TAutoRedirect redirect(fdmpMain);
        fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
        auto check = [](TRecordParsing& record) { CheckOlderRecord(record); };
        auto handle = [&](TRecordParsing& record) {
            if (!backup) {
                backup.emplace(*main_);
                StartRead();
            }
            current = record.GetPlainText();
            ReadRecord(record);
        };
        fdmpMain.ReadAllRecords(work.Path(), handle, check);
        current.clear();
        FinishRead();
    } catch (const EOlderRecordType& error) {
        ShowReadError(FormatError1Text, fdmpMain.LastGoodRecord());
        AppendActionLog("讀取資料失敗1: " + std::string(error.what()));
        return false;
    } catch (const Exception& error) {
        fdmpMain.CancelFile();
        if (backup)
            backup->Restore();
        ShowReadError(FormatError2Text, current, "錯誤:" + std::string(error.what()));
        AppendActionLog("讀取資料失敗2: " + std::string(error.what()));
        return false;
    } catch (...) {
        fdmpMain.CancelFile();
        if (backup)
            backup->Restore();
        throw;
    }
    AppendActionLog("讀取資料成功");
    return true;
}

void TdmZVRIO_87::StartRead() {
    LastIncomSeqno = 1;
    NextSecuSeqno = 1;
    HouseholdAddrEditable = true;
    main_->ClearAllRecords();
    DownloadIncomeCount = 0;
    FDataYear = 105;
}

void TdmZVRIO_87::ReadRecord(const TRecordParsing& record) {
    TdmZVRMain& dm = *main_;
    const int type = TypeOf(record);
    switch (type) {
    case 0:
        return;
    case 1:
        FDataYear = ReadOlderBasicData(dm, record);
        return;
    case 2:
        ReadOlderAccount(dm, record);
        return;
    case 3:
        ReadOlderDependant(dm, record);
        return;
    case 4:
        ReadOlderIncomeItem(dm, record, ReturnIncomeTargets(dm));
        return;
    case 14:
        ShowOlderRestriction(dm, record);
        return;
    default:
        if (TMemoryParsing* set = OlderDeductionSet(dm, type, false)) {
            CopyOlderDeduction(record, *set);
            return;
        }
        throw EOlderRecordType("記錄型態不是下載檔所有: " + std::to_string(type));
    }
}

void TdmZVRIO_87::FinishRead() {
    TdmZVRMain& dm = *main_;
    if (LoginMode == LoginModeHousehold || LoginMode == LoginModeHealthCard) {
        dm.mpBasic.First();
        LoginTaxpayerName = dm.mpBasic.GetFieldAsString("TAX_PAYER");
        TaxpayerNameCode = WideToHexText(Cp950ToUtf16(LoginTaxpayerName));
    }
    AppendActionLog("讀取資料完成，資料處理開始");
    SortAndRewindReturn(dm);
    dm.mpIncomRpt.First();
    BuildAllPersons(dm);
    BuildDownloadedDeductionList(dm);
    AppendActionLog("資料重新計算");
    RecalculateFully(dm);
}

bool TdmZVRIO_87::ReadFamilyDownloadFile(const std::string& path) {
    AppendActionLog("讀取配偶及受扶養親屬下載資料檔\"" + path + "\"未提供");
    return false;
}

bool TdmZVRIO_87::ReadReDownloadFile(const std::string& path) {
    AppendActionLog("讀取重新下載資料檔\"" + path + "\"未提供");
    return false;
}
