#pragma once
// The export bundle of a filed return: the saved report copies and a copy
// of the return data file under a password of the user's, packed into one
// "Prn" file that the start-up dialog of another installation imports. The
// copies go in as they are stored (their key is built from the return, so
// they open wherever the return does); the data file is enciphered anew
// under the export password, in memory.
//
// Bundle: the PackFiles entries of the copies in the order of ExportedKinds
// and the data file last, then the 27-byte owner trailer of the taxpayer's
// name. The importer reads the copy stem from the bundle's name and expects
// the data file under that name with "." + DataFileExt for ".Prn".
#include "printing/ReportCopies.h"

#include <string>

class TdmZVRMain;

// The kinds of copies an export gathers, in the bundle's order.
inline constexpr const char* ExportedKinds[] = {RptKindReceipt, RptKindMail,   RptKindList,
                                                RptKindListPDF, RptKindIncome, RptKindDeduction,
                                                RptKindPayment};

// "105-" + the copy stem + "-的匯出資料": the name offered for the bundle,
// without its extension ".Prn".
std::string ExportBundleStem(TdmZVRMain& dm);
// PrnDataDir + ExportBundleStem + "tmp." + DataFileExt: the copy of the
// return data file that the upload leaves under the household key.
std::string UploadDataCopyName(TdmZVRMain& dm);
// PrnDataDir + ExportBundleStem + "." + DataFileExt: the data file of the
// bundle, on disk only while an export runs.
std::string ExportedDataFileName(TdmZVRMain& dm);

// The export: the copies that exist, the password (the data-file save's
// ladder; FilePassword becomes it), the data file (the upload's copy
// enciphered anew when it opens, else the return as it stands), the save
// dialog and the bundle. Nothing is written without copies or when the
// dialog is cancelled; ExportPassword is cleared and the data file removed
// at the end whatever happens.
void ExportRpt(TdmZVRMain& dm);

// btnExportClick: a receipt copy that does not open under the return's key
// stops the export ("Error_IO_password"); a missing one does not.
void btnExportClick(TdmZVRMain& dm);
