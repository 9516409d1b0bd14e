/*
 * Chooses the survey's wording and certificate code from the way the user logged in, and keeps the
 * answer in the single record of mpSurvey. StoreSurveyAnswer takes the login mode and import mark
 * from the globals below, not from its caller, so they must be set before it runs.
 */
#include "exchange/SurveyRules.h"

#include "exchange/ServerRequests.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLoginState.h"
#include "recordmodel/RecordText.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

int SurveyMode = 0;
std::string SurveyImportMark;
bool SurveyForDependants = false;

namespace {

constexpr size_t kOpinionBytes = 200;

// The mode may be a download method or a login mode. The query code counts whatever the mark is;
// household mode counts unless the mark is exactly "Y", so an empty mark means not imported.
bool QueryCodeWay(int mode, const std::string& importMark) {
    return mode == dlmQueryCode || (mode == LoginModeHousehold && importMark != "Y");
}

} // namespace

std::string SurveyQuestion(int mode, const std::string& importMark) {
    if (QueryCodeWay(mode, importMark))
        return "請問您對於本年「查詢碼」機制查詢課稅年度所得及扣除額資料服務項目是否滿意?";
    if (mode == LoginModeHealthCard)
        return "請問您對於本年「健保卡+註冊密碼」認證機制查詢課稅年度所得及扣除額資料服務是否滿意?";
    return "請問您對於本查詢課稅年度所得及扣除額資料服務項目是否滿意?";
}

bool SurveyAsksSource(int mode) { return mode == LoginModeHealthCard; }

// Not interchangeable with FinancialCertTp: issuer 0 is blank here but "3" there, and 51 to 100
// are blank here but "4" there.
std::string SurveyCertTp(int mode, const std::string& importMark, int issuerIndex) {
    if (mode == LoginModeCitizenCard)
        return "2";
    if (mode == LoginModeFinancialCert) {
        if (issuerIndex >= 1 && issuerIndex <= 50)
            return "3";
        return issuerIndex > 100 ? "7" : "";
    }
    if (QueryCodeWay(mode, importMark))
        return "8";
    return mode == LoginModeHealthCard ? "A" : "";
}

bool SurveyAnswered(TdmZVRMain& dm) {
    if (dm.mpSurvey.GetRecordCount() == 0)
        return false;
    // Moves the table to its first record and leaves it there.
    dm.mpSurvey.First();
    return !TrimBlanks(dm.mpSurvey.GetFieldAsString("LEVEL")).empty();
}

bool StoreSurveyAnswer(TdmZVRMain& dm, const TSurveyAnswer& answer, int issuerIndex) {
    // Checked before anything is touched, so a refused answer leaves the table as it was.
    if (answer.level < 1 || answer.level > 5)
        return false;
    const std::string opinion = Utf8ToCp950(answer.opinion);
    TMemoryParsing& survey = dm.mpSurvey;
    // A record is added only to an empty table; answering again overwrites the earlier answer.
    if (survey.GetRecordCount() == 0) {
        survey.Append();
        survey.Post();
    }
    TRecordEdit edit(survey);
    dm.mpSurvey.SetFieldAsString("LEVEL", std::to_string(answer.level));
    // The limit counts CP950 bytes, hence the conversion first. One ASCII letter and 100 two-byte
    // characters make 201 bytes and are cut to 199, as byte 200 would be half a character.
    dm.mpSurvey.SetFieldAsString("OPINION", opinion.substr(0, Cp950FittingLength(opinion, kOpinionBytes)));
    dm.mpSurvey.SetFieldAsString("SOURCE", SurveyAsksSource(SurveyMode) && answer.source > 0
                                               ? std::to_string(answer.source)
                                               : std::string());
    dm.mpSurvey.SetFieldAsString("DL_CERTTP", SurveyCertTp(SurveyMode, SurveyImportMark, issuerIndex));
    edit.Post();
    return true;
}
