#include "mainwindow/ZVRFilingPageRules.h"

#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/ZVRLib.h"
#include "helpers/ZVRLoginState.h"
#include "printing/TextListing.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/ZVRDataModule.h"

namespace {

// The ID letter table in alphabetical order, A to Z.
constexpr int kLetterNumbers[26] = {10, 11, 12, 13, 14, 15, 16, 17, 34, 18, 19, 20, 21,
                                    22, 35, 23, 24, 25, 26, 27, 28, 29, 32, 30, 31, 33};

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string IdTail(const std::string& idn) { return idn.size() > 1 ? idn.substr(1, 9) : std::string(); }

} // namespace

std::string AtmLetterNumber(char letter) {
    if (letter < 'A' || letter > 'Z')
        return {};
    return std::to_string(kLetterNumbers[letter - 'A']);
}

std::string AtmBankNumber(const std::string& idn) {
    if (idn.empty() || AtmLetterNumber(idn[0]).empty())
        return {};
    return AtmLetterNumber(idn[0]) + IdTail(idn);
}

std::string AtmPostNumber(const std::string& idn) {
    if (idn.empty() || idn[0] < 'A' || idn[0] > 'Z')
        return {};
    return TwoDigits(idn[0] - 'A' + 1) + IdTail(idn);
}

std::string AtmPayAmount(const TAtmAmountCase& c) {
    if (c.cardPayKind.empty() && c.flgChgPayStus != "Y")
        return FormatAmount(c.pay);
    if (c.diffAmt.empty() && !c.cardPayKind.empty())
        return FormatAmount(c.pay - c.earlierPaid);
    return FormatAmount(Currency::FromUnits(TextToIntDef0(c.diffAmt)));
}

std::vector<std::string> AtmSheetLines(const std::string& agency, const std::string& bankNumber,
                                       const std::string& postNumber, const std::string& amount) {
    return {"",
            "",
            "納稅義務人請於繳納截止日24時前，持中華郵政股份有限公司或開辦自動櫃員機",
            "轉帳繳稅作業金融機構之金融卡，至貼有「跨行：提款＋轉帳＋繳稅」標誌之自",
            "動櫃員機(提款機)或至各該金融機構之網路ATM，參照下列方式操作。",
            "",
            "    1.　插入金融卡，輸入密碼，選擇繳稅之選項",
            "    2.　輸入繳款類別：15001。",
            "    3.　輸入機關代號：" + agency,
            "    4.　輸入統一編號：",
            "        *銀行、農會及信用合作社：" + bankNumber,
            "        *郵局：" + postNumber,
            "    ※上述前2位數字係為身分證統一編號第1位英文字母轉換而來，如自動櫃員",
            "      機上有顯示英文字母轉換數字對照表，請依畫面顯示資料為主",
            "    5.  輸入繳款金額：" + amount,
            "    6.　確認上述繳款類別、機關代號、統一編號、繳款金額等各欄項資料",
            "",
            "",
            "收取交易明細表，若交易成功扣款完成，請將該交易明細表替代繳款書收據",
            "（網路報稅免附），併同附件逕向國稅局辦理。若交易不成功，請於申報期",
            "限內，改採其他繳稅方式（如繳稅取款委託書、晶片金融卡、信用卡及活儲",
            "）。"};
}

void PrintAtmSheet(TTextDevice& device, const std::vector<std::string>& lines) {
    device.Begin("ATM繳稅操作說明");
    try {
        device.SetFontSize(14);
        for (const std::string& line : lines)
            device.WriteLine(Utf8ToCp950(line));
    } catch (...) {
        device.End();
        throw;
    }
    device.End();
}

void ShowAtmPayInstructions(TdmZVRMain& dm, const std::function<std::unique_ptr<TTextDevice>()>& makeDevice) {
    const std::string idn = TrimmedField(dm.mpBasic, "IDN");
    const std::string amount = AtmPayAmount({FieldAmount(dm.mpCalcAll, "Pay"), CardPayKind,
                                             TrimmedField(dm.mpPayDiff, "FlgChgPayStus"),
                                             TrimmedField(dm.mpPayDiff, "DiffAmt"), CreditCardPayAmount});
    const std::string bank = AtmBankNumber(idn), post = AtmPostNumber(idn);
    const int answer = ShowMsgButtons("Hint_ATM_PayTax", {TaxOfficeAtmCode, bank, post, amount}, clNavy,
                                      ButtonSet({mbYes, mbNo}), {"確定", "列印"});
    if (answer != mrNo)
        return;
    ShowMsgInfo("請開啟印表機");
    try {
        std::unique_ptr<TTextDevice> device = makeDevice();
        PrintAtmSheet(*device, AtmSheetLines(TaxOfficeAtmCode, bank, post, amount));
    } catch (const std::exception& e) {
        ShowMsgError(e.what());
    }
}
