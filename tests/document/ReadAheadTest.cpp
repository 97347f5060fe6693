// Reading a page's JPEG pictures ahead on the thread pool: what is taken is what reading the file
// in turn gives, each picture once and only at the reduction it was read at, and a file changed,
// damaged or not a regular file is left to the caller, who never waits on it.

#include <gtest/gtest.h>
#include <utime.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "PageModelTestSupport.h"
#include "platform/common/ProgramError.h"
#include "platform/ui/MessageService.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Import.h"
#include "tests/platform/isource/IoTestSupport.h"

namespace {

QString Jpeg(const QTemporaryDir& dir, const QString& name, int w, int h, int seed) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * seed) & 255, (y * 3 + seed) & 255, (x + y) & 255));
    const QString path = dir.path() + QLatin1Char('/') + name;
    EXPECT_TRUE(image.save(path, "JPG", 90));
    return path;
}

class ReadAheadTest : public ::testing::Test {
protected:
    void TearDown() override { jpeg_prefetch::Drop(); }
    QTemporaryDir dir;
};

TEST_F(ReadAheadTest, ATakenPictureIsWhatReadingTheFileGivesAndIsTakenOnce) {
    std::vector<jpeg_prefetch::Request> requests;
    for (int i = 0; i < 6; ++i)
        requests.push_back(
            {Jpeg(dir, QStringLiteral("p%1.jpg").arg(i), 320 + 16 * i, 240, i + 1), i % 2 ? 4 : 2});
    jpeg_prefetch::Start(requests);
    // Taken out of order: each waits for its own picture.
    for (int i : {5, 0, 3, 1, 4, 2}) {
        ImgXByteArray ahead, inTurn;
        ASSERT_TRUE(jpeg_prefetch::Take(requests[i].path, requests[i].reduction, ahead)) << i;
        ASSERT_TRUE(ReadJpegReduced(requests[i].path, requests[i].reduction, inTurn));
        EXPECT_EQ(ahead.Bounds, inTurn.Bounds) << i;
        EXPECT_TRUE(ahead.Data == inTurn.Data) << i;
        EXPECT_FALSE(jpeg_prefetch::Take(requests[i].path, requests[i].reduction, ahead))
            << "taken twice: " << i;
    }
    ImgXByteArray none;
    // Another reduction or a file never named is not there.
    EXPECT_FALSE(jpeg_prefetch::Take(requests[0].path, 8, none));
    EXPECT_FALSE(jpeg_prefetch::Take(dir.path() + QStringLiteral("/other.jpg"), 2, none));
}

TEST_F(ReadAheadTest, AFileChangedOrUnreadableIsLeftToTheCaller) {
    const QString changed = Jpeg(dir, QStringLiteral("changed.jpg"), 320, 240, 1);
    const QString notJpeg = dir.path() + QStringLiteral("/picture.png");
    ASSERT_TRUE(QImage(64, 64, QImage::Format_RGB32).save(notJpeg, "PNG"));
    const QString damaged = dir.path() + QStringLiteral("/damaged.jpg");
    {
        QFile whole(changed);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile half(damaged);
        ASSERT_TRUE(half.open(QIODevice::WriteOnly));
        half.write(whole.read(whole.size() / 2));
    }
    jpeg_prefetch::Start({{changed, 2}, {notJpeg, 2}, {damaged, 2}});
    // The file is replaced after the page named it (another size, an hour later).
    Jpeg(dir, QStringLiteral("changed.jpg"), 400, 300, 7);
    const QByteArray name = QFile::encodeName(changed);
    const utimbuf later{time(nullptr) + 3600, time(nullptr) + 3600};
    ASSERT_EQ(utime(name.constData(), &later), 0);
    ImgXByteArray out;
    EXPECT_FALSE(jpeg_prefetch::Take(changed, 2, out));
    EXPECT_FALSE(jpeg_prefetch::Take(notJpeg, 2, out));
    EXPECT_FALSE(jpeg_prefetch::Take(damaged, 2, out));
}

TEST_F(ReadAheadTest, DroppingWaitsForTheWorkersAndForgetsWhatWasNotTaken) {
    std::vector<jpeg_prefetch::Request> requests;
    for (int i = 0; i < 12; ++i)
        requests.push_back({Jpeg(dir, QStringLiteral("d%1.jpg").arg(i), 640, 480, i), 2});
    jpeg_prefetch::Start(requests);
    jpeg_prefetch::Drop();
    ImgXByteArray out;
    EXPECT_FALSE(jpeg_prefetch::Take(requests[0].path, 2, out));
    // A new start forgets the previous one.
    jpeg_prefetch::Start({requests[1]});
    jpeg_prefetch::Start({requests[2]});
    EXPECT_FALSE(jpeg_prefetch::Take(requests[1].path, 2, out));
    EXPECT_TRUE(jpeg_prefetch::Take(requests[2].path, 2, out));
}

TEST_F(ReadAheadTest, APictureReadAtOneReductionIsNotTakenForAnother) {
    const QString path = Jpeg(dir, QStringLiteral("r.jpg"), 320, 240, 3);
    jpeg_prefetch::Start({{path, 2}});
    ImgXByteArray out;
    for (int32_t other : {1, 4, 8}) EXPECT_FALSE(jpeg_prefetch::Take(path, other, out)) << other;
    // Still there for its own reduction, at that size.
    ASSERT_TRUE(jpeg_prefetch::Take(path, 2, out));
    EXPECT_EQ(out.Bounds[1].second, 159);
    EXPECT_EQ(out.Bounds[2].second, 119);
}

TEST_F(ReadAheadTest, WholePicturesStayWithinTheMemoryBudgetAndNeverHoldUpThePage) {
    std::vector<jpeg_prefetch::Request> requests;
    for (int i = 0; i < 8; ++i)
        requests.push_back({Jpeg(dir, QStringLiteral("w%1.jpg").arg(i), 320, 240, i + 2), 1});
    const int64_t picture = 320 * 240 * 3;
    // Taken in turn, as a page draws them: never more than two pictures at once.
    jpeg_prefetch::Start(requests, 2 * picture);
    for (const auto& r : requests) {
        ImgXByteArray ahead, inTurn;
        ASSERT_TRUE(jpeg_prefetch::Take(r.path, 1, ahead)) << r.path.toStdString();
        ASSERT_TRUE(ReadJpegReduced(r.path, 1, inTurn));
        EXPECT_EQ(ahead.Bounds, inTurn.Bounds);
        EXPECT_TRUE(ahead.Data == inTurn.Data);
    }
    EXPECT_GT(jpeg_prefetch::PeakBytes(), 0);
    EXPECT_LE(jpeg_prefetch::PeakBytes(), 2 * picture);
    // Asked for last first with room for one: the picture asked for is read, budget or not.
    jpeg_prefetch::Start(requests, picture);
    ImgXByteArray out;
    for (int i = 7; i >= 0; --i) EXPECT_TRUE(jpeg_prefetch::Take(requests[size_t(i)].path, 1, out)) << i;
    // Two clips of one file each take a picture of their own.
    jpeg_prefetch::Start({requests[0], requests[0]});
    EXPECT_TRUE(jpeg_prefetch::Take(requests[0].path, 1, out));
    EXPECT_TRUE(jpeg_prefetch::Take(requests[0].path, 1, out));
    EXPECT_FALSE(jpeg_prefetch::Take(requests[0].path, 1, out));
}

TEST_F(ReadAheadTest, ANamedPipeInPlaceOfAPictureIsRefusedWithoutWaiting) {
    istest::UnwrittenPipe pipe(QFile::encodeName(dir.path() + QStringLiteral("/pipe.jpg")).toStdString());
    ASSERT_TRUE(pipe.Made());
    const QString fifo = QFile::decodeName(pipe.Path().c_str());
    const QString good = Jpeg(dir, QStringLiteral("good.jpg"), 320, 240, 5);
    ImgXByteArray out;
    EXPECT_FALSE(ReadJpegReduced(fifo, 2, out));
    jpeg_prefetch::Start({{fifo, 2}, {good, 2}});
    EXPECT_FALSE(jpeg_prefetch::Take(fifo, 2, out));
    EXPECT_TRUE(jpeg_prefetch::Take(good, 2, out));
    jpeg_prefetch::Drop();
    // The engine's own reading refuses it like a file that cannot be opened.
    ImgX image;
    EXPECT_THROW(image.Import().FromFile(fifo), ProgramError);
    EXPECT_EQ(pipe.Released(), 0) << "a reader waited on the pipe";
}

}  // namespace

// A page whose picture file has become a named pipe draws on the canvas like one whose picture is
// missing or unreadable, at once.
class PipePictureTest : public PageModelPrinterTest {};

TEST_F(PipePictureTest, APageDrawsOnTheCanvasAtOnceWithThePipeAsAnUnusablePicture) {
    ui::ScriptedMessages messages;
    // The other picture of the page, large enough to be drawn.
    QImage tall(40, 80, QImage::Format_RGB32);
    tall.fill(QColor(40, 40, 200));
    ASSERT_TRUE(tall.save(tall_, "PNG"));
    ASSERT_TRUE(QFile::remove(wide_));
    istest::UnwrittenPipe pipe(QFile::encodeName(wide_).toStdString());
    ASSERT_TRUE(pipe.Made());
    clsPage& page = Page(2);
    page.InstallClickers();
    QImage canvas(900, 1200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    auto dc = gdi::DeviceContext::ForImage(&canvas);
    host.Main.dc = dc.get();
    // A canvas so coarse that both pictures are read ahead, reduced.
    host.Main.pixPerTwipX = 1.0 / 600.0;
    host.Main.pixPerTwipY = 1.0 / 600.0;
    jpeg_prefetch::Request ahead;
    ASSERT_TRUE(page.PageElementByZOrder(1)->ImageClip()->ScreenReadAhead(ahead));
    ASSERT_TRUE(page.PageElementByZOrder(3)->ImageClip()->ScreenReadAhead(ahead));
    page.RenderToViewingWindow();
    const clsImageClip* pipeClip = page.PageElementByZOrder(1)->ImageClip();
    EXPECT_FALSE(pipeClip->SourceImageUsable());
    EXPECT_TRUE(page.PageElementByZOrder(3)->ImageClip()->SourceImageUsable()) << "the other picture draws";
    EXPECT_EQ(pipe.Released(), 0) << "the canvas waited on the pipe";
}
