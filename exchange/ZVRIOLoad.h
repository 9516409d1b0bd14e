#pragma once
// Reading the records of a return record file into the return, and the
// telephone texts of the file ("02-23456789#123") split into the fields of
// the basic record.
#include <string>
#include <string_view>

class TdmZVRIO;
class TRecordParsing;

// Reads one record into the record sets of the module's main data module by
// the field rules of its type; the types a load passes over change nothing.
// A load reads every record of a file this way, then computes the return.
// EParsingRecordError for a type that no return file holds.
void ReadReturnRecord(TdmZVRIO& io, const TRecordParsing& record);

// The text before the first "-"; empty when there is none.
std::string PhoneAreaCode(std::string_view text);
// The text after the first "-" (all of it without one), at most 50
// characters, cut before the first "#".
std::string PhoneNumber(std::string_view text);
// The text after the first "#", at most 20 characters; empty without one.
std::string PhoneExtension(std::string_view text);
