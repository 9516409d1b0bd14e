#pragma once
// The key material built into the ciphers, kept as settings with their
// default values. The program may override them once at start, before any
// file is read; every cipher reads them from here. Texts are UTF-8.
#include <string>

struct TCipherSettings {
    // Appended to the password before hashing by the record cipher.
    std::string RecordCipherSalt = "HarborLanterns";
    // Pass phrase of the code tables and the tax-unit data.
    std::string CodeTablePassPhrase = "晴川雲海科技事業集團";
    // Pass phrase of the last-opened-files settings file.
    std::string SettingsFilePassPhrase = "pinewood";
};

// The program's cipher settings.
TCipherSettings& CipherSettings();
