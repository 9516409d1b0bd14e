/*
 * Prints the envelope cover as a single title band with fixed positions. The constructor places
 * the labels; most of their texts are fixed, while the changing ones are fetched by handlers as
 * they print. The tax office is looked up once before printing and kept in unit_, which the middle
 * labels read. The sender's name is drawn when the band is about to print, and the address is
 * composed when its label prints. Both read the first record of mpBasic.
 */
#include "barcode2d/QRRpt2DMail.h"

#include "barcode2d/BarcodeReportFrame.h"
#include "helpers/Cp950.h"
#include "helpers/ZVRLoginState.h"
#include "printing/FormLayout.h"
#include "printing/FormTexts.h"
#include "printing/PersonNames.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

QFont Ming(int points, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), points);
    font.setBold(bold);
    return font;
}

} // namespace

TQRRpt2DMail::TQRRpt2DMail(TdmZVRMain& dm) : dm_(dm) {
    Name = "QRRpt2DMail";
    ReportTitle = "寄送信函封面";
    Font = Ming(12);
    BeforePrint = [this] { QuickRepBeforePrint(); };
    OnStartPage = [] { ++ReportPageNo; };
    BuildBand();
}

void TQRRpt2DMail::BuildBand() {
    TQRBand& band = AddBand(TQRBandType::Title, "QRBand1", 277);
    // The cover goes on an envelope, so it must not share a sheet with what was printed before it.
    band.ForceNewPage = true;
    band.BeforePrint = [this](TQRBand&, bool&) { QRBand1BeforePrint(); };
    AddText(band, "labVer", {0, 4, BarcodePageWidth, 8}, Ming(14, true), "（105年度二維條碼申報）", Qt::AlignHCenter);
    // The sender, upper left, with the correction notice on its line.
    AddText(band, "QRLabel1", {6, 24, 22, 7}, Ming(12), "寄件人：");
    ImgName = &band.Add<TQRImage>("ImgName", QRectF(28, 24.5, 70, 7));
    AddText(band, "QRLabel35", {70, 24.5, 76, 6}, Ming(10, true), {}, Qt::AlignRight).OnPrint =
        [this](TQRLabel&, std::string& value) { value = CorrectionNotice(dm_); };
    auto& address = AddWrappedText(band, "QRLabel3", {6, 34, 140, 7}, Ming(12));
    address.OnPrint = [this](TQRLabel&, std::string& value) { value = SenderAddress(); };
    AddText(band, "QRLabel4", {6, 52, 100, 7}, Ming(12), "同一信封只裝一申報案件 ");
    AddWrappedText(band, "QRLabel2", {6, 62, 86, 14}, Ming(12, true),
                   "逾繳納期間截止日者，僅能以現金方式繳稅，並請改以人工 填寫申報書");
    // The stamp box, upper right.
    AddFrame(band, {160, 20, 26, 30});
    AddText(band, "QRLabel5", {160, 26, 26, 7}, Ming(12), "正　郵", Qt::AlignHCenter);
    AddText(band, "QRLabel6", {160, 35, 26, 7}, Ming(12), "貼　票", Qt::AlignHCenter);
    AddText(band, "QRLabel7", {154, 52, 38, 5}, Ming(8), "請貼足郵資再郵寄", Qt::AlignHCenter);
    // The tax office, middle.
    AddWrappedText(band, "QRLabel8", {50, 110, 130, 9}, Ming(16)).OnPrint = [this](TQRLabel&, std::string& value) {
        // Postal code and address are joined while still CP950 and converted together; both come
        // from unit_, which has to be filled by then.
        value = Cp950ToUtf8(unit_[1] + unit_[2]);
    };
    AddFrame(band, {50, 124, 130, 16});
    AddText(band, "QRLabel9", {50, 128, 130, 9}, Ming(16), {}, Qt::AlignHCenter).OnPrint =
        [this](TQRLabel&, std::string& value) { value = Cp950ToUtf8(unit_[0]) + "　收"; };
}

// Runs before the band prints; without it the office labels would have nothing to show.
void TQRRpt2DMail::QuickRepBeforePrint() { unit_ = GetTaxUnit(dm_, "000000" + TaxOfficeCode); }

// The name is an image, not a label, so it has to be drawn before the band prints. The keeper
// holds the position of mpBasic, which other parts of the set may be using, across the move to the
// first record.
void TQRRpt2DMail::QRBand1BeforePrint() {
    TKeepRecNo keep(dm_.mpBasic);
    if (dm_.mpBasic.GetRecordCount() > 0)
        dm_.mpBasic.First();
    DrawPersonName(dm_, TrimmedField(dm_.mpBasic, "IDN"), TrimmedField(dm_.mpBasic, "TAX_PAYER"), *ImgName,
                   Ming(12));
}

// Composes the line from the first record of mpBasic, whose position is kept for the caller.
std::string TQRRpt2DMail::SenderAddress() {
    TKeepRecNo keep(dm_.mpBasic);
    if (dm_.mpBasic.GetRecordCount() > 0)
        dm_.mpBasic.First();
    std::string zip;
    {
        TKeepRecNo keepTowns(dm_.mpCodeAddr1);
        // The lookup needs both codes: KIND is matched with COMU_HSN and ID with COMU_TOWN. It
        // works on mpCodeAddr1, so that table's position is kept too, in a scope that ends once
        // the postal code is copied out.
        zip = TrimText(LookupField(dm_.mpCodeAddr1, {"KIND", "ID"},
                                   {TrimmedField(dm_.mpBasic, "COMU_HSN"), TrimmedField(dm_.mpBasic, "COMU_TOWN")},
                                   "ZIP"));
    }
    // The blank is added in any case, so with an empty postal code the line starts with it.
    return Cp950ToUtf8(zip) + "　" + Cp950ToUtf8(MailingAddressParts(dm_).Joined());
}
