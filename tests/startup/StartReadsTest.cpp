// The database step of the album program's start on a clip album as years of use leave it (the
// album's rows after those of hundreds of deleted albums, each table's pages lying between the
// other tables'): the start checks every page, yet reads from the disk about once what the engine
// asks for, and asks the album file's size once for each open of it.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "StartupDbFixture.h"
#include "bench/removable/ClipAlbum.h"
#include "platform/dao/Dao.h"
#include "src/core/Traced.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/tblUniqueInfo.h"

namespace {

class StartReads : public StartupDbTest {
protected:
    // The main file: the clip album of the removable-disk benchmark, smaller, written through the
    // table modules as the program writes it.
    void MakeClipAlbum(int deletedAlbums, int pages) {
        ASSERT_TRUE(QFile::copy(MasterPath(), MainPath()));
        QFile::setPermissions(MainPath(), QFile::ReadOwner | QFile::WriteOwner);
        auto d = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
        AlbumTables::InitAll(*d);
        for (int n = 1; n <= deletedAlbums;) {
            d->BeginTrans();
            for (const int end = n + 100; n < end && n <= deletedAlbums; ++n)
                bench::clipalbum::AddDeletedAlbum(n);
            d->CommitTrans();
        }
        d->BeginTrans();
        const int32_t album = bench::clipalbum::AddHolidays(pages, 12);
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        tblUniqueInfo::tblUniqueInfoPutLastAlbumID(album);
        d->CommitTrans(true);
        CloseEverything();
        d->Close();
    }
};

TEST_F(StartReads, AStartReadsTheDiskAboutOnceForWhatTheEngineAsksAndTheSizeOncePerOpen) {
    MakeClipAlbum(400, 3);
    const qint64 size = QFileInfo(MainPath()).size();
    ASSERT_GT(size, qint64(2) << 20);
    const int64_t engine = dao::EngineBytesRead(), disk = dao::DiskBytesRead();
    const int64_t sizes = dao::FileSizeQueries(), opens = dao::DatabaseFileOpens();

    Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
    ASSERT_TRUE(modCommonDB::HasOpenDatabase());

    const int64_t asked = dao::EngineBytesRead() - engine, read = dao::DiskBytesRead() - disk;
    EXPECT_GE(asked, size) << "the start checks every page";
    EXPECT_LE(read, asked * 6 / 5) << "asked " << asked << " bytes, read " << read;
    const int64_t opened = dao::DatabaseFileOpens() - opens;
    EXPECT_GE(opened, 2);
    EXPECT_LE(dao::FileSizeQueries() - sizes, opened);
}

}  // namespace
