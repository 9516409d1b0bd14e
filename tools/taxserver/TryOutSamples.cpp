/*
 * Builds the fixed replies of the try-out server and registers them by path. AnswerWithSamples
 * sets one standing reply for each of five paths; for the download it calls SampleReturnRecords,
 * which has RecordText lay out two fixed-length records through the return-file module's parsers.
 * Text starts as UTF-8 here and is turned into CP950 before it enters a record or reply.
 */
#include "tools/taxserver/TryOutSamples.h"

#include "exchange/ZVRIO.h"
#include "exchange/ZVRIODataModule_87.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "returndata/ZVRDataModule.h"
#include "tools/taxserver/LocalTaxServer.h"

#include <utility>
#include <vector>

namespace {

// The server's time of the sample replies: 1 May 2017, 09:30.
constexpr const char* SampleServerTime = "20170501093000";

// Clears the parser first, so no earlier field values slip in, and takes the record ID from the
// parser's own format name.
std::string RecordText(TdmZVRIO& io, int type, const std::vector<std::pair<const char*, std::string>>& fields) {
    TRecordParsing& parser = *io.RecordParser(type);
    parser.ClearFields();
    parser.SetFieldAsString("RecordID", parser.GetRecordFormatName());
    for (const auto& [field, value] : fields)
        parser.SetFieldAsString(field, Utf8ToCp950(value));
    std::string text = parser.GetPlainText();
    // Pads with spaces to the full record length, so the next record can follow directly.
    text.resize(parser.GetRecordLength(), ' ');
    return text;
}

} // namespace

std::string SampleReturnRecords(const TSampleTaxpayer& taxpayer) {
    TdmZVRMain module;
    TdmZVRIO_87 older;
    TdmZVRIO io(module, older);
    // Record 0 gets no fields beyond its record ID.
    return RecordText(io, 1,
                      {{"YR", "105"},
                       {"TAX_PAYER", taxpayer.name},
                       {"IDN", taxpayer.idn},
                       {"BIRTH", taxpayer.birthYear}}) +
           RecordText(io, 0, {});
}

void AnswerWithSamples(TLocalTaxServer& server, const std::string& programDigits,
                       const TSampleTaxpayer& taxpayer) {
    server.AnswerAlways(VersionPath, TScriptedReply::Text(programDigits + ",1060518"));
    server.AnswerAlways(HouseholdPath, TScriptedReply::Text("result_id=0>"));
    server.AnswerAlways(SignValidPath, TScriptedReply::Text("result_id=0>"));
    server.AnswerAlways(DownloadPath,
                        TScriptedReply::Text("result_id=0>result_data=" + Base64Encode(SampleReturnRecords(taxpayer)) +
                                             ">date_time=" + SampleServerTime + ">"));
    // The result_data value nests its own list, whose items end in "]" while the outer ones end in
    // ">".
    server.AnswerAlways(UploadPath, TScriptedReply::Text(std::string("result_id=0>result_data=PFN=") +
                                                         SampleFilingNumber + "]MESSAGE=" + Utf8ToCp950("已收件") +
                                                         "]AMT=0]>date_time=" + SampleServerTime +
                                                         ">success_times=1>"));
}
