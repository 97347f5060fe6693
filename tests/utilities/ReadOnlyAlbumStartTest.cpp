// The utilities' start on a program folder whose album cannot be opened there: the same box as the
// album program's, naming the folder and why, and the end with status 1 before anything is made or
// written there; no album is opened in its place. An end signal while the box of a refused start
// is up ends it with 1 too, its words on the standard error output.

#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <optional>
#include <vector>

#include "RefusedStart.h"
#include "src/utilities/UtilDatabases.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

// Gives empty bytes when the file cannot be opened, the same as for an empty file.
QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins the shell fixture to the list of unwritable cases, so that the test below runs once for
// each.
class UtilRefusedStart : public UtilShellTest,
                         public ::testing::WithParamInterface<testsupport::UnwritableCase> {};

}  // namespace

TEST_P(UtilRefusedStart, IsToldWhyAndNothingIsOpened) {
    const testsupport::UnwritableAlbum album(GetParam().Kind, FileBytes(GeneratedMaster()));
    const QString before = album.State();
    std::optional<QByteArray> said;
    {
        const testsupport::ProgramFolderAt at(album.Folder());
        // The work can hand back only bytes, so all there is to check is put into one text: how
        // the start ended, each box shown and whether an album was opened. A second box or an
        // opened album makes the text longer and fails the comparison.
        said = album.RunWhereItHolds(
            [&] {
                const std::optional<int> code = EndCode([] { U_Main(); });
                QString outcome =
                    code ? QStringLiteral("ended with ") + QString::number(*code) : QStringLiteral("went on");
                for (const ui::MessageRecord& box : messages.Shown())
                    outcome += QStringLiteral("\n---\n") + box.Title + QLatin1Char('\n') + box.Text;
                if (UtilDatabases::MainDatabase()) outcome += QStringLiteral("\nan album was opened");
                return outcome.toUtf8();
            },
            __FILE__, __LINE__);
    }
    // Without a result there is nothing to compare.
    if (!said) return;
    EXPECT_EQ(
        said->toStdString(),
        (QStringLiteral("ended with 1\n---\nTessaly Error Message\n") + album.Expected()).toStdString());
    // Compares the album's state with the one taken before the start, so that anything left behind
    // or altered shows up even when the box was right.
    EXPECT_EQ(album.State().toStdString(), before.toStdString());
}

INSTANTIATE_TEST_SUITE_P(UnwritableAlbums, UtilRefusedStart,
                         ::testing::ValuesIn(testsupport::kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(UtilShellTest, ARefusedStartEndedBySignalWhileItsBoxIsUpEndsWithOneAndSaysWhy) {
    const struct {
        const char* name;
        bool anotherCopy;  // else an album on a read-only disk
        std::vector<int> raised;
    } rows[] = {
        {"an album on a read-only disk, SIGTERM", false, {SIGTERM}},
        {"another copy running, SIGHUP", true, {SIGHUP}},
        {"an album on a read-only disk, SIGHUP and SIGTERM back to back", false, {SIGHUP, SIGTERM}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The order of these two matters: they are destroyed in reverse, so the program folder is
        // set back before the album it pointed to goes away.
        std::optional<testsupport::UnwritableAlbum> album;
        std::optional<testsupport::ProgramFolderAt> at;
        QString expected = QStringLiteral(
            "Tessaly Explanation\nA previous instance of this software is running. The program can not be "
            "started.\n");
        if (!row.anotherCopy) {
            album.emplace(testsupport::Unwritable::FolderOnReadOnlyDisk, FileBytes(GeneratedMaster()));
            // A case that cannot be set up here is reported and skipped, and the remaining rows
            // still run.
            if (!album->Problem().isEmpty()) {
                testsupport::CannotRun(row.name + (": " + album->Problem().toStdString()), __FILE__,
                                       __LINE__);
                continue;
            }
            at.emplace(album->Folder());
            expected = QStringLiteral("Tessaly Error Message\n") + album->Expected() + QLatin1Char('\n');
            // The box text may break its lines with "\r\n", while the error output is expected
            // with plain "\n".
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        const testsupport::SignalledRefusal ended = testsupport::EndedBySignalWhileBoxIsUp(
            [&] {
                if (row.anotherCopy) CheckPrevInstance();
                U_Main();
            },
            [] { EndOnSignal(); }, row.raised);
        ASSERT_TRUE(ended.Status);
        // The child must have ended by itself with 1; being killed by the signal would not pass.
        // In the row with two signals the second must not change this.
        EXPECT_TRUE(WIFEXITED(*ended.Status) && WEXITSTATUS(*ended.Status) == 1)
            << "status " << *ended.Status << "\n"
            << ended.Said.toStdString();
        // The whole output is compared, so the words must appear exactly once, even after two
        // signals.
        EXPECT_EQ(ended.Said.toStdString(), expected.toStdString());
    }
}
