/*
 * Lays out and runs the trial sheet. The constructor only builds bands: its own header and payment
 * table around the blocks shared with the receipt, all in print order. Values enter later, when a
 * band's handler runs and reads the data module's record sets, so those sets have to be open
 * during each Prepare. MakeTrialSheet drives the whole: it replaces the previous sheet, opens the
 * sets, runs a counting pass to learn the page total, and then hands the result to a PDF or the
 * preview. The page counters it uses are globals shared with the print handlers.
 */
#include "printing/QRRptBack_pre.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/LogUtil.h"
#include "helpers/TaxYear.h"
#include "helpers/UserInterface.h"
#include "helpers/ZVREnvironment.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/ComputationBlocks.h"
#include "printing/PersonNames.h"
#include "printing/PrintSettings.h"
#include "printing/ReportOutput.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

#include <algorithm>
#include <memory>

namespace {

constexpr double Width = 190.0;

// Starts from the receipt's layout and overrides only what differs here, so a change in
// ReceiptLayout also reaches this sheet unless the same member is set below.
TReceiptLayout TrialSheetLayout() {
    TReceiptLayout layout = ReceiptLayout();
    layout.addressWrap = 46;
    layout.incomeKindWrap = 22;
    layout.incomeItemWrap = 16;
    layout.basicKindWrap = 18;
    layout.separateNote = "非屬所得稅法規定之情形，而無法合併申報之分居夫妻 (不含工作因素分隔兩地或戶 "
                          "籍地不同)，如須申請分別開單計稅者，請另附申請書。";
    layout.deductionNote =
        "*若選擇各類所得分開計算稅額者，其財產交易損失僅得減除其個人之財產交易所得，不得減 "
        "除其他人之財產交易所得。 *若選擇各類所得分開計算稅額者，如全戶利息所得超過27萬元，由分開計稅者之他"
        "方及受扶養親屬就 "
        "其利息所得在27萬元限額內先予減除，減除後如有剩餘，再由分開計稅者減除；如全戶利息所得在 "
        "27萬元以下，則各自就其利息所得部分減除。";
    layout.itemCampaign = "依公職人員選罷法規定 候選人之競選經費";
    layout.itemHouseLoan = "自用住宅購屋借款利息";
    layout.itemSchool = "私立學校法第62條規定 之捐贈";
    layout.propertyRowsBand = "QRSubDetail15";
    layout.basicRowsBand = "QRSubDetail10";
    layout.basicTotalsBand = "QRSubDetail12";
    layout.basicTotalsAlways = true;
    return layout;
}

// The previous sheet, freed when the next is made.
std::unique_ptr<TQRRptBack_pre>& PreviousSheet() {
    // Being static, the sheet outlives MakeTrialSheet, although its record sets are closed by
    // then.
    static std::unique_ptr<TQRRptBack_pre> sheet;
    return sheet;
}

} // namespace

// Just the 2D mode speaks of printing the filing forms; any other mode gets the wording about
// uploading.
std::string TrialSheetNotice(int loginMode) {
    if (loginMode == LoginMode2D)
        return "(僅供核對，不得做為申報用途，經核對無誤後，請於Nomira "
               "列印二維申報書、收執聯等相關書表，以完成申報作業)";
    return "(僅供核對，不得做為申報用途，經核對無誤後，請於Nomira "
           "上傳申報資料，並列印收執聯等相關書表，以完成申報作業)";
}

TQRRptBack_pre::TQRRptBack_pre(TdmZVRMain& dm) : TQRReceiptFamily(dm, TrialSheetLayout()) {
    Name = "QRRptBack_pre";
    ReportTitle = "試算表";
    // Counts pages as they start; MakeTrialSheet takes its total from this counter after the first
    // pass.
    OnStartPage = [] { ++ReportPageNo; };
    AddPageHeader();
    AddDetailBand(30);
    AddCalcBlockBands(*this, dm, TCalcSheetKind::TrialSheet);
    AddPersonsBands();
    AddIncomeBands();
    AddDeductionBands();
    AddBasicTaxBands();
    AddPaymentBand();
}

void TQRRptBack_pre::AddPageHeader() {
    TQRBand& header = AddBand(TQRBandType::PageHeader, "QRBand2", 32);
    AddCentredTitle(header, "QRLabel1", 6, 8, 14, "105年度Nomira");
    AddCentredTitle(header, "QRLabel2", 14, 8, 14, "檢核用計算表");
    TQRLabel& notice = AddCentredTitle(header, "labNotice", 23, 9, 9, "");
    notice.WordWrap = true;
    notice.AutoStretch = true;
    AddVersionLabel(header, {0, 0, 50, 5});
    AddPageNumbers(header);
    // LoginMode is read when the header prints, not when the sheet is built, which is why the
    // label starts with an empty caption.
    header.BeforePrint = [&notice](TQRBand&, bool&) { notice.Caption = TrialSheetNotice(LoginMode); };
}

void TQRRptBack_pre::AddPaymentBand() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 36);
    band.AddLabel("labPayment", {0, 1, Width, 5}, ReceiptFont(10, true), "★繳退稅註記暨帳號金額");
    const TPaymentCells cells =
        AddPaymentCells(band, {"線上 繳稅", "委託 取款", "信用 卡 繳稅", "一般 繳稅", "活期存 款帳戶 繳稅",
                               "轉帳 退稅", "憑單 退稅"});
    // The cells are captured by copy because the local is gone when the band prints. A later
    // printing must not show marks or headings of an earlier one, so the handler resets them
    // before filling.
    band.BeforePrint = [this, cells](TQRBand&, bool&) {
        TMemoryParsing& upload = dm_.mpUploadData;
        const std::string stus = TrimmedField(upload, "STUS");
        const Currency amt = FieldAmount(upload, "AMT");
        ResetPaymentCells(cells);
        cells.picture->Clear();
        DrawUploadName(*cells.picture);
        // The seven flags are matched by index with the seven captions passed to AddPaymentCells,
        // so both orders must change together.
        const std::array<bool, 7> on = PaymentMarks(stus, TrimmedField(upload, "INSTANT"));
        for (size_t i = 0; i < cells.marks.size(); ++i)
            cells.marks[i]->Caption = on[i] ? "V" : "";
        // A refund status with AMT 1,200 is headed "退稅金額"; with AMT 0 it becomes "不繳不退". Status 4
        // then also passes through the deposit account branch below.
        if (stus == "3" || stus == "4")
            cells.amountHead->Caption = amt > Currency() ? "退稅金額" : "不繳不退";
        // The upload name is already in the picture at this point, so it is wiped before the
        // taxpayer's name is drawn.
        auto drawTaxpayer = [&] {
            cells.picture->Clear();
            DrawTaxpayerName(*cells.picture);
        };
        if (stus == "2" || stus == "4") {
            FillDepositAccount(cells);
        } else if (stus == "5") {
            cells.nameHead->Caption = "納稅義務人 姓名";
            drawTaxpayer();
            // Shows at most the first seven characters and then seven asterisks:
            // "1234567890123456" becomes "1234567*******", and an empty number leaves just the
            // asterisks.
            const std::string card = TrimmedField(dm_.mpCreditCard, "CARD_NO");
            cells.bank->Caption = card.substr(0, std::min<size_t>(7, card.size())) + "*******";
            cells.acct->Caption = FieldUtf8(dm_.mpCreditCard, "AUTHORIZE");
            cells.bankHead->Caption = "信用卡卡號";
            cells.acctHead->Caption = "繳稅授權碼";
        } else if (stus == "6") {
            FillGeneralPayment(cells, TrimmedField(upload, "BANK_TP"));
            drawTaxpayer();
        } else {
            cells.nameHead->Caption = "姓    名";
            drawTaxpayer();
        }
        cells.amount->Caption = FormatAmount(amt);
        RowIndex = 0;
    };
}

void MakeTrialSheet(TdmZVRMain& dm, const std::string& ownerName, const std::function<void()>& suspend,
                    const std::function<void()>& resume) {
    // Frees the old sheet before the new one is constructed; assigning directly would keep both
    // alive for a moment.
    PreviousSheet().reset();
    PreviousSheet() = std::make_unique<TQRRptBack_pre>(dm);
    TQRRptBack_pre& sheet = *PreviousSheet();
    // The destructor runs on the early returns and after the catch block too, so a cancelled
    // dialog also resumes the notices and closes the sets. On a failure the message is therefore
    // shown before the notices resume.
    struct Restore {
        TQRRptBack_pre& sheet;
        const std::function<void()>& resume;
        ~Restore() {
            if (resume)
                resume();
            sheet.CloseOwnSets();
        }
    } restore{sheet, resume};
    sheet.OpenOwnSets();
    try {
        if (suspend)
            suspend();
        // The counter must start at zero for the first pass to yield the page count: three pages
        // started give a total of 3.
        ReportPageNo = 0;
        sheet.mpDepntSort.Close();
        sheet.mpDepntSort.Open();
        sheet.Prepare();
        ReportPageTotal = ReportPageNo;
        if (MakePDF) {
            sheet.Prepare();
            std::optional<std::string> path =
                AskPDFFileName("儲存試算表資料PDF檔", ProposedPDFName(ownerName, "計算表"));
            // Cancelling the file name or the password ends quietly, with nothing saved, logged or
            // shown.
            if (!path)
                return;
            std::optional<std::string> password = SettlePDFPassword(TrimmedField(dm.mpBasic, "IDN"));
            if (!password)
                return;
            SaveReportAsPDF(sheet.QRPrinter(), *path, *password);
        } else {
            PreviewReportBytes(sheet.PreparedReportBytes(), "試算表", TReportOutputSettings{});
        }
    } catch (const std::exception& e) {
        AppendActionLog("測試收執聯產生失敗");
        AppendActionLog(e.what());
        ShowMsgError("Error_Print_CanNotCreateBakReport");
    }
}
