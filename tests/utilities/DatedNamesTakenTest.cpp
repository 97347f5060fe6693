// The utilities' dated names pass whatever has a name: an export's new database and the saved copy
// of the main database that a compaction keeps take the next serial past a file, a folder, a link
// to a file or a link to nothing under the first one, or a journal or log of a database of that
// name, there before or made by another program at the moment the file goes to take its name. What
// had the name stays as it was: opening the new database under it would play or remove the journal.

#include <fcntl.h>
#include <stdio.h>

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>
#include <vector>

#include "TakenEntries.h"
#include "src/utilities/frmImportExport.h"
#include "tests/utilities/ToolFixture.h"

using namespace modTYUtilities;
using testsupport::kTakenEntries;

namespace {

// Where the entry stands when the file goes to take its name.
struct When {
    bool meanwhile;
    const char* what;
};
constexpr When kWhen[] = {{false, " there before"}, {true, " made at the moment the file takes its name"}};

// What another program has under the first name: an entry under the name itself, or a journal or
// log beside it (the name and its ending), without a database of that name.
struct Taken {
    testsupport::EntryKind kind;
    const char* suffix;
    std::string what;
};
std::vector<Taken> TakenRows() {
    std::vector<Taken> rows;
    for (const auto& entry : kTakenEntries) rows.push_back({entry.kind, "", entry.what});
    rows.push_back({testsupport::EntryKind::File, "-journal", "a journal"});
    rows.push_back({testsupport::EntryKind::File, "-wal", "a write-ahead log"});
    return rows;
}

// For its scope, another program puts a file under each name beginning with `prefix` that a file
// of the one writer goes to take without replacing, at that moment, every time: Made() lists them.
class TakesEveryName {
public:
    explicit TakesEveryName(const QString& prefix) : saved_(common::nameCalls) {
        Prefix() = prefix;
        Made().clear();
        common::nameCalls.renameNoReplace = Rename;
    }
    ~TakesEveryName() { common::nameCalls = saved_; }
    TakesEveryName(const TakesEveryName&) = delete;
    TakesEveryName& operator=(const TakesEveryName&) = delete;

    static QStringList& Made() {
        static QStringList made;
        return made;
    }

private:
    static QString& Prefix() {
        static QString prefix;
        return prefix;
    }
    static int Rename(const char* from, const char* to) {
        const QString path = QFile::decodeName(to);
        if (QFileInfo(path).fileName().startsWith(Prefix())) {
            EXPECT_EQ(testsupport::PlantEntry(testsupport::EntryKind::File, path), "");
            Made() << path;
        }
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    }

    common::NameCalls saved_;
};

class DatedNamesTakenTest : public UtilToolTest {};

TEST_F(DatedNamesTakenTest, AnExportTakesTheNextSerialPastAnyEntry) {
    Start([&](dao::Database& db, Filler& f) {
        const int32_t trip = f.Album(QStringLiteral("Trip"), 2, 1);
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(trip));
    });
    const QString folder = Folder() + QStringLiteral("/ExportDB/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("TYPA_EX_2004_03_Mar_15_0001.mdb");
    const QString second = folder + QStringLiteral("TYPA_EX_2004_03_Mar_15_0002.mdb");
    for (const When& when : kWhen) {
        for (const Taken& entry : TakenRows()) {
            SCOPED_TRACE(entry.what + when.what);
            const QString planted = first + QLatin1String(entry.suffix);
            if (!when.meanwhile) {
                ASSERT_EQ(testsupport::PlantEntry(entry.kind, planted), "");
            }
            auto* w = OpenTool<frmImportExport>("pbuImportExport");
            ASSERT_NE(w, nullptr);
            {
                std::optional<testsupport::PlantAtTheName> other;
                if (when.meanwhile)
                    other.emplace(entry.kind, QStringLiteral("TYPA_EX_"), QLatin1String(entry.suffix));
                EXPECT_FALSE(Ends([&] { Click(Control<QPushButton>(w, "cmdExport")); }));
                EXPECT_TRUE(!other || other->Planted());
            }
            EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), second);
            EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
                      QStringLiteral("Copied album Trip from ") + Folder() +
                          QStringLiteral("/TYPhotoAlbum.mdb to Trip in ") + second + QStringLiteral("."));
            delete w;
            ASSERT_TRUE(QFileInfo::exists(second));
            {
                auto db = Open(second);
                EXPECT_EQ(AlbumNames(*db), (QStringList{"My Album", "Trip"}));
            }
            EXPECT_EQ(testsupport::EntryChange(entry.kind, planted), "");
            EXPECT_TRUE(messages.Shown().empty());
            testsupport::RemoveEntry(planted);
            ASSERT_TRUE(QFile::remove(second));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
}

TEST_F(DatedNamesTakenTest, AnExportWhoseNamesAreAllTakenAsItTakesThemSaysSoAndTheProgramGoesOn) {
    Start([&](dao::Database& db, Filler& f) {
        const int32_t trip = f.Album(QStringLiteral("Trip"), 2, 1);
        Exec(db, "UPDATE tblUniqueInfo SET LastAlbumID = " + QByteArray::number(trip));
    });
    const QString folder = Folder() + QStringLiteral("/ExportDB");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto serial = [&](int n) {
        return folder + QStringLiteral("/TYPA_EX_2004_03_Mar_15_%1.mdb").arg(n, 4, 10, QLatin1Char('0'));
    };
    auto* w = OpenTool<frmImportExport>("pbuImportExport");
    ASSERT_NE(w, nullptr);
    QStringList made;
    {
        TakesEveryName other(QStringLiteral("TYPA_EX_"));
        EXPECT_FALSE(Ends([&] { Click(Control<QPushButton>(w, "cmdExport")); }));
        made = TakesEveryName::Made();
    }
    // The name first found free, then each next one as far as the names go on.
    ASSERT_EQ(made.size(), common::kMaxNextNames + 1);
    EXPECT_EQ(made.front(), serial(1));
    EXPECT_EQ(made.back(), serial(common::kMaxNextNames + 1));
    QStringList shown;
    for (const auto& m : messages.Shown()) shown << m.Title + QStringLiteral(": ") + m.Text;
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), QString());
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Failed to find a file opening in directory ") + folder +
                  QStringLiteral(" to export from the existing database into, another program took each free "
                                 "position with the pattern TYPA_EX_2004_03_Mar_15_ as the export went to "
                                 "take it; nothing was exported, try this function again."));
    // The other program's files are as it made them, and nothing of the export is left.
    QStringList names;
    for (const QString& path : made) {
        EXPECT_EQ(testsupport::EntryChange(testsupport::EntryKind::File, path), "");
        names << QFileInfo(path).fileName();
    }
    names.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), names);

    // The program goes on: the next export takes the first name left free.
    EXPECT_FALSE(Ends([&] { Click(Control<QPushButton>(w, "cmdExport")); }));
    const QString next = serial(common::kMaxNextNames + 2);
    EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), next);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("Copied album Trip from ") + Folder() +
                  QStringLiteral("/TYPhotoAlbum.mdb to Trip in ") + next + QStringLiteral("."));
    delete w;
    ASSERT_TRUE(QFileInfo::exists(next));
    {
        auto db = Open(next);
        EXPECT_EQ(AlbumNames(*db), (QStringList{"My Album", "Trip"}));
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(DatedNamesTakenTest, TheSavedCopyOfACompactionTakesTheNextSerialPastAnyEntry) {
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    {
        auto db = Open(mainPath);
        Filler(*db).Album(QStringLiteral("Kept"), 3, 1);
    }
    const QString folder = Folder() + QStringLiteral("/SavedDB/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("TYPA_SBR_2004_03_Mar_15_0001.mdb");
    const QString second = folder + QStringLiteral("TYPA_SBR_2004_03_Mar_15_0002.mdb");
    for (const When& when : kWhen) {
        for (const Taken& entry : TakenRows()) {
            SCOPED_TRACE(entry.what + when.what);
            const QString planted = first + QLatin1String(entry.suffix);
            if (!when.meanwhile) {
                ASSERT_EQ(testsupport::PlantEntry(entry.kind, planted), "");
            }
            UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
            for (int i = 0; i < 3; ++i) messages.QueueAnswer(ui::vbOK);
            RecordingWindow window;
            {
                std::optional<testsupport::PlantAtTheName> other;
                if (when.meanwhile)
                    other.emplace(entry.kind, QStringLiteral("TYPA_SBR_"), QLatin1String(entry.suffix));
                EXPECT_FALSE(Ends([&] { MyCompactDatabase(window); }));
                EXPECT_TRUE(!other || other->Planted());
            }
            EXPECT_TRUE(
                window.Has(QStringLiteral("goodA:Copying: ") + mainPath + QStringLiteral(" to ") + second))
                << window.Notes.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(window.Has(
                QStringLiteral("plainA:Successfully initailized the compacted/repaired database ") +
                mainPath + QStringLiteral(".")))
                << window.Notes.join(QLatin1Char('\n')).toStdString();
            ASSERT_TRUE(QFileInfo::exists(second));
            {
                auto copy = dao::Database::Open(second, true, true, dao::DatabaseKey());
                EXPECT_EQ(AlbumNames(*copy), (QStringList{"Kept", "My Album"}));
            }
            EXPECT_EQ(testsupport::EntryChange(entry.kind, planted), "");
            UtilDatabases::MainDatabase().reset();
            testsupport::RemoveEntry(planted);
            ASSERT_TRUE(QFile::remove(second));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
}

}  // namespace
