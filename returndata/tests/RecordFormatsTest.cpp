/*
 * Compares the record layouts with expected values written out here, so a changed record length,
 * set order or spot-checked attribute fails a test. Sets are looked up by name, their field sizes
 * are added up to offsets and lengths, and the results are held against kStatedSets, kFieldSpots
 * and kLabelSpots. Other tests compare layouts with one another where records or fields pass
 * between them. The last test walks the whole catalogue for rules common to its layouts. A
 * deliberate layout change therefore needs the matching rows here changed with it.
 */
#include "helpers/Cp950.h"
#include "returndata/CalcFormats.h"
#include "returndata/DownloadFormats.h"
#include "returndata/RecordSetCatalogue.h"
#include "returndata/ReturnFormats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

namespace {

using enum RecordSetStart;

// Adds up the field sizes in bytes, as fields follow one another without gaps. For mpDisab that is
// 20 for NM and 10 for IDN, which gives the stated 30.
uint32_t RecordLength(const RecordFormatDecl &format) {
    uint32_t length = 0;
    for (const FieldDecl &field : format.fields)
        length += field.size;
    return length;
}

// Index of the occurrence-th field of that exact name, -1 when there is none.
int FieldIndex(const RecordFormatDecl &format, std::string_view name, int occurrence = 0) {
    // The count goes down only on a matching name, because && skips the right side otherwise. For
    // SCTS_TRADE_INCM with occurrence 1 the first match lowers the count to 0 and the second match
    // is returned.
    for (size_t i = 0; i < format.fields.size(); ++i)
        if (format.fields[i].name == name && occurrence-- == 0)
            return static_cast<int>(i);
    return -1;
}

// Sums the sizes of the fields before the index, so the first field sits at 0 and IDN of mpDisab,
// at index 1, sits at 20. An index of -1 would also give 0, which is why callers assert that the
// field was found first.
uint32_t OffsetOf(const RecordFormatDecl &format, int index) {
    uint32_t offset = 0;
    for (int i = 0; i < index; ++i)
        offset += format.fields[i].size;
    return offset;
}

// Throws on an unknown name, so a mistyped row in a spot table ends the test with that name in the
// message and no null pointer is followed. The reference points to the format the catalogue entry
// refers to; nothing is copied.
const RecordFormatDecl &FormatOf(std::string_view setName) {
    const RecordSetDecl *set = FindRecordSet(setName);
    if (!set)
        throw std::runtime_error("no record set " + std::string(setName));
    return *set->format;
}

// Booleans, dates and times do not count as numbers here. In the consistency test they fall under
// the rules for text: blank fill and no sign.
bool IsNumeric(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat ||
           type == ftCurrency || type == ftLargeint;
}

std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 become where char is signed.
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The catalogue of record sets: name, record format name, fields, bytes, sort
// key, what creation does, whether the set holds one record.
struct StatedSet {
    std::string_view name;
    // Not unique: mpIncom, mpRentDeductTemp and mpIncomRpt all state RentDeduct, with 28, 14 and
    // 16 fields. Only the set name identifies a row.
    std::string_view formatName;
    size_t fieldCount;
    // In bytes, line end included for the code tables. It is written out and not computed, so that
    // a changed field size shows up as a difference.
    uint32_t recordLength;
    // Field names separated by semicolons; empty for a set without a sort key. The text is
    // compared as a whole, so the order of the names counts.
    std::string_view sortFields;
    // Loaded sets are filled at creation. mpCodeBank is opened without data, because its content
    // depends on the bank kind that LoadBankTable is given later.
    RecordSetStart atCreation;
    bool singleRecord;
};

// The rows follow the order of the catalogue, since the test pairs the two by index. A new set
// must be entered here at the same position; placed elsewhere, it makes the rows in between fail
// as well.
constexpr StatedSet kStatedSets[] = {
    {"mpBasic", "Basic", 42, 1317, "", Opened, true},
    {"mpDepnt", "Depnt", 17, 311, "TITLE", Opened, false},
    {"mpIncom", "RentDeduct", 28, 434, "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT", Opened, false},
    {"mpDeduct", "Deduct", 20, 577, "DED_TP;IDN", Opened, false},
    {"mpInvest", "Invest", 12, 133, "", Opened, false},
    {"mpMainland", "Mainland", 8, 112, "", Opened, true},
    {"mpCodeAddr0", "Addr0.Dat", 3, 9, "", Loaded, false},
    {"mpCodeAddr1", "Addr1.Dat", 5, 14, "", Loaded, false},
    {"mpCodeAddr2", "Addr2.Dat", 7, 17, "", Loaded, false},
    {"mpCodeDepntTtl", "DepntTtl.Dat", 4, 52, "", Loaded, false},
    {"mpCodeIncom0", "Incom0.Dat", 10, 86, "", Loaded, false},
    {"mpCodeIncom1", "Incom1.Dat", 13, 121, "", Loaded, false},
    {"mpAllDepnts", "AllDepnts", 17, 311, "NM", Opened, false},
    {"mpCodeDeduct", "Deduct.Dat", 3, 54, "", Loaded, false},
    {"mpDeductTotal", "DeductTotal", 12, 131, "", Opened, true},
    {"mpDeductCalcDetail", "DeductCalcDetail", 42, 566, "", Opened, true},
    {"mpTestCalc", "TestCalc", 126, 1751, "", Opened, true},
    {"mpCalcAll", "CalcAll", 10, 110, "", Opened, true},
    {"mpUploadData", "UploadData", 23, 163, "", Opened, true},
    {"mpHint", "Hint", 11, 121, "", Opened, true},
    {"mpCodeBankKind", "BankKind.Dat", 4, 46, "BANK_TP", Loaded, false},
    {"mpRentDeductTemp", "RentDeduct", 14, 201, "", Opened, true},
    {"mpCodeIncomTns", "IncomTns.Dat", 7, 12, "", Loaded, false},
    {"mpCreditCard", "CreditCard", 10, 67, "", Opened, true},
    {"mpTaxUnit", "TaxUnit.Dat", 9, 132, "", LeftClosed, false},
    {"mpDisab", "Disab", 2, 30, "", LeftClosed, false},
    {"mpCodeIncomDownld", "IncomDownld.Dat", 8, 14, "", Loaded, false},
    {"mpATM", "ATM.Dat", 5, 10, "", Loaded, false},
    {"mpBasicImcomTot", "BasicImcomTot", 21, 294, "", Opened, true},
    {"mpBasicImcom", "BasicImcom", 12, 259, "INCM_CODE0;INCM_CODE1;IDN", Opened, false},
    {"mpCodeBasicIncom0", "BasicIncom0.Dat", 6, 79, "", Loaded, false},
    {"mpCodeBasicIncom1", "BasicIncom1.Dat", 8, 100, "", Loaded, false},
    {"mpRehouseSum", "Rehouse", 9, 126, "", Opened, true},
    {"mpRehouse", "Rehouse", 11, 328, "", Opened, false},
    {"mpIncomRpt", "RentDeduct", 16, 181, "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT", Opened, false},
    {"mpCodeBank", "Bank.Dat", 8, 50, "", OpenedNotLoaded, false},
    {"mpFCard", "FCard", 13, 92, "", Opened, true},
    {"mp54", "Untitled", 5, 47, "", Opened, false},
    {"mpReport", "Untitled", 8, 851, "", Opened, false},
    {"mpInsure", "Untitled", 6, 347, "", Opened, false},
    {"mpDeb", "Untitled", 8, 763, "", Opened, false},
    {"mpEdu", "Untitled", 3, 180, "", Opened, false},
    {"mpInsure1", "Untitled", 6, 347, "", Opened, false},
    {"mpDeb1", "Untitled", 8, 763, "", Opened, false},
    {"mpEdu1", "Untitled", 3, 180, "", Opened, false},
    {"mpCodeBasicIncom2", "BasicIncom2.Dat", 6, 90, "", Loaded, false},
    {"mpDonate", "Untitled", 5, 189, "", Opened, false},
    {"mpMedici", "Untitled", 3, 180, "", Opened, false},
    {"mpDisast", "Untitled", 5, 154, "", Opened, false},
    {"mpDisabl", "Untitled", 3, 25, "", Opened, false},
    {"mpDonate1", "Untitled", 5, 189, "", Opened, false},
    {"mpMedici1", "Untitled", 3, 180, "", Opened, false},
    {"mpDisast1", "Untitled", 5, 154, "", Opened, false},
    {"mpDisabl1", "Untitled", 3, 25, "", Opened, false},
    {"mpTmpUpload", "UploadData", 5, 33, "", Opened, true},
    {"mpSurvey", "Untitled", 4, 203, "", Opened, true},
    {"mpCodeIncomSecu1", "IncomSecu1.Dat", 12, 92, "", Loaded, false},
    {"mpCodeIncomSecu0", "IncomSecu0.Dat", 3, 73, "", Loaded, false},
    {"mpSecuCalc", "Untitled", 5, 70, "", Opened, true},
    {"mpSecuIncm", "SecuIncm", 12, 252, "", Opened, false},
    {"mpCodeIncomSecu2", "IncomSecu2.Dat", 13, 94, "", Loaded, false},
    {"mpAllDepnts1", "AllDepnts", 2, 70, "NM", Opened, false},
    {"mpDedDlList", "列舉扣除額下載紀錄", 4, 36, "", Opened, false},
    {"mpCodeBankSort", "BankBSort.Dat", 8, 50, "", LeftClosed, false},
    {"mpPayDiff", "Disab", 5, 59, "", Opened, true},
    {"mpCodeCmpIDN", "CmpIDN.Dat", 3, 14, "", Loaded, false},
};

TEST(RecordSetCatalogue, DeclaresEverySetInOrderWithItsStatedLayout) {
    std::span<const RecordSetDecl> catalogue = RecordSetCatalogue();
    // Must stop the test on a mismatch, because the loop uses the catalogue's index on kStatedSets
    // and would run past its end if the catalogue were longer.
    ASSERT_EQ(catalogue.size(), std::size(kStatedSets));
    for (size_t i = 0; i < catalogue.size(); ++i) {
        const StatedSet &stated = kStatedSets[i];
        const RecordSetDecl &set = catalogue[i];
        // Adds the set's name to the failures inside the loop; the expectations themselves print
        // values only.
        SCOPED_TRACE(std::string(stated.name));
        EXPECT_EQ(set.name, stated.name);
        // An assertion and not an expectation, as the next lines read through this pointer.
        ASSERT_NE(set.format, nullptr);
        EXPECT_EQ(set.format->name, stated.formatName);
        EXPECT_EQ(set.format->fields.size(), stated.fieldCount);
        // Catches a change that keeps the field count. If one field of mpDepnt grew from 14 to 15
        // bytes, the count would still be 17 but the length 312 and not 311.
        EXPECT_EQ(RecordLength(*set.format), stated.recordLength);
        EXPECT_EQ(set.sortFields, stated.sortFields);
        EXPECT_EQ(set.atCreation, stated.atCreation);
        EXPECT_EQ(set.singleRecord, stated.singleRecord);
    }
}

TEST(RecordSetCatalogue, CodeTablesAreTheDatFormatsWithTheirLoaders) {
    // The sets whose loader is ExtractCodeStream, 20 of them. mpTaxUnit is left out because it has
    // a loader of its own and is tested separately, and together they make the 21 code tables
    // counted at the end.
    const std::set<std::string_view> extracted = {"mpCodeAddr0",
                                                  "mpCodeAddr1",
                                                  "mpCodeAddr2",
                                                  "mpCodeDepntTtl",
                                                  "mpCodeIncom0",
                                                  "mpCodeIncom1",
                                                  "mpCodeDeduct",
                                                  "mpCodeBankKind",
                                                  "mpCodeIncomTns",
                                                  "mpCodeIncomDownld",
                                                  "mpATM",
                                                  "mpCodeBasicIncom0",
                                                  "mpCodeBasicIncom1",
                                                  "mpCodeBank",
                                                  "mpCodeBasicIncom2",
                                                  "mpCodeIncomSecu1",
                                                  "mpCodeIncomSecu0",
                                                  "mpCodeIncomSecu2",
                                                  "mpCodeBankSort",
                                                  "mpCodeCmpIDN"};
    int codeTables = 0;
    for (const RecordSetDecl &set : RecordSetCatalogue()) {
        SCOPED_TRACE(std::string(set.name));
        // The suffix of the format name marks a code table, not the set name: mpATM and mpTaxUnit
        // lack the mpCode prefix, yet their formats end in .Dat. The comparison is case-sensitive.
        const bool datFile = set.format->name.ends_with(".Dat");
        // The bool adds 1 for a code table and 0 otherwise.
        codeTables += datFile;
        if (set.name == "mpTaxUnit")
            EXPECT_EQ(set.loader, CodeTableLoader::TaxUnitLoadFromFile);
        else if (extracted.contains(set.name))
            EXPECT_EQ(set.loader, CodeTableLoader::ExtractCodeStream);
        else
            EXPECT_EQ(set.loader, CodeTableLoader::None);
        // Holds in both directions: a .Dat format without a loader fails, and so does a loader on
        // a set whose format is not a .Dat.
        EXPECT_EQ(datFile, set.loader != CodeTableLoader::None);
        if (datFile) {
            // Each record is one text line: the last field holds its CR LF.
            const FieldDecl &last = set.format->fields.back();
            // In mpCodeAddr0 the NAME field takes bytes 1 to 6 and NL bytes 7 and 8, which gives
            // the stated length of 9. A layout without NL would shift each record after the first
            // by two bytes.
            EXPECT_EQ(last.name, "NL");
            EXPECT_EQ(last.size, 2u);
            EXPECT_EQ(last.type, ftString);
        }
    }
    // Guards the loop itself: if the suffix test stopped matching, the checks on the last field
    // would be skipped without a failure.
    EXPECT_EQ(codeTables, 21);
}

TEST(RecordSetCatalogue, FindsSetsAndFormatsByName) {
    // Addresses are compared, so the lookup must return the very format object and not one with
    // equal content.
    EXPECT_EQ(FindRecordSet("mpIncomRpt")->format, &kIncomRptFormat);
    // Set names are matched with exact case and with their prefix, unlike field names, which are
    // found ignoring ASCII case.
    EXPECT_EQ(FindRecordSet("mpincomrpt"), nullptr);
    EXPECT_EQ(FindRecordSet("IncomRpt"), nullptr);

    // A format is found by its own name when just one layout carries it.
    EXPECT_EQ(FindRecordFormat("Basic"), &kBasicFormat);
    EXPECT_EQ(FindRecordFormat("Addr0.Dat"), &kCodeAddr0Format);
    EXPECT_EQ(FindRecordFormat("Bank.Dat"), &kCodeBankFormat);
    EXPECT_EQ(FindRecordFormat("BankBSort.Dat"), &kCodeBankSortFormat);
    EXPECT_EQ(FindRecordFormat("列舉扣除額下載紀錄"), &kDedDlListFormat);
    // Where the format name is shared, the set name serves as the key. RentDeduct finds nothing,
    // while mpIncom and mpRentDeductTemp each lead to their own layout.
    EXPECT_EQ(FindRecordFormat("mpIncom"), &kIncomFormat);
    EXPECT_EQ(FindRecordFormat("mpRentDeductTemp"), &kRentDeductTempFormat);
    // A twin set leads to the format it shares with its original, here that of mpDisabl.
    EXPECT_EQ(FindRecordFormat("mpDisabl1"), &kDisablFormat);
    // A name carried by several layouts names none of them.
    for (std::string_view shared : {"RentDeduct", "UploadData", "AllDepnts", "Rehouse", "Disab", "Untitled"})
        EXPECT_EQ(FindRecordFormat(shared), nullptr) << shared;
    // Unknown and empty names give null and do not throw, so callers of the lookup have to test
    // the result.
    EXPECT_EQ(FindRecordFormat("NoSuchFormat"), nullptr);
    EXPECT_EQ(FindRecordFormat(""), nullptr);
}

// Position and declared attributes of one field; occurrence counts fields of
// the same name.
struct FieldSpot {
    std::string_view set;
    std::string_view field;
    // In bytes from the start of the record, counted from 0; the sum of the sizes of all fields
    // before this one.
    uint32_t offset;
    uint32_t size;
    TFieldType type;
    TParsingAlignment alignment;
    // Fills the part of the field that the value leaves free: '0' for right-aligned amounts, a
    // blank for text.
    char fillChar;
    // Number of decimals; -1 states none and is the lowest value a declaration may have. The
    // difference between 0 and -1 is tested, so the two must not be swapped.
    int32_t percision;
    // Set where the field may hold a negative number; text fields have it false.
    bool signBit;
    // Has a default so that rows can leave it out. Only the second SCTS_TRADE_INCM of
    // mpBasicImcomTot gives it, as 1.
    int occurrence = 0;
};

// Rows near the end of a layout guard the sizes before them, because a wider field moves each
// later offset. SPOUS_PROC_AMT of mpBasic at 1303 with 14 bytes ends at 1317, the stated record
// length. Neighbours need not touch: COL12 of mpIncom ends at 419 and COL13 starts at 420, while
// in mpRentDeductTemp COL13 follows directly at 187.
constexpr FieldSpot kFieldSpots[] = {
    {"mpBasic", "ADDR", 154, 80, ftString, paLeft, ' ', -1, false},
    {"mpBasic", "PAYER_DEP_PROP", 1231, 14, ftCurrency, paRight, '0', -1, false},
    {"mpBasic", "PAYER_PROC_INCM", 1259, 14, ftCurrency, paRight, '0', 0, false},
    {"mpBasic", "PAYER_DL_CERTTP", 1287, 1, ftString, paLeft, ' ', 0, false},
    {"mpBasic", "SPOUS_PROC_AMT", 1303, 14, ftCurrency, paRight, '0', 0, false},
    {"mpDepnt", "EXEMP", 77, 14, ftString, paLeft, ' ', 0, false},
    {"mpDepnt", "DEP_PROP", 106, 14, ftCurrency, paRight, '0', -1, false},
    {"mpDepnt", "PROP_AMT", 297, 14, ftCurrency, paRight, '0', 0, false},
    {"mpAllDepnts", "EXEMP", 77, 14, ftString, paLeft, ' ', -1, false},
    {"mpAllDepnts", "PROP_AMT", 297, 14, ftCurrency, paRight, '0', 0, false},
    {"mpIncom", "INCM_CODE1", 1, 2, ftInteger, paLeft, ' ', -1, false},
    {"mpIncom", "RENT_DED_ID", 233, 3, ftInteger, paRight, '0', 0, true},
    {"mpIncom", "LANO_TAX", 264, 14, ftCurrency, paRight, '0', 2, true},
    {"mpIncom", "RebuyChk", 339, 1, ftBoolean, paLeft, ' ', -1, false},
    {"mpIncom", "COL12", 400, 19, ftCurrency, paRight, '0', 4, false},
    {"mpIncom", "COL13", 420, 14, ftCurrency, paRight, '0', -1, false},
    {"mpRentDeductTemp", "LANO_TAX", 28, 14, ftCurrency, paRight, '0', 2, true},
    {"mpRentDeductTemp", "TOTAL", 98, 14, ftCurrency, paRight, '0', 0, true},
    {"mpRentDeductTemp", "COL12", 168, 19, ftCurrency, paRight, '0', 4, false},
    {"mpRentDeductTemp", "COL13", 187, 14, ftCurrency, paRight, '0', -1, false},
    {"mpDeduct", "DED_TP", 0, 2, ftInteger, paRight, '0', 0, true},
    {"mpDeduct", "LAND_ADD", 111, 360, ftString, paLeft, ' ', -1, false},
    {"mpDeduct", "DEDUCT_AMT", 545, 14, ftCurrency, paRight, '0', 0, true},
    {"mpDeduct", "RENT_DAYS", 574, 3, ftString, paLeft, ' ', -1, false},
    {"mpInvest", "PAY_DIVD", 62, 14, ftCurrency, paRight, '0', 0, true},
    {"mpInvest", "NEW_INVEST", 132, 1, ftString, paRight, ' ', -1, false},
    {"mpMainland", "Mainland_F", 70, 14, ftCurrency, paRight, '0', 0, true},
    {"mpMainland", "Mainland_E_Calc", 98, 14, ftString, paLeft, ' ', 0, false},
    {"mpRehouse", "SALE_PRICE", 7, 14, ftCurrency, paRight, '0', 0, true},
    {"mpRehouse", "ImcomSeqno", 324, 4, ftInteger, paRight, '0', 0, false},
    {"mpRehouseSum", "AMT", 28, 14, ftCurrency, paRight, '0', 0, true},
    {"mpRehouseSum", "AMT_last2YR", 112, 14, ftCurrency, paRight, '0', 0, true},
    {"mpBasicImcom", "RVNU_AMT", 177, 14, ftCurrency, paRight, '0', 0, false},
    {"mpBasicImcom", "INCM_AMT", 205, 14, ftCurrency, paRight, '0', 0, true},
    {"mpBasicImcom", "WH_TAX", 245, 14, ftCurrency, paRight, '0', -1, false},
    {"mpSecuIncm", "INCM_CODE2", 3, 1, ftString, paLeft, ' ', -1, false},
    {"mpSecuIncm", "STOCK_NUM", 234, 14, ftCurrency, paRight, '0', 0, true},
    {"mpSecuIncm", "SEQNO", 248, 4, ftInteger, paRight, '0', -1, false},
    {"mpUploadData", "AMT", 32, 14, ftCurrency, paRight, '0', 0, true},
    {"mpUploadData", "ACCT_LEN", 79, 2, ftInteger, paRight, '0', 0, true},
    {"mpUploadData", "UploadDateTime", 81, 23, ftString, paLeft, ' ', -1, false},
    {"mpUploadData", "REF_STUS", 162, 1, ftString, paLeft, ' ', -1, false},
    {"mpTmpUpload", "BANK_TP", 10, 1, ftString, paLeft, ' ', -1, false},
    {"mpTmpUpload", "ACCT_TP", 32, 1, ftString, paLeft, ' ', -1, false},
    {"mpCreditCard", "AMOUNT", 38, 11, ftCurrency, paRight, '0', -1, false},
    {"mpCreditCard", "AUTH_DATE", 55, 12, ftString, paLeft, ' ', -1, false},
    {"mpFCard", "PayedAmount", 43, 14, ftString, paLeft, ' ', -1, false},
    {"mpFCard", "VER", 80, 12, ftString, paLeft, ' ', -1, false},
    {"mpPayDiff", "DiffAmt", 31, 14, ftString, paLeft, ' ', -1, false},
    {"mpPayDiff", "FlgChgPayStus", 45, 14, ftString, paLeft, ' ', -1, false},
    {"mpSurvey", "OPINION", 1, 200, ftString, paLeft, ' ', -1, false},
    {"mpSurvey", "DL_CERTTP", 202, 1, ftString, paLeft, ' ', -1, false},
    {"mpDeductCalcDetail", "r9", 364, 14, ftCurrency, paRight, '0', 0, true},
    {"mpDeductCalcDetail", "r12_2", 490, 14, ftCurrency, paRight, '0', 0, true},
    {"mpDeductCalcDetail", "HOU _DAYS", 560, 3, ftCurrency, paRight, '0', -1, false},
    {"mpDeductCalcDetail", "RENT_DAYS", 563, 3, ftCurrency, paRight, '0', -1, false},
    {"mpDeductTotal", "DISAB_NO", 71, 3, ftInteger, paRight, '0', 0, true},
    {"mpDeductTotal", "CAN_EDU", 88, 1, ftString, paLeft, ' ', -1, false},
    {"mpDeductTotal", "TOTAL", 117, 14, ftCurrency, paRight, '0', 0, true},
    {"mpTestCalc", "d11", 757, 14, ftCurrency, paRight, '0', 0, false},
    {"mpTestCalc", "d17", 771, 14, ftCurrency, paRight, '0', 0, false},
    {"mpTestCalc", "d12", 799, 14, ftCurrency, paRight, '0', 0, false},
    {"mpTestCalc", "e17", 1023, 14, ftCurrency, paRight, '0', 0, false},
    {"mpTestCalc", "TOTAL", 1121, 14, ftCurrency, paRight, '0', 0, true},
    {"mpTestCalc", "t1_pageB", 1219, 14, ftCurrency, paRight, '0', -1, false},
    {"mpTestCalc", "e16_NoML", 1737, 14, ftCurrency, paRight, '0', -1, false},
    {"mpCalcAll", "c11", 66, 11, ftCurrency, paRight, '0', 0, false},
    {"mpCalcAll", "c7", 77, 11, ftCurrency, paRight, '0', -1, false},
    {"mpCalcAll", "Pay", 99, 11, ftCurrency, paRight, '0', 0, true},
    {"mpHint", "Hint_9", 99, 11, ftCurrency, paRight, '0', 0, true},
    {"mpHint", "Hint_10", 110, 11, ftCurrency, paRight, '0', 0, false},
    {"mpBasicImcomTot", "BASE_TAX", 0, 14, ftCurrency, paRight, '0', -1, false},
    {"mpBasicImcomTot", "BASE_INCOM", 14, 14, ftCurrency, paRight, '0', -1, true},
    {"mpBasicImcomTot", "SCTS_TRADE_INCM", 140, 14, ftCurrency, paRight, '0', -1, false},
    {"mpBasicImcomTot", "NO_CASH_DED", 266, 14, ftCurrency, paRight, '0', -1, false},
    {"mpBasicImcomTot", "SCTS_TRADE_INCM", 280, 14, ftCurrency, paRight, '0', -1, false, 1},
    {"mpSecuCalc", "A_2", 42, 14, ftCurrency, paRight, '0', 0, false},
    {"mpSecuCalc", "A_3", 56, 14, ftCurrency, paRight, '0', 0, false},
    {"mp54", "INCOM", 19, 14, ftCurrency, paRight, '0', -1, false},
    {"mp54", "WH", 33, 14, ftCurrency, paRight, '0', -1, false},
    {"mpInsure", "AMT", 176, 14, ftString, paLeft, ' ', -1, false},
    {"mpInsure", "INSURE_NM", 191, 156, ftString, paLeft, ' ', -1, false},
    {"mpDeb", "DATE", 396, 7, ftString, paLeft, ' ', -1, false},
    {"mpDeb", "ADDRESS", 403, 360, ftString, paLeft, ' ', -1, false},
    {"mpEdu", "AMT", 10, 14, ftString, paLeft, ' ', -1, false},
    {"mpEdu", "SHL_NM", 24, 156, ftString, paLeft, ' ', -1, false},
    {"mpDonate", "IDN", 10, 8, ftString, paLeft, ' ', -1, false},
    {"mpDonate", "DONATE_TP", 188, 1, ftString, paLeft, ' ', -1, false},
    {"mpMedici", "HSPT_NM", 24, 156, ftString, paLeft, ' ', -1, false},
    {"mpDisast", "REASON", 31, 120, ftString, paLeft, ' ', -1, false},
    {"mpDisast", "ORG", 151, 3, ftString, paLeft, ' ', -1, false},
    {"mpDisabl", "ADD", 10, 1, ftString, paLeft, ' ', -1, false},
    {"mpDisabl", "AMT", 11, 14, ftString, paLeft, ' ', -1, false},
    {"mpIncomRpt", "INCM_CODE0", 0, 10, ftString, paLeft, ' ', -1, false},
    {"mpIncomRpt", "INCM_CODE1", 10, 3, ftInteger, paLeft, ' ', -1, false},
    {"mpIncomRpt", "EMPL_DIVD_FV", 116, 14, ftCurrency, paRight, '0', -1, false},
    {"mpIncomRpt", "EMPL_DIVD_STK_VOLUME", 130, 14, ftInteger, paRight, '0', -1, false},
    {"mpIncomRpt", "EMPL_DIVD_EXEC_DATE", 144, 7, ftString, paRight, ' ', -1, false},
    {"mpIncomRpt", "EMPL_DIVD_TIME_PRC", 151, 14, ftCurrency, paRight, '0', -1, false},
    {"mpIncomRpt", "RANK", 179, 2, ftString, paLeft, ' ', -1, false},
    {"mpDedDlList", "DED_TP", 0, 2, ftString, paLeft, ' ', -1, false},
    {"mpDedDlList", "DOWNLOAD_AMT", 12, 14, ftCurrency, paRight, '0', 0, false},
    {"mpDedDlList", "INS_IDN", 26, 10, ftString, paLeft, ' ', -1, false},
    {"mpAllDepnts1", "IDN", 60, 10, ftString, paLeft, ' ', -1, false},
    {"mpDisab", "NM", 0, 20, ftString, paLeft, ' ', -1, false},
    {"mpDisab", "IDN", 20, 10, ftString, paLeft, ' ', -1, false},
    {"mpReport", "Item0", 11, 60, ftString, paLeft, ' ', -1, false},
    {"mpReport", "DocList", 351, 500, ftString, paLeft, ' ', -1, false},
    {"mpCodeAddr0", "NAME", 1, 6, ftString, paLeft, ' ', -1, false},
    {"mpCodeAddr1", "ZIP", 9, 3, ftString, paLeft, ' ', -1, false},
    {"mpCodeAddr2", "CTRL", 13, 2, ftString, paLeft, ' ', -1, false},
    {"mpCodeDepntTtl", "NAME", 2, 48, ftString, paLeft, ' ', -1, false},
    {"mpCodeIncom0", "COST", 76, 3, ftInteger, paLeft, ' ', 0, true},
    {"mpCodeIncom0", "WITHHOLD", 79, 2, ftFloat, paRight, '0', 0, true},
    {"mpCodeIncom1", "ID", 1, 2, ftInteger, paLeft, ' ', -1, false},
    {"mpCodeIncom1", "COST", 111, 3, ftInteger, paLeft, ' ', 0, true},
    {"mpCodeIncom1", "WITHHOLD_LIM", 116, 2, ftFloat, paRight, '0', 0, true},
    {"mpCodeDeduct", "ID", 0, 2, ftInteger, paRight, '0', 0, true},
    {"mpCodeBankKind", "NAME", 4, 40, ftString, paLeft, ' ', -1, false},
    {"mpCodeIncomTns", "INCM_NO", 9, 1, ftString, paLeft, ' ', -1, false},
    {"mpTaxUnit", "Tel", 118, 12, ftString, paLeft, ' ', -1, false},
    {"mpCodeIncomDownld", "INCM_FMT", 8, 3, ftString, paLeft, ' ', -1, false},
    {"mpATM", "ATM", 5, 3, ftString, paLeft, ' ', -1, false},
    {"mpCodeBasicIncom0", "INCM_NO", 75, 2, ftString, paLeft, ' ', -1, false},
    {"mpCodeBasicIncom1", "COST", 95, 3, ftInteger, paLeft, ' ', 0, false},
    {"mpCodeBasicIncom2", "subID", 3, 2, ftString, paLeft, ' ', -1, false},
    {"mpCodeBasicIncom2", "COST", 85, 3, ftInteger, paLeft, ' ', 0, false},
    {"mpCodeBank", "NAME", 9, 36, ftString, paLeft, ' ', -1, false},
    {"mpCodeBank", "ACCT_NO_LEN", 45, 2, ftString, paLeft, ' ', -1, false},
    {"mpCodeBankSort", "CONNECT", 47, 1, ftString, paLeft, ' ', -1, false},
    {"mpCodeIncomSecu0", "NAME", 1, 70, ftString, paLeft, ' ', -1, false},
    {"mpCodeIncomSecu1", "PREFERENTIAL", 81, 4, ftFloat, paRight, '0', -1, false},
    {"mpCodeIncomSecu2", "DETAILS", 3, 2, ftInteger, paLeft, ' ', -1, false},
    {"mpCodeIncomSecu2", "COST", 80, 3, ftInteger, paLeft, ' ', -1, false},
    {"mpCodeCmpIDN", "IDN2", 6, 6, ftString, paLeft, ' ', -1, false},
};

TEST(RecordFormats, FieldsSitAtTheirOffsetsWithTheirDeclaredAttributes) {
    // Collects the sets that had a row, for the coverage check below. The views point into the
    // constant table, so they stay valid.
    std::set<std::string_view> spotted;
    for (const FieldSpot &spot : kFieldSpots) {
        SCOPED_TRACE(std::string(spot.set) + "." + std::string(spot.field));
        const RecordFormatDecl &format = FormatOf(spot.set);
        const int index = FieldIndex(format, spot.field, spot.occurrence);
        // Stops before -1 is used as an index. A renamed field therefore ends the test at the
        // first row that names it.
        ASSERT_GE(index, 0);
        const FieldDecl &field = format.fields[index];
        // The offset is recomputed from the declared sizes, so this fails for a field that is
        // itself unchanged when an earlier one grew, shrank or moved.
        EXPECT_EQ(OffsetOf(format, index), spot.offset);
        EXPECT_EQ(field.size, spot.size);
        EXPECT_EQ(field.type, spot.type);
        EXPECT_EQ(field.alignment, spot.alignment);
        EXPECT_EQ(field.fillChar, spot.fillChar);
        EXPECT_EQ(field.percision, spot.percision);
        EXPECT_EQ(field.signBit, spot.signBit);
        spotted.insert(spot.set);
    }
    // Every layout of the catalogue is spot-checked (twins through their original).
    for (const RecordSetDecl &set : RecordSetCatalogue()) {
        // Compares the address of the field array and not of the format, so two formats over one
        // array count as one layout. mpInsure1 has no row of its own and is covered by mpInsure.
        // The lookup cannot give null here, because FormatOf has already found each of these
        // names.
        const bool layoutSpotted = std::ranges::any_of(spotted, [&](std::string_view name) {
            return FindRecordSet(name)->format->fields.data() == set.format->fields.data();
        });
        EXPECT_TRUE(layoutSpotted) << set.name;
    }
}

TEST(RecordFormats, OnlyTheDocumentsListKeepsFillCharactersWhenRead) {
    for (const RecordSetDecl &set : RecordSetCatalogue())
        for (const FieldDecl &field : set.format->fields) {
            // Both directions are tested: Item0 of mpReport must keep its fill characters, and any
            // other field that kept them would fail too. A reader of Item0 gets the padding of its
            // 60 bytes along with the text.
            const bool keepsFill = set.name == "mpReport" && field.name == "Item0";
            EXPECT_EQ(field.autoFilterFillChar, !keepsFill) << set.name << "." << field.name;
        }
}

// Display labels are the system's texts, trailing blanks included.
struct LabelSpot {
    // The set is needed beside the field because one field name can carry different labels:
    // BANK_TP reads differently in mpUploadData and mpTmpUpload.
    std::string_view set;
    std::string_view field;
    std::string_view label;
};

// The comparison is exact, so the blank at the end of the label of r9 is part of the expected
// text, while s9 has none. An empty label is a valid expectation too: CORRECTION must exist and
// have no text.
constexpr LabelSpot kLabelSpots[] = {
    {"mpUploadData", "PAYBACK_BANK_TP", "退稅帳號金融機構類別 "},
    {"mpUploadData", "DL_BANK_TP", "原下載帳號金融機構類別 "},
    {"mpUploadData", "BANK_TP", "金融機構類別/一般繳稅類別"},
    {"mpTmpUpload", "BANK_TP", "金融機構類別"},
    {"mpDeductCalcDetail", "r9", "依公職人員選罷法規定候選人之競選經費實際發生金額 "},
    {"mpDeductCalcDetail", "s9", "依公職人員選罷法規定候選人之競選經費可扣除金額"},
    {"mpIncom", "RENT_DED_ID", "鍵值(UniqueNo)"},
    {"mpIncom", "COL12", "小計算機對應欄位12(有小數點)"},
    {"mpRentDeductTemp", "COL12", "對應欄位12(有小數點)"},
    {"mpEdu", "AMT", "繳費金額（含學雜費及宿舍費）"},
    {"mpCodeIncomDownld", "INCM_FMT", "Velmora格式代號"},
    {"mpCodeIncom0", "COST", "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"mpSecuCalc", "GG_TOL", "證券交易所得總額(證券交易所得扣繳稅額(無法證明原始取得成本者)(GG1~GGN)"},
    {"mpBasicImcomTot", "SCTS_TRADE_INCM", "有價證券交易所得"},
    {"mpBasic", "CORRECTION", ""},
    {"mpCreditCard", "CARD_NO", ""},
};

TEST(RecordFormats, DisplayLabelsAreTheSystemTexts) {
    for (const LabelSpot &spot : kLabelSpots) {
        const RecordFormatDecl &format = FormatOf(spot.set);
        // Finds the first field of the name, as a label row has no occurrence. The second
        // SCTS_TRADE_INCM is therefore tested after the loop.
        const int index = FieldIndex(format, spot.field);
        ASSERT_GE(index, 0) << spot.set << "." << spot.field;
        EXPECT_EQ(format.fields[index].displayLabel, spot.label) << spot.set << "." << spot.field;
    }
    // The two fields of the same name differ in their labels; this one carries the suffix (A2),
    // and occurrence 1 selects it.
    const RecordFormatDecl &basicTax = kBasicImcomTotFormat;
    EXPECT_EQ(basicTax.fields[FieldIndex(basicTax, "SCTS_TRADE_INCM", 1)].displayLabel,
              "有價證券交易所得(A2)");
}

// The dependants are copied byte for byte into the list of all persons, so the
// two layouts agree field for field; only EXEMP's decimals and DEP_PROP's
// label are declared differently.
TEST(RecordFormats, AllPersonsHaveTheDependantsLayout) {
    // Must hold before the loop, which reads both layouts with one index.
    ASSERT_EQ(kAllDepntsFormat.fields.size(), kDepntFormat.fields.size());
    std::set<std::string> differences;
    for (size_t i = 0; i < kDepntFormat.fields.size(); ++i) {
        const FieldDecl &dependant = kDepntFormat.fields[i];
        const FieldDecl &person = kAllDepntsFormat.fields[i];
        SCOPED_TRACE(std::string(dependant.name));
        // Names are compared position by position, so two swapped fields of equal size fail
        // although a byte copy would still fit.
        EXPECT_EQ(person.name, dependant.name);
        EXPECT_EQ(person.size, dependant.size);
        EXPECT_EQ(person.type, dependant.type);
        EXPECT_EQ(person.alignment, dependant.alignment);
        EXPECT_EQ(person.fillChar, dependant.fillChar);
        EXPECT_EQ(person.signBit, dependant.signBit);
        // Differences in decimals and labels are collected and not failed at once, because they do
        // not affect the bytes copied. EXEMP has 0 decimals for the dependants and -1 here.
        if (person.percision != dependant.percision)
            differences.insert(std::string(person.name) + " decimals");
        if (person.displayLabel != dependant.displayLabel)
            differences.insert(std::string(person.name) + " label");
    }
    // Compared as an exact set: a new difference fails, and so does one that disappears, so the
    // two known ones stay on record.
    EXPECT_EQ(differences, (std::set<std::string>{"EXEMP decimals", "DEP_PROP label"}));
    EXPECT_EQ(kAllDepntsFormat.fields[FieldIndex(kAllDepntsFormat, "DEP_PROP")].displayLabel,
              "財產交易特別扣除額");

    // The persons chosen for the second download carry the first two fields.
    ASSERT_EQ(kAllDepnts1Format.fields.size(), 2u);
    // Compares name, size and label of both fields. The first takes 60 bytes and IDN 10, which
    // gives the 70 stated for mpAllDepnts1.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(kAllDepnts1Format.fields[i].name, kAllDepntsFormat.fields[i].name);
        EXPECT_EQ(kAllDepnts1Format.fields[i].size, kAllDepntsFormat.fields[i].size);
        EXPECT_EQ(kAllDepnts1Format.fields[i].displayLabel, kAllDepntsFormat.fields[i].displayLabel);
    }
}

// The sets of a pair point to one format object, which is stronger than having equal layouts: a
// change to one is a change to the other.
TEST(RecordFormats, TwinSetsShareOneLayout) {
    const std::pair<std::string_view, std::string_view> twins[] = {
        {"mpInsure1", "mpInsure"}, {"mpDeb1", "mpDeb"},       {"mpEdu1", "mpEdu"},
        {"mpDonate1", "mpDonate"}, {"mpMedici1", "mpMedici"}, {"mpDisast1", "mpDisast"},
        {"mpDisabl1", "mpDisabl"}};
    for (const auto &[twin, original] : twins)
        EXPECT_EQ(FindRecordSet(twin)->format, FindRecordSet(original)->format) << twin;

    EXPECT_EQ(kCodeBankSortFormat.name, "BankBSort.Dat");
    // The two bank tables differ in the name of their format, so they are separate objects, but
    // both refer to one field array. Their files can be loaded into the same set because of this.
    EXPECT_EQ(kCodeBankSortFormat.fields.data(), kCodeBankFormat.fields.data());
    EXPECT_EQ(kCodeBankSortFormat.fields.size(), kCodeBankFormat.fields.size());
}

// Fields that two layouts exchange by name must agree in size and coding.
TEST(RecordFormats, FieldsExchangedByNameAgree) {
    // The first of each pair is the smaller layout, whose fields are looked up in the second.
    // Fields found only in the second are not examined.
    const std::pair<const RecordFormatDecl *, const RecordFormatDecl *> pairs[] = {
        {&kRentDeductTempFormat, &kIncomFormat}, {&kTmpUploadFormat, &kUploadDataFormat}};
    for (const auto &[part, whole] : pairs) {
        for (const FieldDecl &field : part->fields) {
            // Looked up by name because positions differ: LANO_TAX starts at 28 in
            // mpRentDeductTemp and at 264 in mpIncom, with 14 bytes and 2 decimals in both.
            const int index = FieldIndex(*whole, field.name);
            if (index < 0) {
                EXPECT_EQ(field.name, "TOTAL"); // the dialogs' own sum
                // Without a partner there is nothing to compare, and an index of -1 must not reach
                // the next line.
                continue;
            }
            const FieldDecl &other = whole->fields[index];
            SCOPED_TRACE(std::string(field.name));
            // Labels are not compared, since they may differ without harm to the value: COL12 has
            // a longer label in mpIncom than in mpRentDeductTemp.
            EXPECT_EQ(field.size, other.size);
            EXPECT_EQ(field.type, other.type);
            EXPECT_EQ(field.alignment, other.alignment);
            EXPECT_EQ(field.fillChar, other.fillChar);
            EXPECT_EQ(field.percision, other.percision);
            EXPECT_EQ(field.signBit, other.signBit);
        }
    }
    // The download list reuses the income format's name with a layout of its own.
    EXPECT_EQ(kIncomRptFormat.name, kIncomFormat.name);
    // The first field alone shows that the layouts are incompatible: 10 bytes against 1. Records
    // of the two must not be copied byte for byte in spite of the common name.
    EXPECT_EQ(kIncomRptFormat.fields[0].size, 10u);
    EXPECT_EQ(kIncomFormat.fields[0].size, 1u);
}

TEST(RecordFormats, CodeTableNameOfSixBytesHoldsThreeCharacters) {
    const FieldDecl &name = kCodeAddr0Format.fields[FieldIndex(kCodeAddr0Format, "NAME")];
    // Sizes count bytes in code page 950, where each of these characters takes two: 3 times 2 is
    // 6. In UTF-8 the same text has 9 bytes and would not fit.
    EXPECT_EQ(Utf8ToCp950("臺北市").size(), name.size);
}

// Numeric fields that the layouts declare left-aligned with blank fill.
const std::set<std::pair<std::string_view, std::string_view>> kLeftAlignedNumbers = {
    {"mpIncom", "INCM_CODE1"},    {"mpBasicImcom", "INCM_CODE1"}, {"mpSecuIncm", "INCM_CODE1"},
    {"mpIncomRpt", "INCM_CODE1"}, {"mpCodeIncom0", "COST"},       {"mpCodeIncom1", "ID"},
    {"mpCodeIncom1", "COST"},     {"mpCodeBasicIncom1", "ID"},    {"mpCodeBasicIncom1", "COST"},
    {"mpCodeBasicIncom2", "ID"},  {"mpCodeBasicIncom2", "COST"},  {"mpCodeIncomSecu1", "ID"},
    {"mpCodeIncomSecu1", "COST"}, {"mpCodeIncomSecu2", "ID"},     {"mpCodeIncomSecu2", "DETAILS"},
    {"mpCodeIncomSecu2", "COST"}};

// Applies the general rules to each field of the catalogue, including those without a row in the
// spot tables. The known exceptions are collected and compared as whole sets at the end.
TEST(RecordFormats, EveryDeclarationIsSelfConsistent) {
    const std::set<TFieldType> accepted = {ftString,  ftSmallint, ftInteger,    ftWord,
                                           ftBoolean, ftFloat,    ftCurrency,   ftDate,
                                           ftTime,    ftDateTime, ftWideString, ftLargeint};
    std::set<std::pair<std::string_view, std::string_view>> leftAlignedNumbers, duplicates;
    for (const RecordSetDecl &set : RecordSetCatalogue()) {
        // Created anew for each set, so a name used in two layouts is no duplicate. It holds
        // strings because the upper-case text is a temporary that a view would outlive.
        std::set<std::string> names;
        for (const FieldDecl &field : set.format->fields) {
            SCOPED_TRACE(std::string(set.name) + "." + std::string(field.name));
            EXPECT_FALSE(field.name.empty());
            // A field of size 0 would share its offset with the next one and could hold nothing.
            EXPECT_GT(field.size, 0u);
            EXPECT_TRUE(accepted.contains(field.type));
            EXPECT_TRUE(field.fillChar == ' ' || field.fillChar == '0');
            EXPECT_GE(field.percision, -1);
            // Decimals are stored without their point, which saves a byte: 1.00 in a field with
            // two decimals takes the three digits 100.
            EXPECT_TRUE(field.hideDot);
            // Labels are written as UTF-8 in the declarations and must have a form in code page
            // 950; the conversion gives no value for a character that page lacks.
            EXPECT_TRUE(TryUtf8ToCp950(field.displayLabel).has_value());
            if (IsNumeric(field.type)) {
                // Reading a left-aligned field strips every fill byte inside it.
                if (field.fillChar == '0') {
                    // With left alignment and zero fill, the value 100 would come back as 1,
                    // because its own zeros count as fill.
                    EXPECT_EQ(field.alignment, paRight);
                }
                // Left alignment is allowed for a number with blank fill, but only for the fields
                // listed above, so it is noted here and compared later.
                if (field.alignment == paLeft)
                    leftAlignedNumbers.insert({set.name, field.name});
            } else {
                // Text padded with '0' would lose zeros that belong to the value when it is read,
                // so blank fill is required.
                EXPECT_EQ(field.fillChar, ' ');
                EXPECT_FALSE(field.signBit);
            }
            // The insertion fails when the upper-case name is already present, so two names that
            // differ only in case count as duplicates.
            if (!names.insert(UpperAscii(field.name)).second)
                duplicates.insert({set.name, field.name});
        }
    }
    // A listed field that becomes right-aligned fails here too, so the list has to follow the
    // layouts in both directions.
    EXPECT_EQ(leftAlignedNumbers, kLeftAlignedNumbers);
    // Names are found ignoring ASCII case; one layout declares a name twice.
    const std::set<std::pair<std::string_view, std::string_view>> expectedDuplicates = {
        {"mpBasicImcomTot", "SCTS_TRADE_INCM"}};
    // One entry stands for the second SCTS_TRADE_INCM. A lookup by name cannot tell the two apart,
    // so a new layout with a repeated name must not pass unnoticed.
    EXPECT_EQ(duplicates, expectedDuplicates);
}

} // namespace
