// The utilities' notes of a failure on a disk that went away (its FUSE driver ended, as a pulled
// stick's or a dropped share's does: every access fails with ENOTCONN): the folder, and that its
// disk cannot be reached, never a guess (a master that is missing, a drive that cannot be told).

#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

#include "NoRoom.h"
#include "ToolsNeeded.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/frmImportExport.h"
#include "tests/utilities/ToolFixture.h"

using namespace modTYUtilities;

namespace {

const QString kGone = QStringLiteral("' cannot be reached (transport endpoint is not connected).");

class DiskGoneNotes : public UtilToolTest {};

// The export looks for the master before it makes anything: on a disk that went away it says so,
// and nothing is made.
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
              QStringLiteral("The disk of the folder '") + masterFolder + kGone);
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

}  // namespace
