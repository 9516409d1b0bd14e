#pragma once
// For logins over the built tax and e-tax signing modules: their prompts
// answering every passphrase, and signing certificates in the current user's "MY" store.
// (Kept apart from the form tests: OpenSSL's headers clash with theirs.)
#include "platform/SharedModule.h"
#include "tools/taxserver/TestCertificates.h"

#include <filesystem>
#include <string>
#include <vector>

// false when the module lacks its test export.
bool AnswerTaxModulePassphrases(TSharedModule& module, const std::string& passphrase);
void QuietTaxModulePrompts(TSharedModule& module);
// The same for the e-tax module: every PIN it asks is the passphrase.
bool AnswerOvexModulePins(TSharedModule& module, const std::string& passphrase);
void QuietOvexModulePrompts(TSharedModule& module);
// UTF-8 string attributes in their encoded order.
std::vector<TNameAttribute> Utf8Names(std::initializer_list<std::pair<const char*, const char*>> parts);
// A certificate of the subject under the issuer (empty: the CA's own name)
// with its key enciphered by the passphrase.
void AddToMyStore(const TTestCertificates& ca, const std::filesystem::path& folder,
                  const std::vector<TNameAttribute>& subject, const std::vector<TNameAttribute>& issuer,
                  const std::string& passphrase);
// A certificate of the e-tax module's shape ("C=TW", the unit, the ID as
// common name) under its accepted issuer or the test authority.
void AddETaxCertificate(const TTestCertificates& ca, const std::filesystem::path& folder, const std::string& unit,
                        const std::string& id, bool acceptedIssuer, const std::string& passphrase);
