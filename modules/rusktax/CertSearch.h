#pragma once
// The choice of a certificate among the entries of a store or of an
// imported PFX file for a participant row's pattern: the fitting one with
// digital-signature usage, valid now, whose start of validity is latest
// (the first one met on a tie), or the code of what stood in the way.
#include "platform/CertStore.h"

#include <ctime>
#include <optional>
#include <string_view>
#include <vector>

struct TCertChoice {
    int code = 0; // 0 when `cert` holds the choice
    std::optional<TCertEntry> cert;
};

// The "MY" store road: a non-fitting certificate gives 3009 only while
// nothing is pending or kept; a valid fitting certificate of a row with a
// row error ends the walk with that error; expiry (3004) and a later start
// (3005) count only for rows without one.
TCertChoice ChooseFromStore(const std::vector<TCertEntry>& entries, std::string_view pattern, int rowError,
                            time_t now);
// The PFX road: the last code met stands (3013, 3014, 3015, 3004, 3005),
// 3013 when the file holds nothing at all.
TCertChoice ChooseFromPfx(const std::vector<TCertEntry>& entries, std::string_view pattern, time_t now);
