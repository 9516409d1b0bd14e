#pragma once
// The rules of the first actions of the start-up dialog's action page that
// need no window: the open filter of a login's data files, the names an
// export bundle brings, the name a year-105 return takes from the login,
// and the question a new return asks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The open filter of the saved returns a login may choose (".NTY", ".NTW",
// ".NTX" or ".NTH" first), as "desc|*.EXT|..."; empty for another extension.
std::string SavedReturnFilter(std::string_view dataFileExt);

// The key of an export bundle's file: the text of the base name after its
// first "-" up to "-的匯出資料", trimmed; empty when the name has neither.
std::string BundleKey(std::string_view bundlePath);
// The file names of the seven report copies a bundle moves: "105-" + key +
// kind + ".Prx" for "-RptA", "-RptB", "-RptC", "-RptCTitle", "-RptD",
// "-Rpt2D" and "-RptE".
std::vector<std::string> BundleCopyNames(std::string_view key);
// The file name of the return data file a bundle holds for the login: the
// base name without its last four characters, "." and the extension.
std::string BundleDataFileName(std::string_view bundlePath, std::string_view dataFileExt);

// The name a year-105 return chosen at start takes into "TAX_PAYER" (CP950)
// by login: the card holder, the certificate's login name, the household
// login's name and the health card's when not blank; nothing for 2D.
std::optional<std::string> TakenOverName(int loginMode, const std::string& taxpayerName,
                                         const std::string& certLoginName, const std::string& loginName);

// The question a new return asks by login; empty for 2D, which asks none.
std::string NewReturnQuestion(int loginMode);

// "PAYER_DL_CERTTP" after a first (year-87) download of the login; empty
// where none is set then.
std::string DownloadCertKind(int loginMode);
