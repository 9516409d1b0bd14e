/*
 * Describes, as compile-time tables, how each record set of the return is laid out: one array of
 * column rows per layout, and below the arrays one format constant pairing each with a record
 * format name. Nothing here runs; other code reaches the arrays only through those constants,
 * because the arrays sit in an unnamed namespace. Column names are the contract with the rest of
 * the program: routines such as WithdrawSaleRepurchase address fields by string, so a renamed
 * column still compiles and fails only when used. The rows are filled in by position, so a value
 * put in the wrong place can change the meaning of a column without a compile error.
 */
#include "returndata/ReturnFormats.h"

namespace {

// Taxpayer and spouse share one record, so most personal items come in pairs: TAX_PAYER with
// SPOUS, IDN with SPOUS_IDN, PAYER_PROC_AMT with SPOUS_PROC_AMT. The home address and the contact
// address (COMU_) are parallel too, with equal widths part by part: 1, 2, 2, 3 and 80. The encoded
// forms of names and addresses have columns of their own (NMCODE, SPOUSCODE, ADDRCODE,
// COMU_ADDRCODE), much wider than the plain text: 160 against 60 for a name, 240 against 80 for an
// address. A change to one half of a pair normally needs the same change in the other.
constexpr FieldDecl kBasicFields[] = {
    {"TAX_PAYER", 60, ftString, paLeft, ' ', -1, false, true, "本人姓名"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "本人國民身分證統一編號"},
    {"BIRTH", 3, ftString, paLeft, ' ', -1, false, true, "本人出生年"},
    {"SPOUS", 60, ftString, paLeft, ' ', -1, false, true, "配偶姓名"},
    {"SPOUS_IDN", 10, ftString, paLeft, ' ', -1, false, true, "配偶國民身分證統一編號"},
    {"SPOUS_BIRTH", 3, ftString, paLeft, ' ', -1, false, true, "配偶出生年"},
    {"HSN", 1, ftString, paLeft, ' ', -1, false, true, "戶籍地縣市"},
    {"TOWN", 2, ftString, paLeft, ' ', -1, false, true, "戶籍地區市鄉鎮"},
    {"VILL", 2, ftString, paLeft, ' ', -1, false, true, "戶籍地村里"},
    {"LIN", 3, ftString, paLeft, ' ', -1, false, true, "戶籍地鄰"},
    {"ADDR", 80, ftString, paLeft, ' ', -1, false, true, "戶籍地地址"},
    {"RENT", 1, ftString, paLeft, ' ', -1, false, true, "申報時戶籍地是否承租"},
    {"COMU_HSN", 1, ftString, paLeft, ' ', -1, false, true, "通訊處縣市"},
    {"COMU_TOWN", 2, ftString, paLeft, ' ', -1, false, true, "通訊處區市鄉鎮"},
    {"COMU_VILL", 2, ftString, paLeft, ' ', -1, false, true, "通訊處村里"},
    {"COMU_LIN", 3, ftString, paLeft, ' ', -1, false, true, "通訊處鄰"},
    {"COMU_ADDR", 80, ftString, paLeft, ' ', -1, false, true, "通訊處地址"},
    {"TEL_D1", 4, ftString, paLeft, ' ', -1, false, true, "電話區碼"},
    {"TEL_D2", 8, ftString, paLeft, ' ', -1, false, true, "電話"},
    {"TEL_D3", 6, ftString, paLeft, ' ', -1, false, true, "電話分機"},
    {"TEL_N", 10, ftString, paLeft, ' ', -1, false, true, "行動電話"},
    {"EMAIL", 50, ftString, paLeft, ' ', -1, false, true, "電子郵件信箱"},
    {"PAYER_DISAB", 1, ftString, paLeft, ' ', -1, false, true, "本人殘障註記"},
    {"SPOUS_DISAB", 1, ftString, paLeft, ' ', -1, false, true, "配偶殘障註記"},
    {"MEMO", 20, ftString, paLeft, ' ', -1, false, true, "備註"},
    {"CORRECTION", 4, ftString, paLeft, ' ', -1, false, true},
    {"NMCODE", 160, ftString, paLeft, ' ', -1, false, true, "本人性名編碼"},
    {"SPOUSCODE", 160, ftString, paLeft, ' ', -1, false, true, "配偶性名編碼"},
    {"ADDRCODE", 240, ftString, paLeft, ' ', -1, false, true, "戶籍地地址編碼"},
    {"COMU_ADDRCODE", 240, ftString, paLeft, ' ', -1, false, true, "通訊處地址編碼"},
    {"PAYER_DISAB_DNLD", 1, ftString, paLeft, ' ', -1, false, true, "本人殘障註記是否為下載"},
    {"SPOUS_DISAB_DNLD", 1, ftString, paLeft, ' ', -1, false, true, "配偶殘障註記是否為下載"},
    {"FLG_LAW_SEPARATE", 1, ftString, paLeft, ' ', -1, false, true, "申報時夫妻分居"},
    {"FLG_YN_SEPARATE", 1, ftString, paLeft, ' ', -1, false, true, "其他型式夫妻分居"},
    {"PAYER_DEP_PROP", 14, ftCurrency, paRight, '0', -1, false, true, "本人財產交易損失扣除額"},
    {"SPOUS_DEP_PROP", 14, ftCurrency, paRight, '0', -1, false, true, "配偶財產交易損失扣除額"},
    {"PAYER_PROC_INCM", 14, ftCurrency, paRight, '0', 0, false, true, "納稅義務人財產交易所得總金額"},
    {"SPOUS_PROC_INCM", 14, ftCurrency, paRight, '0', 0, false, true, "配偶財產交易所得總金額"},
    {"PAYER_DL_CERTTP", 1, ftString, paLeft, ' ', 0, false, true, "納稅義務人所得下載憑證種類"},
    {"SPOUS_DL_CERTTP", 1, ftString, paLeft, ' ', 0, false, true, "配偶所得下載憑證種類"},
    {"PAYER_PROC_AMT", 14, ftCurrency, paRight, '0', 0, false, true,
     "納稅義務人財產交易特別扣除額實際發生金額"},
    {"SPOUS_PROC_AMT", 14, ftCurrency, paRight, '0', 0, false, true, "配偶財產交易特別扣除額實際發生金額"},
};

// One row per dependant. EXEMP is an amount but is declared as left-aligned, blank-filled text,
// unlike the zero-filled currency columns DEP_EDU and DEP_PROP, so code that adds it up has to
// convert it first. DISAB_DOWNLOAD and EDU_DOWNLOAD record whether the disability mark and the
// tuition amount came from downloaded data, which separates them from values typed in. DEP_PROP is
// labelled as the property loss deduction, PROP_AMT as the amount that actually arose, so the two
// are not interchangeable.
constexpr FieldDecl kDepntFields[] = {
    {"NM", 60, ftString, paLeft, ' ', -1, false, true, "親屬姓名"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "國民身分證統一編號"},
    {"TITLE", 1, ftString, paLeft, ' ', -1, false, true, "稱謂"},
    {"YR", 3, ftString, paLeft, ' ', -1, false, true, "出生年"},
    {"SCHL", 1, ftString, paLeft, ' ', -1, false, true, "在學"},
    {"RESD", 1, ftString, paLeft, ' ', -1, false, true, "同居"},
    {"NOML", 1, ftString, paLeft, ' ', -1, false, true, "無謀生能力"},
    {"EXEMP", 14, ftString, paLeft, ' ', 0, false, true, "免稅額"},
    {"DEP_DISAB", 1, ftString, paLeft, ' ', -1, false, true, "殘障註記"},
    {"DEP_EDU", 14, ftCurrency, paRight, '0', -1, false, true, "教育學費實際發生金額"},
    {"DEP_PROP", 14, ftCurrency, paRight, '0', -1, false, true, "財產交易損失扣除額"},
    {"NMCODE", 160, ftString, paLeft, ' ', -1, false, true, "親屬姓名編碼"},
    {"DISAB_DOWNLOAD", 1, ftString, paLeft, ' ', -1, false, true, "殘障註記是否為下載"},
    {"EDU_DOWNLOAD", 1, ftString, paLeft, ' ', -1, false, true, "教育學費是否為下載"},
    {"PROC_INCM", 14, ftCurrency, paRight, '0', 0, false, true, "財產交易所得總金額"},
    {"DL_CERTTP", 1, ftString, paLeft, ' ', 0, false, true, "所得下載憑證種類"},
    {"PROP_AMT", 14, ftCurrency, paRight, '0', 0, false, true, "財產交易特別扣除額實際發生金額"},
};

// Has the same 17 columns as kDepntFields, in the same order and with the same widths, 311 in
// total. The differences are the sixth value of EXEMP (-1 here, 0 there) and the label of
// DEP_PROP. Keep both tables in step when a column is added, or rows of one layout no longer match
// the other by position.
constexpr FieldDecl kAllDepntsFields[] = {
    {"NM", 60, ftString, paLeft, ' ', -1, false, true, "親屬姓名"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "國民身分證統一編號"},
    {"TITLE", 1, ftString, paLeft, ' ', -1, false, true, "稱謂"},
    {"YR", 3, ftString, paLeft, ' ', -1, false, true, "出生年"},
    {"SCHL", 1, ftString, paLeft, ' ', -1, false, true, "在學"},
    {"RESD", 1, ftString, paLeft, ' ', -1, false, true, "同居"},
    {"NOML", 1, ftString, paLeft, ' ', -1, false, true, "無謀生能力"},
    {"EXEMP", 14, ftString, paLeft, ' ', -1, false, true, "免稅額"},
    {"DEP_DISAB", 1, ftString, paLeft, ' ', -1, false, true, "殘障註記"},
    {"DEP_EDU", 14, ftCurrency, paRight, '0', -1, false, true, "教育學費實際發生金額"},
    {"DEP_PROP", 14, ftCurrency, paRight, '0', -1, false, true, "財產交易特別扣除額"},
    {"NMCODE", 160, ftString, paLeft, ' ', -1, false, true, "親屬姓名編碼"},
    {"DISAB_DOWNLOAD", 1, ftString, paLeft, ' ', -1, false, true, "殘障註記是否為下載"},
    {"EDU_DOWNLOAD", 1, ftString, paLeft, ' ', -1, false, true, "教育學費是否為下載"},
    {"PROC_INCM", 14, ftCurrency, paRight, '0', 0, false, true, "財產交易所得總金額"},
    {"DL_CERTTP", 1, ftString, paLeft, ' ', 0, false, true, "所得下載憑證種類"},
    {"PROP_AMT", 14, ftCurrency, paRight, '0', 0, false, true, "財產交易特別扣除額實際發生金額"},
};

// Besides the income itself, each item carries the cost columns of a let property (DEPR to OTHER)
// and the calculator columns COL8 to COL13, which kRentDeductTempFields repeats. Seqno identifies
// the item: a repurchase record points to it through ImcomSeqno, for example Seqno 12 is matched
// by ImcomSeqno 12. RebuyChk is the mark that WithdrawSaleRepurchase sets to "0" once that record
// is gone. Seqno is 4 wide, so 9999 is the highest number that fits, and 0 cannot serve as a link
// because LocateRehouseRecord rejects it.
constexpr FieldDecl kIncomFields[] = {
    {"INCM_CODE0", 1, ftString, paLeft, ' ', -1, false, true, "所得種類"},
    {"INCM_CODE1", 2, ftInteger, paLeft, ' ', -1, false, true, "所得格式"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "所得人姓名"},
    {"LOSN", 156, ftString, paLeft, ' ', -1, false, true, "所得發生處所名稱"},
    {"BAN", 8, ftString, paLeft, ' ', -1, false, true, "扣繳單位統一編號"},
    {"RVNU_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "收入總額"},
    {"COST", 14, ftCurrency, paRight, '0', 0, true, true, "必要費用及成本"},
    {"INCM_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "所得總額"},
    {"WH_TAX", 14, ftCurrency, paRight, '0', 0, true, true, "扣繳稅額"},
    {"RENT_DED_ID", 3, ftInteger, paRight, '0', 0, true, true, "鍵值(UniqueNo)"},
    {"DEPR", 14, ftCurrency, paRight, '0', 0, true, true, "折舊"},
    {"REPAIR", 14, ftCurrency, paRight, '0', 0, true, true, "修理費"},
    {"LANO_TAX", 14, ftCurrency, paRight, '0', 2, true, true, "地價稅"},
    {"HOUSE_TAX", 14, ftCurrency, paRight, '0', 0, true, true, "房屋稅及其附加捐"},
    {"INSTEREST", 14, ftCurrency, paRight, '0', 0, true, true, "向金融機構借款購屋而出租之利息"},
    {"INSURANCE", 14, ftCurrency, paRight, '0', 0, true, true, "財產保險費"},
    {"OTHER", 14, ftCurrency, paRight, '0', 0, true, true, "其他"},
    {"DocCost", 3, ftInteger, paRight, '0', -1, false, true, "費用率"},
    {"RANK", 2, ftString, paLeft, ' ', -1, false, true},
    {"RebuyChk", 1, ftBoolean, paLeft, ' ', -1, false, true},
    {"Seqno", 4, ftInteger, paRight, '0', -1, false, true},
    {"COL8", 14, ftCurrency, paRight, '0', 0, false, true, "小計算機對應欄位8"},
    {"COL9", 14, ftCurrency, paRight, '0', -1, false, true, "小計算機對應欄位9"},
    {"COL10", 14, ftCurrency, paRight, '0', -1, false, true, "小計算機對應欄位10"},
    {"COL11", 14, ftCurrency, paRight, '0', -1, false, true, "小計算機對應欄位11"},
    {"COL12", 19, ftCurrency, paRight, '0', 4, false, true, "小計算機對應欄位12(有小數點)"},
    {"ACC_CASE_MK", 1, ftString, paLeft, ' ', -1, false, true, "是否屬設帳案件者"},
    {"COL13", 14, ftCurrency, paRight, '0', -1, false, true, "小計算機對應欄位13"},
};

// DEPR to OTHER and COL8 to COL13 agree with the income layout in name, type, width and sixth
// value, so values can pass between the two by column name. TOTAL, the subtotal of deductible
// amounts, exists only here, and RENT_DED_ID only in the income item. LANO_TAX has 2 and COL12 has
// 4 as sixth value where the neighbouring columns have 0 or -1; COL12, labelled as having a
// decimal point, is also wider, 19 against 14. These exceptions must be the same in both tables.
constexpr FieldDecl kRentDeductTempFields[] = {
    {"DEPR", 14, ftCurrency, paRight, '0', 0, true, true, "折舊"},
    {"REPAIR", 14, ftCurrency, paRight, '0', 0, true, true, "修理費"},
    {"LANO_TAX", 14, ftCurrency, paRight, '0', 2, true, true, "地價稅"},
    {"HOUSE_TAX", 14, ftCurrency, paRight, '0', 0, true, true, "房屋稅及其附加捐"},
    {"INSTEREST", 14, ftCurrency, paRight, '0', 0, true, true, "向金融機構借款購屋而出租之利息"},
    {"INSURANCE", 14, ftCurrency, paRight, '0', 0, true, true, "財產保險費"},
    {"OTHER", 14, ftCurrency, paRight, '0', 0, true, true, "其他"},
    {"TOTAL", 14, ftCurrency, paRight, '0', 0, true, true, "可扣除金額小計"},
    {"COL8", 14, ftCurrency, paRight, '0', 0, false, true, "對應欄位8"},
    {"COL9", 14, ftCurrency, paRight, '0', -1, false, true, "對應欄位9"},
    {"COL10", 14, ftCurrency, paRight, '0', -1, false, true, "對應欄位10"},
    {"COL11", 14, ftCurrency, paRight, '0', -1, false, true, "對應欄位11"},
    {"COL12", 19, ftCurrency, paRight, '0', 4, false, true, "對應欄位12(有小數點)"},
    {"COL13", 14, ftCurrency, paRight, '0', -1, false, true, "對應欄位13"},
};

// One layout serves different kinds of deduction, told apart by DED_TP. With width 2, right
// alignment and fill '0', kind 3 becomes "03", the form FamilySkipDedTypes uses in its list.
// Several columns change meaning with the kind: LANDLORD_NM is the owner, the lessor or the
// seller, and LAND_NO an acquisition date, a house tax number or an amount, so read them only
// together with DED_TP. AMT is what was actually spent and DEDUCT_AMT the part that may be
// deducted; the rent period columns also serve for interest periods.
constexpr FieldDecl kDeductFields[] = {
    {"DED_TP", 2, ftInteger, paRight, '0', 0, true, true, "列舉扣除種類"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "姓名"},
    {"AMT", 14, ftCurrency, paRight, '0', 0, true, true, "實際發生金額"},
    {"INS_PAYER", 10, ftString, paLeft, ' ', -1, false, true, "要保人"},
    {"LANDLORD_NM", 60, ftString, paLeft, ' ', -1, false, true, "(所有權人)或(出租人)或(出售人姓名)"},
    {"LANDLORD_IDN", 10, ftString, paLeft, ' ', -1, false, true,
     "(所有權人)或(出租人身分證統一編號)或(出售人統一編號或身分證統一編號)"},
    {"LAND_HSN", 1, ftString, paLeft, ' ', -1, false, true, "房屋縣市"},
    {"LAND_TOWN", 2, ftString, paLeft, ' ', -1, false, true, "房屋區市鄉鎮"},
    {"LAND_VILL", 2, ftString, paLeft, ' ', -1, false, true, "房屋村里"},
    {"LAND_ADD", 360, ftString, paLeft, ' ', -1, false, true, "房屋地址"},
    {"LAND_NO", 12, ftString, paLeft, ' ', -1, false, true, "(房屋取得日期)或(房屋稅籍編號)或(金額)"},
    {"LAND_REG", 1, ftString, paLeft, ' ', -1, false, true, "是否辦理戶籍登記"},
    {"RECER_BAN", 8, ftString, paLeft, ' ', -1, false, true, "受贈人統一編號"},
    {"RECER_NM", 52, ftString, paLeft, ' ', -1, false, true, "受贈人名稱"},
    {"ISDOWNLOAD", 1, ftString, paLeft, ' ', -1, false, true, "是否為下載資料"},
    {"DEDUCT_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "可扣除的金額"},
    {"FLG_NOTPROVE", 1, ftString, paLeft, ' ', -1, false, true, "不含應另行檢附證明註記"},
    {"RENTSDATE", 7, ftString, paLeft, ' ', -1, false, true, "承租/繳息期間(起)"},
    {"RENTEDATE", 7, ftString, paLeft, ' ', -1, false, true, "承租/繳息期間(迄)"},
    {"RENT_DAYS", 3, ftString, paLeft, ' ', -1, false, true, "承租/繳息天數"},
};

// DOCU_NO_TP says whether the approval is given by number or by date and has to be read before
// DOCU_NO. GET_DATE holds the year in which the credit starts, not a full date, hence its width of
// 3. The credit columns split one claim into the amount used in earlier years, the creditable
// amount, the amount still unused and the amount used this year. NEW_INVEST is right-aligned
// although it is text; at width 1 a single character fills the column, so the alignment has no
// effect.
constexpr FieldDecl kInvestFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "原始認股或應募人姓名"},
    {"CO", 20, ftString, paLeft, ' ', -1, false, true, "發行公司名稱"},
    {"BAN", 8, ftString, paLeft, ' ', -1, false, true, "發行公司統一編號"},
    {"DOCU_NO_TP", 1, ftString, paLeft, ' ', -1, false, true, "核准文號/日期型態"},
    {"DOCU_NO", 20, ftString, paLeft, ' ', -1, false, true, "核准文號"},
    {"GET_DATE", 3, ftString, paLeft, ' ', -1, false, true, "抵減起始年度"},
    {"PAY_DIVD", 14, ftCurrency, paRight, '0', 0, true, true, "繳納股款"},
    {"PREV_CTX", 14, ftCurrency, paRight, '0', 0, true, true, "往年已抵減稅額"},
    {"T_CTX", 14, ftCurrency, paRight, '0', 0, true, true, "可抵減稅額"},
    {"UN_CTX", 14, ftCurrency, paRight, '0', 0, true, true, "尚未抵減稅額"},
    {"ZSY_CTX", 14, ftCurrency, paRight, '0', 0, true, true, "本年抵減稅額"},
    {"NEW_INVEST", 1, ftString, paRight, ' ', -1, false, true, "是否為新興重要策略性產業"},
};

// The labels carry the steps of the mainland income credit, and D is defined as B minus C: with B
// at 120,000 and C at 100,000, D is 20,000. The table only stores the figures, so whoever changes
// B or C must also bring D up to date. The two _Calc columns hold amounts in renminbi as
// left-aligned text, apart from the currency columns A and E.
constexpr FieldDecl kMainlandFields[] = {
    {"Mainland_A", 14, ftCurrency, paRight, '0', 0, true, true, "(A)、大陸地區來源所得總額"},
    {"Mainland_B", 14, ftCurrency, paRight, '0', 0, true, true, "(B)、含大陸地區來源所得之應納稅額"},
    {"Mainland_C", 14, ftCurrency, paRight, '0', 0, true, true, "(C)、不含大陸地區來源所得之應納稅額"},
    {"Mainland_D", 14, ftCurrency, paRight, '0', 0, true, true, "(D)、(B)-(C)=大陸地區來源所得之應納稅額"},
    {"Mainland_E", 14, ftCurrency, paRight, '0', 0, true, true, "(E)、在大陸地區已繳納所得稅額"},
    {"Mainland_F", 14, ftCurrency, paRight, '0', 0, true, true, "(F)、在大陸地區已繳納所得稅可扣抵稅額"},
    {"Mainland_A_Calc", 14, ftString, paLeft, ' ', 0, false, true, "大陸地區所得總額(人民幣)"},
    {"Mainland_E_Calc", 14, ftString, paLeft, ' ', 0, false, true, "大陸地區已繳納所得稅額(人民幣)"},
};

// SALE_YR and REBUY_YR hold the full date on which the transfer was registered, 7 wide, despite
// their names. ImcomSeqno ties the record to the Seqno of the income item for the sale, and both
// are 4 wide so that each number of one fits the other. LocateRehouseRecord searches by exactly
// this spelling, so the name has to stay as it is. PRE_HOUSE_AMT and PRE_AMT are the tax of the
// sale year with and without the gain on the home.
constexpr FieldDecl kRehouseFields[] = {
    {"SALE_YR", 7, ftString, paLeft, ' ', -1, false, true, "出售房屋完成移轉登記日"},
    {"SALE_PRICE", 14, ftCurrency, paRight, '0', 0, true, true, "出售價格"},
    {"SALE_LOS", 80, ftString, paLeft, ' ', -1, false, true, "出售房屋坐落及稅籍編號"},
    {"SALE_ADDR", 80, ftString, paLeft, ' ', -1, false, true, "出售年度戶籍所在地"},
    {"REBUY_YR", 7, ftString, paLeft, ' ', -1, false, true, "重購房屋完成移轉登記日"},
    {"REBUY_PRICE", 14, ftCurrency, paRight, '0', 0, true, true, "重購價格"},
    {"REBUY_LOSN", 80, ftString, paLeft, ' ', -1, false, true, "重購房屋坐落及稅籍編號"},
    {"PRE_HOUSE_AMT", 14, ftCurrency, paRight, '0', 0, true, true,
     "出售年度應納稅額(含自用住宅之財產交易所得)"},
    {"PRE_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "出售年度應納稅額(不含自用住宅之財產交易所得)"},
    {"AMT", 14, ftCurrency, paRight, '0', 0, true, true, "可扣抵稅額"},
    {"ImcomSeqno", 4, ftInteger, paRight, '0', 0, false, true},
};

// Holds the same three figures for three periods: without a suffix, with _lastYR and with
// _last2YR, which makes nine columns of 14. The unsuffixed names are also those of kRehouseFields,
// so PRE_HOUSE_AMT, PRE_AMT or AMT alone does not tell which of the two record sets is meant.
constexpr FieldDecl kRehouseSumFields[] = {
    {"PRE_HOUSE_AMT", 14, ftCurrency, paRight, '0', 0, true, true,
     "出售年度應納稅額(含自用住宅之財產交易所得)"},
    {"PRE_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "出售年度應納稅額(不含自用住宅之財產交易所得)"},
    {"AMT", 14, ftCurrency, paRight, '0', 0, true, true, "可扣抵稅額"},
    {"PRE_HOUSE_AMT_lastYR", 14, ftCurrency, paRight, '0', 0, true, true},
    {"PRE_AMT_lastYR", 14, ftCurrency, paRight, '0', 0, true, true},
    {"AMT_lastYR", 14, ftCurrency, paRight, '0', 0, true, true},
    {"PRE_HOUSE_AMT_last2YR", 14, ftCurrency, paRight, '0', 0, true, true},
    {"PRE_AMT_last2YR", 14, ftCurrency, paRight, '0', 0, true, true},
    {"AMT_last2YR", 14, ftCurrency, paRight, '0', 0, true, true},
};

// WH_TAX is labelled here as the loss from property transactions, whereas in the income layout the
// same name means tax withheld; copying it across by name would mix the two. BAN also comes before
// LOSN, the reverse of the income layout, so copying by position fails as well. ImcomSeqno repeats
// the column name of the repurchase record. INCM_CODE2 is 2 wide here and 1 wide in the securities
// layout.
constexpr FieldDecl kBasicImcomFields[] = {
    {"INCM_CODE0", 1, ftString, paLeft, ' ', -1, false, true, "所得項目"},
    {"INCM_CODE1", 2, ftInteger, paLeft, ' ', -1, false, true, "類別"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "所得人姓名"},
    {"BAN", 8, ftString, paLeft, ' ', -1, false, true, "所得發生處所統一編號"},
    {"LOSN", 156, ftString, paLeft, ' ', -1, false, true, "所得發生處所名稱"},
    {"RVNU_AMT", 14, ftCurrency, paRight, '0', 0, false, true, "收入總額"},
    {"COST", 14, ftCurrency, paRight, '0', 0, false, true, "必要費用及成本"},
    {"INCM_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "所得額"},
    {"MEMO", 20, ftString, paLeft, ' ', -1, false, true, "備註"},
    {"ImcomSeqno", 4, ftInteger, paRight, '0', 0, false, true},
    {"INCM_CODE2", 2, ftString, paLeft, ' ', -1, false, true, "項目"},
    {"WH_TAX", 14, ftCurrency, paRight, '0', -1, false, true, "財產交易損失金額"},
};

// INCM_AMT may be a gain or a loss, as its label says, so a reader must not assume it is positive.
// INCM_AMT_S is the taxable part under the rule for long-held securities and is kept beside
// INCM_AMT rather than replacing it. STOCK_NUM is a number of shares although it is declared as
// currency. The row number is spelled SEQNO, while the income layout writes Seqno.
constexpr FieldDecl kSecuIncmFields[] = {
    {"INCM_CODE0", 1, ftString, paLeft, ' ', -1, false, true, "區分"},
    {"INCM_CODE1", 2, ftInteger, paLeft, ' ', -1, false, true, "類別"},
    {"INCM_CODE2", 1, ftString, paLeft, ' ', -1, false, true, "明細"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "所得人姓名"},
    {"LOSN", 156, ftString, paLeft, ' ', -1, false, true, "有價證券名稱/受託人名稱"},
    {"BAN", 8, ftString, paLeft, ' ', -1, false, true, "有價證券統一編號/受託人統一編號"},
    {"RVNU_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "收入總額"},
    {"COST", 14, ftCurrency, paRight, '0', 0, true, true, "成本及必要費用"},
    {"INCM_AMT", 14, ftCurrency, paRight, '0', 0, true, true, "所得(損失)額/所得總額"},
    {"INCM_AMT_S", 14, ftCurrency, paRight, '0', 0, true, true, "適用長期持有優惠規定之課稅所得額"},
    {"STOCK_NUM", 14, ftCurrency, paRight, '0', 0, true, true, "股數"},
    {"SEQNO", 4, ftInteger, paRight, '0', -1, false, true, "資料序號"},
};

// Holds three bank accounts side by side: the payment account (BANK_TP to ACCT_TP), the refund
// account (PAYBACK_) and the account as first downloaded (DL_). The download copy has its own
// columns, so a changed account can still be compared with it. Account numbers are text, which
// keeps leading zeros that a numeric type would drop: "00123" stays "00123". ACCT_LEN exists for
// the payment account only. BANK_TP also serves as the category of an ordinary payment, so it does
// not always name a type of bank.
constexpr FieldDecl kUploadDataFields[] = {
    {"PFN", 30, ftString, paLeft, ' ', -1, false, true, "檔案編號"},
    {"STUS", 1, ftString, paLeft, ' ', -1, false, true, "繳退稅狀態"},
    {"INSTANT", 1, ftString, paLeft, ' ', -1, false, true, "即時扣款類型"},
    {"AMT", 14, ftCurrency, paRight, '0', 0, true, true, "金額"},
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "存款人姓名"},
    {"BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "金融機構類別/一般繳稅類別"},
    {"BANK", 7, ftString, paLeft, ' ', -1, false, true, "金融機構代號"},
    {"ACCT_NO", 14, ftString, paLeft, ' ', -1, false, true, "帳號"},
    {"ACCT_TP", 1, ftString, paLeft, ' ', -1, false, true, "帳號類型"},
    {"ACCT_LEN", 2, ftInteger, paRight, '0', 0, true, true, "帳號長度"},
    {"UploadDateTime", 23, ftString, paLeft, ' ', -1, false, true},
    {"CERT_LOTTERY", 1, ftString, paLeft, ' ', -1, false, true, "憑證抽獎註記"},
    {"PAYBACK_IDN", 10, ftString, paLeft, ' ', -1, false, true, "退稅帳號身分證統一編號"},
    {"PAYBACK_BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "退稅帳號金融機構類別 "},
    {"PAYBACK_BANK", 7, ftString, paLeft, ' ', -1, false, true, "退稅帳號金融機構代號"},
    {"PAYBACK_ACCT_NO", 14, ftString, paLeft, ' ', -1, false, true, "退稅帳號"},
    {"PAYBACK_ACCT_TP", 1, ftString, paLeft, ' ', -1, false, true, "退稅帳號類型"},
    {"DL_BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "原下載帳號金融機構類別 "},
    {"DL_BANK", 7, ftString, paLeft, ' ', -1, false, true, "原下載帳號金融機構代號"},
    {"DL_ACCT_NO", 14, ftString, paLeft, ' ', -1, false, true, "原下載帳號"},
    {"DL_ACCT_TP", 1, ftString, paLeft, ' ', -1, false, true, "原下載帳號類型"},
    {"REF_B_30_MK", 1, ftString, paLeft, ' ', -1, false, true, "30元以下不領取退稅憑單(支票)註記"},
    {"REF_STUS", 1, ftString, paLeft, ' ', -1, false, true, "核定退稅"},
};

// Matches the depositor and payment account columns of kUploadDataFields in name, order and width,
// so an account can move between the two by column name. ACCT_LEN is left out and has to be worked
// out again from ACCT_NO where it is needed.
constexpr FieldDecl kTmpUploadFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true, "存款人姓名"},
    {"BANK_TP", 1, ftString, paLeft, ' ', -1, false, true, "金融機構類別"},
    {"BANK", 7, ftString, paLeft, ' ', -1, false, true, "金融機構代號"},
    {"ACCT_NO", 14, ftString, paLeft, ' ', -1, false, true, "帳號"},
    {"ACCT_TP", 1, ftString, paLeft, ' ', -1, false, true, "帳號類型"},
};

// AMOUNT is 11 wide while the amount in kUploadDataFields is 14, so a value of 12 digits fits
// there but not here. The card number, expiry and authorisation columns are text and keep their
// leading zeros. This is the one table in which no column has a label, so a display needs its
// captions from elsewhere.
constexpr FieldDecl kCreditCardFields[] = {
    {"IDN", 10, ftString, paLeft, ' ', -1, false, true},
    {"CARD_NO", 16, ftString, paLeft, ' ', -1, false, true},
    {"VALID_DATE", 4, ftString, paLeft, ' ', -1, false, true},
    {"TAX_NO", 3, ftString, paLeft, ' ', -1, false, true},
    {"CityID", 1, ftString, paLeft, ' ', -1, false, true},
    {"OrgID", 2, ftString, paLeft, ' ', -1, false, true},
    {"TownID", 2, ftString, paLeft, ' ', -1, false, true},
    {"AMOUNT", 11, ftCurrency, paRight, '0', -1, false, true},
    {"AUTHORIZE", 6, ftString, paLeft, ' ', -1, false, true},
    {"AUTH_DATE", 12, ftString, paLeft, ' ', -1, false, true},
};

// Every column is text, including PayedAmount and TxnAmount, so amounts must be converted before
// they are added or compared: as text "900" sorts after "1000". CityID, OrgID and TownID have the
// same names and widths as in the credit card layout. LastStan keeps the number of the last
// successful interbank transaction, a separate value from the TxnNo of the payment.
constexpr FieldDecl kFCardFields[] = {
    {"TxnNo", 7, ftString, paLeft, ' ', -1, false, true, "交易序號"},
    {"PaymentType", 5, ftString, paLeft, ' ', -1, false, true, "繳款類別"},
    {"LastStan", 10, ftString, paLeft, ' ', -1, false, true, "最近一次成功跨行交易序號"},
    {"TaxMonth", 6, ftString, paLeft, ' ', -1, false, true, "年期別"},
    {"CityID", 1, ftString, paLeft, ' ', -1, false, true, "縣市代碼"},
    {"OrgID", 2, ftString, paLeft, ' ', -1, false, true, "機關代碼"},
    {"TownID", 2, ftString, paLeft, ' ', -1, false, true, "鄉鎮代碼"},
    {"IdnBan", 10, ftString, paLeft, ' ', -1, false, true, "身分證號或統一編號"},
    {"PayedAmount", 14, ftString, paLeft, ' ', -1, false, true, "已繳金額"},
    {"TxnAmount", 14, ftString, paLeft, ' ', -1, false, true, "本次應繳金額"},
    {"RCode", 1, ftString, paLeft, ' ', -1, false, true, "回應代碼"},
    {"PaymentDeadline", 8, ftString, paLeft, ' ', -1, false, true, "繳稅期限"},
    {"VER", 12, ftString, paLeft, ' ', -1, false, true, "API版本"},
};

// TxnNo and LastStan repeat the columns of kFCardFields with the same widths. The amount already
// paid is called PayedAmt here and PayedAmount there, so it cannot be copied by a shared name.
// Both amounts are text, and the difference in DiffAmt is stored, not derived when read.
constexpr FieldDecl kPayDiffFields[] = {
    {"TxnNo", 7, ftString, paLeft, ' ', -1, false, true, "財金繳稅交易序號"},
    {"LastStan", 10, ftString, paLeft, ' ', -1, false, true, "財金繳稅最近一次成功交易序號"},
    {"PayedAmt", 14, ftString, paLeft, ' ', -1, false, true, "已繳金額"},
    {"DiffAmt", 14, ftString, paLeft, ' ', -1, false, true, "本次差額"},
    {"FlgChgPayStus", 14, ftString, paLeft, ' ', -1, false, true, "信用卡轉一般繳稅註記"},
};

// OPINION is free text limited to a width of 200; longer input has to be cut or refused before it
// is stored. The other three columns hold one-character codes.
constexpr FieldDecl kSurveyFields[] = {
    {"LEVEL", 1, ftString, paLeft, ' ', -1, false, true, "等級"},
    {"OPINION", 200, ftString, paLeft, ' ', -1, false, true, "意見"},
    {"SOURCE", 1, ftString, paLeft, ' ', -1, false, true, "訊息來源"},
    {"DL_CERTTP", 1, ftString, paLeft, ' ', -1, false, true, "下載憑證種類"},
};

} // namespace

// A constexpr variable at namespace scope has internal linkage unless an earlier declaration says
// extern. The extern lines in ReturnFormats.h supply that, so the include must stay above these
// definitions; a constant added here but not there would be invisible to other files and fail at
// link time. All of them are initialised at compile time, so static initialisers elsewhere can use
// them regardless of start-up order.
constexpr RecordFormatDecl kBasicFormat{"Basic", kBasicFields};
constexpr RecordFormatDecl kDepntFormat{"Depnt", kDepntFields};
constexpr RecordFormatDecl kAllDepntsFormat{"AllDepnts", kAllDepntsFields};
// The format name is "RentDeduct", not the name of the constant, and kRentDeductTempFormat carries
// it too. A search by format name therefore cannot tell income items from the rent worksheet; use
// the constant.
constexpr RecordFormatDecl kIncomFormat{"RentDeduct", kIncomFields};
constexpr RecordFormatDecl kRentDeductTempFormat{"RentDeduct", kRentDeductTempFields};
constexpr RecordFormatDecl kDeductFormat{"Deduct", kDeductFields};
constexpr RecordFormatDecl kInvestFormat{"Invest", kInvestFields};
constexpr RecordFormatDecl kMainlandFormat{"Mainland", kMainlandFields};
constexpr RecordFormatDecl kRehouseFormat{"Rehouse", kRehouseFields};
// Shares "Rehouse" with kRehouseFormat although the columns differ: this layout has the yearly
// totals and no ImcomSeqno, so LocateRehouseRecord needs a set built on the other one.
constexpr RecordFormatDecl kRehouseSumFormat{"Rehouse", kRehouseSumFields};
constexpr RecordFormatDecl kBasicImcomFormat{"BasicImcom", kBasicImcomFields};
constexpr RecordFormatDecl kSecuIncmFormat{"SecuIncm", kSecuIncmFields};
constexpr RecordFormatDecl kUploadDataFormat{"UploadData", kUploadDataFields};
// Shares "UploadData" with the full filing layout but has only its five account columns; code that
// expects STUS or AMT must not be given this format.
constexpr RecordFormatDecl kTmpUploadFormat{"UploadData", kTmpUploadFields};
constexpr RecordFormatDecl kCreditCardFormat{"CreditCard", kCreditCardFields};
constexpr RecordFormatDecl kFCardFormat{"FCard", kFCardFields};
// The name "Disab" gives no hint of the contents, which are the figures of a payment difference,
// so do not pick this format by its name.
constexpr RecordFormatDecl kPayDiffFormat{"Disab", kPayDiffFields};
constexpr RecordFormatDecl kSurveyFormat{"Untitled", kSurveyFields};
