// clsUniqueInfo: loading the settings row with its repairs, the nudge step conversion, the
// write-through setters, the recent shapes and the program-wide default caption format.

#include <array>
#include <tuple>

#include "settings/SettingsFixture.h"
#include "src/settings/clsUniqueInfo.h"

using namespace tblUniqueInfo;

namespace {

// Adds two helpers to the settings fixture. All tests here work on one shared cursor of the
// settings table, and the position of that cursor matters: a setter has to bring it back to row 1
// before it writes, and this shows only if the table has another row to stand on.
class clsUniqueInfoTest : public SettingsDbTest {
protected:
    // Adds a second row to the settings table, so the cursor can stand somewhere else.
    static void AddSecondRow() {
        // The row goes in through the same recordset the settings module uses. No ID is given
        // here; the setter test later reaches this row as ID 2. The 77 marks it: a LastAlbumID
        // meant for row 1 that landed here would replace it.
        dao::Recordset& rs = Settings().rs();
        rs.AddNew();
        rs.SetField(QStringLiteral("LastAlbumID"), 77);
        rs.Update();
    }
    // Slots are counted from 1, as in the property names, so index 0 is padding and k must lie in
    // 1 to 6.
    static int32_t Mru(const clsUniqueInfo& s, int k) {
        const int32_t mru[] = {0,
                               s.MRUShape01(),
                               s.MRUShape02(),
                               s.MRUShape03(),
                               s.MRUShape04(),
                               s.MRUShape05(),
                               s.MRUShape06()};
        return mru[k];
    }
};

// Load repairs a Null field by taking a default and writing it back at once, so one run over an
// all-Null row shows each default and the full order of the repairs.
TEST_F(clsUniqueInfoTest, ARowOfNullsLoadsTheDefaultsAndWritesThemInOrder) {
    NullSettingsRow();
    clsUniqueInfo s;
    s.Load(1);
    EXPECT_EQ(modCallStack::Depth(), 0);

    // Three fields appear twice. NudgePixels is written once for its Null and once more when the
    // step is converted to twips. VirtualPrintRender and GoToNewPage first get their own repair,
    // then a reset that follows the Null VirtualPrintDPI. The whole sequence is compared, so a
    // repair added to Load or moved within it has to be added or moved here as well.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")),
              QStringList({"BgTransparent",   "BgRed",
                           "BgGreen",         "BgBlue",
                           "LastAlbumID",     "UnitID",
                           "ConfirmElMove",   "CropAdjustPixels",
                           "NudgePixels",     "NudgePixels",
                           "NudgeTwips",      "PrinterName",
                           "SelectAnim",      "SelectRed",
                           "SelectGreen",     "SelectBlue",
                           "WindowBig",       "ShowNames",
                           "BlueLine",        "ConfMultiDel",
                           "AutoTab",         "PrnTile",
                           "DefPortrait",     "SavePrnSettings",
                           "MRUShape01",      "MRUShape02",
                           "MRUShape03",      "MRUShape04",
                           "MRUShape05",      "MRUShape06",
                           "GoToNewPage",     "VirtualPrintRender",
                           "VirtualPrintDPI", "VirtualPrintRender",
                           "GoToNewPage"}));

    // The object and the row agree on every default.
    const std::vector<std::tuple<const char*, dao::Value, dao::Value>> expected = {
        {"BgTransparent", s.BgTransparent(), true},
        {"BgRed", s.BgRed(), 255},
        {"BgGreen", s.BgGreen(), 255},
        {"BgBlue", s.BgBlue(), 255},
        {"LastAlbumID", s.LastAlbumID(), 1},
        {"UnitID", s.UnitID(), 1},
        {"ConfirmElMove", s.ConfirmElMove(), false},
        {"CropAdjustPixels", s.CropAdjustPixels(), 6},
        {"NudgePixels", s.NudgePixels(), -1},
        {"NudgeTwips", s.NudgeTwips(), 72.0},
        {"PrinterName", s.PrinterName(), TestPrinter},
        {"SelectAnim", s.SelectAnim(), false},
        {"SelectRed", s.SelectRed(), 255},
        {"SelectGreen", s.SelectGreen(), 0},
        {"SelectBlue", s.SelectBlue(), 0},
        {"WindowBig", s.WindowBig(), false},
        {"ShowNames", s.ShowNames(), false},
        {"BlueLine", s.BlueLine(), true},
        {"ConfMultiDel", s.ConfMultiDel(), true},
        {"AutoTab", s.AutoTab(), false},
        {"PrnTile", s.PrnTile(), false},
        {"DefPortrait", s.DefPortrait(), true},
        {"SavePrnSettings", s.SavePrnSettings(), true},
        {"MRUShape01", s.MRUShape01(), 1},
        {"MRUShape02", s.MRUShape02(), 4},
        {"MRUShape03", s.MRUShape03(), 32},
        {"MRUShape04", s.MRUShape04(), 36},
        {"MRUShape05", s.MRUShape05(), 17},
        {"MRUShape06", s.MRUShape06(), 25},
        {"GoToNewPage", s.GoToNewPage(), true},
        {"VirtualPrintRender", s.VirtualPrintRender(), false},
        {"VirtualPrintDPI", s.VirtualPrintDPI(), 150},
    };
    // Both sides are compared as text, so a property and its column are matched by the value they
    // print.
    for (const auto& [field, inObject, value] : expected) {
        SCOPED_TRACE(field);
        EXPECT_EQ(inObject.toString(), value.toString());
        EXPECT_EQ(ReadSetting(field).toString(), value.toString());
    }
    EXPECT_EQ(s.ID(), 1);
    EXPECT_FALSE(s.CacheProcessedImage());
    // This has to stop the test on failure, because the next line dereferences the pointer.
    ASSERT_NE(s.DefaultFormat(), nullptr);
    EXPECT_EQ(s.DefaultFormat()->Name(), QStringLiteral("Global Default Format"));
}

// The sign of NudgePixels tells whether the step was already converted. Zero or more is an old
// pixel step: Load sets it to -1 and replaces the twips by the default of the unit. A negative
// value means the twips count as they are, and they are filled in only when Null.
TEST_F(clsUniqueInfoTest, TheNudgeStepMovesFromPixelsToTwipsOnce) {
    struct Case {
        dao::Value nudgePixels, unitID, nudgeTwips;
        int32_t pixels;
        double twips;
        QStringList writes;
    };
    // Each case lists the stored pixels, unit and twips, then the expected pixels, twips and
    // writes. With 5, 1 and 300.0 the pixels are not negative, so the 300.0 is dropped for the
    // 72.0 of unit 1; unit 2 gives 56.7. With -3 and Null twips only the twips are written, and
    // the -3 stays as it is. In the last case the Null unit is repaired to 1 first, which is why
    // the step becomes 72.0.
    const Case cases[] = {
        {5, 2, dao::Value(), -1, 56.7, {"NudgePixels", "NudgeTwips"}},
        {0, 1, 100.0, -1, 72.0, {"NudgePixels", "NudgeTwips"}},  // 0 is an old pixel step too
        {5, 1, 300.0, -1, 72.0, {"NudgePixels", "NudgeTwips"}},
        {-1, 1, 100.0, -1, 100.0, {}},  // already converted: kept
        {-1, 2, dao::Value(), -1, 56.7, {"NudgeTwips"}},
        {-3, 1, dao::Value(), -3, 72.0, {"NudgeTwips"}},
        {dao::Value(),
         dao::Value(),
         dao::Value(),
         -1,
         72.0,
         {"UnitID", "NudgePixels", "NudgePixels", "NudgeTwips"}},
    };
    // With a printer name stored, the repair of that field cannot add a write to the lists
    // compared below.
    StoreSetting("PrinterName", TestPrinter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nudgePixels.toString().toStdString() + " / " + c.unitID.toString().toStdString() +
                     " / " + c.nudgeTwips.toString().toStdString());
        StoreSetting("NudgePixels", c.nudgePixels);
        StoreSetting("UnitID", c.unitID);
        StoreSetting("NudgeTwips", c.nudgeTwips);
        // Preparing the row writes over the same connection, so the recorder is emptied after it
        // and directly before Load.
        recorder.Clear();
        clsUniqueInfo s;
        s.Load(1);
        EXPECT_EQ(s.NudgePixels(), c.pixels);
        EXPECT_EQ(s.NudgeTwips(), c.twips);
        EXPECT_EQ(ReadSetting("NudgePixels"), dao::Value(c.pixels));
        EXPECT_EQ(ReadSetting("NudgeTwips").toDouble(), c.twips);
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")), c.writes);
    }
}

// A Null VirtualPrintDPI resets the two other options even though they hold values. They are
// stored here as the opposite of their defaults, true and false, so that the reset can be seen
// both in the object and in the row.
TEST_F(clsUniqueInfoTest, ANullResolutionResetsTheVirtualPrintOptions) {
    StoreSetting("PrinterName", TestPrinter);
    StoreSetting("VirtualPrintDPI", dao::Value());
    StoreSetting("VirtualPrintRender", true);
    StoreSetting("GoToNewPage", false);
    recorder.Clear();
    clsUniqueInfo s;
    s.Load(1);
    EXPECT_EQ(s.VirtualPrintDPI(), 150);
    EXPECT_FALSE(s.VirtualPrintRender());
    EXPECT_TRUE(s.GoToNewPage());
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")),
              QStringList({"VirtualPrintDPI", "VirtualPrintRender", "GoToNewPage"}));
    EXPECT_EQ(ReadSetting("VirtualPrintDPI"), dao::Value(150));
    EXPECT_EQ(ReadSetting("VirtualPrintRender"), dao::Value(false));
    EXPECT_EQ(ReadSetting("GoToNewPage"), dao::Value(true));

    // With a resolution stored, the two options keep what they hold.
    StoreSetting("VirtualPrintDPI", 300);
    // The same two values as in the first half, so the stored resolution alone makes the
    // difference.
    StoreSetting("VirtualPrintRender", true);
    StoreSetting("GoToNewPage", false);
    clsUniqueInfo again;
    again.Load(1);
    EXPECT_EQ(again.VirtualPrintDPI(), 300);
    EXPECT_TRUE(again.VirtualPrintRender());
    EXPECT_FALSE(again.GoToNewPage());
}

// A Null name is replaced by the default printer and the replacement is written to the row; any
// stored text, even one that names no real printer, is left alone.
TEST_F(clsUniqueInfoTest, TheDefaultPrinterStandsInForAMissingPrinterName) {
    StoreSetting("PrinterName", dao::Value());
    clsUniqueInfo s;
    s.Load(1);
    EXPECT_EQ(s.PrinterName(), TestPrinter);
    EXPECT_EQ(ReadSetting("PrinterName"), dao::Value(TestPrinter));

    // What the upgrade wrote is kept: the printer selection replaces it later.
    StoreSetting("PrinterName", QStringLiteral("Unknown"));
    clsUniqueInfo upgraded;
    upgraded.Load(1);
    EXPECT_EQ(upgraded.PrinterName(), QStringLiteral("Unknown"));

    // Without an installed source the print system answers, or the PDF printer on a machine
    // without printers: never an empty name.
    DefaultPrinter::NameSource* const fixtureSource = DefaultPrinter::NameSourceSeat().Exchange(nullptr);
    // Exchange empties the seat and hands back the source of the fixture, which has to be
    // installed again before the test ends. The checks in between are EXPECTs, so a failing one
    // still lets the test reach that step.
    EXPECT_FALSE(DefaultPrinter::DefaultPrinterName().isEmpty());
    EXPECT_EQ(DefaultPrinter::DefaultPrinterName(), DefaultPrinter::SystemDefaultPrinterName());
    // A source that answers with an empty name counts like no source at all: the system printer is
    // used instead.
    FixedPrinterName noName{QString()};
    {
        // The inner block ends this installation before the source of the fixture returns to the
        // seat.
        const core::ScopedInstall<DefaultPrinter::NameSource> installed(DefaultPrinter::NameSourceSeat(),
                                                                        noName);
        EXPECT_EQ(DefaultPrinter::DefaultPrinterName(), DefaultPrinter::SystemDefaultPrinterName());
    }
    DefaultPrinter::NameSourceSeat().Install(fixtureSource);
}

// Another value of the property's type than the one given.
template <class T>
T Other(const T& v) {
    // Text changes only in case, so the setter test also shows that case counts as a change:
    // "Laser" becomes "laser". The text must contain a letter, or it comes back unchanged. The
    // cast in the last branch brings the sum back to the type of the property.
    if constexpr (std::is_same_v<T, bool>)
        return !v;
    else if constexpr (std::is_same_v<T, QString>)
        return v.toLower() == v ? v.toUpper() : v.toLower();
    else if constexpr (std::is_same_v<T, double>)
        return v + 0.5;
    else
        return T(v + 7);
}

// An unchanged value must cost neither a write nor a seek, while a changed one must reach row 1
// wherever the cursor stands.
TEST_F(clsUniqueInfoTest, EverySetterWritesItsFieldOnlyWhenTheValueChanges) {
    StoreSetting("PrinterName", QStringLiteral("Laser"));
    clsUniqueInfo s;
    s.Load(1);
    AddSecondRow();
    int cases = 0;
// Runs one property through both paths. The cursor is first put on row 2 and the seek count taken
// after that, so any seek counted belongs to the setter. The changed value must then give exactly
// one write, in row 1. ReadSetting moves the cursor to row 1 itself, hence the second move to row
// 2 before the 77 is checked. The property name is also used as the field name, so the two must be
// spelled alike.
#define TY_SETTER_CASE(Property, Type)                                                              \
    {                                                                                               \
        SCOPED_TRACE(#Property);                                                                    \
        ++cases;                                                                                    \
        const Type before = s.Property();                                                           \
        tblUniqueInfoGoToID(2);                                                                     \
        recorder.Clear();                                                                           \
        const int64_t seeks = Settings().SeekCount;                                                 \
        s.Let##Property(before);                                                                    \
        EXPECT_TRUE(recorder.All().isEmpty());                                                      \
        EXPECT_EQ(Settings().SeekCount, seeks) << "an unchanged value must not move the cursor";    \
        const Type after = Other(before);                                                           \
        s.Let##Property(after);                                                                     \
        EXPECT_EQ(s.Property(), after);                                                             \
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")), QStringList({#Property}));      \
        EXPECT_EQ(ReadSetting(#Property), db::ToValue<Type>(after));                                \
        tblUniqueInfoGoToID(2);                                                                     \
        bool isNull = false;                                                                        \
        EXPECT_EQ(tblUniqueInfoGetLastAlbumID(isNull), 77) << "the second row must stay as it was"; \
        EXPECT_EQ(modCallStack::Depth(), 0);                                                        \
    }
    // The list macro calls the case macro once for each settable property. The count below it
    // keeps a property from dropping out of the list unnoticed, and has to be raised when one is
    // added.
    CLSUNIQUEINFO_SETTABLE(TY_SETTER_CASE)
#undef TY_SETTER_CASE
    EXPECT_EQ(cases, 26);

    // Text compares with case, Doubles exactly.
    recorder.Clear();
    // The case run left the name at "laser", so "Laser" is a change and "laser" is a change again.
    // For the twips, a difference of 1e-9 is enough for a write, so there is no tolerance.
    s.LetPrinterName(QStringLiteral("Laser"));
    s.LetPrinterName(QStringLiteral("laser"));
    s.LetNudgeTwips(72.0);
    s.LetNudgeTwips(72.0 + 1e-9);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")),
              QStringList({"PrinterName", "PrinterName", "NudgeTwips", "NudgeTwips"}));

    // The in-memory switch writes nothing.
    recorder.Clear();
    s.LetCacheProcessedImage(true);
    EXPECT_TRUE(s.CacheProcessedImage());
    EXPECT_TRUE(recorder.All().isEmpty());
}

TEST_F(clsUniqueInfoTest, AFailingWriteIsReportedByTheSetter) {
    clsUniqueInfo s;
    s.Load(1);
    // Once the module is shut down, moving to the row fails with ObjectNotSet. The setter is given
    // the opposite of the current value because an unchanged one would return before it needed the
    // cursor, and nothing would be reported.
    tblUniqueInfoFinit();
    ExpectReported([&] { s.LetAutoTab(!s.AutoTab()); }, ErrNo::ObjectNotSet, QString(), QString(),
                   QStringLiteral("tblUniqueInfo.tblUniqueInfoGoToID"));
    // The way out through the error must unwind the call stack too.
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// Covers the shape already in front, shapes further down, the last one, and one that is not in the
// list.
TEST_F(clsUniqueInfoTest, RecentShapesMoveToTheFront) {
    struct Case {
        int32_t shape;
        std::array<int32_t, 6> mru;
        QStringList writes;
    };
    // Slots are written from the back to the front, starting where the shape was found. For 36 in
    // slot 4, slot 4 takes 32, slot 3 takes 4, slot 2 takes 1 and slot 1 takes 36, while 17 and 25
    // are not touched. The unknown 7 is treated as if it had been in slot 6: all six are written
    // and 25 falls out of the list.
    const Case cases[] = {
        {1, {1, 4, 32, 36, 17, 25}, {}},
        {4, {4, 1, 32, 36, 17, 25}, {"MRUShape02", "MRUShape01"}},
        {36, {36, 1, 4, 32, 17, 25}, {"MRUShape04", "MRUShape03", "MRUShape02", "MRUShape01"}},
        {25,
         {25, 1, 4, 32, 36, 17},
         {"MRUShape06", "MRUShape05", "MRUShape04", "MRUShape03", "MRUShape02", "MRUShape01"}},
        {7,
         {7, 1, 4, 32, 36, 17},
         {"MRUShape06", "MRUShape05", "MRUShape04", "MRUShape03", "MRUShape02", "MRUShape01"}},
    };
    const char* const fields[] = {"MRUShape01", "MRUShape02", "MRUShape03",
                                  "MRUShape04", "MRUShape05", "MRUShape06"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Each case starts from the defaults again; otherwise the order left by the case before
        // would change the expected writes.
        NullSettingsRow();  // the default mru (1, 4, 32, 36, 17, 25)
        clsUniqueInfo s;
        s.Load(1);
        EXPECT_TRUE(s.IsInMRUShapes(25));
        EXPECT_FALSE(s.IsInMRUShapes(0));
        recorder.Clear();
        s.SetMRUShape(c.shape);
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblUniqueInfo")), c.writes);
        // Here k is the slot number from 1, so the zero-based arrays are read at k - 1.
        for (int k = 1; k <= 6; ++k) {
            EXPECT_EQ(Mru(s, k), c.mru[size_t(k - 1)]) << k;
            EXPECT_EQ(ReadSetting(fields[k - 1]), dao::Value(c.mru[size_t(k - 1)])) << k;
        }
        // 7 is not among the defaults, so it is found only after the case that chose it.
        EXPECT_EQ(s.IsInMRUShapes(7), c.shape == 7);
        EXPECT_EQ(modCallStack::Depth(), 0);
    }
}

// Load needs the row named "Global Default Format". If it is gone, Load creates it and copies the
// values of caption style 1 into it through the write-through setters.
TEST_F(clsUniqueInfoTest, AMissingGlobalDefaultFormatIsMadeFromCaptionStyleOne) {
    using namespace tblCaptionStyleFixed;
    // The search makes the found row current and Delete removes the current row, so a failed
    // search must stop the test before another row is deleted.
    ASSERT_TRUE(tblCaptionStyleFixedFindByName(QStringLiteral("Global Default Format")));
    CursorOf("tblCaptionStyleFixed").rs().Delete();
    const int32_t rowsBefore = RowCount("tblCaptionStyleFixed");
    // The Put calls write to the current row, so style 1 has to be selected first. The five values
    // differ from those of a new format row, so each of them must appear among the writes of the
    // copy.
    tblCaptionStyle::tblCaptionStyleGoToID(1);
    tblCaptionStyle::tblCaptionStylePutAlignment(3);
    tblCaptionStyle::tblCaptionStylePutFgRed(12);
    tblCaptionStyle::tblCaptionStylePutFontName(QStringLiteral("Courier New"));
    tblCaptionStyle::tblCaptionStylePutFontSize(20.0);
    tblCaptionStyle::tblCaptionStylePutMargin(300.0);
    // Drops the writes made to style 1 just above; the later check that Load wrote nothing to
    // tblCaptionStyle depends on it.
    recorder.Clear();

    clsUniqueInfo s;
    s.Load(1);
    EXPECT_EQ(RowCount("tblCaptionStyleFixed"), rowsBefore + 1);
    clsCaptionStyleFixed* f = s.DefaultFormat();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), QStringLiteral("Global Default Format"));
    EXPECT_EQ(f->Alignment(), 3);
    EXPECT_EQ(f->FgRed(), 12);
    EXPECT_EQ(f->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(f->FontSize(), 20.0);
    EXPECT_EQ(f->Margin(), 300.0);
    EXPECT_TRUE(f->BgTransparent());
    // The new row left Alignment Null (repaired to 1); the copy then wrote what differed.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionStyleFixed")),
              QStringList({"Alignment", "Alignment", "FgRed", "FontName", "FontSize", "Margin"}));
    tblCaptionStyleFixedCreate(QStringLiteral("Album000001DefaultFormat"));  // elsewhere, then back
    ASSERT_TRUE(tblCaptionStyleFixedFindByName(QStringLiteral("Global Default Format")));
    bool isNull = false;
    // The row found by name must be the one the object stands for, and the raw reads after this
    // show that the copied values reached the table and not just the object.
    EXPECT_EQ(tblCaptionStyleFixedGetID(isNull), f->ID());
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "Alignment"), dao::Value(3));
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "FontName"), dao::Value(QStringLiteral("Courier New")));
    EXPECT_EQ(ReadRaw("tblCaptionStyleFixed", "Margin"), dao::Value(300.0));
    // Caption style 1 itself is unchanged by the copy.
    EXPECT_TRUE(recorder.Fields(QStringLiteral("tblCaptionStyle")).isEmpty());

    // The next start finds the row and makes nothing.
    recorder.Clear();
    clsUniqueInfo next;
    next.Load(1);
    // The two extra rows are the format made by the first Load and the album format created above,
    // so the second Load added none.
    EXPECT_EQ(RowCount("tblCaptionStyleFixed"), rowsBefore + 2);
    EXPECT_EQ(next.DefaultFormat()->ID(), f->ID());
    EXPECT_TRUE(recorder.All().isEmpty());
    EXPECT_EQ(modCallStack::Depth(), 0);
}

// With both rows gone there is nothing to copy from, so Load ends with the not-found error of the
// search for caption style 1.
TEST_F(clsUniqueInfoTest, WithoutTheGlobalFormatAndCaptionStyleOneTheLoadEnds) {
    ASSERT_TRUE(
        tblCaptionStyleFixed::tblCaptionStyleFixedFindByName(QStringLiteral("Global Default Format")));
    CursorOf("tblCaptionStyleFixed").rs().Delete();
    tblCaptionStyle::tblCaptionStyleDeleteByID(1);
    clsUniqueInfo s;
    ExpectNotFound([&] { s.Load(1); }, 1, QStringLiteral("tblCaptionStyle"),
                   QStringLiteral("tblCaptionStyleGoToID"));
}

// Unlike the global format, the settings row itself is not made anew: Load reports that ID 1 was
// not found.
TEST_F(clsUniqueInfoTest, AMissingSettingsRowEndsTheLoad) {
    // Seek looks in the index that is set, and Delete acts on the row it lands on, so these three
    // calls must keep their order.
    Settings().rs().SetIndex(QStringLiteral("ByID"));
    Settings().rs().Seek(dao::Value(1));
    Settings().rs().Delete();
    clsUniqueInfo s;
    ExpectNotFound([&] { s.Load(1); }, 1, QStringLiteral("tblUniqueInfo"),
                   QStringLiteral("tblUniqueInfoGoToID"));
}

}  // namespace
