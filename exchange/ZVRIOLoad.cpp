/*
 * Turns the records of a return file into rows of the data module. LoadFile goes by the file's
 * year: 87 takes the family reply route, 105 goes to LoadReturnFile, and other years are refused.
 * LoadReturnFile lets the records be checked, backs up and empties the return, then hands each
 * record to the reader that kReaders gives for its type. If a step throws after that,
 * TReturnBackup puts the old return back. Readers share the data module, so order matters: types 7
 * and 9 look for income rows left by type 4, and type 20 for persons left by types 1 and 3.
 */
#include "exchange/ZVRIOLoad.h"
#include "exchange/ZVRIOReadFields.h"

#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/TextEncodings.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/ParsingFiles.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcDriver.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/CalcSums.h"
#include "returndata/ZVRDataModule.h"

#include <initializer_list>
#include <optional>

using namespace zvrio_read;

namespace {

const char* const FormatErrorText = "讀取資料失敗：檔案格式有誤!!";

constexpr size_t PhoneNumberLimit = 50;
constexpr size_t PhoneExtensionLimit = 20;
constexpr int64_t DisabilityDeductionPerPerson = 128000;
constexpr size_t SecuritiesNameSize = 60;

// ---- the record readers ----

struct TLoad {
    // These are references only, so a TLoad must not outlive the record it was built for. The
    // entry functions make a new one for each call.
    TdmZVRIO& io;
    TdmZVRMain& dm;
    const TRecordParsing& record;
};

// The count is a global and not a field of a record set, which is why TReturnBackup saves it
// separately.
void ReadZVR00(TLoad& l) { DownloadIncomeCount = TextToIntDef0(Field(l.record, "flgDload")); }

void ReadZVR01(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& basic = l.dm.mpBasic;
    // Replaces the year that LoadReturnFile has set with the record's own. The test for 105 at the
    // end of this reader uses this value.
    l.io.FileYear = TextToIntDef0(Trimmed(r, "YR"));
    {
        TRecordEdit edit(basic);
        // The listed names are held back from the same-name copy. Some are written below in
        // another form or to another field, such as COMU to COMU_ADDR; the salary and saving
        // figures are not taken over here.
        CopySameNamed(r, basic,
                      {"YR",
                       "BIRTH",
                       "SPOUS_BIRTH",
                       "LIN",
                       "COMU_LIN",
                       "COMU",
                       "TEL_D",
                       "TEL_N",
                       "PFN",
                       "PAYER_PROC_DED",
                       "SPOUS_PROC_DED",
                       "FLG_TPS_INCM_T",
                       "FLG_SPOUS_INCM_T",
                       "PAYER_SALY_AMT",
                       "PAYER_SALY_DED",
                       "PAYER_SAVING_AMT",
                       "PAYER_SAVING_DED",
                       "SPOUS_SALY_AMT",
                       "SPOUS_SALY_DED",
                       "SPOUS_SAVING_AMT",
                       "SPOUS_SAVING_DED"});
        PutInteger(basic, "BIRTH", r, "BIRTH");
        PutInteger(basic, "SPOUS_BIRTH", r, "SPOUS_BIRTH");
        PutInteger(basic, "LIN", r, "LIN");
        // A zero of one to three digits means no value: "00" is stored as blank, while "012" goes
        // on to PutInteger.
        std::string comuLin = Trimmed(r, "COMU_LIN");
        if (comuLin.empty() || comuLin == "0" || comuLin == "00" || comuLin == "000")
            Put(basic, "COMU_LIN", "");
        else
            PutInteger(basic, "COMU_LIN", r, "COMU_LIN");
        Put(basic, "COMU_ADDR", Field(r, "COMU"));
        PutTelephones(basic, Field(r, "TEL_D"), Field(r, "TEL_N"));
        Put(basic, "PAYER_DEP_PROP", Field(r, "PAYER_PROC_DED"));
        // The spouse's name and birth year stay also without the ID: a return
        // saved while the basic data were half entered opens as it was saved
        // (the page check asks for all three before the return goes further).
        Put(basic, "SPOUS_DEP_PROP", Field(r, "SPOUS_PROC_DED"));
        edit.Post();
    }
    if (l.io.FileYear == 105) {
        TRecordEdit upload(l.dm.mpUploadData, false);
        Put(l.dm.mpUploadData, "PFN", Field(r, "PFN"));
        upload.Post();
    }
}

void ReadZVR02(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& upload = l.dm.mpUploadData;
    TRecordEdit edit(upload);
    CopySameNamed(r, upload, {"NM", "TxnNo", "LastStan", "PayedAmt", "DiffAmt", "FlgChgPayStus", "STUS"});
    const std::string state = Trimmed(r, "STUS");
    // "1" is the chip card's instant debit of an internet return, but the
    // general payment of a barcode return, which keeps it.
    const bool generalPayment2D = state == "1" && LoginMode == LoginMode2D;
    // Outside LoginMode2D a "1" is stored as STUS "I" with INSTANT "1"; a "7" becomes "I" with
    // INSTANT "7" in any login mode. A "6" marked "Y" becomes "5" with no bank type, and other
    // states are stored as they came.
    if ((state == "1" && !generalPayment2D) || state == "7") {
        Put(upload, "STUS", "I");
        Put(upload, "INSTANT", state);
    } else if (state == "6" && Trimmed(r, "FlgChgPayStus") == "Y") {
        Put(upload, "STUS", "5");
        Put(upload, "BANK_TP", "");
    } else {
        Put(upload, "STUS", Field(r, "STUS"));
    }
    edit.Post();
}

void ReadZVR03(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& depnt = l.dm.mpDepnt;
    TAppendedRecord added(depnt);
    // PROC_DED and PROC_AMT are held back because the set knows them as DEP_PROP and PROP_AMT. The
    // salary and saving figures are not copied; LoadReturnFile recalculates the return after the
    // last record.
    CopySameNamed(r, depnt,
                  {"YR", "PROC_DED", "PROC_AMT", "DISAB_DOWNLOAD", "EDU_DOWNLOAD", "SALY_AMT", "SALY_DED",
                   "SAVING_AMT", "SAVING_DED"});
    PutInteger(depnt, "YR", r, "YR");
    Put(depnt, "DEP_PROP", Field(r, "PROC_DED"));
    Put(depnt, "PROP_AMT", Field(r, "PROC_AMT"));
    Put(depnt, "NOML", "");
    added.Post();
}

// The income kind of a file's codes: KIND (and ID) of the code tables.
struct TIncomeKind {
    // code1 stays blank for a kind found in mpCodeIncom0, as only mpCodeIncom1 supplies an ID.
    std::string code0, code1;
};

// All four codes must match in one row. mpCodeIncom0 is asked first, so codes present in both
// tables give a kind with a blank code1. The result is empty when neither table has them.
std::optional<TIncomeKind> FindIncomeKind(TdmZVRMain& dm, const std::vector<std::string>& codes) {
    const std::vector<std::string> keys = {"INCM_CN", "INCM_FMT", "INCM_NO", "INCM_SC"};
    if (dm.mpCodeIncom0.Locate(keys, codes, true))
        return TIncomeKind{FieldText(dm.mpCodeIncom0, "KIND"), ""};
    if (dm.mpCodeIncom1.Locate(keys, codes, true))
        return TIncomeKind{FieldText(dm.mpCodeIncom1, "KIND"), TrimmedField(dm.mpCodeIncom1, "ID")};
    return std::nullopt;
}

// A rental item's name without its key, and the key.
void SplitRentKey(std::string& losn, int& key) {
    // The view looks into losn itself, so the key has to be read before losn is shortened.
    std::string_view name(losn);
    if (name.size() >= RentKeyDigits && IsDigits(name.substr(name.size() - RentKeyDigits))) {
        key = TextToIntDef0(name.substr(name.size() - RentKeyDigits));
        losn.resize(name.size() - RentKeyDigits);
        return;
    }
    // A full-width digit takes two bytes in code page 950, so the same number of digits fills
    // twice the length.
    constexpr size_t wide = 2 * RentKeyDigits;
    if (name.size() >= wide) {
        // The default of -1 marks a tail that is not a number, which keeps 0 usable as a key.
        int value = FullWidthDigitsToInt(name.substr(name.size() - wide), -1);
        if (value >= 0) {
            key = value;
            losn.resize(name.size() - wide);
            return;
        }
    }
    // Without a key at its end the name stays whole, and the marker value shows that no number was
    // found.
    key = UnknownRentKey;
}

// An income item; `imported` by the rules of a family member's file: the
// next sequence number of the return, the key always cut from a rental
// name, ACC_CASE_MK left out.
void ReadIncomeItem(TLoad& l, bool imported) {
    const TRecordParsing& r = l.record;
    TdmZVRMain& dm = l.dm;
    std::string incomeClass = Trimmed(r, "INCM_CN"), format = Trimmed(r, "INCM_FMT"),
                number = Trimmed(r, "INCM_NO");
    // Must run before the lookup, which uses the three codes as this call leaves them.
    MapIncomeCode(dm, incomeClass, format, number);
    const std::string trust = Trimmed(r, "INCM_SC");
    // The number is drawn before the lookup, so an imported item that is skipped below still uses
    // one up: with LastIncomSeqno at 12 it takes 13, and the next item gets 14.
    const int seqno = imported ? ++LastIncomSeqno : 0;
    std::optional<TIncomeKind> kind = FindIncomeKind(dm, {incomeClass, format, number, trust});
    if (!kind) {
        AppendActionLog("讀取ZVR04資料: 所得代號不在代碼表中, 略過此筆所得 (" + incomeClass + "," + format +
                        "," + number + "," + trust + ")");
        return;
    }
    TMemoryParsing& incom = dm.mpIncom;
    std::string losn = Field(r, "LOSN");
    // Kind 5 with ID 2 is a rental. ReadZVR09 searches for the same pair, so the two places must
    // change together.
    const bool rental = kind->code0 == "5" && kind->code1 == "2";
    int rentKey = 0;
    if (rental && imported)
        CutRentKey(losn, rentKey);
    else if (rental)
        SplitRentKey(losn, rentKey);
    // RANK is the first sort key that SortAndRewindReturn sets for the income items.
    const std::string rank = GetPersonRank(dm, Trimmed(r, "IDN"));
    TAppendedRecord added(incom);
    CopySameNamed(r, incom, {"LOSN", "SEQNO", "COL1", "COL2", "COL3", "COL4", "COL5", "COL6", "COL7"});
    if (imported)
        Put(incom, "ACC_CASE_MK", "");
    Put(incom, "INCM_CODE0", kind->code0);
    Put(incom, "INCM_CODE1", kind->code1);
    Put(incom, "LOSN", losn);
    // Together with the shortened LOSN this number identifies the rental, and ReadZVR09 finds the
    // row by both.
    if (rental)
        incom.FieldByName("RENT_DED_ID").SetAsInteger(rentKey);
    Put(incom, "RANK", rank);
    if (imported)
        incom.FieldByName("Seqno").SetAsInteger(seqno);
    else
        Put(incom, "Seqno", Field(r, "SEQNO"));
    // Every item starts unmarked. ReadZVR07 sets the mark to "1" when a house sale names this
    // item, which works only if the income record came first.
    Put(incom, "RebuyChk", "0");
    static constexpr std::pair<const char*, const char*> expenses[] = {
        {"COL1", "DEPR"},      {"COL2", "REPAIR"},    {"COL3", "LANO_TAX"}, {"COL4", "HOUSE_TAX"},
        {"COL5", "INSTEREST"}, {"COL6", "INSURANCE"}, {"COL7", "OTHER"},
    };
    // The file has neutral column names for the expenses, so COL1 lands in DEPR and COL7 in OTHER.
    // For a rental, ReadZVR09 may later overwrite all seven.
    for (auto [from, to] : expenses)
        Put(incom, to, Field(r, from));
    added.Post();
}

void ReadZVR04(TLoad& l) { ReadIncomeItem(l, false); }

void ReadZVR05(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& deduct = l.dm.mpDeduct;
    const int kind = TextToIntDef0(Trimmed(r, "DED_TP"));
    TAppendedRecord added(deduct);
    CopySameNamed(r, deduct, {"LAND_ADD", "LAND_NO", "LAND_HSN", "LAND_TOWN", "LAND_VILL", "FLG_NOTPROVE"});
    // The three location parts are blanked for every kind, and only kind 7 fills them again below.
    Put(deduct, "LAND_HSN", "");
    Put(deduct, "LAND_TOWN", "");
    Put(deduct, "LAND_VILL", "");
    const std::string address = Field(r, "LAND_ADD");
    if (kind == 14 || kind == 15 || kind == 16) {
        // For these kinds LAND_ADD holds two values in a row: "12345678ABC" gives RECER_BAN
        // "12345678" and RECER_NM "ABC". Eight X in front mean that there is no number, and a
        // blank is stored.
        std::string ban = address.substr(0, 8);
        Put(deduct, "RECER_BAN", ban == "XXXXXXXX" ? std::string() : ban);
        // The length test is needed because substr(8) throws on a text shorter than eight bytes.
        // The name is limited to 52 bytes.
        Put(deduct, "RECER_NM", address.size() > 8 ? Cp950Left(std::string_view(address).substr(8), 52) : "");
    } else {
        Put(deduct, "LAND_ADD", address);
    }
    const std::string landNo = Field(r, "LAND_NO");
    // For kind 6 the eighth character is a value of its own: "12345678" gives LAND_NO "1234567"
    // and LAND_REG "8". With seven or fewer, LAND_REG is blank.
    if (kind == 6) {
        Put(deduct, "LAND_NO", Cp950Left(landNo, 7));
        Put(deduct, "LAND_REG", landNo.size() > 7 ? landNo.substr(7, 1) : "");
    } else if (kind == 7) {
        Put(deduct, "LAND_HSN", Field(r, "LAND_HSN"));
        Put(deduct, "LAND_TOWN", Field(r, "LAND_TOWN"));
        Put(deduct, "LAND_VILL", Field(r, "LAND_VILL"));
        Put(deduct, "LAND_NO", landNo);
    } else if (kind == 4 || kind == 5) {
        Put(deduct, "LAND_NO", "");
        Put(deduct, "LAND_REG", "");
    } else {
        Put(deduct, "LAND_NO", landNo);
        Put(deduct, "LAND_REG", "");
    }
    const std::string notProve = Trimmed(r, "FLG_NOTPROVE");
    // A missing flag is stored as "N", so the field is not left blank.
    Put(deduct, "FLG_NOTPROVE", notProve.empty() ? "N" : notProve);
    added.Post();
}

void ReadZVR06(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& invest = l.dm.mpInvest;
    TAppendedRecord added(invest);
    CopySameNamed(r, invest, {"NM", "DED_ORDER", "GET_DATE", "NEW_INVEST"});
    // Only the first three characters are kept, so "1050312" becomes "105". A shorter or empty
    // text passes unchanged.
    Put(invest, "GET_DATE", Field(r, "GET_DATE").substr(0, 3));
    // Anything but "K", a blank included, becomes "N".
    Put(invest, "NEW_INVEST", Trimmed(r, "NEW_INVEST") == "K" ? "K" : "N");
    added.Post();
}

void ReadZVR07(TLoad& l) {
    const TRecordParsing& r = l.record;
    TdmZVRMain& dm = l.dm;
    const std::string seqno = Trimmed(r, "INCOMSEQNO");
    {
        // The sale gets its row whatever its year. The year decides only whether the sums and the
        // income item below are touched.
        TAppendedRecord added(dm.mpRehouse);
        CopySameNamed(r, dm.mpRehouse, {"INCOMSEQNO"});
        Put(dm.mpRehouse, "ImcomSeqno", seqno);
        added.Post();
    }
    // The sums have one group of columns per sale year: a sale of 104 puts AMT into AMT_lastYR,
    // one of 103 into AMT_last2YR, and one of 105 into AMT itself. For other years suffix is null
    // and the sums stay as they are.
    const std::string year = Field(r, "SALE_YR").substr(0, 3);
    const char* suffix = year == "105"   ? ""
                         : year == "104" ? "_lastYR"
                         : year == "103" ? "_last2YR"
                                         : nullptr;
    if (suffix) {
        TRecordEdit sum(dm.mpRehouseSum, false);
        for (const char* name : {"PRE_HOUSE_AMT", "PRE_AMT", "AMT"})
            Put(dm.mpRehouseSum, std::string(name) + suffix, Field(r, name));
        sum.Post();
    }
    // Number 0 names an income item only for a sale of this year: an earlier
    // year's sale carries 0 for no item, and an item read from another
    // program's file may be numbered 0.
    const int incomeSeqno = TextToIntDef0(seqno);
    // The number is searched in its plain form, so "007" finds item 7.
    if (!seqno.empty() && (incomeSeqno != 0 || year == "105") &&
        dm.mpIncom.Locate({"Seqno"}, {std::to_string(incomeSeqno)}, true)) {
        TRecordEdit edit(dm.mpIncom, false);
        Put(dm.mpIncom, "RebuyChk", "1");
        edit.Post();
    }
}

void ReadZVR08(TLoad& l) {
    TMemoryParsing& mainland = l.dm.mpMainland;
    TRecordEdit edit(mainland);
    // The item letter joins both names: ITEM_A goes to Mainland_A and ITEM_A_Calc to
    // Mainland_A_Calc.
    for (const char* item : {"A", "B", "C", "D", "E", "F", "A_Calc", "E_Calc"})
        Put(mainland, std::string("Mainland_") + item, Field(l.record, std::string("ITEM_") + item));
    edit.Post();
}

void ReadZVR09(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& incom = l.dm.mpIncom;
    const std::string key = Field(r, "LOSN");
    // A shorter key cannot hold the number. Without this test the unsigned subtraction would wrap
    // round and the second substr would throw.
    if (key.size() < RentKeyDigits)
        return;
    const std::string name = key.substr(0, key.size() - RentKeyDigits);
    const std::string ordinal = key.substr(key.size() - RentKeyDigits);
    // The row must have been read already, with its name and number split by ReadIncomeItem. If
    // none matches, the record is passed over and the expenses taken from COL1 to COL7 stay.
    if (!incom.Locate({"LOSN", "RENT_DED_ID", "INCM_CODE0", "INCM_CODE1"}, {name, ordinal, "5", "2"}, true))
        return;
    TRecordEdit edit(incom, false);
    for (const char* field : {"DEPR", "REPAIR", "LANO_TAX", "HOUSE_TAX", "INSTEREST", "INSURANCE", "OTHER"})
        Put(incom, field, Field(r, field));
    edit.Post();
}

// Stores nothing and only shows a hint. Type "5" compares the ID with the basic data, so the type
// 1 record has to be read before it for payer and spouse to be recognised.
void ReadZVR14(TLoad& l) {
    const std::string kind = Trimmed(l.record, "type");
    if (kind == "1") {
        ShowMsgInfo("Hint_Startup_status");
    } else if (kind == "5") {
        TMemoryParsing& basic = l.dm.mpBasic;
        basic.First();
        const std::string idn = Trimmed(l.record, "IDN");
        // The empty test keeps a blank ID from matching a blank SPOUS_IDN. Such an ID gets the
        // dependant hint, as does one that fits neither person.
        if (!idn.empty() && idn == TrimmedField(basic, "IDN"))
            ShowMsgInfo("Hint_Startup_status_Payer");
        else if (!idn.empty() && idn == TrimmedField(basic, "SPOUS_IDN"))
            ShowMsgInfo("Hint_Startup_status_Spous");
        else
            ShowMsgInfo("Hint_Startup_status_Depnt");
    }
}

void ReadZVR15(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& total = l.dm.mpDeductTotal;
    TRecordEdit edit(total);
    static constexpr std::pair<const char*, const char*> amounts[] = {
        {"GENE_DED", "COMMON"}, {"SLRY_DED", "INCOM"}, {"PROP_DED", "PROP"},       {"SAVING_DED", "SAVING"},
        {"DISAB_DED", "DISAB"}, {"EDU_DED", "EDU"},    {"CHILD_DED", "CHILD_DED"},
    };
    for (auto [from, to] : amounts)
        Put(total, to, Field(r, from));
    Currency disability = Currency::FromText(Trimmed(r, "DISAB_DED")).value_or(Currency());
    // The file gives the amount and not the number of persons, so the number is worked out: 256000
    // divided by 128000 gives 2. An amount that cannot be read counts as zero and gives 0.
    total.FieldByName("DISAB_NO")
        .SetAsInteger(static_cast<int32_t>(disability.Units() / DisabilityDeductionPerPerson));
    edit.Post();
}

void ReadZVR17(TLoad& l) {
    TMemoryParsing& total = l.dm.mpBasicImcomTot;
    TRecordEdit edit(total);
    Put(total, "BASE_OVERSEA_PAIED", Field(l.record, "BASE_OVERSEA_PAIED"));
    edit.Post();
}

void ReadZVR18(TLoad& l) {
    const TRecordParsing& r = l.record;
    TdmZVRMain& dm = l.dm;
    TMemoryParsing& items = dm.mpBasicImcom;
    const std::vector<std::string> keys = {"INCM_CN", "INCM_FMT", "INCM_NO"};
    const std::vector<std::string> codes = {Trimmed(r, "INCM_CN"), Trimmed(r, "INCM_FMT"),
                                            Trimmed(r, "INCM_NO")};
    // Unlike ReadIncomeItem, this reader keeps an item whose codes are in neither table. Both
    // codes then stay blank.
    std::string code0, code1;
    if (dm.mpCodeBasicIncom0.Locate(keys, codes, true)) {
        code0 = FieldText(dm.mpCodeBasicIncom0, "KIND");
    } else if (dm.mpCodeBasicIncom1.Locate(keys, codes, true)) {
        code0 = FieldText(dm.mpCodeBasicIncom1, "KIND");
        code1 = TrimmedField(dm.mpCodeBasicIncom1, "ID");
    }
    TAppendedRecord added(items);
    CopySameNamed(r, items, {"INCM_SUB", "INCOMSEQNO", "MEMO"});
    Put(items, "INCM_CODE0", code0);
    Put(items, "INCM_CODE1", code1);
    Put(items, "INCM_CODE2", Field(r, "INCM_SUB"));
    std::string memo = Field(r, "MEMO");
    // Kind 6 with ID 7 needs a value in MEMO, so a blank one is stored as "0". Other kinds keep
    // their text, blank or not.
    if (code0 == "6" && code1 == "7" && TrimBlanks(memo).empty())
        memo = "0";
    Put(items, "MEMO", memo);
    // Only kind 4 refers to an income item; the others get "0" whatever the file says.
    Put(items, "ImcomSeqno", code0 == "4" ? Trimmed(r, "INCOMSEQNO") : "0");
    added.Post();
}

void ReadZVR20(TLoad& l) {
    const std::string idn = Trimmed(l.record, "IDN");
    // Without this exit a blank ID would match a return with no spouse and write to SPOUSCODE.
    if (idn.empty())
        return;
    const std::string code = Field(l.record, "NMCODE");
    TMemoryParsing& basic = l.dm.mpBasic;
    basic.First();
    // The payer is tried first, then the spouse, then the dependants. An ID that belongs to none
    // of them is dropped without a log line.
    const char* field = idn == TrimmedField(basic, "IDN")         ? "NMCODE"
                        : idn == TrimmedField(basic, "SPOUS_IDN") ? "SPOUSCODE"
                                                                  : nullptr;
    if (field) {
        TRecordEdit edit(basic);
        Put(basic, field, code);
        edit.Post();
        return;
    }
    TMemoryParsing& depnt = l.dm.mpDepnt;
    if (!depnt.Locate({"IDN"}, {idn}, true))
        return;
    TRecordEdit edit(depnt, false);
    Put(depnt, "NMCODE", code);
    edit.Post();
}

void ReadZVR21(TLoad& l) {
    const std::string name = Trimmed(l.record, "ADDRNAME");
    // The record names its address, and that picks the column: "ADDR" goes to ADDRCODE and "COMU"
    // to COMU_ADDRCODE.
    const char* field = name == "ADDR" ? "ADDRCODE" : name == "COMU" ? "COMU_ADDRCODE" : nullptr;
    if (!field) {
        AppendActionLog("讀取ZVR21資料: 地址名稱不明, 略過此筆地址編碼 (" + Cp950ToUtf8(name) + ")");
        return;
    }
    TMemoryParsing& basic = l.dm.mpBasic;
    TRecordEdit edit(basic);
    Put(basic, field, Field(l.record, "ADDRCODE"));
    edit.Post();
}

void ReadZVR23(TLoad& l) {
    const TRecordParsing& r = l.record;
    TMemoryParsing& items = l.dm.mpSecuIncm;
    TAppendedRecord added(items);
    CopySameNamed(r, items);
    Put(items, "INCM_CODE0", Field(r, "SCTS_INCM_DSTG"));
    Put(items, "INCM_CODE1", Field(r, "SCTS_INCM_TP"));
    Put(items, "INCM_CODE2", Field(r, "SCTS_INCM_D"));
    Put(items, "LOSN", Cp950Left(Field(r, "SCTS_NM"), SecuritiesNameSize));
    Put(items, "STOCK_NUM", Field(r, "SCTS_NUM"));
    Put(items, "RVNU_AMT", Field(r, "RVNU_TOT"));
    Put(items, "COST", Field(r, "ESSTL_EXP"));
    Currency income = Currency::FromText(Trimmed(r, "INCM_TOT")).value_or(Currency());
    Currency loss = Currency::FromText(Trimmed(r, "INCM_LOSS_AMT")).value_or(Currency());
    // Profit and loss come in two fields and are stored as one signed amount: INCM_TOT 0 with
    // INCM_LOSS_AMT 5000 gives -5000. A positive profit wins, and the loss is then ignored.
    items.FieldByName("INCM_AMT").SetAsCurrency(income > Currency() ? income : Currency() - loss);
    Put(items, "INCM_AMT_S", Field(r, "LONG_HOLD_INCM"));
    added.Post();
}

void ReadZVR31(TLoad& l) {
    TAppendedRecord added(l.dm.mpDedDlList);
    CopySameNamed(l.record, l.dm.mpDedDlList);
    added.Post();
}

void ReadZVR98(TLoad& l) {
    TRecordEdit edit(l.dm.mpSurvey);
    CopySameNamed(l.record, l.dm.mpSurvey);
    edit.Post();
}

using TRecordReader = void (*)(TLoad&);

struct TReaderEntry {
    int type;
    TRecordReader reader; // nullptr: a load passes the type over (its figures are computed again)
};

// Types without an entry, such as 16 and 25, make the check refuse the whole file. A new type
// therefore needs a line here, with nullptr if it is to be accepted but not read.
constexpr TReaderEntry kReaders[] = {
    {0, ReadZVR00},  {1, ReadZVR01},  {2, ReadZVR02},  {3, ReadZVR03},  {4, ReadZVR04},  {5, ReadZVR05},
    {6, ReadZVR06},  {7, ReadZVR07},  {8, ReadZVR08},  {9, ReadZVR09},  {10, nullptr},   {11, nullptr},
    {12, nullptr},   {13, nullptr},   {14, ReadZVR14}, {15, ReadZVR15}, {17, ReadZVR17}, {18, ReadZVR18},
    {19, nullptr},   {20, ReadZVR20}, {21, ReadZVR21}, {22, nullptr},   {23, ReadZVR23}, {24, nullptr},
    {26, nullptr},   {27, nullptr},   {28, nullptr},   {29, nullptr},   {30, nullptr},   {31, ReadZVR31},
    {98, ReadZVR98},
};

// The reader of a record type; false for a type that no return file holds.
bool ReaderOf(int type, TRecordReader& reader) {
    // The result and the reader say different things: true with a null reader is a known type that
    // is passed over, so callers must test the pointer before they call it.
    for (const TReaderEntry& entry : kReaders)
        if (entry.type == type) {
            reader = entry.reader;
            return true;
        }
    reader = nullptr;
    return false;
}

int TypeOf(const TRecordParsing& record) { return ReturnRecordType(Field(record, "RecordID")); }

std::string UnknownTypeText(const TRecordParsing& record) {
    // Cutting at five bytes can halve a double-byte character, so the cut is made before the
    // invalid bytes are replaced and the text is converted.
    return "無法辨識的記錄型態: " + Cp950ToUtf8(ReplaceInvalidBig5(Field(record, "RecordID").substr(0, 5)));
}

} // namespace

TReturnBackup::TReturnBackup(TdmZVRMain& dm)
    : dm_(dm), calc_(dm.calcState), householdAddrEditable_(HouseholdAddrEditable),
      downloadIncomeCount_(DownloadIncomeCount), lastIncomSeqno_(LastIncomSeqno) {
    for (const TModuleRecordSet& entry : dm.RecordSets()) {
        // Sets with a code table loader are not copied, and Restore leaves them alone.
        if (entry.decl->loader != CodeTableLoader::None)
            continue;
        TMemoryParsing& set = *entry.set;
        // The copy points to the live set, so the backup must not outlive the data module. The
        // open state and row number are kept along with the records.
        SetCopy copy{&set, set.GetActive(), {}, set.GetRecNo()};
        // The stored records are joined into one string without separators, the form in which
        // RestoreSet hands them back to the stream.
        for (int n = 0; n < set.GetRecordCount(); ++n)
            copy.records += set.StoredRecord(n);
        sets_.push_back(std::move(copy));
    }
}

void TReturnBackup::Restore() {
    for (const SetCopy& copy : sets_)
        RestoreSet(copy);
    // The Rows cache now in use is moved out and back in around the assignment. The saved figures
    // return, but the saved copy of the cache does not replace the live one.
    TRecordRowsCache rows = std::move(dm_.calcState.Rows);
    dm_.calcState = calc_;
    dm_.calcState.Rows = std::move(rows);
    HouseholdAddrEditable = householdAddrEditable_;
    DownloadIncomeCount = downloadIncomeCount_;
    LastIncomSeqno = lastIncomSeqno_;
}

void TReturnBackup::RestoreSet(const SetCopy& copy) {
    TMemoryParsing& set = *copy.set;
    // An edit may still be open if a reader threw halfway. It is cancelled before the set is
    // closed or emptied.
    if (set.GetActive() && set.GetState() != dsBrowse)
        set.Cancel();
    // A set that was closed at backup time is only closed again; it has no rows to put back.
    if (!copy.active) {
        set.Close();
        return;
    }
    if (!set.GetActive())
        set.Open();
    set.ClearRecords();
    if (!copy.records.empty())
        set.Stream()->Assign(copy.records);
    set.First();
    // First has already gone to row 0, so only a later row needs a move. A number past the end
    // leaves the set on its first row.
    if (copy.recNo > 0 && copy.recNo < set.GetRecordCount())
        set.MoveTo(copy.recNo);
    set.NotifyDataChanged();
}

// "讀取資料失敗：檔案格式有誤!!"; "詳細訊息" shows the record and its length.
void ShowReadError(std::string_view text, std::string_view record, std::string_view detail) {
    // The Yes button carries the caption for details, so mrYes means that the user wants to see
    // the record. The length shown is in bytes of the file's text, not in characters.
    int answer = ShowMsgErrorButtons(std::string(text), {}, ButtonSet({mbYes, mbNo}), {"詳細訊息", "確定"});
    if (answer == mrYes)
        ShowMsgInfo("資料內容：[" + Cp950ToUtf8(record) + "]\r資料長度：" + std::to_string(record.size()) +
                    std::string(detail));
}

void ShowFormatError(std::string_view record) { ShowReadError(FormatErrorText, record); }

void SortAndRewindReturn(TdmZVRMain& dm) {
    // The sort order is set once the rows are in, and the sets are then rewound so that users of
    // the return start on the first row.
    dm.mpIncom.SetSortFields("RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT");
    dm.mpDeduct.SetSortFields("DED_TP;IDN");
    FirstOfEach({&dm.mpBasic, &dm.mpDepnt, &dm.mpIncom, &dm.mpDeduct, &dm.mpDeductCalcDetail,
                 &dm.mpDeductTotal, &dm.mpTestCalc, &dm.mpInvest, &dm.mpRehouse, &dm.mpMainland,
                 &dm.mpCalcAll, &dm.mpAllDepnts, &dm.mpUploadData, &dm.mpHint, &dm.mpDisab,
                 &dm.mpBasicImcom});
}

// Only looks the type up and stores nothing, so it can run over a file while the present return is
// still untouched.
void CheckReturnRecord(const TRecordParsing& record) {
    TRecordReader reader;
    if (!ReaderOf(TypeOf(record), reader))
        throw EParsingRecordError(UnknownTypeText(record));
}

void ReadImportedIncome(TdmZVRIO& io, const TRecordParsing& record) {
    TLoad load{io, io.MainModule(), record};
    ReadIncomeItem(load, true);
}

void ReadDeduction(TdmZVRIO& io, const TRecordParsing& record) {
    TLoad load{io, io.MainModule(), record};
    ReadZVR05(load);
}

void ReadReturnRecord(TdmZVRIO& io, const TRecordParsing& record) {
    TRecordReader reader;
    // The type is tested here as well, because this function can be called without
    // CheckReturnRecord before it.
    if (!ReaderOf(TypeOf(record), reader))
        throw EParsingRecordError(UnknownTypeText(record));
    TLoad load{io, io.MainModule(), record};
    if (reader)
        reader(load);
}

// The day number fills three fields, while the night number is joined into one and loses its
// extension: "02-12345678#123" gives "02", "12345678" and "123" by day, but "0212345678" by night.
void PutTelephones(TMemoryParsing& basic, std::string_view day, std::string_view night) {
    Put(basic, "TEL_D1", PhoneAreaCode(day));
    Put(basic, "TEL_D2", PhoneNumber(day));
    Put(basic, "TEL_D3", PhoneExtension(day));
    Put(basic, "TEL_N", PhoneAreaCode(night) + PhoneNumber(night));
}

std::string PhoneAreaCode(std::string_view text) {
    size_t dash = text.find('-');
    return dash == std::string_view::npos ? std::string() : std::string(text.substr(0, dash));
}

std::string PhoneNumber(std::string_view text) {
    size_t dash = text.find('-');
    std::string_view number = dash == std::string_view::npos ? text : text.substr(dash + 1);
    // The limit is applied before the "#" is looked for, so the 50 bytes cover the number and the
    // start of any extension. Without a "#", find returns npos and the whole piece is kept.
    number = number.substr(0, PhoneNumberLimit);
    return std::string(number.substr(0, number.find('#')));
}

std::string PhoneExtension(std::string_view text) {
    size_t hash = text.find('#');
    return hash == std::string_view::npos ? std::string()
                                          : std::string(text.substr(hash + 1, PhoneExtensionLimit));
}

bool TdmZVRIO::LoadFile(const std::string& path) {
    // Both years are set before the file is accepted, so they also change when the load is refused
    // or fails.
    FileYear = ReadFileYear(path);
    LoadedFileYear = FileYear;
    if (FileYear == 87)
        return LoadOlderFile(path);
    if (FileYear == 105)
        return LoadReturnFile(path);
    ShowMsgError("Error_IO_LoadFile_ErrorYR", {path});
    if (FileYear != 104)
        AppendActionLog("讀取資料失敗3：非有效年度之資料!!");
    return false;
}

bool TdmZVRIO::LoadDownloadedFile(const std::string& path) {
    const int year = ReadFileYear(path);
    // The year is tested before LoadFile sees the path, so a wrong year leaves only a log line and
    // neither the message box nor a changed FileYear.
    if (year != 87 && year != 105) {
        AppendActionLog("讀取下載資料失敗：非有效年度之資料!!");
        return false;
    }
    return LoadFile(path);
}

bool TdmZVRIO::LoadOlderFile(const std::string& path) {
    return ReadFamilyReply(path, &TZVRIO87Services::LoadDownloadFile);
}

bool TdmZVRIO::LoadReturnFile(const std::string& path) {
    TdmZVRMain& dm = main_;
    AppendActionLog("讀取105年度格式申報資料檔\"" + ShownPath(path) + "\"起始");
    // Taken once the whole file has passed its checks, before the return is emptied.
    std::optional<TReturnBackup> backup;
    std::string current;
    try {
        TAutoRedirect redirect(fdmpMain);
        fdmpMain.SetRecordParsing(RecordParser(1));
        auto check = [](TRecordParsing& record) { CheckReturnRecord(record); };
        auto handle = [&](TRecordParsing& record) {
            // True only for the first record handled. A file that fails its check never gets here,
            // so the return is not emptied and the handlers below find no backup to restore.
            if (!backup) {
                backup.emplace(dm);
                // Has to follow the backup, which saves the old value of this global.
                HouseholdAddrEditable = false;
                dm.ReopenRecordSets();
                dm.ClearAllRecords();
                dm.mpDisab.Close();
                dm.mpDisab.Open();
                UI().ProcessPendingEvents();
                FileYear = 105;
            }
            // Noted before the reader runs, so that a failure can show the very record that caused
            // it.
            current = record.GetPlainText();
            ReadReturnRecord(*this, record);
        };
        fdmpMain.ReadAllRecords(path, handle, check);
        // Later errors do not belong to a single record, so the message then shows an empty one.
        current.clear();
        // Items keep the numbers from the file, so the counter is set to the highest.
        // ReadImportedIncome counts on from there.
        LastIncomSeqno = dm.GetMaxIncomSeqno();
        if (LoginMode == LoginModeCitizenCard) {
            dm.mpBasic.First();
            TaxpayerName = dm.mpBasic.GetFieldAsString("TAX_PAYER");
            TaxpayerNameCode = WideToHexText(Cp950ToUtf16(TaxpayerName));
        }
        SortAndRewindReturn(dm);
        RecalculateFully(dm);
        // These two sets are not among those that SortAndRewindReturn rewinds, and they are set to
        // their first row after the calculation.
        FirstOfEach({&dm.mpSecuIncm, &dm.mpSecuCalc});
    } catch (const EParsingRecordError& error) {
        if (backup)
            backup->Restore();
        // This error can come from the check, when current is still empty, so the parser's last
        // good record is shown instead.
        ShowFormatError(fdmpMain.LastGoodRecord());
        AppendActionLog("讀取資料失敗1: " + std::string(error.what()));
        return false;
    } catch (const std::exception& error) {
        fdmpMain.CancelFile();
        if (backup)
            backup->Restore();
        ShowFormatError(current);
        AppendActionLog("讀取資料失敗2: " + std::string(error.what()));
        return false;
    }
    AppendActionLog("讀取資料成功");
    FileLoaded = true;
    return true;
}

bool TImportKind::Take(const std::string& idn) {
    if (!wanted)
        return false;
    bool take = true;
    // Only the first item can raise the question, and only if its ID is already in the target. A
    // "no" clears wanted, which refuses all later items as well; a "yes", or no question at all,
    // lets them through without asking again.
    if (handled == 0 && KeyExists(target, {field}, {idn})) {
        take = ShowMsgYesNo(question);
        wanted = take;
    }
    ++handled;
    return take;
}
