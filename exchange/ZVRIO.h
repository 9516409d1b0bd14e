#pragma once
// The return-file module TdmZVRIO (instance dmZVRIO): the record parsers of
// the return record file and the reader over them, loading a return file
// into the return of the main data module, the repair of older-format import
// files and the persons an imported file brings, and the requests to the tax
// server (TZVRServerExchange). The program body creates it
// after the main data module and the older-format module, and points
// TdmZVRMain::ZVRIO to it.
#include "exchange/FamilyDownloadMerge.h"
#include "exchange/ZVRServerExchange.h"
#include "recordmodel/RecordParsing.h"
#include "returndata/ZVRIOServices.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TdmZVRMain;
class TdmZVRIO_87;
class TZVRIO87Services;

// The choice of persons an import of a family member's file offers: it keeps
// or drops each person listed in mpAllDepnts1; false when the user cancelled.
class TZVRSelectDepntsServices {
public:
    virtual ~TZVRSelectDepntsServices() = default;
    virtual bool ShowSelectDepnts() = 0;
};

class TdmZVRIO : public TZVRIOServices, public TZVRServerExchange {
public:
    // Makes the parsers of every record type and the reader, which starts
    // with "ZVR01", the first record of every return file, and reads the
    // tax server's addresses from the settings (ServerAddresses.h).
    TdmZVRIO(TdmZVRMain& main, TdmZVRIO_87& older);
    ~TdmZVRIO() override;
    TdmZVRIO(const TdmZVRIO&) = delete;
    TdmZVRIO& operator=(const TdmZVRIO&) = delete;

    // ---- what the main data module asks of the module ----
    // Writes the return as a return record file, with the card payments
    // ("ZVR13", "ZVR19") for the upload copy. A file on disk is replaced
    // whole or not at all (a new file beside it renamed over it); a work
    // file named by its descriptor (TMemoryFile) is written in place. False,
    // with a log line, for a read-only target or a failed write; the return
    // is never changed.
    bool SaveFile(const std::string& path, bool withPayment) override;
    // Loads a return file of year 105 or an older-format file (year 87) into
    // the return; a file of another year, or one that is damaged, is refused
    // with its message and the return stays exactly as it was. A file that
    // cannot be opened raises EFOpenError before anything changes. Also the
    // loading of the downloads.
    bool LoadFile(const std::string& path) override;
    // A downloaded file of year 105 or 87 as LoadFile; any other is refused
    // with a log line only.
    bool LoadDownloadedFile(const std::string& path) override;
    // The data year of the file: the three bytes after a first "ZVR01",
    // trimmed, as a number; 0 when the file begins otherwise, is shorter than
    // eight bytes or holds no number there. EFOpenError when it cannot be
    // opened or read.
    int ReadFileYear(const std::string& path) override;
    // Merges the income and deduction items of chosen persons of a family
    // member's year-105 file into the return. The whole file is checked
    // first; a damaged file or any failure after that leaves the return as
    // it was before the import.
    bool ImportFile(const std::string& path) override;
    // The replies of the spouse and dependants download and of the
    // re-download: year 87 is repaired into a private copy and merged by the
    // older-format reader; year 105 (only the first) is refused with its
    // message, other years without one.
    bool LoadDependantsFile(const std::string& path);
    bool LoadRedownloadFile(const std::string& path);
    std::string CheckVersion() override { return TZVRServerExchange::CheckVersion(); }

    // ---- the upload of the return ----
    // Files the return over the internet by the proof of LoginMode: the
    // upload copy (with the card payments) cross-checked, packed, sealed and
    // posted to the tax server. ResultText is emptied first. Accepted: the
    // filing is recorded (mpUploadData, the settings "UploadLog-" and
    // "PfnAddr-"), UploadPaidAmount and ResultText are set, the count of
    // acceptances is shown and UploadSucceeded becomes true. A stopped
    // cross-check (its message shown) and an acceptance without details
    // (the user told the outcome is unknown) return with nothing recorded.
    // Every failure raises ENetError with the message to show. The working
    // files are private and never outlive the call. Hides the caller's wait
    // box after the post.
    virtual void UploadReturn(std::string& ResultText);
    // Packs the source file as the one entry of a new ZLB archive (level
    // maximum); true when the archive was made and reopens cleanly.
    bool MakeUploadArchive(const std::string& source, const std::string& archive);

    // ---- downloads of a spouse's or dependant's data ----
    // The data the tax server holds for the person of the household (ID
    // number idn), proven by the method of DepDownloadMethod with the Dep…
    // values the family dialogs set (0: the holder ID of gcaDepnt sealed for
    // the server's certificate TempDir "Server.Cer"). DownloadFamilyData
    // (entrance "1", with the household's IDs as "dependents") reads the
    // reply into the return and merges it (MergeFamilyDownload); a failure
    // after the post leaves the return as it was. ReDownloadData (entrance
    // "2") only fills the reference sets. Both then make the person's three
    // reference lists (FamilyReferenceLists). False without an exception
    // when the citizen card gave no signature (its error text shown) or the
    // server's text for the health card carried a link (shown in the
    // password-error window); every other failure raises ENetError with the
    // message to show. "Download.TMP" never outlives the call.
    bool DownloadFamilyData(const std::string& idn);
    bool ReDownloadData(const std::string& idn);
    // Opens the server's envelope (Base64 text) with the certificate, key
    // and password of gcaDepnt: the return file is then in its
    // ContentBuffer. ENetError "Error_IO_Download_CreateSeal" (the
    // library's status in the log) when it does not decode or open.
    void OpenDownloadEnvelope(const std::string& text);
    // Makes the person's reference lists after a family download (show:
    // each shown too) or a re-download; withDeductions also the deduction
    // list. Set by the program body; none are made without it.
    std::function<void(const std::string& idn, bool show, bool withDeductions)> FamilyReferenceLists;

    // ---- record layouts ----
    // The parser of a record type (rcpZVR00 ... rcpZVR98); nullptr for a
    // type that does not exist.
    TRecordParsing* RecordParser(int type) const;
    // The parsing event of every parser: a record identifier "ZVR" and the
    // number of an existing type names that type's parser; anything else
    // leaves `redirect` as it is.
    void rcpZVRParsingEvent(TRecordParsing& sender, TParsingFields& fields, TRecordParsing*& redirect);

    // ---- older-format import files ----
    // Writes the read shape of an older-format file received in UTF-8 to
    // `destination` (atomically, mode 0600); the source is only read. A
    // missing source does nothing; a source without one repairable record at
    // its start is copied as it is. File errors raise EFileError.
    void RepairImportFile(TdmZVRIO_87& module, const std::string& source, const std::string& destination);
    // The same for the bytes of a file: the read shape ended by CR LF, or the
    // bytes as they are.
    std::string RepairImportBytes(TdmZVRIO_87& module, std::string_view bytes);
    // The read shape of one record: every field of the input layout decoded
    // from UTF-8, trimmed, in Big5 (a character Big5 cannot hold as "□") and
    // filled with blanks to its size; in "ZVR01" and "ZVR03" each name and
    // address followed by its code text. Appends exactly the length of the
    // record's read layout to `out`.
    void RepairImportRecord(TRecordParsing& input, std::string_view raw, std::string& out,
                            std::string_view type);
    // The UTF-16 text of UTF-8 bytes, a malformed byte as U+FFFD; an empty
    // input leaves `out` as it was.
    static void Utf8ToWide(std::string_view bytes, std::u16string& out);

    // ---- persons of an imported file (on the current record of fdmpMain) ----
    // Of a "ZVR01": the taxpayer and the spouse who are persons of the return
    // go into mpAllDepnts1.
    void AddImportPayerAndSpouse();
    // Of a "ZVR03": the dependant, when a person of the return.
    void AddImportDependant();

    // ---- record writers (on the record of their type's parser) ----
    void WriteZVR00();
    void WriteZVR01();
    void WriteZVR02();
    void WriteZVR03();
    void WriteZVR04();
    void WriteZVR05();
    void WriteZVR06();
    void WriteZVR07();
    void WriteZVR08();
    void WriteZVR09();
    void WriteZVR10();
    void WriteZVR11();
    void WriteZVR12();
    void WriteZVR13();
    void WriteZVR15();
    void WriteZVR17();
    void WriteZVR18();
    void WriteZVR19();
    void WriteZVR20();
    void WriteZVR21();
    void WriteZVR22();
    void WriteZVR23();
    void WriteZVR24();
    void WriteZVR26();
    void WriteZVR27();
    void WriteZVR28();
    void WriteZVR29();
    void WriteZVR30();
    void WriteZVR31();
    void WriteZVR98();
    // The parser of the type, every field cleared and RecordID set: the
    // record a writer fills.
    TRecordParsing& NewRecord(int type);
    // Appends the record of the type's parser to the file being written and
    // counts it.
    void WriteRecord(int type);

    // ---- import readers (on the current record of fdmpMain) ----
    void ImportZVR04();
    void ImportZVR05();

    TdmZVRMain& MainModule() const { return main_; }

    // The reader of the record file over the parsers.
    TFileDynaMultiParsing fdmpMain;
    // The data year of the last file examined.
    int FileYear = 0;
    // The reader of the older format into the return; set by the program
    // body. A year-87 file cannot be loaded without it.
    TZVRIO87Services* ZVRIO87 = nullptr;
    // The choice of persons of an import; set by the program body.
    TZVRSelectDepntsServices* SelectDepnts = nullptr;
    // Records written so far to the file being written; the trailer holds it.
    int WrittenRecordCount = 0;

private:
    bool LoadOlderFile(const std::string& path);
    bool LoadReturnFile(const std::string& path);
    // The record file of the return, written into a work file.
    void WriteRecords(const std::string& work, bool withPayment);
    bool ReadFamilyReply(const std::string& path, bool (TZVRIO87Services::*reader)(const std::string&));
    bool FamilyDownload(const std::string& idn, bool family);
    // The kinds of downloaded deductions the user accepted while the reply was read.
    static TFamilyMergeFlags FamilyMergeFlags();

    TdmZVRMain& main_;
    TdmZVRIO_87& older_;
    std::vector<std::unique_ptr<TRecordParsing>> parsers_; // indexed by type; none where no type exists
};

// The one instance, set by the program body when it creates the module.
extern TdmZVRIO* dmZVRIO;
