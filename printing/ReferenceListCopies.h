#pragma once
// The household's reference lists of a download kept as saved copies: the
// notes page, the income list and the deduction list are written after a
// download and opened again, one at a time, to preview, print or write as
// PDF.
#include <string>

class TdmZVRMain;

// The rows of the lists, as the reference-list dialog shows them.
enum TReferenceListRow { rlNotes = 0, rlIncome = 1, rlDeduction = 2 };

// The kind ("Rpt2T", "RptD", "Rpt2D") and the document caption of a row.
std::string ReferenceListKind(int row);
std::string ReferenceListCaption(int row);

// The name the copies and PDF files carry for the login: LoginTaxpayerName,
// the citizen card's TaxpayerName or the financial certificate's
// CertLoginName (UTF-8).
std::string LoginOwnerName();

// Writes the three copies under the wait box "準備報表資料中...": each list
// stands alone (a failure is logged, "Error_Print_CanNotCreateBakReport" is
// shown and the next list is still made). The income and deduction lists
// are prepared twice for their page totals; the "查無資料" records of the
// household's deduction sets go once the deduction list is kept.
void WriteReferenceListCopies(TdmZVRMain& dm);

// The three copies of a spouse's or dependant's download (personIDN; the
// names carry its masked ID unless it is the taxpayer's), owned by the
// household's masked identity: each stands alone as above. With show each
// kept copy is shown in the preview; withDeductions also the deduction list.
void WriteFamilyReferenceListCopies(TdmZVRMain& dm, const std::string& personIDN, bool show, bool withDeductions);

// Opens the copy of the row and shows it in the preview or, with pdf, as a
// PDF file (MakePDF is restored afterwards). A copy that was never written
// shows nothing; one that cannot be read shows "開啟" + caption +
// "下載清單" + file + "失敗！…". True when the copy was opened.
bool OpenReferenceListCopy(TdmZVRMain& dm, int row, bool pdf);
