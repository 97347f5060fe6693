// Cutting and walking text by whole characters: every cut of every length lands between two
// characters as a reader sees them, never inside a surrogate pair, a letter with its accent, an
// emoji with its modifier or a joined sequence.

#include <gtest/gtest.h>

#include "CharacterSamples.h"
#include "platform/common/WholeCharacters.h"

namespace {

using samples::Ucs4;

struct Case {
    const char* what;
    QStringList pieces;  // the text's characters, first to last
};

std::vector<Case> Cases() {
    std::vector<Case> cases{
        {"party night", samples::PartyNight()},
        {"two flags side by side", {Ucs4(U"\U0001F1EB\U0001F1F7"), Ucs4(U"\U0001F1E9\U0001F1EA")}},
        {"accents stacked on one letter", {QStringLiteral("a"), Ucs4(U"o\u0308\u0301"), QStringLiteral("b")}},
        {"a line break of CR LF", {QStringLiteral("a"), QStringLiteral("\r\n"), QStringLiteral("b")}},
        {"plain letters", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"empty", {}},
    };
    // Each twice in a row, so that a cut can fall between two of them as well as inside one.
    for (const samples::Character& c : samples::WideCharacters())
        cases.push_back(
            {c.what, samples::LettersThen(QStringLiteral("ab"), c.text) << c.text << QStringLiteral("z")});
    return cases;
}

TEST(WholeCharactersTest, TheCharactersOfATextEndWhereAReaderSeesThemEnd) {
    for (const Case& c : Cases()) {
        std::vector<qsizetype> expected;
        qsizetype end = 0;
        for (const QString& p : c.pieces) expected.push_back(end += p.size());
        EXPECT_EQ(common::CharacterEnds(c.pieces.join(QString())), expected) << c.what;
    }
}

TEST(WholeCharactersTest, ACutToAnyLengthKeepsTheLongestBeginningOfWholeCharacters) {
    for (const Case& c : Cases()) {
        const QString text = c.pieces.join(QString());
        for (qsizetype units = -1; units <= text.size() + 1; ++units) {
            QString expected;
            for (const QString& p : c.pieces) {
                if (expected.size() + p.size() > units) break;
                expected += p;
            }
            EXPECT_EQ(common::LeftWhole(text, units), expected) << c.what << ", " << units << " units";
        }
    }
}

TEST(WholeCharactersTest, DroppingCharactersFromTheEndDropsWholeOnes) {
    for (const Case& c : Cases()) {
        const QString text = c.pieces.join(QString());
        for (qsizetype count = 0; count <= c.pieces.size() + 1; ++count) {
            const QString expected =
                c.pieces.mid(0, std::max<qsizetype>(0, c.pieces.size() - count)).join(QString());
            EXPECT_EQ(common::ChopCharacters(text, count), expected) << c.what << ", " << count << " dropped";
        }
    }
}

}  // namespace
