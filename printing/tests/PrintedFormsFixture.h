#pragma once
// A household in the main data module for the printed forms' tests, and
// what the tests read of a prepared page: its texts, a picture of it, and
// the Code 39 barcodes decoded from that picture.
#include "helpers/TextEncodings.h"
#include "helpers/ZVRLoginState.h"
#include "printing/QuickRep.h"
#include "recordmodel/widgets/testsupport/FormTest.h"
#include "returndata/DocList.h"
#include "returndata/tests/ModuleFixture.h"
#include "returndata/tests/ReturnHousehold.h"

#include "printing/tests/Code39Reading.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

// The screenshots of the forms go to build/screenshots/PrintedForms/.
inline const std::string FormsUnit = "PrintedForms";

class PrintedFormsTest : public ModuleFixture {
protected:
    void SetUp() override {
        CreateModule();
        ResetGlobals();
        // A taxpayer of Songshan district, Taipei, whose name code says
        // "王小明" (the plain name differs, to tell the two apart).
        SetSingle(module->mpBasic, {{"TAX_PAYER", "王大明"},
                                    {"IDN", "A123456789"},
                                    {"NMCODE", WideToHexText(u"王小明")},
                                    {"SPOUS", "林美麗"},
                                    {"SPOUS_IDN", "B223456789"},
                                    {"HSN", "A"},
                                    {"TOWN", "01"},
                                    {"VILL", "01"},
                                    {"LIN", "5"},
                                    {"ADDR", "八德路三段49號"},
                                    {"COMU_HSN", "F"},
                                    {"COMU_TOWN", "01"},
                                    {"COMU_VILL", "02"},
                                    {"COMU_LIN", "12"},
                                    {"COMU_ADDR", "中正路398號"},
                                    {"TEL_D1", "02"},
                                    {"TEL_D2", "27696211"},
                                    {"TEL_D3", "123"},
                                    {"TEL_N", "0912345678"},
                                    {"MEMO", "請於上班時間聯絡"}});
        SetSingle(module->mpCalcAll, {{"Pay", "12345"}, {"PayBack", "0"}});
        SetSingle(module->mpUploadData, {{"PFN", "105102A03010012345"},
                                         {"STUS", "6"},
                                         {"BANK_TP", "1"},
                                         {"AMT", "12345"},
                                         {"UploadDateTime", "106年05月01日 09:30:00"}});
    }
    void TearDown() override { ResetGlobals(); }

    static void ResetGlobals() {
        PaymentNo.clear();
        TaxOfficeCode.clear();
        TaxOfficeCtrlCode.clear();
        SaperTaxMode.clear();
        IncomeMarkFlag = false;
        ReportPageNo = 0;
        ReportPageTotal = 0;
        LoginMode = LoginModeFirstScreen;
    }

    // The texts of the one page the report prepares.
    static std::vector<std::string> OnePage(TQuickRep& report) {
        report.Prepare();
        EXPECT_EQ(report.QRPrinter().PageCount(), 1);
        return report.QRPrinter().PageCount() ? report.QRPrinter().pages[0].Texts()
                                              : std::vector<std::string>();
    }

    static bool Shows(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    static int Count(const std::vector<std::string>& texts, const std::string& text) {
        return static_cast<int>(std::count(texts.begin(), texts.end(), text));
    }
    // A text of the page holds the piece.
    static bool ShowsPiece(const std::vector<std::string>& texts, const std::string& piece) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(piece) != std::string::npos; });
    }

    // The Code 39 barcode (check character verified and removed) inside the
    // rectangle (page millimetres) of a picture of the page at `dpi`.
    static std::string DecodeCode39(const QImage& page, const QRectF& area, double dpi) {
        const double k = dpi / 25.4;
        return ReadCode39(page.copy(QRectF(area.topLeft() * k, area.bottomRight() * k).toAlignedRect()));
    }

    // Where an item of the band lies on the page, with `margin` mm around.
    static QRectF OnPage(const TQuickRep& report, const TQRPrintable& item, double bandTop, double margin) {
        return item.Bounds.translated(report.Margins.left(), report.Margins.top() + bandTop)
            .adjusted(-margin, -margin, margin, margin);
    }

    // Saves a picture of the page under build/screenshots/PrintedForms/.
    static void SavePage(const TQuickRep& report, const std::string& state) {
        ASSERT_GE(report.QRPrinter().PageCount(), 1);
        SaveScreenshot(RenderPage(report.QRPrinter().pages[0], 150), FormsUnit, state);
    }
};
