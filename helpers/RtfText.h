#pragma once
// A reader of the small rich-text subset the program ships ("StartDoc.RTF"):
// paragraphs, line breaks, tabs, bold, font size, "\uN" characters and
// "\'hh" bytes of code page 950. Other control words are ignored, and groups
// that hold no text to show (font and colour tables, pictures, "\*"
// destinations...) are skipped. Anything else raises ERtfFormatError.
#include "helpers/Exception.h"

#include <string>
#include <string_view>
#include <vector>

ZVR_DECLARE_EXCEPTION(ERtfFormatError, Exception);

struct TRtfRun {
    std::string text; // UTF-8; "\n" for a line break inside the paragraph
    bool bold = false;
    int halfPoints = 24; // font size in half points (\fsN)
};

struct TRtfParagraph {
    std::vector<TRtfRun> runs;
};

// The paragraphs of the text; the last one is kept even when no "\par" ends it.
std::vector<TRtfParagraph> ReadRtfText(std::string_view rtf);
// The text alone, paragraphs separated by "\n".
std::string RtfPlainText(const std::vector<TRtfParagraph>& paragraphs);
