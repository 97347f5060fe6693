#pragma once
// The rows of a user's clip album, as the program writes them through the album's table modules
// (the removable-disk benchmark, and the tests of what a start reads): "Holidays", portrait pages
// of picture clips three across, each clip a photo of its own in the folder Pictures, which the
// album stores relative to the program folder; and albums the user deleted, each of 5 pages with
// 3 picture clips of pictures elsewhere and a caption. Call them within a transaction of the
// album's open database, the deleted albums first, as years of use leave them.

#include <QString>
#include <cstdint>
#include <random>

#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"

namespace bench::clipalbum {

// The photos: 4:3, about 150 KB each as a JPEG.
constexpr int kPhotoW = 1200, kPhotoH = 900;
// Letter paper with quarter-inch margins, in twips; the clips three across and four down, each
// 2.4 inches wide (a whole number of hundredths of an inch, as the program stores a width).
constexpr double kMargin = 360, kPrintW = 8 * 1440, kPrintH = 10.5 * 1440, kClipW = 2.4 * 1440;
inline const QString kPictureFolder = QStringLiteral("Pictures");

// The file name of the nth photo (from 1).
inline QString PhotoName(int n) { return QStringLiteral("photo%1.jpg").arg(n); }

// A picture clip of the whole picture on the page element, at that place and width, with every
// field the program reads stored and its matting row made.
inline void AddClip(int32_t pageID, int32_t zOrder, int32_t sourceID, double left, double top, double width,
                    int cropW, int cropH) {
    const int32_t element = tblPageElement::tblPageElementCreate(pageID, zOrder, tblPageElement::etPicture);
    using namespace tblImageClip;
    const int32_t clip = tblImageClipCreate(element);
    tblImageClipPutSourceImageID(sourceID);
    tblImageClipPutRenderLeft(left);
    tblImageClipPutRenderTop(top);
    tblImageClipPutRenderWidth(width);
    tblImageClipPutCropTop(0);
    tblImageClipPutCropLeft(0);
    tblImageClipPutCropWidth(cropW);
    tblImageClipPutCropHeight(cropH);
    tblImageClipPutRotate(0);
    tblImageClipPutFlipH(false);
    tblImageClipPutFlipV(false);
    tblImageClipPutMakeGray(false);
    tblImageClipPutBSEffect(0);
    tblImageClipPutBSMagnitude(0);
    tblImageClipPutBrightness(0);
    tblImageClipPutContrast(0);
    tblImageClipPutShapeNumber(0);
    tblImageFrame::tblImageFrameCreate(clip);
}

// Words of a few letters, the same on every run.
inline QString Words(int length, int seed) {
    std::mt19937 rng{uint32_t(seed)};
    QString text;
    while (text.size() < length) {
        for (int n = 3 + int(rng() % 7); n > 0; --n) text += QChar(char16_t('a' + rng() % 26));
        text += QLatin1Char(' ');
    }
    return text.left(length);
}

// An album the user deleted: five pages, each with three picture clips of pictures in a folder of
// the user's and a caption, then the deleted mark.
inline void AddDeletedAlbum(int n) {
    const int32_t album = tblAlbum::tblAlbumCreate(QStringLiteral("Trip %1").arg(n));
    tblAlbum::tblAlbumPutNotes(Words(200, n));
    const QString folder = QStringLiteral("/home/me/Pictures/%1/trip %2").arg(2000 + n % 25).arg(n);
    for (int p = 1; p <= 5; ++p) {
        const int32_t page = tblPage::tblPageCreate(album, p, true);
        for (int i = 0; i < 3; ++i) {
            const int32_t source = tblSourceImage::tblSourceImageCreate(
                QStringLiteral("IMG_%1.jpg").arg(n * 20 + p * 3 + i), folder);
            AddClip(page, i + 1, source, kMargin + 200 + i * 1000, kMargin + 200 + i * 3000, 3456, 4000,
                    3000);
        }
        const int32_t element = tblPageElement::tblPageElementCreate(page, 4, tblPageElement::etCaption);
        const int32_t caption = tblCaption::tblCaptionCreate(element);
        tblCaption::tblCaptionPutCaptionStyleID(1);
        tblCaption::tblCaptionPutTop(kMargin + 12000);
        tblCaption::tblCaptionPutLeft(kMargin + 300);
        tblCaption::tblCaptionPutText(Words(1100, n * 5 + p));
        tblCaptionExtra::tblCaptionExtraCreate(caption);
        tblCaptionExtra::tblCaptionExtraPutUseStyle(true);
    }
    tblAlbum::tblAlbumGoToID(album);
    tblAlbum::tblAlbumPutIsDeleted(true);
}

// The album the user works on: its pages of clips, every clip a photo of its own; its ID.
inline int32_t AddHolidays(int pages, int clipsPerPage) {
    const int32_t album = tblAlbum::tblAlbumCreate(QStringLiteral("Holidays"));
    tblAlbum::tblAlbumPutIsDeleted(false);
    const double cellW = kPrintW / 3, cellH = kPrintH / 4;
    const double clipH = kClipW * kPhotoH / kPhotoW;
    for (int p = 1; p <= pages; ++p) {
        const int32_t page = tblPage::tblPageCreate(album, p, true);
        for (int i = 0; i < clipsPerPage; ++i) {
            const int col = i % 3, row = i / 3;
            const int32_t source = tblSourceImage::tblSourceImageCreate(
                PhotoName((p - 1) * clipsPerPage + i + 1), kPictureFolder);
            AddClip(page, i + 1, source, kMargin + col * cellW + (cellW - kClipW) / 2,
                    kMargin + row * cellH + (cellH - clipH) / 2, kClipW, kPhotoW, kPhotoH);
        }
    }
    return album;
}

}  // namespace bench::clipalbum
