// The program folder, the program's name and its command line.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <ostream>

#include "NoRoom.h"
#include "RefusedStart.h"
#include "platform/dao/Dao.h"
#include "platform/ui/ProgramFolder.h"

namespace {

// Checks where the program keeps its album, how it finds its own files, its name and its command
// line, and what it says when an album cannot be written. The folder comes from an environment
// override, else from the executables' folder, else from a data folder under the user's data home.
// The resolved folder is remembered for the process, so a test that changes the override has to
// reset it before asking again. ResolveProgramFolder takes the same inputs as arguments, which
// lets most folder cases run on temporary directories without touching the environment. The
// helpers lay out files and links for those cases, and guards make a folder read-only or end a
// case early where that cannot be done.
void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// A file that cannot be opened gives an empty array, so a missing file and an empty one look the
// same; compare the result with text that is not empty.
QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Restores the environment override and the resolved folder after a case that changes them.
class ProgramFolderEnv : public ::testing::Test {
protected:
    // Read when the fixture is constructed, before the test's body can change the variable.
    QByteArray saved_ = qgetenv("TYPHOTOALBUM_FOLDER");
    void TearDown() override {
        qputenv("TYPHOTOALBUM_FOLDER", saved_);
        // Comes after the variable is put back. Without it the next test would still get the
        // folder resolved here, a temporary directory that is gone by then.
        ui::ResetProgramFolder();
    }
};

TEST_F(ProgramFolderEnv, TheEnvironmentOverrideWinsAndLosesItsTrailingSlash) {
    QTemporaryDir dir{testsupport::PictureFolderTemplate(QStringLiteral("ty-dir"))};
    // The folder "sub" is never made, so the path has to be tidied as text: "/sub/../" falls away
    // together with the slash at its end, and the plain directory is left.
    qputenv("TYPHOTOALBUM_FOLDER", (dir.path() + QStringLiteral("/sub/../")).toUtf8());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), dir.path());
}

TEST_F(ProgramFolderEnv, IsResolvedOnceUntilReset) {
    QTemporaryDir a{testsupport::PictureFolderTemplate(QStringLiteral("ty-a"))};
    QTemporaryDir b{testsupport::PictureFolderTemplate(QStringLiteral("ty-b"))};
    qputenv("TYPHOTOALBUM_FOLDER", a.path().toUtf8());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), a.path());
    qputenv("TYPHOTOALBUM_FOLDER", b.path().toUtf8());
    // The variable already names b, but the first answer stands until the reset below.
    EXPECT_EQ(ui::ProgramFolder(), a.path());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), b.path());
}

TEST_F(ProgramFolderEnv, WithoutOverrideTheWritableExecutableFolderIsUsed) {
    qunsetenv("TYPHOTOALBUM_FOLDER");
    ui::ResetProgramFolder();
    // The canonical path has its symbolic links resolved, so a test program started through a link
    // still gives its real folder. The case needs a build folder that can be written.
    EXPECT_EQ(ui::ProgramFolder(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

// What the folder holds under the main database's name.
enum class Album { None, File, Link, DanglingLink };

// One state of the executables' folder and the choice expected for it. Name also becomes part of
// the test's name, where GoogleTest takes only letters, digits and underscores.
struct FolderCase {
    const char* Name;
    bool Writable;  // whether the executables' folder can be written
    Album Held;
    bool UsedAsItIs;  // the executables' folder is the program folder; else the data folder is
};

// GoogleTest finds this by the argument's type and prints the case's name in failures, instead of
// the bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.Name; }

// Puts the wanted kind of album into `folder`, with a link's target below `elsewhere`. A failed
// ASSERT leaves only this function, and the calling test goes on.
void PutAlbum(const QString& folder, Album held, const QString& elsewhere) {
    const QString name = folder + QLatin1Char('/') + QLatin1String(ui::kMainDatabaseName);
    switch (held) {
        case Album::None:
            break;
        case Album::File:
            WriteFile(name, "the user's album");
            break;
        case Album::Link:
            WriteFile(elsewhere + QStringLiteral("/Album.mdb"), "the user's album");
            ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/Album.mdb"), name));
            break;
        case Album::DanglingLink:
            // The folder "gone" is never made. A symbolic link can be created without its target,
            // which gives an album whose file cannot be reached.
            ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/gone/Album.mdb"), name));
            break;
    }
}

// Needs no restoring of the environment, since its test hands ResolveProgramFolder the override
// and both folders as arguments.
class ExecutableFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ExecutableFolder, IsTheProgramFolderWhenWritableOrHoldingTheAlbum) {
    const FolderCase& c = GetParam();
    QTemporaryDir exe{testsupport::PictureFolderTemplate(QStringLiteral("ty-exe"))};
    QTemporaryDir data{testsupport::PictureFolderTemplate(QStringLiteral("ty-data"))};
    QTemporaryDir elsewhere{testsupport::PictureFolderTemplate(QStringLiteral("ty-elsewhere"))};
    ASSERT_TRUE(exe.isValid() && data.isValid() && elsewhere.isValid());
    WriteFile(exe.filePath(QStringLiteral("TYPhotoAlbum")), "program", true);
    PutAlbum(exe.path(), c.Held, elsewhere.path());
    // The listing taken before the resolving is compared with one taken after it, to show that
    // nothing was added or removed. QDir::System is needed for the dangling link, which Qt would
    // otherwise leave out.
    const QStringList before =
        QDir(exe.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // The folder "share" does not exist yet either, so resolving has to make the parent along with
    // the data folder.
    const QString dataHome = data.path() + QStringLiteral("/share");
    const QString dataFolder = dataHome + QStringLiteral("/TYPhotoAlbum");

    // Filled only after the program and the album are in place, because both are written into the
    // folder that becomes read-only.
    std::optional<testsupport::ReadOnlyFolder> readOnly;
    if (!c.Writable) {
        readOnly.emplace(exe.path());
        // Ends the case without a check when the guard reports that it cannot run here.
        if (readOnly->CannotRunHere(__FILE__, __LINE__)) return;
    }
    // The empty first argument means no override. The executables' folder is passed with a slash
    // at its end and expected back without one.
    const QString folder = ui::ResolveProgramFolder({}, exe.path() + QStringLiteral("/"), dataHome);
    EXPECT_EQ(folder.toStdString(), (c.UsedAsItIs ? exe.path() : dataFolder).toStdString());
    // The data folder is made only when it is the one used: nothing else is made there for an
    // album that is not the user's.
    EXPECT_EQ(QFileInfo::exists(dataFolder), !c.UsedAsItIs);
    // False for a data folder, which has just been made and is empty, and for a writable folder
    // without an album. A link counts as an album even when its target is gone.
    EXPECT_EQ(ui::HoldsMainDatabase(folder), c.UsedAsItIs && c.Held != Album::None);
    // The refusal's question about the folder the programs use.
    EXPECT_EQ(ui::HoldsMainDatabase(folder) && !ui::FolderWritable(folder),
              !c.Writable && c.Held != Album::None);
    // Drops the guard before the last listing and before the temporary directory is removed.
    readOnly.reset();
    EXPECT_EQ(QDir(exe.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
}

INSTANTIATE_TEST_SUITE_P(ResolveProgramFolder, ExecutableFolder,
                         ::testing::Values(FolderCase{"WritableWithoutAlbum", true, Album::None, true},
                                           FolderCase{"WritableWithAlbum", true, Album::File, true},
                                           // An installation: the album lives in the user's data folder.
                                           FolderCase{"ReadOnlyWithoutAlbum", false, Album::None, false},
                                           // A write-protected stick with the programs and the user's album.
                                           FolderCase{"ReadOnlyWithAlbum", false, Album::File, true},
                                           FolderCase{"ReadOnlyWithALinkToTheAlbum", false, Album::Link,
                                                      true},
                                           FolderCase{"ReadOnlyWithALinkToAnAlbumOnADiskThatIsGone", false,
                                                      Album::DanglingLink, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ResolveProgramFolder, TheOverrideWinsOverEveryFolder) {
    QTemporaryDir exe{testsupport::PictureFolderTemplate(QStringLiteral("ty-exe"))};
    QTemporaryDir data{testsupport::PictureFolderTemplate(QStringLiteral("ty-data"))};
    QTemporaryDir over{testsupport::PictureFolderTemplate(QStringLiteral("ty-over"))};
    // The executables' folder is writable and would be taken by itself, so only the override can
    // explain this result. The data folder must not appear as a side effect.
    EXPECT_EQ(ui::ResolveProgramFolder(over.path(), exe.path(), data.path()), over.path());
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/TYPhotoAlbum")));
}

TEST(ResolveProgramFolder, ReadOnlyInstallationGetsAnEmptyDataFolderOnce) {
    QTemporaryDir exe{testsupport::PictureFolderTemplate(QStringLiteral("ty-exe"))};
    QTemporaryDir data{testsupport::PictureFolderTemplate(QStringLiteral("ty-data"))};
    WriteFile(exe.filePath(QStringLiteral("TYPhotoAlbum")), "program", true);
    WriteFile(exe.filePath(QStringLiteral("ProgramGraphics/Dialog300x240.jpg")), "picture");
    WriteFile(exe.filePath(QStringLiteral("MasterDB/TYPhotoAlbumMaster.mdb")), "master");
    const QString expected = data.path() + QStringLiteral("/share/TYPhotoAlbum");
    // Declared after the temporary directories and therefore destroyed before them, so the guard
    // is gone when `exe` is deleted.
    testsupport::ReadOnlyFolder readOnly(exe.path());
    if (readOnly.CannotRunHere(__FILE__, __LINE__)) return;

    EXPECT_EQ(ui::ResolveProgramFolder({}, exe.path(), data.path() + QStringLiteral("/share")), expected);
    // The program files stay in the installation; nothing is copied.
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // Hidden entries are counted too, so a leftover whose name begins with a dot would fail the
    // check.
    EXPECT_TRUE(QDir(expected).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // No half-made folder is left beside it.
    EXPECT_EQ(QDir(data.path() + QStringLiteral("/share")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("TYPhotoAlbum")});

    // The user's folder, once made, stays as it is.
    WriteFile(expected + QStringLiteral("/TYError.Log"), "log");
    // The second call finds the folder already there. The log written above shows whether it was
    // kept or made anew.
    EXPECT_EQ(ui::ResolveProgramFolder({}, exe.path(), data.path() + QStringLiteral("/share")), expected);
    EXPECT_EQ(ReadFile(expected + QStringLiteral("/TYError.Log")), "log");
}

// Why an album cannot be opened where it lies, in the words of the start's refusal: what cannot be
// written (the folder, or the album's own file through its link) and why (the disk, or this
// user's permission), or the link whose file is gone.
class AlbumRefusal : public ::testing::TestWithParam<testsupport::UnwritableCase> {};

TEST_P(AlbumRefusal, NamesWhatCannotBeWrittenAndWhy) {
    // Sets up one way in which an album cannot be written; the same object also knows the text
    // expected for it.
    const testsupport::UnwritableAlbum album(GetParam().Kind, "the user's album");
    const std::optional<QByteArray> said = album.RunWhereItHolds(
        [&] { return ui::AlbumRefusalText(album.Folder(), dao::CompanionSuffixes()).toUtf8(); }, __FILE__,
        __LINE__);
    // No text means that the situation could not be brought about here, so there is nothing to
    // compare.
    if (!said) return;
    EXPECT_EQ(said->toStdString(), album.Expected().toStdString());
}

INSTANTIATE_TEST_SUITE_P(UnwritableAlbums, AlbumRefusal, ::testing::ValuesIn(testsupport::kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(AlbumRefusalRule, NothingStandsInTheWayOfAnAlbumThatCanBeWrittenOrOfNoAlbum) {
    QTemporaryDir folder{testsupport::PictureFolderTemplate(QStringLiteral("ty-folder"))};
    QTemporaryDir elsewhere{testsupport::PictureFolderTemplate(QStringLiteral("ty-elsewhere"))};
    ASSERT_TRUE(folder.isValid() && elsewhere.isValid());
    const QString album = folder.filePath(QLatin1String(ui::kMainDatabaseName));
    // No album: a new one is made.
    EXPECT_EQ(ui::AlbumRefusalText(folder.path(), dao::CompanionSuffixes()).toStdString(), "");
    WriteFile(album, "the user's album");
    EXPECT_EQ(ui::AlbumRefusalText(folder.path(), dao::CompanionSuffixes()).toStdString(), "");
    // A link to an album that can be written, on another disk or in another folder.
    ASSERT_TRUE(QFile::remove(album));
    WriteFile(elsewhere.filePath(QStringLiteral("Albums.mdb")), "the user's album");
    ASSERT_TRUE(QFile::link(elsewhere.filePath(QStringLiteral("Albums.mdb")), album));
    EXPECT_EQ(ui::AlbumRefusalText(folder.path(), dao::CompanionSuffixes()).toStdString(), "");
}

// One variable redirects both the album's folder and the program's files, so a run pointed at
// another folder looks for its files there as well.
TEST_F(ProgramFolderEnv, ProgramFilesComeFromTheOverrideElseTheExecutableFolder) {
    QTemporaryDir over{testsupport::PictureFolderTemplate(QStringLiteral("ty-over"))};
    qputenv("TYPHOTOALBUM_FOLDER", over.path().toUtf8());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFilesFolder(), over.path());
    qunsetenv("TYPHOTOALBUM_FOLDER");
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFilesFolder(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

TEST(ProgramIdentity, ExeNameIsTheProgramFileWithoutExtension) {
    EXPECT_EQ(ui::ExeName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    // A fixed name beside the computed one, so that both sides cannot be wrong in the same way.
    // Renaming the test program means changing it here.
    EXPECT_EQ(ui::ExeName(), QStringLiteral("ty_ui_tests"));
}

TEST(ProgramIdentity, CommandLineCanBeSet) {
    // The blanks at both ends and between the words have to come back untouched: the line is kept
    // as one string, neither trimmed nor split.
    ui::SetCommandLine(QStringLiteral("  /home/a/Family.mdb PageRedirect "));
    EXPECT_EQ(ui::CommandLine(), QStringLiteral("  /home/a/Family.mdb PageRedirect "));
}

}  // namespace
