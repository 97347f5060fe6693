// The image object: attributes, the operation frame, progress, Render, the buffer's rules, and
// the imports and exports that do not go through picture files.

#include <QClipboard>
#include <QGuiApplication>

#include "ImagingFixture.h"
#include "platform/isource/Internal.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/imaging/Globals.h"
#include "src/imaging/modUtilitiesImgX.h"

namespace {

using ImgXTest = ImagingTest;

// Drives the image object through its public calls and its f_ methods, checking the number, source
// and text of errors and, in several tests, that a refused call leaves the image as it was. Pixels
// mostly enter through the fixture's Make helpers, which build a byte array and import it, and are
// read back through the byte array export. That export turns an 8-bit image into a 24-bit one, so
// depth has to be checked before pixels are read. The object count, the progress callback and the
// library's last error outlive a single image, so tests reset, finish or restore them.
TEST_F(ImgXTest, AttributeDefaultsAndRefusals) {
    ImgX img;
    EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 0);
    EXPECT_EQ(img.Attrib(ixaDotsPerInchX).toInt(), 96);
    EXPECT_EQ(img.Attrib(ixaJPGQuality).toInt(), 100);
    EXPECT_EQ(img.Attrib(ixaWMFDefWidth).toInt(), 640);
    EXPECT_EQ(img.Attrib(ixaWMFDefHeight).toInt(), 480);
    EXPECT_TRUE(img.Attrib(ixaChangedEvents).toBool());
    EXPECT_FALSE(img.Attrib(ixaProgressEvents).toBool());
    EXPECT_TRUE(img.Attrib(ixaJPGCommentKeys).toBool());
    EXPECT_EQ(img.Attrib(ixaIconBackColor).toUInt(), 0xFFFFFFu);
    // Reading an unknown attribute gives an invalid value without an error, whereas writing the
    // same number 99 is refused below.
    EXPECT_FALSE(img.Attrib(99).isValid());

    struct Refusal {
        int attr;
        QVariant value;
        const char* source;
        const char* text;
    } refusals[] = {
        {1, 8, "ImgX.Attrib(ixaBitsPerPixel)", "ixaBitsPerPixel is read only."},
        {3, 0, "ImgX.Attrib(ixaDotsPerInchX)", "Invalid DPI Value."},
        {4, -5, "ImgX.Attrib(ixaDotsPerInchY)", "Invalid DPI Value."},
        {8, 2, "ImgX.Attrib(ixaHBITMAPType)",
         "Invalid Value.  Must be 0=CreateDIBitmap or 1=CreateDIBSection."},
        {9, -1, "ImgX.Attrib(ixaIconBackColor)", "Invalid Color Value"},
        {11, 4, "ImgX.Attrib(ixaJPGDCT)",
         "Invalid Value.  Must be 0=Default, 1=Accurate, 2=Fast or 3=FloatingPoint."},
        {13, 0, "ImgX.Attrib(ixaJPGQuality)", "Invalid Value.  Must be within 1 and 100."},
        {13, 101, "ImgX.Attrib(ixaJPGQuality)", "Invalid Value.  Must be within 1 and 100."},
        {14, "x", "ImgX.Attrib(ixaLastFileName)", "ImgX.Attrib(ixaLastFileName) is Read Only."},
        {15, "x", "ImgX.Attrib(ixaLastFilePath)", "ImgX.Attrib(ixaLastFilePath) is Read Only."},
        {16, 1, "ImgX.Attrib(ixaLastFileType)", "ImgX.Attrib(ixaLastFileType) is Read Only."},
        {18, 0x7F000000, "ImgX.Attrib(ixaWMFBackColor)", "Invalid Color Value"},
        {19, 0, "ImgX.Attrib(ixaWMFDefHeight)", "Invalid Value.  Must be greater than 0."},
        {20, 0, "ImgX.Attrib(ixaWMFDefWidth)", "Invalid Value.  Must be greater than 0."},
        {23, "x", "ImgX.Attrib(ixaProgressText)", "ixaProgressText is read only."},
        {24, 4, "ImgX.Attrib(ixaTIFCompression)", "Invalid Compression Code."},
        {24, 2.5, "ImgX.Attrib(ixaTIFCompression)", "Invalid Compression Code."},
        {99, 1, "ImgX.Attrib(ixaLastFileType)", "Invalid Attribute Parameter."},
        {0, 1, "ImgX.Attrib(ixaLastFileType)", "Invalid Attribute Parameter."},
    };
    // A refusal is error 5 with the attribute named in its source. The unknown numbers 99 and 0
    // have no name of their own and report ixaLastFileType, so callers cannot rely on the source
    // there.
    for (const auto& r : refusals) EXPECT_PROGRAM_ERROR(img.LetAttrib(r.attr, r.value), 5, r.source, r.text);
    EXPECT_EQ(img.Attrib(ixaJPGQuality).toInt(), 100);  // refusals keep the value
    // Text that is no number fails in conversion, before the range check, and so gives error 13
    // instead of 5.
    EXPECT_PROGRAM_ERROR(img.LetAttrib(ixaJPGQuality, QStringLiteral("high")), 13,
                         "ImgX.Attrib(ixaJPGQuality)", "Type mismatch");
}

TEST_F(ImgXTest, AttributesConvertAndStore) {
    ImgX img;
    img.LetAttrib(ixaJPGQuality, 1);
    EXPECT_EQ(img.Attrib(ixaJPGQuality).toInt(), 1);
    // Fractions round half to even before they are stored: 50.5 becomes 50 and 51.5 becomes 52.
    // The compression code differs, since 2.5 is refused there.
    img.LetAttrib(ixaJPGQuality, 50.5);
    EXPECT_EQ(img.Attrib(ixaJPGQuality).toInt(), 50);
    img.LetAttrib(ixaJPGQuality, 51.5);
    EXPECT_EQ(img.Attrib(ixaJPGQuality).toInt(), 52);
    img.LetAttrib(ixaTIFCompression, 2);
    EXPECT_EQ(img.Attrib(ixaTIFCompression).toInt(), 2);
    // Flags convert the way a Boolean does: a nonzero number such as 7 is true, and the word False
    // is read as false although it is text that is not empty.
    img.LetAttrib(ixaBMPOption, 7);
    EXPECT_TRUE(img.Attrib(ixaBMPOption).toBool());
    img.LetAttrib(ixaBMPOption, QStringLiteral("False"));
    EXPECT_FALSE(img.Attrib(ixaBMPOption).toBool());
    img.LetAttrib(ixaPNGValue, 0.45);
    EXPECT_DOUBLE_EQ(img.Attrib(ixaPNGValue).toDouble(), 0.45);
    // A system colour is translated to its colour value when stored.
    img.LetAttrib(ixaIconBackColor, qint64(0x80000000u | gdi::COLOR_WINDOW));
    EXPECT_EQ(img.Attrib(ixaIconBackColor).toUInt(), gdi::GetSysColor(gdi::COLOR_WINDOW));
    img.LetAttrib(ixaDotsPerInchX, 300);
    EXPECT_EQ(img.Attrib(ixaDotsPerInchX).toInt(), 300);
}

TEST_F(ImgXTest, ScreenResolutionIsTheDefault) {
    ui::ScreenMetrics m;
    // An inch has 1440 twips, so 1440 / 12 = 120 DPI across and 1440 / 15 = 96 down. The metrics
    // must be set before the image is constructed for its defaults to reflect them.
    m.TwipsPerPixelX = 12;  // 120 DPI
    m.TwipsPerPixelY = 15;
    ui::SetScreenMetrics(m);
    ImgX img;
    EXPECT_EQ(img.Attrib(ixaDotsPerInchX).toInt(), 120);
    EXPECT_EQ(img.Attrib(ixaDotsPerInchY).toInt(), 96);
}

TEST_F(ImgXTest, LiveCountAndItsReportAtTheEnd) {
    // Counts are compared with this starting value because the counter is global to the process
    // and need not be 0 here.
    const int32_t before = modUtilities::ImgXCount();
    {
        ImgX a, b;
        EXPECT_EQ(modUtilities::ImgXCount(), before + 2);
        EXPECT_EQ(&a.Support(), &b.Support());  // one shared support object
    }
    EXPECT_EQ(modUtilities::ImgXCount(), before);

    const QString log = ui::ProgramFolder() + QStringLiteral("/TYError.Log");
    // A log left from an earlier run would spoil the check that a count of 0 writes nothing.
    QFile::remove(log);
    modUtilities::RegisterImgXCountReport();
    // Registration fills a hook in modMain, through which the closing step reaches the imaging
    // code. Running the step without it installed would test nothing.
    ASSERT_TRUE(modMain::ReportImgXCountStep().Installed());
    // The count is forced to 0 so that the first run has nothing to report and the two images
    // below bring it to exactly 2.
    modUtilities::SetImgXCount(0);
    modMain::ReportImgXCountStep()->Run();
    EXPECT_FALSE(QFile::exists(log));
    {
        ImgX left1, left2;
        modMain::ReportImgXCountStep()->Run();
    }
    EXPECT_TRUE(ReadAll(log).contains("There are 2 ImgX objects loaded."));
    // Puts back the real count. The two images have already lowered the forced one to 0 again,
    // which would be wrong for other images still alive.
    modUtilities::SetImgXCount(before);
    // Empties the hook so that the report does not stay installed for the tests that follow.
    modMain::ReportImgXCountStep().Install(nullptr);
    QFile::remove(log);
}

TEST_F(ImgXTest, RaiseErrorAndCommit) {
    ImgX img;
    // The base alone means library code 0, so raising it does nothing. This lets a caller pass on
    // a result without testing it for success first.
    EXPECT_NO_THROW(img.f_RaiseError(ImgXGlobals::kISErrorBase, QStringLiteral("x"), QStringLiteral("OK")));
    EXPECT_PROGRAM_ERROR(
        img.f_RaiseError(ErrNo::InvalidCall, QStringLiteral("ImgX.Test"), QStringLiteral("m")), 5,
        "ImgX.Test", "m");

    int changed = 0;
    img.Changed = [&] { ++changed; };
    auto b = std::make_unique<ImgX_Buffer>();
    ASSERT_TRUE(b->Allocate(2, 2, 24));
    // The commit takes ownership of the buffer, makes it the image's content, marks the image
    // changed and raises Changed once.
    img.f_CommitBuffer(std::move(b), QStringLiteral("NO UNDO"));
    EXPECT_TRUE(img.IsChanged());
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(img.Attrib(ixaBitsPerPixel).toInt(), 24);
    img.LetAttrib(ixaChangedEvents, false);
    img.Import().FromNew(3, 3, 0);
    // The import still commits a new picture, but with ixaChangedEvents off the count stays at 1.
    EXPECT_EQ(changed, 1);
}

TEST_F(ImgXTest, ProgressCancelAtTheStartEndsTheRun) {
    ImgX img;
    MakeRich(img);
    img.LetAttrib(ixaProgressEvents, true);
    std::vector<int> events;
    img.Progress = [&](int32_t& percent, bool& cancel) {
        events.push_back(percent);
        // Cancelling on the very first event stops the run before the export has opened its file.
        // The error source therefore ends in f_StartProgress.
        if (percent == 0) cancel = true;
    };
    EXPECT_PROGRAM_ERROR(img.Export().ToFile(Path("c.bmp"), ixtBMP), ImgXErr::Aborted,
                         "ImgX.Export.ToFile.f_StartProgress", "Operation Aborted");
    // A cancelled run still ends with 100, so a holder that shows a progress bar can close it on
    // that event.
    EXPECT_EQ(events, (std::vector<int>{0, 100}));
    EXPECT_FALSE(QFile::exists(Path("c.bmp")));
    // The callback was given back: the next run starts again from 0 and ends at 100.
    events.clear();
    img.Progress = [&](int32_t& percent, bool&) { events.push_back(percent); };
    img.Export().ToFile(Path("c.bmp"), ixtBMP);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), 0);
    EXPECT_EQ(events.back(), 100);
}

TEST_F(ImgXTest, ProgressCallbackRaisesEachPercentOnce) {
    ImgX img;
    MakeRich(img);
    img.LetAttrib(ixaProgressEvents, true);
    std::vector<int> events;
    img.Progress = [&](int32_t& percent, bool&) { events.push_back(percent); };
    img.f_StartProgress(QStringLiteral("ImgX.Test"), QStringLiteral("Testing."));
    EXPECT_EQ(img.Attrib(ixaProgressText).toString(), QStringLiteral("Testing."));
    // The result 1 tells the library to go on. One of three is 33 percent and raises an event.
    EXPECT_EQ(ImgXGlobals::ProgressCallback(1, 3), 1);
    EXPECT_EQ(ImgXGlobals::ProgressCallback(1, 3), 1);  // same percent: no event
    // One of eight is 12.5, rounded to 12. It is lower than the 33 before it and is still raised,
    // since the callback looks for a different percent, not a higher one.
    EXPECT_EQ(ImgXGlobals::ProgressCallback(1, 8), 1);
    img.f_EndProgress();
    EXPECT_EQ(events, (std::vector<int>{0, 33, 12, 100}));

    // A cancel during the library's work stops it with the abort error.
    events.clear();
    img.Progress = [&](int32_t& percent, bool& cancel) {
        events.push_back(percent);
        // The two ends are left out so that the cancel falls inside the library's work and not on
        // the start event, which has its own error source.
        if (percent > 0 && percent < 100) cancel = true;
    };
    ImgX big;
    MakeRich(big, 400, 300);
    big.LetAttrib(ixaProgressEvents, true);
    // The copied handler still refers to the same events vector, so the events of both images
    // would land in one list.
    big.Progress = img.Progress;
    try {
        big.Export().ToFile(Path("big.png"), ixtPNG);
        // A writer that reports no progress finishes; nothing to check then.
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ImgXErr::Aborted);
        EXPECT_EQ(e.Source, QStringLiteral("ImgX.Export.ToFile"));
        EXPECT_FALSE(QFile::exists(Path("big.png")));
    }
}

// Every error the image raises leaves through its one error routine, which closes a progress
// run first: the holder sees the run end at 100 and the callback is free for the next run.
TEST_F(ImgXTest, EveryRaisedErrorEndsTheProgressRun) {
    struct Case {
        const char* What;
        std::function<void(ImgX&)> Raise;
        int32_t Number;
    };
    // The cases fail for different reasons, in attributes, pixel access and palette access, to
    // show that each way out closes the run.
    const std::vector<Case> cases = {
        {"refused attribute", [](ImgX& i) { i.LetAttrib(ixaJPGQuality, 500); }, ErrNo::InvalidCall},
        {"attribute of the wrong type", [](ImgX& i) { i.LetAttrib(ixaJPGQuality, QStringLiteral("x")); },
         ErrNo::TypeMismatch},
        {"pixel outside", [](ImgX& i) { i.Pixel(-1, 0); }, ErrNo::InvalidCall},
        {"palette of a 24-bit picture", [](ImgX& i) { i.Palette(0); }, ErrNo::InvalidCall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ImgX img;
        MakeRich(img);
        img.LetAttrib(ixaProgressEvents, true);
        std::vector<int> events;
        img.Progress = [&](int32_t& percent, bool&) { events.push_back(percent); };
        // The run is opened by hand and not closed here, so the 100 in the list can only come from
        // the error raised next.
        img.f_StartProgress(QStringLiteral("ImgX.Test"), QStringLiteral("Testing."));
        try {
            c.Raise(img);
            ADD_FAILURE() << "nothing raised";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.Number, c.Number);
        }
        EXPECT_EQ(events, (std::vector<int>{0, 100}));
        // A second image starts its own run straight after the failure. It gets 0 and 100 only if
        // the first image no longer holds the shared callback.
        ImgX next;
        MakeRich(next);
        next.LetAttrib(ixaProgressEvents, true);
        std::vector<int> nextEvents;
        next.Progress = [&](int32_t& percent, bool&) { nextEvents.push_back(percent); };
        next.f_StartProgress(QStringLiteral("ImgX.Test"), QStringLiteral("Testing."));
        next.f_EndProgress();
        EXPECT_EQ(nextEvents, (std::vector<int>{0, 100}));
    }
}

TEST_F(ImgXTest, MemoryStatusAmounts) {
    EXPECT_DOUBLE_EQ(ImgX::MemoryMegabytes(1048576), 1.00);
    // Amounts are in units of 1048576 bytes, rounded to two decimals: 1000000 / 1048576 = 0.9537
    // gives 0.95.
    EXPECT_DOUBLE_EQ(ImgX::MemoryMegabytes(1000000), 0.95);
    ImgX img;
    int reports = 0;
    double physical = 0;
    img.MemoryStatus = [&](int32_t, double p, double, double, double, double, double) {
        ++reports;
        physical = p;
    };
    img.Import().FromNew(4, 4, 0);
    EXPECT_EQ(reports, 0);  // off by default
    img.LetAttrib(ixaMemoryStatusEvents, true);
    img.Import().FromNew(4, 4, 0);
    // Only the presence of reports is checked, because their number and the memory amounts depend
    // on the import's steps and the machine.
    EXPECT_GT(reports, 0);
    EXPECT_GT(physical, 1.0);
}

TEST_F(ImgXTest, RenderDrawsOneToOneAndChecksItsArguments) {
    ImgX img;
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    img.Render(dc.get(), 0, 0, 0, 0, 0, 0, 0, 0, gdi::SRCCOPY);  // empty: nothing, no error
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));

    MakeRich(img, 17, 11);
    // Source and target sizes of 0 mean the whole picture at its own size. The 17 x 11 picture
    // therefore covers columns 5 to 21 and rows 6 to 16.
    img.Render(dc.get(), 0, 0, 0, 0, 5, 6, 0, 0, gdi::SRCCOPY);
    const ImgXByteArray px = Pixels(img);
    ImgXByteArray p = px;
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 17; ++x)
            ASSERT_EQ(canvas.pixel(5 + x, 6 + y), qRgb(p(0, x, y), p(1, x, y), p(2, x, y))) << x << "," << y;
    // These three pixels touch the picture's left, right and lower edges from outside, at 5 - 1 =
    // 4, 5 + 17 = 22 and 6 + 11 = 17.
    EXPECT_EQ(canvas.pixel(4, 6), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(22, 6), qRgb(255, 255, 255));
    EXPECT_EQ(canvas.pixel(5, 17), qRgb(255, 255, 255));
    EXPECT_EQ(gdi::GetStretchBltMode(dc.get()), gdi::BLACKONWHITE);  // restored

    // Part of the picture, twice its size.
    img.Render(dc.get(), 2, 3, 4, 2, 0, 0, 8, 4, gdi::SRCCOPY);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(p(0, 2, 3), p(1, 2, 3), p(2, 2, 3)));
    EXPECT_EQ(canvas.pixel(7, 3), qRgb(p(0, 5, 4), p(1, 5, 4), p(2, 5, 4)));

    const QString src = QStringLiteral("ImgX.Render");
    // Several arguments are wrong at once to fix the order of the checks: FromW, FromH, ToW, ToH,
    // then the raster operation. The first bad one is the one named.
    EXPECT_PROGRAM_ERROR(img.Render(dc.get(), 0, 0, -1, -1, 0, 0, -1, -1, 1), 5, src,
                         "Invalid FromW Parameter");
    EXPECT_PROGRAM_ERROR(img.Render(dc.get(), 0, 0, 0, -1, 0, 0, -1, 0), 5, src, "Invalid FromH Parameter");
    EXPECT_PROGRAM_ERROR(img.Render(dc.get(), 0, 0, 0, 0, 0, 0, -1, 0), 5, src, "Invalid ToW Parameter");
    EXPECT_PROGRAM_ERROR(img.Render(dc.get(), 0, 0, 0, 0, 0, 0, 0, -1), 5, src, "Invalid ToH Parameter");
    EXPECT_PROGRAM_ERROR(img.Render(dc.get(), 0, 0, 0, 0, 0, 0, 0, 0, 1), 5, src,
                         "Invalid RasterOp Parameter");
}

// A byte array drawn as an image object holding it renders it: the same pixels for pictures of
// few and of many colours, whole or in part, stretched or shrunk, through every raster operation;
// what the import or Render refuses is not drawn.
TEST_F(ImgXTest, ByteArraysDrawAsTheImageObjectsHoldingThemRender) {
    ImgX few, rich;
    MakeFew(few, 13, 9);
    MakeRich(rich, 17, 11);
    const ImgXByteArray pictures[] = {Pixels(few), Pixels(rich)};
    struct Case {
        const char* name;
        int32_t fromX, fromY, fromW, fromH, toX, toY, toW, toH;
        uint32_t rop;
    } cases[] = {
        {"whole at its size", 0, 0, 0, 0, 5, 6, 0, 0, gdi::SRCCOPY},
        {"a face's rectangle", 0, 0, 13, 9, 3, 2, 13, 9, gdi::SRCCOPY},
        {"part, stretched", 2, 3, 4, 2, 0, 0, 8, 4, gdi::SRCCOPY},
        {"shrunk", 0, 0, 0, 0, 1, 1, 7, 5, gdi::SRCCOPY},
        {"past the picture's edge", 0, 0, 20, 14, 2, 2, 20, 14, gdi::SRCCOPY},
        {"and", 0, 0, 0, 0, 4, 4, 0, 0, gdi::SRCAND},
        {"paint", 0, 0, 0, 0, 4, 4, 0, 0, gdi::SRCPAINT},
        {"invert", 0, 0, 0, 0, 4, 4, 0, 0, gdi::SRCINVERT},
        {"not copy", 0, 0, 0, 0, 4, 4, 0, 0, gdi::NOTSRCCOPY},
    };
    // The backdrop varies from pixel to pixel because the and, paint and invert operations mix it
    // into the result. A plain one could hide a misplaced drawing.
    const auto backdrop = [] {
        QImage canvas(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) canvas.setPixel(x, y, qRgb(x * 6, y * 8, (x ^ y) * 7));
        return canvas;
    };
    for (const ImgXByteArray& pixels : pictures) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            QImage expected = backdrop(), actual = backdrop();
            {
                // The image object's own Render supplies the expected canvas, so the test holds
                // the two paths equal without fixing how stretching picks its pixels.
                auto dc = gdi::DeviceContext::ForImage(&expected);
                ImgX image;
                image.Import().FromByteArray(pixels);
                image.Render(dc.get(), c.fromX, c.fromY, c.fromW, c.fromH, c.toX, c.toY, c.toW, c.toH, c.rop);
            }
            {
                auto dc = gdi::DeviceContext::ForImage(&actual);
                // RenderByteArray answers with true or false where the image object raises an
                // error, so a refused drawing has to be noticed from the result.
                ASSERT_TRUE(RenderByteArray(dc.get(), pixels, c.fromX, c.fromY, c.fromW, c.fromH, c.toX,
                                            c.toY, c.toW, c.toH, c.rop));
                EXPECT_EQ(gdi::GetStretchBltMode(dc.get()), gdi::BLACKONWHITE);  // restored
            }
            EXPECT_EQ(actual, expected);
        }
    }

    QImage canvas = backdrop();
    const QImage before = canvas;
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    ImgXByteArray misshapen = pictures[0];
    // One byte fewer than the bounds call for makes the array invalid, just as it would be for the
    // import.
    misshapen.Data.pop_back();
    EXPECT_FALSE(RenderByteArray(dc.get(), misshapen, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(RenderByteArray(dc.get(), ImgXByteArray{}, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_FALSE(RenderByteArray(dc.get(), pictures[0], 0, 0, -1, 0, 0, 0, 0, 0));
    EXPECT_FALSE(RenderByteArray(dc.get(), pictures[0], 0, 0, 0, 0, 0, 0, 0, 0, 1));
    // The four refusals must leave the canvas untouched, so the checks have to come before the
    // first drawing step.
    EXPECT_EQ(canvas, before);
}

TEST_F(ImgXTest, RenderKeepsFewColoursAtEightBits) {
    ImgX few, rich;
    MakeFew(few);
    MakeRich(rich, 20, 20);
    QImage canvas(40, 40, QImage::Format_RGB32);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    const bool changedBefore = few.IsChanged();
    few.Render(dc.get(), 0, 0, 0, 0, 0, 0, 0, 0);
    // The second picture starts at (20, 20), clear of the first one's 16 x 9 pixels, so neither
    // covers the other.
    rich.Render(dc.get(), 0, 0, 0, 0, 20, 20, 0, 0);
    // Rendering itself turns the stored image into an 8-bit one when its colours fit a palette.
    // The pixels stay the same, so this does not count as a change.
    EXPECT_EQ(few.Attrib(ixaBitsPerPixel).toInt(), 8);
    EXPECT_EQ(rich.Attrib(ixaBitsPerPixel).toInt(), 24);
    EXPECT_EQ(few.IsChanged(), changedBefore);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
}

TEST_F(ImgXTest, BufferRules) {
    ImgX_Buffer empty;
    EXPECT_EQ(empty.Colors(), 0);
    EXPECT_TRUE(empty.Picture().IsNothing());
    EXPECT_TRUE(empty.CreateIcon(32, 32, false, 0, 0, false).IsNothing());

    ImgX img;
    MakeFew(img);
    ImgX_Buffer& b = img.f_Buffer();
    EXPECT_EQ(b.Colors(), 4);
    // 24 -> 24 does nothing; 16 drops the caches and nothing else.
    b.ChangeColorDepth(24, false);
    EXPECT_EQ(b.ColorDepth(), 24);
    auto copy8 = b.Copy(true, 8);
    ASSERT_TRUE(copy8);
    EXPECT_EQ(copy8->ColorDepth(), 8);
    // An 8-bit buffer reports its 256 palette entries, whereas the 24-bit source reported the 4
    // colours its pixels use.
    EXPECT_EQ(copy8->Colors(), 256);
    b.ChangeColorDepth(16, false);
    EXPECT_EQ(b.ColorDepth(), 24);

    ImgX rich;
    MakeRich(rich, 30, 30);
    // More than 256 colours is what the refusal depends on, so the test stops here if the
    // generated picture has too few.
    ASSERT_GT(rich.Colors(), 256);
    EXPECT_PROGRAM_ERROR(rich.f_Buffer().Copy(true, 8), 5, "ImgX.Buffer.Copy",
                         "Image does not fit in an 8 bit buffer.");
    int32_t bits = 0;
    // A depth of 0 means the source's own depth, and the variable receives the depth used, here
    // 24.
    auto blank = rich.f_Buffer().Copy(false, bits);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(blank->Width(), 30);
    EXPECT_EQ(blank->ColorDepth(), 24);

    std::vector<uint32_t> pal(16, 0x123456);
    // The caller's vector is itself extended to 256 entries. The 16 given colours keep their
    // places and entries 16 to 255 are filled with 0.
    b.LetPalette(pal);
    EXPECT_EQ(pal.size(), 256u);
    EXPECT_EQ(pal[15], 0x123456u);
    EXPECT_EQ(pal[16], 0u);
}

TEST_F(ImgXTest, EightBitConversionKeepsColours) {
    ImgX img;
    MakeFew(img);
    const ImgXByteArray before = Pixels(img);
    img.f_Buffer().ChangeColorDepth(8, false);
    EXPECT_EQ(img.f_Buffer().ColorDepth(), 8);
    // Palette entries are blue, green, red in memory: red << 16 | green << 8 | blue.
    const auto pal = img.f_Buffer().Palette();
    // The fourth colour (250, 250, 10) must therefore stand in the palette as 0xFAFA0A.
    EXPECT_NE(std::find(pal.begin(), pal.end(), 0xFAu << 16 | 0xFA << 8 | 0x0A), pal.end());
    EXPECT_EQ(Pixels(img).Data, before.Data);
}

TEST_F(ImgXTest, FillStoresEightBitPaletteInBufferLayout) {
    ImgX_Buffer b;
    ASSERT_TRUE(b.Allocate(3, 2, 8));
    b.Fill(gdi::RGB(0x11, 0x22, 0x33));
    // The colour value from gdi::RGB is 0x332211, with red in the low byte. The palette holds
    // 0x112233, so red and blue have to be swapped on the way in.
    EXPECT_EQ(b.Palette()[0], 0x112233u);
    // Filling an 8-bit buffer sets palette entry 0 and points the pixels at it. Rows are not
    // padded, so 3 x 2 pixels end at byte 5.
    EXPECT_EQ(b.Pointer()[5], 0);
    ImgX_Buffer c;
    ASSERT_TRUE(c.Allocate(2, 1, 24));
    c.Fill(gdi::RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(c.Pointer()[0], 0x11);
    // Byte 4 is the green of the second pixel. In 24-bit buffers the order is red, green, blue,
    // the reverse of the palette entries in memory.
    EXPECT_EQ(c.Pointer()[4], 0x22);
    EXPECT_EQ(c.Pointer()[5], 0x33);
}

TEST_F(ImgXTest, BufferSizesAreCapped) {
    ImgX_Buffer b;
    EXPECT_FALSE(b.Allocate(0, 5, 24));
    EXPECT_FALSE(b.Allocate(100000, 100000, 24));  // 10^10 pixels: refused, not wrapped
    // The product of -3 and -3 is a positive 9, so a check of the pixel count alone would let this
    // through. Each side has to be tested.
    EXPECT_FALSE(b.Allocate(-3, -3, 24));
    // 65536 * 65536 is 2 to the power 32, which would wrap to 0 in 32-bit arithmetic. The answer
    // -1 marks a size that is refused.
    EXPECT_EQ(ImgX_Buffer::BlockBytes(65536, 65536, 24), -1);
    EXPECT_EQ(ImgX_Buffer::BlockBytes(1000, 1000, 24), 3000000);
    ImgX img;
    EXPECT_PROGRAM_ERROR(img.Import().FromNew(100000, 100000, 0), ImgXErr::OutOfMemory,
                         "ImgX.Import.FromNew.GlobalAlloc", "Out Of Memory");
    EXPECT_TRUE(img.IsEmpty());
}

TEST_F(ImgXTest, IconsFitThePicture) {
    ImgX img;
    Make(img, 100, 50, [](int x, int) { return Rgb{uint8_t(x), 200, 30}; });
    // The picture keeps its shape: 100 x 50 shrinks to 32 x 16, which leaves (32 - 16) / 2 = 8
    // empty rows above and below.
    const gdi::Picture icon = img.Export().ToIcon(32, 32);
    ASSERT_EQ(icon.Type(), gdi::Picture::Icon);
    gdi::ICONINFO info;
    ASSERT_TRUE(gdi::GetIconInfo(icon.IconHandle(), info));
    EXPECT_TRUE(info.fIcon);
    ASSERT_EQ(info.hbmColor->image.size(), QSize(32, 32));
    // The picture fills rows 8 to 23; black above and below, and the mask white there.
    EXPECT_EQ(qRgb(0, 0, 0), info.hbmColor->image.pixel(5, 2) | 0xFF000000u);
    EXPECT_EQ(qGreen(info.hbmColor->image.pixel(16, 16)), 200);
    EXPECT_EQ(info.hbmMask->image.pixel(5, 2) & 0xFFFFFF, 0xFFFFFFu);
    // A black mask pixel shows the icon's colour, and a white one lets the background through.
    EXPECT_EQ(info.hbmMask->image.pixel(16, 16) & 0xFFFFFF, 0u);

    const gdi::Picture cursor = img.Export().ToCursor(32, 32, 100, 0);
    ASSERT_TRUE(gdi::GetIconInfo(cursor.IconHandle(), info));
    EXPECT_FALSE(info.fIcon);
    // The hotspot is given in picture pixels and scaled with it: 100 * 32 / 100 = 32, held to the
    // last column 31. Its row 0 moves down by the 8 empty rows.
    EXPECT_EQ(info.xHotspot, 31);
    EXPECT_EQ(info.yHotspot, 8);
}

TEST_F(ImgXTest, ByteArrayRoundTrip) {
    ImgX img;
    // Each colour encodes its position, so swapped axes or channels show up. Pixel (2, 1) is red
    // 21, green 102, blue 201.
    Make(img, 3, 2, [](int x, int y) {
        return Rgb{uint8_t(10 * x + y), uint8_t(100 + x), uint8_t(200 + y)};
    });
    ImgXByteArray a;
    img.Export().ToByteArray(a);
    // The channel comes first and varies fastest, then the column, then the row counted from the
    // top.
    ASSERT_EQ(a.Bounds, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {0, 2}, {0, 1}}));
    EXPECT_EQ(a(0, 0, 0), 0);
    EXPECT_EQ(a(0, 2, 1), 21);
    EXPECT_EQ(a(2, 1, 1), 201);
    ImgX back;
    back.Import().FromByteArray(a);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Height(), 2);
    EXPECT_EQ(Pixels(back).Data, a.Data);

    // An 8-bit image comes out 24-bit and stays so.
    ImgX few;
    MakeFew(few);
    few.f_Buffer().ChangeColorDepth(8, false);
    few.Export().ToByteArray(a);
    EXPECT_EQ(few.Attrib(ixaBitsPerPixel).toInt(), 24);

    const QString msg = QStringLiteral(
        "The byte array must contain exactly three dimensions where the first has bounds 0 to 2, the second "
        "has "
        "bounds 0 to Width -1 and the third has bounds 0 to Height -1.");
    ImgXByteArray bad;
    bad.Bounds = {{0, 2}, {0, 5}};
    // 18 bytes match these two dimensions, 3 * 6, so the refusal rests on the number of dimensions
    // and not on the length.
    bad.Data.resize(18);
    EXPECT_PROGRAM_ERROR(back.Import().FromByteArray(bad), 5, "ImgX.Import.FromByteArray", msg);
    // The sizes 3 * 3 * 2 fit the 18 bytes again. Only the first lower bound, 1 instead of 0, is
    // wrong.
    bad.Bounds = {{1, 3}, {0, 2}, {0, 1}};
    EXPECT_PROGRAM_ERROR(back.Import().FromByteArray(bad), 5, "ImgX.Import.FromByteArray", msg);
    bad.Bounds = {{0, 2}, {0, 2}, {0, 1}, {0, 0}};
    EXPECT_PROGRAM_ERROR(back.Import().FromByteArray(bad), 5, "ImgX.Import.FromByteArray", msg);
    // These bounds call for 3 * 3 * 10 = 90 bytes while 18 are there, and the import must refuse
    // before it reads past the end.
    bad.Bounds = {{0, 2}, {0, 2}, {0, 9}};  // more bounds than bytes
    EXPECT_PROGRAM_ERROR(back.Import().FromByteArray(bad), 5, "ImgX.Import.FromByteArray", msg);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_PROGRAM_ERROR(ImgX().Export().ToByteArray(a), 5, "ImgX.Export.ToByteArray", "No Image Data");
}

TEST_F(ImgXTest, FromDeviceContextClipsWithBlackOutside) {
    QImage canvas(1024, 20, QImage::Format_RGB32);
    canvas.fill(qRgb(10, 20, 30));
    canvas.setPixel(100, 0, qRgb(255, 0, 0));
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    ImgX img;
    // A width and height of 0 mean up to the edge of the device, which gives 1024 - 100 = 924
    // columns and the full 20 rows.
    img.Import().FromDeviceContext(dc.get(), 100, 0, 0, 0);
    EXPECT_EQ(img.Width(), 924);
    EXPECT_EQ(img.Height(), 20);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{255, 0, 0}));
    EXPECT_TRUE(img.IsChanged());

    canvas.setPixel(0, 15, qRgb(0, 255, 0));
    // The image keeps the size asked for even where the device ends. Rows 15 to 19 fill image rows
    // 0 to 4, rows 5 to 9 stay black, and so do columns 1024 to 1029.
    img.Import().FromDeviceContext(dc.get(), -5, 15, 1030, 10);
    EXPECT_EQ(img.Width(), 1030);
    EXPECT_EQ(PixelAt(img, 0, 0), (Rgb{0, 255, 0}));  // -5 counts as 0
    EXPECT_EQ(PixelAt(img, 3, 4), (Rgb{10, 20, 30}));
    EXPECT_EQ(PixelAt(img, 3, 5), (Rgb{0, 0, 0}));     // below the device
    EXPECT_EQ(PixelAt(img, 1026, 0), (Rgb{0, 0, 0}));  // right of it
    EXPECT_PROGRAM_ERROR(img.Import().FromDeviceContext(nullptr, 0, 0, 1, 1), 5,
                         "ImgX.Import.FromDeviceContext", "Invalid hDC Parameter");
}

TEST_F(ImgXTest, FromImgXFromNewAndPictures) {
    ImgX a, b;
    const QString src = QStringLiteral("ImgX.Import.FromImgX");
    EXPECT_PROGRAM_ERROR(a.Import().FromImgX(nullptr), 5, src, "ImgX parameter cannot be Nothing.");
    // Image a is still empty here, yet the message is about passing the same object, so that check
    // comes before the one for missing image data.
    EXPECT_PROGRAM_ERROR(a.Import().FromImgX(&a), 5, src, "ImgX passed in cannot be the same ImgX object.");
    EXPECT_PROGRAM_ERROR(a.Import().FromImgX(&b), 5, src, "ImgX passed in does not contain a valid image.");
    MakeFew(b);
    b.f_Buffer().ChangeColorDepth(8, false);
    a.Import().FromImgX(&b);
    // The import keeps the source's 8-bit depth. It is checked before Pixels runs, since reading
    // the pixels turns the image into a 24-bit one.
    EXPECT_EQ(a.Attrib(ixaBitsPerPixel).toInt(), 8);
    EXPECT_EQ(Pixels(a).Data, Pixels(b).Data);

    a.Import().FromNew(5, 4, gdi::RGB(1, 2, 3));
    EXPECT_EQ(PixelAt(a, 4, 3), (Rgb{1, 2, 3}));
    EXPECT_PROGRAM_ERROR(a.Import().FromNew(0, 4, 0), 5, "ImgX.Import.FromNew",
                         "Invalid Width and Height Parameters.");
    // 0x7F000000 lies above the largest RGB value 0xFFFFFF and lacks the high bit of a system
    // colour, so it is neither.
    EXPECT_PROGRAM_ERROR(a.Import().FromNew(4, 4, 0x7F000000), 5, "ImgX.Import.FromNew",
                         "Bad Color Parameter");

    // Picture objects: nothing changes nothing; an empty one is refused; a bitmap round trips.
    a.Import().FromPicture(nullptr);
    EXPECT_EQ(a.Width(), 5);
    const gdi::Picture none;
    EXPECT_PROGRAM_ERROR(a.Import().FromPicture(&none), 5, "ImgX.Import.FromPicture",
                         "The Picture object contains no image data.");
    MakeRich(b, 9, 7);
    const gdi::Picture pic = b.Export().ToPicture();
    EXPECT_EQ(pic.Type(), gdi::Picture::Bitmap);
    a.Import().FromPicture(&pic);
    EXPECT_EQ(Pixels(a).Data, Pixels(b).Data);
    EXPECT_PROGRAM_ERROR(ImgX().Export().ToPicture(), 5, "ImgX.Export.ToPicture", "No Image Data");

    // An icon comes out on the icon background colour.
    MakeFew(b, 20, 10);
    const gdi::Picture icon = b.Export().ToIcon(16, 16);
    // The background has to be set before the import, because that is when the icon's transparent
    // pixels receive their colour.
    a.LetAttrib(ixaIconBackColor, gdi::RGB(0, 255, 255));
    a.Import().FromPicture(&icon);
    EXPECT_EQ(a.Width(), 16);
    EXPECT_EQ(PixelAt(a, 0, 0), (Rgb{0, 255, 255}));
    EXPECT_EQ(PixelAt(a, 0, 4), (Rgb{255, 0, 0}));  // the picture fills rows 4 to 11
}

TEST_F(ImgXTest, ClipboardWithoutABitmapIsRefused) {
    // The clipboard is given content of another kind, so the refusal concerns a missing bitmap and
    // not an empty clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("text only"));
    ImgX img;
    EXPECT_PROGRAM_ERROR(img.Import().FromClipBoard(), ImgXErr::NoClipboardBitmap,
                         "ImgX.Import.FromClipBoard", "No Bitmap On ClipBoard");
}

TEST_F(ImgXTest, SupportColours) {
    ImgX img;
    ImgX_Support& s = img.Support();
    uint8_t r, g, b;
    s.ExtractRGB(gdi::RGB(1, 2, 3), r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{1, 2, 3}));
    s.ExtractRGB(0x80000000u | gdi::COLOR_BTNFACE, r, g, b);
    EXPECT_EQ(gdi::RGB(r, g, b), gdi::GetSysColor(gdi::COLOR_BTNFACE));
    EXPECT_PROGRAM_ERROR(s.ExtractRGB(0x7F000000, r, g, b), 5, "ImgX_ExtractRGB", "Bad Color Parameter");
    EXPECT_PROGRAM_ERROR(s.ExtractHSL(0xFFFFFFFF, r, g, b), 5, "ImgX_ExtractHSL", "Bad Color Parameter");
    // TranslateColor signals a bad colour with -1, while ExtractRGB and ExtractHSL raise an error.
    // The value has the high bit set but names no system colour.
    EXPECT_EQ(s.TranslateColor(0xFFFFFFFF), -1);
    uint8_t h = 9, sat = 9, l = 9;
    s.RGBtoHSL(128, 128, 128, h, sat, l);
    // For a grey this version writes 0 to hue and saturation. ImgXGlobals::RGBtoHSLValues leaves
    // them as they were, so the starting 9s must be gone.
    EXPECT_EQ(h, 0);
    EXPECT_EQ(sat, 0);
    EXPECT_EQ(l, 129);  // 128 / 255 * 256 = 128.5 and a little
    s.RGBtoHSL(255, 0, 0, h, sat, l);
    EXPECT_EQ((Rgb{h, sat, l}), (Rgb{0, 255, 128}));
    s.RGBtoHSL(255, 0, 255, h, sat, l);
    EXPECT_EQ(h, 214);  // -1 sextant: -42.5 rounds to -42, plus 256
    s.HSLtoRGB(0, 255, 128, r, g, b);
    EXPECT_EQ((Rgb{r, g, b}), (Rgb{255, 0, 0}));
    const QString guid = s.CreateGUID();
    // The new GUID includes its braces and hyphens, the form GUIDToByteString needs to turn it
    // into a 16-character key.
    EXPECT_EQ(guid.size(), 38);
    EXPECT_EQ(ImgXGlobals::GUIDToByteString(guid).size(), 16);
    EXPECT_EQ(s.ImgXVersion(), QStringLiteral("1.0.0"));
    EXPECT_FALSE(s.ImgSourceVersion().isEmpty());
}

TEST_F(ImgXTest, ALibraryFailureNeverReadsAsSuccess) {
    ImgX img;
    // A library call can fail without leaving a code. Base plus 0 would read as OK and raise
    // nothing, so f_RaiseLibraryError puts code 17 in its place.
    isource::internal::SetLastError(0);
    EXPECT_PROGRAM_ERROR(img.f_RaiseLibraryError(QStringLiteral("ImgX.Test")), ImgXGlobals::kISErrorBase + 17,
                         "ImgX.Test", "Unexpected Internal Error");
    // A code that is present is kept: the bad PNG code arrives as the base plus 15, with its own
    // text.
    isource::internal::SetLastError(isource::kErrBadPNG);
    EXPECT_PROGRAM_ERROR(img.f_RaiseLibraryError(QStringLiteral("ImgX.Test")), ImgXGlobals::kISErrorBase + 15,
                         "ImgX.Test", "Invalid or Corrupt PNG");
}

TEST_F(ImgXTest, CancelDuringTheLibrarysWorkAbortsTheRead) {
    ImgX big;
    MakeRich(big, 600, 400);
    big.Export().ToFile(Path("big.bmp"), ixtBMP);
    ImgX img;
    // The small picture gives the target something to lose, so the final width check can tell
    // whether the cancelled read replaced it.
    img.Import().FromNew(3, 3, 0);
    img.LetAttrib(ixaProgressEvents, true);
    std::vector<int> events;
    img.Progress = [&](int32_t& percent, bool& cancel) {
        events.push_back(percent);
        if (percent > 0 && percent < 100) cancel = true;
    };
    EXPECT_PROGRAM_ERROR(img.Import().FromFile(Path("big.bmp")), ImgXErr::Aborted, "ImgX.Import.FromFile",
                         "Operation Aborted");
    // At least three events are needed, 0, one in between and 100, to prove that the cancel came
    // during the read and not at its start.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), 0);
    EXPECT_EQ(events.back(), 100);
    EXPECT_EQ(img.Width(), 3);  // unchanged
}

TEST_F(ImgXTest, OverlayBuffersCropsTheTopToTheBase) {
    ImgX img;
    auto base = std::make_unique<ImgX_Buffer>();
    ASSERT_TRUE(base->Allocate(10, 10, 24));
    base->Fill(0);
    auto top = std::make_unique<ImgX_Buffer>();
    ASSERT_TRUE(top->Allocate(4, 4, 24));
    top->Fill(gdi::RGB(255, 255, 255));
    // The 4 x 4 top lies at column -2 and row 8 of a 10 x 10 base, so only its last two columns
    // and first two rows fall inside. Opacity 100 replaces the base, and -1 means no transparent
    // colour.
    img.f_OverlayBuffers(top, *base, -2, 8, 100, -1);
    EXPECT_EQ(top->Width(), 2);  // cropped: two columns left of the base are cut
    const uint8_t* p = base->Pointer();
    // Reads the red byte of a base pixel, with three bytes a pixel and ten pixels a row. The
    // pointer is fetched once and used after the second overlay too, which relies on the base
    // being changed in place.
    auto at = [&](int x, int y) { return p[(y * 10 + x) * 3]; };
    EXPECT_EQ(at(0, 8), 255);
    EXPECT_EQ(at(1, 9), 255);
    EXPECT_EQ(at(2, 8), 0);
    EXPECT_EQ(at(0, 7), 0);
    // Half opacity with a transparent colour: the transparent pixels leave the base alone.
    auto top2 = std::make_unique<ImgX_Buffer>();
    ASSERT_TRUE(top2->Allocate(2, 1, 24));
    top2->Fill(gdi::RGB(200, 200, 200));
    // Gives the second pixel exactly the colour named as transparent below, while the first stays
    // at 200.
    top2->Pointer()[3] = 1, top2->Pointer()[4] = 2, top2->Pointer()[5] = 3;
    img.f_OverlayBuffers(top2, *base, 4, 0, 50, gdi::RGB(1, 2, 3));
    // Half of 200 over a black base is 200 * 0.5 + 0 * 0.5 = 100.
    EXPECT_EQ(at(4, 0), 100);
    EXPECT_EQ(at(5, 0), 0);
}

TEST_F(ImgXTest, MetafilePictureComesOutAtTheDefaultSize) {
    ImgX src;
    MakeFew(src);
    src.Export().ToFile(Path("m.emf"), ixtEMF);
    auto mf = std::make_shared<gdi::MetafileObject>();
    mf->bytes = ReadAll(Path("m.emf"));
    mf->enhanced = true;
    // The metafile is wrapped as a picture object by hand, so the import takes the picture path
    // and not the file path.
    const gdi::Picture picture = gdi::Picture::FromMetafile(mf);
    ImgX img;
    img.LetAttrib(ixaWMFDefWidth, 40);
    img.LetAttrib(ixaWMFDefHeight, 20);
    img.Import().FromPicture(&picture);
    // The drawing came from a 16 x 9 image, yet the result is 40 x 20: the two default size
    // attributes decide, and the drawing is stretched to fill them.
    EXPECT_EQ(img.Width(), 40);
    EXPECT_EQ(img.Height(), 20);
    // Pixel (1, 1) falls at about (0.4, 0.45) of the 16 x 9 source, inside its first red block of
    // 4 x 3.
    EXPECT_EQ(PixelAt(img, 1, 1), (Rgb{255, 0, 0}));
}

}  // namespace
