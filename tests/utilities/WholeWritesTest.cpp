// Files the programs write for the user or for safekeeping, when a write finds no room: under a
// file-size limit and on a full disk. Whatever the kind of file, the user is told why, nothing
// is called made that is not whole, no cut file stands under the file's name, and a file that had
// the name before keeps it as it was.

#include <QDirIterator>

#include "platform/ui/MessageService.h"
#include "src/database/modMainDatabase.h"
#include "src/utilities/modTYUtilities.h"
#include "tests/support/NoRoom.h"
#include "tests/support/ToolsNeeded.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;
using testsupport::NoRoom;

namespace {

// The room a write finds: far less than the album database takes.
constexpr qint64 kRoom = 128 * 1024;

// What the user is told about a write that found no room: a file-size limit leaves room on the
// disk, and only the limit is named.
QString Said(NoRoom how) {
    return how == NoRoom::SizeLimit ? QStringLiteral("The file is larger than this system lets a file be.")
                                    : QStringLiteral("Not enough space on disk.");
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under the folder, hidden ones too, by its name relative to the folder.
QStringList FilesIn(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class WholeWritesTest : public UtilShellTest {
protected:
    QString MainPath() const { return modMain::MainDatabasePath(); }

    // The main database, with an album far larger than the room a write finds.
    void SetUp() override {
        UtilShellTest::SetUp();
        PutMaster();
        CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
        auto db = Open(MainPath());
        Filler(*db).Album(QStringLiteral("Trip"), 400, 4);
        db->Close();
        ASSERT_GT(QFileInfo(MainPath()).size(), 3 * kRoom);
    }

    // The error the last report in the error log names: "number|description".
    static QString Reported() {
        const QString log = Log();
        const qsizetype at = log.lastIndexOf(QStringLiteral("Err.Number = "));
        if (at < 0) return QStringLiteral("no report");
        const QStringList lines = log.mid(at).split(QStringLiteral("\r\n"));
        if (lines.size() < 2) return QStringLiteral("no report");
        return lines[0].mid(13) + QLatin1Char('|') + lines[1].section(QStringLiteral(" = "), 1);
    }

    static QStringList AlbumsOf(const QString& path) {
        auto db = Open(path);
        QStringList names = AlbumNames(*db);
        if (!db->QuickCheck()) names << QStringLiteral("<damaged>");
        db->Close();
        return names;
    }
};

// Adds a fault when the values differ.
template <class T>
void Expect(QStringList& faults, const char* what, const T& got, const T& want) {
    if (got == want) return;
    QString g, w;
    QDebug(&g) << got;
    QDebug(&w) << want;
    faults << QString::fromLatin1(what) + QStringLiteral(": ") + g + QStringLiteral(" instead of ") + w;
}

// One kind of file written for the user or for safekeeping.
struct Kind {
    const char* Name;
    QString Folder;  // under the program folder: the folder that becomes the small disk
    std::function<void()> Prepare;
    std::function<QStringList(NoRoom)> WriteAndCheck;  // in the child: the faults found
};

TEST_F(WholeWritesTest, EveryKindOfFileIsWholeOrAbsentAndTheUserIsToldWhy) {
    const QString folder = Folder();
    const QString backups = folder + QStringLiteral("/BackupDB");
    const QString latest = modMain::LatestBackupPath(), previous = modMain::PreviousBackupPath();
    QByteArray olderPrevious;
    const QString other = folder + QStringLiteral("/Other/Other.mdb");
    const QString exports = folder + QStringLiteral("/ExportDB");
    QByteArray olderLatest;
    QStringList otherAlbums;

    const std::vector<Kind> kinds = {
        {"backup at the end of a run", QStringLiteral("BackupDB"),
         [&] {
             QDir().mkpath(backups);
             CopyOfMaster(QStringLiteral("BackupDB/LatestTYPhotoAlbum.mdb"));
             auto db = Open(latest);
             Filler(*db).Album(QStringLiteral("Older"), 1, 1);
             db->Close();
             CopyOfMaster(QStringLiteral("BackupDB/PreviousTYPhotoAlbum.mdb"));
             olderLatest = Bytes(latest);
             olderPrevious = Bytes(previous);
         },
         [&](NoRoom how) {
             QStringList faults;
             Globals::OpenDatabasePath = MainPath();
             try {
                 modMain::RotateBackups();
                 faults << QStringLiteral("the backup was called made");
             } catch (const ProgramError& e) {
                 Expect(faults, "error", e.Number, ErrNo::DiskFull);
                 Expect(faults, "description", e.Description, Said(how));
             }
             // The new backup is made whole before any backup moves: both stay as they were.
             Expect(faults, "backups", FilesIn(backups),
                    QStringList{QStringLiteral("LatestTYPhotoAlbum.mdb"),
                                QStringLiteral("PreviousTYPhotoAlbum.mdb")});
             Expect(faults, "latest backup", Bytes(latest), olderLatest);
             Expect(faults, "previous backup", Bytes(previous), olderPrevious);
             if (!Log().contains(QStringLiteral("The backup '") + latest +
                                 QStringLiteral("' could not be made: ") + Said(how)))
                 faults << QStringLiteral("log: ") + Log();
             return faults;
         }},
        {"album copied into another database file", QStringLiteral("Other"),
         [&] {
             QDir().mkpath(folder + QStringLiteral("/Other"));
             CopyOfMaster(QStringLiteral("Other/Other.mdb"));
             auto db = Open(other);
             Filler(*db).Album(QStringLiteral("Kept"), 2, 1);
             db->Close();
             otherAlbums = AlbumsOf(other);
         },
         [&](NoRoom how) {
             QStringList faults;
             {
                 auto source = Open(MainPath());
                 auto destination = Open(other);
                 dao::Statement q(*source, "SELECT ID FROM tblAlbum WHERE Name = 'Trip'");
                 const int32_t trip = q.Next() ? int32_t(q.Int(0)) : 0;
                 q.Reset();
                 RecordingWindow window;
                 int32_t newID = 0;
                 if (!Ends([&] {
                         TYCopyAlbum(window, trip, *source, *destination, newID, QString(), QString(), false);
                     }))
                     faults << QStringLiteral("the copy was called made");
                 destination->Close();
                 source->Close();
             }
             // The copy engine names the two files after the reason.
             const QString reported = Reported();
             if (!reported.startsWith(QStringLiteral("3026|") + Said(how) + QLatin1Char(' ')))
                 faults << QStringLiteral("reported: ") + reported;
             Expect(faults, "destination", AlbumsOf(other), otherAlbums);
             Expect(faults, "destination files", FilesIn(folder + QStringLiteral("/Other")),
                    QStringList{QStringLiteral("Other.mdb")});
             return faults;
         }},
        {"database file copied to a new name (dated export, restored main file)", QStringLiteral("ExportDB"),
         [&] { QDir().mkpath(exports); },
         [&](NoRoom how) {
             QStringList faults;
             try {
                 CopyIntoPlace(MainPath(), exports + QStringLiteral("/EX_2004_03_Mar_15_0001.mdb"));
                 faults << QStringLiteral("the copy was called made");
             } catch (const ProgramError& e) {
                 Expect(faults, "error", e.Number, ErrNo::DiskFull);
                 Expect(faults, "description", e.Description, Said(how));
             }
             Expect(faults, "export files", FilesIn(exports), QStringList());
             return faults;
         }},
        {"file copied over an older one", QStringLiteral("ExportDB"),
         [&] {
             QDir().mkpath(exports);
             CopyOfMaster(QStringLiteral("ExportDB/Older.mdb"));
         },
         [&](NoRoom how) {
             QStringList faults;
             const QByteArray older = Bytes(exports + QStringLiteral("/Older.mdb"));
             try {
                 CopyFileWhole(MainPath(), exports + QStringLiteral("/Older.mdb"), true);
                 faults << QStringLiteral("the copy was called made");
             } catch (const ProgramError& e) {
                 Expect(faults, "error", e.Number, ErrNo::DiskFull);
                 Expect(faults, "description", e.Description, Said(how));
             }
             Expect(faults, "export files", FilesIn(exports), QStringList{QStringLiteral("Older.mdb")});
             Expect(faults, "older file", Bytes(exports + QStringLiteral("/Older.mdb")) == older, true);
             return faults;
         }},
        {"compacted main database", QString(), [] {},
         [&](NoRoom how) {
             QStringList faults;
             const auto content = [&] {
                 auto db = Open(MainPath());
                 dao::Statement q(*db, "SELECT ID FROM tblAlbum WHERE Name = 'Trip'");
                 QStringList rows = q.Next() ? AlbumContent(*db, int32_t(q.Int(0))) : QStringList();
                 q.Reset();
                 if (!db->QuickCheck()) rows << QStringLiteral("<damaged>");
                 db->Close();
                 return rows;
             };
             const QStringList before = content();
             FixedFreeSpace plenty(int64_t(1) << 40);
             const core::ScopedInstall<FreeSpaceGauge> room(FreeSpaceSeat(), plenty);
             UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(MainPath(), false);
             messages.QueueAnswer(ui::vbOK);
             messages.QueueAnswer(ui::vbOK);
             RecordingWindow window;
             MyCompactDatabase(window);
             // From the close on: the failure, and the main file opened again as it was (never
             // the success step's note).
             const qsizetype closed = window.Notes.indexOf(QStringLiteral("goodA:Closing: ") + MainPath());
             const QStringList afterClose = closed < 0 ? window.Notes : window.Notes.mid(closed + 1);
             if (afterClose !=
                 QStringList{
                     QStringLiteral("badA:Compact and repair failed, your database was not changed: ") +
                         Said(how),
                     QStringLiteral("plainA:The database ") + MainPath() +
                         QStringLiteral(" was opened again as it was.")})
                 faults << QStringLiteral("notes: ") + window.Notes.join(QStringLiteral(" / "));
             if (!DBIsOpen(UtilDatabases::MainDatabase()))
                 faults << QStringLiteral("the main file is not open");
             CloseTableCursors();
             UtilDatabases::MainDatabase().reset();
             if (content() != before) faults << QStringLiteral("the main file's album changed");
             for (const QString& f : FilesIn(folder))
                 if (f.contains(QStringLiteral("VIDavivEzoro"))) faults << QStringLiteral("left: ") + f;
             return faults;
         }},
    };

    for (const Kind& kind : kinds) {
        for (NoRoom how : {NoRoom::SizeLimit, NoRoom::FullDisk}) {
            SCOPED_TRACE(std::string(kind.Name) + ", " + testsupport::NoRoomName(how));
            kind.Prepare();
            const QString small = kind.Folder.isEmpty() ? folder : folder + QLatin1Char('/') + kind.Folder;
            const testsupport::NoRoomRun run =
                testsupport::RunWithoutRoom(how, small, kRoom, [&] { return kind.WriteAndCheck(how); });
            if (!run.Ran) {
                testsupport::CannotRun("no small file system can be mounted here (needs mount rights)",
                                       __FILE__, __LINE__);
                continue;
            }
            EXPECT_TRUE(run.Faults.isEmpty()) << run.Faults.join(QLatin1Char('\n')).toStdString();
        }
    }
}

}  // namespace
