/*
 * Answers questions about issuers from one constant table, searched from the top: a box and item
 * lead to an index, and an index leads to a code. The module is worked out from the index alone,
 * without the table.
 */
#include "identity/CertIssuers.h"

namespace {

// Each index stands in one row only; the searches stop at the first match, so a repeated index
// would hide the later row's code.
constexpr TCertIssuer kIssuers[] = {
    {1, 1, "土地銀行", 8, "0B013"},
    {1, 2, "兆豐商銀", 3, "0B001"},
    {1, 3, "合作金庫", 5, "0B005"},
    {1, 4, "第一銀行", 25, "0B012"},
    {1, 5, "彰化銀行", 23, "0B014"},
    {1, 6, "臺灣企銀", 33, "0B002"},
    {2, 1, "元大證券", 10, "0D009"},
    {2, 2, "元富證券", 11, "0D008"},
    {2, 3, "日盛證券", 9, "0D007"},
    {2, 4, "永豐金證券", 26, "2D016"},
    {2, 5, "玉山綜合證券", 18, "2D014"},
    {2, 6, "兆豐證券", 102, "MegaSecurities"},
    {2, 7, "合庫證券", 36, "0D023"},
    {2, 8, "宏遠證券", 27, "0D017"},
    {2, 9, "亞東證券", 14, "2D005"},
    {2, 10, "國泰綜合證券", 34, "0D018"},
    {2, 11, "國票證券", 24, "2D015"},
    {2, 12, "康和證券", 37, "0D013"},
    {2, 13, "第一金證券", 29, "0D020"},
    {2, 14, "統一證券", 19, "0D012"},
    {2, 15, "凱基證券", 30, "0D019"},
    {2, 16, "富邦證券", 15, "2D010"},
    {2, 17, "華南永昌證券", 32, "0D022"},
    {2, 18, "群益金鼎證券", 16, "0D011"},
    {2, 19, "臺銀綜合證券", 31, "2D021"},
    {2, 20, "台新綜合證券", 104, "TSS"},
    {2, 21, "大眾綜合證券", 105, "Ta Chong Securities Co."},
    {2, 22, "中國信託證券", 107, "RA-CTBC Securities RA-EC"},
    {2, 23, "大昌證券", 108, "Dah Chang Security Co., Ltd."},
    {3, 1, "南山人壽", 17, "2C002"},
    // Reached only through the fall-backs of a refused probe.
    {0, 0, "", 12, "2D006"},
    {0, 0, "", 51, "01"},
    {0, 0, "", 101, "YUANTA"},
    {0, 0, "", 103, "The Capital Group"},
    {0, 0, "", 106, "Cathaysec"},
};

} // namespace

std::span<const TCertIssuer> CertIssuers() { return kIssuers; }

int CertIssuerIndexOf(int combo, int item) {
    // The test for combo 0 keeps the fall-back rows out: without it box 0, item 0 would give 12.
    // Box 2, item 6 gives 102.
    for (const TCertIssuer& issuer : kIssuers)
        if (issuer.combo == combo && issuer.item == item && combo != 0)
            return issuer.index;
    return 0;
}

std::string CertIssuerCodeOf(int index) {
    for (const TCertIssuer& issuer : kIssuers)
        if (issuer.index == index)
            return issuer.code;
    return {};
}

// An index the table lacks still gets a module: 200 gives ETax.
TCertModule CertModuleOf(int index) {
    if (index <= 0)
        return TCertModule::None;
    if (index <= 50)
        return TCertModule::CertAuthority;
    if (index <= 100)
        return TCertModule::P7Client;
    return TCertModule::ETax;
}
