// The utilities' start on a program folder that holds the user's album but cannot be written: the
// same box as the album program's, naming the folder, and the end with status 1 before anything is
// made or written there; no album is opened in its place.

#include <QDir>
#include <QFile>
#include <optional>

#include "NoRoom.h"
#include "src/utilities/UtilDatabases.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

TEST_F(UtilShellTest, AnAlbumOnAFolderThatCannotBeWrittenIsToldAndNothingIsOpened) {
    PutMaster();
    ASSERT_TRUE(QFile::copy(modMain::MasterDatabasePath(), modMain::MainDatabasePath()));
    const QByteArray album = [] {
        QFile f(modMain::MainDatabasePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QStringList entries =
        QDir(Folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    std::optional<int> code;
    {
        testsupport::ReadOnlyFolder readOnly(Folder());
        if (readOnly.CannotRunHere(__FILE__, __LINE__)) return;
        code = EndCode([] { U_Main(); });
    }
    ASSERT_TRUE(code.has_value()) << "the start went on";
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(Texts().join(QStringLiteral("\n---\n")).toStdString(),
              (QStringLiteral("The album in the folder '") + Folder() +
               QStringLiteral("' cannot be opened because the disk it is on cannot be written.\r\nCopy the "
                              "folder to a disk that can be written, and start the program from there."))
                  .toStdString());
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_EQ(messages.Shown()[0].Title.toStdString(), "Tessaly Error Message");
    EXPECT_FALSE(UtilDatabases::MainDatabase());
    EXPECT_EQ(QDir(Folder())
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .join(QLatin1Char(' '))
                  .toStdString(),
              entries.join(QLatin1Char(' ')).toStdString());
    QFile f(modMain::MainDatabasePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), album);
}
