// The utilities' notes of a failure on a disk that went away (its FUSE driver ended, as a pulled
// stick's or a dropped share's does: every access fails with ENOTCONN): the folder, and that its
// disk cannot be reached, never a guess (a master that is missing, a drive that cannot be told).

#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "NoRoom.h"
#include "ToolsNeeded.h"
#include "platform/dao/Dao.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/frmImportExport.h"
#include "tests/utilities/ToolFixture.h"

using namespace modTYUtilities;

namespace {

const QString kGone = QStringLiteral("' cannot be reached (transport endpoint is not connected).");

class DiskGoneNotes : public UtilToolTest {};

// The export looks for the master before it makes anything: on a disk that went away it says so,
// and that nothing was exported; nothing is made.
TEST_F(DiskGoneNotes, TheExportsMasterOnAGoneDiskIsToldAsThat) {
    Start([](dao::Database&, Filler&) {});
    const QString masterFolder = Folder() + QStringLiteral("/MasterDB");
    testsupport::FatDisk disk(masterFolder, qint64(8) << 20);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    ASSERT_TRUE(QFile::copy(GeneratedMaster(), MasterDBPath()));
    ASSERT_TRUE(disk.Pull()) << disk.Problem().toStdString();
    frmImportExport* w = OpenTool<frmImportExport>("pbuImportExport");
    ASSERT_NE(w, nullptr);
    Click(Control<QPushButton>(w, "cmdExport"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtOut").toPlainText(),
              QStringLiteral("The disk of the folder '") + masterFolder + kGone +
                  QStringLiteral(" Nothing was exported."));
    EXPECT_FALSE(QDir(Folder() + QStringLiteral("/ExportDB")).exists());
}

// Compact and repair on a program folder whose disk went away says so, not that the folder's
// drive cannot be determined, and does nothing.
TEST_F(DiskGoneNotes, CompactOnAGoneDiskIsToldAsThat) {
    testsupport::FatDisk disk(Folder(), qint64(16) << 20);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    ASSERT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));
    ASSERT_TRUE(disk.Pull()) << disk.Problem().toStdString();
    RecordingWindow window;
    MyCompactDatabase(window);
    EXPECT_EQ(window.Text, QStringLiteral("The disk of the folder '") + Folder() + kGone +
                               QStringLiteral(" Compact and repair cannot proceed."));
    EXPECT_TRUE(messages.Shown().empty());
    try {
        UtilDatabases::MainDatabase().reset();
    } catch (...) {
    }
}

// The disk goes away while Compact asks whether a dated copy of the album is to be kept in
// SavedDB (the compacted copy is made by then): the check of the album before that copy cannot be
// read, which is the disk, told in its words; the album is never called damaged, and nothing is
// changed.
TEST_F(DiskGoneNotes, CompactWhoseDiskWentAtTheSavedCopysQuestionNeverCallsTheAlbumDamaged) {
    testsupport::FatDisk disk(Folder(), qint64(48) << 20);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QString mainPath = CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    {
        // An album larger than the engine's cache of pages (about 2 MB): the check before the
        // dated copy reads from the disk.
        auto db = dao::Database::Open(mainPath, true, false, dao::DatabaseKey());
        dao::FieldDef id;
        id.Name = QStringLiteral("ID");
        id.Type = dao::FieldType::Long;
        id.AutoIncrement = true;
        dao::FieldDef text;
        text.Name = QStringLiteral("Text");
        text.Type = dao::FieldType::Memo;
        dao::IndexDef byId;
        byId.Name = QStringLiteral("ByID");
        byId.Fields = QStringList{QStringLiteral("ID")};
        byId.Primary = byId.Unique = true;
        db->CreateTable({QStringLiteral("tblPadding"), {id, text}, {byId}});
        auto rs = db->OpenRecordset(QStringLiteral("tblPadding"));
        dao::Transaction transaction(*db);
        for (int i = 0; i < 3000; ++i) {
            rs->AddNew();
            rs->SetField(QStringLiteral("Text"), QString(1000, QLatin1Char('p')));
            rs->Update();
        }
        transaction.Commit();
        rs.reset();
        db->Close();
    }
    UtilDatabases::MainDatabase() = UtilDatabases::OpenAlbumDatabase(mainPath, false);
    ASSERT_TRUE(UtilDatabases::DBIsOpen(UtilDatabases::MainDatabase()));
    bool pulled = false;
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString& text, int, const QString&) -> int {
            if (text.startsWith(QStringLiteral("Do you want to make a date stamped backup")))
                pulled = disk.Pull();
            return ui::vbOK;
        });
    RecordingWindow window;
    MyCompactDatabase(window);
    ui::SetMessageBoxFunction(previous);
    ASSERT_TRUE(pulled) << disk.Problem().toStdString();
    EXPECT_TRUE(
        window.Text.contains(QStringLiteral("Compact and repair failed, your database was not changed: "
                                            "The disk of the folder '") +
                             Folder() + kGone))
        << window.Text.toStdString();
    EXPECT_FALSE(window.Text.contains(QStringLiteral("damaged"))) << window.Text.toStdString();
    try {
        UtilDatabases::MainDatabase().reset();
    } catch (...) {
    }
}

}  // namespace
