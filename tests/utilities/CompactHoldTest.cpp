// The main file while the utilities compact it: held by them from the compaction to the rename of
// the compacted copy over it, so that an album start in between (a real process on the same
// program folder) is told the album is in use and takes nothing away; and a start removes the
// compacted copy only while it holds the main file itself.

#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <functional>
#include <optional>
#include <string>

#include "ForkedChild.h"
#include "UtilFixture.h"
#include "src/core/Traced.h"
#include "src/database/modMainDatabase.h"
#include "src/db/tblAlbum.h"

namespace {

using namespace modTYUtilities;

const QString kSavedQuestion = QStringLiteral(
    "Do you want to make a date stamped backup of your original database in the SavedDB folder?");

// What one start of the album program on the program folder did.
struct AlbumStart {
    bool Ended = false;  // within the time limit
    int ExitCode = -1;
    QString Output;  // the boxes it showed, and "opened" when it opened the database
};

// Starts the album program's database step as a real process on the program folder and waits for
// its end; past the time limit it is killed and the running test fails, naming what it waited for.
AlbumStart StartAlbum(const std::string& what) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), ui::ProgramFolder());
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(TY_ALBUM_START_HELPER), {});
    AlbumStart start;
    const QDeadlineTimer deadline(testsupport::kChildTimeLimit);
    if (!program.waitForStarted(int(deadline.remainingTime()))) {
        ADD_FAILURE() << testsupport::RunningTestName() << ": " << what << " did not start";
        return start;
    }
    start.Ended = program.waitForFinished(int(deadline.remainingTime()));
    if (!start.Ended) {
        program.kill();
        program.waitForFinished(5000);
        ADD_FAILURE() << testsupport::RunningTestName() << ": " << what << " did not end within "
                      << testsupport::kChildTimeLimit.count() << " s";
    }
    start.Output = QString::fromUtf8(program.readAll());
    if (start.Ended && program.exitStatus() == QProcess::NormalExit) start.ExitCode = program.exitCode();
    return start;
}

// The key salt a file begins with: its own for each copy the data layer makes.
QByteArray Salt(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(16) : QByteArray();
}

class CompactHold : public UtilTest {};

TEST_F(CompactHold, AnAlbumStartAtTheSavedCopyQuestionIsToldTheAlbumIsInUseAndTheCompactionCompletes) {
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    {
        auto db = Open(mainPath);
        Filler(*db).Album(QStringLiteral("Kept"), 3, 2);
    }
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    const QString temp = modMain::CompactionTempPath();
    const QByteArray mainSalt = Salt(mainPath);

    // The question is answered only after an album start has run to its end.
    std::optional<AlbumStart> start;
    bool copyBefore = false, copyAfter = false;
    QByteArray copySalt;
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString& text, int, const QString&) -> int {
            if (text != kSavedQuestion) return ui::vbOK;
            copyBefore = QFileInfo(temp).isFile();
            copySalt = Salt(temp);
            start = StartAlbum("the album start at the compaction's question");
            copyAfter = QFileInfo(temp).isFile() && Salt(temp) == copySalt;
            return ui::vbOK;
        });
    RecordingWindow window;
    MyCompactDatabase(window);
    ui::SetMessageBoxFunction(previous);

    ASSERT_TRUE(start.has_value()) << window.Notes.join('\n').toStdString();
    ASSERT_TRUE(copyBefore);
    // Refused as at any other time the utilities hold the album (a refused start: status 1), and the
    // copy untouched.
    EXPECT_EQ(start->ExitCode, 1) << start->Output.toStdString();
    EXPECT_TRUE(start->Output.contains(QStringLiteral("Check that Utilities is not also open.")))
        << start->Output.toStdString();
    EXPECT_TRUE(start->Output.contains(QStringLiteral("file already in use"))) << start->Output.toStdString();
    EXPECT_FALSE(start->Output.contains(QStringLiteral("opened"))) << start->Output.toStdString();
    EXPECT_TRUE(copyAfter);

    // The compaction then completes: the main file is the compacted copy, with every row.
    EXPECT_TRUE(window.Has(QStringLiteral("goodA:Compacted: ") + temp + QStringLiteral(" to ") + mainPath))
        << window.Notes.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_EQ(Salt(mainPath), copySalt);
    EXPECT_NE(Salt(mainPath), mainSalt);
    ASSERT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));
    EXPECT_TRUE(tblAlbum::tblAlbumFindByName(QStringLiteral("Kept")));

    // Once the utilities let it go, the album starts on the compacted file.
    Reset();
    const AlbumStart after = StartAlbum("the album start after the compaction");
    EXPECT_EQ(after.ExitCode, 0) << after.Output.toStdString();
    EXPECT_TRUE(after.Output.endsWith(QStringLiteral("opened\n"))) << after.Output.toStdString();
}

// Another process holds the main file (the utilities compacting it): a start that cannot hold it
// leaves the compacted copy, whatever it does then.
struct NoHoldCase {
    const char* name;
    std::function<void()> start;
};
void PrintTo(const NoHoldCase& c, std::ostream* os) { *os << c.name; }

class CompactHoldNoHold : public UtilTest, public ::testing::WithParamInterface<NoHoldCase> {
public:
    using UtilTest::Ends;
};

TEST_P(CompactHoldNoHold, LeavesTheCompactedCopy) {
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    const QString temp = modMain::CompactionTempPath();
    dao::CopyDatabase(mainPath, temp, dao::DatabaseKey());
    const QByteArray copy = Salt(temp);

    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The utilities: they hold the main file until the test lets it go.
        ::close(ready[0]);
        ::close(release[1]);
        int status = 1;
        try {
            auto held = dao::Database::Open(mainPath, true, false, dao::DatabaseKey());
            const char ok = 'H';
            if (::write(ready[1], &ok, 1) == 1) {
                char c;
                while (::read(release[0], &c, 1) > 0) {
                }
                status = 0;
            }
        } catch (...) {
        }
        ::_exit(status);
    }
    ::close(ready[1]);
    ::close(release[0]);
    ASSERT_EQ(testsupport::ByteFromChild(child, ready[0], "the utilities to hold the main file", deadline),
              'H');

    GetParam().start();
    const bool stayed = QFileInfo(temp).isFile() && Salt(temp) == copy;

    ::close(release[1]);
    const std::optional<int> status = testsupport::WaitForChild(child, "the utilities to let go", deadline);
    ::close(ready[0]);
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(stayed);
}

INSTANTIATE_TEST_SUITE_P(Starts, CompactHoldNoHold,
                         ::testing::Values(NoHoldCase{"AlbumStart",
                                                      [] {
                                                          // Told the album is in use, it ends there.
                                                          EXPECT_TRUE(CompactHoldNoHold::Ends([] {
                                                              Traced(QStringLiteral("modMain.Initialize"),
                                                                     [] { modMain::InitializeDatabase(); });
                                                          }));
                                                      }},
                                           NoHoldCase{"LeftoverRemoval", [] { modMain::RemoveLeftovers(); }}),
                         [](const ::testing::TestParamInfo<NoHoldCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
