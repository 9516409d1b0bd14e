#pragma once
// For logins over the built tax signing module: its prompts answering every
// passphrase, and signing certificates in the current user's "MY" store.
// (Kept apart from the form tests: OpenSSL's headers clash with theirs.)
#include "platform/SharedModule.h"
#include "tools/taxserver/TestCertificates.h"

#include <filesystem>
#include <string>
#include <vector>

// false when the module lacks its test export.
bool AnswerTaxModulePassphrases(TSharedModule& module, const std::string& passphrase);
void QuietTaxModulePrompts(TSharedModule& module);
// UTF-8 string attributes in their encoded order.
std::vector<TNameAttribute> Utf8Names(std::initializer_list<std::pair<const char*, const char*>> parts);
// A certificate of the subject under the issuer (empty: the CA's own name)
// with its key enciphered by the passphrase.
void AddToMyStore(const TTestCertificates& ca, const std::filesystem::path& folder,
                  const std::vector<TNameAttribute>& subject, const std::vector<TNameAttribute>& issuer,
                  const std::string& passphrase);
