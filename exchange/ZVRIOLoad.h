#pragma once
// Reading the records of a return record file into the return, and the
// telephone texts of the file ("02-23456789#123") split into the fields of
// the basic record.
#include "returndata/CalcState.h"

#include <string>
#include <string_view>
#include <vector>

class TdmZVRIO;
class TdmZVRMain;
class TMemoryParsing;
class TRecordParsing;

// Every record set of the return that is no code table (records, open or
// closed, current record), the computation state and the globals a load or
// an import changes, as they were when taken; Restore puts them back.
class TReturnBackup {
public:
    explicit TReturnBackup(TdmZVRMain& dm);
    void Restore();

private:
    struct SetCopy {
        TMemoryParsing* set;
        bool active;
        std::string records;
        int recNo;
    };
    static void RestoreSet(const SetCopy& copy);

    TdmZVRMain& dm_;
    TCalcState calc_;
    std::vector<SetCopy> sets_;
    bool householdAddrEditable_;
    int downloadIncomeCount_;
    int lastIncomSeqno_;
};

// The error text with the buttons "詳細訊息" and "確定"; "詳細訊息" shows the
// record, its length and the detail that follows them.
void ShowReadError(std::string_view text, std::string_view record, std::string_view detail = {});
// "讀取資料失敗：檔案格式有誤!!"; "詳細訊息" shows the record and its length.
void ShowFormatError(std::string_view record);
// After a read into the return: income items sorted by person and kind,
// deductions by kind and person, the first record of the sets current.
void SortAndRewindReturn(TdmZVRMain& dm);
// EParsingRecordError for a record of a type that no return file holds.
void CheckReturnRecord(const TRecordParsing& record);
// An income item of a family member's file by the import rules: the next
// sequence number of the return (LastIncomSeqno grows also when the item is
// dropped for an unknown kind), the last three bytes of a rental name cut off
// as its key (999 when no number), no ACC_CASE_MK.
void ReadImportedIncome(TdmZVRIO& io, const TRecordParsing& record);
// A deduction item by the field rules of a load.
void ReadDeduction(TdmZVRIO& io, const TRecordParsing& record);

// Reads one record into the record sets of the module's main data module by
// the field rules of its type; the types a load passes over change nothing.
// A load reads every record of a file this way, then computes the return.
// EParsingRecordError for a type that no return file holds.
void ReadReturnRecord(TdmZVRIO& io, const TRecordParsing& record);

// The question of an import or family download for the first income item of
// a person who has income items in the return already.
inline constexpr const char* ImportIncomeQuestion = "在所得資料中已有此匯入者之資料，請問是否要繼續匯入？";

// One kind of item a merge takes over: whether it is still wanted, how many
// records of chosen persons came, and the question asked at the first of
// them when the target already holds that person (on `field`).
struct TImportKind {
    TMemoryParsing& target;
    const char* question;
    const char* field = "IDN";
    bool wanted = true;
    int handled = 0;

    // Whether the record of that person is taken over. No to the question
    // stops the kind.
    bool Take(const std::string& idn);
};

// The day telephone into TEL_D1 to TEL_D3 of the basic record, the night
// telephone into TEL_N as area code and number.
void PutTelephones(TMemoryParsing& basic, std::string_view day, std::string_view night);

// The text before the first "-"; empty when there is none.
std::string PhoneAreaCode(std::string_view text);
// The text after the first "-" (all of it without one), at most 50
// characters, cut before the first "#".
std::string PhoneNumber(std::string_view text);
// The text after the first "#", at most 20 characters; empty without one.
std::string PhoneExtension(std::string_view text);
