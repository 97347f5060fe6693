// The page table against a real database made from the master.

#include <functional>
#include <set>
#include <vector>

#include "DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/tblPage.h"

using namespace tblPage;

namespace {

// Exercises the page module through one shared cursor, which Create, the finds, GoToID and
// FillArray move and on which the gets and puts then act. Helpers that read ordinals move it too,
// so checks of the cursor's position come before them. Arrays of page IDs carry a 0 in slot 0 and
// the first page in slot 1, and the expected arrays are built the same way. The upgrade test
// finishes the cursor and opens it on older databases instead.
db::Cursor& Pages() { return db::CursorOf(QStringLiteral("tblPage")); }

// The field list macro applies the case macro to its fields and so fills the local vector; a field
// added to that list is then tested without a change here.
std::vector<FieldCase> AllFields() {
    std::vector<FieldCase> cases;
    TBLPAGE_FIELDS(TY_TEST_FIELD_CASE)
    return cases;
}

class tblPageTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblPageInit(*database);
    }

    // Leaves the cursor on the page it read. The null flag is dropped, so a Null ordinal is not
    // told apart from the value the get returns for it.
    static int32_t Ordinal(int32_t id) {
        tblPageGoToID(id);
        bool n = false;
        return tblPageGetOrdinal(n);
    }

    // The album's pages must hold distinct ordinals.
    static void ExpectDistinctOrdinals(const std::vector<int32_t>& pages) {
        // The multiset keeps repeats and the set drops them, so ordinals 1, 2, 2 give sizes 3 and
        // 2 and fail.
        std::multiset<int32_t> ordinals;
        for (int32_t id : pages) ordinals.insert(Ordinal(id));
        EXPECT_EQ(std::set<int32_t>(ordinals.begin(), ordinals.end()).size(), ordinals.size());
    }
};

TEST_F(tblPageTest, CreateWritesItsDefaultsAndStaysOnTheNewRow) {
    const dao::Value lockedDefault =
        AlbumSchema::Field(QStringLiteral("tblPage"), QStringLiteral("Locked")).DefaultValue;
    // IsPortrait defaults to True in the table, so only the False run proves that Create stores
    // its argument. Both runs make a page 2 in album 4, which the table accepts.
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait);
        // Called for its side effect: it selects ByPageInAlbum, so the check after Create can show
        // that the index was left alone.
        tblPageFindByPageInAlbum(4, 1);
        const int32_t id = tblPageCreate(4, 2, portrait);
        EXPECT_EQ(Pages().rs().Index(), QStringLiteral("ByPageInAlbum"));  // Create chooses no index
        bool n = true;
        EXPECT_EQ(tblPageGetID(n), id);
        EXPECT_FALSE(n);
        struct Expected {
            const char* field;
            QVariant value;
            std::function<QVariant(bool&)> get;
        };
        // The int casts make the colour variants hold the same type as the literals they are
        // compared with.
        const Expected expected[] = {
            {"AlbumID", 4, [](bool& n) { return QVariant(tblPageGetAlbumID(n)); }},
            {"Ordinal", 2, [](bool& n) { return QVariant(tblPageGetOrdinal(n)); }},
            {"BgRed", 127, [](bool& n) { return QVariant(int(tblPageGetBgRed(n))); }},
            {"BgGreen", 127, [](bool& n) { return QVariant(int(tblPageGetBgGreen(n))); }},
            {"BgBlue", 255, [](bool& n) { return QVariant(int(tblPageGetBgBlue(n))); }},
            {"BgTransparent", true, [](bool& n) { return QVariant(tblPageGetBgTransparent(n)); }},
            {"IsPortrait", portrait, [](bool& n) { return QVariant(tblPageGetIsPortrait(n)); }},
        };
        for (const Expected& e : expected) {
            SCOPED_TRACE(e.field);
            n = true;
            EXPECT_EQ(e.get(n), e.value);
            EXPECT_FALSE(n);
        }
        // Locked is not assigned: it stands as the table gives it to a new row.
        n = lockedDefault.isNull();
        // With a Null default the get must return False and set the flag; with any other default
        // it must return that value and clear the flag.
        EXPECT_EQ(tblPageGetLocked(n), !lockedDefault.isNull() && lockedDefault.toBool());
        EXPECT_EQ(n, lockedDefault.isNull());

        // A Put right after Create writes the new row.
        tblPagePutLocked(true);
        // Reads the field straight from the recordset, so the check of the put does not depend on
        // the matching get.
        EXPECT_EQ(Pages().rs().Field(QStringLiteral("Locked")), dao::Value(true));
        EXPECT_EQ(db::CurrentID(Pages()), id);
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblPageTest, EveryFieldReadsNullAndStoredZeroApart) {
    for (const FieldCase& f : AllFields()) {
        SCOPED_TRACE(f.member);
        // Only AlbumID is given, so the other fields hold whatever the table puts in a new row.
        // AlbumID itself has to be set to Null afterwards for its own case.
        const int32_t id = db::Create(Pages(), {{"AlbumID", dao::Value(1)}});
        if (QString::fromLatin1(f.member) == QStringLiteral("AlbumID")) SetNull(Pages(), "AlbumID");
        bool n = false;
        const QVariant null = f.get(n);
        // IsPortrait has a default for new rows; every other field is Null here.
        if (QString::fromLatin1(f.member) != QStringLiteral("IsPortrait")) {
            EXPECT_TRUE(n);
            EXPECT_EQ(null, f.zero);
        }
        // The callback makes another page and comes back to this one, so a value read after it
        // comes from the stored row and not from an edit still in progress.
        ExpectZeroAndSampleRoundTrip(f, [&] {
            tblPageCreate(1, 1, true);
            tblPageGoToID(id);
        });
    }
}

TEST_F(tblPageTest, FillArrayListsTheAlbumsPagesFromOrdinalOne) {
    struct Case {
        const char* what;
        std::vector<int32_t> ordinals;  // the album's pages, in the order they are made
        std::vector<size_t> expected;   // which of them the array lists, in its order
    };
    // The listing starts at ordinal 1 and needs a page there: ordinals 2 and 3 alone give an empty
    // array. From there it runs on over gaps, so -1, 1, 99999 lists the last two pages.
    const Case cases[] = {
        {"ordinals 1 2 3", {1, 2, 3}, {0, 1, 2}},
        {"made out of order", {3, 1, 2}, {1, 2, 0}},
        {"a gap is listed as it stands", {1, 2, 5}, {0, 1, 2}},
        {"no page 1", {2, 3}, {}},
        {"no pages", {}, {}},
        {"a page parked at 0", {1, 0, 2}, {0, 2}},
        {"below 1 and a temporary ordinal", {-1, 1, 99999}, {1, 2}},
        {"two pages on one ordinal", {1, 2, 2}, {0, 1, 2}},
    };
    int32_t album = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Steps of 10 keep each album's neighbours apart from the next case: 19, 20, 21, then 29,
        // 30, 31.
        album += 10;
        // Neighbours before and after the album in index order.
        tblPageCreate(album - 1, 1, true);
        std::vector<int32_t> pages;
        for (int32_t ordinal : c.ordinals) pages.push_back(tblPageCreate(album, ordinal, true));
        // Page 2 of the next album is made before its page 1, so ending on page 1 shows that the
        // walk follows the index and not the order of creation.
        tblPageCreate(album + 1, 2, true);
        tblPageCreate(album + 1, 1, true);

        // Seven stale entries show that the fill replaces both the size and the contents of the
        // array it is given.
        std::vector<int32_t> ids = {5, 6, 7, 8, 9, 10, 11};
        const int32_t count = tblPageFillArray(ids, album);
        std::vector<int32_t> expected = {0};
        for (size_t i : c.expected) expected.push_back(pages[i]);
        EXPECT_EQ(ids, expected);
        EXPECT_EQ(count, int32_t(c.expected.size()));
        if (count > 0) {
            // The walk ends on the next album's first page.
            bool n = false;
            EXPECT_EQ(tblPageGetAlbumID(n), album + 1);
            EXPECT_EQ(tblPageGetOrdinal(n), 1);
        }
        // Ordinal moves the cursor, so this loop must come after the checks of where the walk
        // ended.
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(Ordinal(pages[i]), c.ordinals[i]);  // nothing written
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblPageTest, FillArrayOfTheLastAlbumEndsOnTheFirstRowInAlbumOrder) {
    // The first row in album order is not the first by ID.
    tblPageCreate(8, 2, true);
    tblPageCreate(8, 1, true);
    tblPageCreate(3, 2, true);
    // This page has the highest ID but the lowest key, album 3 ordinal 1, so it can be told apart
    // from the first row by ID.
    const int32_t first = tblPageCreate(3, 1, true);
    std::vector<int32_t> ids;
    EXPECT_EQ(tblPageFillArray(ids, 8), 2);
    // When no row follows the album, the cursor goes round to the first row in index order. A get
    // after the fill then reads a page of another album instead of finding no current row.
    EXPECT_EQ(db::CurrentID(Pages()), first);
    EXPECT_EQ(Pages().rs().Index(), QStringLiteral("ByPageInAlbum"));
}

TEST_F(tblPageTest, MovesThroughOrdinalZeroAndTemporaryOrdinalsKeepOrdinalsDistinct) {
    // The steps of a case build on one another: each writes one ordinal, and the page number is a
    // position in the case's start list.
    struct Step {
        size_t page;
        int32_t ordinal;
        std::vector<size_t> expected;  // the array after the step
    };
    struct Case {
        const char* what;
        std::vector<int32_t> start;
        std::vector<Step> steps;
    };
    // In the first case the ordinals after the fourth step are 2, 3, 4, 0. With no page at 1 the
    // array is empty, until the last step puts the parked page there and all four are listed.
    const Case cases[] = {
        // The last page to the front: parked at 0, the others move up from the back, then the front.
        {"page 4 to the front",
         {1, 2, 3, 4},
         {{3, 0, {0, 1, 2}}, {2, 4, {0, 1, 2}}, {1, 3, {0, 1, 2}}, {0, 2, {}}, {3, 1, {3, 0, 1, 2}}}},
        // The first page to the back: parked at 0, the others move down from the front.
        {"page 1 to the back", {1, 2, 3}, {{0, 0, {}}, {1, 1, {1, 2}}, {2, 2, {1, 2}}, {0, 3, {1, 2, 0}}}},
        // Two copied pages come in behind page 2 through temporary ordinals counting down from 99999.
        {"copies in through temporary ordinals",
         {1, 2, 3, 99999, 99998},
         {{2, 5, {0, 1, 2, 4, 3}}, {3, 3, {0, 1, 3, 2, 4}}, {4, 4, {0, 1, 3, 4, 2}}}},
    };
    int32_t album = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++album;
        std::vector<int32_t> pages;
        for (int32_t ordinal : c.start) pages.push_back(tblPageCreate(album, ordinal, true));
        int stepNumber = 0;
        for (const Step& s : c.steps) {
            SCOPED_TRACE(++stepNumber);
            // The distinctness check and the fill of the previous step moved the cursor, so the
            // page must be found again before its put.
            tblPageGoToID(pages[s.page]);
            tblPagePutOrdinal(s.ordinal);
            ExpectDistinctOrdinals(pages);
            std::vector<int32_t> ids;
            const int32_t count = tblPageFillArray(ids, album);
            std::vector<int32_t> expected = {0};
            for (size_t i : s.expected) expected.push_back(pages[i]);
            EXPECT_EQ(ids, expected);
            EXPECT_EQ(count, int32_t(s.expected.size()));
        }
    }
}

TEST_F(tblPageTest, FindByIDAndByPageInAlbum) {
    const int32_t a1 = tblPageCreate(4, 1, true);
    const int32_t a2 = tblPageCreate(4, 2, true);
    const int32_t b1 = tblPageCreate(6, 1, false);
    struct Case {
        int32_t album, ordinal;
        int32_t expected;  // 0: not found
    };
    // The misses lie beside existing keys: past the last page of album 4, in an album between 4
    // and 6, and just below page 1 of album 6. A find that settled for the next key would wrongly
    // succeed on the last two.
    for (const Case& c : {Case{4, 2, a2}, Case{6, 1, b1}, Case{4, 3, 0}, Case{5, 1, 0}, Case{6, 0, 0}}) {
        SCOPED_TRACE(c.album * 100 + c.ordinal);
        EXPECT_EQ(tblPageFindByPageInAlbum(c.album, c.ordinal), c.expected != 0);
        // The index is selected on a miss as well as on a hit.
        EXPECT_EQ(Pages().rs().Index(), QStringLiteral("ByPageInAlbum"));
        bool n = true;
        if (c.expected)
            EXPECT_EQ(tblPageGetID(n), c.expected);
        else
            EXPECT_FALSE(Pages().rs().HasCurrentRow());
    }
    // The utilities renumber the page they found by ID.
    EXPECT_TRUE(tblPageFindByID(a1));
    EXPECT_EQ(Pages().rs().Index(), QStringLiteral("ByID"));
    // Album 4 had no page 3 in the cases above, so the next find succeeds only if the put changed
    // the indexed key.
    tblPagePutOrdinal(3);
    EXPECT_TRUE(tblPageFindByPageInAlbum(4, 3));
    bool n = true;
    EXPECT_EQ(tblPageGetID(n), a1);
    EXPECT_FALSE(tblPageFindByID(17));
    EXPECT_FALSE(Pages().rs().HasCurrentRow());
    EXPECT_EQ(modCallStack::Depth(), 0);
    // A miss is an ordinary result: it writes no log file.
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblPageTest, UpgradeAddsIsPortraitToAnOlderTable) {
    // The cursor is released from the fixture's database before it is opened on the older ones.
    tblPageFinit();
    const QString table = QStringLiteral("tblPage"), field = QStringLiteral("IsPortrait");

    // Without rows the fill changes nothing and reports nothing.
    auto empty = OlderDatabase(QStringLiteral("Empty.mdb"), table, field);
    tblPageAddFieldIsPortrait(*empty);
    tblPageInit(*empty);
    tblPageIsPortraitInit();
    EXPECT_EQ(Pages().rs().RecordCount(), 0);
    tblPageFinit();
    empty->Close();

    std::vector<RowValues> rows;
    // Ordinal 2 is added first, so ID 1 is page 2 and ID 2 is page 1. Order by ID and order by
    // page therefore differ, which the cursor checks below rely on.
    for (int ordinal : {2, 1})
        rows.push_back({{QStringLiteral("AlbumID"), 1}, {QStringLiteral("Ordinal"), ordinal}});
    auto old = OlderDatabase(QStringLiteral("Old.mdb"), table, field, rows);
    tblPageAddFieldIsPortrait(*old);
    // The default of True applies to rows added later; rows already in the table are left Null and
    // need the separate fill.
    ExpectAppendedField(*old, table, field, dao::FieldType::Boolean, dao::Value(true));

    tblPageInit(*old);
    tblPageGoToID(2);
    bool n = false;
    tblPageGetIsPortrait(n);
    EXPECT_TRUE(n);  // old rows hold Null until the fill
    // Puts the cursor on ID 2 under ByPageInAlbum. Ending on ID 1 under ByID is then the work of
    // the fill and not where the cursor already stood.
    tblPageFindByPageInAlbum(1, 1);
    tblPageIsPortraitInit();
    EXPECT_EQ(db::CurrentID(Pages()), 1);
    EXPECT_EQ(Pages().rs().Index(), QStringLiteral("ByID"));
    for (int32_t id : {1, 2}) {
        tblPageGoToID(id);
        n = true;
        EXPECT_TRUE(tblPageGetIsPortrait(n));
        EXPECT_FALSE(n);
    }
    tblPageFinit();
    old->Close();
    EXPECT_EQ(modCallStack::Depth(), 0);
}

}  // namespace
