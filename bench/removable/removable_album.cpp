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
#include "bench/removable/ClipAlbum.h"
#include "platform/common/ProgramError.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/tblUniqueInfo.h"

namespace {

using namespace bench::clipalbum;

constexpr int kPages = 10, kClipsPerPage = 12, kDeletedAlbums = 5000;

int Fail(const QString& what) {
    std::fprintf(stderr, "removable_album: %s\n", qPrintable(what));
    return 2;
}

int Make(const QString& folder, const QString& master) {
    const QString pictures = QDir(folder).filePath(kPictureFolder);
    if (!QDir().mkpath(pictures)) return Fail(QStringLiteral("cannot make ") + pictures);
    for (int i = 1; i <= kPages * kClipsPerPage; ++i) {
        const std::string path = QDir(pictures).filePath(PhotoName(i)).toStdString();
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
    const int32_t album = AddHolidays(kPages, kClipsPerPage);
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
