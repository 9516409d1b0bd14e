// From the barcode record text of the large household (ten persons, 200
// income items) to its PDF417 symbols: compression into the archive,
// Base64, the split, and the symbols drawn by the PDF417 stand-in. Most of
// the time is the archive's files reaching the disk. And the preparation
// of the household's documents list with its printed record text.
#include "barcode2d/BarcodeRecords.h"
#include "barcode2d/BarcodeReturn.h"
#include "bench/BenchProgramFolder.h"
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLoginState.h"
#include "platform/SharedModule.h"
#include "printing/QuickRep.h"
#include "returndata/CalcDriver.h"
#include "returndata/DocList.h"
#include "returndata/ZVRDataModule.h"
#include "returndata/tests/Household.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "barcode-return-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

void BM_BarcodeTextToSymbolsOfLargeHousehold(benchmark::State& state) {
    TBenchProgramFolder folder("zvr-barcode-return-bench");
    TempDir = (folder.Path() / "temp").string() + "/";
    std::filesystem::create_directories(TempDir);
    // The class registration goes to a machine hive of the folder's own.
    ::setenv("ZVR_MACHINE_CONFIG", (folder.Path() / "machine").c_str(), 1);
    TSharedModule module;
    DllRegisterServerProc registerServer = nullptr;
    if (!module.Load(std::string(ZVR_BIN_DIR) + "/libPDF417.so") || !module.Bind("DllRegisterServer", registerServer) ||
        registerServer() != S_OK) {
        state.SkipWithError("the PDF417 stand-in cannot be registered");
        return;
    }
    TdmZVRMain dm;
    THousehold(dm).LargeHousehold();
    RecalculateFully(dm);
    const TBarcodeRecordText text =
        MakeBarcodeRecords(dm, {BuildPersonCodes(dm), "", [] { return EncodeDate(2017, 5, 1); }});
    ComPtr<IPDF> first = CreatePDF417Control(), second = CreatePDF417Control();
    TQRImage picture("QRImage1", QRectF(0, 0, 86, 62));
    size_t base64Length = 0;
    for (auto _ : state) {
        const std::string base64 = EncodeBarcodeText(text.barcode);
        base64Length = base64.size();
        const std::optional<TSymbolTexts> symbols = MakeSymbolTexts(base64, "A123456789");
        if (!symbols) {
            state.SkipWithError("the text is too large for two symbols");
            return;
        }
        first->SetDataToEncode(Utf8ToUtf16Replacing(symbols->first));
        second->SetDataToEncode(Utf8ToUtf16Replacing(symbols->second));
        DrawPDF417Symbol(*first, picture);
        DrawPDF417Symbol(*second, picture);
        benchmark::DoNotOptimize(picture.Drawing.ops.data());
    }
    state.counters["Base64 characters"] = static_cast<double>(base64Length);
}
BENCHMARK(BM_BarcodeTextToSymbolsOfLargeHousehold)->Unit(benchmark::kMillisecond);

// The counting pass and the kept pass of the documents list, as the output runs them.
void BM_DocumentsListOfLargeHousehold(benchmark::State& state) {
    App();
    TBenchProgramFolder folder("zvr-documents-list-bench");
    TdmZVRMain dm;
    THousehold(dm).LargeHousehold();
    RecalculateFully(dm);
    LoginMode = LoginMode2D;
    BuildDocList(dm);
    const TBarcodeRecordText text =
        MakeBarcodeRecords(dm, {BuildPersonCodes(dm), "", [] { return EncodeDate(2017, 5, 1); }});
    TQRRpt2DList list(dm);
    list.QRMemo1->Lines = StatementMemoLines(text.printed, EncodeDate(2017, 5, 1));
    int pages = 0;
    for (auto _ : state) {
        ReportPageNo = 0;
        list.Prepare();
        ReportPageTotal = ReportPageNo;
        list.Prepare();
        pages = list.QRPrinter().PageCount();
    }
    state.counters["pages"] = pages;
    state.counters["rows"] = dm.mpReport.GetRecordCount();
}
BENCHMARK(BM_DocumentsListOfLargeHousehold)->Unit(benchmark::kMillisecond);

} // namespace
