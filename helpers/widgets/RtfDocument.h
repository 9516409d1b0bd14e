#pragma once
// Shows the paragraphs of the program's rich-text files in a text box, with
// their bold runs, font sizes and line breaks.
#include "helpers/RtfText.h"

#include <vector>

class QTextEdit;

// Replaces the box's text by the paragraphs and puts the caret at the start.
void FillRtfDocument(QTextEdit& box, const std::vector<TRtfParagraph>& paragraphs);
