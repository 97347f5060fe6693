// The page element table against a real database made from the master, and against a copy of
// the table whose "ByPageID" index is unique: there any moment at which two elements of a page
// share a z-order fails the write, so the stacking moves and the take-back are checked at every
// write, not only at their end.

#include <QTemporaryDir>
#include <functional>
#include <limits>
#include <vector>

#include "DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/tblPageElement.h"

using namespace tblPageElement;

namespace {

db::Cursor& Elements() { return db::CursorOf(QStringLiteral("tblPageElement")); }

// A z-order that is stored as Null.
constexpr int32_t kNull = std::numeric_limits<int32_t>::min();

int32_t Element(int32_t page, int32_t zOrder) {
    if (zOrder != kNull) return tblPageElementCreate(page, zOrder, 1);
    return db::Create(Elements(), {{"PageID", dao::Value(int(page))}, {"ElType", dao::Value(1)}});
}

int32_t ZOrder(int32_t id) {
    tblPageElementGoToID(id);
    bool n = false;
    const int32_t z = tblPageElementGetZOrder(n);
    return n ? kNull : z;
}

std::vector<int32_t> ZOrders(const std::vector<int32_t>& elements) {
    std::vector<int32_t> z;
    for (int32_t id : elements) z.push_back(ZOrder(id));
    return z;
}

std::vector<int32_t> Array(const std::vector<int32_t>& elements, const std::vector<size_t>& which) {
    std::vector<int32_t> ids = {0};
    for (size_t i : which) ids.push_back(elements[i]);
    return ids;
}

class tblPageElementTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblPageElementInit(*database);
    }

    // Moves the module's cursor to a new database holding only the element table, with its
    // "ByPageID" index unique. The fixture's database stays open beside it.
    std::unique_ptr<dao::Database> UseStrictDatabase() {
        dao::TableDef def = AlbumSchema::Table(QStringLiteral("tblPageElement"));
        bool found = false;
        for (dao::IndexDef& index : def.Indexes)
            if (index.Name == QStringLiteral("ByPageID")) index.Unique = found = true;
        EXPECT_TRUE(found);
        auto strict =
            dao::Database::Create(strictDir_.path() + QStringLiteral("/Strict.mdb"), dao::DatabaseKey());
        strict->CreateTable(def);
        tblPageElementInit(*strict);
        return strict;
    }

private:
    QTemporaryDir strictDir_;
};

// The page's elements, made in this order with these z-orders; which of them the array lists,
// in its order; the z-orders they hold afterwards. Distinct: no two elements share a number
// (Null aside), so the case also runs where the index is unique.
struct FillCase {
    const char* what;
    std::vector<int32_t> zOrders;
    std::vector<size_t> expected;
    std::vector<int32_t> after;
    bool distinct;
};

const FillCase kFillCases[] = {
    {"z-orders 1 2 3: nothing written", {1, 2, 3}, {0, 1, 2}, {1, 2, 3}, true},
    {"made out of order", {2, 3, 1}, {2, 0, 1}, {2, 3, 1}, true},
    {"one parked at 0 is taken back on top", {1, 2, 3, 0}, {0, 1, 2, 3}, {1, 2, 3, 4}, true},
    {"a gap is listed as it stands", {1, 3}, {0, 1}, {1, 3}, true},
    {"no z-order 1: nothing listed, nothing taken back", {2, 0}, {}, {2, 0}, true},
    {"no elements", {}, {}, {}, true},
    {"two parked: only the first is taken back", {1, 0, 0}, {0, 1}, {1, 2, 0}, false},
    {"temporary z-orders and Null are left out", {-2, 1, kNull, 2, -1}, {1, 3}, {-2, 1, kNull, 2, -1}, true},
    {"taken back above a gap whose top place is free", {1, 2, 5, 0}, {0, 1, 2, 3}, {1, 2, 5, 4}, true},
    // The top place is held by an element above a gap: the gap closes first.
    {"taken back where the top place is held", {1, 3, 0}, {0, 1, 2}, {1, 2, 3}, true},
    {"taken back where the top place is held, two gaps", {1, 3, 4, 0}, {0, 1, 2, 3}, {1, 2, 3, 4}, true},
    {"taken back beside leftover temporaries", {-1, 1, 3, 0, kNull}, {1, 2, 3}, {-1, 1, 2, 3, kNull}, true},
    {"older data sharing a z-order, top place held",
     {1, 1, 4, 5, 0},
     {0, 1, 2, 3, 4},
     {1, 2, 3, 4, 5},
     false},
    {"older data sharing a z-order, top place free", {1, 1, 0}, {0, 1, 2}, {1, 1, 3}, false},
};

void RunFillCase(const FillCase& c, int32_t page) {
    SCOPED_TRACE(c.what);
    // Neighbour pages before and after in index order.
    tblPageElementCreate(page - 1, 1, 1);
    std::vector<int32_t> elements;
    for (int32_t z : c.zOrders) elements.push_back(Element(page, z));
    tblPageElementCreate(page + 1, 2, 2);
    tblPageElementCreate(page + 1, 1, 2);

    std::vector<int32_t> ids = {4, 5, 6, 7, 8, 9, 10, 11};
    const int32_t count = tblPageElementFillArray(ids, page);
    EXPECT_EQ(count, int32_t(c.expected.size()));
    EXPECT_EQ(ids, Array(elements, c.expected));
    // Standing on the element taken back, where there is one.
    if (!c.expected.empty() && c.zOrders[c.expected.back()] == 0) {
        EXPECT_EQ(db::CurrentID(Elements()), elements[c.expected.back()]);
    }
    EXPECT_EQ(ZOrders(elements), c.after);
}

TEST_F(tblPageElementTest, FillArrayListsBottomFirstAndTakesBackAParkedElement) {
    int32_t page = 100;
    for (const FillCase& c : kFillCases) RunFillCase(c, page += 10);
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(tblPageElementTest, FillArrayNeverGivesTwoElementsOneZOrderEvenForAMoment) {
    tblPageElementFinit();
    auto strict = UseStrictDatabase();
    int32_t page = 100;
    for (const FillCase& c : kFillCases)
        if (c.distinct) RunFillCase(c, page += 10);

    // The unique index does refuse a shared z-order, so the runs above checked every write.
    Element(7, 1);
    ExpectReported([] { tblPageElementCreate(7, 1, 1); }, {}, {}, {},
                   QStringLiteral("tblPageElement.tblPageElementCreate"));
    tblPageElementFinit();
    strict->Close();
}

TEST_F(tblPageElementTest, FillArrayOfTheLastPageLeavesNoCurrentRow) {
    Element(3, 1);
    const int32_t top = Element(8, 2);
    Element(8, 1);
    std::vector<int32_t> ids;
    EXPECT_EQ(tblPageElementFillArray(ids, 8), 2);
    EXPECT_EQ(ids.back(), top);
    EXPECT_FALSE(Elements().rs().HasCurrentRow());
    EXPECT_EQ(Elements().rs().Index(), QStringLiteral("ByPageID"));
}

// A move is a run of single writes; an interrupted move is one that stopped after any of them.
// Each case runs once for every stopping point, on fresh rows, then fills the page's array.
TEST_F(tblPageElementTest, MovesThroughZeroAndTemporaryZOrdersAndTheirInterruptions) {
    struct Write {
        size_t element;
        bool page;  // the element's page (a page index, or -1 for no page) instead of its z-order
        int32_t value;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<int32_t, int32_t>> start;  // page index, z-order
        std::vector<Write> writes;
        int32_t fillPage;
        std::vector<std::vector<size_t>> expected;  // the array after stopping at each write
    };
    const Case cases[] = {
        {"element 2 of 4 to the top",
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}},
         {{1, false, 0}, {2, false, 2}, {3, false, 3}, {1, false, 4}},
         0,
         {{0, 2, 3, 1}, {0, 2, 3, 1}, {0, 2, 3, 1}, {0, 2, 3, 1}}},
        {"element 3 of 4 to the bottom",
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}},
         {{2, false, 0}, {1, false, 3}, {0, false, 2}, {2, false, 1}},
         0,
         {{0, 1, 3, 2}, {0, 1, 3, 2}, {}, {2, 0, 1, 3}}},
        {"the page restacked in reverse through temporary z-orders",
         {{0, 1}, {0, 2}, {0, 3}},
         {{0, false, -1}, {1, false, -2}, {2, false, -3}, {2, false, 1}, {1, false, 2}, {0, false, 3}},
         0,
         {{}, {}, {}, {2}, {2, 1}, {2, 1, 0}}},
        {"element to another page",
         {{0, 1}, {0, 2}, {0, 3}, {1, 1}},
         {{1, false, 0}, {1, true, -1}, {2, false, 2}, {1, true, 1}, {1, false, 2}},
         1,
         {{3}, {3}, {3}, {3, 1}, {3, 1}}},
    };
    tblPageElementFinit();
    auto strict = UseStrictDatabase();
    int32_t base = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t stop = 1; stop <= c.writes.size(); ++stop) {
            SCOPED_TRACE(stop);
            base += 10;
            auto pageID = [&](int32_t index) { return index < 0 ? index : base + index; };
            std::vector<int32_t> elements;
            for (const auto& [page, z] : c.start) elements.push_back(Element(pageID(page), z));
            for (size_t w = 0; w < stop; ++w) {
                const Write& write = c.writes[w];
                tblPageElementGoToID(elements[write.element]);
                if (write.page)
                    tblPageElementPutPageID(pageID(write.value));
                else
                    tblPageElementPutZOrder(write.value);
            }
            std::vector<int32_t> ids;
            tblPageElementFillArray(ids, pageID(c.fillPage));
            EXPECT_EQ(ids, Array(elements, c.expected[stop - 1]));
            // What the fill took back holds the z-orders of the places: a second fill writes nothing.
            const std::vector<int32_t> before = ZOrders(elements);
            std::vector<int32_t> again;
            tblPageElementFillArray(again, pageID(c.fillPage));
            EXPECT_EQ(again, ids);
            EXPECT_EQ(ZOrders(elements), before);
            // The next run detaches an element of its own to the same page -1.
            for (int32_t id : elements) tblPageElementDeleteByID(id);
        }
    }
    tblPageElementFinit();
    strict->Close();
}

TEST_F(tblPageElementTest, CreateStoresItsValuesAndStaysOnTheNewRow) {
    const int32_t first = tblPageElementCreate(5, 1, 1);
    std::vector<int32_t> ids;
    ASSERT_EQ(tblPageElementFillArray(ids, 5), 1);
    const int32_t id = tblPageElementCreate(5, 2, 2);
    EXPECT_NE(id, first);
    EXPECT_EQ(db::CurrentID(Elements()), id);
    EXPECT_EQ(Elements().rs().Index(), QStringLiteral("ByPageID"));  // Create chooses no index
    bool n = true;
    EXPECT_EQ(tblPageElementGetPageID(n), 5);
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblPageElementGetZOrder(n), 2);
    EXPECT_FALSE(n);
    n = true;
    EXPECT_EQ(tblPageElementGetElType(n), 2);
    EXPECT_FALSE(n);

    // A duplicated background element gets its mark right after Create, on the new row.
    tblPageElementPutElType(102);
    tblPageElementGoToID(first);
    EXPECT_EQ(tblPageElementGetElType(n), 1);
    tblPageElementGoToID(id);
    EXPECT_EQ(tblPageElementGetElType(n), 102);  // read back with the mark, as stored
}

TEST_F(tblPageElementTest, EveryFieldReadsNullAndStoredZeroApart) {
    struct Case {
        const char* field;
        int32_t (*get)(bool&);
        void (*put)(int32_t);
    };
    const Case cases[] = {{"PageID", tblPageElementGetPageID, tblPageElementPutPageID},
                          {"ZOrder", tblPageElementGetZOrder, tblPageElementPutZOrder},
                          {"ElType", tblPageElementGetElType, tblPageElementPutElType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const int32_t id = tblPageElementCreate(9, 9, 9);
        Elements().rs().Edit();
        Elements().rs().SetField(QString::fromLatin1(c.field), QVariant());
        Elements().rs().Update();
        bool n = false;
        EXPECT_EQ(c.get(n), 0);
        EXPECT_TRUE(n);
        c.put(0);
        n = true;
        EXPECT_EQ(c.get(n), 0);
        EXPECT_FALSE(n);
        c.put(-70001);  // a Long that no 16-bit field keeps
        tblPageElementCreate(1, 1, 1);
        tblPageElementGoToID(id);
        EXPECT_EQ(c.get(n), -70001);
        EXPECT_FALSE(n);
    }
}

TEST_F(tblPageElementTest, FindByIDHitsAndMisses) {
    const int32_t keep = tblPageElementCreate(4, 1, 1);
    const int32_t gone = tblPageElementCreate(4, 2, 2);
    tblPageElementDeleteByID(gone);

    EXPECT_TRUE(tblPageElementFindByID(keep));
    EXPECT_EQ(db::CurrentID(Elements()), keep);
    EXPECT_EQ(Elements().rs().Index(), QStringLiteral("ByID"));

    // A deleted element and one that never was are misses, never reported.
    for (int32_t id : {gone, 17}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(tblPageElementFindByID(id));
        EXPECT_FALSE(Elements().rs().HasCurrentRow());
    }
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

}  // namespace
