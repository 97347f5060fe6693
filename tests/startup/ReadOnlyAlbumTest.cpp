// The album program's start on a program folder whose album cannot be opened there (a
// write-protected stick with the programs and the album on it, a folder the user may not write in,
// an album file that cannot be written or a link to one, a link whose file is gone): the start says
// why in a box naming the folder and ends with status 1, before anything is made or written there.
// Every refused start ends with 1 however it ends: an end signal while its box is up (a logout)
// writes the box's words to the standard error output.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <optional>
#include <vector>

#include "RefusedStart.h"
#include "StartupDbFixture.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/startup/modMainStartup.h"

class ReadOnlyAlbumStart : public StartupDbTest,
                           public ::testing::WithParamInterface<testsupport::UnwritableCase> {};

TEST_P(ReadOnlyAlbumStart, IsToldWhyNamingTheFolderAndEndsWithOneChangingNothing) {
    const testsupport::UnwritableAlbum album(GetParam().Kind, Bytes(GeneratedMaster()));
    const QString before = album.State();
    std::optional<QByteArray> said;
    {
        const testsupport::ProgramFolderAt at(album.Folder());
        // What the start did: its exit status, the boxes it showed, whether it opened an album.
        said = album.RunWhereItHolds(
            [&] {
                QString outcome = QStringLiteral("went on");
                try {
                    modMain::Main();
                } catch (const ui::ProcessEnded& e) {
                    outcome = QStringLiteral("ended with ") + QString::number(e.ExitCode);
                }
                for (const ui::MessageRecord& box : messages.Shown())
                    outcome += QStringLiteral("\n---\n") + box.Title + QLatin1Char(' ') +
                               QString::number(box.Style) + QLatin1Char('\n') + box.Text;
                if (Globals::DatabaseOpen) outcome += QStringLiteral("\nan album was opened");
                return outcome.toUtf8();
            },
            __FILE__, __LINE__);
    }
    if (!said) return;
    EXPECT_EQ(said->toStdString(),
              (QStringLiteral("ended with 1\n---\nTessaly Error Message ") +
               QString::number(ui::vbOKOnly | ui::vbSystemModal) + QLatin1Char('\n') + album.Expected())
                  .toStdString());
    // The folder and the disk a link leads to hold what they held, byte for byte.
    EXPECT_EQ(album.State().toStdString(), before.toStdString());
}

INSTANTIATE_TEST_SUITE_P(UnwritableAlbums, ReadOnlyAlbumStart,
                         ::testing::ValuesIn(testsupport::kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A refused start whose box is met by end signals (a logout while the box is up: one, or two back
// to back) or by the loss of the display ends with 1, and the box's words reach the standard error
// output, with line feeds for line ends.
class RefusedStartEnd : public StartupDbTest {};

TEST_F(RefusedStartEnd, ARefusedStartEndedBySignalWhileItsBoxIsUpEndsWithOneAndSaysWhy) {
    const QString anotherCopy = QStringLiteral(
        "Tessaly Explanation\nA previous instance of this software is running. The program can not be "
        "started.\n");
    const auto raising = [](std::vector<int> raised) {
        return [raised] {
            for (const int signal : raised) ::raise(signal);
        };
    };
    const struct {
        const char* name;
        std::optional<testsupport::Unwritable> album;  // none: another copy runs on the folder
        std::function<void()> meetBox;
    } rows[] = {
        {"an album on a read-only disk, SIGTERM", testsupport::Unwritable::FolderOnReadOnlyDisk,
         raising({SIGTERM})},
        {"a link to an album that is gone, SIGHUP", testsupport::Unwritable::DanglingLink, raising({SIGHUP})},
        {"another copy running, SIGINT", std::nullopt, raising({SIGINT})},
        {"an album on a read-only disk, SIGHUP and SIGTERM back to back",
         testsupport::Unwritable::FolderOnReadOnlyDisk, raising({SIGHUP, SIGTERM})},
        {"another copy running, SIGTERM three times", std::nullopt, raising({SIGTERM, SIGTERM, SIGTERM})},
        // What Qt's X platform says as the connection to the X server breaks (a logout that takes
        // the display first).
        {"an album on a read-only disk, the display lost", testsupport::Unwritable::FolderOnReadOnlyDisk,
         [] { qWarning("The X11 connection broke (error 1). Did the X11 server die?"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<testsupport::UnwritableAlbum> album;
        std::optional<testsupport::ProgramFolderAt> at;
        QString expected = anotherCopy;
        if (row.album) {
            album.emplace(*row.album, Bytes(GeneratedMaster()));
            if (!album->Problem().isEmpty()) {
                testsupport::CannotRun(row.name + (": " + album->Problem().toStdString()), __FILE__,
                                       __LINE__);
                continue;
            }
            at.emplace(album->Folder());
            expected = QStringLiteral("Tessaly Error Message\n") + album->Expected() + QLatin1Char('\n');
            expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
        const testsupport::SignalledRefusal ended = testsupport::EndedWhileBoxIsUp(
            [&] {
                // The other copy: this child's own first start holds the folder.
                if (!row.album) modCommon::CheckPrevInstance();
                modMain::Main();
            },
            [] { modMain::EndOnSignal(); }, row.meetBox);
        ASSERT_TRUE(ended.Status);
        EXPECT_TRUE(WIFEXITED(*ended.Status) && WEXITSTATUS(*ended.Status) == 1)
            << "status " << *ended.Status << "\n"
            << ended.Said.toStdString();
        // Qt's own line about the display's loss may come first.
        if (QByteArray(row.name).endsWith("the display lost"))
            EXPECT_TRUE(ended.Said.endsWith(expected.toUtf8())) << ended.Said.toStdString();
        else
            EXPECT_EQ(ended.Said.toStdString(), expected.toStdString());
    }
}

// A box that ends the program once the user works (a program file found missing as a clip is
// drawn) makes no refused start: an end signal while it is up runs the orderly close (with its
// backup), and the run ends with 1.
TEST_F(RefusedStartEnd, ABoxThatEndsTheProgramMidRunEndsThroughTheOrderlyClose) {
    const QString missing =
        QDir(ui::ProgramFilesFolder()).filePath(QStringLiteral("ProgramGraphics/Gone.png"));
    const testsupport::SignalledRefusal ended = testsupport::EndedBySignalWhileBoxIsUp(
        [&] {
            ui::MarkStartOver();
            modUtilities::RequireProgramFile(missing);
        },
        [] {
            ui::WriteStandardError(QStringLiteral("the orderly close"));
            ui::EndProcess(0);
        },
        {SIGTERM});
    ASSERT_TRUE(ended.Status);
    EXPECT_TRUE(WIFEXITED(*ended.Status) && WEXITSTATUS(*ended.Status) == 1) << "status " << *ended.Status;
    EXPECT_EQ(ended.Said.toStdString(), "the orderly close\n");
}
