// A real SIGTERM, caught as the programs catch it, begins the close; the close's backup finds no
// room. Nobody waits on a box: the box's words and the log's entry say why and that a signal began
// the close, and the program ends with 1, the run's edit in the album.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "ForkedChild.h"
#include "NoRoom.h"
#include "StartupDbFixture.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"
#include "src/startup/modMainStartup.h"

namespace {

class SignalEndReport : public StartupDbTest {};

// The child's status when the signal did not end it in time, or the run before it failed.
constexpr int kNotEnded = 20, kNoRun = 21;

TEST_F(SignalEndReport, ASigtermWhoseBackupFindsNoRoomTellsWhyOnStandardErrorAndEndsWithOne) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    const qint64 mainSize = Bytes(MainPath()).size();
    int said[2];
    ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0);
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(said[1], STDERR_FILENO);
        ui::SetProcessEndFunction({});
        // A box that waits on the user: in a forked child it says so instead of showing itself.
        ui::SetMessageBoxFunction([](const QString&, int, const QString&) {
            std::fputs("A box waited on the user.\n", stderr);
            return int(ui::vbOK);
        });
        try {
            Globals::Reset();
            Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
            tblAlbum::tblAlbumGoToID(1);
            tblAlbum::tblAlbumPutName(QStringLiteral("Edited"));
        } catch (...) {
            std::_Exit(kNoRun);
        }
        // Once the database is closed, a file-size limit below its size: the backup's copy finds
        // no room, as on a full disk.
        std::optional<testsupport::LimitedFileSize> limit;
        const doubles::ScopedStep close(modMain::CloseAlbumDatabaseStep(), [&] {
            modCommonDB::CloseAlbumDatabase();
            limit.emplace(rlim_t(mainSize / 2));
        });
        ui::CatchEndSignals();
        ui::SetOrderlyEnd([] { modMain::EndOnSignal(); });
        ::raise(SIGTERM);
        QTimer::singleShot(30000, [] { std::_Exit(kNotEnded); });
        QEventLoop loop;
        loop.exec();
        std::_Exit(kNotEnded);
    }
    ::close(said[1]);
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    QByteArray text;
    const bool whole = testsupport::ReadToEndBy(said[0], text, deadline);
    ::close(said[0]);
    if (!whole) testsupport::ChildTimedOut(child, "the standard error output of the end a SIGTERM began");
    const std::optional<int> status = testsupport::WaitForChild(child, "the end a SIGTERM began", deadline);
    ASSERT_TRUE(status);
    ASSERT_TRUE(WIFEXITED(*status)) << *status << "\n" << text.toStdString();
    EXPECT_EQ(WEXITSTATUS(*status), 1) << text.toStdString();
    // The box's words, not the box.
    EXPECT_TRUE(text.contains("Tessaly Warning\nThe backup of your albums could not be made:\n"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("A box waited on the user.")) << text.toStdString();
    EXPECT_FALSE(text.contains('\r')) << text.toStdString();
    const QString log = ReadLog();
    EXPECT_TRUE(log.contains(QStringLiteral("' could not be made: "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nThe close was begun by a signal (SIGTERM).\r\n")))
        << log.toStdString();
    EXPECT_FALSE(QFile::exists(LatestPath()));
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Edited"));
}

}  // namespace
