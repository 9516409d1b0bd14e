#pragma once
// The qpdf step of the PDF output: a PDF that QPdfWriter made of one image
// a page gets each page's grey image and is enciphered. Kept apart from the
// Qt side, with nothing but standard headers, so that libqpdf's headers
// compile on their own terms (see CMakeLists.txt).
#include <string>
#include <string_view>
#include <vector>

// A page's picture: its size in pixels and the deflated rows of its 8-bit
// grey image.
struct TGreyPageImage {
    int width = 0;
    int height = 0;
    std::string rows;
};

// The PDF with the image of page i replaced by greyPages[i] (DeviceGray,
// lossless, in the place the image took on the page) and,
// with a password, enciphered with AES-256 (revision 6): the password opens
// the file and owns it; printing stays allowed, changes and copying out do
// not. Exception when the PDF does not hold one image a page.
std::string FinishImagePDF(std::string_view pdf, const std::vector<TGreyPageImage>& greyPages,
                           const std::string& password);
