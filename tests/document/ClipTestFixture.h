#pragma once
// A fresh album database with the picture tables open, fixed printer geometry and picture size
// limits for the clips, and small pictures made on demand in the test's own picture folder.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "db/DbFixture.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblSourceImage.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "support/DocumentStandIns.h"
#include "support/ShortFolder.h"

class ClipDbTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        tblImageClip::tblImageClipInit(*database);
        tblImageFrame::tblImageFrameInit(*database);
        tblSourceImage::tblSourceImageInit(*database);
        ASSERT_TRUE(pictures_.isValid()) << pictures_.Problem();
    }

    QString PictureFolder() const { return pictures_.path(); }

    // A picture file of the engine's own writing: the left half red, the right half blue, a
    // green top-left quarter, so that turns and mirrors can be told apart. Type 1 JPEG, 2 PNG.
    QString MakePicture(const QString& name, int w, int h, int32_t type = 2) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y,
                             x < w / 2 ? (y < h / 2 ? qRgb(0, 200, 0) : qRgb(220, 0, 0)) : qRgb(0, 0, 220));
        gdi::HBITMAP bmp = gdi::BitmapFromImage(img);
        const gdi::Picture pic = gdi::Picture::FromBitmap(bmp);
        ImgX x;
        x.Import().FromPicture(&pic, QString());
        const QString path = pictures_.path() + QLatin1Char('/') + name;
        x.Export().ToFile(path, type, 0);
        return path;
    }

    static void WriteFile(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A source image row for a file in the picture folder (absolute folder).
    int32_t SourceRow(const QString& fileName) {
        return tblSourceImage::tblSourceImageCreate(fileName, pictures_.path());
    }

    // A clip row for a source image with the given crop and width, its frame row made at load.
    int32_t ClipRow(int32_t sourceID, int32_t left, int32_t top, int32_t width, int32_t height,
                    double renderWidth, double renderLeft = 1440, double renderTop = 1440) {
        using namespace tblImageClip;
        const int32_t id = tblImageClipCreate(7);
        tblImageClipPutSourceImageID(sourceID);
        tblImageClipPutCropLeft(left);
        tblImageClipPutCropTop(top);
        tblImageClipPutCropWidth(width);
        tblImageClipPutCropHeight(height);
        tblImageClipPutRenderWidth(renderWidth);
        tblImageClipPutRenderLeft(renderLeft);
        tblImageClipPutRenderTop(renderTop);
        return id;
    }

    // The stored crop and width of a clip row: left, top, width, height, render width.
    struct StoredCrop {
        int32_t left, top, width, height;
        double renderWidth;
    };
    StoredCrop Stored(int32_t clipID) {
        using namespace tblImageClip;
        tblImageClipGoToID(clipID);
        bool n = false;
        return {tblImageClipGetCropLeft(n), tblImageClipGetCropTop(n), tblImageClipGetCropWidth(n),
                tblImageClipGetCropHeight(n), tblImageClipGetRenderWidth(n)};
    }

    double minWidth = 720;
    double maxDimension = 17280;
    double printWidth = 11520;
    double leftMargin = 0;
    double topMargin = 0;
    double twipsPerThis = 1440;
    double printerPixPerTwip = 0.1;
    gdi::HDC printerDC = nullptr;  // null: the preview stand-in's

    document::HostStandIns host;

private:
    // The fixture's printer geometry and picture limits; every clip is on a portrait page, and an
    // element's clicker index is its ID plus 1000.
    struct Services : ImageClipServices {
        explicit Services(ClipDbTest& test) : t(test) {}
        double MinWidthTwips() override { return t.minWidth; }
        double MaxDimensionTwips() override { return t.maxDimension; }
        double PrintWidth(bool) override { return t.printWidth; }
        double LeftMargin(bool) override { return t.leftMargin; }
        double TopMargin(bool) override { return t.topMargin; }
        double PrinterPixPerTwipX(bool) override { return t.printerPixPerTwip; }
        double PrinterPixPerTwipY(bool) override { return t.printerPixPerTwip; }
        gdi::HDC PrinterDC() override { return t.printerDC ? t.printerDC : document::Preview().CanvasDC(); }
        double TwipsPerThis() override { return t.twipsPerThis; }
        bool PageIsPortrait(const clsPage*) override { return true; }
        int32_t PageElementClickerIndex(clsPage*, int32_t id) override { return id + 1000; }
        ClipDbTest& t;
    };
    Services clips_{*this};
    core::ScopedInstall<ImageClipServices> clipsInstalled_{ClipServicesSeat(), clips_};
    // The program stores a picture's folder in at most 128 characters.
    testsupport::TemporaryFolder pictures_{testsupport::PictureFolderTemplate(QStringLiteral("ty-clips"))};
};
