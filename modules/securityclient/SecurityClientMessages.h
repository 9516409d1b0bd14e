#pragma once
// The module's message table: the text of a result code in English or in
// Chinese, and the system's texts of the other codes the module passes on.
#include <cstdint>
#include <optional>
#include <string>

// The table's text of the code; nullopt for a code it has no row of.
std::optional<std::string> SecurityClientTableMessage(uint32_t code, bool english);
// The text of any code: the table's, else the system's (PC/SC and the few
// platform codes the module passes on), else "Unknown Error Message".
std::string SecurityClientMessage(uint32_t code, bool english);
