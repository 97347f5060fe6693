// The utilities' dated names pass whatever has a name: an export's new database and the saved copy
// of the main database that a compaction keeps take the next serial past a file, a folder, a link
// to a file or a link to nothing under the first one, there before or made by another program at
// the moment the file goes to take its name. What had the name stays as it was.

#include <QDir>
#include <QFileInfo>
#include <optional>
#include <string>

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
        for (const auto& entry : kTakenEntries) {
            SCOPED_TRACE(std::string(entry.what) + when.what);
            if (!when.meanwhile) {
                ASSERT_EQ(testsupport::PlantEntry(entry.kind, first), "");
            }
            auto* w = OpenTool<frmImportExport>("pbuImportExport");
            ASSERT_NE(w, nullptr);
            {
                std::optional<testsupport::PlantAtTheName> other;
                if (when.meanwhile) other.emplace(entry.kind, QStringLiteral("TYPA_EX_"));
                Click(Control<QPushButton>(w, "cmdExport"));
                EXPECT_TRUE(!other || other->Planted());
            }
            EXPECT_EQ(Control<QLineEdit>(w, "txtDestinationMDB").text(), second);
            EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
                      QStringLiteral("Copied album Trip from ") + Folder() +
                          QStringLiteral("/TYPhotoAlbum.mdb to Trip in ") + second + QStringLiteral("."));
            delete w;
            {
                auto db = Open(second);
                EXPECT_EQ(AlbumNames(*db), (QStringList{"My Album", "Trip"}));
            }
            EXPECT_EQ(testsupport::EntryChange(entry.kind, first), "");
            EXPECT_TRUE(messages.Shown().empty());
            testsupport::RemoveEntry(first);
            ASSERT_TRUE(QFile::remove(second));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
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
        for (const auto& entry : kTakenEntries) {
            SCOPED_TRACE(std::string(entry.what) + when.what);
            if (!when.meanwhile) {
                ASSERT_EQ(testsupport::PlantEntry(entry.kind, first), "");
            }
            UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
            for (int i = 0; i < 3; ++i) messages.QueueAnswer(ui::vbOK);
            RecordingWindow window;
            {
                std::optional<testsupport::PlantAtTheName> other;
                if (when.meanwhile) other.emplace(entry.kind, QStringLiteral("TYPA_SBR_"));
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
            {
                auto copy = dao::Database::Open(second, true, true, dao::DatabaseKey());
                EXPECT_EQ(AlbumNames(*copy), (QStringList{"Kept", "My Album"}));
            }
            EXPECT_EQ(testsupport::EntryChange(entry.kind, first), "");
            UtilDatabases::MainDatabase().reset();
            testsupport::RemoveEntry(first);
            ASSERT_TRUE(QFile::remove(second));
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
}

}  // namespace
