// The test support's temporary folders: a folder that cannot be made is named with the reason, so
// that a fixture without its folder fails saying so; a folder of pictures stays short however long
// the temporary folder's own path (TMPDIR) is.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <string>

#include "ForkedChild.h"
#include "ShortFolder.h"
#include "ToolsNeeded.h"

namespace {

using testsupport::TemporaryFolder;

TEST(TemporaryFolderTest, AFolderThatCannotBeMadeIsNamedWithTheReason) {
    const TemporaryFolder place;
    ASSERT_TRUE(place.isValid()) << place.Problem();
    {
        QFile file(place.filePath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString closed = place.filePath(QStringLiteral("closed"));
    ASSERT_TRUE(QDir().mkpath(closed));
    ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0555), 0);
    // The child that becomes nobody reaches the closed folder through this one.
    ASSERT_EQ(::chmod(QFile::encodeName(place.path()).constData(), 0755), 0);
    const struct {
        const char* what;
        const char* under;  // the folder the template names, in the test's folder
        bool unprivileged;  // tried where file modes hold (as nobody when this process is root)
        const char* reason;
    } rows[] = {
        {"a file where the folder is", "notes.txt", false, "Not a directory"},
        {"a missing folder", "missing/folder", false, "No such file or directory"},
        {"a folder without permission", "closed", true, "Permission denied"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString templatePath =
            place.filePath(QLatin1String(row.under)) + QStringLiteral("/ty-fixture-XXXXXX");
        const auto problem = [&] {
            return QByteArray::fromStdString(TemporaryFolder(templatePath).Problem());
        };
        QByteArray said;
        if (row.unprivileged) {
            const testsupport::UnprivilegedRun run =
                testsupport::RunUnprivileged(problem, "the folder as nobody");
            if (!run.CannotRun.isEmpty()) {
                testsupport::CannotRun(std::string(row.what) + ": " + run.CannotRun.toStdString(), __FILE__,
                                       __LINE__);
                continue;
            }
            ASSERT_TRUE(run.Said);
            said = *run.Said;
        } else {
            said = problem();
        }
        EXPECT_EQ(said.toStdString(), ("cannot make the folder " + templatePath + QStringLiteral(": ") +
                                       QLatin1String(row.reason))
                                          .toStdString());
    }
    const TemporaryFolder made(place.filePath(QStringLiteral("ty-fixture-XXXXXX")));
    EXPECT_TRUE(made.isValid());
    EXPECT_EQ(made.Problem(), "");
}

// With a temporary folder of 200 and of 255 bytes, the folder of pictures is made elsewhere, in at
// most 64 bytes (one another user must reach outside the user's runtime folder), and a folder for a
// socket leaves the socket's name room in its address.
TEST(TemporaryFolderTest, AFolderOfPicturesIsShortHoweverLongTheTemporaryFolderIs) {
    const TemporaryFolder place{testsupport::PictureFolderTemplate(QStringLiteral("ty-long"))};
    ASSERT_TRUE(place.isValid()) << place.Problem();
    const QByteArray saved = qgetenv("TMPDIR");
    for (const int bytes : {200, 255}) {
        SCOPED_TRACE(bytes);
        QString longFolder = place.path() + QLatin1Char('/');
        longFolder += QString(bytes - longFolder.size(), QLatin1Char('x'));
        ASSERT_TRUE(QDir().mkpath(longFolder));
        ASSERT_EQ(QFile::encodeName(longFolder).size(), bytes);
        qputenv("TMPDIR", QFile::encodeName(longFolder));
        const TemporaryFolder pictures{testsupport::PictureFolderTemplate(QStringLiteral("ty-pictures"))};
        const TemporaryFolder sockets{
            testsupport::SocketFolderTemplate(QStringLiteral("ty-cups"), QStringLiteral("cups.sock"))};
        const TemporaryFolder shared{testsupport::SharedPictureFolderTemplate(QStringLiteral("ty-shared"))};
        qputenv("TMPDIR", saved);
        ASSERT_TRUE(pictures.isValid()) << pictures.Problem();
        ASSERT_TRUE(shared.isValid()) << shared.Problem();
        EXPECT_LE(QFile::encodeName(shared.path()).size(), 64) << shared.path().toStdString();
        // Never in the user's runtime folder, which no other user may enter.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty()) {
            EXPECT_FALSE(shared.path().startsWith(runtime + QLatin1Char('/')));
        }
        ASSERT_TRUE(sockets.isValid()) << sockets.Problem();
        EXPECT_LE(QFile::encodeName(pictures.path()).size(), 64) << pictures.path().toStdString();
        EXPECT_LE(QFile::encodeName(sockets.path() + QStringLiteral("/cups.sock")).size(), 100);
        QDir(longFolder).removeRecursively();
    }
    if (saved.isNull()) qunsetenv("TMPDIR");
}

}  // namespace
