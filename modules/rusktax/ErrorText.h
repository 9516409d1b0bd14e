#pragma once
// The texts of the tax signing module's codes (UTF-8), each with its code
// in place of "%d"; trailing blanks belong to the texts.
#include <string>

// The codes the tax signing object sets.
enum TTaxSignCode : int {
    TaxSignOk = 0,
    NoContent = 3000,
    Cancelled = 3001,
    UnknownParticipant = 3002,
    NoIdNumber = 3003,
    CertExpired = 3004,
    CertNotYetValid = 3005,
    WrongPin = 3006,
    WrongPfxPassword = 3008,
    NoFittingCert = 3009,
    NotPfx = 3011,
    CertFileUnreadable = 3012,
    NoCertSelected = 3013,
    NoSignatureUsage = 3015,
    TokenLibraryMissing = 3018,
    TokenLoginFailedCode = 3019,
    NoTokenCert = 3023,
    DialogFailed = 8001,
    SigningFailed = 8061,
};

std::string ErrorText(int code);
