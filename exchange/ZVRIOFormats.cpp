/*
 * Describes the fixed-width records of the return file as constexpr tables, so that a record can
 * be cut into named fields by position alone. An array per type gives the order and width of its
 * fields, static_asserts compare the sums with ReturnRecordLength during compilation, a
 * RecordFormatDecl joins the array to its identifier, and kFormats joins that to a type number.
 * Callers come in by number through ReturnRecordFormat or list the numbers with ReturnRecordTypes.
 * The tables are constants with static storage, so no setup call is needed and the pointers handed
 * out stay valid. A new type needs an entry at each of these stages.
 */
#include "exchange/ZVRIOFormats.h"

#include "exchange/LayoutFields.h"
#include "helpers/UploadChecks.h"

namespace {

// ZVR01, 670 bytes.
constexpr FieldDecl kZVR01Fields[] = {
    Text("RecordID", 5),
    {"YR", 3, ftInteger, paRight, '0', 0, true},
    Text("TAX_PAYER", 60),
    Text("IDN", 10),
    Text("BIRTH", 3),
    Text("SPOUS", 60),
    Text("SPOUS_IDN", 10),
    Text("SPOUS_BIRTH", 3),
    Text("HSN", 1),
    Text("TOWN", 2),
    Text("VILL", 2),
    Text("LIN", 3),
    Text("ADDR", 80),
    Text("RENT", 1),
    Text("COMU_HSN", 1),
    Text("COMU_TOWN", 2),
    Text("COMU_VILL", 2),
    Text("COMU_LIN", 3),
    Text("COMU", 80),
    Text("TEL_D", 20),
    Text("TEL_N", 20),
    Text("EMAIL", 50),
    Text("PFN", 17),
    Text("PAYER_DISAB", 1),
    Text("SPOUS_DISAB", 1),
    Text("PAYER_DISAB_DNLD", 1),
    Text("SPOUS_DISAB_DNLD", 1),
    Text("FLG_LAW_SEPARATE", 1),
    Text("FLG_YN_SEPARATE", 1),
    Text("FLG_TPS_INCM_T", 14),
    Text("FLG_SPOUS_INCM_T", 14),
    Text("PAYER_PROC_AMT", 14),
    Text("PAYER_PROC_DED", 14),
    Text("PAYER_SALY_AMT", 14),
    Text("PAYER_SALY_DED", 14),
    Text("PAYER_SAVING_AMT", 14),
    Text("PAYER_SAVING_DED", 14),
    Text("SPOUS_PROC_AMT", 14),
    Text("SPOUS_PROC_DED", 14),
    Text("SPOUS_SALY_AMT", 14),
    Text("SPOUS_SALY_DED", 14),
    Text("SPOUS_SAVING_AMT", 14),
    Text("SPOUS_SAVING_DED", 14),
    NoDecimals("PAYER_PROC_INCM", 14),
    NoDecimals("SPOUS_PROC_INCM", 14),
    NoDecimals("PAYER_DL_CERTTP", 1),
    NoDecimals("SPOUS_DL_CERTTP", 1),
};

// ZVR02, 218 bytes.
constexpr FieldDecl kZVR02Fields[] = {
    Text("RecordID", 5),
    Text("STUS", 1),
    Text("AMT", 14),
    Text("NM", 60),
    Text("IDN", 10),
    Text("BANK_TP", 1),
    Text("BANK", 7),
    Text("ACCT_NO", 14),
    Text("ACCT_TP", 1),
    Text("CERT_LOTTERY", 1),
    Text("PAYBACK_IDN", 10),
    Text("PAYBACK_BANK_TP", 1),
    Text("PAYBACK_BANK", 7),
    Text("PAYBACK_ACCT_NO", 14),
    Text("PAYBACK_ACCT_TP", 1),
    Text("TxnNo", 7),
    Text("LastStan", 10),
    Text("PayedAmt", 14),
    Text("DiffAmt", 14),
    Text("FlgChgPayStus", 1),
    Text("DL_BANK_TP", 1),
    Text("DL_BANK", 7),
    Text("DL_ACCT_NO", 14),
    Text("DL_ACCT_TP", 1),
    Text("REF_B_30_MK", 1),
    Text("REF_STUS", 1),
};

// ZVR03, 211 bytes.
constexpr FieldDecl kZVR03Fields[] = {
    Text("RecordID", 5),    Signed("NM", 60),       Signed("IDN", 10),           Signed("TITLE", 1),
    Signed("YR", 3),        Signed("SCHL", 1),      Signed("RESD", 1),           Signed("EXEMP", 14),
    Text("DEP_DISAB", 1),   Text("DEP_EDU", 14),    Text("DISAB_DOWNLOAD", 1),   Text("EDU_DOWNLOAD", 1),
    Text("PROC_AMT", 14),   Text("PROC_DED", 14),   Text("SALY_AMT", 14),        Text("SALY_DED", 14),
    Text("SAVING_AMT", 14), Text("SAVING_DED", 14), NoDecimals("PROC_INCM", 14), NoDecimals("DL_CERTTP", 1),
};

// ZVR04, 433 bytes.
constexpr FieldDecl kZVR04Fields[] = {
    Text("RecordID", 5),    Signed("INCM_CN", 1),   Signed("INCM_FMT", 3), Signed("INCM_NO", 1),
    Signed("IDN", 10),      Signed("LOSN", 156),    Signed("BAN", 8),      Signed("RVNU_AMT", 14),
    Signed("INCM_AMT", 14), Signed("COST", 14),     Signed("WH_TAX", 14),  Signed("INCM_SC", 1),
    Text("SEQNO", 4),       Text("COL1", 14),       Text("COL2", 14),      Text("COL3", 14),
    Text("COL4", 14),       Text("COL5", 14),       Text("COL6", 14),      Text("COL7", 14),
    NoDecimals("COL8", 14), Text("COL9", 14),       Text("COL10", 14),     Text("COL11", 14),
    Text("COL12", 19),      Text("ACC_CASE_MK", 1), Text("COL13", 14),
};

// ZVR05, 513 bytes.
constexpr FieldDecl kZVR05Fields[] = {
    Text("RecordID", 5),     Text("DED_TP", 2),        Text("IDN", 10),       Text("AMT", 14),
    Text("LANDLORD_NM", 60), Text("LANDLORD_IDN", 10), Text("LAND_ADD", 360), Text("LAND_NO", 14),
    Text("LAND_HSN", 1),     Text("LAND_TOWN", 2),     Text("LAND_VILL", 2),  Text("DEDUCT_AMT", 14),
    Text("ISDOWNLOAD", 1),   Text("FLG_NOTPROVE", 1),  Text("RENTSDATE", 7),  Text("RENTEDATE", 7),
    Text("RENT_DAYS", 3),
};

// ZVR06, 204 bytes.
constexpr FieldDecl kZVR06Fields[] = {
    Text("RecordID", 5),  Text("NM", 60),        Text("IDN", 10),     Text("CO", 20),
    Text("BAN", 8),       Text("DOCU_NO", 20),   Text("GET_DATE", 7), Text("PAY_DIVD", 14),
    Text("T_CTX", 14),    Text("PREV_CTX", 14),  Text("UN_CTX", 14),  Text("ZSY_CTX", 14),
    Text("DED_ORDER", 3), Text("NEW_INVEST", 1),
};

// ZVR07, 333 bytes.
constexpr FieldDecl kZVR07Fields[] = {
    Text("RecordID", 5),       Text("REBUY_YR", 7),  Text("REBUY_LOSN", 80), Text("REBUY_PRICE", 14),
    Text("SALE_YR", 7),        Text("SALE_LOS", 80), Text("SALE_PRICE", 14), Text("SALE_ADDR", 80),
    Text("PRE_HOUSE_AMT", 14), Text("PRE_AMT", 14),  Text("AMT", 14),        Text("INCOMSEQNO", 4),
};

// ZVR08, 117 bytes.
constexpr FieldDecl kZVR08Fields[] = {
    Text("RecordID", 5),
    Text("ITEM_B", 14),
    Text("ITEM_C", 14),
    Text("ITEM_D", 14),
    Text("ITEM_E", 14),
    Text("ITEM_F", 14),
    Text("ITEM_A", 14),
    NoDecimals("ITEM_A_Calc", 14),
    NoDecimals("ITEM_E_Calc", 14),
};

// ZVR09, 259 bytes.
constexpr FieldDecl kZVR09Fields[] = {
    Text("RecordID", 5),   Text("LOSN", 156),     Text("DEPR", 14),
    Text("REPAIR", 14),    Text("LANO_TAX", 14),  Text("HOUSE_TAX", 14),
    Text("INSTEREST", 14), Text("INSURANCE", 14), Text("OTHER", 14),
};

// ZVR10, 515 bytes.
constexpr FieldDecl kZVR10Fields[] = {
    Text("RecordID", 5),
    Text("DONATE_AMT", 14),
    Text("DONATE_DED", 14),
    Text("ORG_CASH_DON_AMT", 14),
    Text("ORG_CASH_DON_DED", 14),
    Text("ORG_ITEM_DON_AMT", 14),
    Text("ORG_ITEM_DON_DED", 14),
    Text("GOV_CASH_DON_AMT", 14),
    Text("GOV_CASH_DON_DED", 14),
    Text("GOV_ITEM_DON_AMT", 14),
    Text("GOV_ITEM_DON_DED", 14),
    Text("GOV_LAND_DON_AMT", 14),
    Text("GOV_LAND_DON_DED", 14),
    Text("PRE_INS_AMT", 14),
    Text("PRE_INS_DED", 14),
    Text("MED_AMT", 14),
    Text("MED_DED", 14),
    Text("LOSS_AMT", 14),
    Text("LOSS_DED", 14),
    Text("HOU_AMT", 14),
    Text("HOU_DED", 14),
    Text("RENT_AMT", 14),
    Text("RENT_DED", 14),
    Text("CAND_DON_AMT", 14),
    Text("CAND_DON_DED", 14),
    Text("POLI_PARTY_DON_AMT", 14),
    Text("POLI_PARTY_DON_DED", 14),
    Text("CAND_AMT", 14),
    Text("CAND_DED", 14),
    Text("POLI_GRP_DON_AMT", 14),
    Text("POLI_GRP_DON_DED", 14),
    Text("PRESIDENT_AMT", 14),
    Text("PRESIDENT_DED", 14),
    Text("SCHOOL_DON_AMT", 14),
    Text("SCHOOL_DON_DED", 14),
    Text("HLTH_INS_AMT", 14),
    Text("HLTH_INS_DED", 14),
    Text("HOU _DAYS", 3),
    Text("RENT_DAYS", 3),
};

// ZVR11, 62 bytes.
constexpr FieldDecl kZVR11Fields[] = {
    Text("RecordID", 5), Text("CALC_TP", 1), Text("t1", 14), Text("t2", 14), Text("t3", 14), Text("t4", 14),
};

// ZVR12, 145 bytes.
constexpr FieldDecl kZVR12Fields[] = {
    Text("RecordID", 5), Text("c1", 14),      Text("c2", 14),  Text("c3", 14),
    Text("c4", 14),      Text("c5", 14),      Text("c6", 14),  Text("c7", 14),
    Text("c11", 14),     Text("PayBack", 14), Text("Pay", 14),
};

// ZVR13, 75 bytes.
constexpr FieldDecl kZVR13Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10),
    Text("CARD_NO", 16),
    Text("VALID_DATE", 4),
    Text("TAX_NO", 3),
    Text("CITY_CODE", 5),
    {"AMOUNT", 14, ftInteger, paRight, '0'},
    Text("AUTHORIZE", 6),
    Text("AUTH_DATE", 12),
};

// ZVR14, 16 bytes.
constexpr FieldDecl kZVR14Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10),
    Text("type", 1),
};

// ZVR15, 103 bytes.
constexpr FieldDecl kZVR15Fields[] = {
    Text("RecordID", 5),    Text("GENE_DED", 14),  Text("SLRY_DED", 14), Text("PROP_DED", 14),
    Text("SAVING_DED", 14), Text("DISAB_DED", 14), Text("EDU_DED", 14),  Text("CHILD_DED", 14),
};

// ZVR17, 285 bytes.
constexpr FieldDecl kZVR17Fields[] = {
    Text("RecordID", 5),           Text("INS_PAYMENT", 14),
    Text("UN_LST_SCTS", 14),       Text("TRST_FUND_SCTS", 14),
    Text("OTH_NO_CASH_DED", 14),   Text("NO_COST_UN_LST_SCTS", 14),
    Text("NO_COST_TRST_FUND", 14), Text("GET_COST_SCTS_TOT", 14),
    Text("NO_COST_SCTS_TOT", 14),  Text("SCTS_TRADE_LOSS_DED", 14),
    Text("OVERSEA_TOT", 14),       Text("BASE_OVERSEA", 14),
    Text("BASE_OVERSEA_DIF", 14),  Text("BASE_OVERSEA_PAIED", 14),
    Text("OVRSE_CRD_LMT", 14),     Text("NO_CASH_DED", 14),
    Text("SCTS_TRADE_INCM", 14),   Text("BASE_INCM_TOT", 14),
    Text("BASE_TAX", 14),          Text("GENE_INCM_TAX", 14),
    Text("BASE_GENE_TAX_DIF", 14),
};

// ZVR18, 253 bytes.
constexpr FieldDecl kZVR18Fields[] = {
    Text("RecordID", 5),    Signed("INCM_CN", 1), Signed("INCM_FMT", 3),  Text("INCM_NO", 2),
    Text("INCM_SUB", 2),    Signed("IDN", 10),    Signed("BAN", 8),       Signed("LOSN", 156),
    Signed("RVNU_AMT", 14), Signed("COST", 14),   Signed("INCM_AMT", 14), Signed("MEMO", 20),
    Text("INCOMSEQNO", 4),
};

// ZVR19, 97 bytes.
constexpr FieldDecl kZVR19Fields[] = {
    Text("RecordID", 5),        Text("TxnNo", 7),        Text("PaymentType", 5), Text("LastStan", 10),
    Text("TaxMonth", 6),        Text("CityID", 1),       Text("OrgID", 2),       Text("TownID", 2),
    Text("IdnBan", 10),         Text("PayedAmount", 14), Text("TxnAmount", 14),  Text("RCode", 1),
    Text("PaymentDeadline", 8), Text("VER", 12),
};

// ZVR20, 255 bytes.
constexpr FieldDecl kZVR20Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10),
    Text("NMCODE", 240),
};

// ZVR21, 355 bytes.
constexpr FieldDecl kZVR21Fields[] = {
    Text("RecordID", 5),
    Text("ADDRNAME", 30),
    Text("ADDRCODE", 320),
};

// ZVR22, 63 bytes.
constexpr FieldDecl kZVR22Fields[] = {
    Text("RecordID", 5), Text("GF", 14), Text("GG", 14), Text("GH", 14), Text("RATE", 2), Text("GJ", 14),
};

// ZVR23, 209 bytes.
constexpr FieldDecl kZVR23Fields[] = {
    Text("RecordID", 5),
    Text("SEQNO", 4),
    Text("INCM_CN", 1),
    Text("INCM_FMT", 3),
    Text("INCM_NO", 1),
    Text("SCTS_INCM_DSTG", 1),
    Text("SCTS_INCM_TP", 1),
    Text("SCTS_INCM_D", 1),
    Text("IDN", 10),
    Text("SCTS_NM", 90),
    Text("BAN", 8),
    Text("SCTS_NUM", 14),
    Text("RVNU_TOT", 14),
    Text("ESSTL_EXP", 14),
    Text("INCM_TOT", 14),
    Text("INCM_LOSS_AMT", 14),
    Text("LONG_HOLD_INCM", 14),
};

// ZVR24, 117 bytes.
constexpr FieldDecl kZVR24Fields[] = {
    Text("RecordID", 5),
    Text("SEQNO", 4),
    Text("IDN", 10),
    Text("STK_HOLD_INCM_A", 14),
    Text("STK_HOLD_INCM_B", 14),
    Text("STK_HOLD_INCM_C", 14),
    Text("SCTS_TRADE_INCM", 14),
    Text("TRST_SCTS_TRADE_INCM", 14),
    Text("FLG_COST_INCM", 14),
    Text("FLG_NON_ACT_COST_INCM", 14),
};

// ZVR26, 49 bytes.
constexpr FieldDecl kZVR26Fields[] = {
    Text("RecordID", 5), Text("a1", 14), Text("a2", 2), Text("a3", 14), Text("a4", 14),
};

// ZVR27, 163 bytes.
constexpr FieldDecl kZVR27Fields[] = {
    Text("RecordID", 5), Text("b1", 14),  Text("b2", 14),  Text("b3", 14),  Text("b4", 14),
    Text("b6", 2),       Text("b7", 14),  Text("b8", 14),  Text("b9", 14),  Text("b11", 14),
    Text("b13", 2),      Text("b14", 14), Text("b15", 14), Text("b18", 14),
};

// ZVR28, 163 bytes.
constexpr FieldDecl kZVR28Fields[] = {
    Text("RecordID", 5), Text("c1", 14),  Text("c2", 14),  Text("c3", 14),  Text("c4", 14),
    Text("c6", 2),       Text("c7", 14),  Text("c8", 14),  Text("c9", 14),  Text("c11", 14),
    Text("c13", 2),      Text("c14", 14), Text("c15", 14), Text("c18", 14),
};

// ZVR29, 233 bytes.
constexpr FieldDecl kZVR29Fields[] = {
    Text("RecordID", 5), Text("d1", 14),  Text("d2", 14),        Text("d3", 14),        Text("d4", 14),
    Text("d5", 14),      Text("d6", 14),  Text("d7", 14),        Text("d8", 2),         Text("d9", 14),
    Text("d10", 14),     Text("d11", 14), NoDecimals("d17", 14), NoDecimals("d18", 14), Text("d12", 14),
    Text("d13", 2),      Text("d14", 14), Text("d15", 14),       Text("d16", 14),
};

// ZVR30, 233 bytes.
constexpr FieldDecl kZVR30Fields[] = {
    Text("RecordID", 5), Text("e1", 14),  Text("e2", 14),        Text("e3", 14),        Text("e4", 14),
    Text("e5", 14),      Text("e6", 14),  Text("e7", 14),        Text("e8", 2),         Text("e9", 14),
    Text("e10", 14),     Text("e11", 14), NoDecimals("e17", 14), NoDecimals("e18", 14), Text("e12", 14),
    Text("e13", 2),      Text("e14", 14), Text("e15", 14),       Text("e16", 14),
};

// ZVR31, 41 bytes.
constexpr FieldDecl kZVR31Fields[] = {
    Text("RecordID", 5), Text("DED_TP", 2), Text("IDN", 10), Text("DOWNLOAD_AMT", 14), Text("INS_IDN", 10),
};

// ZVR98, 208 bytes.
constexpr FieldDecl kZVR98Fields[] = {
    Text("RecordID", 5), Text("LEVEL", 1), Text("OPINION", 200), Text("SOURCE", 1), Text("DL_CERTTP", 1),
};

// ZVR00, 106 bytes.
constexpr FieldDecl kZVR00Fields[] = {
    Text("RecordID", 5),
    Text("FILE_YR", 4),
    Text("FILE_TP", 1),
    Text("FILE_PrivateBuild", 1),
    Text("FILE_DebugBuild", 1),
    Text("FILE_PreRelease", 1),
    Text("FILE_SpecialBuild", 1),
    Text("FILE_VERSION", 15),
    Text("FILE_CRT_DATE", 14),
    Text("OS_TP", 1),
    Text("OS_VERSION", 15),
    Text("OS_CSD_VER", 1),
    Text("saveMode", 1),
    Text("zvrCount", 4),
    Text("flgRpt", 1),
    Text("flgDload", 4),
    Text("flgDelay", 1),
    Text("PayType", 1),
    NoDecimals("STOCK_MK1", 1),
    Text("SPACE", 33),
};

// LayoutLength is the sum of the declared widths, so a field added, dropped or resized without a
// matching change in ReturnRecordLength stops the build instead of shifting the later fields of a
// record. Here 73 bytes of fields and 33 of SPACE make 106. The older ZVR00 has the same first 60
// bytes, up to OS_CSD_VER, and then a SPACE of 46; the seven fields from saveMode to STOCK_MK1
// take 13 bytes of that, which leaves 33. A further field must likewise be taken out of SPACE if
// the length is to stay.
static_assert(LayoutLength(kZVR00Fields) == ReturnRecordLength(0));
// The sum runs 154 bytes to SPOUS_BIRTH, 88 for HSN to ADDR, 1 for RENT, 88 for COMU_HSN to COMU,
// 90 for TEL_D to EMAIL and 17 for PFN, together 438; then 6 one-byte marks, 16 fields of 14 bytes
// (224) and 2 closing marks, 670 in all. The older ZVR01 has code fields between these and a PFN
// of 15, so offsets cannot be carried over from one to the other.
static_assert(LayoutLength(kZVR01Fields) == ReturnRecordLength(1));
// The first 114 bytes, up to CERT_LOTTERY, match the older ZVR02 field for field. The rest is 33
// bytes of PAYBACK fields, 46 from TxnNo to FlgChgPayStus, 23 of DL fields and 2 marks: 114 + 33 +
// 46 + 23 + 2 = 218.
static_assert(LayoutLength(kZVR02Fields) == ReturnRecordLength(2));
// Up to DEP_DISAB these are the 96 bytes of the older ZVR03DL, in the same order. The older ZVR03
// agrees only as far as NM, because its NMCODE of 160 bytes pushes everything behind it further
// on.
static_assert(LayoutLength(kZVR03Fields) == ReturnRecordLength(3));
// ZVR04 shares its first 241 bytes, RecordID to INCM_SC, with the older ZVR04. From there on the
// two differ: SEQNO starts at offset 241 here, INCM_TP does there.
static_assert(LayoutLength(kZVR04Fields) == ReturnRecordLength(4));
// Counted from 0, DED_TP stands at 5, IDN at 7 and AMT at 17, but DEDUCT_AMT only at 480, behind
// the 360 bytes of LAND_ADD. ImportZVR05 in the import code asks for these four by name, so
// renaming one of them here would break it although the length still fits.
static_assert(LayoutLength(kZVR05Fields) == ReturnRecordLength(5));
static_assert(LayoutLength(kZVR06Fields) == ReturnRecordLength(6));
static_assert(LayoutLength(kZVR07Fields) == ReturnRecordLength(7));
// Only the total is checked, not the order. ITEM_A is the sixth of the items, after ITEM_F, and
// sorting them by letter would still give 5 + 8 * 14 = 117 while the values landed under the wrong
// names.
static_assert(LayoutLength(kZVR08Fields) == ReturnRecordLength(8));
static_assert(LayoutLength(kZVR09Fields) == ReturnRecordLength(9));
// 36 fields of 14 bytes are 504; the 5 of RecordID and two day counts of 3 bring it to 515. The
// amounts come as pairs, _AMT before _DED, and exchanging the two halves of a pair would go
// unnoticed here.
static_assert(LayoutLength(kZVR10Fields) == ReturnRecordLength(10));
static_assert(LayoutLength(kZVR11Fields) == ReturnRecordLength(11));
static_assert(LayoutLength(kZVR12Fields) == ReturnRecordLength(12));
// AMOUNT is declared as an integer with '0' as its fill character, unlike its neighbours, which
// are text. Its width of 14 counts like any other: 43 bytes before it and 18 after it make 75.
static_assert(LayoutLength(kZVR13Fields) == ReturnRecordLength(13));
// The number alone does not identify a layout across both file formats: this 16-byte record has
// the widths of the older "ZVR97", while the layout called "ZVR14" there has 29 bytes.
static_assert(LayoutLength(kZVR14Fields) == ReturnRecordLength(14));
static_assert(LayoutLength(kZVR15Fields) == ReturnRecordLength(15));
static_assert(LayoutLength(kZVR17Fields) == ReturnRecordLength(17));
// ZVR18 looks like ZVR04 but is not interchangeable with it: INCM_NO is 2 bytes instead of 1, BAN
// comes before LOSN, and COST before INCM_AMT. Parsing one with the layout of the other would put
// text into the wrong fields.
static_assert(LayoutLength(kZVR18Fields) == ReturnRecordLength(18));
static_assert(LayoutLength(kZVR19Fields) == ReturnRecordLength(19));
static_assert(LayoutLength(kZVR20Fields) == ReturnRecordLength(20));
static_assert(LayoutLength(kZVR21Fields) == ReturnRecordLength(21));
static_assert(LayoutLength(kZVR22Fields) == ReturnRecordLength(22));
// The short fields up to SCTS_INCM_D make 17 bytes, IDN, SCTS_NM and BAN another 108, and the six
// numbers 84, so 209.
static_assert(LayoutLength(kZVR23Fields) == ReturnRecordLength(23));
// The length equals that of ZVR08, 117 bytes, so the length of a record cannot tell these two
// types apart; the identifier at its start has to.
static_assert(LayoutLength(kZVR24Fields) == ReturnRecordLength(24));
static_assert(LayoutLength(kZVR26Fields) == ReturnRecordLength(26));
// Eleven fields of 14 bytes, two of 2 and the identifier: 154 + 4 + 5 = 163. The suffixes are not
// consecutive (b4 is followed by b6), so a position must be taken from the array and not from the
// name.
static_assert(LayoutLength(kZVR27Fields) == ReturnRecordLength(27));
static_assert(LayoutLength(kZVR28Fields) == ReturnRecordLength(28));
// d17 and d18 stand between d11 and d12, not at the end. That places d12 at offset 175: 5 + 7 * 14
// + 2 + 3 * 14 + 2 * 14. Moving them behind d16 would keep the sum of 233 and still misread every
// field from d12 onward.
static_assert(LayoutLength(kZVR29Fields) == ReturnRecordLength(29));
static_assert(LayoutLength(kZVR30Fields) == ReturnRecordLength(30));
static_assert(LayoutLength(kZVR31Fields) == ReturnRecordLength(31));
// OPINION takes 200 of the 208 bytes; SOURCE and DL_CERTTP follow it at offsets 206 and 207.
static_assert(LayoutLength(kZVR98Fields) == ReturnRecordLength(98));

// Name and array are joined by hand in these declarations and nothing compares them. The
// static_asserts above tie an array to a number only, so giving kZVR28Fields to "ZVR27" would
// compile, both being 163 bytes long.
constexpr RecordFormatDecl kZVR00Format{"ZVR00", kZVR00Fields};
constexpr RecordFormatDecl kZVR01Format{"ZVR01", kZVR01Fields};
constexpr RecordFormatDecl kZVR02Format{"ZVR02", kZVR02Fields};
constexpr RecordFormatDecl kZVR03Format{"ZVR03", kZVR03Fields};
constexpr RecordFormatDecl kZVR04Format{"ZVR04", kZVR04Fields};
constexpr RecordFormatDecl kZVR05Format{"ZVR05", kZVR05Fields};
constexpr RecordFormatDecl kZVR06Format{"ZVR06", kZVR06Fields};
constexpr RecordFormatDecl kZVR07Format{"ZVR07", kZVR07Fields};
constexpr RecordFormatDecl kZVR08Format{"ZVR08", kZVR08Fields};
constexpr RecordFormatDecl kZVR09Format{"ZVR09", kZVR09Fields};
constexpr RecordFormatDecl kZVR10Format{"ZVR10", kZVR10Fields};
constexpr RecordFormatDecl kZVR11Format{"ZVR11", kZVR11Fields};
constexpr RecordFormatDecl kZVR12Format{"ZVR12", kZVR12Fields};
constexpr RecordFormatDecl kZVR13Format{"ZVR13", kZVR13Fields};
constexpr RecordFormatDecl kZVR14Format{"ZVR14", kZVR14Fields};
constexpr RecordFormatDecl kZVR15Format{"ZVR15", kZVR15Fields};
constexpr RecordFormatDecl kZVR17Format{"ZVR17", kZVR17Fields};
constexpr RecordFormatDecl kZVR18Format{"ZVR18", kZVR18Fields};
constexpr RecordFormatDecl kZVR19Format{"ZVR19", kZVR19Fields};
constexpr RecordFormatDecl kZVR20Format{"ZVR20", kZVR20Fields};
constexpr RecordFormatDecl kZVR21Format{"ZVR21", kZVR21Fields};
constexpr RecordFormatDecl kZVR22Format{"ZVR22", kZVR22Fields};
constexpr RecordFormatDecl kZVR23Format{"ZVR23", kZVR23Fields};
constexpr RecordFormatDecl kZVR24Format{"ZVR24", kZVR24Fields};
constexpr RecordFormatDecl kZVR26Format{"ZVR26", kZVR26Fields};
constexpr RecordFormatDecl kZVR27Format{"ZVR27", kZVR27Fields};
constexpr RecordFormatDecl kZVR28Format{"ZVR28", kZVR28Fields};
constexpr RecordFormatDecl kZVR29Format{"ZVR29", kZVR29Fields};
constexpr RecordFormatDecl kZVR30Format{"ZVR30", kZVR30Fields};
constexpr RecordFormatDecl kZVR31Format{"ZVR31", kZVR31Fields};
constexpr RecordFormatDecl kZVR98Format{"ZVR98", kZVR98Fields};

// Pairs a number with a layout because the numbers have gaps and cannot serve as an index:
// position 16 of kFormats holds type 17, and position 30, the last, holds type 98.
struct TypedFormat {
    int type;
    // Points at one of the constants above and owns nothing; it is set in every entry of kFormats.
    const RecordFormatDecl* format;
};

// Each type may stand here once only, since the lookup stops at the first match and a second entry
// would never be reached. A format declared above but left out here compiles and is then reported
// as a type that does not exist.
constexpr TypedFormat kFormats[] = {
    {0, &kZVR00Format},  {1, &kZVR01Format},  {2, &kZVR02Format},  {3, &kZVR03Format},  {4, &kZVR04Format},
    {5, &kZVR05Format},  {6, &kZVR06Format},  {7, &kZVR07Format},  {8, &kZVR08Format},  {9, &kZVR09Format},
    {10, &kZVR10Format}, {11, &kZVR11Format}, {12, &kZVR12Format}, {13, &kZVR13Format}, {14, &kZVR14Format},
    {15, &kZVR15Format}, {17, &kZVR17Format}, {18, &kZVR18Format}, {19, &kZVR19Format}, {20, &kZVR20Format},
    {21, &kZVR21Format}, {22, &kZVR22Format}, {23, &kZVR23Format}, {24, &kZVR24Format}, {26, &kZVR26Format},
    {27, &kZVR27Format}, {28, &kZVR28Format}, {29, &kZVR29Format}, {30, &kZVR30Format}, {31, &kZVR31Format},
    {98, &kZVR98Format},
};

} // namespace

// Compares the number with each of the 31 entries in turn, so the order of the table does not
// matter to the result. Type 17 is found at the seventeenth step.
const RecordFormatDecl* ReturnRecordFormat(int type) {
    for (const TypedFormat& entry : kFormats)
        if (entry.type == type)
            return entry.format;
    // Gaps such as 16 and 25, negative numbers and numbers above 98 all end here, so a caller with
    // a number from a file must test the result before using it.
    return nullptr;
}

// Gives the numbers without the layouts, for callers that go through all types; each number in the
// list is one that ReturnRecordFormat finds.
std::span<const int> ReturnRecordTypes() {
    // Kept by hand beside kFormats, not derived from it, so a type added to one must be added to
    // the other: both hold 31 entries now. The array has to be static because the span only refers
    // to it; an ordinary local array would be gone on return.
    static constexpr int types[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                    17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30, 31, 98};
    return types;
}
