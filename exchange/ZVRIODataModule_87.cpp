/*
 * Reads files of the older format into the return, either replacing it whole or adding the data of
 * chosen persons. LoadDownloadFile checks the file, empties the return, sends each record through
 * ReadRecord by type and lets FinishRead rebuild the derived lists and recompute.
 * ReadFamilyDownloadFile goes over the file twice, first to gather persons for the user to choose
 * from and then to import what belongs to the chosen ones. ReadReDownloadFile makes one pass and
 * fills only reference sets. The three share fdmpMain, whose parsers' event selects the layout of
 * a record, and need SetMainModule to have been called first.
 */
#include "exchange/ZVRIODataModule_87.h"

#include "exchange/SelectDataRules.h"
#include "exchange/ZVRIO.h"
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
#include "returndata/CalcSums.h"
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

// Types 8 and 9 lie in the gap and are refused like 15 or a negative type; type 0 passes although
// ReadRecord stores nothing from it.
bool IsReadType(int type) { return (type >= 0 && type <= 7) || (type >= 10 && type <= 14); }

// The ID of a refused record may be arbitrary bytes, so it is cut to five and its invalid Big5 is
// replaced before the conversion to UTF-8 for the message.
void CheckOlderRecord(const TRecordParsing& record) {
    if (!IsReadType(TypeOf(record)))
        throw EOlderRecordType(
            "記錄型態不是下載檔所有: [" +
            Cp950ToUtf8(ReplaceInvalidBig5(record.GetFieldAsString("RecordID").substr(0, 5))) + "]");
}

// The records without the line end that follows the last one.
std::string WithoutLineEnd(std::string bytes) {
    // Strips a whole run of line ends, so "A\r\nB\r\n\r\n" becomes "A\r\nB"; breaks between
    // records stay, and an empty file stays empty.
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
    // Type 4 gives "ZVR04" and type 14 gives "ZVR97"; each name is five characters and a
    // terminator, which fits the buffer.
    std::snprintf(layout, sizeof layout, "ZVR%02d", type == 14 ? 97 : type);
    redirect = RecordParser(layout);
}

bool TdmZVRIO_87::LoadDownloadFile(const std::string& path) {
    // Thrown outside the try block, so a missing return reaches the caller as an exception, while
    // a bad file gives false.
    if (!main_)
        throw Exception("The older-format reader has no return to read into");
    AppendActionLog("讀取下載或匯入格式申報資料檔\"" + ShownPath(path) + "\"起始");
    // Taken once the whole file has passed its checks, before the return is emptied.
    std::optional<TReturnBackup> backup;
    std::string current;
    try {
        TMemoryFile work(WithoutLineEnd(ReadFileBytes(path)));
        zvrio_read::TAutoRedirect redirect(fdmpMain);
        fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
        auto check = [](TRecordParsing& record) { CheckOlderRecord(record); };
        auto handle = [&](TRecordParsing& record) {
            // Runs once, at the first record handed over: the copy must exist before StartRead
            // empties the return, or there would be nothing to restore.
            if (!backup) {
                backup.emplace(*main_);
                StartRead();
            }
            current = record.GetPlainText();
            ReadRecord(record);
        };
        fdmpMain.ReadAllRecords(work.Path(), handle, check);
        // A failure in FinishRead belongs to no single record, so the last record's text must not
        // be shown with it.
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
        // Errors that are not an Exception also get the return put back, but go on to the caller
        // without a message or log line.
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
        // Passing false asks for the return's own deduction set; the family reads pass true to get
        // the twin set instead.
        if (TMemoryParsing* set = OlderDeductionSet(dm, type, false)) {
            CopyOlderDeduction(record, *set);
            return;
        }
        throw EOlderRecordType("記錄型態不是下載檔所有: " + std::to_string(type));
    }
}

void TdmZVRIO_87::FinishRead() {
    TdmZVRMain& dm = *main_;
    // Only these two login modes take the login's name from the file just read: the first basic
    // record's CP950 name is kept as it is, and TaxpayerNameCode gets its UTF-16 form as hex text.
    if (LoginMode == LoginModeHousehold || LoginMode == LoginModeHealthCard) {
        dm.mpBasic.First();
        LoginTaxpayerName = dm.mpBasic.GetFieldAsString("TAX_PAYER");
        TaxpayerNameCode = WideToHexText(Cp950ToUtf16(LoginTaxpayerName));
    }
    AppendActionLog("讀取資料完成，資料處理開始");
    // The order matters: persons and the deduction list are built from the sorted records, and the
    // computation comes last so that it works on the finished lists.
    SortAndRewindReturn(dm);
    dm.mpIncomRpt.First();
    BuildAllPersons(dm);
    BuildDownloadedDeductionList(dm);
    AppendActionLog("資料重新計算");
    RecalculateFully(dm);
}

// ---- family downloads and re-downloads ----

namespace {

bool IsHouseholdPerson(TdmZVRMain& dm, const std::string& idn) {
    // An empty ID is nobody; without this test a record with no spouse could match a person whose
    // ID is blank.
    return !idn.empty() && KeyExists(dm.mpAllDepnts, {"IDN"}, {idn});
}

void AddChosenPerson(TdmZVRMain& dm, const std::string& name, const std::string& idn) {
    TMemoryParsing& persons = dm.mpAllDepnts1;
    zvrio_read::TAppendedRecord added(persons);
    persons.SetFieldAsString("NM", name);
    persons.SetFieldAsString("IDN", idn);
    added.Post();
}

// The field that names the person of a record of the type.
const char* PersonField(int type) {
    switch (type) {
    case 6:
        return "DEBTOR_IDN";
    case 10:
        return "DONATE_IDN";
    default:
        return "IDN";
    }
}

} // namespace

void TdmZVRIO_87::StartFamilyRead(const std::string& path) {
    if (!main_)
        throw Exception("The older-format reader has no return to read into");
    AppendActionLog("讀取所得資料檔\"" + ShownPath(path) + "\"起始");
    // Both start on and are turned off by a refusal in ReadFamilyDownloadFile, so an earlier
    // download's answer does not carry over.
    DownloadInsuranceOn = true;
    DownloadTuitionOn = true;
    for (int type : {5, 6, 7, 10, 11, 12, 13})
        OlderDeductionSet(*main_, type, true)->ClearRecords();
    main_->mpAllDepnts1.ClearRecords();
    main_->mpIncomRpt.ClearRecords();
    FDataYear = 105;
}

void TdmZVRIO_87::AddFamilyPersons(const TRecordParsing& record) {
    using zvrio_read::Field;
    using zvrio_read::Trimmed;
    TdmZVRMain& dm = *main_;
    const int type = TypeOf(record);
    if (type == 1) {
        // A type 1 record names two persons, taxpayer and spouse, and each is tested on its own,
        // so one of them can be offered without the other.
        if (IsHouseholdPerson(dm, Trimmed(record, "IDN")))
            AddChosenPerson(dm, Field(record, "TAX_PAYER"), Trimmed(record, "IDN"));
        if (IsHouseholdPerson(dm, Trimmed(record, "SPOUS_IDN")))
            AddChosenPerson(dm, Field(record, "SPOUS"), Trimmed(record, "SPOUS_IDN"));
    } else if (type == 3 && IsHouseholdPerson(dm, Trimmed(record, "IDN"))) {
        AddChosenPerson(dm, Field(record, "NM"), Trimmed(record, "IDN"));
    }
}

void TdmZVRIO_87::RestoreMaskedIncomeIDs() {
    TMemoryParsing& incom = main_->mpIncom;
    // Records found by position first: a post may move a record in a sorted set.
    std::vector<std::pair<int, std::string>> changes;
    incom.ReadEach([&](int index, std::string_view) {
        const std::string idn(TrimBlanks(incom.GetFieldAsString("IDN")));
        // A masked ID starts with a star: for "*A12345678" the nine characters "A12345678" go to
        // the search for the person.
        if (!idn.empty() && idn.front() == '*')
            changes.emplace_back(index, FindPersonByMaskedIDN(*main_, std::string_view(idn).substr(1, 9)));
    });
    const std::string order = incom.GetSortFields();
    incom.SetSortFields("");
    for (const auto& [index, idn] : changes) {
        incom.MoveTo(index);
        TRecordEdit edit(incom, false);
        incom.SetFieldAsString("IDN", idn);
        edit.Post();
    }
    // The sort comes back after the last edit; restored earlier, it could move records that are
    // still to be found by position.
    incom.SetSortFields(order);
}

bool TdmZVRIO_87::ReadFamilyDownloadFile(const std::string& path) {
    std::optional<TReturnBackup> backup;
    try {
        // The copy comes before StartFamilyRead, which already clears record sets. Without a
        // return there is nothing to copy, and StartFamilyRead then throws, which ends here in
        // false.
        if (main_)
            backup.emplace(*main_);
        StartFamilyRead(path);
        TdmZVRMain& dm = *main_;
        TMemoryFile work(WithoutLineEnd(ReadFileBytes(path)));
        zvrio_read::TAutoRedirect redirect(fdmpMain);
        fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
        // The first pass only gathers persons. The items wait for the second pass, because which
        // ones to take depends on the user's choice.
        fdmpMain.ReadAllRecords(work.Path(), [&](TRecordParsing& record) { AddFamilyPersons(record); });

        if (!SelectDepnts)
            throw Exception("The choice of persons is not there");
        // Declining empties the choice instead of stopping: the second pass then finds no chosen
        // person and imports nothing, and the read can still end in true.
        if (!SelectDepnts->ShowSelectDepnts())
            dm.mpAllDepnts1.ClearRecords();

        TImportKind income{dm.mpIncom, ImportIncomeQuestion};
        TImportKind insure{dm.mpInsure, "Hint_DownloadDeduct_Insure"};
        TImportKind deb{dm.mpDeb, "Hint_DownloadDeduct_Deb", "DEBTOR_IDN"};
        TImportKind edu{dm.mpEdu, "Hint_DownloadDeduct_Edu"};
        TImportKind donate{dm.mpDonate, "Hint_DownloadDeduct_Donate", "DONATE_IDN"};
        TImportKind medici{dm.mpMedici, "Hint_DownloadDeduct_Medici"};
        TImportKind disast{dm.mpDisast, "Hint_DownloadDeduct_Disast"};
        auto kindOf = [&](int type) -> TImportKind* {
            switch (type) {
            case 4:
                return &income;
            case 5:
                return &insure;
            case 6:
                return &deb;
            case 7:
                return &edu;
            case 10:
                return &donate;
            case 11:
                return &medici;
            case 12:
                return &disast;
            default:
                return nullptr;
            }
        };
        auto items = [&](TRecordParsing& record) {
            const int type = TypeOf(record);
            TImportKind* kind = kindOf(type);
            // Type 13 has no kind and so asks no question, but its person must still be a chosen
            // one.
            if (!kind && type != 13)
                return;
            const std::string idn = zvrio_read::Trimmed(record, PersonField(type));
            if (idn.empty() || !KeyExists(dm.mpAllDepnts1, {"IDN"}, {idn}))
                return;
            if (kind && !kind->Take(idn)) {
                // A refusal turns the flag off only once the whole kind is unwanted;
                // TdmZVRIO::FamilyMergeFlags hands the flags on later.
                if (kind == &insure && !insure.wanted)
                    DownloadInsuranceOn = false;
                if (kind == &edu && !edu.wanted)
                    DownloadTuitionOn = false;
                return;
            }
            if (type == 4) {
                ReadOlderIncomeItem(dm, record, ReturnIncomeTargets(dm));
                return;
            }
            CopyOlderDeduction(record, *OlderDeductionSet(dm, type, true));
            if (type != 13)
                DownloadDeductRead = true;
        };
        fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
        fdmpMain.ReadAllRecords(work.Path(), items);

        // Runs after the import, so newly added income is covered, and before the computation,
        // which then sees the changed IDs.
        RestoreMaskedIncomeIDs();
        // All six arguments are bool, so a swapped pair still compiles; the order is insurance,
        // loans, disasters, medical, donations, tuition.
        MergeDeductionList(insure.wanted, deb.wanted, disast.wanted, medici.wanted, donate.wanted,
                           edu.wanted);
        RecalculateFully(dm);
    } catch (const std::exception& error) {
        fdmpMain.CancelFile();
        if (backup)
            backup->Restore();
        AppendActionLog("讀取資料失敗: " + std::string(error.what()));
        return false;
    }
    AppendActionLog("讀取資料成功");
    return true;
}

bool TdmZVRIO_87::ReadReDownloadFile(const std::string& path) {
    try {
        StartFamilyRead(path);
        TdmZVRMain& dm = *main_;
        TMemoryFile work(WithoutLineEnd(ReadFileBytes(path)));
        zvrio_read::TAutoRedirect redirect(fdmpMain);
        fdmpMain.SetRecordParsing(RecordParser("ZVR00"));
        fdmpMain.ReadAllRecords(work.Path(), [&](TRecordParsing& record) {
            const int type = TypeOf(record);
            TMemoryParsing* twin = OlderDeductionSet(dm, type, true);
            // Persons are checked against the whole return, since a re-download offers no choice;
            // a record that is neither income nor has a twin set is passed over.
            if ((type != 4 && !twin) ||
                !IsHouseholdPerson(dm, zvrio_read::Trimmed(record, PersonField(type))))
                return;
            if (type == 4) {
                ReadOlderIncomeReference(dm, record, dm.mpIncomRpt);
                return;
            }
            CopyOlderDeduction(record, *twin);
            if (type != 13)
                DownloadDeductRead = true;
        });
    } catch (const std::exception& error) {
        fdmpMain.CancelFile();
        AppendActionLog("讀取資料失敗: " + std::string(error.what()));
        return false;
    }
    AppendActionLog("讀取資料成功");
    return true;
}

void TdmZVRIO_87::MergeDeductionList(bool insurance, bool loans, bool disasters, bool medical, bool donations,
                                     bool tuition) {
    MergeDownloadedDeductionList(*main_, {insurance, loans, disasters, medical, donations, tuition});
}
