#pragma once
// Cutting and walking user text by whole characters as a reader sees them: a letter with its
// combining accents, a surrogate pair, an emoji with its skin-tone modifier or its joined
// sequence, a flag's two regional indicators. A QString counts UTF-16 units, and a cut at a unit
// count can fall inside such a character, leaving half a pair (drawn as a replacement glyph,
// refused by a UTF-8 field) or an accent torn from its letter. Every place that shortens, cuts
// or draws user text piece by piece goes through these.

#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace common {

// Where each whole character of the text ends, in UTF-16 units, first to last; the last entry
// is the text's length. Empty for an empty text.
inline std::vector<qsizetype> CharacterEnds(const QString& text) {
    std::vector<qsizetype> ends;
    if (text.isEmpty()) return ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) ends.push_back(at);
    // A finder that could not be made gives no boundaries: the text is one piece.
    if (ends.empty() || ends.back() != text.size()) ends.push_back(text.size());
    return ends;
}

// The longest beginning of the text that is at most `units` UTF-16 units long and ends between
// two whole characters (so it may be shorter than asked, and empty when the first character is
// longer than that).
inline QString LeftWhole(const QString& text, qsizetype units) {
    if (units >= text.size()) return text;
    if (units <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(units);
    if (!finder.isAtBoundary()) finder.toPreviousBoundary();
    return text.left(std::max<qsizetype>(finder.position(), 0));
}

// The text without its last `count` whole characters (empty when it has no more than that).
inline QString ChopCharacters(const QString& text, qsizetype count) {
    if (count <= 0) return text;
    const std::vector<qsizetype> ends = CharacterEnds(text);
    if (qsizetype(ends.size()) <= count) return QString();
    return text.left(ends[ends.size() - size_t(count) - 1]);
}

}  // namespace common
