#pragma once
// What the internet filing leaves behind once the tax server accepted the
// return: the settings that record the filing and its payment, the saved
// copies of the filing's documents (payment slip, statement of supporting
// documents for print and for PDF, mailing cover, separate-assessment
// application, receipt) and the copy of the return data file beside them.
// Each copy stands alone: a failed one is logged and shown, and the others
// are still written.
#include <string>

class TdmZVRMain;
class TQRImage;

// Writes "firstUpload-" and the payment's settings for the method of
// mpUploadData, each with the taxpayer's ID and the value "Yes".
void WriteUploadSettings(TdmZVRMain& dm);

// Deletes the taxpayer's copies that the filing writes anew ("-RptC",
// "-RptCPDF", "-RptB", "-RptA", "-RptE", "-RptF"); nothing else goes.
void DeleteReplacedCopies(TdmZVRMain& dm);

// Paints the text as a Code 39 barcode into the picture, in memory; false
// when it could not be painted (the picture is then left empty).
bool DrawCode39Picture(TdmZVRMain& dm, const std::string& text, TQRImage& target);

// The copies, in the order the filing writes them; each true when its copy
// was written. The payment slip is written for a general payment in cash or
// by cheque, after the taxpayer saw it in the preview; the statement copies
// only when the documents list has rows.
bool SavePaymentSlipCopy(TdmZVRMain& dm);
bool SaveDocListCopies(TdmZVRMain& dm);
bool SaveMailCoverCopy(TdmZVRMain& dm);
bool SaveSaperTaxCopy(TdmZVRMain& dm);
bool SaveReceiptCopy(TdmZVRMain& dm);

// Saves the return data file again beside the copies (UploadDataCopyName),
// under the household password; ExportPassword is empty again afterwards.
bool SaveUploadDataCopy(TdmZVRMain& dm);

// All of the above in their order, under the wait box "準備列印報表資料中...".
void WriteUploadRecords(TdmZVRMain& dm);
