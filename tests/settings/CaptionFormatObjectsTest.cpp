// clsCaptionStyleFixed and clsCaptionStyle: loading a row with its repairs, the write-through
// setters, and a style saved from a format and listed by name.

#include "settings/SettingsFixture.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/clsCaptionStyle.h"
#include "src/settings/clsCaptionStyleFixed.h"

namespace {

using namespace tblCaptionStyleFixed;
using namespace tblCaptionStyle;

// The order matters: the Null-row tests compare the recorder's list of written fields with this
// sequence, so it must stay the order in which Load repairs the columns. ID is left out because
// rows are found by it, and InUse because only the style table is tested for it.
const char* const FormatColumns[] = {"Name",     "Alignment", "BgTransparent", "BgRed",  "BgGreen",
                                     "BgBlue",   "FgRed",     "FgGreen",       "FgBlue", "FontName",
                                     "FontSize", "FontBold",  "FontItalic",    "Margin"};

// Both helpers end by clearing the recorder, so a test sees only the writes made by the object it
// loads or changes, not those that set the row up.
class CaptionFormatObjectsTest : public SettingsDbTest {
protected:
    // A new fixed format row with every field but ID Null.
    int32_t NullFixedRow() {
        // StoreRaw is given no row, so the loop below relies on the create call leaving the
        // table's cursor on the new row.
        const int32_t id = tblCaptionStyleFixedCreate(QStringLiteral("Album000042DefaultFormat"));
        for (const char* column : FormatColumns) StoreRaw("tblCaptionStyleFixed", column, dao::Value());
        recorder.Clear();
        return id;
    }
    // A new style row (made as the save-format dialog makes one) with the ID asked for.
    int32_t StyleRowWithID(int32_t wanted) {
        // The unit must be set while rows are made, since a new style's margin comes from it: 1440
        // twips give 144. It is taken away again afterwards, so a test that needs a unit during
        // Load sets its own.
        SetUnitTwips(1440.0);
        int32_t id = 0;
        // Rows are added until the wanted ID turns up. The name carries the current row count,
        // which keeps it distinct: with the one style row present at the start, wanted 2 makes
        // "Style 1", and wanted 7 makes "Style 1" to "Style 6". The check after the loop catches
        // an ID that was jumped over.
        while (id < wanted)
            id = tblCaptionStyleCreate(QStringLiteral("Style %1").arg(RowCount("tblCaptionStyle")));
        EXPECT_EQ(id, wanted);
        SetUnitTwips(std::nullopt);
        recorder.Clear();
        return id;
    }
};

// Gives a value sure to differ from the one held, so that a setter must see a change. The step of
// 0.25 is exact in binary for ordinary sizes, which lets the stored double be compared with plain
// equality. The last branch casts back because adding 1 to an int16_t yields an int.
template <class T>
T Other(const T& v) {
    if constexpr (std::is_same_v<T, bool>)
        return !v;
    else if constexpr (std::is_same_v<T, QString>)
        return v + QStringLiteral(" Bold");
    else if constexpr (std::is_same_v<T, double>)
        return v + 0.25;
    else
        return T(v + 1);
}

// Each Null must be replaced in the object and also written back to the row. The recorder's list
// proves both that no column was missed and that none was written twice.
TEST_F(CaptionFormatObjectsTest, AFixedRowOfNullsLoadsTheRepairsAndWritesAllFourteen) {
    const int32_t id = NullFixedRow();
    clsCaptionStyleFixed f;
    f.Load(id);
    EXPECT_EQ(f.ID(), id);
    EXPECT_EQ(f.Name(), QStringLiteral("Caption Style %1 Name Missing").arg(id));
    EXPECT_EQ(f.Alignment(), 1);
    EXPECT_FALSE(f.BgTransparent());
    EXPECT_EQ(f.BgRed(), 0);
    EXPECT_EQ(f.BgGreen(), 0);
    EXPECT_EQ(f.BgBlue(), 0);
    EXPECT_EQ(f.FgRed(), 255);
    EXPECT_EQ(f.FgGreen(), 255);
    EXPECT_EQ(f.FgBlue(), 255);
    EXPECT_EQ(f.FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(f.FontSize(), 12.0);
    EXPECT_FALSE(f.FontBold());
    EXPECT_FALSE(f.FontItalic());
    EXPECT_EQ(f.Margin(), 0.0);
    QStringList all;
    for (const char* column : FormatColumns) all << QString::fromLatin1(column);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyleFixed")), all);
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "Name"), dao::Value(f.Name()));
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "FgBlue"), dao::Value(255));
    // A depth of zero shows that every procedure entered on the call stack during the load was
    // also left.
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(CaptionFormatObjectsTest, AnAlignmentOutsideOneToThreeBecomesLeft) {
    struct Case {
        dao::Value stored;
        int32_t loaded;
        int writes;
    };
    // Each row gives the stored value, the value loaded and the number of repairing writes. Null,
    // 0, 4 and -1 load as 1 with one write; 1, 2 and 3 are kept and cause none.
    const Case cases[] = {
        {dao::Value(), 1, 1}, {0, 1, 1}, {4, 1, 1}, {-1, 1, 1}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    const int32_t fixedID = tblCaptionStyleFixedCreate(QStringLiteral("Album000003DefaultFormat"));
    const int32_t styleID = StyleRowWithID(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        tblCaptionStyleFixedGoToID(fixedID);
        StoreRaw("tblCaptionStyleFixed", "Alignment", c.stored);
        tblCaptionStyleGoToID(styleID);
        StoreRaw("tblCaptionStyle", "Alignment", c.stored);
        // A style row just made still lacks InUse, and Load would repair that too. Storing it here
        // leaves Alignment as the only possible write, so the style's whole field list can be
        // compared below.
        StoreRaw("tblCaptionStyle", "InUse", false);
        recorder.Clear();
        clsCaptionStyleFixed f;
        f.Load(fixedID);
        clsCaptionStyle s;
        s.Load(styleID);
        EXPECT_EQ(f.Alignment(), c.loaded);
        EXPECT_EQ(s.Alignment(), c.loaded);
        // Only Alignment is counted for the fixed row, so a repair of some other column there
        // would not disturb this check.
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyleFixed")).count(QStringLiteral("Alignment")),
                  c.writes);
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyle")),
                  c.writes ? QStringList{"Alignment"} : QStringList{});
        EXPECT_EQ(ReadRaw("tblCaptionStyle", "Alignment"), dao::Value(c.loaded));
    }
}

TEST_F(CaptionFormatObjectsTest, FixedSettersWriteTheirOwnRowOnlyOnAChange) {
    clsCaptionStyleFixed a, b;
    a.Load(1);
    b.Load(tblCaptionStyleFixedCreate(QStringLiteral("Album000005DefaultFormat")));
    int cases = 0;
    // b's load left the cursor on b's row: every write of a must go back to a's.
#define TY_FIXED_CASE(Context, Property, Type)                                                      \
    {                                                                                               \
        SCOPED_TRACE(#Property);                                                                    \
        ++cases;                                                                                    \
        tblCaptionStyleFixedGoToID(b.ID());                                                         \
        recorder.Clear();                                                                           \
        a.Let##Property(a.Property());                                                              \
        EXPECT_TRUE(recorder.All().isEmpty());                                                      \
        const Type after = Other<Type>(a.Property());                                               \
        a.Let##Property(after);                                                                     \
        EXPECT_EQ(a.Property(), after);                                                             \
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyleFixed")), QStringList{#Property}); \
        EXPECT_EQ(CurrentID(CursorOf("tblCaptionStyleFixed")), 1);                                  \
        EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", #Property), db::ToValue<Type>(after));            \
    }
    // Name and Alignment are listed by hand, and CAPTION_FORMAT_LOOK expands the same case for the
    // other columns. The count of 14 afterwards fails if a column is dropped from or added to that
    // list. Each case first sets the value already held, expecting no write, then a different one,
    // expecting a single write to row 1.
    TY_FIXED_CASE(_, Name, QString)
    TY_FIXED_CASE(_, Alignment, int16_t)
    CAPTION_FORMAT_LOOK(TY_FIXED_CASE, _)
#undef TY_FIXED_CASE
    EXPECT_EQ(cases, 14);

    // Case counts in text; sizes and margins are stored as given.
    recorder.Clear();
    // Three calls may cause just one FontName write: the row already holds "Arial", "arial"
    // differs in case and is written, and the repeat changes nothing.
    b.LetFontName(QStringLiteral("Arial"));
    b.LetFontName(QStringLiteral("arial"));
    b.LetFontName(QStringLiteral("arial"));
    // The fixed format has no bounds on these two, unlike clsCaptionStyle, which limits the size
    // to 72.
    b.LetFontSize(200.0);
    b.LetMargin(-5.0);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyleFixed")),
              QStringList({"FontName", "FontSize", "Margin"}));
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "FontSize"), dao::Value(200.0));
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "Margin"), dao::Value(-5.0));
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(CaptionFormatObjectsTest, AnAlignmentBeyondTheIntegerColumnIsReported) {
    clsCaptionStyleFixed f;
    f.Load(1);
    // 40000 is above 32767, the largest value of a 16-bit integer column, so the setter must
    // report an overflow under its own name.
    ExpectReported([&] { f.LetAlignment(40000); }, ErrNo::Overflow, QStringLiteral("Overflow"), QString(),
                   QStringLiteral("clsCaptionStyleFixed.Let Alignment"));
}

TEST_F(CaptionFormatObjectsTest, AStyleRowJustMadeGetsItsAlignmentAndInUse) {
    const int32_t id = StyleRowWithID(2);
    clsCaptionStyle s;
    s.Load(id);
    EXPECT_EQ(s.Alignment(), 1);
    EXPECT_FALSE(s.InUse());
    // No unit is set during this load, so the 144 is what creation stored: a tenth of 1440.
    EXPECT_EQ(s.Margin(), 144.0);
    // These two are the only columns that creation leaves for Load to fill in, in this order.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyle")), QStringList({"Alignment", "InUse"}));
    EXPECT_EQ(ReadRaw("tblCaptionStyle", "InUse"), dao::Value(false));
}

TEST_F(CaptionFormatObjectsTest, AStyleWithoutANameIsNamedAfterItsID) {
    const int32_t id = StyleRowWithID(7);
    for (const char* column : FormatColumns) StoreRaw("tblCaptionStyle", column, dao::Value());
    StoreRaw("tblCaptionStyle", "InUse", dao::Value());
    recorder.Clear();
    clsCaptionStyle s;
    s.Load(id);
    EXPECT_EQ(s.Name(), QStringLiteral("Caption Style 7 Name Missing"));
    EXPECT_EQ(ReadRaw("tblCaptionStyle", "Name"), dao::Value(QStringLiteral("Caption Style 7 Name Missing")));
    EXPECT_EQ(s.Alignment(), 1);
    EXPECT_FALSE(s.BgTransparent());
    EXPECT_EQ(s.BgRed() + s.BgGreen() + s.BgBlue(), 0);
    EXPECT_EQ(s.FgRed(), 255);
    EXPECT_EQ(s.FgGreen(), 255);
    EXPECT_EQ(s.FgBlue(), 255);
    EXPECT_EQ(s.FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(s.FontSize(), 12.0);
    // A Null margin becomes 0, not a tenth of the unit; that replacement is for small margins such
    // as 0.5, tested below.
    EXPECT_EQ(s.Margin(), 0.0);
    EXPECT_EQ(
        recorder.Fields(QStringLiteral("tblCaptionStyle")),
        QStringList({"Name", "Alignment", "BgTransparent", "BgRed", "BgGreen", "BgBlue", "FgRed", "FgGreen",
                     "FgBlue", "FontName", "FontSize", "FontBold", "FontItalic", "Margin", "InUse"}));
}

TEST_F(CaptionFormatObjectsTest, AStyleKeepsItsSizeAndMarginWithinBounds) {
    struct Case {
        double storedSize, storedMargin;
        std::optional<double> unitTwips;
        double size, margin;
        QStringList writes;
    };
    // A size above 72 is cut to 72. A margin of 0.5 becomes a tenth of the unit, 1440 / 10 = 144
    // or 567 / 10 = 56.7, while exactly 0 and exactly 1 are kept. The last column lists the fields
    // Load must write back, empty where nothing was repaired.
    const Case cases[] = {
        {96.0, 144.0, 1440.0, 72.0, 144.0, {"FontSize"}},
        {72.0, 144.0, 1440.0, 72.0, 144.0, {}},
        {12.0, 0.5, 1440.0, 12.0, 144.0, {"Margin"}},
        {12.0, 0.5, 567.0, 12.0, 56.7, {"Margin"}},
        {12.0, 0.0, 1440.0, 12.0, 0.0, {}},
        {12.0, 1.0, 1440.0, 12.0, 1.0, {}},
        // Early in the start-up there is no unit: the margin stays.
        {12.0, 0.5, std::nullopt, 12.0, 0.5, {}},
    };
    const int32_t id = StyleRowWithID(2);
    // With Alignment and InUse already valid, Load has nothing but size and margin left to repair.
    StoreRaw("tblCaptionStyle", "Alignment", 1);
    StoreRaw("tblCaptionStyle", "InUse", false);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedSize) + " / " + std::to_string(c.storedMargin));
        SetUnitTwips(c.unitTwips);
        tblCaptionStyleGoToID(id);
        StoreRaw("tblCaptionStyle", "FontSize", c.storedSize);
        StoreRaw("tblCaptionStyle", "Margin", c.storedMargin);
        recorder.Clear();
        clsCaptionStyle s;
        s.Load(id);
        EXPECT_EQ(s.FontSize(), c.size);
        EXPECT_DOUBLE_EQ(s.Margin(), c.margin);
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyle")), c.writes);
        EXPECT_EQ(ReadRaw("tblCaptionStyle", "FontSize"), dao::Value(c.size));
        EXPECT_DOUBLE_EQ(ReadRaw("tblCaptionStyle", "Margin").toDouble(), c.margin);
    }

    // The size setter compares the value as given, and keeps and writes at most 72.
    clsCaptionStyle s;
    s.Load(id);
    recorder.Clear();
    // The row holds 12 from the last case, so 96 is a change and is written as 72. The following
    // 72 equals the value held and writes nothing, and 30 writes again: two writes in all.
    s.LetFontSize(96.0);
    EXPECT_EQ(s.FontSize(), 72.0);
    s.LetFontSize(72.0);
    s.LetFontSize(30.0);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyle")), QStringList({"FontSize", "FontSize"}));
    EXPECT_EQ(ReadRaw("tblCaptionStyle", "FontSize"), dao::Value(30.0));
}

TEST_F(CaptionFormatObjectsTest, AFormatSavedAsAStyleIsListedByNameAndLoadsBack) {
    SetUnitTwips(567.0);
    clsCaptionStyleFixed source;
    source.Load(1);
    source.LetFontName(QStringLiteral("DejaVu Serif"));
    source.LetAlignment(2);
    source.LetFgGreen(128);
    source.LetMargin(99.0);

    // Save under a new name: the dialog's steps.
    ASSERT_FALSE(tblCaptionStyleFindByName(QStringLiteral("Beach")));
    const int32_t id = tblCaptionStyleCreate(QStringLiteral("Beach"));
    {
        clsCaptionStyle saved;
        saved.Load(id);
        // The copy goes through the style's write-through setters, so the row is complete without
        // a separate save. The style keeps the name it was created with, as the reload below
        // shows.
        modUtilities::CopyCaptionFormat(saved, source);
    }
    // Saving again under the same name (any case) overwrites that style.
    ASSERT_TRUE(tblCaptionStyleFindByName(QStringLiteral("BEACH")));
    bool isNull = false;
    // A successful find leaves the cursor on the row it found, and the ID is read from there.
    EXPECT_EQ(tblCaptionStyleGetID(isNull), id);
    const int32_t rows = RowCount("tblCaptionStyle");

    ui::VectorListSink list;
    tblCaptionStyleFillList(list);
    ASSERT_EQ(list.Items.size(), 2u);
    // The newer style comes first although its ID is higher, because the list follows the names.
    EXPECT_EQ(list.Items[0], std::make_pair(QStringLiteral("Beach"), id));
    EXPECT_EQ(list.Items[1].second, 1);

    clsCaptionStyle loaded;
    loaded.Load(id);
    EXPECT_EQ(loaded.Name(), QStringLiteral("Beach"));
    EXPECT_EQ(loaded.FontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(loaded.Alignment(), 2);
    EXPECT_EQ(loaded.FgGreen(), 128);
    EXPECT_EQ(loaded.Margin(), 99.0);
    EXPECT_EQ(loaded.FontSize(), source.FontSize());
    EXPECT_EQ(loaded.BgTransparent(), source.BgTransparent());
    EXPECT_EQ(RowCount("tblCaptionStyle"), rows);

    // InUse is the style's own stored flag.
    loaded.LetInUse(true);
    // A second object has to read the flag from the row, which proves that the setter stored it
    // and did not just keep it in memory.
    clsCaptionStyle again;
    again.Load(id);
    EXPECT_TRUE(again.InUse());
    EXPECT_EQ(modCallStack::Depth(), 0);
}

TEST_F(CaptionFormatObjectsTest, LoadingAMissingRowEndsTheProgram) {
    clsCaptionStyle s;
    // The error is expected from the table's GoToID function, which Load uses to reach the row,
    // and not from the class itself.
    ExpectNotFound([&] { s.Load(99); }, 99, QStringLiteral("tblCaptionStyle"),
                   QStringLiteral("tblCaptionStyleGoToID"));
    clsCaptionStyleFixed f;
    ExpectNotFound([&] { f.Load(98); }, 98, QStringLiteral("tblCaptionStyleFixed"),
                   QStringLiteral("tblCaptionStyleFixedGoToID"));
}

}  // namespace
