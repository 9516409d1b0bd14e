#pragma once
// The qpdf step of the PDF output: a PDF that QPdfWriter made of one image
// a page gets each page's grey image and is enciphered. Kept apart from the
// Qt side, with nothing but standard headers, so that libqpdf's headers
// compile on their own terms (see CMakeLists.txt).
#include <string>
#include <string_view>
#include <vector>

// The PDF with the image of page i replaced by greyPages[i] (the deflated
// rows of an 8-bit grey image of the same size: DeviceGray, lossless) and,
// with a password, enciphered with AES-256 (revision 6): the password opens
// the file and owns it; printing stays allowed, changes and copying out do
// not. Exception when the PDF does not hold one image a page.
std::string FinishImagePDF(std::string_view pdf, const std::vector<std::string>& greyPages,
                           const std::string& password);
