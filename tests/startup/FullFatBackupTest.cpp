// The program folder on a FAT disk mounted through FUSE, as a USB stick is, that fills up during a
// run: the driver answers the backup's writes with "permission denied", and the close tells the
// user that the disk is full, keeps the latest backup as it was and ends with 1.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "ToolsNeeded.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"

namespace {

class FullFatBackup : public StartupDbTest {
protected:
    // The database step of the start-up and an edit of album 1's name; false when either failed.
    bool Run(const QString& albumName) {
        Globals::Reset();
        const bool ended =
            Ends([] { Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); }); });
        if (ended || !Globals::DatabaseOpen) return false;
        tblAlbum::tblAlbumGoToID(1);
        tblAlbum::tblAlbumPutName(albumName);
        return true;
    }
    static void End() { modMain::EndProgram(); }

    void TearDown() override {
        CloseEverything();
        ClearFolder();
        StartupDbTest::TearDown();
    }
};

TEST_F(FullFatBackup, ABackupOnAFullFatDiskIsToldAsADiskFull) {
    const testsupport::FatDisk fat(Folder());
    if (!fat.Problem().isEmpty()) {
        testsupport::CannotRun(fat.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/MasterDB")));
    ASSERT_TRUE(QFile::copy(GeneratedMaster(), MasterPath()));
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    ASSERT_TRUE(Run(QStringLiteral("First run"))) << ReadLog().toStdString();
    ASSERT_TRUE(Ends(End));
    ASSERT_TRUE(messages.Shown().empty()) << messages.Shown()[0].Text.toStdString();
    const QByteArray latest = Bytes(LatestPath());
    ASSERT_FALSE(latest.isEmpty());

    ASSERT_TRUE(Run(QStringLiteral("Second run"))) << ReadLog().toStdString();
    // Room for the error log is kept, as the program's start keeps it; then a file of another
    // program takes what room is left, and the driver refuses the next write as not permitted.
    ASSERT_TRUE(modError::ReserveErrorLogSpace());
    ASSERT_EQ(testsupport::FillDisk(Folder() + QStringLiteral("/filler")), EPERM);
    int status = -1;
    ui::SetProcessEndFunction([&](int code) {
        status = code;
        throw ui::ProcessEnded{code};
    });
    EXPECT_TRUE(Ends(End));
    EXPECT_EQ(status, 1);
    const QString reason = QStringLiteral("Not enough space on disk.");
    ASSERT_EQ(messages.Shown().size(), 1u) << ReadLog().toStdString();
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Warning"));
    EXPECT_TRUE(messages.Shown()[0].Text.startsWith(
        QStringLiteral("The backup of your albums could not be made:\r\n") + reason + QStringLiteral("\r\n")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("The backup '") + LatestPath() +
                                   QStringLiteral("' could not be made: ") + reason))
        << ReadLog().toStdString();
    EXPECT_EQ(Bytes(LatestPath()), latest);
    EXPECT_TRUE(QDir(QFileInfo(LatestPath()).absolutePath())
                    .entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());

    // The run's work is in the album file.
    ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("/filler")));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Second run"));
}

}  // namespace
