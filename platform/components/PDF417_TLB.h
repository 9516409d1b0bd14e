#pragma once
// The interface of the outside PDF417 control "IDAuto.PDF417" at the
// members the barcode return calls. The control encodes its text with its
// design settings (10 data columns, error-correction level 5, rows three
// modules high) and hands the symbol out as its rows of modules.
#include "platform/ComObj.h"

#include <cstdint>
#include <string>
#include <vector>

// A symbol's modules, row after row, 1 for a dark module; `rows` counts the
// symbol's rows, each `rowHeight` modules high.
struct TPDF417Modules {
    int columns = 0;
    int rows = 0;
    int rowHeight = 3;
    std::vector<uint8_t> dark;

    bool IsEmpty() const { return dark.empty(); }
    bool Dark(int row, int column) const { return dark[static_cast<size_t>(row) * columns + column] != 0; }
};

class IPDF : public IUnknown {
public:
    static constexpr IID IID_ = MakeGUID("{E90C3687-C85F-48B1-BAE9-FDB850F12C8F}");
    // The text the symbol encodes; an empty text clears the symbol.
    virtual HRESULT SetDataToEncode(const std::u16string& text) = 0;
    virtual HRESULT GetDataToEncode(std::u16string& text) = 0;
    // The resolution of the drawn symbol in dots a centimetre.
    virtual HRESULT SetFixedResolutionCM(int32_t dotsPerCM) = 0;
    // The extent of the drawn symbol in hundredths of a centimetre.
    virtual HRESULT SetSymbolExtent(int32_t width, int32_t height) = 0;
    virtual HRESULT GetPDFErrorCorrectionLevel(int32_t& level) = 0;
    virtual HRESULT GetPDFColumns(int32_t& columns) = 0;
    // The current symbol; E_FAIL when the text cannot be encoded, an empty
    // result for an empty text.
    virtual HRESULT GetSymbolModules(TPDF417Modules& modules) = 0;
    // The encoder's text of the last failure.
    virtual HRESULT GetErrorMsg(std::u16string& text) = 0;

protected:
    ~IPDF() = default;
};

inline constexpr CLSID CLASS_PDF = MakeGUID("{E97EE6EB-7FBE-43B1-B6D8-C4D86C78C5A0}");
inline constexpr const char* PDF417ProgID = "IDAuto.PDF417";
