#pragma once
// The form of the barcode record text: records of comma-separated fields
// ended by ";", the types with several rows as a header "TAG,n;" and rows,
// and beside it the printed text of the same records with their line ends
// and check numbers; the person numbers by which the records name the
// persons of the return.
//
// Every text is the CP950 bytes the record sets hold; nothing is converted.
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class TCustomInfoParsing;
class TMemoryParsing;
class TdmZVRMain;

// One record (with its tag) or one row of a multi-row type (without one).
class TBarcodeRecord {
public:
    // A row: its fields only.
    TBarcodeRecord() = default;
    // A record: the tag is its first field.
    explicit TBarcodeRecord(std::string_view tag) { Add(tag); }

    TBarcodeRecord& Add(std::string_view value);
    // A line end after the field added last, in the printed form only.
    TBarcodeRecord& BreakAfter();

    // The fields joined by "," and ended by ";".
    std::string BarcodeForm() const;
    // CRC8Text of the barcode form with its last ";" turned into ",".
    std::string CheckNumber() const;
    // The fields each followed by "," with the line ends asked for, then
    // the check number, ";" and CR LF.
    std::string PrintedForm() const;

private:
    std::string fields_;  // every field followed by ","
    std::string printed_; // the same with the line ends
};

// The fields of the current record, in the order given, each trimmed or
// as the accessor gives it.
void AddFields(TBarcodeRecord& record, const TCustomInfoParsing& set,
               std::initializer_list<std::string_view> names);
void AddUntrimmedFields(TBarcodeRecord& record, const TCustomInfoParsing& set,
                        std::initializer_list<std::string_view> names);

// A single-row record: appends its printed form and returns its barcode form.
std::string WriteRecord(const TBarcodeRecord& record, std::string& printed);
// A multi-row type: the header "TAG,n;" and the rows; with no rows nothing
// at all (an empty result, nothing printed). The printed header ends with
// CR LF and carries no check number.
std::string WriteRows(std::string_view tag, const std::vector<TBarcodeRecord>& rows, std::string& printed);

// A multi-row type with one row a record of the set, walked first to last
// (left on its last record); `fill` writes the row of the current record,
// numbered from 1.
std::string WriteRowPerRecord(std::string_view tag, TMemoryParsing& set, std::string& printed,
                              const std::function<void(TBarcodeRecord& row, int number)>& fill);

// "0" for "Y", "1" for anything else ("N", blank).
std::string YesNoToDigit(std::string_view flag);

// The two-digit numbers of the persons of the return: "01" the taxpayer,
// "02" the spouse (when the spouse has an ID), "03" on the dependants in the
// order of mpDepnt.
struct TPersonCodes {
    // The taxpayer's IDN + "01", the spouse's SPOUS_IDN padded with blanks
    // to 10 characters + "02", each dependant's IDN padded to 10 characters
    // + its number + "-".
    std::string text;
    // Trimmed ID to number; an ID held twice keeps its first number.
    std::map<std::string, std::string, std::less<>> numbers;
    // The first dependant whose ID an earlier person holds already; empty
    // when every ID is held once. Empty IDs are never taken for repeats.
    std::string repeatedID;

    // The number of the ID (trimmed); empty for an ID the return does not hold.
    std::string NumberOf(std::string_view id) const;
};

// From the first record of mpBasic and every record of mpDepnt (left on
// its last record).
TPersonCodes BuildPersonCodes(TdmZVRMain& dm);
