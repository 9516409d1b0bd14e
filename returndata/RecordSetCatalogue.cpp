/*
 * Keeps one constant table that tells, for each record set of the main data module, its layout,
 * its sort key and how it starts, and answers lookups on it by linear scan. Results are pointers
 * or views into that static table, so they stay valid for the whole run and nobody frees them. A
 * lookup by set name yields the row; a lookup by layout tries the set names first and only then
 * the names of the layouts themselves. A name without a single clear answer gives nullptr, which
 * callers must test for.
 */
#include "returndata/RecordSetCatalogue.h"

#include "returndata/CalcFormats.h"
#include "returndata/DownloadFormats.h"
#include "returndata/ReturnFormats.h"

#include <algorithm>

namespace {

using enum RecordSetStart;
using enum CodeTableLoader;

// Row order is the declaration order that RecordSetCatalogue hands out, so a new row belongs at
// its place in that order. Set names must stay unique, because FindRecordSet stops at the first
// match, and the format pointer must never be null, because FindRecordFormat reads through it. Two
// rows may share a layout, as mpInsure and mpInsure1 do. A loader does not mean that creation
// loads the set: mpTaxUnit, mpCodeBank and mpCodeBankSort name one but are left closed or empty.
// The single-record flag occurs only on sets that creation opens empty.
constexpr RecordSetDecl kRecordSets[] = {
    {"mpBasic", &kBasicFormat, {}, Opened, true, None},
    {"mpDepnt", &kDepntFormat, "TITLE", Opened, false, None},
    {"mpIncom", &kIncomFormat, "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT", Opened, false, None},
    {"mpDeduct", &kDeductFormat, "DED_TP;IDN", Opened, false, None},
    {"mpInvest", &kInvestFormat, {}, Opened, false, None},
    {"mpMainland", &kMainlandFormat, {}, Opened, true, None},
    {"mpCodeAddr0", &kCodeAddr0Format, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeAddr1", &kCodeAddr1Format, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeAddr2", &kCodeAddr2Format, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeDepntTtl", &kCodeDepntTtlFormat, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeIncom0", &kCodeIncom0Format, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeIncom1", &kCodeIncom1Format, {}, Loaded, false, ExtractCodeStream},
    {"mpAllDepnts", &kAllDepntsFormat, "NM", Opened, false, None},
    {"mpCodeDeduct", &kCodeDeductFormat, {}, Loaded, false, ExtractCodeStream},
    {"mpDeductTotal", &kDeductTotalFormat, {}, Opened, true, None},
    {"mpDeductCalcDetail", &kDeductCalcDetailFormat, {}, Opened, true, None},
    {"mpTestCalc", &kTestCalcFormat, {}, Opened, true, None},
    {"mpCalcAll", &kCalcAllFormat, {}, Opened, true, None},
    {"mpUploadData", &kUploadDataFormat, {}, Opened, true, None},
    {"mpHint", &kHintFormat, {}, Opened, true, None},
    {"mpCodeBankKind", &kCodeBankKindFormat, "BANK_TP", Loaded, false, ExtractCodeStream},
    {"mpRentDeductTemp", &kRentDeductTempFormat, {}, Opened, true, None},
    {"mpCodeIncomTns", &kCodeIncomTnsFormat, {}, Loaded, false, ExtractCodeStream},
    {"mpCreditCard", &kCreditCardFormat, {}, Opened, true, None},
    {"mpTaxUnit", &kTaxUnitFormat, {}, LeftClosed, false, TaxUnitLoadFromFile},
    {"mpDisab", &kDisabFormat, {}, LeftClosed, false, None},
    {"mpCodeIncomDownld", &kCodeIncomDownldFormat, {}, Loaded, false, ExtractCodeStream},
    {"mpATM", &kATMFormat, {}, Loaded, false, ExtractCodeStream},
    {"mpBasicImcomTot", &kBasicImcomTotFormat, {}, Opened, true, None},
    {"mpBasicImcom", &kBasicImcomFormat, "INCM_CODE0;INCM_CODE1;IDN", Opened, false, None},
    {"mpCodeBasicIncom0", &kCodeBasicIncom0Format, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeBasicIncom1", &kCodeBasicIncom1Format, {}, Loaded, false, ExtractCodeStream},
    {"mpRehouseSum", &kRehouseSumFormat, {}, Opened, true, None},
    {"mpRehouse", &kRehouseFormat, {}, Opened, false, None},
    {"mpIncomRpt", &kIncomRptFormat, "RANK;IDN;INCM_CODE0;INCM_CODE1;BAN;INCM_AMT", Opened, false, None},
    {"mpCodeBank", &kCodeBankFormat, {}, OpenedNotLoaded, false, ExtractCodeStream},
    {"mpFCard", &kFCardFormat, {}, Opened, true, None},
    {"mp54", &k54Format, {}, Opened, false, None},
    {"mpReport", &kReportFormat, {}, Opened, false, None},
    {"mpInsure", &kInsureFormat, {}, Opened, false, None},
    {"mpDeb", &kDebFormat, {}, Opened, false, None},
    {"mpEdu", &kEduFormat, {}, Opened, false, None},
    {"mpInsure1", &kInsureFormat, {}, Opened, false, None},
    {"mpDeb1", &kDebFormat, {}, Opened, false, None},
    {"mpEdu1", &kEduFormat, {}, Opened, false, None},
    {"mpCodeBasicIncom2", &kCodeBasicIncom2Format, {}, Loaded, false, ExtractCodeStream},
    {"mpDonate", &kDonateFormat, {}, Opened, false, None},
    {"mpMedici", &kMediciFormat, {}, Opened, false, None},
    {"mpDisast", &kDisastFormat, {}, Opened, false, None},
    {"mpDisabl", &kDisablFormat, {}, Opened, false, None},
    {"mpDonate1", &kDonateFormat, {}, Opened, false, None},
    {"mpMedici1", &kMediciFormat, {}, Opened, false, None},
    {"mpDisast1", &kDisastFormat, {}, Opened, false, None},
    {"mpDisabl1", &kDisablFormat, {}, Opened, false, None},
    {"mpTmpUpload", &kTmpUploadFormat, {}, Opened, true, None},
    {"mpSurvey", &kSurveyFormat, {}, Opened, true, None},
    {"mpCodeIncomSecu1", &kCodeIncomSecu1Format, {}, Loaded, false, ExtractCodeStream},
    {"mpCodeIncomSecu0", &kCodeIncomSecu0Format, {}, Loaded, false, ExtractCodeStream},
    {"mpSecuCalc", &kSecuCalcFormat, {}, Opened, true, None},
    {"mpSecuIncm", &kSecuIncmFormat, {}, Opened, false, None},
    {"mpCodeIncomSecu2", &kCodeIncomSecu2Format, {}, Loaded, false, ExtractCodeStream},
    {"mpAllDepnts1", &kAllDepnts1Format, "NM", Opened, false, None},
    {"mpDedDlList", &kDedDlListFormat, {}, Opened, false, None},
    {"mpCodeBankSort", &kCodeBankSortFormat, {}, LeftClosed, false, ExtractCodeStream},
    {"mpPayDiff", &kPayDiffFormat, {}, Opened, true, None},
    {"mpCodeCmpIDN", &kCodeCmpIDNFormat, {}, Loaded, false, ExtractCodeStream},
};

} // namespace

// The span views the table itself, so an index into it is the set's position in declaration order.
std::span<const RecordSetDecl> RecordSetCatalogue() {
    return kRecordSets;
}

// The comparison is case-sensitive and takes the whole name: "mpIncom" does not find mpIncomRpt.
const RecordSetDecl *FindRecordSet(std::string_view name) {
    auto found = std::ranges::find(kRecordSets, name, &RecordSetDecl::name);
    return found == std::end(kRecordSets) ? nullptr : &*found;
}

// A set name wins over a layout name. Only layouts that some row uses can be found here.
const RecordFormatDecl *FindRecordFormat(std::string_view name) {
    if (const RecordSetDecl *set = FindRecordSet(name))
        return set->format;
    const RecordFormatDecl *match = nullptr;
    // The scan runs to the end even after a hit, since a later row may show that the name is
    // ambiguous.
    for (const RecordSetDecl &set : kRecordSets) {
        // Layouts are compared by address, so sets that share one do not make its name ambiguous:
        // mpInsure sets the match to kInsureFormat, and mpInsure1 is then skipped as the same
        // layout.
        if (set.format->name != name || set.format == match)
            continue;
        // A second, different layout of the same name: giving back the first would make the answer
        // depend on row order.
        if (match)
            return nullptr;
        match = set.format;
    }
    // Still null when no row's layout has the name.
    return match;
}
