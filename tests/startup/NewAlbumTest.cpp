// A new user's album: a fresh program folder, started and ended in order again and again with
// nothing added. Its backups are as empty as the album itself, so no start has anything to
// recover from them.

#include <QDirIterator>

#include "StartupDbFixture.h"
#include "src/core/Traced.h"
#include "src/startup/modMainStartup.h"

namespace {

class NewAlbum : public StartupDbTest {
protected:
    // Every file and folder under the program folder, hidden ones too, as paths inside it.
    static QStringList Entries() {
        QStringList entries;
        QDirIterator it(Folder(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) entries << QDir(Folder()).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }
};

// The first start makes the album from the master and says so, as the recovery table has it; the
// later ones find it empty like the latest backup its last exit made and leave it as it is: no
// entry in the log, no file kept aside, nothing new in the folder.
TEST_F(NewAlbum, FiveStartsWithNothingAddedLeaveNoFileAndNoEntry) {
    const std::string firstStartLog = "Could not find your database, a new Database is being used.";
    const auto text = [](const QStringList& list) { return list.join(QLatin1Char('\n')).toStdString(); };
    QStringList settled;
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Globals::Reset();
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
        ASSERT_TRUE(Globals::DatabaseOpen);
        EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
        ASSERT_FALSE(Globals::FatalError) << ReadLog().toStdString();

        EXPECT_EQ(text(LogEntries()), firstStartLog);
        EXPECT_EQ(text(Entries().filter(QStringLiteral(".bad"))), "");
        EXPECT_EQ(AlbumName(MainPath()).toStdString(), "My Album");
        EXPECT_EQ(modCommon::DatabaseState(MainPath()), 0);
        EXPECT_EQ(modCommon::DatabaseState(LatestPath()), 0);
        // From the second exit on, both backups are there; nothing else is ever added.
        if (start == 2) settled = Entries();
        if (start > 2) {
            EXPECT_EQ(text(Entries()), text(settled));
        }
    }
}

}  // namespace
