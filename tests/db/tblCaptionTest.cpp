// tblCaption: creating a caption row, the lookups by page element, the Gets and Puts, and the
// duplicate that a copied caption element gets.

#include "db/tblCaptionTestSupport.h"

using namespace tblCaption;

namespace {

// Checks the caption module on a real table: what a new row holds, how Null differs from a stored
// zero, which lookups report a miss, and what a duplicate takes over. The Gets and Puts name no
// row; they act on the one the module's cursor stands on, so the tests first place it with a
// create, a lookup or GoToID. Tests that need a complete row build it with FullCaption, while
// those about Null start from a bare create or wipe a field with StoreRaw.
class tblCaptionTest : public CaptionDbTest {
protected:
    // A caption with every field written, as the caption object leaves it after its first load.
    int32_t FullCaption(int32_t pageElementID, int32_t styleID, double top, double left,
                        const QString& text) {
        // Must come first: it leaves the cursor on the new row, and the Puts below write wherever
        // the cursor stands.
        const int32_t id = tblCaptionCreate(pageElementID);
        tblCaptionPutCaptionStyleID(styleID);
        tblCaptionPutTop(top);
        tblCaptionPutLeft(left);
        tblCaptionPutText(text);
        return id;
    }
};

TEST_F(tblCaptionTest, CreateWritesThePageElementAndOneSpaceOnly) {
    const int32_t other = tblCaptionCreate(56);
    const int32_t id = tblCaptionCreate(57);
    EXPECT_NE(id, other);

    // Starts as true, so the first EXPECT_FALSE can pass only if a Get has cleared the flag.
    bool isNull = true;
    EXPECT_EQ(tblCaptionGetID(isNull), id);  // the cursor stands on the new row
    EXPECT_EQ(tblCaptionGetPageElementID(isNull), 57);
    EXPECT_FALSE(isNull);
    EXPECT_EQ(tblCaptionGetText(isNull), QStringLiteral(" "));
    EXPECT_FALSE(isNull);
    // The 0 is what the Get returns for Null; the flag shows that no style ID was ever stored.
    EXPECT_EQ(tblCaptionGetCaptionStyleID(isNull), 0);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(tblCaptionGetTop(isNull), 0.0);
    EXPECT_TRUE(isNull);
    EXPECT_EQ(tblCaptionGetLeft(isNull), 0.0);
    EXPECT_TRUE(isNull);
}

// An older, complete row is there so that a Put landing on the wrong row would change its values
// and be noticed.
TEST_F(tblCaptionTest, PutsRightAfterCreateWriteTheNewRow) {
    const int32_t older = FullCaption(10, 1, 100.0, 200.0, QStringLiteral("older"));
    const int32_t id = tblCaptionCreate(57);
    // 1440.5 and 720.25 have exact binary forms, so the stored doubles can be compared with plain
    // equality.
    tblCaptionPutTop(1440.5);
    tblCaptionPutLeft(720.25);
    tblCaptionPutText(QStringLiteral("Summer\r\nat the lake"));

    tblCaptionGoToID(older);
    bool isNull = true;
    EXPECT_EQ(tblCaptionGetTop(isNull), 100.0);
    EXPECT_EQ(tblCaptionGetText(isNull), QStringLiteral("older"));

    tblCaptionGoToID(id);
    EXPECT_EQ(tblCaptionGetTop(isNull), 1440.5);
    EXPECT_EQ(tblCaptionGetLeft(isNull), 720.25);
    EXPECT_EQ(tblCaptionGetText(isNull), QStringLiteral("Summer\r\nat the lake"));
    EXPECT_FALSE(isNull);
}

TEST_F(tblCaptionTest, GetsTellNullFromAStoredZero) {
    tblCaptionCreate(57);
    StoreRaw("tblCaption", "Text", dao::Value());
    bool isNull = false;
    EXPECT_EQ(tblCaptionGetText(isNull), QString());
    EXPECT_TRUE(isNull);

    tblCaptionPutText(QString(""));
    tblCaptionPutTop(0.0);
    tblCaptionPutCaptionStyleID(0);
    // Set to the wrong answer before the Get, so the flag has to be written by that call and
    // cannot be left over from the one before.
    isNull = true;
    EXPECT_EQ(tblCaptionGetText(isNull), QString());
    EXPECT_FALSE(isNull);
    isNull = true;
    // A Get returns 0.0 both for Null and for a stored 0.0, so callers must look at the flag to
    // tell them apart.
    EXPECT_EQ(tblCaptionGetTop(isNull), 0.0);
    EXPECT_FALSE(isNull);
    isNull = true;
    EXPECT_EQ(tblCaptionGetCaptionStyleID(isNull), 0);
    EXPECT_FALSE(isNull);
}

// A miss here is an ordinary answer: false, no current row and an empty call stack.
// IDFromPageElementID reports the same miss as an error.
TEST_F(tblCaptionTest, FindByPageElementID) {
    const int32_t a = FullCaption(41, 1, 10.0, 20.0, QStringLiteral("a"));
    FullCaption(42, 1, 30.0, 40.0, QStringLiteral("b"));

    EXPECT_FALSE(tblCaptionFindByPageElementID(57));
    EXPECT_FALSE(HasCurrentRow("tblCaption"));
    EXPECT_EQ(modCallStack::Depth(), 0);

    // Row b was created last, so finding a proves that the lookup moved the cursor.
    EXPECT_TRUE(tblCaptionFindByPageElementID(41));
    bool isNull = true;
    EXPECT_EQ(tblCaptionGetID(isNull), a);
    EXPECT_EQ(tblCaptionGetText(isNull), QStringLiteral("a"));
}

TEST_F(tblCaptionTest, IDFromPageElementIDFindsTheCaptionOrReports) {
    FullCaption(41, 1, 10.0, 20.0, QStringLiteral("a"));
    const int32_t b = FullCaption(42, 1, 30.0, 40.0, QStringLiteral("b"));
    EXPECT_EQ(tblCaptionIDFromPageElementID(42), b);
    bool isNull = true;
    EXPECT_EQ(tblCaptionGetText(isNull), QStringLiteral("b"));  // the cursor stays on it

    ExpectNotFound([] { tblCaptionIDFromPageElementID(57); }, 57, QStringLiteral("tblCaption"),
                   QStringLiteral("tblCaptionIDFromPageElementID"));
}

// With keepPosition false the copy moves by 300 both ways, from 1000.5 and 2000.25 to 1300.5 and
// 2300.25; with true it lies exactly on the source.
TEST_F(tblCaptionTest, DuplicateCopiesTheCaptionAsideOrInPlace) {
    struct Case {
        bool keepPosition;
        double offset;
    } cases[] = {{false, 300.0}, {true, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepPosition ? "keep position" : "move aside");
        // The second round adds another caption for element 57 to the same table. That does no
        // harm, since Duplicate takes the caption's own ID and not the page element's.
        const int32_t source = FullCaption(57, 3, 1000.5, 2000.25, QStringLiteral("Grandma's 80th"));
        FullCaption(99, 4, 1.0, 2.0, QStringLiteral("elsewhere"));  // the cursor is on another row

        const int32_t copy = tblCaptionDuplicate(source, 58, c.keepPosition);
        EXPECT_NE(copy, source);
        EXPECT_EQ(modCallStack::Depth(), 0);
        bool isNull = true;
        EXPECT_EQ(tblCaptionGetID(isNull), copy);  // the cursor stands on the copy
        EXPECT_EQ(tblCaptionGetPageElementID(isNull), 58);
        EXPECT_EQ(tblCaptionGetTop(isNull), 1000.5 + c.offset);
        EXPECT_EQ(tblCaptionGetLeft(isNull), 2000.25 + c.offset);
        EXPECT_EQ(tblCaptionGetCaptionStyleID(isNull), 3);
        EXPECT_EQ(tblCaptionGetText(isNull), QStringLiteral("Grandma's 80th"));
        EXPECT_FALSE(isNull);

        // Goes back to the source to show that the new element ID and the offset were written to
        // the copy alone.
        tblCaptionGoToID(source);
        EXPECT_EQ(tblCaptionGetPageElementID(isNull), 57);
        EXPECT_EQ(tblCaptionGetTop(isNull), 1000.5);
        EXPECT_EQ(tblCaptionGetLeft(isNull), 2000.25);
    }
}

// PageElementID is not among the fields tried, because the copy takes it from the argument and not
// from the source.
TEST_F(tblCaptionTest, DuplicateOfANullFieldIsReported) {
    // Null has no value to copy: the copy fails as a Null read into a typed variable does.
    for (const char* field : {"CaptionStyleID", "Top", "Left", "Text"}) {
        SCOPED_TRACE(field);
        // A new source each round, so that just the field under test is Null.
        const int32_t source = FullCaption(57, 1, 10.0, 20.0, QStringLiteral("x"));
        StoreRaw("tblCaption", field, dao::Value());
        // Counted after the source exists; the same count afterwards means that the failed copy
        // left no half-filled row behind.
        const int32_t before = RowCount("tblCaption");
        ExpectReported([&] { tblCaptionDuplicate(source, 58, false); }, ErrNo::InvalidUseOfNull,
                       QStringLiteral("Invalid use of Null"), {},
                       QStringLiteral("tblCaption.tblCaptionDuplicate"));
        EXPECT_EQ(RowCount("tblCaption"), before);
    }
}

// The report carries GoToID's name because Duplicate reaches its source through that member, which
// fails before anything is copied.
TEST_F(tblCaptionTest, DuplicateOfAMissingCaptionIsReportedByGoToID) {
    ExpectNotFound([] { tblCaptionDuplicate(17, 58, false); }, 17, QStringLiteral("tblCaption"),
                   QStringLiteral("tblCaptionGoToID"));
}

}  // namespace
