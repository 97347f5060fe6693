// The album of the removable-disk benchmark (scripts/bench removable), as a user's album file
// holds it after years of use:
//
//   removable_album FOLDER MASTER
//       makes FOLDER/TYPhotoAlbum.mdb from the master and the pictures in FOLDER/Pictures: one
//       album, "Holidays", of 10 portrait pages of 12 picture clips each (a photo-like JPEG of its
//       own for every clip, kept in the folder Pictures beside the album, which the album stores
//       relative to the program folder), the album the program opens on its first page; before
//       it, 5,000 deleted albums of 5 pages, each page with 3 picture clips of pictures elsewhere
//       and a caption. Prints the file's size.
//
// Every row is written through the album's table modules, as the program writes them.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/common/ProgramError.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/tblUniqueInfo.h"

namespace {

constexpr int kPages = 10, kClipsPerPage = 12, kDeletedAlbums = 5000;
// The photos: 4:3, about 150 KB each as a JPEG.
constexpr int kPhotoW = 1200, kPhotoH = 900;
// Letter paper with quarter-inch margins, in twips; the clips three across and four down, each
// 2.4 inches wide (a whole number of hundredths of an inch, as the program stores a width).
constexpr double kMargin = 360, kPrintW = 8 * 1440, kPrintH = 10.5 * 1440, kClipW = 2.4 * 1440;
const QString kPictureFolder = QStringLiteral("Pictures");

int Fail(const QString& what) {
    std::fprintf(stderr, "removable_album: %s\n", qPrintable(what));
    return 2;
}

// A picture clip of the whole picture on the page element, at that place and width, with every
// field the program reads stored and its matting row made.
void AddClip(int32_t pageID, int32_t zOrder, int32_t sourceID, double left, double top, double width,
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
QString Words(int length, int seed) {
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
void AddDeletedAlbum(int n) {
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

// The album the user works on: its pages of twelve clips each, every clip a photo of its own.
int32_t AddHolidays() {
    const int32_t album = tblAlbum::tblAlbumCreate(QStringLiteral("Holidays"));
    tblAlbum::tblAlbumPutIsDeleted(false);
    const double cellW = kPrintW / 3, cellH = kPrintH / 4;
    const double clipH = kClipW * kPhotoH / kPhotoW;
    for (int p = 1; p <= kPages; ++p) {
        const int32_t page = tblPage::tblPageCreate(album, p, true);
        for (int i = 0; i < kClipsPerPage; ++i) {
            const int col = i % 3, row = i / 3;
            const int32_t source = tblSourceImage::tblSourceImageCreate(
                QStringLiteral("photo%1.jpg").arg((p - 1) * kClipsPerPage + i + 1), kPictureFolder);
            AddClip(page, i + 1, source, kMargin + col * cellW + (cellW - kClipW) / 2,
                    kMargin + row * cellH + (cellH - clipH) / 2, kClipW, kPhotoW, kPhotoH);
        }
    }
    return album;
}

int Make(const QString& folder, const QString& master) {
    const QString pictures = QDir(folder).filePath(kPictureFolder);
    if (!QDir().mkpath(pictures)) return Fail(QStringLiteral("cannot make ") + pictures);
    for (int i = 1; i <= kPages * kClipsPerPage; ++i) {
        const std::string path = QDir(pictures).filePath(QStringLiteral("photo%1.jpg").arg(i)).toStdString();
        if (!bench::WriteJpeg(path, bench::Photo(kPhotoW, kPhotoH, i), kPhotoW, kPhotoH))
            return Fail(QStringLiteral("cannot write ") + QString::fromStdString(path));
    }
    auto d = bench::OpenWorkDatabase(folder.toStdString(), master);
    if (!d) return 2;
    AlbumTables::InitAll(*d);
    for (int n = 1; n <= kDeletedAlbums;) {
        d->BeginTrans();
        for (const int end = n + 100; n < end && n <= kDeletedAlbums; ++n) AddDeletedAlbum(n);
        d->CommitTrans();
    }
    d->BeginTrans();
    const int32_t album = AddHolidays();
    tblUniqueInfo::tblUniqueInfoGoToID(1);
    tblUniqueInfo::tblUniqueInfoPutLastAlbumID(album);
    d->CommitTrans(true);
    d->Close();
    const QString path = QDir(folder).filePath(QStringLiteral("TYPhotoAlbum.mdb"));
    std::printf("album database %.1f MB, album %d\n", double(QFileInfo(path).size()) / 1e6, int(album));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() != 2) return Fail(QStringLiteral("usage: removable_album FOLDER MASTER"));
    try {
        return Make(a[0], a[1]);
    } catch (const ProgramError& e) {
        return Fail(QStringLiteral("failed: %1 %2").arg(e.Number).arg(e.Description));
    }
}
