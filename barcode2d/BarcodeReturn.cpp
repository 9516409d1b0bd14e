/*
 * Turns the record text of a return into PDF417 symbols and a filled set of reports. The text
 * passes from CP950 to UTF-8, through an archive to Base64, then into one or two symbol texts that
 * the controls encode and whose modules are drawn into the report pictures. GenerateBarcodeReturn
 * wraps the run with the wait box, the dialog state and the error message, while GenerateUnderWait
 * holds the order of the steps. The page counters and the documents kind are globals, so the
 * counting pass has to finish before the output starts.
 */
#include "barcode2d/BarcodeReturn.h"

#include "barcode2d/BarcodeRecords.h"
#include "helpers/Base64.h"
#include "helpers/Cp950.h"
#include "helpers/CusDialog.h"
#include "helpers/FileIO.h"
#include "helpers/LogUtil.h"
#include "helpers/NetError.h"
#include "helpers/TextEncodings.h"
#include "helpers/UploadChecks.h"
#include "helpers/ZLIBArchive.h"
#include "helpers/ZVRFolders.h"
#include "helpers/ZVRLoginState.h"
#include "helpers/ZVRWait.h"
#include "printing/FormTexts.h"
#include "printing/PaymentBarcodes.h"
#include "returndata/CalcRecordAccess.h"
#include "returndata/DocList.h"
#include "returndata/ZVRDataModule.h"

#include <cstdio>
#include <filesystem>

namespace {

const char* const DataErrorText = "資料處理錯誤，請重新產生，若一直無法產生，請結束系統重新進入";
const char* const TooLargeText = "資料量過大，請採其它方式申報";
const char* const NotRegisteredText = "二維條碼元件未註冊，請用最大權限登入系統，重新安裝申報程式";

// Removes the named files of TempDir when the scope ends, on every path.
class TWorkFiles {
public:
    // Removing at the start as well means that a file left by an earlier run cannot be taken for
    // the result of this one.
    explicit TWorkFiles(std::vector<std::string> paths) : paths_(std::move(paths)) { Remove(); }
    ~TWorkFiles() { Remove(); }
    // A copy would delete the files in its own destructor while the first object still needs them.
    TWorkFiles(const TWorkFiles&) = delete;
    TWorkFiles& operator=(const TWorkFiles&) = delete;

private:
    void Remove() const {
        // The error_code form of remove does not throw, which matters because this also runs in
        // the destructor. A file that does not exist is no error here.
        std::error_code ignored;
        for (const std::string& path : paths_)
            std::filesystem::remove(path, ignored);
    }
    std::vector<std::string> paths_;
};

// Logs the failure and raises the error that the user sees. It never returns, so callers need no
// result after it.
[[noreturn]] void FailCompression() {
    WriteActionLog("無法產生壓縮檔");
    throw ENetError(GetMessageText("Error_IO_Upload_CreateData"));
}

// The check text covers the prefix, the ID part and the data, so each symbol of a pair can be
// checked by itself.
std::string SymbolText(const std::string& prefix, std::string_view idPart, std::string_view data) {
    std::string text = prefix + std::string(idPart) + std::string(data);
    return text + CRC8Text(text);
}

// Twelve-hour clock with AM/PM, as the statement prints its date.
std::string PrintDateLine(TDateTime now) {
    const DateParts date = DecodeDate(now);
    const TimeParts time = DecodeTime(now);
    // Hour 0 prints as 12 AM, 12 as 12 PM and 13 as 01 PM.
    const int hour = time.hour % 12 == 0 ? 12 : time.hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d %s", date.year, date.month, date.day, hour,
                  time.minute, time.second, time.hour < 12 ? "AM" : "PM");
    return std::string("列印日期：") + text;
}

// The same two symbols are drawn twice, for Rpt2Dbak and for Rpt2D. The controls must already hold
// their texts and sizes, because drawing reads the modules from them.
void FillSet(TBarcodeReturnSet& set, IPDF& first, IPDF& second, const std::string& printed, TDateTime now,
             const TPaymentBarcodes& payment) {
    DrawPDF417Symbol(first, *set.Rpt2Dbak.QRImage1);
    DrawPDF417Symbol(second, *set.Rpt2Dbak.QRImage2);
    set.Rpt2DList.QRMemo1->Lines = StatementMemoLines(printed, now);
    set.RptPay1D2.LoadPaymentBarcodes(payment);
    DrawPDF417Symbol(first, *set.Rpt2D.QRImage1);
    DrawPDF417Symbol(second, *set.Rpt2D.QRImage2);
}

// Steps 4 onwards; exceptions pass to the caller.
TBarcodeRunEnd GenerateUnderWait(TdmZVRMain& dm, const TBarcodeReturnRun& run) {
    TBarcodeRecordInputs inputs;
    inputs.persons = BuildPersonCodes(dm);
    inputs.now = run.Now;
    // The person codes feed several record builders, so a repeated ID ends the run before the
    // office codes and the documents list are built.
    if (!inputs.persons.repeatedID.empty()) {
        ShowMsgInfo(DataErrorText);
        return TBarcodeRunEnd::Stopped;
    }
    SetTaxOfficeCodes(dm);
    BuildDocList(dm);
    AttachDocFlag = DocumentsKindOf(dm);
    // The records get the same kind that was just stored in the global.
    inputs.docListKind = AttachDocFlag;
    const std::optional<TBarcodeRecordText> text = MakeBarcodeRecordText(dm, inputs);
    if (!text) {
        ShowMsgInfo(DataErrorText);
        return TBarcodeRunEnd::CloseDialog;
    }
    const std::string base64 = EncodeBarcodeText(text->barcode);
    const std::optional<TSymbolTexts> symbols = MakeSymbolTexts(base64, FieldText(dm.mpBasic, "IDN"));
    if (!symbols) {
        ShowMsgInfo(TooLargeText);
        return TBarcodeRunEnd::CloseDialog;
    }
    ComPtr<IPDF> first, second;
    // Only the creation is inside this try. A later OLE error passes to GenerateBarcodeReturn and
    // is shown with its own text, not as an unregistered component.
    try {
        first = run.CreateControl();
        second = run.CreateControl();
    } catch (const EOleSysError& error) {
        WriteActionLog("二維條碼元件(IDAuto.PDF417)無法建立:" + std::string(error.what()));
        ShowMsgInfo(NotRegisteredText);
        return TBarcodeRunEnd::CloseDialog;
    }
    OleCheck(first->SetDataToEncode(Utf8ToUtf16Replacing(symbols->first)));
    // With one symbol this text is empty, and the second picture stays blank if the control then
    // yields no modules.
    OleCheck(second->SetDataToEncode(Utf8ToUtf16Replacing(symbols->second)));
    const TPaymentBarcodes payment = MakePaymentBarcodes(dm);
    for (IPDF* control : {first.Get(), second.Get()}) {
        OleCheck(control->SetFixedResolutionCM(100));
        OleCheck(control->SetSymbolExtent(400, 100));
    }
    auto set = std::make_unique<TBarcodeReturnSet>(dm, run.Sites);
    FillSet(*set, *first, *second, text->printed, run.Now(), payment);
    // The job lists must be filled before Prepare, which counts the pages of the first job.
    run.AddJobReports(*set);
    // Each page with the counted header adds one as it starts, so the count begins at 0 and is
    // copied to the total afterwards. Three such pages give a total of 3.
    ReportPageNo = 0;
    set->QRCR[0].Prepare();
    ReportPageTotal = ReportPageNo;
    // The dialog is usable and the wait box gone before the output begins. The early returns above
    // leave both to the caller.
    run.EnableDialog(true);
    HideWait();
    run.Output(*set);
    return TBarcodeRunEnd::Done;
}

} // namespace

size_t FirstHalfLength(size_t length) {
    const size_t half = length / 2;
    if (length % 2 == 0)
        return half;
    // Length 601 gives 300 and leaves 301; length 603 has the half 301, which is odd, so the first
    // part takes 302 and leaves 301.
    return half % 2 == 0 ? half : half + 1; // x.5 goes to the even neighbour
}

std::optional<TSymbolTexts> MakeSymbolTexts(std::string_view base64, std::string_view idn) {
    if (base64.size() > MaxSymbolDataLength)
        return std::nullopt;
    // For "A123456789" this is "6789". The size test is needed because substr throws when it
    // starts past the end; an ID of six characters or fewer gives an empty part.
    const std::string_view idPart = idn.size() > 6 ? idn.substr(6, 4) : std::string_view();
    TSymbolTexts texts;
    // 600 characters still fit one symbol, while 601 become "12" with 300 and "22" with 301. The
    // limits count the Base64 text alone, without prefix, ID part and check text.
    if (base64.size() <= OneSymbolDataLength) {
        texts.first = SymbolText("11", idPart, base64);
        return texts;
    }
    const size_t half = FirstHalfLength(base64.size());
    texts.first = SymbolText("12", idPart, base64.substr(0, half));
    texts.second = SymbolText("22", idPart, base64.substr(half));
    return texts;
}

std::string CompressBarcodeText(std::string_view text) {
    const std::string source = TempDir + "test.TXT";
    const std::string target = TempDir + "compress.TXT";
    // Declared before the first write, so the files go on success and on every exception. The
    // returned bytes are read before its destructor runs.
    TWorkFiles workFiles({source, target});
    try {
        WriteFileAtomically(source, text, 0600);
        if (!MakeOneEntryArchive(source, target))
            FailCompression();
        return ReadFileBytes(target);
    } catch (const ENetError&) {
        // Passed on unchanged, so that a failure already logged by FailCompression is not logged
        // and replaced a second time.
        throw;
    } catch (const std::exception& error) {
        WriteActionLog(std::string("壓縮失敗:") + error.what());
        FailCompression();
    }
}

std::string EncodeBarcodeText(std::string_view barcodeText) {
    // The line end is added before compression and so becomes part of the archived text.
    const std::string archive = CompressBarcodeText(Cp950ToUtf8(barcodeText) + "\r\n");
    std::string base64 = Base64Encode(archive);
    // Base64 of at least one byte is never empty, so this catches an archive without content.
    if (base64.empty())
        throw ENetError(GetMessageText("Error_IO_Upload_CreateSeal"));
    return base64;
}

void DrawPDF417Symbol(IPDF& control, TQRImage& picture) {
    TPDF417Modules modules;
    OleCheck(control.GetSymbolModules(modules));
    const double width = picture.Bounds.width();
    // Cleared before the test for an empty symbol, so that no earlier drawing remains.
    picture.Clear();
    if (modules.IsEmpty())
        return;
    constexpr int QuietZone = 2;
    const int across = modules.columns + 2 * QuietZone;
    // The width is fixed and the height follows. With 100 columns, 20 rows, a row height of 3 and
    // a width of 52, across is 104, down is 64, a module is 0.5 wide and the picture becomes 32
    // high.
    const int down = modules.rows * modules.rowHeight + 2 * QuietZone;
    const double module = width / across;
    picture.Bounds.setHeight(width * down / across);
    picture.Fit = TQRImage::Stretch;
    TQRDrawing& canvas = picture.Canvas();
    canvas.size = picture.Bounds.size();
    for (int row = 0; row < modules.rows; ++row) {
        const double top = (QuietZone + row * modules.rowHeight) * module;
        // The loop has no step of its own: a light module advances by one, a dark run jumps to its
        // end. Dark columns 3 to 5 become one rectangle three modules wide, which leaves no seams
        // between neighbours.
        for (int column = 0; column < modules.columns;) {
            if (!modules.Dark(row, column)) {
                ++column;
                continue;
            }
            int end = column;
            while (end < modules.columns && modules.Dark(row, end))
                ++end;
            canvas.DrawRect(QRectF((QuietZone + column) * module, top, (end - column) * module,
                                   modules.rowHeight * module),
                            Qt::black);
            column = end;
        }
    }
}

ComPtr<IPDF> CreatePDF417Control() {
    CLSID clsid;
    // A missing registration is raised as EOleSysError, the type that GenerateUnderWait catches to
    // tell the user to reinstall.
    if (!CLSIDFromProgID(PDF417ProgID, clsid))
        throw EOleSysError(REGDB_E_CLASSNOTREG, OleErrorText(REGDB_E_CLASSNOTREG));
    return CreateComObject<IPDF>(clsid);
}

// Members are built in the order of their declaration. Sites has to stay ahead of Rpt2Dbak, which
// is given the member because the parameter has been moved from.
TBarcodeReturnSet::TBarcodeReturnSet(TdmZVRMain& dm, TPaymentSites sites)
    : Sites(std::move(sites)), Rpt2Dbak(dm, Sites), Rpt2DList(dm), Rpt2D(dm), RptSaperTax(dm), Rpt2DMail(dm),
      RptPay1D2(dm) {}

std::vector<std::string> StatementMemoLines(std::string_view printed, TDateTime now) {
    const std::string rule(80, '-');
    std::vector<std::string> lines{PrintDateLine(now),
                                   "[稽徵機關補登資料]以下資料係提供稽徵機關補登所需，非程式有誤，請予略過。", rule};
    const std::string text = Cp950ToUtf8(printed);
    // Splits at LF and drops one CR before it. Empty lines are kept, but a final line end adds
    // none: "a", CR LF, CR LF, "b", CR LF gives "a", "" and "b".
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    lines.push_back(rule);
    return lines;
}

TBarcodeRunEnd GenerateBarcodeReturn(TdmZVRMain& dm, const TBarcodeReturnRun& run) {
    ClearTempDir();
    // The notice is optional and is shown before the wait box opens. The other callbacks are
    // called without a test, so the caller must set them.
    if (run.ShowQualityNotice)
        run.ShowQualityNotice();
    TWaitScope wait("產生二維申報書，請稍候...");
    run.EnableDialog(false);
    try {
        const TBarcodeRunEnd end = GenerateUnderWait(dm, run);
        run.EnableDialog(true);
        return end;
    } catch (const std::exception& error) {
        run.EnableDialog(true);
        // The wait box is hidden before the message is shown, so that it does not stand over it.
        HideWait();
        WriteActionLog(std::string("二維條碼申報書產生失敗:") + error.what());
        ShowMsgError(error.what());
        return TBarcodeRunEnd::CloseDialog;
    }
}
