/*
 * Lays out a one-page mailing cover once, in the constructor, and fills in its data at print time.
 * BuildBand creates the fixed texts and keeps pointers to the labels whose content varies. The
 * report's hook looks up the tax office into unit_ and sets the stamp text; the band's hook then
 * reads unit_ along with the taxpayer's record, so the report's hook has to run first. The service
 * area comes from its own label's OnPrint. Record texts are CP950 while captions are UTF-8, hence
 * the conversions on the way.
 */
#include "printing/QRRptMail.h"

#include "helpers/Cp950.h"
#include "helpers/VerCtrls.h"
#include "helpers/ZVRLoginState.h"
#include "printing/FormTexts.h"
#include "printing/PersonNames.h"
#include "recordmodel/DataParsing.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

QFont Ming(int points, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}

std::string Basic(TdmZVRMain& dm, const char* field) { return TrimmedField(dm.mpBasic, field); }

// The field of the first record with the key values; the set keeps its record.
std::string Lookup(TMemoryParsing& set, const std::vector<std::string>& keys, const std::vector<std::string>& values,
                   const char* field) {
    // The guard lives until the function returns, so the search may move the set and the caller
    // still finds it on its former record.
    TKeepRecNo keep(set);
    return LookupField(set, keys, values, field);
}

// The characters of a text one a box: the first `count` characters, blank boxes after.
template <size_t N> void FillBoxes(const std::array<TQRLabel*, N>& boxes, const std::string& ascii) {
    // Works byte by byte, so it suits only single-byte text. "116" in five boxes gives 1, 1, 6 and
    // two blanks; "12345" in three boxes gives 1, 2, 3 and drops the rest.
    for (size_t i = 0; i < N; ++i)
        boxes[i]->Caption = i < ascii.size() ? ascii.substr(i, 1) : std::string();
}

TQRLabel& Box(TQRBand& band, const std::string& name, double x, double y) {
    TQRLabel& label = band.AddLabel(name, {x, y, 7, 8}, Ming(14, true));
    label.Alignment = Qt::AlignCenter;
    label.Frame = frAll;
    return label;
}

void CutLine(TQRBand& band, const std::string& name, double y) {
    band.Add<TQRShape>(name + "Line", QRectF(0, y, 190, 0), TQRShape::HorLine).PenWidth = 0.1;
    // The caption is 4 high and starts 4.5 above the line, so it ends 0.5 short of it.
    band.AddLabel(name, {85, y - 4.5, 20, 4}, Ming(8), "切割線").Alignment = Qt::AlignHCenter;
}

} // namespace

std::pair<std::string, std::string> SplitOfficeName(const std::string& name) {
    const std::string bureau = "局";
    const size_t at = name.find(bureau);
    if (at == std::string::npos)
        return {name, {}};
    // Offsets are bytes, and adding the size of "局" keeps that character whole on the first line.
    // "臺北國稅局信義分局" splits after its first "局" into "臺北國稅局" and "信義分局 收". A name that ends at its
    // first "局" leaves just " 收" for the second line.
    return {name.substr(0, at + bureau.size()), name.substr(at + bureau.size()) + " 收"};
}

TQRRptMail::TQRRptMail(TdmZVRMain& dm) : dm_(dm) {
    ReportTitle = "廣告回函";
    Font = Ming(12);
    BuildBand();
    BeforePrint = [this] { QRRptMailBeforePrint(); };
}

void TQRRptMail::BuildBand() {
    TQRBand& band = AddBand(TQRBandType::Detail, "QRBand1", 277);
    // The hooks capture this, so the report must stay at the same address for as long as the band
    // can be printed.
    band.BeforePrint = [this](TQRBand&, bool&) { QRBand1BeforePrint(); };
    // The sender, upper left.
    for (size_t i = 0; i < zipA_.size(); ++i)
        zipA_[i] = &Box(band, "qrlZipA" + std::to_string(i + 1), 10 + 8.0 * i, 10);
    band.AddLabel("QRLabel1", {10, 22, 28, 6}, Ming(11), "納稅人地址：");
    addr_ = &band.AddLabel("qrlAddr", {38, 22, 100, 12}, Ming(11), "通訊地址");
    addr_->WordWrap = true;
    band.AddLabel("QRLabel2", {10, 36, 14, 6}, Ming(11), "電話：");
    tel_ = &band.AddLabel("qrlTel", {24, 36, 60, 6}, Ming(11));
    band.AddLabel("QRLabel3", {10, 44, 14, 6}, Ming(11), "姓名：");
    name_ = &band.Add<TQRImage>("ImgName", QRectF(24, 44, 80, 6));
    band.AddLabel("QRLabel4", {10, 52, 24, 6}, Ming(11), "檔案編號：");
    pfn_ = &band.AddLabel("qrlPFN", {34, 52, 40, 6}, Ming(11));
    pfn2_ = &band.AddLabel("qrlPFN2", {74, 51, 24, 8}, Ming(11, true));
    pfn2_->Frame = frAll;
    pfn2_->Alignment = Qt::AlignCenter;
    band.AddLabel("QRLabel6", {10, 62, 40, 6}, Ming(11), "（網路申報）");
    // The stamp box, upper right.
    band.Add<TQRShape>("QRShape1", QRectF(160, 10, 24, 28));
    stamp_ = &band.AddLabel("QRLabel5", {160, 16, 24, 7}, Ming(12), "正　郵");
    stamp_->Alignment = Qt::AlignHCenter;
    band.AddLabel("QRLabel7", {160, 25, 24, 7}, Ming(12), "貼　票").Alignment = Qt::AlignHCenter;
    // The office, middle.
    band.AddLabel("QRLabel8", {60, 76, 20, 6}, Ming(11), "服務區：");
    org_ = &band.AddLabel("labORG", {80, 76, 60, 6}, Ming(11));
    // The text is worked out when the label is printed, so no caption is set for it in
    // QRBand1BeforePrint.
    org_->OnPrint = [this](TQRLabel&, std::string& value) { value = ServiceArea(); };
    for (size_t i = 0; i < zipB_.size(); ++i)
        zipB_[i] = &Box(band, "qrlZipB" + std::to_string(i + 1), 60 + 8.0 * i, 86);
    unit1_ = &band.AddLabel("qrlUnitData1", {60, 98, 120, 7}, Ming(14));
    unit2_ = &band.AddLabel("qrlUnitData2", {60, 107, 120, 9}, Ming(18, true));
    unit3_ = &band.AddLabel("qrlUnitData3", {60, 117, 120, 9}, Ming(18, true));
    CutLine(band, "QRLabel9", 6);
    CutLine(band, "QRLabel10", 135);
    CutLine(band, "QRLabel11", 272);
    // The notes, lower half.
    band.AddLabel("QRLabel12", {10, 142, 60, 7}, Ming(12, true), "！注意事項：");
    auto& first = band.AddLabel("QRLabel13", {10, 151, 175, 7}, Ming(11),
                                "1.請將「應檢送各項證明文件單據申報表」，與應檢附的相關證明文件、單據等，合併放");
    first.WordWrap = true;
    auto& date = band.AddLabel("QRLabel15", {10, 158, 175, 7}, Ming(11));
    date.WordWrap = true;
    date.OnPrint = [](TQRLabel&, std::string& value) {
        value = std::string("入信封，再將本頁上半頁黏貼在信封封面，於") + "106" + "年" + "6" + "月" + "12" +
                "日前掛號郵寄至納稅義務人戶";
    };
    band.AddLabel("QRLabel14", {10, 165, 175, 12}, Ming(11),
                  "籍地國稅局所屬分局、稽徵所、服務處即可，一個信封請只裝一 份申報案件。 ")
        .WordWrap = true;
    band.AddLabel("QRLabel16", {10, 178, 175, 12}, Ming(11),
                  "2.若您選擇自行將「應檢送各項證明文件單據申報表」及應檢附之相關證明文件、單據送   至國稅局，則本頁不須檢附。")
        .WordWrap = true;
    band.AddLabel("QRLabel17", {10, 196, 40, 7}, Ming(12, true), "您的建議：");
    band.Add<TQRShape>("QRShape2", QRectF(10, 204, 175, 50));
    band.AddLabel("QRLabel18", {10, 258, 175, 7}, Ming(11), "電子化政府的推動就靠您我的努力與支持，感謝您！！")
        .Alignment = Qt::AlignHCenter;
}

void TQRRptMail::QRRptMailBeforePrint() {
    // The upload set is shared with the rest of the program, so its position is put back once the
    // filing number has been read from the first record.
    TKeepRecNo keep(dm_.mpUploadData);
    if (dm_.mpUploadData.GetRecordCount() > 0)
        dm_.mpUploadData.First();
    // The filing number selects the office; QRBand1BeforePrint takes name, postal code and address
    // from this result.
    unit_ = GetTaxUnit(dm_, TrimmedField(dm_.mpUploadData, "PFN"));
    debugBuild_ = dm_.verMain.HasFileFlag(0);
    stamp_->Caption = debugBuild_ ? "掛      號" : "正　郵";
}

std::string TQRRptMail::MailingAddress(std::string& zip) {
    // Keys and values pair up by position: KIND with COMU_HSN, ID with COMU_TOWN. The postal code
    // leaves through the parameter, the address as the result.
    zip = Lookup(dm_.mpCodeAddr1, {"KIND", "ID"}, {Basic(dm_, "COMU_HSN"), Basic(dm_, "COMU_TOWN")}, "ZIP");
    return FormMailingAddress(dm_);
}

std::string TQRRptMail::ServiceArea() {
    // Has to come before the two codes are read, so that the label shows them as this call leaves
    // them.
    SetTaxOfficeCodes(dm_);
    return Cp950ToUtf8(TaxOfficeCode + TaxOfficeCtrlCode);
}

void TQRRptMail::QRBand1BeforePrint() {
    TKeepRecNo keepUpload(dm_.mpUploadData);
    if (dm_.mpUploadData.GetRecordCount() > 0)
        dm_.mpUploadData.First();
    const std::string pfn = TrimmedField(dm_.mpUploadData, "PFN");
    pfn_->Caption = pfn.substr(0, 11);
    // A 17-character number prints as 11 characters and then 6 in the framed label. The length
    // test is needed because substr throws when the start lies beyond the end of a shorter number.
    pfn2_->Caption = pfn.size() > 11 ? pfn.substr(11, 6) : std::string();
    DrawPersonName(dm_, Basic(dm_, "IDN"), Basic(dm_, "TAX_PAYER"), *name_, Ming(11));
    std::string tel = Basic(dm_, "Tel_D1") + "-" + Basic(dm_, "Tel_D2");
    // The extension is optional, and "#" appears only with it: 02, 12345678 and 12 give
    // "02-12345678#12".
    if (const std::string ext = Basic(dm_, "Tel_D3"); !ext.empty())
        tel += "#" + ext;
    tel_->Caption = Cp950ToUtf8(tel);
    // Filled by MailingAddress, so the boxes can be set only after that call.
    std::string zip;
    addr_->Caption = MailingAddress(zip);
    FillBoxes(zipA_, zip);
    unit1_->Caption = Cp950ToUtf8(unit_[2]);
    // Converted before the split, because SplitOfficeName searches for the UTF-8 bytes of "局".
    const auto [first, second] = SplitOfficeName(Cp950ToUtf8(unit_[0]));
    unit2_->Caption = first;
    unit3_->Caption = second;
    FillBoxes(zipB_, unit_[1]);
}
