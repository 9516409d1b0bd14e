/*
 * Declares fixed-width record layouts as compile-time tables, one array of field descriptions per
 * kind of record, and then pairs each array with a title to make a format constant. A field gives
 * its name, width, data type, alignment and fill character, mostly with a Chinese label, and the
 * order of the fields is their order in the record. The arrays stay private to this source, so
 * other code reaches a layout through its format constant. Nothing here runs or changes: moving,
 * widening or removing one field shifts the fields after it.
 */
#include "returndata/DownloadFormats.h"

namespace {

// The initialisers are positional, so a new member in the middle of FieldDecl would shift the
// values in these tables. Laid end to end, IDN starts at offset 10, NAME at 20, AMT at 176,
// INSURE_TP at 190 and INSURE_NM at 191, for a length of 347. AMT is text here, so a consumer has
// to convert it before adding up.
constexpr FieldDecl kInsureFields[] = {
    {"Holder_IDN", 10, ftString, paLeft, ' ', -1, false, true, "要保險人身分證統一編號"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "被保人身分證統一編號"},
    {"NAME", 156, ftString, paLeft, ' ', -1, false, true, "被保人姓名"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "繳(計)費金額"},
    {"INSURE_TP", 1, ftString, paLeft, ' ', -1, false, true, "保險種類"},
    {"INSURE_NM", 156, ftString, paLeft, ' ', -1, false, true, "收款單位名稱"},
};

// The widths add up to 763, nearly half of it the ADDRESS of 360 at the end. Two persons can
// differ here: DEBTOR_IDN is the borrower and HOLDER_IDN the owner of the house, so neither may
// stand in for the other. DATE is text of width 7.
constexpr FieldDecl kDebFields[] = {
    {"DEBTOR_IDN", 10, ftString, paLeft, ' ', -1, false, true, "借款人身分證統一編號"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "實際繳息金額"},
    {"DEBT_BANK", 156, ftString, paLeft, ' ', -1, false, true, "貸款銀行"},
    {"DEBT_ACCOUNT", 50, ftString, paLeft, ' ', -1, false, true, "貸款帳號"},
    {"HOLDER_IDN", 10, ftString, paLeft, ' ', -1, false, true, "房屋所有權人身分證統一編號"},
    {"HOLDER_NM", 156, ftString, paLeft, ' ', -1, false, true, "房屋所有權人姓名"},
    {"DATE", 7, ftString, paLeft, ' ', -1, false, true, "房屋所有權取得日"},
    {"ADDRESS", 360, ftString, paLeft, ' ', -1, false, true, "房屋坐落地址"},
};

// The widths 10, 14 and 156 are those of kMediciFields too, so a record read with the wrong one of
// the two formats still fits its length of 180. Length alone cannot tell them apart.
constexpr FieldDecl kEduFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "學生身分證號"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "繳費金額（含學雜費及宿舍費）"},
    {"SHL_NM", 156, ftString, paLeft, ' ', -1, false, true, "學校名稱"},
};

// Two numbers of different width stand side by side: DONATE_IDN (10) is the giver and IDN (8) the
// receiver. In most of the neighbouring tables IDN is a person's number of width 10, so code
// shared between them must not assume that meaning or width.
constexpr FieldDecl kDonateFields[] = {
    {"DONATE_IDN", 10, ftString, paLeft, ' ', -1, false, true, "捐贈者身分證統一編號"},
    {"IDN", 8, ftString, paLeft, ' ', -1, false, true, "受捐贈者統一編號"},
    {"NAME", 156, ftString, paLeft, ' ', -1, false, true, "受捐贈者名稱"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "捐贈金額"},
    {"DONATE_TP", 1, ftString, paLeft, ' ', -1, false, true, "捐贈別"},
};

// IDN is the patient. The institution is held by name only, with no number field to match it on.
constexpr FieldDecl kMediciFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "病患身分證統一編號"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "自付總金額"},
    {"HSPT_NM", 156, ftString, paLeft, ' ', -1, false, true, "醫療院所名稱"},
};

// ORG has width 3 here but 2 in kCodeAddr2Fields, so the two cannot be compared as whole texts
// without allowing for the difference.
constexpr FieldDecl kDisastFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "所有權人身分證統一編號"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "核准損失金額"},
    {"DATE", 7, ftString, paLeft, ' ', -1, false, true, "災害發生日期"},
    {"REASON", 120, ftString, paLeft, ' ', -1, false, true, "災害原因"},
    {"ORG", 3, ftString, paLeft, ' ', -1, false, true, "核定稽徵機關"},
};

// Easily confused with kDisabFields, whose name differs by one letter: this one carries a county
// code and an amount (length 25), the other a name and a number (length 30).
constexpr FieldDecl kDisablFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "身心障礙者身分證統一編號"},
    {"ADD", 1, ftString, paLeft, ' ', -1, false, true, "戶籍地縣市"},
    {"AMT", 14, ftString, paLeft, ' ', -1, false, true, "可扣除金額"},
};

// The widths add up to 181. Fill and alignment go together: the "0"-filled amounts are
// right-aligned, so stripping the fill removes leading zeros only, while INCM_CODE1 is a
// left-aligned number and therefore blank-filled. EMPL_DIVD_EXEC_DATE is right-aligned too but
// blank-filled, since it is text whose leading zeros belong to the value. RANK has no label, so a
// caption built from labels needs another source for it.
constexpr FieldDecl kIncomRptFields[] = {
    {"INCM_CODE0", 10, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"INCM_CODE1", 3, ftInteger, paLeft, ' ', -1, false, true, "所得格式"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "所得人身分證號"},
    {"NAME", 10, ftString, paLeft, ' ', -1, false, true, "所得人姓名"},
    {"BAN", 8, ftString, paLeft, ' ', -1, false, true, "扣繳單位統一編號"},
    {"LOSN", 32, ftString, paLeft, ' ', -1, false, true, "扣繳單位名稱"},
    {"INCM_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "給付總額"},
    {"WH_TAX1", 14, ftCurrency, paRight, '0', 0, true, true, "扣繳稅額"},
    {"WH_TAX2", 14, ftCurrency, paRight, '0', 0, true, true, "可扣抵稅額"},
    {"FLAG", 1, ftString, paLeft, ' ', -1, false, true, "註記"},
    // EMPL_DIVD_FV, EMPL_DIVD_STK_VOLUME and EMPL_DIVD_TIME_PRC are right-aligned
    // like every "0"-filled number: reading a left-aligned one would strip every
    // "0" in it (10 would read back as 1).
    {"EMPL_DIVD_FV", 14, ftCurrency, paRight, '0', -1, false, true, "每股面額"},
    {"EMPL_DIVD_STK_VOLUME", 14, ftInteger, paRight, '0', -1, false, true, "股數"},
    {"EMPL_DIVD_EXEC_DATE", 7, ftString, paRight, ' ', -1, false, true, "可處分日次日日期"},
    {"EMPL_DIVD_TIME_PRC", 14, ftCurrency, paRight, '0', -1, false, true, "可處分日次日時價"},
    {"EMPL_DIVD_BASE_TAX", 14, ftCurrency, paRight, '0', -1, false, true, "基本所得額申報數"},
    {"RANK", 2, ftString, paLeft, ' ', -1, false, true},
};

// DOWNLOAD_AMT is a "0"-filled currency field, unlike the blank-filled text AMT of the deduction
// tables above. An amount of 1200 is 00000000001200 here but 1200 followed by ten blanks there, so
// compare the two by value and not as text. INS_IDN is the policy holder and IDN the person of the
// row.
constexpr FieldDecl kDedDlListFields[] = {
    {"DED_TP", 2, ftString, paLeft, ' ', -1, false, true, "列舉扣除額種類"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "身分證字號"},
    {"DOWNLOAD_AMT", 14, ftCurrency, paRight, '0', 0, false, true, "下載金額"},
    {"INS_IDN", 10, ftString, paLeft, ' ', -1, false, true, "要保人身分證字號"},
};

// NM is 60 wide against 20 in kDisabFields. A name copied from here to there may have to be cut,
// and a cut inside a multi-byte character would spoil the text.
constexpr FieldDecl kAllDepnts1Fields[] = {
    {"NM", 60, ftString, paLeft, ' ', -1, false, true, "親屬姓名"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "國民身分證統一編號"},
};

constexpr FieldDecl kDisabFields[] = {
    {"NM", 20, ftString, paLeft, ' ', -1, false, true},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "國民身分證統一編號"},
};

// The field set fits the rows that DocList.h describes: a band, describing texts and amounts, and
// the document texts in DocList. Item1 is 100 wide and the other items 60, so a text that fits
// Item1 can be too long for its neighbours. Item0 alone sets the last member, to false; the empty
// braces before it merely fill the label's place so that the value lands in the right member.
constexpr FieldDecl kReportFields[] = {
    {"BandID", 1, ftString, paLeft, ' ', -1, false, true},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true},
    {"Item0", 60, ftString, paLeft, ' ', -1, false, true, {}, false},
    {"Item1", 100, ftString, paLeft, ' ', -1, false, true},
    {"Item2", 60, ftString, paLeft, ' ', -1, false, true},
    {"Item3", 60, ftString, paLeft, ' ', -1, false, true},
    {"Item4", 60, ftString, paLeft, ' ', -1, false, true},
    {"DocList", 500, ftString, paLeft, ' ', -1, false, true},
};

// NL is a declared field and counts in the length: 1 + 6 + 2 = 9. Without it the sum would be 7,
// and a reader stepping by that sum would look for the second record two places too early and
// drift further with each one after it.
constexpr FieldDecl kCodeAddr0Fields[] = {
    {"ID", 1, ftString, paLeft, ' ', -1, false, true},
    {"NAME", 6, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// KIND has the width of ID in kCodeAddr0Fields, and ID grows to 2. Widen a code in one of the
// address tables and the matching column of the next level has to follow. The length is 14.
constexpr FieldDecl kCodeAddr1Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true}, {"ID", 2, ftString, paLeft, ' ', -1, false, true},
    {"NAME", 6, ftString, paLeft, ' ', -1, false, true}, {"ZIP", 3, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// KIND1 (1) and KIND2 (2) have the widths of the ID columns in the two address tables above, and
// ID is the row's own code. ID is two wide, so it can name a row only together with both KIND
// columns.
constexpr FieldDecl kCodeAddr2Fields[] = {
    {"KIND1", 1, ftString, paLeft, ' ', -1, false, true},
    {"KIND2", 2, ftString, paLeft, ' ', -1, false, true},
    {"ID", 2, ftString, paLeft, ' ', -1, false, true},
    {"NAME", 6, ftString, paLeft, ' ', -1, false, true},
    {"ORG", 2, ftString, paLeft, ' ', -1, false, true},
    {"CTRL", 2, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Space is a real one-wide column between ID and NAME. Dropping it as useless would make NAME
// start at offset 1 instead of 2 and shift the text by one place. The length is 52.
constexpr FieldDecl kCodeDepntTtlFields[] = {
    {"ID", 1, ftString, paLeft, ' ', -1, false, true},
    {"Space", 1, ftString, paLeft, ' ', -1, false, true},
    {"NAME", 48, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// COST has three meanings, given in its label: empty means no cost column, 0 means the user may
// enter the cost, and another number is a fixed percentage. Empty and 0 must therefore stay
// distinct, which is why the field is blank-filled, unlike the "0"-filled rates after it.
// Converting an empty COST to 0 would offer an entry that the item does not have.
constexpr FieldDecl kCodeIncom0Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"NAME", 70, ftString, paLeft, ' ', -1, false, true, "項目名"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"INCM_NO", 1, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"COST", 3, ftInteger, paLeft, ' ', 0, true, true,
     "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"WITHHOLD", 2, ftFloat, paRight, '0', 0, true, true, "扣繳率%"},
    {"WITHHOLD_LIM", 2, ftFloat, paRight, '0', 0, true, true, "扣繳率%上限"},
    {"INCM_SC", 1, ftString, paLeft, ' ', -1, false, true, "信託註記"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Adds ID below KIND, and the IWI_ codes used for looked-up income. IWI_FMT is 2 wide here but 3
// in kCodeIncomDownldFields, so trim both before comparing. NAME is 100 wide against 70 in the
// table above, and the length is 121 against 86.
constexpr FieldDecl kCodeIncom1Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"ID", 2, ftInteger, paLeft, ' ', -1, false, true, "所得格式"},
    {"NAME", 100, ftString, paLeft, ' ', -1, false, true, "項目名"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"INCM_NO", 1, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"IWI_FMT", 2, ftString, paLeft, ' ', -1, false, true, "查調所得格式代號"},
    {"IWI_MK", 1, ftString, paLeft, ' ', -1, false, true, "查調所得註記"},
    {"COST", 3, ftInteger, paLeft, ' ', 0, true, true,
     "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"WITHHOLD", 2, ftFloat, paRight, '0', 0, true, true, "扣繳率%"},
    {"WITHHOLD_LIM", 2, ftFloat, paRight, '0', 0, true, true, "扣繳率%上限"},
    {"INCM_SC", 1, ftString, paLeft, ' ', -1, false, true, "信託註記"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// ID is a "0"-filled number, so item 7 stands as 07 and reads as 7. DED_TP in kDedDlListFields has
// the same width but is text, where a leading zero would be kept; match the two as numbers.
constexpr FieldDecl kCodeDeductFields[] = {
    {"ID", 2, ftInteger, paRight, '0', 0, true, true, "列舉扣除種類"},
    {"NAME", 50, ftString, paLeft, ' ', -1, false, true, "列舉扣除種類名稱"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// BANK_TP and BANK_KIND have the same widths as in kCodeBankFields but come in the opposite order
// there, so address them by name and not by position.
constexpr FieldDecl kCodeBankKindFields[] = {
    {"BANK_TP", 1, ftString, paLeft, ' ', -1, false, true},
    {"BANK_KIND", 3, ftString, paLeft, ' ', -1, false, true},
    {"NAME", 40, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Maps one income code to another: the three Src fields at offsets 0 to 4 are the key, and the
// three at offsets 5 to 9 are the result with the same widths 1, 3 and 1. The prefix is needed to
// keep the field names within the record distinct.
constexpr FieldDecl kCodeIncomTnsFields[] = {
    {"SrcINCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"SrcINCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"SrcINCM_NO", 1, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true},
    {"INCM_NO", 1, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Zip and the Post numbers are text, which keeps their leading zeros. Zip is 5 wide here against 3
// in kCodeAddr1Fields. The length is 132.
constexpr FieldDecl kTaxUnitFields[] = {
    {"UnitID", 3, ftString, paLeft, ' ', -1, false, true},
    {"UnitName", 44, ftString, paLeft, ' ', -1, false, true},
    {"Zip", 5, ftString, paLeft, ' ', -1, false, true},
    {"Addr", 44, ftString, paLeft, ' ', -1, false, true},
    {"PostUnit", 4, ftString, paLeft, ' ', -1, false, true},
    {"PostNo1", 10, ftString, paLeft, ' ', -1, false, true},
    {"PostNo2", 8, ftString, paLeft, ' ', -1, false, true},
    {"Tel", 12, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// The five IWI_ fields (offsets 0 to 7) describe the looked-up income, and INCM_FMT and INCM_NO
// (offsets 8 to 11) the codes it is turned into. There is no INCM_CN among the results, so a full
// three-part income code cannot be taken from this row alone.
constexpr FieldDecl kCodeIncomDownldFields[] = {
    {"IWI_CN", 1, ftString, paLeft, ' ', -1, false, true, "查調所得類別"},
    {"IWI_FMT", 3, ftString, paLeft, ' ', -1, false, true, "查調格式代號"},
    {"IWI_TP", 2, ftString, paLeft, ' ', -1, false, true, "查調業別代號"},
    {"IWI_SC", 1, ftString, paLeft, ' ', -1, false, true, "查調信託註記"},
    {"IWI_NO", 1, ftString, paLeft, ' ', -1, false, true, "查調所得代號"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "Velmora格式代號"},
    {"INCM_NO", 1, ftString, paLeft, ' ', -1, false, true, "Velmora所得代號"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

constexpr FieldDecl kATMFields[] = {
    {"HSN_CD", 1, ftString, paLeft, ' ', -1, false, true},
    {"DST_CD", 2, ftString, paLeft, ' ', -1, false, true},
    {"TOWN_CD", 2, ftString, paLeft, ' ', -1, false, true},
    {"ATM", 3, ftString, paLeft, ' ', -1, false, true},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// INCM_NO is 2 wide in the basic income tables and 1 in kCodeIncom0Fields. Putting such a code
// into a field of the ordinary income tables would lose its second character.
constexpr FieldDecl kCodeBasicIncom0Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"NAME", 70, ftString, paLeft, ' ', -1, false, true, "項目名"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"INCM_NO", 2, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// COST follows the same empty, 0 or percentage rule as in the ordinary income tables, but its
// settings are not identical: the member after the 0 is false here and true there. Check that
// difference before sharing one declaration between them.
constexpr FieldDecl kCodeBasicIncom1Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"ID", 2, ftInteger, paLeft, ' ', -1, false, true, "所得格式"},
    {"NAME", 86, ftString, paLeft, ' ', -1, false, true, "項目名"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"INCM_NO", 2, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"COST", 3, ftInteger, paLeft, ' ', 0, false, true,
     "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// The third level has no INCM_ codes, so a row found here does not give its income code by itself.
// ID is a number while subID is text: 01 and 1 are equal as an ID but different as a subID.
constexpr FieldDecl kCodeBasicIncom2Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"ID", 2, ftInteger, paLeft, ' ', -1, false, true, "所得格式"},
    {"subID", 2, ftString, paLeft, ' ', -1, false, true, "項目"},
    {"NAME", 80, ftString, paLeft, ' ', -1, false, true, "項目名"},
    {"COST", 3, ftInteger, paLeft, ' ', 0, false, true,
     "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Used by two formats, kCodeBankFormat and kCodeBankSortFormat, so a change here alters both
// layouts at once. ACCT_NO_LEN is text and has to be converted before it can be compared with the
// length of an account number. The record length is 50.
constexpr FieldDecl kCodeBankFields[] = {
    {"CITY_ID", 1, ftString, paLeft, ' ', -1, false, true, "所在縣市"},
    {"BANK_KIND", 3, ftString, paLeft, ' ', -1, false, true, "總行代碼"},
    {"BANK_ID", 4, ftString, paLeft, ' ', -1, false, true, "分行代碼"},
    {"BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "金融機構類別"},
    {"NAME", 36, ftString, paLeft, ' ', -1, false, true, "名稱"},
    {"ACCT_NO_LEN", 2, ftString, paLeft, ' ', -1, false, true, "帳號長度"},
    {"CONNECT", 1, ftString, paLeft, ' ', -1, false, true, "連線註記"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

constexpr FieldDecl kCodeIncomSecu0Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "區分"},
    {"NAME", 70, ftString, paLeft, ' ', -1, false, true, "項目名稱"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// PREFERENTIAL is 4 wide, twice the width of the two withholding rates, so a shared constant for
// percentage widths would not fit. The length is 92.
constexpr FieldDecl kCodeIncomSecu1Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "區分"},
    {"ID", 2, ftInteger, paLeft, ' ', -1, false, true, "類別"},
    {"NAME", 70, ftString, paLeft, ' ', -1, false, true, "項目名稱"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"INCM_NO", 1, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"COST", 3, ftInteger, paLeft, ' ', 0, true, true,
     "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"PREFERENTIAL", 4, ftFloat, paRight, '0', -1, false, true, "長期優惠所得額%"},
    {"WITHHOLD", 2, ftFloat, paRight, '0', -1, false, true, "扣繳率%"},
    {"WITHHOLD_LIM", 2, ftFloat, paRight, '0', -1, false, true, "扣繳率%上限"},
    {"TRUST_TP", 1, ftString, paLeft, ' ', -1, false, true, "信託註記"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Same columns as kCodeIncomSecu1Fields with DETAILS put in after ID, which moves NAME from offset
// 3 to 5 and the length from 92 to 94. KIND, ID and DETAILS correspond to the kind, category and
// detail that GetSecuIncomeHint takes. COST is declared with -1 and false where the level above
// has 0 and true, so the two lists cannot simply be merged.
constexpr FieldDecl kCodeIncomSecu2Fields[] = {
    {"KIND", 1, ftString, paLeft, ' ', -1, false, true, "區分"},
    {"ID", 2, ftInteger, paLeft, ' ', -1, false, true, "類別"},
    {"DETAILS", 2, ftInteger, paLeft, ' ', -1, false, true, "明細"},
    {"NAME", 70, ftString, paLeft, ' ', -1, false, true, "項目名稱"},
    {"INCM_CN", 1, ftString, paLeft, ' ', -1, false, true, "所得類別"},
    {"INCM_FMT", 3, ftString, paLeft, ' ', -1, false, true, "格式代號"},
    {"INCM_NO", 1, ftString, paLeft, ' ', -1, false, true, "所得代號"},
    {"COST", 3, ftInteger, paLeft, ' ', -1, false, true,
     "必要費用('':無必要費用欄, '0':使用者可輸入必要費用, n:系統固定必要費用比率)"},
    {"PREFERENTIAL", 4, ftFloat, paRight, '0', -1, false, true, "長期優惠所得額%"},
    {"WITHHOLD", 2, ftFloat, paRight, '0', -1, false, true, "扣繳率%"},
    {"WITHHOLD_LIM", 2, ftFloat, paRight, '0', -1, false, true, "扣繳率%上限"},
    {"TRUST_TP", 1, ftString, paLeft, ' ', -1, false, true, "信託註記"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

// Two codes of equal width form the pair, so swapping them still gives a well-formed record with a
// different meaning.
constexpr FieldDecl kCodeCmpIDNFields[] = {
    {"IDN1", 6, ftString, paLeft, ' ', -1, false, true, "比對身分一"},
    {"IDN2", 6, ftString, paLeft, ' ', -1, false, true, "比對身分二"},
    {"NL", 2, ftString, paLeft, ' ', -1, false, true},
};

} // namespace

// A constexpr object at namespace scope has internal linkage unless an extern declaration comes
// first, so other sources can link to these constants only while the include at the top supplies
// one. The arrays have static storage duration, so a format may refer to its array for the whole
// run. Eight formats share the title Untitled, which makes the title useless as a unique key:
// select a format by its constant.
constexpr RecordFormatDecl kInsureFormat{"Untitled", kInsureFields};
constexpr RecordFormatDecl kDebFormat{"Untitled", kDebFields};
constexpr RecordFormatDecl kEduFormat{"Untitled", kEduFields};
constexpr RecordFormatDecl kDonateFormat{"Untitled", kDonateFields};
constexpr RecordFormatDecl kMediciFormat{"Untitled", kMediciFields};
constexpr RecordFormatDecl kDisastFormat{"Untitled", kDisastFields};
constexpr RecordFormatDecl kDisablFormat{"Untitled", kDisablFields};
// The title RentDeduct differs from the constant's name, so a search by title has to use this
// exact text.
constexpr RecordFormatDecl kIncomRptFormat{"RentDeduct", kIncomRptFields};
// The title is not ASCII, so its bytes depend on the encoding the source is compiled with; saving
// the file in another one can change the title.
constexpr RecordFormatDecl kDedDlListFormat{"列舉扣除額下載紀錄", kDedDlListFields};
constexpr RecordFormatDecl kAllDepnts1Format{"AllDepnts", kAllDepnts1Fields};
constexpr RecordFormatDecl kDisabFormat{"Disab", kDisabFields};
constexpr RecordFormatDecl kReportFormat{"Untitled", kReportFields};
// From here on the titles have the form of data file names. Each is tied to the layout beside it,
// so a changed column has to be matched in the data of that name.
constexpr RecordFormatDecl kCodeAddr0Format{"Addr0.Dat", kCodeAddr0Fields};
constexpr RecordFormatDecl kCodeAddr1Format{"Addr1.Dat", kCodeAddr1Fields};
constexpr RecordFormatDecl kCodeAddr2Format{"Addr2.Dat", kCodeAddr2Fields};
constexpr RecordFormatDecl kCodeDepntTtlFormat{"DepntTtl.Dat", kCodeDepntTtlFields};
constexpr RecordFormatDecl kCodeIncom0Format{"Incom0.Dat", kCodeIncom0Fields};
constexpr RecordFormatDecl kCodeIncom1Format{"Incom1.Dat", kCodeIncom1Fields};
constexpr RecordFormatDecl kCodeDeductFormat{"Deduct.Dat", kCodeDeductFields};
constexpr RecordFormatDecl kCodeBankKindFormat{"BankKind.Dat", kCodeBankKindFields};
constexpr RecordFormatDecl kCodeIncomTnsFormat{"IncomTns.Dat", kCodeIncomTnsFields};
constexpr RecordFormatDecl kTaxUnitFormat{"TaxUnit.Dat", kTaxUnitFields};
constexpr RecordFormatDecl kCodeIncomDownldFormat{"IncomDownld.Dat", kCodeIncomDownldFields};
constexpr RecordFormatDecl kATMFormat{"ATM.Dat", kATMFields};
constexpr RecordFormatDecl kCodeBasicIncom0Format{"BasicIncom0.Dat", kCodeBasicIncom0Fields};
constexpr RecordFormatDecl kCodeBasicIncom1Format{"BasicIncom1.Dat", kCodeBasicIncom1Fields};
constexpr RecordFormatDecl kCodeBasicIncom2Format{"BasicIncom2.Dat", kCodeBasicIncom2Fields};
constexpr RecordFormatDecl kCodeBankFormat{"Bank.Dat", kCodeBankFields};
constexpr RecordFormatDecl kCodeIncomSecu0Format{"IncomSecu0.Dat", kCodeIncomSecu0Fields};
constexpr RecordFormatDecl kCodeIncomSecu1Format{"IncomSecu1.Dat", kCodeIncomSecu1Fields};
constexpr RecordFormatDecl kCodeIncomSecu2Format{"IncomSecu2.Dat", kCodeIncomSecu2Fields};
constexpr RecordFormatDecl kCodeCmpIDNFormat{"CmpIDN.Dat", kCodeCmpIDNFields};
// Shares the field array of kCodeBankFormat and differs in title only, so one reading routine
// serves both and neither layout can drift from the other.
constexpr RecordFormatDecl kCodeBankSortFormat{"BankBSort.Dat", kCodeBankFields};
