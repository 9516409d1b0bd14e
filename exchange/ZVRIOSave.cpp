// Writing the return as a return record file: the writing order, the
// record counter, and the writers of basic data, payment, dependants, name
// and address codes, card payments, survey and trailer.
#include "exchange/ZVRIO.h"
#include "exchange/ZVRIOWrite.h"

#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "platform/OSInfo.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSecurities.h"
#include "returndata/CalcState.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

using namespace zvrio_write;

namespace {

// The cap holds for each person separately: a salary of 500000 is deducted at 128000, one of 90000
// in full.
constexpr int64_t SalaryDeductionLimit = 128000;
// Unlike the salary cap, this one is shared: the taxpayer, the spouse and all dependants draw on
// the same 270000, so WriteZVR01 and WriteZVR03 have to divide it the same way.
constexpr int64_t SavingsDeductionLimit = 270000;
constexpr size_t OSVersionSize = 15;

Currency Units(int64_t units) { return Currency::FromUnits(units); }

Currency ZeroFloor(Currency amount) { return MaxCurr(amount, Currency()); }

// The income rows, read once while the income items do not change: the
// save asks them for every person.
TRecordRows IncomeRows(TdmZVRMain& dm) { return ReadIncomeRows(CalcState(dm).Rows, dm.mpIncom); }

// INCM_AMT of the person's income items (of one kind, when given).
Currency IncomeOf(TdmZVRMain& dm, const std::string& idn, std::string_view kind = {}) {
    const TRecordRows rows = IncomeRows(dm);
    if (kind.empty())
        return rows.SumsBy({"IDN"}, "INCM_AMT")({idn});
    return rows.SumsBy({"IDN", "INCM_CODE0"}, "INCM_AMT")({idn, kind});
}

// The person's total income less the items 3/19 and 3/20 and their limits.
Currency IncomeLessLimitedParts(TdmZVRMain& dm, const std::string& idn) {
    TLimitedIncome limited;
    // The limits are worked out from mp54, so RebuildMp54 has to run before this in the same save;
    // otherwise the result rests on rows that may no longer match the income items.
    SumLimitedIncome(IncomeRows(dm), Read54Rows(CalcState(dm).Rows, dm.mp54), idn, limited);
    dm.mp54.First();
    // The floor keeps the result from going negative: an income of 100 with 150 excluded gives 0.
    return ZeroFloor(IncomeOf(dm, idn) - limited.Excluded());
}

// mp54 built again from the income items.
void RebuildMp54(TdmZVRMain& dm) {
    // The set is closed and reopened before Fill54 fills it from the current income rows.
    // WriteZVR01 does this before it asks for the first IncomeLessLimitedParts.
    dm.mp54.Close();
    dm.mp54.Open();
    Fill54(dm, IncomeRows(dm));
}

// The savings figures of the persons: what the taxpayer and the spouse have
// and the calculation way chosen.
struct TSavings {
    Currency payer, spouse;
    std::string way;
    Currency d5, e5;
};

TSavings ReadSavings(TdmZVRMain& dm, const std::string& payer, const std::string& spouse) {
    TMemoryParsing& tc = dm.mpTestCalc;
    tc.First();
    // An empty spouse IDN means there is no spouse, and the savings are then zero without a lookup
    // under an empty key.
    return {GetSavingIncome(dm, payer), spouse.empty() ? Currency() : GetSavingIncome(dm, spouse),
            TrimmedField(tc, "CALC_TP"), FieldAmount(tc, "d5"), FieldAmount(tc, "e5")};
}

// What the dependants share of the savings limit.
Currency DependantsSavingsLimit(const TSavings& s) {
    // Takes off what the couple has used. With savings of 100000 and 50000 and neither way D nor
    // E, 120000 is left. In way D the spouse counts with d5 instead of the savings, so a d5 of
    // 20000 leaves 150000; way E does the same for the taxpayer with e5. A couple that uses up the
    // limit leaves 0, never a negative rest.
    const Currency limit = Units(SavingsDeductionLimit);
    if (s.way == "D")
        return ZeroFloor(limit - s.payer - s.d5);
    if (s.way == "E")
        return ZeroFloor(limit - s.spouse - s.e5);
    return ZeroFloor(limit - s.payer - s.spouse);
}

std::string Amount(Currency amount) { return FormatAmountPlain(amount); }

std::string SaveModeOfLogin() {
    // Several login modes share a letter, and a mode not listed here gives an empty field, so a
    // new login mode needs its own case to show up in the trailer.
    switch (LoginMode) {
    case LoginModeInternet:
    case LoginModeCitizenCard:
    case LoginModeFinancialCert:
    case LoginModeHealthCard:
        return "N";
    case LoginModeHousehold:
        return "D";
    case LoginMode2D:
        return "Y";
    default:
        return "";
    }
}

// The local last-write time of the running program as "yyyymmddhhnnss";
// empty when it cannot be read.
std::string ProgramFileTime() {
    // On Linux this link leads to the running executable, and stat follows it, so the time is that
    // of the program file and not of the link.
    struct stat info {};
    if (::stat("/proc/self/exe", &info) != 0)
        return "";
    std::tm local{};
    if (!::localtime_r(&info.st_mtime, &local))
        return "";
    char text[16];
    // The 14 digits and the closing zero fit into the 16 bytes; strftime returns 0 if they did
    // not, which gives the empty text.
    return std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local) ? text : "";
}

// A file that exists and may not be written.
bool IsReadOnlyFile(const std::string& path) {
    // A path that cannot be examined, such as a file that does not exist yet, does not count as
    // read-only, so a first save under a new name goes ahead.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // The mode bits are tested as well as access, because access grants root writing even where no
    // write bit is set.
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

} // namespace

// ---- the file ----

bool TdmZVRIO::SaveFile(const std::string& path, bool withPayment) {
    AppendActionLog("寫入105年度格式申報資料檔\"" + ShownPath(path) + "\"起始");
    if (IsReadOnlyFile(path)) {
        AppendActionLog("寫入資料失敗: 檔案\"" + ShownPath(path) + "\"無法寫入");
        return false;
    }
    try {
        // The plain records live in a private file in memory for this call only.
        TMemoryFile work;
        // All records are built in the memory file first and the target is written only
        // afterwards, so a writer that throws leaves an existing file at the path as it was. The
        // exception ends in the catch below as a log entry and a false result.
        WriteRecords(work.Path(), withPayment);
        const std::string bytes = ReadFileBytes(work.Path());
        if (NamesOpenDescriptor(path))
            WriteFileInPlace(path, bytes);
        else
            WriteFileAtomically(path, bytes);
    } catch (const std::exception& error) {
        AppendActionLog("寫入資料失敗: " + std::string(error.what()));
        return false;
    }
    AppendActionLog("寫入資料成功");
    return true;
}

void TdmZVRIO::WriteRecords(const std::string& work, bool withPayment) {
    using Writer = void (TdmZVRIO::*)();
    struct TStep {
        int type;
        Writer writer;
    };
    // The table sets the order of the records in the file. Type 1 has to stay first, because
    // WriteZVR01 resets the record counter and rebuilds mp54. A writer decides itself how many
    // records it writes; some write none when their data is blank.
    static constexpr TStep order[] = {
        {1, &TdmZVRIO::WriteZVR01},  {2, &TdmZVRIO::WriteZVR02},  {3, &TdmZVRIO::WriteZVR03},
        {4, &TdmZVRIO::WriteZVR04},  {5, &TdmZVRIO::WriteZVR05},  {6, &TdmZVRIO::WriteZVR06},
        {7, &TdmZVRIO::WriteZVR07},  {8, &TdmZVRIO::WriteZVR08},  {9, &TdmZVRIO::WriteZVR09},
        {10, &TdmZVRIO::WriteZVR10}, {11, &TdmZVRIO::WriteZVR11}, {12, &TdmZVRIO::WriteZVR12},
        {15, &TdmZVRIO::WriteZVR15}, {17, &TdmZVRIO::WriteZVR17}, {18, &TdmZVRIO::WriteZVR18},
        {20, &TdmZVRIO::WriteZVR20}, {21, &TdmZVRIO::WriteZVR21}, {22, &TdmZVRIO::WriteZVR22},
        {23, &TdmZVRIO::WriteZVR23}, {24, &TdmZVRIO::WriteZVR24}, {26, &TdmZVRIO::WriteZVR26},
        {27, &TdmZVRIO::WriteZVR27}, {28, &TdmZVRIO::WriteZVR28}, {29, &TdmZVRIO::WriteZVR29},
        {30, &TdmZVRIO::WriteZVR30}, {31, &TdmZVRIO::WriteZVR31}, {98, &TdmZVRIO::WriteZVR98},
    };
    static constexpr TStep payments[] = {{13, &TdmZVRIO::WriteZVR13}, {19, &TdmZVRIO::WriteZVR19}};
    fdmpMain.SetAutoRedirect(false);
    // No parser is attached to the file while records are being filled; WriteRecord attaches one
    // just for the moment of writing.
    fdmpMain.SetRecordParsing(nullptr);
    fdmpMain.OpenForWriteInPlace(work);
    try {
        WrittenRecordCount = 0;
        for (const TStep& step : order)
            (this->*step.writer)();
        if (withPayment)
            for (const TStep& step : payments)
                (this->*step.writer)();
        // The trailer has to come last, after the payment records too, because it carries the
        // number of records written before it.
        WriteZVR00();
    } catch (...) {
        // The unfinished file is dropped and the parser of type 1 attached again before the
        // exception goes on to SaveFile. The normal way out attaches the same parser, so fdmpMain
        // ends with it either way.
        fdmpMain.CancelFile();
        fdmpMain.SetRecordParsing(RecordParser(1));
        throw;
    }
    fdmpMain.CloseFile();
    fdmpMain.SetRecordParsing(RecordParser(1));
}

TRecordParsing& TdmZVRIO::NewRecord(int type) {
    TRecordParsing& record = *RecordParser(type);
    // Records of one type share a single parser. Without the clearing, a field that a writer fills
    // only in some cases would carry over the value of the record before, for example from one
    // dependant to the next. The returned reference is that shared parser, so a record must be
    // written before the next one of its type is begun.
    record.ClearFields();
    Put(record, "RecordID", record.GetRecordFormatName());
    return record;
}

void TdmZVRIO::WriteRecord(int type) {
    // The record is filled apart from the file and written once, whole.
    fdmpMain.SetRecordParsing(RecordParser(type));
    fdmpMain.Next();
    // Detaching the parser keeps the filling of the next record apart from the file. The counter
    // goes up here and nowhere else, so a writer that bypasses this method would make the count in
    // the trailer wrong.
    fdmpMain.SetRecordParsing(nullptr);
    ++WrittenRecordCount;
}

// ---- basic data, payment, persons ----

void TdmZVRIO::WriteZVR01() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& basic = dm.mpBasic;
    TRecordParsing& r = NewRecord(1);
    // Counting starts again here. Records written before this one would be missing from zvrCount,
    // which is why no writer may come before this one.
    WrittenRecordCount = 0;
    // Has to precede the two IncomeLessLimitedParts calls below, which read mp54.
    RebuildMp54(dm);
    basic.First();
    const std::string payer = TrimmedField(basic, "IDN");
    const std::string spouse = TrimmedField(basic, "SPOUS_IDN");
    r.FieldByName("YR").SetAsInteger(105);
    CopySame(r, basic,
             {"TAX_PAYER", "IDN", "BIRTH", "SPOUS", "SPOUS_IDN", "SPOUS_BIRTH", "HSN", "TOWN", "VILL", "LIN",
              "ADDR", "RENT", "COMU_HSN", "COMU_TOWN", "COMU_VILL", "COMU_LIN"});
    Put(r, "COMU", From(basic, "COMU_ADDR"));
    // The separators are written whether or not the parts are filled: 02, 12345678 and 9 give
    // "02-12345678#9", and three empty parts give "-#".
    Put(r, "TEL_D", From(basic, "TEL_D1") + "-" + From(basic, "TEL_D2") + "#" + From(basic, "TEL_D3"));
    CopySame(r, basic, {"TEL_N", "EMAIL"});
    Put(r, "PFN", From(dm.mpUploadData, "PFN"));
    CopySame(r, basic,
             {"PAYER_DISAB", "SPOUS_DISAB", "PAYER_DISAB_DNLD", "SPOUS_DISAB_DNLD", "FLG_LAW_SEPARATE",
              "FLG_YN_SEPARATE"});
    Put(r, "FLG_TPS_INCM_T", Amount(IncomeLessLimitedParts(dm, payer)));
    Put(r, "FLG_SPOUS_INCM_T", Amount(spouse.empty() ? Currency() : IncomeLessLimitedParts(dm, spouse)));
    CopyPairs(r, basic,
              {{"PAYER_PROC_AMT", "PAYER_PROC_AMT"},
               {"PAYER_PROC_DED", "PAYER_DEP_PROP"},
               {"SPOUS_PROC_AMT", "SPOUS_PROC_AMT"},
               {"SPOUS_PROC_DED", "SPOUS_DEP_PROP"}});
    const Currency payerSalary = IncomeOf(dm, payer, "1");
    // Without a spouse the amount is zero, and the deduction below is then zero too.
    const Currency spouseSalary = spouse.empty() ? Currency() : IncomeOf(dm, spouse, "1");
    Put(r, "PAYER_SALY_AMT", Amount(payerSalary));
    Put(r, "PAYER_SALY_DED", Amount(MinCurr(payerSalary, Units(SalaryDeductionLimit))));
    Put(r, "SPOUS_SALY_AMT", Amount(spouseSalary));
    Put(r, "SPOUS_SALY_DED", Amount(MinCurr(spouseSalary, Units(SalaryDeductionLimit))));
    const TSavings s = ReadSavings(dm, payer, spouse);
    Put(r, "PAYER_SAVING_AMT", Amount(s.payer));
    Put(r, "SPOUS_SAVING_AMT", Amount(s.spouse));
    const Currency limit = Units(SavingsDeductionLimit);
    // In ways D and E one partner's own savings are capped at the full limit, while the other's
    // deduction is taken unchanged from the calculation: d5 for the spouse in D, e5 for the
    // taxpayer in E. DependantsSavingsLimit takes off the same figures, so the branches here and
    // there have to change together.
    if (s.way == "D") {
        Put(r, "PAYER_SAVING_DED", Amount(MinCurr(s.payer, limit)));
        Put(r, "SPOUS_SAVING_DED", From(dm.mpTestCalc, "d5"));
    } else if (s.way == "E") {
        Put(r, "PAYER_SAVING_DED", From(dm.mpTestCalc, "e5"));
        Put(r, "SPOUS_SAVING_DED", Amount(MinCurr(s.spouse, limit)));
    } else {
        Put(r, "PAYER_SAVING_DED", Amount(MinCurr(s.payer, limit)));
        // The taxpayer draws on the limit first and the spouse gets the rest: savings of 200000
        // and 100000 give deductions of 200000 and 70000, and nothing is left for the dependants.
        Put(r, "SPOUS_SAVING_DED", Amount(MinCurr(s.spouse, ZeroFloor(limit - s.payer))));
    }
    CopySame(r, basic, {"PAYER_PROC_INCM", "SPOUS_PROC_INCM", "PAYER_DL_CERTTP", "SPOUS_DL_CERTTP"});
    WriteRecord(1);
}

void TdmZVRIO::WriteZVR02() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& upload = dm.mpUploadData;
    TRecordParsing& r = NewRecord(2);
    upload.First();
    const std::string state = TrimmedField(upload, "STUS");
    const std::string instant = TrimmedField(upload, "INSTANT");
    // State "I" is replaced in the record by the value of INSTANT; the other states are written as
    // they stand. The tests below still use the state of the set, not the one written.
    Put(r, "STUS", state == "I" ? From(upload, "INSTANT") : From(upload, "STUS"));
    CopySame(r, upload,
             {"AMT", "CERT_LOTTERY", "PAYBACK_IDN", "PAYBACK_BANK_TP", "PAYBACK_ACCT_TP", "PAYBACK_BANK",
              "PAYBACK_ACCT_NO"});
    const std::string idn = TrimmedField(upload, "IDN");
    // The login mode is asked first, so under LoginMode2D the account fields are taken from the
    // upload data even when the state is "5", and the card branch is not reached.
    if (LoginMode == LoginMode2D || state == "2" || state == "4") {
        Put(r, "NM", GetPersonName(dm, idn));
        CopySame(r, upload, {"IDN", "BANK_TP", "BANK", "ACCT_NO"});
        if (TrimmedField(upload, "BANK_TP") == "P")
            CopySame(r, upload, {"ACCT_TP"});
    } else if (state == "5") {
        Put(r, "NM", GetPersonName(dm, idn));
        CopySame(r, upload, {"IDN"});
        Put(r, "BANK", From(dm.mpCreditCard, "AUTHORIZE"));
        const std::string card = From(dm.mpCreditCard, "CARD_NO");
        // The first two bytes of the card number are left off: "AB1234" becomes "1234". The size
        // test gives an empty field for a number of two bytes or fewer.
        Put(r, "ACCT_NO", card.size() > 2 ? card.substr(2) : "");
    } else if (state == "6") {
        CopySame(r, upload, {"BANK_TP"});
    } else if (state == "I" && instant == "7") {
        dm.mpBasic.First();
        const std::string payer = TrimmedField(dm.mpBasic, "IDN");
        Put(r, "NM", GetPersonName(dm, payer));
        Put(r, "IDN", payer);
    }
    // With no row in mpPayDiff these fields keep the cleared values from NewRecord.
    if (dm.mpPayDiff.GetRecordCount() > 0)
        CopySame(r, dm.mpPayDiff, {"TxnNo", "LastStan", "PayedAmt", "DiffAmt", "FlgChgPayStus"});
    CopySame(r, upload, {"DL_BANK_TP", "DL_BANK", "DL_ACCT_NO", "DL_ACCT_TP", "REF_B_30_MK", "REF_STUS"});
    // The PAYBACK fields were already copied above, so this has to stay behind that copy to empty
    // them again. A REF_STUS of "3" is enough by itself, whatever the state.
    const bool noRefund = state == "2" || state == "3" || state == "4" || (state == "I" && instant == "7") ||
                          TrimmedField(upload, "REF_STUS") == "3";
    if (noRefund)
        for (const char* field :
             {"PAYBACK_IDN", "PAYBACK_BANK_TP", "PAYBACK_ACCT_TP", "PAYBACK_BANK", "PAYBACK_ACCT_NO"})
            Put(r, field, "");
    WriteRecord(2);
}

void TdmZVRIO::WriteZVR03() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& depnt = dm.mpDepnt;
    dm.mpBasic.First();
    const TSavings s = ReadSavings(dm, TrimmedField(dm.mpBasic, "IDN"), TrimmedField(dm.mpBasic, "SPOUS_IDN"));
    // What the couple left of the limit is handed down in the order of the dependants. With 120000
    // left and savings of 80000, 70000 and 10000, the deductions are 80000, 40000 and 0, so
    // another order of mpDepnt gives other figures per person.
    Currency limit = DependantsSavingsLimit(s);
    ForEachRecord(depnt, [&] {
        TRecordParsing& r = NewRecord(3);
        const std::string idn = TrimmedField(depnt, "IDN");
        CopySame(r, depnt, {"NM", "IDN", "TITLE", "YR", "SCHL", "RESD", "EXEMP"});
        const std::string disability = TrimmedField(depnt, "DEP_DISAB");
        // A blank value is written as "N", so the field is never left empty.
        Put(r, "DEP_DISAB", disability.empty() ? "N" : From(depnt, "DEP_DISAB"));
        CopyPairs(r, depnt,
                  {{"DEP_EDU", "DEP_EDU"},
                   {"PROC_AMT", "PROP_AMT"},
                   {"PROC_DED", "DEP_PROP"},
                   {"PROC_INCM", "PROC_INCM"},
                   {"DL_CERTTP", "DL_CERTTP"}});
        Put(r, "DISAB_DOWNLOAD", " ");
        Put(r, "EDU_DOWNLOAD", " ");
        const Currency salary = IncomeOf(dm, idn, "1");
        Put(r, "SALY_AMT", Amount(salary));
        Put(r, "SALY_DED", Amount(MinCurr(salary, Units(SalaryDeductionLimit))));
        const Currency savings = GetSavingIncome(dm, idn);
        Put(r, "SAVING_AMT", Amount(savings));
        Put(r, "SAVING_DED", Amount(MinCurr(savings, limit)));
        // The whole savings are taken off, not just the part deducted; the floor turns an
        // overdrawn rest into 0, so later dependants get no negative deduction.
        limit = ZeroFloor(limit - savings);
        WriteRecord(3);
    });
}

void TdmZVRIO::WriteZVR20() {
    TdmZVRMain& dm = main_;
    TMemoryParsing& basic = dm.mpBasic;
    basic.First();
    auto write = [this](const std::string& idn, const std::string& code) {
        TRecordParsing& r = NewRecord(20);
        Put(r, "IDN", idn);
        Put(r, "NMCODE", code);
        WriteRecord(20);
    };
    // The taxpayer's record is written even with an empty code, while the spouse and the
    // dependants get one only when their code is filled.
    write(From(basic, "IDN"), From(basic, "NMCODE"));
    if (!TrimmedField(basic, "SPOUSCODE").empty())
        write(From(basic, "SPOUS_IDN"), From(basic, "SPOUSCODE"));
    ForEachRecord(dm.mpDepnt, [&] {
        if (!TrimmedField(dm.mpDepnt, "NMCODE").empty())
            write(From(dm.mpDepnt, "IDN"), From(dm.mpDepnt, "NMCODE"));
    });
}

void TdmZVRIO::WriteZVR21() {
    TMemoryParsing& basic = main_.mpBasic;
    basic.First();
    // Both records are written every time, also with an empty code; ADDRNAME tells which of the
    // two addresses the code belongs to.
    for (auto [name, field] : {std::pair{"ADDR", "ADDRCODE"}, std::pair{"COMU", "COMU_ADDRCODE"}}) {
        TRecordParsing& r = NewRecord(21);
        Put(r, "ADDRNAME", name);
        Put(r, "ADDRCODE", From(basic, field));
        WriteRecord(21);
    }
}

// ---- what only the upload copy carries ----

void TdmZVRIO::WriteZVR13() {
    TMemoryParsing& card = main_.mpCreditCard;
    // Returning before NewRecord and WriteRecord leaves no record in the file and the counter
    // unchanged, so zvrCount stays right without a card payment.
    if (TrimmedField(card, "AUTHORIZE").empty())
        return;
    TRecordParsing& r = NewRecord(13);
    CopySame(r, card, {"IDN", "CARD_NO", "VALID_DATE", "TAX_NO", "AMOUNT", "AUTHORIZE", "AUTH_DATE"});
    // One field is joined from three, in the order city, town, office; the set holds them
    // separately.
    Put(r, "CITY_CODE", From(card, "CityID") + From(card, "TownID") + From(card, "OrgID"));
    WriteRecord(13);
}

void TdmZVRIO::WriteZVR19() {
    TMemoryParsing& chip = main_.mpFCard;
    // An empty TxnNo means no record of this type, even if other fields of the set are filled.
    if (TrimmedField(chip, "TxnNo").empty())
        return;
    TRecordParsing& r = NewRecord(19);
    CopySame(r, chip,
             {"TxnNo", "PaymentType", "LastStan", "TaxMonth", "CityID", "OrgID", "TownID", "IdnBan",
              "PayedAmount", "TxnAmount", "RCode", "PaymentDeadline", "VER"});
    WriteRecord(19);
}

// ---- survey and trailer ----

void TdmZVRIO::WriteZVR98() {
    TMemoryParsing& survey = main_.mpSurvey;
    if (TrimmedField(survey, "LEVEL").empty())
        return;
    TRecordParsing& r = NewRecord(98);
    CopySame(r, survey, {"LEVEL", "OPINION", "SOURCE", "DL_CERTTP"});
    WriteRecord(98);
}

void TdmZVRIO::WriteZVR00() {
    const TVersionControl& version = main_.verMain;
    TRecordParsing& r = NewRecord(0);
    Put(r, "FILE_YR", "2017");
    Put(r, "FILE_TP", std::string(1, ReturnFileType));
    Put(r, "FILE_PrivateBuild", BoolToYN(version.HasFileFlag(3)));
    Put(r, "FILE_DebugBuild", BoolToYN(version.HasFileFlag(0)));
    Put(r, "FILE_PreRelease", BoolToYN(version.HasFileFlag(2)));
    Put(r, "FILE_SpecialBuild", BoolToYN(version.HasFileFlag(1)));
    char text[32];
    std::snprintf(text, sizeof text, "%.03d.%.03d.%.03d.%.03d", version.GetVersionPart(0),
                  version.GetVersionPart(1), version.GetVersionPart(2), version.GetVersionPart(3));
    Put(r, "FILE_VERSION", text);
    Put(r, "FILE_CRT_DATE", ProgramFileTime());
    // What the tax server expects of every system.
    Put(r, "OS_TP", "W");
    Put(r, "OS_VERSION", GetOSVersionText(0).substr(0, OSVersionSize));
    Put(r, "OS_CSD_VER", "");
    Put(r, "saveMode", SaveModeOfLogin());
    // The one added is this trailer, which WriteRecord counts only after the field is filled: 40
    // records before it give "41".
    Put(r, "zvrCount", std::to_string(WrittenRecordCount + 1));
    Put(r, "flgRpt", AttachDocFlag);
    Put(r, "flgDload", std::to_string(DownloadIncomeCount));
    Put(r, "flgDelay", "0");
    // Anything but "Y", a blank STD_TP included, is written as "0".
    Put(r, "PayType", TrimmedField(main_.mpDeductTotal, "STD_TP") == "Y" ? "1" : "0");
    Put(r, "STOCK_MK1", "1");
    WriteRecord(0);
}
