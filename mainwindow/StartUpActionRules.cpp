/*
 * Turns a login mode, a file extension or a bundle's path into strings: dialog filters, file
 * names, message keys and certificate codes. The functions work from their arguments alone and
 * keep no state. BundleKey's result feeds BundleCopyNames, and an unknown extension or mode gives
 * an empty string or nullopt instead of an error.
 */
#include "mainwindow/StartUpActionRules.h"

#include "recordmodel/RecordText.h"
#include "helpers/ZVRLoginState.h"

#include <filesystem>

namespace {

std::string BaseName(std::string_view path) {
    return std::filesystem::path(std::string(path)).filename().string();
}

} // namespace

std::string SavedReturnFilter(std::string_view dataFileExt) {
    const std::string nty = "綜所稅二維申報資料檔|*.NTY";
    const std::string ntw = "綜所稅網路申報資料檔(戶號)|*.NTW";
    if (dataFileExt == "NTY")
        return "綜所稅二維申報資料檔(二維)|*.NTY";
    if (dataFileExt == "NTW")
        return ntw + "|綜所稅二維申報資料檔(二維)|*.NTY";
    if (dataFileExt == "NTX")
        return "綜所稅網路申報資料檔(憑證)|*.NTX|" + ntw + "|" + nty;
    if (dataFileExt == "NTH")
        return "綜所稅網路申報資料檔(健保卡)|*.NTH|" + ntw + "|" + nty;
    return {};
}

std::string BundleKey(std::string_view bundlePath) {
    const std::string name = BaseName(bundlePath);
    // For "105-K1-的匯出資料.Prn" dash is 3 and end is 6, so two characters from position 4 give "K1".
    const size_t dash = name.find('-');
    const size_t end = name.find("-的匯出資料");
    // In "105-的匯出資料.Prn" both searches stop at 3, and end - dash - 1 would wrap to a huge unsigned
    // length.
    if (dash == std::string::npos || end == std::string::npos || end <= dash)
        return {};
    return std::string(TrimBlanks(name.substr(dash + 1, end - dash - 1)));
}

std::vector<std::string> BundleCopyNames(std::string_view key) {
    std::vector<std::string> names;
    for (const char* kind : {"-RptA", "-RptB", "-RptC", "-RptCTitle", "-RptD", "-Rpt2D", "-RptE"})
        names.push_back("105-" + std::string(key) + kind + ".Prx");
    return names;
}

std::string BundleDataFileName(std::string_view bundlePath, std::string_view dataFileExt) {
    const std::string name = BaseName(bundlePath);
    // A name under four characters leaves just "." and the extension, as the subtraction must not
    // wrap below zero.
    return name.substr(0, name.size() >= 4 ? name.size() - 4 : 0) + "." + std::string(dataFileExt);
}

std::optional<std::string> TakenOverName(int loginMode, const std::string& taxpayerName,
                                         const std::string& certLoginName, const std::string& loginName) {
    switch (loginMode) {
    case LoginModeCitizenCard: return taxpayerName;
    case LoginModeFinancialCert: return certLoginName;
    case LoginModeHousehold:
    case LoginModeHealthCard:
        // A login by query code asks no name: the file keeps its own.
        if (!TrimBlanks(loginName).empty())
            return loginName;
        // Unlike an empty string, nullopt makes the caller skip the write altogether.
        return std::nullopt;
    default: return std::nullopt;
    }
}

std::string NewReturnQuestion(int loginMode) {
    switch (loginMode) {
    case LoginModeCitizenCard: return "Hint_Startup_New_Vexos";
    case LoginModeFinancialCert: return "Hint_Startup_New_RUSK";
    case LoginModeHealthCard: return "Hint_Startup_New_Nhic";
    case LoginModeHousehold: return "Hint_Startup_New_InqCode";
    default: return {};
    }
}

std::string DownloadCertKind(int loginMode) {
    switch (loginMode) {
    case LoginModeCitizenCard: return "2";
    case LoginModeFinancialCert: return "3";
    case LoginModeHousehold: return "8";
    // The health card ends here too; AfterDownload writes its kind itself.
    default: return {};
    }
}
