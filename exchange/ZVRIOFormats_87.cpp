/*
 * Describes the records of the older interchange format as constexpr field tables and finds them
 * by name, not by number, because one record type can have two shapes here. Fields may carry a
 * Chinese caption as a further argument, and the lengths are checked against numbers written in
 * this file, not against ReturnRecordLength. Each array is joined to its layout name in a
 * RecordFormatDecl, and kFormats lists pointers to those for both functions at the end. Names such
 * as kZVR00Fields also occur in the tables of the current format; the unnamed namespaces keep the
 * two sets apart.
 */
#include "exchange/ZVRIOFormats_87.h"

#include "exchange/LayoutFields.h"

namespace {

// ZVR00, 106 bytes.
constexpr FieldDecl kZVR00Fields[] = {
    Text("RecordID", 5),
    Text("FILE_YR", 4, "預設本軟體執行年度(西元)"),
    Text("FILE_TP", 1, "本軟體版別"),
    Text("FILE_PrivateBuild", 1, "版本識別-私用版本"),
    Text("FILE_DebugBuild", 1, "版本識別-除錯版本"),
    Text("FILE_PreRelease", 1, "版本識別-展示版本"),
    Text("FILE_SpecialBuild", 1, "版本識別-特別版本"),
    Text("FILE_VERSION", 15, "本軟體版本"),
    Text("FILE_CRT_DATE", 14, "本軟體執行檔製作日期"),
    Text("OS_TP", 1, "用戶WindowsOS類型"),
    Text("OS_VERSION", 15, "用戶WindowsOS版本"),
    Text("OS_CSD_VER", 1, "用戶WindowsOS延伸版次(CSD)"),
    Text("SPACE", 46),
};

// ZVR01, 1294 bytes.
constexpr FieldDecl kZVR01Fields[] = {
    Text("RecordID", 5),
    {"YR", 3, ftInteger, paRight, '0', 0, true, true, "資料年度"},
    Text("TAX_PAYER", 60, "本人姓名"),
    Text("NMCODE", 160, "本人姓名編碼"),
    Text("IDN", 10, "本人國民身分證統一編號"),
    Text("BIRTH", 3, "本人出生年"),
    Text("SPOUS", 60, "配偶姓名"),
    Text("SPOUSCODE", 160, "配偶姓名"),
    Text("SPOUS_IDN", 10, "配偶國民身分證統一編號"),
    Text("SPOUS_BIRTH", 3, "配偶出生年"),
    Text("HSN", 1, "戶籍地縣市"),
    Text("TOWN", 2, "戶籍地區市鄉鎮"),
    Text("VILL", 2, "戶籍地村里"),
    Text("LIN", 3, "戶籍地鄰"),
    Text("ADDR", 80, "戶籍地地址"),
    Text("ADDRCODE", 240, "戶籍地地址編碼"),
    Text("RENT", 1, "申報時戶籍地是否承租"),
    Text("COMU_HSN", 1, "通訊處縣市"),
    Text("COMU_TOWN", 2, "通訊處區市鄉鎮"),
    Text("COMU_VILL", 2, "通訊處村里"),
    Text("COMU_LIN", 3, "通訊處鄰"),
    Text("COMU", 80, "通訊處地址"),
    Text("COMU_ADDRCODE", 240, "通訊地址編碼"),
    Text("TEL_D", 20, "電話(日)"),
    Text("TEL_N", 20, "電話(夜)"),
    Text("EMAIL", 50, "電子郵件信箱"),
    Text("PFN", 15),
    Text("PROP", 14, "財產交易特別扣除額"),
    Text("SAVING", 14, "儲蓄特別扣除額"),
    Text("DISAB", 14, "殘障特別扣除額"),
    Text("EDU", 14, "教育特別扣除額"),
    Text("PAYER_DISAB", 1, "本人殘障註記"),
    Text("SPOUS_DISAB", 1, "配偶殘障註記"),
};

// ZVR01DL, 494 bytes.
constexpr FieldDecl kZVR01DLFields[] = {
    Text("RecordID", 5),
    {"YR", 3, ftInteger, paRight, '0', 0, true, true, "資料年度"},
    Text("TAX_PAYER", 60, "本人姓名"),
    Text("IDN", 10, "本人國民身分證統一編號"),
    Text("BIRTH", 3, "本人出生年"),
    Text("SPOUS", 60, "配偶姓名"),
    Text("SPOUS_IDN", 10, "配偶國民身分證統一編號"),
    Text("SPOUS_BIRTH", 3, "配偶出生年"),
    Text("HSN", 1, "戶籍地縣市"),
    Text("TOWN", 2, "戶籍地區市鄉鎮"),
    Text("VILL", 2, "戶籍地村里"),
    Text("LIN", 3, "戶籍地鄰"),
    Text("ADDR", 80, "戶籍地地址"),
    Text("RENT", 1, "申報時戶籍地是否承租"),
    Text("COMU_HSN", 1, "通訊處縣市"),
    Text("COMU_TOWN", 2, "通訊處區市鄉鎮"),
    Text("COMU_VILL", 2, "通訊處村里"),
    Text("COMU_LIN", 3, "通訊處鄰"),
    Text("COMU", 80, "通訊處地址"),
    Text("TEL_D", 20, "電話(日)"),
    Text("TEL_N", 20, "電話(夜)"),
    Text("EMAIL", 50, "電子郵件信箱"),
    Text("PFN", 15),
    Text("PROP", 14, "財產交易特別扣除額"),
    Text("SAVING", 14, "儲蓄特別扣除額"),
    Text("DISAB", 14, "殘障特別扣除額"),
    Text("EDU", 14, "教育特別扣除額"),
    Text("PAYER_DISAB", 1, "本人殘障註記"),
    Text("SPOUS_DISAB", 1, "配偶殘障註記"),
};

// ZVR02, 114 bytes.
constexpr FieldDecl kZVR02Fields[] = {
    Text("RecordID", 5),
    Text("STUS", 1, "繳退稅狀態"),
    Text("AMT", 14, "金額"),
    Text("NM", 60, "存款人姓名"),
    Text("IDN", 10, "身分證統一般號"),
    Text("BANK_TP", 1, "金融機構類別"),
    Text("BANK", 7, "金融機構代號"),
    Text("ACCT_NO", 14, "帳號"),
    Text("ACCT_TP", 1, "帳號類型"),
    Text("CERT_LOTTERY", 1, "憑證抽獎註記"),
};

// ZVR03, 256 bytes.
constexpr FieldDecl kZVR03Fields[] = {
    Text("RecordID", 5),
    Signed("NM", 60, "親屬姓名"),
    Text("NMCODE", 160, "親屬姓名編碼"),
    Signed("IDN", 10, "國民身分證統一編號"),
    Signed("TITLE", 1, "稱謂"),
    Signed("YR", 3, "出生年"),
    Signed("SCHL", 1, "在學"),
    Signed("RESD", 1, "同居"),
    Signed("EXEMP", 14, "免稅額"),
    Text("DEP_DISAB", 1, "殘障註記"),
};

// ZVR03DL, 96 bytes.
constexpr FieldDecl kZVR03DLFields[] = {
    Text("RecordID", 5),        Signed("NM", 60, "親屬姓名"),  Signed("IDN", 10, "國民身分證統一編號"),
    Signed("TITLE", 1, "稱謂"), Signed("YR", 3, "出生年"),     Signed("SCHL", 1, "在學"),
    Signed("RESD", 1, "同居"),  Signed("EXEMP", 14, "免稅額"), Text("DEP_DISAB", 1, "殘障註記"),
};

// ZVR04, 341 bytes.
constexpr FieldDecl kZVR04Fields[] = {
    Text("RecordID", 5),
    Signed("INCM_CN", 1, "所得種類"),
    Signed("INCM_FMT", 3, "格式代號"),
    Signed("INCM_NO", 1, "所得代號"),
    Signed("IDN", 10, "所得人姓名"),
    Signed("LOSN", 156, "所得發生處所名稱"),
    Signed("BAN", 8, "扣繳單位統一編號"),
    Signed("RVNU_AMT", 14, "收入總額"),
    Signed("INCM_AMT", 14, "所得總額"),
    Signed("COST", 14, "必要費用及成本"),
    Signed("WH_TAX", 14, "扣繳稅額"),
    Signed("INCM_SC", 1, "信託註記"),
    Text("INCM_TP", 2, "業別代號"),
    Text("EMPL_DIVD_FV", 14, "員工紅利面額"),
    Text("EMPL_DIVD_STK_VOLUME", 14, "員工紅利股數"),
    Text("EMPL_DIVD_EXEC_DATE", 7, "員工紅利執行日期"),
    Text("EMPL_DIVD_TIME_PRC", 14, "員工紅利時價"),
    Text("EMPL_DIVD_BASE_TAX", 14, "員工紅利基本稅額"),
    Text("INCM_LOSS_AMT", 14, "所得損失額或減項"),
    Text("WH_TAX_SUB", 14, "扣除額或可扣抵稅額借券人減項"),
    Text("DIST_STK_DATE", 7, "給付年月"),
};

// ZVR05, 352 bytes.
constexpr FieldDecl kZVR05Fields[] = {
    Text("RecordID", 5),
    Text("Holder_IDN", 10, "要保險人身分證統一編號"),
    Text("IDN", 10, "被保人身分證統一編號"),
    Text("NAME", 156, "被保人姓名"),
    Text("AMT", 14, "繳(計)費金額"),
    Text("INSURE_TP", 1, "保險種類"),
    Text("INSURE_NM", 156, "收款單位名稱"),
};

// ZVR06, 768 bytes.
constexpr FieldDecl kZVR06Fields[] = {
    Text("RecordID", 5),
    Text("DEBTOR_IDN", 10, "借款人身分證統一編號"),
    Text("AMT", 14, "實際繳息金額"),
    Text("DEBT_BANK", 156, "貸款銀行"),
    Text("DEBT_ACCOUNT", 50, "貸款帳號"),
    Text("HOLDER_IDN", 10, "房屋所有權人身分證統一編號"),
    Text("HOLDER_NM", 156, "房屋所有權人姓名"),
    Text("DATE", 7, "房屋所有權取得日"),
    Text("ADDRESS", 360, "房屋坐落地址"),
};

// ZVR07, 185 bytes.
constexpr FieldDecl kZVR07Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10, "學生身分證號"),
    Text("AMT", 14, "繳費金額（含學雜費及宿舍費）"),
    Text("SHL_NM", 156, "學校名稱"),
};

// ZVR08, 852 bytes.
constexpr FieldDecl kZVR08Fields[] = {
    Text("RecordID", 852),
};

// ZVR09, 22 bytes.
constexpr FieldDecl kZVR09Fields[] = {
    Text("RecordID", 22),
};

// ZVR10, 194 bytes.
constexpr FieldDecl kZVR10Fields[] = {
    Text("RecordID", 5),
    Text("DONATE_IDN", 10, "捐贈者身分證統一編號"),
    Text("IDN", 8, "受捐贈者統一編號"),
    Text("NAME", 156, "受捐贈者名稱"),
    Text("AMT", 14, "捐贈金額"),
    Text("DONATE_TP", 1, "捐贈別"),
};

// ZVR11, 185 bytes.
constexpr FieldDecl kZVR11Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10, "病患身分證統一編號"),
    Text("AMT", 14, "自付總金額"),
    Text("HSPT_NM", 156, "醫療院所名稱"),
};

// ZVR12, 159 bytes.
constexpr FieldDecl kZVR12Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10, "所有權人身分證統一編號"),
    Text("AMT", 14, "核准損失金額"),
    Text("DATE", 7, "災害發生日期"),
    Text("REASON", 120, "災害原因"),
    Text("ORG", 3, "核定稽徵機關"),
};

// ZVR13, 30 bytes.
constexpr FieldDecl kZVR13Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10, "身心障礙者身分證統一編號"),
    Text("ADD", 1, "戶籍地縣市"),
    Text("AMT", 14, "可扣除金額"),
};

// ZVR14, 29 bytes: declared, never read (a record of type 14 is a ZVR97).
constexpr FieldDecl kZVR14Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10, "身分證統一編號"),
    Text("AMT", 14, "可扣除金額"),
};

// ZVR97, 16 bytes.
constexpr FieldDecl kZVR97Fields[] = {
    Text("RecordID", 5),
    Text("IDN", 10, "身分證統一編號"),
    Text("type", 1, "限制類別"),
};

// As these totals are plain numbers, a deliberate change of a width needs the number changed with
// it. ZVR00 is 60 bytes of fields and a SPACE of 46, the same 106 as in the current format, with
// RecordID and FILE_YR at the same offsets in both.
static_assert(LayoutLength(kZVR00Fields) == 106);
// Four code fields account for 800 of the 1294 bytes: NMCODE and SPOUSCODE with 160 each, ADDRCODE
// and COMU_ADDRCODE with 240 each.
static_assert(LayoutLength(kZVR01Fields) == 1294);
// Without those four fields, 1294 - 800 = 494. The remaining fields keep their order and width, so
// a change to one of them belongs in both arrays.
static_assert(LayoutLength(kZVR01DLFields) == 494);
static_assert(LayoutLength(kZVR02Fields) == 114);
// NMCODE sits directly behind NM, so the fields after it lie 160 bytes further on than in ZVR03DL:
// IDN starts at 225 here and at 65 there.
static_assert(LayoutLength(kZVR03Fields) == 256);
static_assert(LayoutLength(kZVR03DLFields) == 96);
// 241 bytes up to INCM_SC, then 100 more: INCM_TP with 2, two dates of 7 and six fields of 14.
static_assert(LayoutLength(kZVR04Fields) == 341);
static_assert(LayoutLength(kZVR05Fields) == 352);
// ADDRESS starts at offset 408 and takes the last 360 bytes. The number 6 stands for quite another
// record in the current format, one of 204 bytes, so the file's format must be settled before a
// layout is picked.
static_assert(LayoutLength(kZVR06Fields) == 768);
// ZVR07 and ZVR11 have the same widths in the same order, 5, 10, 14 and 156. Only the identifier
// tells such records apart, and a mix-up would parse without any sign of it.
static_assert(LayoutLength(kZVR07Fields) == 185);
// This record and ZVR09 are not divided: the single field named RecordID spans the whole record.
// Reading RecordID here therefore yields all 852 bytes, or 22 for ZVR09, and not just the
// five-character identifier.
static_assert(LayoutLength(kZVR08Fields) == 852);
static_assert(LayoutLength(kZVR09Fields) == 22);
// IDN is 8 bytes wide in this record, against 10 in the others that have one; DONATE_IDN is the
// one of 10 here.
static_assert(LayoutLength(kZVR10Fields) == 194);
static_assert(LayoutLength(kZVR11Fields) == 185);
static_assert(LayoutLength(kZVR12Fields) == 159);
static_assert(LayoutLength(kZVR13Fields) == 30);
// Checked like the rest although no record is read with it, so the declaration stays consistent.
static_assert(LayoutLength(kZVR14Fields) == 29);
static_assert(LayoutLength(kZVR97Fields) == 16);

// The string is the key OlderRecordFormat compares with, so it must stay exactly as callers spell
// it.
constexpr RecordFormatDecl kZVR00Format{"ZVR00", kZVR00Fields};
constexpr RecordFormatDecl kZVR01Format{"ZVR01", kZVR01Fields};
// "ZVR01DL" names the layout, not the record: with seven characters it could not fit the five
// bytes of RecordID. Whoever reads the file has to choose between this and "ZVR01" by other means
// than the identifier.
constexpr RecordFormatDecl kZVR01DLFormat{"ZVR01DL", kZVR01DLFields};
constexpr RecordFormatDecl kZVR02Format{"ZVR02", kZVR02Fields};
constexpr RecordFormatDecl kZVR03Format{"ZVR03", kZVR03Fields};
constexpr RecordFormatDecl kZVR03DLFormat{"ZVR03DL", kZVR03DLFields};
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
// Used for records of type 14, so for that type the layout name cannot be built from the number.
constexpr RecordFormatDecl kZVR97Format{"ZVR97", kZVR97Fields};

// Holds pointers, not copies, so the address of a layout is the same however it was obtained. A
// layout missing from this list can be neither listed nor found.
constexpr const RecordFormatDecl* kFormats[] = {
    &kZVR00Format, &kZVR01Format, &kZVR01DLFormat, &kZVR02Format, &kZVR03Format, &kZVR03DLFormat,
    &kZVR04Format, &kZVR05Format, &kZVR06Format,   &kZVR07Format, &kZVR08Format, &kZVR09Format,
    &kZVR10Format, &kZVR11Format, &kZVR12Format,   &kZVR13Format, &kZVR14Format, &kZVR97Format};

} // namespace

// The span refers to the static array above and may be kept; its order is that of the table, with
// each DL shape right behind the full one.
std::span<const RecordFormatDecl* const> OlderRecordFormats() { return kFormats; }

// The whole name must match: "ZVR01" finds the full shape and never "ZVR01DL", and "ZVR1" or an
// empty name finds nothing. The result belongs to this table and must not be deleted.
const RecordFormatDecl* OlderRecordFormat(std::string_view name) {
    for (const RecordFormatDecl* format : kFormats)
        if (format->name == name)
            return format;
    // Reached after all 18 names have been compared, so callers have to be ready for a null
    // pointer.
    return nullptr;
}
