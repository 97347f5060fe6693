// tblCaptionStyle: the style list of the format dialogs, the lookup by name, a new style with
// its default format, and deleting a style.

#include <map>

#include "db/tblCaptionTestSupport.h"

using namespace tblCaptionStyle;

namespace {

// A list that places each entry by its own sorting, as the dialogs' sorted list boxes do: here
// in reverse name order, so an entry's position differs from the order in which it was added.
class ReverseSortedList : public ui::ListSink {
public:
    std::vector<std::pair<QString, int32_t>> Items;
    void Clear() override { Items.clear(); }
    int AddItem(const QString& text) override {
        auto at = std::find_if(Items.begin(), Items.end(), [&](const auto& e) { return e.first < text; });
        const auto entry = Items.insert(at, std::pair<QString, int32_t>(text, 0));
        return int(entry - Items.begin());
    }
    void SetItemData(int index, int32_t data) override { Items.at(size_t(index)).second = data; }
};

class tblCaptionStyleTest : public CaptionDbTest {
protected:
    void SetUp() override {
        CaptionDbTest::SetUp();
        SetUnitTwips(1440.0);
    }
    // Removes the styles the database comes with.
    void EmptyTable() {
        ui::VectorListSink list;
        tblCaptionStyleFillList(list);
        for (const auto& [name, id] : list.Items) tblCaptionStyleDeleteByID(id);
        ASSERT_EQ(RowCount("tblCaptionStyle"), 0);
    }
};

TEST_F(tblCaptionStyleTest, FillListOnAnEmptyTableLeavesTheListEmpty) {
    EmptyTable();
    ui::VectorListSink list;
    list.Items = {{QStringLiteral("stale"), 9}};
    tblCaptionStyleGoToID(-1);  // no row to stand on
    tblCaptionStyleFillList(list);
    EXPECT_TRUE(list.Items.empty());
    // The index is chosen; the cursor stays where it stood, on no row, and nothing is reported.
    EXPECT_EQ(CursorOf("tblCaptionStyle").rs().Index(), QStringLiteral("ByName"));
    EXPECT_FALSE(HasCurrentRow("tblCaptionStyle"));
    EXPECT_EQ(modCallStack::Depth(), 0);
    EXPECT_FALSE(QFile::exists(LogPath()));
}

TEST_F(tblCaptionStyleTest, FillListListsEveryStyleByNameWithItsID) {
    EmptyTable();
    std::map<QString, int32_t> ids;
    for (const char* name : {"Title", "Body", "Accent"})
        ids[QString::fromLatin1(name)] = tblCaptionStyleCreate(QString::fromLatin1(name));
    tblCaptionStylePutInUse(true);  // no filter: every row is listed

    ui::VectorListSink inOrder;
    tblCaptionStyleFillList(inOrder);
    const std::vector<std::pair<QString, int32_t>> expected{
        {QStringLiteral("Accent"), ids[QStringLiteral("Accent")]},
        {QStringLiteral("Body"), ids[QStringLiteral("Body")]},
        {QStringLiteral("Title"), ids[QStringLiteral("Title")]}};
    EXPECT_EQ(inOrder.Items, expected);

    // The cursor ends on the first style by name, with "ByName" chosen.
    bool isNull = true;
    EXPECT_EQ(tblCaptionStyleGetName(isNull), QStringLiteral("Accent"));
    EXPECT_EQ(CursorOf("tblCaptionStyle").rs().Index(), QStringLiteral("ByName"));

    ReverseSortedList sorted;
    tblCaptionStyleFillList(sorted);
    ASSERT_EQ(sorted.Items.size(), 3u);
    EXPECT_EQ(sorted.Items.front().first, QStringLiteral("Title"));
    for (const auto& [name, id] : sorted.Items) EXPECT_EQ(id, ids[name]) << name.toStdString();
}

TEST_F(tblCaptionStyleTest, TheShippedStyleOneIsThere) {
    tblCaptionStyleGoToID(1);
    bool isNull = true;
    EXPECT_FALSE(tblCaptionStyleGetName(isNull).isEmpty());
    EXPECT_FALSE(isNull);
}

TEST_F(tblCaptionStyleTest, FindByNameThenGetIDOrCreate) {
    const int32_t id = tblCaptionStyleCreate(QStringLiteral("Holiday"));
    tblCaptionStyleGoToID(1);

    EXPECT_TRUE(tblCaptionStyleFindByName(QStringLiteral("Holiday")));
    bool isNull = true;
    EXPECT_EQ(tblCaptionStyleGetID(isNull), id);
    EXPECT_EQ(CursorOf("tblCaptionStyle").rs().Index(), QStringLiteral("ByName"));

    // The index calls names equal without regard to case: the dialog reuses that style.
    EXPECT_TRUE(tblCaptionStyleFindByName(QStringLiteral("HOLIDAY")));
    EXPECT_EQ(tblCaptionStyleGetID(isNull), id);

    EXPECT_FALSE(tblCaptionStyleFindByName(QStringLiteral("Holidays")));
    EXPECT_FALSE(HasCurrentRow("tblCaptionStyle"));
    EXPECT_EQ(modCallStack::Depth(), 0);
    const int32_t fresh = tblCaptionStyleCreate(QStringLiteral("Holidays"));
    EXPECT_NE(fresh, id);
    EXPECT_EQ(tblCaptionStyleGetID(isNull), fresh);
}

TEST_F(tblCaptionStyleTest, CreateLeavesInUseAndAlignmentToTheirColumns) {
    tblCaptionStyleCreate(QStringLiteral("New"));
    bool isNull = false;
    EXPECT_EQ(tblCaptionStyleGetName(isNull), QStringLiteral("New"));
    EXPECT_FALSE(isNull);
    EXPECT_FALSE(tblCaptionStyleGetInUse(isNull));
    EXPECT_TRUE(isNull);
    EXPECT_EQ(tblCaptionStyleGetAlignment(isNull), 0);
    EXPECT_TRUE(isNull);

    tblCaptionStylePutInUse(false);
    EXPECT_FALSE(tblCaptionStyleGetInUse(isNull));
    EXPECT_FALSE(isNull);
}

TEST_F(tblCaptionStyleTest, GetNameOfANullName) {
    tblCaptionStyleCreate(QStringLiteral("Soon nameless"));
    StoreRaw("tblCaptionStyle", "Name", dao::Value());
    bool isNull = false;
    EXPECT_EQ(tblCaptionStyleGetName(isNull), QString());
    EXPECT_TRUE(isNull);
}

}  // namespace
