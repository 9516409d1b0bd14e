/*
 * Packs the fields of a house repurchase into one fixed-width text and unpacks them again, checks
 * them before they are accepted, and converts renminbi amounts. The pieces have no separators, so
 * EncodeRebuyData and DecodeRebuyData must walk the same piece order and the same widths. The
 * sequence number comes last, which lets WithRebuySeqno and RebuySeqno handle it without decoding
 * the rest.
 */
#include "mainwindow/ZVRRebuyHouseRules.h"

#include "helpers/TaxYear.h"
#include "helpers/ZVRLib.h"

#include <cstdlib>

namespace {

std::string Trim(std::string_view text) { return std::string(TrimSpaces(text)); }

// Digits 1-3, 4-5 and 6-7 of a YYYMMDD text, 0 for a missing or zero part.
bool DatePartsPresent(std::string_view date) {
    // A part fails when the text ends before it or it holds only zeros: "1060018" fails on its
    // month "00". Whether the month or day exists in the calendar is not tested.
    auto part = [&](size_t at, size_t n) {
        if (date.size() < at + n)
            return false;
        const std::string_view p = date.substr(at, n);
        return p.find_first_not_of('0') != std::string_view::npos;
    };
    return part(0, 3) && part(3, 2) && part(5, 2);
}

// Reads the leading digits and gives 0 when there are none.
int Number(std::string_view text) { return std::atoi(std::string(text).c_str()); }

} // namespace

// Each piece must fit its width, because decoding goes by position alone: the widths put
// rebuyPrice at 7, rebuyLosn at 18 and saleDate at 269.
std::string EncodeRebuyData(const TRebuyFields& f) {
    const std::array<const std::string*, 8> pieces = {&f.rebuyDate, &f.rebuyPrice, &f.rebuyLosn, &f.salePrice,
                                                      &f.saleAddr,  &f.saleLos,    &f.saleDate,  &f.seqno};
    std::string data;
    data.reserve(RebuyDataLength);
    for (size_t i = 0; i < pieces.size(); ++i)
        data += PadLeft(*pieces[i], RebuyPieceWidths[i], ' ');
    return data;
}

TRebuyFields DecodeRebuyData(std::string_view data) {
    TRebuyFields f;
    const std::array<std::string*, 8> pieces = {&f.rebuyDate, &f.rebuyPrice, &f.rebuyLosn, &f.salePrice,
                                                &f.saleAddr,  &f.saleLos,    &f.saleDate,  &f.seqno};
    size_t at = 0;
    // A text that ends early fills what it reaches: 20 bytes give the date, the price and two
    // bytes of rebuyLosn, and the other pieces stay empty.
    for (size_t i = 0; i < pieces.size() && at < data.size(); ++i) {
        *pieces[i] = Trim(data.substr(at, RebuyPieceWidths[i]));
        at += RebuyPieceWidths[i];
    }
    return f;
}

std::string WithRebuySeqno(std::string_view data, std::string_view seqno) {
    std::string text(data);
    // A short text is filled with blanks first, so the number still lands at its fixed offset;
    // anything after it in a longer text is dropped.
    if (text.size() < RebuySeqnoOffset)
        text.append(RebuySeqnoOffset - text.size(), ' ');
    return text.substr(0, RebuySeqnoOffset) + PadLeft(Trim(seqno), 4, ' ');
}

std::string RebuySeqno(std::string_view data) {
    return data.size() > RebuySeqnoOffset ? Trim(data.substr(RebuySeqnoOffset, 4)) : std::string();
}

// The first failed check decides the message, so the order matters. Amounts that cannot be read
// count as 0, and two empty prices therefore already fail the first comparison.
std::optional<TRebuyFailure> CheckRebuyFields(const TRebuyFields& f) {
    using E = TRebuyEditor;
    if (StrToAmountDef(f.rebuyPrice, {}) <= StrToAmountDef(f.salePrice, {}))
        return TRebuyFailure{E::RebuyPrice, "Error_Rehouse_SALE_PRICE"};
    if (!DatePartsPresent(f.saleDate))
        return TRebuyFailure{E::SaleDate, "[出售房屋完成移轉登記日]位數不足!!"};
    if (!DatePartsPresent(f.rebuyDate))
        return TRebuyFailure{E::RebuyDate, "[重購房屋完成移轉登記日]位數不足!!"};
    // Both dates have passed DatePartsPresent and so hold at least seven characters, which the
    // cuts here and below rely on.
    if (Number(f.saleDate.substr(0, 3)) != TaxYear)
        return TRebuyFailure{E::SaleDate,
                             "[出售房屋完成移轉登記日]之年度需為" + std::to_string(TaxYear) + "年!!"};
    if (Number(f.rebuyDate.substr(0, 3)) >= FilingYear)
        return TRebuyFailure{E::SaleDate, "Error_Rehouse_SALE_YR4"};
    // In YYYMMDD numbers two years are 20000: 1040315 to 1060315 passes, while 1060316 gives 20001
    // and fails. The order of sale and repurchase does not matter.
    if (std::abs(Number(f.saleDate) - Number(f.rebuyDate)) > 20000)
        return TRebuyFailure{E::RebuyDate, "Error_Rehouse_SALE_YR2"};
    if (Trim(f.rebuyPrice).empty())
        return TRebuyFailure{E::RebuyPrice, "[重購價格不能為空白!!"};
    if (Trim(f.rebuyLosn).empty())
        return TRebuyFailure{E::RebuyLosn, "[重購房屋坐落及稅籍編號]不能為空白!!"};
    if (Trim(f.salePrice).empty())
        return TRebuyFailure{E::SalePrice, "[出售價格]不能為空白!!"};
    if (Trim(f.saleAddr).empty())
        return TRebuyFailure{E::SaleAddr, "[出售年度戶籍所在地]不能為空白!!"};
    if (Trim(f.saleLos).empty())
        return TRebuyFailure{E::SaleLos, "[出售房屋坐落及稅籍編號]不能為空白!!"};
    return std::nullopt;
}

// At a rate of 4.8357, 1000 renminbi make 4835.7 and the result is 4835.
Currency RenminbiToNT(std::string_view renminbi) {
    const Currency amount = StrToAmountDef(renminbi, {});
    return TruncCurr(amount * Currency::FromRaw(RenminbiRateRaw));
}

std::string RenminbiRateText() { return Currency::FromRaw(RenminbiRateRaw).ToText(); }
