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
    static std::unique_ptr<TQRRptBack_pre> sheet;
    return sheet;
}

} // namespace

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
    auto centred = [&](const char* name, double top, double height, int points,
                       const char* text) -> TQRLabel& {
        TQRLabel& label = header.AddLabel(name, {0, top, Width, height}, ReceiptFont(points, true), text);
        label.Alignment = Qt::AlignHCenter;
        return label;
    };
    centred("QRLabel1", 6, 8, 14, "105年度Nomira");
    centred("QRLabel2", 14, 8, 14, "檢核用計算表");
    TQRLabel& notice = centred("labNotice", 23, 9, 9, "");
    notice.WordWrap = true;
    notice.AutoStretch = true;
    header.AddLabel("labVersion", {0, 0, 50, 5}, ReceiptFont(9)).OnPrint =
        [this](TQRLabel&, std::string& value) { value = GetVersionText(dm_.verMain) + "版"; };
    AddPageNumbers(header);
    header.BeforePrint = [&notice](TQRBand&, bool&) { notice.Caption = TrialSheetNotice(LoginMode); };
}

void TQRRptBack_pre::AddPaymentBand() {
    TQRBand& band = AddBand(TQRBandType::SubDetail, "QRSubDetail1", 36);
    band.AddLabel("labPayment", {0, 1, Width, 5}, ReceiptFont(10, true), "★繳退稅註記暨帳號金額");
    const QFont font = ReceiptFont(8);
    auto cell = [&](const char* name, QRectF rect, const char* caption) -> TQRLabel& {
        TQRLabel& label = band.AddLabel(name, rect, font, caption);
        label.Frame = frAll;
        label.WordWrap = true;
        label.Alignment = Qt::AlignCenter;
        return label;
    };
    const double top = 7, head = 6, sub = 10, row = 10;
    TQRLabel& nameHead = cell("labNameHead", {0, top, 30, head + sub}, "姓    名");
    cell("labPayHead", {30, top, 65, head}, "繳稅註記");
    TQRLabel& refundHead = cell("labRefundHead", {95, top, 26, head}, "退稅註記");
    const char* marks[] = {"線上 繳稅",          "委託 取款", "信用 卡 繳稅", "一般 繳稅",
                           "活期存 款帳戶 繳稅", "轉帳 退稅", "憑單 退稅"};
    std::vector<TQRLabel*> markCells;
    for (int i = 0; i < 7; ++i) {
        cell(("labMarkHead" + std::to_string(i)).c_str(), {30 + 13.0 * i, top + head, 13, sub}, marks[i]);
        markCells.push_back(
            &cell(("labMark" + std::to_string(i)).c_str(), {30 + 13.0 * i, top + head + sub, 13, row}, ""));
    }
    TQRLabel& bankHead = cell("labBankHead", {121, top, 25, head + sub}, "金  融  機  構");
    TQRLabel& acctHead = cell("labAcctHead", {146, top, 25, head + sub}, "帳     號");
    TQRLabel& amountHead = cell("labAmountHead", {171, top, 19, head + sub}, "繳稅金額");
    cell("labNameCell", {0, top + head + sub, 30, row}, "");
    auto& picture = band.Add<TQRImage>("imgPayName", QRectF(1, top + head + sub + 2, 28, 6));
    TQRLabel& bank = cell("labBank", {121, top + head + sub, 25, row}, "");
    TQRLabel& acct = cell("labAcct", {146, top + head + sub, 25, row}, "");
    TQRLabel& amount = cell("labAmount", {171, top + head + sub, 19, row}, "");
    band.BeforePrint = [this, &nameHead, &refundHead, markCells, &bankHead, &acctHead, &amountHead, &picture,
                        &bank, &acct, &amount](TQRBand&, bool&) {
        TMemoryParsing& upload = dm_.mpUploadData;
        const std::string stus = TrimmedField(upload, "STUS");
        const std::string instant = TrimmedField(upload, "INSTANT");
        const Currency amt = FieldAmount(upload, "AMT");
        amountHead.Caption = "繳稅金額";
        refundHead.Caption = "退稅註記";
        const std::string idn = upload.GetFieldAsString("IDN");
        picture.Clear();
        DrawPersonName(dm_, idn,
                       TrimText(LookupField(dm_.mpAllDepnts, {"IDN"}, {std::string(TrimText(idn))}, "NM")),
                       picture, ReceiptFont(8));
        const bool on[] = {stus == "I" && instant == "1", stus == "2", stus == "5", stus == "6",
                           stus == "I" && instant == "7", stus == "4", stus == "3"};
        for (size_t i = 0; i < markCells.size(); ++i)
            markCells[i]->Caption = on[i] ? "V" : "";
        if (stus == "3" || stus == "4")
            amountHead.Caption = amt > Currency() ? "退稅金額" : "不繳不退";
        bankHead.Caption = "金  融  機  構";
        acctHead.Caption = "帳     號";
        bank.Caption.clear();
        acct.Caption.clear();
        auto drawTaxpayer = [&] {
            picture.Clear();
            DrawPersonName(dm_, dm_.mpBasic.GetFieldAsString("IDN"), TrimmedField(dm_.mpBasic, "TAX_PAYER"),
                           picture, ReceiptFont(8));
        };
        if (stus == "2" || stus == "4") {
            nameHead.Caption = "存款人姓名";
            bank.Caption = InstitutionOfCode(TrimmedField(upload, "BANK_TP"), TrimmedField(upload, "BANK"));
            acct.Caption = FieldUtf8(upload, "ACCT_NO");
        } else if (stus == "5") {
            nameHead.Caption = "納稅義務人 姓名";
            drawTaxpayer();
            const std::string card = TrimmedField(dm_.mpCreditCard, "CARD_NO");
            bank.Caption = card.substr(0, std::min<size_t>(7, card.size())) + "*******";
            acct.Caption = FieldUtf8(dm_.mpCreditCard, "AUTHORIZE");
            bankHead.Caption = "信用卡卡號";
            acctHead.Caption = "繳稅授權碼";
        } else if (stus == "6") {
            nameHead.Caption = "姓    名";
            drawTaxpayer();
            acct.Caption = GeneralPaymentManner(TrimmedField(upload, "BANK_TP"));
            bankHead.Caption.clear();
            acctHead.Caption = "一般繳稅方式";
        } else {
            nameHead.Caption = "姓    名";
            drawTaxpayer();
        }
        amount.Caption = FormatAmount(amt);
        RowIndex = 0;
    };
}

void MakeTrialSheet(TdmZVRMain& dm, const std::string& ownerName, const std::function<void()>& suspend,
                    const std::function<void()>& resume) {
    PreviousSheet().reset();
    PreviousSheet() = std::make_unique<TQRRptBack_pre>(dm);
    TQRRptBack_pre& sheet = *PreviousSheet();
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
        ReportPageNo = 0;
        sheet.mpDepntSort.Close();
        sheet.mpDepntSort.Open();
        sheet.Prepare();
        ReportPageTotal = ReportPageNo;
        if (MakePDF) {
            sheet.Prepare();
            std::optional<std::string> path =
                AskPDFFileName("儲存試算表資料PDF檔", ProposedPDFName(ownerName, "計算表"));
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
