// What the programs tell of a failure on a disk that went away (its FUSE driver ended, as a pulled
// stick's or a dropped share's does: every access fails with ENOTCONN): the folder, and that its
// disk cannot be reached, never a guess at another cause (changed permissions, a missing file).
// The same failure for any other reason keeps its own words.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>
#include <string>

#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "ToolsNeeded.h"
#include "platform/dao/DaoInternal.h"
#include "platform/ui/InstanceLock.h"

namespace {

class DiskGoneMessages : public StartupDbTest {
protected:
    // A FAT disk on the folder (its driver ended later by Pull); false (the test then ends) where
    // no such disk can be made here.
    static bool Disk(std::optional<testsupport::FatDisk>& disk, const QString& folder) {
        disk.emplace(folder, qint64(16) << 20);
        return disk->Problem().isEmpty() ||
               testsupport::CannotRun(disk->Problem().toStdString(), __FILE__, __LINE__);
    }
};

// The lock file goes at every end; on a disk that went away it cannot, what is said names the
// disk, and the end is no orderly one. Its file replaced by a folder (another cause) keeps the words of the
// lock file itself.
TEST_F(DiskGoneMessages, ALockFileThatCannotBeRemovedOnAGoneDiskSaysSo) {
    const QString name = QStringLiteral("TYDiskGone.lock");
    const QString lockFile = Folder() + QLatin1Char('/') + name;
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "the disk went away" : "a folder in the lock file's place");
        std::optional<testsupport::FatDisk> disk;
        if (gone && !Disk(disk, Folder())) return;
        ASSERT_EQ(ui::TakeInstanceLock(name).State, ui::InstanceLockState::Held);
        if (gone) {
            ASSERT_TRUE(disk->Pull()) << disk->Problem().toStdString();
        } else {
            ASSERT_TRUE(QFile::remove(lockFile));
            ASSERT_TRUE(QDir().mkpath(lockFile));
        }
        testing::internal::CaptureStderr();
        // The end of the process lets every lock go, and ends with 1 where one could not go.
        EXPECT_EQ(ui::ReleaseAllInstanceLocks(), !gone);
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string diskWords =
            "The lock file '" + lockFile.toStdString() + "' could not be removed. The disk of the folder '" +
            Folder().toStdString() + "' cannot be reached (transport endpoint is not connected).\n";
        EXPECT_EQ(said.find(diskWords) != std::string::npos, gone) << said;
        EXPECT_EQ(said.find("maybe permissions changed meanwhile?") != std::string::npos, !gone) << said;
        disk.reset();
        QDir(lockFile).removeRecursively();
    }
}

// The backup is cut mid-copy: the disk of the backup folder goes away once the copy is written,
// and the user and the log are told that disk cannot be reached. The folder removed by another
// program instead keeps the copy's own words.
TEST_F(DiskGoneMessages, ABackupCutMidCopyByAGoneDiskSaysSo) {
    const QString backupFolder = Folder() + QStringLiteral("/BackupDB");
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "the backup folder's disk went away" : "the backup folder removed");
        messages.Clear();
        QFile::remove(LogPath());
        ASSERT_TRUE(QDir().mkpath(backupFolder));
        std::optional<testsupport::FatDisk> disk;
        if (gone && !Disk(disk, backupFolder)) return;
        BuildDatabase(MainPath(), QStringLiteral("Main"), false);
        Globals::Reset();
        Globals::OpenDatabasePath = MainPath();
        bool cut = false;
        dao::detail::SetAfterExport(
            [&](const QString&) { cut = gone ? disk->Pull() : QDir(backupFolder).removeRecursively(); });
        EXPECT_THROW(modMain::RotateBackups(), ProgramError);
        dao::detail::SetAfterExport({});
        EXPECT_TRUE(cut) << (disk ? disk->Problem().toStdString() : std::string());
        const QString reason =
            QStringLiteral("Cannot create the file '") + LatestPath() + QStringLiteral("'.") +
            (gone ? QStringLiteral(" The disk of the folder '") + backupFolder +
                        QStringLiteral("' cannot be reached (transport endpoint is not connected).")
                  : QString());
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_TRUE(messages.Shown()[0].Text.startsWith(
            QStringLiteral("The backup of your albums could not be made:\r\n") + reason +
            QStringLiteral("\r\n")))
            << messages.Shown()[0].Text.toStdString();
        EXPECT_TRUE(
            ReadLog().contains(QStringLiteral("' could not be made: ") + reason + QStringLiteral("\r\n")))
            << ReadLog().toStdString();
        disk.reset();
        QDir(backupFolder).removeRecursively();
    }
}

}  // namespace
