#pragma once
// Characters as a reader sees them that take more than one UTF-16 unit (an emoji, a flag, an
// emoji with a skin tone, a family joined from four people, a letter with a combining accent, a
// CJK character outside the basic plane), for the tests of every place that draws, cuts or
// shortens user text. A text is built as a list of such pieces, so that a test can tell whether
// a cut kept whole characters without asking the code under test where they end.

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace samples {

inline QString Ucs4(std::u32string_view s) { return QString::fromUcs4(s.data(), qsizetype(s.size())); }

struct Character {
    const char* what;
    QString text;
};

inline const std::vector<Character>& WideCharacters() {
    static const std::vector<Character> all{
        {"emoji", Ucs4(U"\U0001F389")},
        {"flag", Ucs4(U"\U0001F1EB\U0001F1F7")},
        {"skin tone", Ucs4(U"\U0001F44D\U0001F3FD")},
        {"family", Ucs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466")},
        {"e acute", Ucs4(U"e\u0301")},
        {"CJK outside the basic plane", Ucs4(U"\U0002000B")},
    };
    return all;
}

// "Party 🎉 night — café" with the é written as e and a combining acute, as its characters.
inline QStringList PartyNight() {
    QStringList pieces;
    for (QChar c : QStringLiteral("Party ")) pieces << QString(c);
    pieces << Ucs4(U"\U0001F389");
    for (QChar c : QStringLiteral(" night \u2014 caf")) pieces << QString(c);
    pieces << Ucs4(U"e\u0301");
    return pieces;
}

// The pieces of a text: single letters of `letters`, then the piece.
inline QStringList LettersThen(const QString& letters, const QString& piece) {
    QStringList pieces;
    for (QChar c : letters) pieces << QString(c);
    pieces << piece;
    return pieces;
}

// True when `part` is the text of the first few pieces (none, some or all).
inline bool IsWholeBeginning(const QStringList& pieces, const QString& part) {
    QString beginning;
    for (const QString& p : pieces) {
        if (beginning == part) return true;
        beginning += p;
    }
    return beginning == part;
}

// The number of pieces that make `part`, a beginning of whole pieces.
inline qsizetype PiecesIn(const QStringList& pieces, const QString& part) {
    qsizetype n = 0;
    for (qsizetype units = 0; units < part.size() && n < pieces.size(); ++n) units += pieces[n].size();
    return n;
}

}  // namespace samples
