#pragma once
// The satisfaction survey that follows a download: what it asks under which
// login, and the answer it keeps in mpSurvey (one record, written to the
// return file as its type 98 record).
#include <string>

class TdmZVRMain;

// The inputs of the survey while it is shown: the login mode (or the
// identity method of a spouse/dependants download, 8 the query code), "Y"
// when the data came from a tax-office file import, and whether it follows
// a spouse/dependants download.
extern int SurveyMode;
extern std::string SurveyImportMark;
extern bool SurveyForDependants;

// The question over the satisfaction items (UTF-8).
std::string SurveyQuestion(int mode, const std::string& importMark);
// Whether the source of the health-card way is asked too.
bool SurveyAsksSource(int mode);
// DL_CERTTP: "2" citizen card, "3"/"7" financial certificate of issuer 1 to
// 50 / above 100 (51 to 100 blank), "8" query code or household number not
// imported, "A" health card, else blank.
std::string SurveyCertTp(int mode, const std::string& importMark, int issuerIndex);
// Whether the return already holds an answer (LEVEL not blank).
bool SurveyAnswered(TdmZVRMain& dm);

struct TSurveyAnswer {
    int level = 0;       // 1 to 5; 0 none chosen
    std::string opinion; // UTF-8
    int source = 0;      // 1 to 3, asked under the health card only
};
// Stores the answer under the survey inputs; false (nothing stored) when no
// satisfaction item is chosen. The opinion is kept to the field's 200 bytes,
// never cut inside a character.
bool StoreSurveyAnswer(TdmZVRMain& dm, const TSurveyAnswer& answer, int issuerIndex);
