#pragma once
// The plain-text listings of the income page ("所得資料彙總表") and the
// itemised-deduction page: lines of CP950 text written straight to the
// printer through a line-printer device, columns counted in CP950 bytes.
#include "helpers/Exception.h"

#include <memory>
#include <string>

class TdmZVRMain;

ZVR_DECLARE_EXCEPTION(ETextDeviceError, Exception);

// A line-printer text device: lines at a font size (negative: the height of
// the character cell in points), a form feed starts a new page.
class TTextDevice {
public:
    virtual ~TTextDevice() = default;
    // Starts the job.
    virtual void Begin(const std::string& title) = 0;
    virtual void SetFontSize(int size) = 0;
    virtual void WriteLine(const std::string& cp950) = 0;
    virtual void FormFeed() = 0;
    // The number of the page being written, from 1.
    virtual int PageNumber() const = 0;
    // Ends the job; the pages are printed.
    virtual void End() = 0;
};

// The device on the default printer (or, given a file, a PDF file of the
// same pages): landscape unless `portrait`, a CJK monospace face, one byte
// of CP950 a half-width cell. Begin raises ETextDeviceError when there is no
// printer; every step when the job fails.
std::unique_ptr<TTextDevice> MakePrinterTextDevice(const std::string& pdfFile = {}, bool portrait = false);

// The empty-set message of both listings.
inline constexpr const char* NoIncomeDataText = "您目前並無結算申報的所得資料！！";

// Writes the listing of every record of mpIncom or mpDeduct, each set back
// to its record afterwards. An empty set shows NoIncomeDataText and writes
// nothing (false). `today` is the date of the identity line. The deduction
// listing of several records ends with "列印完成". A device error passes
// through after the set went back to its record.
bool PrintIncomeListing(TdmZVRMain& dm, TTextDevice& device, const std::string& today);
bool PrintDeductionListing(TdmZVRMain& dm, TTextDevice& device, const std::string& today);

// A text padded with blanks to `width` CP950 bytes, on the right (left
// aligned) or the left; a longer text is kept whole.
std::string PadRight(const std::string& cp950, size_t width);
std::string PadLeft(const std::string& cp950, size_t width);
// The first bytes of a text within `width`, never splitting a double-byte
// character, and the rest.
std::pair<std::string, std::string> CutAtCharacter(const std::string& cp950, size_t width);
