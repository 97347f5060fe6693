// What the programs tell of a write that failed, built once for every caller: a write that found
// no room says a full disk only where the disk is full, and a folder that could not be made says
// why.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <string>

#include "platform/common/WriteFailures.h"

namespace {

TEST(NoRoomDescription, NamesAFullDiskOnlyWhereTheDiskIsFullAndTheLimitAloneWhereAFileIsTooLarge) {
    const QString limit = QStringLiteral("The file is larger than this system lets a file be.");
    struct Case {
        int32_t number;
        int err;
        QString said;
    };
    const Case cases[] = {
        {ErrNo::FileDiskFull, ENOSPC, QStringLiteral("Disk full")},
        {ErrNo::FileDiskFull, EDQUOT, QStringLiteral("Disk full")},
        {ErrNo::FileDiskFull, EFBIG, limit},
        {ErrNo::DiskFull, ENOSPC, QStringLiteral("Not enough space on disk.")},
        {ErrNo::DiskFull, EDQUOT, QStringLiteral("Not enough space on disk.")},
        {ErrNo::DiskFull, EFBIG, limit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::NoRoomDescription(c.number, c.err).toStdString(), c.said.toStdString())
            << c.number << " errno " << c.err;
}

// A failure whose errno says the disk cannot be reached (a stick pulled, a share dropped, a device
// gone) is told as that, naming the folder, whatever the message was about; every other errno gives
// nothing, and the message keeps its own words.
TEST(DiskCannotBeReachedText, NamesTheFolderAndItsDiskForTheThreeErrnosAndNothingForOthers) {
    const QString folder = QStringLiteral("/media/stick/TY Album");
    struct Case {
        int err;
        const char* said;
    };
    const Case cases[] = {
        {ENOTCONN,
         "The disk of the folder '/media/stick/TY Album' cannot be reached (transport endpoint is not "
         "connected)."},
        {EIO,
         "The disk of the folder '/media/stick/TY Album' cannot be reached (the disk reported an "
         "input/output "
         "error)."},
        {ENODEV, "The disk of the folder '/media/stick/TY Album' cannot be reached (no such device)."},
        {ENOENT, ""},
        {EACCES, ""},
        {EPERM, ""},
        {ENOSPC, ""},
        {EROFS, ""},
        {0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::DiskCannotBeReachedText(folder, c.err).toStdString(), std::string(c.said))
            << "errno " << c.err;
}

// Every way a folder for writing meets its path: what MakeFolders answers, and the folder is there
// exactly when it answers 0.
TEST(MakeFolders, MakesWhatIsMissingAndGivesTheErrnoOfTheMkdirThatFailed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString top = dir.path();
    const auto file = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    };
    file(top + QStringLiteral("/Documents"));
    ASSERT_TRUE(QDir().mkpath(top + QStringLiteral("/there")));
    ASSERT_EQ(::symlink(QFile::encodeName(top + QStringLiteral("/there")).constData(),
                        QFile::encodeName(top + QStringLiteral("/link")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(top + QStringLiteral("/nowhere")).constData(),
                        QFile::encodeName(top + QStringLiteral("/dangling")).constData()),
              0);
    struct Case {
        const char* what;
        QString path;
        int err;
    };
    const Case cases[] = {
        {"a folder that is there", top + QStringLiteral("/there"), 0},
        {"a folder and two above it, all missing", top + QStringLiteral("/a/b/c"), 0},
        {"a path of . and .. parts", top + QStringLiteral("/there/../d/./e/"), 0},
        {"a link to a folder", top + QStringLiteral("/link"), 0},
        {"a folder below a link to a folder", top + QStringLiteral("/link/f"), 0},
        {"a file where the folder goes", top + QStringLiteral("/Documents"), EEXIST},
        {"a folder below a file", top + QStringLiteral("/Documents/TYPhotoAlbum"), ENOTDIR},
        {"a folder two below a file", top + QStringLiteral("/Documents/x/y"), ENOTDIR},
        {"a link to nothing where the folder goes", top + QStringLiteral("/dangling"), EEXIST},
        {"the root", QStringLiteral("/"), 0},
        {"no path", QString(), ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(common::MakeFolders(c.path), c.err);
        if (!c.path.isEmpty()) {
            EXPECT_EQ(QFileInfo(c.path).isDir(), c.err == 0);
        }
    }
    // A link to nothing is never followed to make what it names.
    EXPECT_FALSE(QFileInfo::exists(top + QStringLiteral("/nowhere")));
}

TEST(MakeFolders, AFolderThatCannotBeMadeIsToldWithWhy) {
    EXPECT_EQ(
        common::CannotMakeFolderText(QStringLiteral("/home/u/Documents/TYPhotoAlbum"), ENOTDIR).toStdString(),
        "cannot make the folder '/home/u/Documents/TYPhotoAlbum' (a part of the folder's path is not a "
        "folder)");
    EXPECT_EQ(common::CannotMakeFolderText(QStringLiteral("/home/u/Documents"), EEXIST).toStdString(),
              "cannot make the folder '/home/u/Documents' (a file of that name is already there)");
}

}  // namespace
