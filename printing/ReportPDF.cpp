/*
 * Swaps the single image on each page of an in-memory PDF for an already deflated grey one and
 * returns the rewritten file as bytes. FinishImagePDF parses the input, has MakeImagesGrey edit
 * the parsed objects, and only then runs the writer, so edits must come before write().
 */
#include "printing/ReportPDF.h"

#include "helpers/Exception.h"

// Must stand before the qpdf headers: it selects std::shared_ptr in their interface.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <map>

namespace {

void MakeImagesGrey(QPDF& pdf, const std::vector<TGreyPageImage>& greyPages) {
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.size() != greyPages.size())
        throw Exception("PDF pages do not match the report");
    for (size_t i = 0; i < pages.size(); ++i) {
        std::map<std::string, QPDFObjectHandle> images = pages[i].getImages();
        if (images.size() != 1)
            throw Exception("PDF page does not hold one image");
        QPDFObjectHandle image = images.begin()->second;
        const TGreyPageImage& grey = greyPages[i];
        // The rows go in as they are, with their filter named and no predictor. Inflated they must
        // hold width times height bytes, e.g. 2480 x 3508 = 8,699,840.
        image.replaceStreamData(grey.rows, QPDFObjectHandle::newName("/FlateDecode"),
                                QPDFObjectHandle::newNull());
        QPDFObjectHandle dict = image.getDict();
        dict.replaceKey("/Width", QPDFObjectHandle::newInteger(grey.width));
        dict.replaceKey("/Height", QPDFObjectHandle::newInteger(grey.height));
        dict.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceGray"));
        dict.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
        // These entries would still apply the old picture's mask or value mapping to the new rows.
        for (const char* key : {"/SMask", "/Decode", "/Mask", "/Interpolate"})
            dict.removeKey(key);
    }
}

} // namespace

std::string FinishImagePDF(std::string_view plain, const std::vector<TGreyPageImage>& greyPages,
                           const std::string& password) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile("report.pdf", plain.data(), plain.size());
    MakeImagesGrey(pdf, greyPages);
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    // Streams keep their present filters, so the deflated rows are not inflated and packed again.
    writer.setDecodeLevel(qpdf_dl_none);
    if (!password.empty())
        writer.setR6EncryptionParameters(password.c_str(), password.c_str(), true, false, false, false, false,
                                         false, qpdf_r3p_full, true);
    writer.write();
    std::shared_ptr<Buffer> out = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(out->getBuffer()), out->getSize());
}
