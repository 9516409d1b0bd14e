/*
 * Prints an application for separate tax assessment of a married couple. The constructor lays out
 * a title band and a detail band with the statement, the filing number, the addressee and the
 * applicant's lines. DetailBand1BeforePrint then fills the variable parts from the basic record,
 * and SaperTaxMode decides where the filing number and the addressee come from. The address is
 * broken up while still in CP950 and converted to UTF-8 last.
 */
#include "printing/QRRptSaperTax.h"

#include "helpers/Big5Text.h"
#include "helpers/Cp950.h"
#include "helpers/TaxYear.h"
#include "helpers/ZVRLoginState.h"
#include "printing/FormLayout.h"
#include "printing/FormTexts.h"
#include "printing/PersonNames.h"
#include "recordmodel/fonts/ProgramFont.h"
#include "returndata/CalcLookups.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

QFont Ming(int pointSize, bool bold = false) {
    QFont font = ProgramFont(QStringLiteral("細明體"), pointSize);
    font.setBold(bold);
    return font;
}

constexpr double PageWidth = 190;
// The address label wraps at the blanks put in every 44 columns.
constexpr int AddressColumns = 44;
// Used twice: as the label's first caption and again when SaperTaxMode is neither "Y" nor "N". Its
// gaps leave room for writing the office in by hand.
const char* const AddresseeForm = "Vastel　　　　國稅局　　　　　分局、稽徵所、服務處";

// The mailing address with its wrapping blanks: after the neighbourhood
// and again after the street (CP950).
std::string WrappedMailingAddress(TdmZVRMain& dm) {
    const TAddressParts parts = MailingAddressParts(dm);
    std::string text = parts.Places;
    // Without a neighbourhood this pass is skipped and the places are wrapped together with the
    // street. Otherwise the second pass runs over text that already holds the blanks of the first.
    if (!parts.Neighbourhood.empty())
        text = InsertWrapBlanks(text + parts.Neighbourhood, AddressColumns);
    return InsertWrapBlanks(text + parts.Street, AddressColumns);
}

} // namespace

TQRRptSaperTax::TQRRptSaperTax(TdmZVRMain& dm) : dm_(dm) {
    Name = "QRRptSaperTax";
    const QFont text = Ming(14);
    TQRBand& title = AddBand(TQRBandType::Title, "TitleBand1", 25);
    AddText(title, {}, {0, 8, PageWidth, 9}, Ming(16), "分別開單計稅申請書", Qt::AlignHCenter);

    TQRBand& band = AddBand(TQRBandType::Detail, "DetailBand1", 185);
    band.BeforePrint = [this](TQRBand& sender, bool& printBand) {
        DetailBand1BeforePrint(sender, printBand);
    };
    AddText(band, {}, {10, 5, 25, 7}, text, "納稅義務人");
    ImgNM1 = &band.Add<TQRImage>("ImgNM1", QRectF(35, 5, 35, 7));
    ImgNM1->Fit = TQRImage::Stretch;
    AddText(band, {}, {71, 5, 15, 7}, text, "與配偶");
    ImgNM2 = &band.Add<TQRImage>("ImgNM2", QRectF(86, 5, 35, 7));
    ImgNM2->Fit = TQRImage::Stretch;
    AddText(band, {}, {122, 5, 20, 7}, text, "目前處於");
    const char* const statement[] = {
        "分居（不包含因工作因素分隔兩地或戶籍地不同等情形）",
        "，無法合併申報，但不符合Vastel104年3月19日台財稅字",
        "第 10404534420號令訂定「納稅義務人與配偶分居得各自",
        "辦理綜合所得稅結算申報及計算稅額之認定標準」之規定",
    };
    // The four lines lie 8 apart, at 13, 21, 29 and 37, which leaves y at 45 for the line with the
    // year. Another line would move that one to 53, close to the filing number fixed at 60.
    double y = 13;
    for (const char* line : statement) {
        AddText(band, {}, {10, y, 180, 7}, text, line);
        y += 8;
    }
    AddText(band, {}, {10, y, 15, 7}, text, "，申請");
    QrLbYear = &AddText(band, "QrLbYear", {25, y, 10, 7}, text, "QrLbYear", Qt::AlignHCenter);
    AddText(band, {}, {35, y, 150, 7}, text, "年度綜合所得稅分別開單計稅。");

    AddText(band, {}, {10, 60, 27, 8}, text, "檔案編號：");
    qrlPFN = &AddText(band, "qrlPFN", {37, 60, 60, 8}, Ming(16, true), "qrlPFN", Qt::AlignHCenter);
    qrlPFN2 = &AddText(band, "qrlPFN2", {99, 60, 35, 8}, Ming(16, true), "qrlPFN2", Qt::AlignHCenter);
    AddText(band, {}, {10, 75, 30, 7}, text, "此　　致");
    QRLabel13 = &AddText(band, "QRLabel13", {25, 84, 165, 7}, text, AddresseeForm);

    AddText(band, {}, {52, 105, 42, 7}, text, "申 請 人 姓 名：");
    AddText(band, {}, {160, 105, 25, 7}, text, "（簽章）");
    AddText(band, {}, {52, 115, 42, 7}, text, "身分證統一編號：");
    AddText(band, {}, {52, 125, 42, 7}, text, "電　　　　　話：");
    QrLbTEL = &AddText(band, "QrLbTEL", {94, 125, 96, 7}, text, "QrLbTEL");
    AddText(band, {}, {52, 135, 42, 7}, text, "聯 絡 地 址　 ：");
    // At 12 points a full-width character is about 4.2 mm wide, so 44 columns, or 22 such
    // characters, take about 93 of the 96 mm. A larger font or a narrower label needs a smaller
    // AddressColumns.
    QrLbAddr = &AddWrappedText(band, "QrLbAddr", {94, 135.5, 96, 6}, Ming(12), "QrLbAddr");
    AddText(band, {}, {0, 170, PageWidth, 8}, text, "中　華　民　國　　　年　　　月　　　日",
            Qt::AlignHCenter);
}

void TQRRptSaperTax::DetailBand1BeforePrint(TQRBand&, bool&) {
    const TMemoryParsing& basic = dm_.mpBasic;
    QrLbYear->Caption = std::to_string(TaxYear);
    DrawPersonNameSized(dm_, FieldText(basic, "IDN"), FieldText(basic, "TAX_PAYER"), *ImgNM1, Ming(14), 14);
    DrawPersonNameSized(dm_, FieldText(basic, "SPOUS_IDN"), FieldText(basic, "SPOUS"), *ImgNM2, Ming(14), 14);

    // Read from the record the upload set stands on; nothing here moves it.
    const std::string pfn = FieldText(dm_.mpUploadData, "PFN");
    if (SaperTaxMode == "Y") {
        // Here the number is put together instead of taken from the record: a TaxYear of 106 gives
        // "106102" followed by the two office codes.
        qrlPFN->Caption = Cp950ToUtf8(std::to_string(TaxYear) + "102" + TaxOfficeCode + TaxOfficeCtrlCode);
        qrlPFN2->Caption.clear();
        // The labels keep their state between printings, so each branch sets the captions and
        // frames of both and nothing remains from an earlier mode.
        qrlPFN->Frame = qrlPFN2->Frame = 0;
        // The six zeros fill the place that a three-digit year and "102" take in the number above,
        // so the office code stands at the same offset.
        QRLabel13->Caption = Cp950ToUtf8(GetTaxUnit(dm_, "000000" + TaxOfficeCode)[0]);
    } else if (SaperTaxMode == "N") {
        // The recorded number is split over the two framed labels, and the whole of it selects the
        // office to address.
        qrlPFN->Caption = Cp950ToUtf8(FileNumberHead(pfn));
        qrlPFN2->Caption = Cp950ToUtf8(FileNumberTail(pfn));
        qrlPFN->Frame = qrlPFN2->Frame = frAll;
        QRLabel13->Caption = Cp950ToUtf8(GetTaxUnit(dm_, pfn)[0]);
    } else {
        // Any other mode puts back the captions the constructor gave, so the form prints without a
        // number or an office.
        qrlPFN->Caption = "qrlPFN";
        qrlPFN2->Caption = "qrlPFN2";
        qrlPFN->Frame = qrlPFN2->Frame = frAll;
        QRLabel13->Caption = AddresseeForm;
    }
    QrLbTEL->Caption = FormTelephone(dm_);
    // Converted only after wrapping, because the blanks are put into the CP950 text.
    QrLbAddr->Caption = Cp950ToUtf8(WrappedMailingAddress(dm_));
}
