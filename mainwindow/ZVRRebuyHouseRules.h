#pragma once
// The repurchase text of a house sale (RebuyData) and the checks of the
// repurchase dialog, and the renminbi conversion of the currency dialog.
//
// RebuyData is 280 CP950 bytes: eight pieces, each padded on the left with
// blanks to its width in bytes and read back trimmed.
#include "helpers/Currency.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The pieces in their order, CP950 texts.
struct TRebuyFields {
    std::string rebuyDate;  // YYYMMDD                      REBUY_YR
    std::string rebuyPrice; //                               REBUY_PRICE
    std::string rebuyLosn;  // location of the new house     REBUY_LOSN
    std::string salePrice;  //                               SALE_PRICE
    std::string saleAddr;   // household address, sale year  SALE_ADDR
    std::string saleLos;    // location of the sold house    SALE_LOS
    std::string saleDate;   // YYYMMDD                       SALE_YR
    std::string seqno;      // Seqno of the income item      ImcomSeqno
    friend bool operator==(const TRebuyFields&, const TRebuyFields&) = default;
};

inline constexpr std::array<size_t, 8> RebuyPieceWidths = {7, 11, 80, 11, 80, 80, 7, 4};
inline constexpr size_t RebuyDataLength = 280;
// Offset (0-based) of the sequence number.
inline constexpr size_t RebuySeqnoOffset = 276;

std::string EncodeRebuyData(const TRebuyFields& fields);
// Every piece trimmed; a short text gives the pieces it holds.
TRebuyFields DecodeRebuyData(std::string_view data);
// The text with bytes 277-280 replaced by the number, padded left.
std::string WithRebuySeqno(std::string_view data, std::string_view seqno);
// Bytes 277-280 trimmed.
std::string RebuySeqno(std::string_view data);

// The editor a failed check puts the focus on.
enum class TRebuyEditor : int { SaleDate, SalePrice, SaleLos, SaleAddr, RebuyDate, RebuyPrice, RebuyLosn };
struct TRebuyFailure {
    TRebuyEditor focus;
    std::string message; // message key or literal text (UTF-8)
};
// The eleven checks of the confirmation in their order; none when all pass.
std::optional<TRebuyFailure> CheckRebuyFields(const TRebuyFields& fields);

// NT dollars of a renminbi text: 0 for an empty text or one that is no
// number, else the amount times the year's rate, cut toward zero.
Currency RenminbiToNT(std::string_view renminbi);
// The rate as currency text ("4.8357").
std::string RenminbiRateText();
