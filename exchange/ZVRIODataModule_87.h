#pragma once
// The older-format module TdmZVRIO_87 (instance dmZVRIO_87): a parser for
// every layout of the older interchange format and the reader over them,
// which picks the layout of each record by its type. The return-file module
// repairs files of this format with the layouts, and hands the repaired file
// to the reader of the format into the return (TZVRIO87Services), which
// this module is.
#include "recordmodel/RecordParsing.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the return-file module asks of the reader of the older format.
class TZVRIO87Services {
public:
    virtual ~TZVRIO87Services() = default;
    // Reads a repaired older-format file into the return; true when loaded.
    virtual bool LoadDownloadFile(const std::string& path) = 0;
    // Merges a repaired reply of the spouse and dependants download into the
    // return (offering the choice of persons); true when merged.
    virtual bool ReadFamilyDownloadFile(const std::string& path) = 0;
    // The same for the reply of a re-download.
    virtual bool ReadReDownloadFile(const std::string& path) = 0;
};

class TdmZVRMain;
class TZVRSelectDepntsServices;
struct TDeductionListKinds;

// The SEQNO of the next securities item a download gives.
extern int NextSecuSeqno;

class TdmZVRIO_87 : public TZVRIO87Services {
public:
    // Makes the parsers; the reader starts with "ZVR00".
    TdmZVRIO_87();
    ~TdmZVRIO_87() override;
    TdmZVRIO_87(const TdmZVRIO_87&) = delete;
    TdmZVRIO_87& operator=(const TdmZVRIO_87&) = delete;

    // The parser of the layout of that name (rcpZVR01DL for "ZVR01DL");
    // nullptr for none.
    TRecordParsing* RecordParser(std::string_view layout) const;
    // The parsing event of every parser: "ZVR00" to "ZVR13" name their own
    // layout, "ZVR14" the layout "ZVR97"; anything else leaves `redirect`.
    void rcpZVRParsingEvent(TRecordParsing& sender, TParsingFields& fields, TRecordParsing*& redirect);

    // The return the reads fill (set by the return-file module).
    void SetMainModule(TdmZVRMain& dm) { main_ = &dm; }

    // Empties the return and reads the whole file into it: basic data,
    // account, dependants, income items, downloaded deductions, restriction
    // notices; then the list of downloaded deduction amounts and the
    // computation. The file is checked whole before the return is emptied
    // (a record of a type other than 00 to 07 and 10 to 14 gives
    // "讀取資料失敗1"), and a failure while filling ("讀取資料失敗2") puts
    // the return back as it was. True when read and computed.
    bool LoadDownloadFile(const std::string& path) override;
    // Merges a family download into the open return: the persons of the
    // file who are persons of the return are offered (SelectDepnts); of the
    // chosen ones the income items go into the return and the deduction
    // records into the twin record sets (mpInsure1 ...), each kind asking
    // once before it adds to a person who has such data (No stops the kind
    // and, for insurance and tuition, clears DownloadInsuranceOn or
    // DownloadTuitionOn). Then masked income IDs get their person, the list
    // of downloaded deduction amounts is brought up to date and the return
    // recomputed. True when read and computed; a failure logs
    // "讀取資料失敗: " and the reason, and leaves the return as it was.
    bool ReadFamilyDownloadFile(const std::string& path) override;
    // Reads a re-download of the persons of the return into the twin record
    // sets and the report list of income (mpIncomRpt) only; no income item,
    // nothing else changed, no computation. True when read to its end.
    bool ReadReDownloadFile(const std::string& path) override;
    // Brings mpDedDlList up to date from the twin record sets, for the kinds
    // given (disability rows always).
    void MergeDeductionList(bool insurance, bool loans, bool disasters, bool medical, bool donations,
                            bool tuition);

    // The choice of persons of a family download; set by the program body.
    TZVRSelectDepntsServices* SelectDepnts = nullptr;

    TFileDynaMultiParsing fdmpMain;

private:
    void StartRead();
    void ReadRecord(const TRecordParsing& record);
    void FinishRead();
    void StartFamilyRead(const std::string& path);
    void AddFamilyPersons(const TRecordParsing& record);
    void RestoreMaskedIncomeIDs();

    std::vector<std::unique_ptr<TRecordParsing>> parsers_;
    TdmZVRMain* main_ = nullptr;
    int FDataYear = 105;
};

// The one instance, set by the program body when it creates the module.
extern TdmZVRIO_87* dmZVRIO_87;
