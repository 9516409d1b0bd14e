/*
 * Rebuilds a text box's document through a cursor, with one block per paragraph and one formatted
 * insertion per run.
 */
#include "helpers/widgets/RtfDocument.h"

#include <QTextCursor>
#include <QTextEdit>

void FillRtfDocument(QTextEdit& box, const std::vector<TRtfParagraph>& paragraphs) {
    box.clear();
    QTextCursor cursor(box.document());
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        // A cleared box already holds one empty block, which takes the first paragraph.
        if (i > 0)
            cursor.insertBlock();
        for (const TRtfRun& run : paragraphs[i].runs) {
            QTextCharFormat format;
            format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
            // 24 half points give 12 pt.
            format.setFontPointSize(run.halfPoints / 2.0);
            QString text = QString::fromStdString(run.text);
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, format);
        }
    }
    box.moveCursor(QTextCursor::Start);
}
