#pragma once
// The fixed answers of the try-out server: one sample household, and what
// each path of the tax server answers for it.
#include <string>

class TLocalTaxServer;

// The sample taxpayer a query-code download brings.
struct TSampleTaxpayer {
    std::string idn = "A123456789";
    std::string name = "王大明";
    std::string birthYear = "065"; // ROC year
};

// The filing number of an accepted upload.
inline constexpr const char* SampleFilingNumber = "1050000001";

// The records of the taxpayer's return as a download carries them: record 1
// with year 105, name, ID and birth year, then record 0, made by the
// return-file module over the code tables of ExeDir.
std::string SampleReturnRecords(const TSampleTaxpayer& taxpayer);

// Every path of the tax server answers, whatever was asked:
// - the version check: the program's version digits with the release date
//   1060518, so the built program is the latest;
// - the household check and the signature check: passed;
// - the download: the sample taxpayer's return (SampleReturnRecords);
// - the upload: accepted as SampleFilingNumber with nothing to pay.
void AnswerWithSamples(TLocalTaxServer& server, const std::string& programDigits, const TSampleTaxpayer& taxpayer);
