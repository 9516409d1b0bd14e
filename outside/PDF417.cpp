// The stand-in of the outside PDF417 control "IDAuto.PDF417": libzint
// encodes the text with the control's design settings (10 data columns,
// error-correction level 5, byte-compaction rules left to the encoder,
// rows three modules high) and the symbol is handed out as its modules.
// The caller draws the modules at the size of its picture, so the drawing
// resolution and extent are only checked.
#include "helpers/TextEncodings.h"
#include "platform/ComObj.h"
#include "platform/components/PDF417_TLB.h"

#include <zint.h>

#include <memory>

namespace {

constexpr int DesignColumns = 10;
constexpr int DesignErrorCorrection = 5;
constexpr int DesignRowHeight = 3; // XtoYRatio

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDeleter>;

// zint keeps a row's modules as bits, the first module in the lowest bit.
bool ModuleIsDark(const zint_symbol& symbol, int row, int column) {
    return ((symbol.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

class PDF417Control : public TComObject<IPDF> {
public:
    HRESULT SetDataToEncode(const std::u16string& text) override {
        data_ = text;
        return S_OK;
    }
    HRESULT GetDataToEncode(std::u16string& text) override {
        text = data_;
        return S_OK;
    }
    HRESULT SetFixedResolutionCM(int32_t dotsPerCM) override {
        return dotsPerCM > 0 ? S_OK : E_INVALIDARG;
    }
    HRESULT SetSymbolExtent(int32_t width, int32_t height) override {
        return width > 0 && height > 0 ? S_OK : E_INVALIDARG;
    }
    HRESULT GetPDFErrorCorrectionLevel(int32_t& level) override {
        level = DesignErrorCorrection;
        return S_OK;
    }
    HRESULT GetPDFColumns(int32_t& columns) override {
        columns = DesignColumns;
        return S_OK;
    }
    HRESULT GetSymbolModules(TPDF417Modules& modules) override {
        modules = TPDF417Modules{};
        error_.clear();
        if (data_.empty())
            return S_OK;
        const std::string text = Utf16ToUtf8(data_);
        ZintSymbol symbol(ZBarcode_Create());
        if (!symbol)
            return E_FAIL;
        symbol->symbology = BARCODE_PDF417;
        symbol->option_1 = DesignErrorCorrection;
        symbol->option_2 = DesignColumns;
        const int status =
            ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
        if (status >= ZINT_ERROR) {
            error_ = symbol->errtxt;
            return E_FAIL;
        }
        modules.columns = symbol->width;
        modules.rows = symbol->rows;
        modules.rowHeight = DesignRowHeight;
        modules.dark.resize(static_cast<size_t>(modules.columns) * modules.rows);
        for (int row = 0; row < modules.rows; ++row)
            for (int column = 0; column < modules.columns; ++column)
                modules.dark[static_cast<size_t>(row) * modules.columns + column] =
                    ModuleIsDark(*symbol, row, column) ? 1 : 0;
        return S_OK;
    }
    HRESULT GetErrorMsg(std::u16string& text) override {
        text = Utf8ToUtf16Replacing(error_);
        return S_OK;
    }

private:
    std::u16string data_;
    std::string error_;
};

} // namespace

COM_MODULE_EXPORT HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid, void** object) {
    return GetClassObjectOf<PDF417Control>(clsid, CLASS_PDF, iid, object);
}

COM_MODULE_EXPORT HRESULT DllRegisterServer() {
    try {
        RegisterComClass(CLASS_PDF, PDF417ProgID, ModulePathOf(reinterpret_cast<const void*>(&DllGetClassObject)));
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

COM_MODULE_EXPORT HRESULT DllUnregisterServer() {
    try {
        UnregisterComClass(CLASS_PDF, PDF417ProgID);
        return S_OK;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}
