// The program folder, the program's name and its command line.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/ui/ProgramFolder.h"

namespace {

void WriteFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executable) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Restores the environment override and the resolved folder after a case that changes them.
class ProgramFolderEnv : public ::testing::Test {
protected:
    QByteArray saved_ = qgetenv("TYPHOTOALBUM_FOLDER");
    void TearDown() override {
        qputenv("TYPHOTOALBUM_FOLDER", saved_);
        ui::ResetProgramFolder();
    }
};

TEST_F(ProgramFolderEnv, TheEnvironmentOverrideWinsAndLosesItsTrailingSlash) {
    QTemporaryDir dir;
    qputenv("TYPHOTOALBUM_FOLDER", (dir.path() + QStringLiteral("/sub/../")).toUtf8());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), dir.path());
}

TEST_F(ProgramFolderEnv, IsResolvedOnceUntilReset) {
    QTemporaryDir a, b;
    qputenv("TYPHOTOALBUM_FOLDER", a.path().toUtf8());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), a.path());
    qputenv("TYPHOTOALBUM_FOLDER", b.path().toUtf8());
    EXPECT_EQ(ui::ProgramFolder(), a.path());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), b.path());
}

TEST_F(ProgramFolderEnv, WithoutOverrideTheWritableExecutableFolderIsUsed) {
    qunsetenv("TYPHOTOALBUM_FOLDER");
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFolder(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

TEST(ResolveProgramFolder, OverrideThenExecutableFolderWhenWritable) {
    QTemporaryDir exe, data, over;
    EXPECT_EQ(ui::ResolveProgramFolder(over.path(), exe.path(), true, data.path()), over.path());
    EXPECT_EQ(ui::ResolveProgramFolder({}, exe.path() + QStringLiteral("/"), true, data.path()), exe.path());
    EXPECT_FALSE(QFileInfo::exists(data.path() + QStringLiteral("/TYPhotoAlbum")));
}

TEST(ResolveProgramFolder, ReadOnlyInstallationGetsAnEmptyDataFolderOnce) {
    QTemporaryDir exe, data;
    WriteFile(exe.filePath(QStringLiteral("TYPhotoAlbum")), "program", true);
    WriteFile(exe.filePath(QStringLiteral("ProgramGraphics/Dialog300x240.jpg")), "picture");
    const QString expected = data.path() + QStringLiteral("/share/TYPhotoAlbum");

    EXPECT_EQ(ui::ResolveProgramFolder({}, exe.path(), false, data.path() + QStringLiteral("/share")),
              expected);
    // The program files stay in the installation; nothing is copied.
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_TRUE(QDir(expected).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // No half-made folder is left beside it.
    EXPECT_EQ(QDir(data.path() + QStringLiteral("/share")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("TYPhotoAlbum")});

    // The user's folder, once made, stays as it is.
    WriteFile(expected + QStringLiteral("/TYError.Log"), "log");
    EXPECT_EQ(ui::ResolveProgramFolder({}, exe.path(), false, data.path() + QStringLiteral("/share")),
              expected);
    EXPECT_EQ(ReadFile(expected + QStringLiteral("/TYError.Log")), "log");
}

TEST_F(ProgramFolderEnv, ProgramFilesComeFromTheOverrideElseTheExecutableFolder) {
    QTemporaryDir over;
    qputenv("TYPHOTOALBUM_FOLDER", over.path().toUtf8());
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFilesFolder(), over.path());
    qunsetenv("TYPHOTOALBUM_FOLDER");
    ui::ResetProgramFolder();
    EXPECT_EQ(ui::ProgramFilesFolder(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

TEST(ProgramIdentity, ExeNameIsTheProgramFileWithoutExtension) {
    EXPECT_EQ(ui::ExeName(), QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    EXPECT_EQ(ui::ExeName(), QStringLiteral("ty_ui_tests"));
}

TEST(ProgramIdentity, CommandLineCanBeSet) {
    ui::SetCommandLine(QStringLiteral("  /home/a/Family.mdb PageRedirect "));
    EXPECT_EQ(ui::CommandLine(), QStringLiteral("  /home/a/Family.mdb PageRedirect "));
}

}  // namespace
