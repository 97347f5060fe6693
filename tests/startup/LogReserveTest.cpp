// The room the programs keep for the error log's last entry: a file of their own that keeps its
// name while it is held. A removed file held open stays on a FUSE disk as ".fuse_hidden..." until
// it is closed, for good on a stick whose driver ends first; so no removed file is held, and the
// room is still there for the log when the disk is full. A file that a killed run left is removed
// at the next start; one that a running program holds stays.

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstring>
#include <optional>
#include <string>

#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "ToolsNeeded.h"
#include "platform/common/WholeFile.h"

namespace {

const QString kReserveStem = QStringLiteral(".TYError.Log.reserve.~TYwrite-");

class LogReserve : public StartupDbTest {
protected:
    // The files of the folder this process holds open that were removed meanwhile.
    static QStringList RemovedFilesHeldIn(const QString& folder) {
        QStringList held;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = QFile::symLinkTarget(fds.filePath(fd));
            if (target.startsWith(folder + QLatin1Char('/')) && target.endsWith(QLatin1String(" (deleted)")))
                held << target;
        }
        return held;
    }
    static QStringList Hidden(const QString& folder, const QString& prefix) {
        return QDir(folder).entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    }
};

// On a plain folder and on a FAT disk through FUSE: the kept room is a named file of the
// programs' own, no removed file is held, the driver hides none, and a full disk still takes the
// log's entry.
TEST_F(LogReserve, TheRoomIsANamedFileAndStillTakesTheLogsEntryOnAFullDisk) {
    for (const bool fat : {false, true}) {
        SCOPED_TRACE(fat ? "a FAT disk through FUSE" : "a plain folder");
        TearDown();
        SetUp();
        std::optional<testsupport::FatDisk> disk;
        if (fat) {
            disk.emplace(Folder(), qint64(8) << 20);
            if (!disk->Problem().isEmpty()) {
                testsupport::CannotRun(disk->Problem().toStdString(), __FILE__, __LINE__);
                return;
            }
        }
        ASSERT_TRUE(modError::ReserveErrorLogSpace());
        EXPECT_TRUE(RemovedFilesHeldIn(Folder()).isEmpty())
            << RemovedFilesHeldIn(Folder()).join(' ').toStdString();
        EXPECT_TRUE(Hidden(Folder(), QStringLiteral(".fuse_hidden")).isEmpty())
            << Hidden(Folder(), QStringLiteral(".fuse_hidden")).join(' ').toStdString();
        const QStringList kept = Hidden(Folder(), kReserveStem);
        ASSERT_EQ(kept.size(), 1) << kept.join(' ').toStdString();
        EXPECT_GE(QFileInfo(Folder() + QLatin1Char('/') + kept[0]).size(), 64 * 1024);
        if (fat) {
            // The disk fills up (the driver answers "not permitted" then); the kept room takes the
            // entry, and is kept again where the disk still has it.
            ASSERT_NE(testsupport::FillDisk(Folder() + QStringLiteral("/filler")), 0);
            const QString entry = QStringLiteral("The entry that needs the kept room.");
            EXPECT_TRUE(modError::WriteErrorLog(entry));
            EXPECT_TRUE(ReadLog().contains(entry + QStringLiteral("\r\n"))) << ReadLog().toStdString();
            EXPECT_TRUE(RemovedFilesHeldIn(Folder()).isEmpty())
                << RemovedFilesHeldIn(Folder()).join(' ').toStdString();
            EXPECT_TRUE(Hidden(Folder(), QStringLiteral(".fuse_hidden")).isEmpty())
                << Hidden(Folder(), QStringLiteral(".fuse_hidden")).join(' ').toStdString();
        }
        // Kept anew, the room kept before is given back: one file, never one more per call.
        ASSERT_TRUE(QFile::remove(Folder() + QStringLiteral("/filler")) || !fat);
        ASSERT_TRUE(modError::ReserveErrorLogSpace());
        EXPECT_EQ(Hidden(Folder(), kReserveStem).size(), 1);
        disk.reset();
    }
}

// A start removes the room that a killed run kept (no one holds its file), never the room of a
// run still under way (its file held under its lock), and never a file of another name.
TEST_F(LogReserve, AStartRemovesTheRoomOfAKilledRunAndKeepsThatOfARunningOne) {
    const QString dead = Folder() + QLatin1Char('/') + kReserveStem + QStringLiteral("dead01");
    const QString other = Folder() + QStringLiteral("/.TYError.Log.reserve-dead02");
    for (const QString& path : {dead, other}) WriteBytes(path, QByteArray(4096, '\0'));
    QString live;
    int err = 0;
    const int held = common::MakeHeldTemporary(
        common::WholeFile::TemporaryName(Folder() + QStringLiteral("/TYError.Log.reserve")), live, err);
    ASSERT_GE(held, 0) << std::strerror(err);

    ASSERT_TRUE(modError::ReserveErrorLogSpace());
    EXPECT_FALSE(QFile::exists(dead));
    EXPECT_TRUE(QFile::exists(live));
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(Hidden(Folder(), kReserveStem).size(), 2)
        << Hidden(Folder(), kReserveStem).join(' ').toStdString();
    ::close(held);
}

}  // namespace
