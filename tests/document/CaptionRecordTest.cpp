// clsCaption and clsCaptionExtra as records: the first load taking the current album's default
// format, the one-time take-over of an old shared style, the repairs of both rows, the text
// setter, the forwarded format with its font effects, the screen font's cache and deletion.

#include "document/CaptionDocFixture.h"
#include "platform/common/ErrorNumbers.h"
#include "src/core/modCommon.h"
#include "src/db/tblCaptionStyle.h"
#include "src/printer/modUtilitiesFont.h"

namespace {

using namespace tblCaptionExtra;

// The 14 format columns. The list is used both to empty a row and to check its repairs, so a new
// column has to be added here to be covered by either.
const char* const ExtraFormatColumns[] = {"Alignment", "BgTransparent", "BgRed",  "BgGreen",  "BgBlue",
                                          "FgRed",     "FgGreen",       "FgBlue", "FontName", "FontSize",
                                          "FontBold",  "FontItalic",    "Margin", "UseStyle"};

// Adds to the database fixture one page that captions are loaded onto. The tests reach the rows
// directly as well, to tell what is stored from what the object returns.
class CaptionRecordTest : public DocumentDbTest {
protected:
    void SetUp() override {
        DocumentDbTest::SetUp();
        // A page of 1 inch margins on all sides of a Letter sheet.
        UseGeometry(1440, 1440, 6.5 * 1440, 9 * 1440);
        // The album has to be current first, as the page on the next line is made for its ID.
        MakeCurrentAlbum(NewAlbum());
        page = NewPage(document::CurrentAlbum->ID());
    }
    void TearDown() override {
        // The page goes before the base class takes down the surroundings it was made in.
        page.reset();
        DocumentDbTest::TearDown();
    }
    // The counter behind the refitting of screen fonts. The tests compare its value before and
    // after a load instead of relying on an absolute number.
    static int32_t Counter() { return document::Main().ScreenFontRecalc(); }
    // A caption row with its format row made already (UseStyle False, every other format field
    // Null), so that its load does not copy the album's format over it.
    int32_t CaptionWithNullFormat(const QString& text, double left, double top) {
        const int32_t id = NewCaptionRow(text, left, top);
        tblCaptionExtraCreate(id);
        // Empties every column including UseStyle, which the next line sets to False again so that
        // the load does not try to take over a shared style.
        for (const char* column : ExtraFormatColumns) StoreRaw("tblCaptionExtra", column, dao::Value());
        StoreRaw("tblCaptionExtra", "UseStyle", dao::Value(false));
        // Drops the writes made while preparing the row, so that a test sees just those of the
        // load that follows.
        recorder.Clear();
        return id;
    }
    std::unique_ptr<clsCaption> Load(int32_t id) {
        auto c = std::make_unique<clsCaption>();
        c->Load(id, page.get());
        return c;
    }
    static dao::Value ExtraField(int32_t captionID, const char* column) {
        // The lookup also moves the cursor to the caption's row, which the raw read depends on. A
        // missing row is reported as a failure, but the read still goes ahead.
        EXPECT_TRUE(tblCaptionExtraFindByCaptionID(captionID));
        return ReadRaw("tblCaptionExtra", column);
    }
    std::unique_ptr<clsPage> page;
};

TEST_F(CaptionRecordTest, TheFirstLoadTakesTheCurrentAlbumsDefaultFormatOnce) {
    clsCaptionStyleFixed& def = *document::CurrentAlbum->DefaultFormat();
    def.LetAlignment(2);
    def.LetBgTransparent(true);
    // The colour parts all differ, so a value copied to the wrong column would show.
    def.LetBgRed(11);
    def.LetBgGreen(22);
    def.LetBgBlue(33);
    def.LetFgRed(44);
    def.LetFgGreen(55);
    def.LetFgBlue(66);
    def.LetFontName(QStringLiteral("Courier New"));
    def.LetFontSize(18.0);
    def.LetFontBold(true);
    def.LetFontItalic(true);
    def.LetMargin(100.0);
    // Position 0, 0 lies outside the margins of 1440 twips, so a moved frame proves later that the
    // load itself laid the caption out.
    const int32_t id = NewCaptionRow(QStringLiteral("Grandma's garden"), 0, 0);
    const int32_t before = Counter();
    auto caption = Load(id);

    ASSERT_TRUE(tblCaptionExtraFindByCaptionID(id));
    EXPECT_EQ(caption->Alignment(), 2);
    EXPECT_TRUE(caption->BgTransparent());
    EXPECT_EQ(caption->BgRed(), 11);
    EXPECT_EQ(caption->BgGreen(), 22);
    EXPECT_EQ(caption->BgBlue(), 33);
    EXPECT_EQ(caption->FgRed(), 44);
    EXPECT_EQ(caption->FgGreen(), 55);
    EXPECT_EQ(caption->FgBlue(), 66);
    EXPECT_EQ(caption->FontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(caption->FontSize(), 18.0f);
    EXPECT_TRUE(caption->FontBold());
    EXPECT_TRUE(caption->FontItalic());
    EXPECT_EQ(caption->Margin(), 100.0);
    EXPECT_FALSE(caption->UseStyle());
    // These reads go to the row itself: the copied format is stored and not just held by the
    // object.
    EXPECT_EQ(ExtraField(id, "FontName").toString(), QStringLiteral("Courier New"));
    EXPECT_EQ(ExtraField(id, "FgBlue").toInt(), 66);
    EXPECT_EQ(ExtraField(id, "Alignment").toInt(), 2);
    // The font record follows the format.
    EXPECT_EQ(caption->FontRecord().Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(caption->FontRecord().Size(), 18.0);
    EXPECT_TRUE(caption->FontRecord().Bold());
    // The caption was laid out (its frame moved into the printable area) and the counter rose.
    EXPECT_EQ(caption->FrameLeft(), 1440.0);
    EXPECT_EQ(caption->FrameTop(), 1440.0);
    EXPECT_EQ(Counter(), before + 1);
    EXPECT_TRUE(caption->ViewingFont() != nullptr);

    // The next load finds the row and copies nothing.
    def.LetFgRed(200);
    recorder.Clear();
    auto again = Load(id);
    EXPECT_TRUE(recorder.Fields(QStringLiteral("tblCaptionExtra")).isEmpty())
        << recorder.All().join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(again->FgRed(), 44);
    // A load that finds its format row asks for no refitting, so the counter stays one above its
    // first value.
    EXPECT_EQ(Counter(), before + 1);
}

TEST_F(CaptionRecordTest, AnOldCaptionTakesOverItsStyleOnceWithoutRefittingOnTheSize) {
    tblCaptionStyle::tblCaptionStyleInit(*database);
    SetUnitTwips(1440.0);
    const int32_t styleID = tblCaptionStyle::tblCaptionStyleCreate(QStringLiteral("Old style"));
    // The setters write to the style just created, on which the cursor stands. The values differ
    // from those a Null format is repaired to, so they can only have come from the style.
    tblCaptionStyle::tblCaptionStylePutFontName(QStringLiteral("Times New Roman"));
    tblCaptionStyle::tblCaptionStylePutFgGreen(7);
    tblCaptionStyle::tblCaptionStylePutFontSize(30.0);
    tblCaptionStyle::tblCaptionStylePutAlignment(3);
    const int32_t id = CaptionWithNullFormat(QStringLiteral("Old"), 2000, 2000);
    // UseStyle True marks the row as still using a shared style. The helper leaves the cursor on
    // this format row, so it can be set without another lookup.
    StoreRaw("tblCaptionExtra", "UseStyle", dao::Value(true));
    tblCaption::tblCaptionGoToID(id);
    // Links the caption to the style, which is where the load finds the values to take over.
    tblCaption::tblCaptionPutCaptionStyleID(styleID);
    const int32_t before = Counter();
    auto caption = Load(id);
    EXPECT_EQ(caption->FontName(), QStringLiteral("Times New Roman"));
    EXPECT_EQ(caption->FgGreen(), 7);
    EXPECT_EQ(caption->FontSize(), 30.0f);
    EXPECT_EQ(caption->Alignment(), 3);
    EXPECT_FALSE(caption->UseStyle());
    EXPECT_FALSE(ExtraField(id, "UseStyle").toBool());
    // Several fields change during the take-over, the size among them, but the counter rises by
    // one in all.
    EXPECT_EQ(Counter(), before + 1);
    // The migration flag is down again after the load. While it is up, a new size does not refit
    // the screen font.
    EXPECT_FALSE(document::StyleMigration());
    recorder.Clear();
    auto again = Load(id);
    // UseStyle is False in the row by now, so the second load takes nothing over and writes
    // nothing.
    EXPECT_TRUE(recorder.Fields(QStringLiteral("tblCaptionExtra")).isEmpty());
    EXPECT_EQ(again->FontName(), QStringLiteral("Times New Roman"));
}

TEST_F(CaptionRecordTest, NullCaptionFieldsAreRepairedAndANullPageElementIsFatal) {
    const int32_t id = CaptionWithNullFormat(QString(), 0, 0);
    tblCaption::tblCaptionGoToID(id);
    for (const char* column : {"CaptionStyleID", "Top", "Left", "Text"})
        SetNull(CursorOf("tblCaption"), column);
    // Setting the columns to Null may be recorded too, so the recorder is cleared to leave the
    // repairs alone.
    recorder.Clear();
    auto caption = Load(id);
    EXPECT_EQ(caption->CaptionStyleID(), 1);
    EXPECT_EQ(caption->FrameTop(), 0.0);
    EXPECT_EQ(caption->FrameLeft(), 0.0);
    EXPECT_EQ(caption->Text(), QString());
    EXPECT_EQ(caption->PageElementID(), 1);
    // One write for each Null field, in the order in which the load repairs them: CaptionStyleID,
    // Top, Left, Text.
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaption")),
              (QStringList{QStringLiteral("CaptionStyleID"), QStringLiteral("Top"), QStringLiteral("Left"),
                           QStringLiteral("Text")}));
    // The format row existed already, so this load ran no layout. That is why the frame is still
    // at 0, 0, outside the margins.
    EXPECT_FALSE(caption->IsLaidOut());

    tblCaption::tblCaptionGoToID(id);
    SetNull(CursorOf("tblCaption"), "PageElementID");
    clsCaption broken;
    // There is no repair value for the page element: the load reports error -1 with the column and
    // the record's ID in the message.
    ExpectReported([&] { broken.Load(id, page.get()); }, -1,
                   QStringLiteral("Null value for Field 'PageElementID', for Record with ID = %1.").arg(id),
                   QStringLiteral("Load"), QStringLiteral("clsCaption.Load"));
}

TEST_F(CaptionRecordTest, ANullFormatRowLoadsWhiteArialOnBlackAndWritesEveryRepair) {
    const int32_t id = CaptionWithNullFormat(QStringLiteral("x"), 2000, 2000);
    auto caption = Load(id);
    // From here on come the repair values for a row whose fields are Null: left aligned, an opaque
    // black box, white Arial at 12 points, no margin.
    EXPECT_EQ(caption->Alignment(), 1);
    EXPECT_FALSE(caption->BgTransparent());
    EXPECT_EQ(caption->BgRed(), 0);
    EXPECT_EQ(caption->BgGreen(), 0);
    EXPECT_EQ(caption->BgBlue(), 0);
    EXPECT_EQ(caption->FgRed(), 255);
    EXPECT_EQ(caption->FgGreen(), 255);
    EXPECT_EQ(caption->FgBlue(), 255);
    EXPECT_EQ(caption->FontName(), QStringLiteral("Arial"));
    EXPECT_EQ(caption->FontSize(), 12.0f);
    EXPECT_FALSE(caption->FontBold());
    EXPECT_FALSE(caption->FontItalic());
    EXPECT_EQ(caption->Margin(), 0.0);
    EXPECT_FALSE(caption->UseStyle());
    EXPECT_EQ(caption->FontRecord().Name(), QStringLiteral("Arial"));
    EXPECT_EQ(caption->FontRecord().Size(), 12.0);
    // UseStyle was False from the start. The other 13 columns were Null and have to be filled in
    // the row, not just in the object.
    for (const char* column : ExtraFormatColumns) EXPECT_FALSE(ExtraField(id, column).isNull()) << column;
}

TEST_F(CaptionRecordTest, FormatRepairsOfAlignmentSizeAndMargin) {
    // An alignment outside 1 to 3 becomes 1, in the row too. A size of 96 is read as 72 but left
    // at 96 in the row. A margin of 0.5 becomes 144 and is stored, while 0 and 1 stay as they are.
    struct Case {
        const char* column;
        dao::Value stored;
        double loaded;       // as the caption gives it
        double storedAfter;  // in the row after the load
    } cases[] = {
        {"Alignment", dao::Value(0), 1, 1},    {"Alignment", dao::Value(4), 1, 1},
        {"Alignment", dao::Value(2), 2, 2},    {"FontSize", dao::Value(96.0), 72, 96},
        {"Margin", dao::Value(0.5), 144, 144}, {"Margin", dao::Value(0.0), 0, 0},
        {"Margin", dao::Value(1.0), 1, 1},
    };
    for (const Case& c : cases) {
        // A new caption for every case, so the repair of one does not reach the next.
        const int32_t id = CaptionWithNullFormat(QStringLiteral("x"), 2000, 2000);
        StoreRaw("tblCaptionExtra", c.column, c.stored);
        auto caption = Load(id);
        const QString column = QString::fromLatin1(c.column);
        const double loaded = column == QLatin1String("Alignment")  ? caption->Alignment()
                              : column == QLatin1String("FontSize") ? caption->FontSize()
                                                                    : caption->Margin();
        EXPECT_EQ(loaded, c.loaded) << c.column << " " << c.stored.toString().toStdString();
        EXPECT_EQ(ExtraField(id, c.column).toDouble(), c.storedAfter) << c.column;
    }
}

TEST_F(CaptionRecordTest, TheSizeIsHeldTo72AndComparedAsPassed) {
    const int32_t id = CaptionWithNullFormat(QStringLiteral("x"), 2000, 2000);
    StoreRaw("tblCaptionExtra", "FontSize", dao::Value(96.0));
    auto caption = Load(id);
    recorder.Clear();
    // The size is compared with the 72 the caption holds and not with the 96 still in the row, so
    // nothing is written.
    caption->LetFontSize(72.0f);
    EXPECT_TRUE(recorder.All().isEmpty());
    // 80 is compared before it is held to 72. It differs from 72, so the field is written, and
    // what is stored is 72.
    caption->LetFontSize(80.0f);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaptionExtra")), QStringList{QStringLiteral("FontSize")});
    EXPECT_EQ(ExtraField(id, "FontSize").toDouble(), 72.0);
    // 10.5 has an exact binary form, so the float and double values can be compared for equality.
    caption->LetFontSize(10.5f);
    EXPECT_EQ(caption->Format()->FontSize(), 10.5);
    EXPECT_EQ(caption->FontSize(), 10.5f);
    EXPECT_EQ(caption->FontRecord().Size(), 10.5);
}

TEST_F(CaptionRecordTest, TheTextSetterTurnsTabsToSpacesAndWritesOnlyAChange) {
    auto s = LoadCaption(QStringLiteral("abc"), 2000, 2000);
    clsCaption& caption = *s.caption;
    // The steps build on each other, each starting from the text the one before left. A change in
    // letter case alone is written but does not count as a changed text. A tab becomes one space,
    // so "a b" after "a<tab>b" is no change at all.
    struct Step {
        QString text;
        QString stored;
        bool changed;
        bool written;
    } steps[] = {
        {QStringLiteral("ABC"), QStringLiteral("ABC"), false, true},
        {QStringLiteral("a\tb"), QStringLiteral("a b"), true, true},
        {QStringLiteral("a b"), QStringLiteral("a b"), false, false},
        {QStringLiteral("\t\t"), QStringLiteral("  "), true, true},
        {QStringLiteral("  "), QStringLiteral("  "), false, false},
    };
    for (const Step& st : steps) {
        recorder.Clear();
        caption.LetText(st.text);
        EXPECT_EQ(caption.Text(), st.stored);
        EXPECT_EQ(caption.TextChanged(), st.changed) << st.text.toStdString();
        EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaption")).size(), st.written ? 1 : 0)
            << st.text.toStdString();
    }
    tblCaption::tblCaptionGoToID(caption.ID());
    // The last step wrote nothing, so the row still holds the two spaces made from the two tabs.
    EXPECT_EQ(ReadRaw("tblCaption", "Text").toString(), QStringLiteral("  "));
}

TEST_F(CaptionRecordTest, FrameSettersWriteOnlyAChangeWithoutARangeCheck) {
    auto s = LoadCaption(QStringLiteral("abc"), 2000, 2000);
    // Setting the values already held writes nothing.
    s.caption->LetFrameLeft(2000);
    s.caption->LetFrameTop(2000);
    EXPECT_TRUE(recorder.All().isEmpty());
    // 10 is left of the margin, but the setter stores it as it is. Moving the frame into the
    // printable area is left to the layout.
    s.caption->LetFrameLeft(10);
    EXPECT_EQ(s.caption->FrameLeft(), 10.0);
    EXPECT_EQ(recorder.Fields(QStringLiteral("tblCaption")), QStringList{QStringLiteral("Left")});
}

TEST_F(CaptionRecordTest, AColourOutsideTheIntegerRangeIsAnOverflow) {
    auto s = LoadCaption(QStringLiteral("abc"), 2000, 2000);
    try {
        s.caption->LetBgRed(70000);
        // Reached only if the setter did not throw.
        ADD_FAILURE() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::Overflow);
    }
    // The overflow comes before the value is taken over, so the caption keeps the red part it got
    // from the album's default format.
    EXPECT_EQ(s.caption->BgRed(), document::CurrentAlbum->DefaultFormat()->BgRed());
    // Values beyond 0 to 255 that fit are stored as they come.
    s.caption->LetBgRed(300);
    EXPECT_EQ(s.caption->BgRed(), 300);
}

TEST_F(CaptionRecordTest, TheScreenFontIsRefittedOncePerCounterRiseAndNotDuringAMigration) {
    auto s = LoadCaption(QStringLiteral("Hello world"), 2000, 2000);
    clsCaption& caption = *s.caption;
    clsCaptionExtra& format = *caption.Format();
    // Called for its effect and not its result: it fits the screen font if the counter has risen
    // since the last fit, and otherwise keeps the one at hand.
    format.ViewingFontPixHeight();
    const gdi::HFONT first = caption.ViewingFont();
    ASSERT_TRUE(first != nullptr);
    format.ViewingFontPixHeight();
    EXPECT_EQ(caption.ViewingFont(), first);
    document::Main().ScreenFontRecalcRequest();
    format.ViewingFontPixHeight();
    // Another handle shows that a new font was made. Text and format are unchanged, so it was the
    // request alone that caused it.
    EXPECT_NE(caption.ViewingFont(), first);

    const gdi::HFONT beforeMigration = caption.ViewingFont();
    {
        // The migration lasts as long as this object, up to the closing brace. The size set within
        // it reaches the font record but leaves the screen font alone.
        const document::StyleMigrationScope migrating;
        caption.LetFontSize(20.0f);
    }
    EXPECT_EQ(caption.ViewingFont(), beforeMigration);
    EXPECT_EQ(caption.FontRecord().Size(), 20.0);
    caption.LetFontSize(24.0f);
    EXPECT_NE(caption.ViewingFont(), beforeMigration);
    // Setting what is held refits nothing.
    const gdi::HFONT held = caption.ViewingFont();
    // The setters are given the values already held. The handle staying the same shows that they
    // return without refitting.
    caption.LetFontName(caption.FontName());
    caption.LetFontBold(caption.FontBold());
    EXPECT_EQ(caption.ViewingFont(), held);
    caption.LetFontBold(!caption.FontBold());
    EXPECT_NE(caption.ViewingFont(), held);
}

TEST_F(CaptionRecordTest, TheScreenFontShowsTheWidestLineAsWideAsOnPaper) {
    // The widest line is the second of three, so neither the first nor the last would do in its
    // place.
    auto s = LoadCaption(QStringLiteral("short\rThe widest line of all\rmid line"), 2000, 2000);
    clsCaption& caption = *s.caption;
    caption.RenderToViewingWindow();
    EXPECT_EQ(caption.WidestLineText(), QStringLiteral("The widest line of all"));
    document::MainCanvas& main = document::Main();
    // The printer width of the widest line, in pixels of the canvas. The fitted font may reach
    // this width but not exceed it.
    const int32_t target = modCommon::RoundToLong(main.PixPerPrnTwipX() * caption.WidestLineTwips());
    gdi::HFONT font = caption.ViewingFont();
    gdi::SIZE size;
    modUtilities::APIStrSize(main.CanvasDC(), font, caption.WidestLineText(), size);
    EXPECT_LE(size.cx, target);
    // One pixel taller would be wider than the line on paper.
    gdi::LogFont taller;
    // Reads back the description of the font in use, so the comparison font differs from it in
    // height alone.
    ASSERT_TRUE(gdi::GetObject(font, taller));
    // The height is negative, so taking 1 away makes the font one pixel taller.
    taller.lfHeight -= 1;
    gdi::HFONT tallerFont = gdi::CreateFontIndirect(taller);
    gdi::SIZE tallerSize;
    modUtilities::APIStrSize(main.CanvasDC(), tallerFont, caption.WidestLineText(), tallerSize);
    // Deletes the comparison font alone. The other one came from the caption, which goes on using
    // it.
    gdi::DeleteObject(tallerFont);
    EXPECT_GT(tallerSize.cx, target);
}

TEST_F(CaptionRecordTest, DeleteRemovesTheFormatRowAndTheCaptionRow) {
    auto s = LoadCaption(QStringLiteral("bye"), 2000, 2000);
    // The ID is taken before the deletion, as it is needed afterwards to look for the format row.
    const int32_t id = s.caption->ID();
    ASSERT_TRUE(tblCaptionExtraFindByCaptionID(id));
    s.caption->Delete();
    EXPECT_FALSE(tblCaptionExtraFindByCaptionID(id));
    // The format row is looked up by caption and the caption row by page element, so the two
    // checks cover both tables.
    EXPECT_FALSE(tblCaption::tblCaptionFindByPageElementID(1));
}

}  // namespace
