// The clip's picture states and its size check: the load clamps, each correction of the check
// with the fields it stores, and the state flags around loading and unloading.

#include <QStringList>
#include <cmath>

#include "document/ClipTestFixture.h"
#include "platform/dao/Dao.h"

// Exercises the corrections a clip makes to its crop and drawn size, comparing the clip's own
// values with what ends up in its database row. A test inserts a row, and Load then repairs what
// can be judged without a picture, such as negative edges, an uneven width or too great a height.
// LoadImage follows and fits the crop to the real pixels. The unit and the largest dimension are
// fixture values, so a test that changes them does so before loading its clip. The table functions
// work on a current row, which has to be selected with tblImageClipGoToID before a field is read
// or put.
class ClipSizingTest : public ClipDbTest {
protected:
    std::unique_ptr<clsImageClip> Clip(int32_t& id, int32_t left, int32_t top, int32_t width, int32_t height,
                                       double renderWidth,
                                       const QString& picture = QStringLiteral("p1000x800.png")) {
        // The file is drawn once and reused by later calls in the same test, so a loop over cases
        // shares one picture. Whatever name is passed, a file made here is 1000 x 800.
        if (!QFile::exists(PictureFolder() + QLatin1Char('/') + picture)) MakePicture(picture, 1000, 800);
        // The id goes back to the caller because the tests compare the stored row as well as the
        // clip.
        id = ClipRow(SourceRow(picture), left, top, width, height, renderWidth);
        auto clip = std::make_unique<clsImageClip>();
        // This reads the row only; the picture stays unloaded until the test calls LoadImage, so
        // the two stages can be checked apart.
        clip->Load(id, nullptr);
        return clip;
    }
};

TEST_F(ClipSizingTest, LoadClampsTheCropToTheLoadedPicture) {
    struct Case {
        int32_t left, top, width, height;
        int32_t eLeft, eTop, eWidth, eHeight;
    };
    // Near an edge the start moves back to leave 24 pixels: 990 becomes 1000 - 24 = 976 with width
    // 24, while the height of 100 still fits and stays. Where at least 24 pixels remain the start
    // is kept and only the size shrinks: from 500, a width of 800 becomes 500.
    const Case cases[] = {
        {100, 50, 10, 10, 100, 50, 24, 24},     // at least 24 x 24
        {990, 50, 100, 100, 976, 50, 24, 100},  // too far right
        {50, 790, 100, 100, 50, 776, 100, 24},  // too far down
        {-5, -7, 200, 100, 0, 0, 200, 100},     // negative edges
        {0, 0, 1200, 600, 0, 0, 1000, 600},     // wider than the picture
        {500, 0, 800, 900, 500, 0, 500, 800},   // past both edges
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        auto clip = Clip(id, c.left, c.top, c.width, c.height, 2880);
        clip->LoadImage();
        // Without a usable picture there are no pixel bounds to clamp to, so the comparisons below
        // would mean nothing.
        ASSERT_TRUE(clip->SourceImageUsable());
        EXPECT_EQ(clip->CropLeft(), c.eLeft) << c.left << "," << c.top;
        EXPECT_EQ(clip->CropTop(), c.eTop) << c.left << "," << c.top;
        EXPECT_EQ(clip->CropWidth(), c.eWidth) << c.left << "," << c.top;
        EXPECT_EQ(clip->CropHeight(), c.eHeight) << c.left << "," << c.top;
        const StoredCrop s = Stored(id);
        EXPECT_EQ(s.left, c.eLeft);
        EXPECT_EQ(s.top, c.eTop);
        EXPECT_EQ(s.width, c.eWidth);
        EXPECT_EQ(s.height, c.eHeight);
        // The drawn height is not set by the test but follows from the corrected crop: 200 x 100
        // at 2880 wide gives 1440.
        EXPECT_DOUBLE_EQ(clip->RenderHeight(), double(c.eHeight) / c.eWidth * 2880);
    }
}

TEST_F(ClipSizingTest, CropEditsOnALoadedPictureStayInside) {
    int32_t id = 0;
    auto clip = Clip(id, 0, 0, 1200, 600, 2880);
    clip->LoadImage();
    EXPECT_EQ(clip->CropWidth(), 1000);
    // An edit may go below the 24 pixels a load insists on: the top stops at the last pixel row,
    // 799, and the height shrinks to the 1 row left.
    clip->LetCropTop(900);
    EXPECT_EQ(clip->CropTop(), 799);
    EXPECT_EQ(clip->CropHeight(), 1);
    EXPECT_EQ(Stored(id).top, 799);
    EXPECT_EQ(Stored(id).height, 1);
    clip->AdjustCropping(-3, 10, 300, 200);
    EXPECT_EQ(clip->CropLeft(), 0);
    EXPECT_EQ(Stored(id).left, 0);
    EXPECT_TRUE(clip->IsCropped());
    // A crop equal to the whole 1000 x 800 picture counts as uncropped, and losing a single row
    // from the top is enough to count as cropped again.
    clip->AdjustCropping(0, 0, 1000, 800);
    EXPECT_FALSE(clip->IsCropped());
    clip->LetCropTop(1);
    EXPECT_TRUE(clip->IsCropped());
    EXPECT_EQ(clip->CropHeight(), 799);
}

TEST_F(ClipSizingTest, RenderWidthIsKeptInHundredthsOfTheUnitAndInsideTheLimits) {
    struct Case {
        double unit, width, expected;
    };
    // The width is divided by the unit, rounded to two decimals and multiplied back: 1234.5678 /
    // 1440 = 0.857, so 0.86 x 1440 = 1238.4. The limits are 720, half an inch, and 17280, twelve
    // inches.
    const Case cases[] = {
        {1440, 1234.5678, 1238.4},         // 0.86 inch
        {566.9291338582677, 1000, 997.8},  // 1.76 cm, to the nearest hundredth
        {1440, 100, 720},                  // raised to the smallest width
        {1440, 20000, 17280},              // lowered to the largest dimension
    };
    for (const Case& c : cases) {
        // Set before the clip is made, since loading rounds the width to the unit as well.
        twipsPerThis = c.unit;
        int32_t id = 0;
        auto clip = Clip(id, 0, 0, 100, 100, 3000);
        clip->LetRenderWidth(c.width);
        // The tolerance covers the expected values being written to one decimal: 1.76 x 566.929 is
        // about 997.795, not exactly 997.8. The stored width must still equal the clip's.
        EXPECT_NEAR(clip->RenderWidth(), c.expected, 0.05) << c.width;
        EXPECT_DOUBLE_EQ(Stored(id).renderWidth, clip->RenderWidth());
    }
}

TEST_F(ClipSizingTest, ATooWidePictureIsRecentredOrMovedToTheLeftEdge) {
    struct Case {
        double left, expectedLeft;
    };
    // Largest dimension 5000 on a printable width of 11520 (a unit of 100 twips keeps the
    // numbers whole): a 7000-twip picture loses 2000; when it started early enough its left
    // edge moves right by half of that, and to 0 when the picture then still ends before the
    // printable width.
    maxDimension = 5000;
    twipsPerThis = 100;
    // From 6000 the edge moves to 7000, and 7000 + 5000 = 12000 passes 11520, so it stays there.
    // From 100 it would reach 1100 and end at 6100, so it goes to 0. From 7000 it does not move.
    const Case cases[] = {{6000, 7000}, {100, 0}, {7000, 7000}};
    for (const Case& c : cases) {
        const int32_t id = ClipRow(SourceRow(QStringLiteral("none.png")), 0, 0, 100, 100, 3000, c.left);
        clsImageClip clip;
        clip.Load(id, nullptr);
        clip.LetRenderWidth(7000);
        EXPECT_DOUBLE_EQ(clip.RenderWidth(), 5000);
        EXPECT_DOUBLE_EQ(clip.RenderLeft(), c.expectedLeft);
        tblImageClip::tblImageClipGoToID(id);
        bool n = true;
        EXPECT_DOUBLE_EQ(tblImageClip::tblImageClipGetRenderLeft(n), c.expectedLeft);
    }
}

TEST_F(ClipSizingTest, ATallCropIsCutAtTheBottom) {
    // 100 pixels across 1440 twips is 14.4 twips per pixel, so 2000 rows would be 28800 high. The
    // limit of 17280 equals 1200 rows; the cut leaves 1199, which is 17265.6. The top of -300,
    // above the paper, becomes 0.
    const int32_t id = ClipRow(SourceRow(QStringLiteral("none.png")), 0, 0, 100, 2000, 1440, 1440, -300);
    clsImageClip clip;
    clip.Load(id, nullptr);
    EXPECT_EQ(clip.CropHeight(), 1199);
    EXPECT_NEAR(clip.RenderHeight(), 17265.6, 1e-9);
    EXPECT_DOUBLE_EQ(clip.RenderTop(), 0);
    EXPECT_EQ(Stored(id).height, 1199);
    tblImageClip::tblImageClipGoToID(id);
    bool n = true;
    EXPECT_DOUBLE_EQ(tblImageClip::tblImageClipGetRenderTop(n), 0);
}

TEST_F(ClipSizingTest, ZeroAndNegativeCropsAreMadeValidWithoutAPicture) {
    // With no picture loaded the smallest crop is 1 x 1, not the 24 x 24 applied against real
    // pixels.
    const int32_t id = ClipRow(SourceRow(QStringLiteral("none.png")), -4, -2, 0, -9, 1440);
    clsImageClip clip;
    clip.Load(id, nullptr);
    const StoredCrop s = Stored(id);
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.height, 1);
}

TEST_F(ClipSizingTest, PictureStatesAcrossLoadAndUnload) {
    int32_t id = 0;
    auto clip = Clip(id, 0, 0, 500, 400, 2880);
    EXPECT_FALSE(clip->SourceImageIsLoaded());
    // Before loading, missing means that no picture is held, not that the file is absent: Clip has
    // just made sure it exists.
    EXPECT_TRUE(clip->SourceImageMissing());
    EXPECT_TRUE(clip->SourceImageUnLoadable());
    clip->LoadImage();
    EXPECT_TRUE(clip->SourceImageIsLoaded());
    EXPECT_TRUE(clip->SourceImageUsable());
    EXPECT_EQ(clip->SourcePixelsWide(), 1000);
    EXPECT_EQ(clip->Name(), QStringLiteral("p1000x800.png"));
    clip->UnLoadImage();
    EXPECT_FALSE(clip->SourceImageIsLoaded());
    EXPECT_TRUE(clip->SourceImageMissing());
    EXPECT_FALSE(clip->SourceImageUsable());

    // A missing picture: loaded, missing, not unloadable; the row keeps its crop.
    const int32_t lost = ClipRow(SourceRow(QStringLiteral("lost.png")), 5000, 6000, 10, 10, 2880);
    clsImageClip missing;
    missing.Load(lost, nullptr);
    missing.LoadImage();
    EXPECT_TRUE(missing.SourceImageIsLoaded());
    EXPECT_TRUE(missing.SourceImageMissing());
    EXPECT_FALSE(missing.SourceImageUnLoadable());
    // A left edge of 5000 survives because there is no picture width to clamp it to, so a file
    // that is temporarily gone does not cost the user the crop.
    EXPECT_EQ(Stored(lost).left, 5000);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(ClipSizingTest, ReplacingThePictureLoadsTheNewRow) {
    int32_t id = 0;
    auto clip = Clip(id, 0, 0, 1000, 800, 2880);
    clip->LoadImage();
    MakePicture(QStringLiteral("small.png"), 200, 100);
    // Changing the source id does not touch the picture in memory. After unloading and loading,
    // the old 1000 x 800 crop is clamped to the new 200 x 100 pixels.
    clip->LetSourceImageID(SourceRow(QStringLiteral("small.png")));
    EXPECT_EQ(clip->SourcePixelsWide(), 1000) << "the old picture stays until the next load";
    clip->UnLoadImage();
    clip->LoadImage();
    EXPECT_EQ(clip->SourcePixelsWide(), 200);
    EXPECT_EQ(clip->CropWidth(), 200);
    EXPECT_EQ(clip->CropHeight(), 100);
}

// A load, and the picture's load for the canvas, write into the clip's row only the size fields
// its check changes, all in one transaction; a row that holds the right sizes is not written.
TEST_F(ClipSizingTest, TheSizeCheckWritesOnlyWhatTheRowDoesNotHoldInOneTransaction) {
    struct Row {
        double renderTop, renderLeft, renderWidth;
        int32_t cropTop, cropHeight, cropLeft, cropWidth;
    };
    // The braces evaluate left to right and fill Row by position, so the getters must keep the
    // order of its fields. The call leaves the table on this row.
    const auto read = [](int32_t id) {
        using namespace tblImageClip;
        tblImageClipGoToID(id);
        bool n = false;
        return Row{tblImageClipGetRenderTop(n), tblImageClipGetRenderLeft(n), tblImageClipGetRenderWidth(n),
                   tblImageClipGetCropTop(n),   tblImageClipGetCropHeight(n), tblImageClipGetCropLeft(n),
                   tblImageClipGetCropWidth(n)};
    };
    // Compares exactly, so a width one floating-point step off counts as a change. Names come out
    // in this fixed order, which the strings in the cases must follow.
    const auto differing = [](const Row& a, const Row& b) {
        QStringList names;
        if (a.renderTop != b.renderTop) names << QStringLiteral("RenderTop");
        if (a.renderLeft != b.renderLeft) names << QStringLiteral("RenderLeft");
        if (a.renderWidth != b.renderWidth) names << QStringLiteral("RenderWidth");
        if (a.cropTop != b.cropTop) names << QStringLiteral("CropTop");
        if (a.cropHeight != b.cropHeight) names << QStringLiteral("CropHeight");
        if (a.cropLeft != b.cropLeft) names << QStringLiteral("CropLeft");
        if (a.cropWidth != b.cropWidth) names << QStringLiteral("CropWidth");
        return names.join(QLatin1Char(' '));
    };
    // The split shows which stage can know what. A crop of 800 from left 500 looks valid until the
    // picture's 1000 pixels are known, so only LoadImage cuts it to 500. A crop 100 wide and 800
    // high at 2880 is 23040 twips tall, over 17280, which Load finds alone.
    struct Case {
        const char* name;
        Row row;
        const char* loadWrites;     // the fields the load changes, in one transaction
        const char* pictureWrites;  // then those the picture's load changes
    };
    // A 1000 x 800 picture, inches; widths from half an inch to 12 inches.
    const Case cases[] = {
        {"right sizes", {1440, 1440, 2880, 0, 800, 0, 1000}, "", ""},
        {"right sizes, a crop", {0, 300, 1238.4, 10, 300, 20, 400}, "", ""},
        {"width between hundredths", {1440, 1440, 1234.5678, 0, 800, 0, 1000}, "RenderWidth", ""},
        {"width one step above a hundredth",
         {1440, 1440, std::nextafter(2880.0, 3000.0), 0, 800, 0, 1000},
         "RenderWidth",
         ""},
        {"negative crop edges", {1440, 1440, 2880, -7, 100, -5, 200}, "CropTop CropLeft", ""},
        {"too tall, above the paper", {-300, 1440, 2880, 0, 800, 0, 100}, "RenderTop CropHeight", ""},
        {"crop past the picture", {1440, 1440, 2880, 0, 900, 500, 800}, "", "CropHeight CropWidth"},
    };
    const QString picture = QStringLiteral("p1000x800.png");
    MakePicture(picture, 1000, 800);
    const int32_t source = SourceRow(picture);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A whole row with its frame, as a load leaves it, then given the case's sizes.
        const int32_t id = ClipRow(source, 0, 0, 1000, 800, 2880);
        // This temporary clip's load may write to the new row; doing it here keeps those writes
        // out of the counts taken below.
        clsImageClip().Load(id, nullptr);
        {
            using namespace tblImageClip;
            tblImageClipGoToID(id);
            tblImageClipPutRenderTop(c.row.renderTop);
            tblImageClipPutRenderLeft(c.row.renderLeft);
            tblImageClipPutRenderWidth(c.row.renderWidth);
            tblImageClipPutCropTop(c.row.cropTop);
            tblImageClipPutCropHeight(c.row.cropHeight);
            tblImageClipPutCropLeft(c.row.cropLeft);
            tblImageClipPutCropWidth(c.row.cropWidth);
        }
        const Row before = read(id);

        clsImageClip clip;
        // The counter keeps running across cases, so only the difference from this point is
        // meaningful.
        int64_t commits = dao::WriteCommits();
        clip.Load(id, nullptr);
        const bool loadWrites = *c.loadWrites != '\0';
        // One commit is expected even when two fields change, as with CropTop and CropLeft;
        // separate writes for each field would give 2.
        EXPECT_EQ(dao::WriteCommits() - commits, loadWrites ? 1 : 0);
        const Row loaded = read(id);
        EXPECT_EQ(differing(before, loaded), QLatin1String(c.loadWrites));

        // Sampled again so that the picture's load is counted apart from the row's load.
        commits = dao::WriteCommits();
        clip.LoadImage();
        // An unusable picture would skip the pixel clamps, and the cases expecting no write would
        // then pass without testing anything.
        ASSERT_TRUE(clip.SourceImageUsable());
        const bool pictureWrites = *c.pictureWrites != '\0';
        EXPECT_EQ(dao::WriteCommits() - commits, pictureWrites ? 1 : 0);
        const Row shown = read(id);
        EXPECT_EQ(differing(loaded, shown), QLatin1String(c.pictureWrites));

        // The row holds the clip's values.
        EXPECT_EQ(shown.renderTop, clip.RenderTop());
        EXPECT_EQ(shown.renderLeft, clip.RenderLeft());
        EXPECT_EQ(shown.renderWidth, clip.RenderWidth());
        EXPECT_EQ(shown.cropTop, clip.CropTop());
        EXPECT_EQ(shown.cropHeight, clip.CropHeight());
        EXPECT_EQ(shown.cropLeft, clip.CropLeft());
        EXPECT_EQ(shown.cropWidth, clip.CropWidth());

        // Loaded again, the row is right: nothing more is written.
        commits = dao::WriteCommits();
        clsImageClip again;
        again.Load(id, nullptr);
        again.LoadImage();
        // Covers both stages together: corrected values must themselves pass the check unchanged,
        // or each opening of a clip would write its row again.
        EXPECT_EQ(dao::WriteCommits(), commits);
    }
}
