#pragma once
// What the internet-filing flows need beside the fixture: the payment
// server's stand-in registered as the program finds it, the script it pays
// by, the tax server's answers, and the checks of what reached the server
// and the disk.
#include "helpers/FileIO.h"
#include "printing/QRPages.h"
#include "printing/ReportCopies.h"
#include "printing/tests/RunCommand.h"
#include "platform/ComObj.h"
#include "platform/Registry.h"
#include "platform/SharedModule.h"
#include "platform/tests/TestEnvironment.h"
#include "tools/taxserver/LocalTaxServer.h"
#include "tools/taxserver/ZLBEntryReader.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// Loads a stand-in of an outside component once and registers it in the
// hives the environment names, as its installer does.
inline void RegisterStandIn(TSharedModule& standIn, const char* path) {
    ASSERT_TRUE(standIn.Loaded() || standIn.Load(path)) << standIn.LastError();
    DllRegisterServerProc registerServer = nullptr;
    ASSERT_TRUE(standIn.Bind("DllRegisterServer", registerServer));
    ASSERT_EQ(registerServer(), S_OK);
}

namespace filing {

// The filing number the tax server gives: the documents print its 17 characters.
inline constexpr const char* FilingNumber = "105102A0301001234";

// The tax server's answer to an accepted upload of the taxpayer `idn`.
inline std::string AcceptedUpload(const std::string& idn) {
    return std::string("result_id=0>result_data=PFN=") + FilingNumber +
           "]MESSAGE=]AMT=0]>date_time=20170528093000>idn=" + idn.substr(idn.size() - 4) + ">success_times=1>";
}

// What the payment server's stand-in answers: the chip card pays and the
// credit card is authorised, each with its transaction number.
inline constexpr const char* PaymentScript = "[ICApi]\nResult=0\n27=12850\n29=12850\n31=000123\n35=TX00001\n"
                                             "[CardApi]\nResult=0\n25=12850\n33=12850\n35=000456\n39=TX00002\n"
                                             "45=A1B2C3\n47=201705281030\n49=12850\n";

// The stand-in of the payment server, registered in the machine hive and
// scripted through the user's settings: it pays and authorises, and records
// what the program handed it in `record`.
inline void RegisterPaymentServer(const std::filesystem::path& machine, const std::filesystem::path& config,
                                  const std::filesystem::path& script, const std::filesystem::path& record,
                                  const std::string& scriptText) {
    ScopedEnvironment machineHive("ZVR_MACHINE_CONFIG", machine.string());
    ScopedEnvironment userHive("XDG_CONFIG_HOME", config.string());
    static TSharedModule standIn;
    RegisterStandIn(standIn, ZVR_FCARDTAX_MODULE);
    WriteFileAtomically(script.string(), scriptText);
    TRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\FCARDTax", true));
    registry.WriteString("ScriptFile", script.string());
    registry.WriteString("RecordFile", record.string());
}

// The records of a record stream: each begins with "ZVR" and its two-digit type.
inline std::vector<std::string> Records(const std::string& stream) {
    std::vector<size_t> starts;
    for (size_t at = stream.find("ZVR"); at != std::string::npos; at = stream.find("ZVR", at + 1))
        if (at + 5 <= stream.size() && std::isdigit(static_cast<unsigned char>(stream[at + 3])) &&
            std::isdigit(static_cast<unsigned char>(stream[at + 4])))
            starts.push_back(at);
    std::vector<std::string> records;
    for (size_t n = 0; n < starts.size(); ++n)
        records.push_back(stream.substr(starts[n], (n + 1 < starts.size() ? starts[n + 1] : stream.size()) - starts[n]));
    return records;
}

// What the upload copy may hold beyond the return file saved before it:
// the payment's records, and in the filing record (ZVR02) what the payment
// left there.
struct TPaymentTrace {
    std::vector<std::string> records; // the types, e.g. "ZVR13", in order
    std::string filingRecordHolds;    // empty: the filing record is unchanged
};

// The upload copy holds the records of the saved return file, then the
// payment's records, then the closing record, which counts the records.
inline void ExpectSavedRecordsUploaded(const std::string& saved, const std::string& uploaded,
                                       const TPaymentTrace& payment) {
    std::vector<std::string> before = Records(saved), sent = Records(uploaded);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.back().substr(0, 5), "ZVR00") << "the closing record";
    ASSERT_EQ(sent.size(), before.size() + payment.records.size());
    EXPECT_EQ(sent.back().size(), before.back().size()) << "the closing record";
    for (size_t n = 0; n + 1 < before.size(); ++n)
        if (before[n].rfind("ZVR02", 0) == 0 && !payment.filingRecordHolds.empty())
            EXPECT_NE(sent[n].find(payment.filingRecordHolds), std::string::npos) << sent[n];
        else
            EXPECT_EQ(sent[n], before[n]) << "record " << n;
    for (size_t n = 0; n < payment.records.size(); ++n)
        EXPECT_EQ(sent[before.size() - 1 + n].substr(0, 5), payment.records[n]);
}

// The saved copy of that kind ("-RptA.Prx" for the receipt) in the report
// folder, opened with the household password of the taxpayer of `idn` and
// the register `hsn`, `town`, `vill`; the birth year comes from its name.
inline std::optional<TQRPreparedPages> OpenSavedCopy(const std::filesystem::path& reports, const std::string& kind,
                                                     const std::string& idn, const std::string& hsn,
                                                     const std::string& town, const std::string& vill) {
    for (const auto& entry : std::filesystem::directory_iterator(reports)) {
        const std::string name = entry.path().filename().string(); // "105-" masked ID "-" birth kind
        if (name.size() < kind.size() || name.compare(name.size() - kind.size(), kind.size(), kind) != 0)
            continue;
        const size_t birthAt = name.find('-', 4) + 1;
        const std::string birth = name.substr(birthAt, name.size() - kind.size() - birthAt);
        const std::string password = HouseholdCopyPassword(idn, birth, hsn, town, vill);
        return LoadPages(UnsealReportCopy(ReadFileBytes(entry.path().string()), password));
    }
    return std::nullopt;
}

// The number of pages of a PDF opened with the password; 0 when it does not open.
inline int PDFPages(const std::filesystem::path& pdf, const std::string& password) {
    const auto [info, code] = RunCommand("pdfinfo -upw '" + password + "' '" + pdf.string() + "'");
    const size_t at = info.find("Pages:");
    return code == 0 && at != std::string::npos ? std::atoi(info.c_str() + at + 6) : 0;
}

// The image of the first page of a PDF, as stored in it (pdfimages).
inline QImage PDFFirstPageImage(const std::filesystem::path& pdf, const std::string& password) {
    const std::string prefix = pdf.string() + "-page";
    RunCommand("pdfimages -png -f 1 -l 1 -upw '" + password + "' '" + pdf.string() + "' '" + prefix + "'");
    return QImage(QString::fromStdString(prefix + "-000.png")).convertToFormat(QImage::Format_Grayscale8);
}

// The share of pixels in which two grey images differ (1 when their sizes differ).
inline double DifferingShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull())
        return 1;
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* lineA = a.constScanLine(y);
        const uchar* lineB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            differing += std::abs(int(lineA[x]) - int(lineB[x])) > 64;
    }
    return double(differing) / (double(a.width()) * a.height());
}

// What the payment server was handed: nothing for a refund, else the
// taxpayer and the tax due, worked by hand: 800,000 less the exemption
// 85,000, the standard deduction 90,000 and the salary deduction 128,000 is
// 497,000; 5 % is 24,850, of which 12,000 were withheld. The card's amount
// is right-aligned in seven places. (The refund itemises 124,000 in place of
// the standard deduction: 463,000 at 5 % is 23,150, and 40,000 were withheld:
// 16,850 to refund.)
inline void ExpectPaymentHanded(const std::vector<std::string>& paid, const std::string& way, const std::string& idn) {
    if (way == "refund") {
        EXPECT_TRUE(paid.empty()) << ::testing::PrintToString(paid);
        return;
    }
    const std::string api = way == "chip-card" ? "ICApi " : "CardApi ";
    for (const std::string& handed : {api + "16=" + idn, api + (way == "chip-card" ? "24=12850" : "24=  12850")})
        EXPECT_NE(std::find(paid.begin(), paid.end(), handed), paid.end()) << handed << "\n"
                                                                           << ::testing::PrintToString(paid);
}

// The receipt copy the upload saved shows the filing number and what the
// way of paying or refunding notes; the PDF written from it on the print
// page opens only with the taxpayer's password and holds its pages.
inline void ExpectReceiptCopyAndPDF(const std::filesystem::path& reports, const std::filesystem::path& pdf,
                                    const std::string& idn, const std::string& wayNote) {
    const std::optional<TQRPreparedPages> copy = OpenSavedCopy(reports, "-RptA.Prx", idn, "A", "01", "03");
    ASSERT_TRUE(copy) << "no receipt copy in " << reports;
    std::string texts;
    for (const std::string& text : copy->pages.at(0).Texts())
        texts += text;
    EXPECT_NE(texts.find(std::string("檔案編號：") + FilingNumber), std::string::npos) << texts;
    std::string later;
    for (size_t n = 1; n < copy->pages.size(); ++n)
        for (const std::string& text : copy->pages[n].Texts())
            later += text;
    EXPECT_NE((texts + later).find(wayNote), std::string::npos) << texts << later;
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PDFPages(pdf, "wrong-password"), 0);
    EXPECT_EQ(PDFPages(pdf, idn), copy->PageCount());
    const double share =
        DifferingShare(PDFFirstPageImage(pdf, idn), RenderPage(copy->pages.at(0), 300, QImage::Format_Grayscale8));
    EXPECT_LT(share, 0.001) << "the PDF's first page is not the receipt copy's";
}

// The lines of a text file.
inline std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::istringstream in(TryReadFileBytes(file.string()).value_or(""));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace filing
