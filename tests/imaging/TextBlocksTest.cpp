// The text block collection's key rules and lookups.

#include "ImagingFixture.h"

namespace {

// Builds small text block collections and checks what adding, looking up, renaming and removing do
// to them. The tests reach a block by its position or by its key, and a refused key comes back as
// a program error with number 5. Order matters inside the key test, because its later steps
// collide with keys that earlier steps put into the same collection.
const QString kSource = QStringLiteral("ImgX_TextBlock.Key");

// A collection held the way an image holds its own: emptied before it is let go, since its
// blocks hold it too.
struct Collection {
    std::shared_ptr<ImgX_TextBlocks> p = ImgX_TextBlocks::Create();
    ~Collection() { p->Clear(); }
    ImgX_TextBlocks* operator->() { return p.get(); }
    ImgX_TextBlocks& operator*() { return *p; }
};

TEST(TextBlocks, AddAppendsAndEmptyKeysRepeat) {
    Collection blocks;
    blocks->Add(QString(), QStringLiteral("one"));
    blocks->Add(QStringLiteral("Title"), QStringLiteral("two"));
    blocks->Add(QString(), QStringLiteral("three"));
    ASSERT_EQ(blocks->Count(), 3);
    QStringList texts;
    for (const auto& b : *blocks) texts << b->Text();
    EXPECT_EQ(texts, (QStringList{"one", "two", "three"}));
    EXPECT_EQ(blocks->Item(QStringLiteral("title"))->Text(), QStringLiteral("two"));
    EXPECT_EQ(blocks->Item(2)->Key(), QStringLiteral("Title"));
    // An empty key finds the first block without one, here "one" and not "three".
    EXPECT_EQ(blocks->Item(QString())->Text(), QStringLiteral("one"));
    // Positions count from 1, so with three blocks both 9 and 0 are out of range; the answer is
    // null, not an error.
    EXPECT_EQ(blocks->Item(9), nullptr);
    EXPECT_EQ(blocks->Item(0), nullptr);
    EXPECT_EQ(blocks->Item(QStringLiteral("none")), nullptr);
}

TEST(TextBlocks, KeyRules) {
    Collection blocks;
    const QString k79(79, QLatin1Char('k')), k80(80, QLatin1Char('k'));
    EXPECT_NO_THROW(blocks->Add(k79, QStringLiteral("x")));
    // One character over the limit: Add refuses the whole block, while LetKey below shortens such
    // a key and then reports it.
    EXPECT_PROGRAM_ERROR(blocks->Add(k80, QStringLiteral("x")), 5, "ImgX_TextBlock.Add",
                         "Key must be between 1 and 79 characters in length.");
    EXPECT_PROGRAM_ERROR(blocks->Add(QStringLiteral("a\tb"), QString()), 5, kSource,
                         "Invalid Characters.  Only plain printable ASCII characters are valid.");
    EXPECT_PROGRAM_ERROR(blocks->Add(QStringLiteral("caf\u00e9"), QString()), 5, kSource,
                         "Invalid Characters.  Only plain printable ASCII characters are valid.");
    EXPECT_NO_THROW(blocks->Add(QStringLiteral("line\nfeed"), QString()));
    blocks->Add(QStringLiteral("Title"), QString());
    EXPECT_PROGRAM_ERROR(blocks->Add(QStringLiteral("TITLE"), QString()), 5, kSource,
                         "There is already a textblock with a key of TITLE");
    // The three are k79, the key with the line feed, and Title.
    EXPECT_EQ(blocks->Count(), 3);  // refused adds add nothing

    auto title = blocks->Item(QStringLiteral("Title"));
    title->LetKey(QStringLiteral("TITLE"));  // equal without regard to case: nothing changes
    EXPECT_EQ(title->Key(), QStringLiteral("Title"));
    EXPECT_PROGRAM_ERROR(title->LetKey(k79), 5, kSource, "There is already a textblock with a key of " + k79);
    EXPECT_EQ(title->Key(), QStringLiteral("Title"));
    const QString k85(85, QLatin1Char('z'));
    // The error comes although the key has changed: of 85 characters the first 79 stay, so a
    // caller that catches it must not expect the old key.
    EXPECT_PROGRAM_ERROR(title->LetKey(k85), 5, kSource,
                         "Key must be between 1 and 79 characters in length.  Key was truncated to fit.");
    EXPECT_EQ(title->Key(), k85.left(79));
}

TEST(TextBlocks, TextReplacesCharactersNotAllowed) {
    Collection blocks;
    // The tab and the accented letter become one space each; the carriage return and line feed
    // stay.
    auto b = blocks->Add(QString(), QStringLiteral("a\tb\u00e9c\r\nd"));
    EXPECT_EQ(b->Text(), QStringLiteral("a b c\r\nd"));
}

TEST(TextBlocks, RemoveAndClear) {
    Collection blocks;
    blocks->Add(QStringLiteral("First"), QStringLiteral("1"));
    blocks->Add(QStringLiteral("Second"), QStringLiteral("2"));
    blocks->Add(QStringLiteral("Third"), QStringLiteral("3"));
    blocks->Remove(QStringLiteral("nothing"));
    EXPECT_EQ(blocks->Count(), 3);
    blocks->Remove(QStringLiteral("FIRST"));
    EXPECT_EQ(blocks->Item(1)->Key(), QStringLiteral("Second"));
    // With First gone, Third has moved up to position 2 and is the one removed. Position 7 does
    // not exist and is ignored.
    blocks->Remove(2);
    blocks->Remove(7);
    ASSERT_EQ(blocks->Count(), 1);
    auto kept = blocks->Item(1);
    blocks->Clear();
    EXPECT_EQ(blocks->Count(), 0);
    EXPECT_EQ(blocks->begin(), blocks->end());
    EXPECT_EQ(kept->Key(), QStringLiteral("Second"));  // a block held elsewhere keeps its data
}

}  // namespace
