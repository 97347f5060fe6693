#pragma once
// User text (album names, captions, file names) shown as it is typed. Labels and message boxes
// take Qt::PlainText; a tooltip has no such switch (the toolkit guesses from the text whether it
// is markup), so a tooltip text that could be taken for markup is handed over converted.

#include <QString>
#include <QTextDocument>

namespace ui {

// The tooltip text that shows the characters of text, whatever they are.
inline QString PlainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

}  // namespace ui
