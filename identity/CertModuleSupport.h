#pragma once
// What the certificate-module front-ends share: the registration check
// before creation and the text of a file to be signed.
#include <string>

// When the ProgID is not registered: the information message and the log
// line "金融憑證元件(" + progID + ")未註冊". Creation is tried all the same.
void CheckCertComponentRegistered(const std::string& progID);
// The file's bytes up to its first zero byte as CP950 text, in UTF-8.
// File errors raise.
std::string CertFileText(const std::string& fileName);
// The plain message box of a probe that raised: "讀取憑證錯誤".
void ShowCertReadError();
