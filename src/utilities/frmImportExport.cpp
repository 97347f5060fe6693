/*
 * Keeps two database references, source_ and destination_, with the path boxes beside them, and
 * runs album copies between them. The find and use-as-destination handlers set a reference and its
 * box together, and clear the box when an open fails, so the copy handlers test the box's text
 * before the reference. pbuDoIt_Click copies into the chosen destination, while cmdExport_Click
 * first has NewExportMDB make one; both end in CopyChosenAlbum, which needs both references open.
 * While a copy or a compaction runs, ActionsOff keeps the window's other actions disabled.
 */
#include "src/utilities/frmImportExport.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>
#include <vector>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/utilities/UtilBundlePaths.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilities.h"
#include "src/utilities/modTYUtilitiesLists.h"

using namespace modTYUtilities;

namespace {

const QString kTitle = QStringLiteral("TYUtilities");
const QString kDatabaseFilter = QStringLiteral("Access Database file (.mdb) |*.mdb");

// The same file: the same text, or two names of one existing file.
bool SamePath(const QString& a, const QString& b) {
    // Equal text counts even for a file that does not exist yet. Otherwise both files must exist
    // before their canonical paths are compared, because Qt returns an empty canonical path for a
    // missing file and two missing files would look the same.
    if (a == b) return true;
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The latest backup, the master and bundle databases may be read but never written here.
bool NeverADestination(const QString& path) {
    // The names are matched with regard to case and anywhere in the path, so a file inside a
    // folder named with the bundle prefix is held back as well.
    return path.contains(QStringLiteral("LatestTYPhotoAlbum.mdb")) ||
           path.contains(QStringLiteral("TYPhotoAlbumMaster.mdb")) ||
           path.contains(QStringLiteral("TYPA_CD_"));
}

// The picture folder an album copied out of the file takes: a bundle's pictures lie beside its
// database; any other file keeps each picture's stored folder (empty).
QString SourcePictureFolder(const QString& path) {
    return path.contains(QStringLiteral("TYPA_CD_")) ? modTYUtilities::BundlePictureFolder(path) : QString();
}

// The tables an album copy reads; the frames are missing from files made before them.
bool IsAlbumDatabase(dao::Database& db) {
    // One missing table is enough to turn the file down. The table of the frames is deliberately
    // not in the list, since an older file without it can still be copied from.
    for (const char* table : {"tblUniqueInfo", "tblAlbum", "tblPage", "tblPageElement", "tblImageClip",
                              "tblSourceImage", "tblCaption", "tblCaptionExtra"})
        if (!db.TableExists(QString::fromLatin1(table))) return false;
    return true;
}

// Disables the window's actions while a change runs and gives each back the state it had.
class ActionsOff {
public:
    // The widgets are held as plain pointers, so they must outlive this object; here they are
    // children of the window that creates it.
    explicit ActionsOff(std::initializer_list<QWidget*> widgets) {
        for (QWidget* w : widgets) {
            // The state is read before the widget is disabled; the other way round it would be
            // saved as false and the widget would stay disabled afterwards.
            saved_.emplace_back(w, w->isEnabled());
            w->setEnabled(false);
        }
    }
    ~ActionsOff() {
        // Restores the saved state instead of enabling outright: a use-as-destination button that
        // was off because of the chosen source is still off after the copy.
        for (const auto& [w, enabled] : saved_) w->setEnabled(enabled);
    }
    // A copy would restore the same widgets a second time, at a moment of its own, so copying is
    // ruled out.
    ActionsOff(const ActionsOff&) = delete;
    ActionsOff& operator=(const ActionsOff&) = delete;

private:
    std::vector<std::pair<QWidget*, bool>> saved_;
};

}  // namespace

frmImportExport::frmImportExport()
    : UtilToolWindow(QStringLiteral("frmImportExport"), QStringLiteral("Tessaly Copy Albums"), 9690, 6450) {
    pbuExplain = Button("pbuExplain", "Explain", 105, 180, 1395, 360, "Explain this dialog");
    cmdCompact = Button("cmdCompact", "Press here to Compact and Repair the MDB", 3840, 120, 2955, 600);
    pbuExit = Button("pbuExit", "Exit", 8700, 135, 870, 360, "Exit this dialog");
    Label("Label2", "Source MDB file", 120, 840, 1935, 255);
    txtSourceMDB = TextBox("txtSourceMDB", 2160, 840, 6375, 795);
    // The path comes from Form_Load or the file picker, never from typing, so the text cannot
    // drift away from the file that was opened.
    txtSourceMDB->setEnabled(false);
    pbuFindSourceMDB = Button("pbuFindSourceMDB", "Find", 8700, 840, 870, 360);
    Label("Label4", "Source Album", 120, 1800, 1935, 255);
    cboSourceAlbum = DropDownList("cboSourceAlbum", 2160, 1800, 6375, 360);
    MakePumpLabel(960, 2100, 975, 495);
    cmdSourceAsDestination = Button("cmdSourceAsDestination",
                                    "Press here to use the Source as the Destination", 2880, 2280, 5295, 360);
    Label("Label3", "Destination MDB", 120, 2700, 1935, 255);
    txtDestinationMDB = TextBox("txtDestinationMDB", 2160, 2700, 6375, 735);
    txtDestinationMDB->setEnabled(false);
    pbuFindDestinationMDB = Button("pbuFindDestinationMDB", "Find", 8700, 2700, 870, 360);
    Label("Label5", "Destination Album", 120, 3540, 1935, 255);
    txtDestinationAlbum = TextBox("txtDestinationAlbum", 2160, 3540, 6375, 375);
    txtDestinationAlbum->setEnabled(false);
    cmdExport = Button("cmdExport", "Press here to Export the Album to a new MDB", 120, 4080, 3375, 600);
    QLabel* orLabel = Label("Label1", "or", 4560, 4080, 495, 375);
    QFont big = orLabel->font();
    big.setPointSizeF(12);
    orLabel->setFont(big);
    pbuDoIt = Button("pbuDoIt", "Press here to use the MDBs Listed Above", 5700, 4080, 3870, 600);
    MakeOutputBox(120, 4740, 9435, 1695);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdCompact, &QPushButton::clicked, this, [this] { cmdCompact_Click(); });
    connect(pbuFindSourceMDB, &QPushButton::clicked, this, [this] { pbuFindSourceMDB_Click(); });
    connect(pbuFindDestinationMDB, &QPushButton::clicked, this, [this] { pbuFindDestinationMDB_Click(); });
    connect(cmdSourceAsDestination, &QPushButton::clicked, this, [this] { cmdSourceAsDestination_Click(); });
    connect(pbuDoIt, &QPushButton::clicked, this, [this] { pbuDoIt_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cboSourceAlbum, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Clearing the list reports index -1, which is no choice of an album. The signal also
        // comes when code selects an entry, for instance while the list is being filled.
        if (i >= 0) cboSourceAlbum_Click();
    });
}

void frmImportExport::Form_Load() {
    Traced(QStringLiteral("frmImportExport.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        txtSourceMDB->clear();
        txtDestinationMDB->clear();
        txtDestinationAlbum->clear();
        cboSourceAlbum->clear();
        GoodNote(QString());
        PlaceOverButtonBar(*this);
        source_ = UtilDatabases::MainDatabase();
        // The path is shown even when the main database is not open. Text in this box is therefore
        // no proof of an open source, and the copy handlers test DBIsOpen(source_) as well.
        txtSourceMDB->setText(MainDBPath());
        // Without the main database the window starts with no source.
        if (DBIsOpen(source_)) LoadCboBoxWithAlbums(*source_, *cboSourceAlbum, GetLastAlbumID(*source_));
        lblPump->hide();
    });
}

// Opens into a local reference and hands it over only after the table check. On a result of 0 the
// caller's reference is unchanged, so a caller must clear the path box to show that nothing new
// was opened.
int32_t frmImportExport::OpenAlbumFile(DatabaseRef& db, const QString& path, bool readOnlyAllowed) {
    DatabaseRef opened;
    const int32_t result = TYDBOpenReopen(opened, path, readOnlyAllowed);
    if (result == 0) return 0;
    if (!IsAlbumDatabase(*opened)) {
        ui::MsgBox(path + QStringLiteral("\n\nThis file is not a Tessaly album database."), ui::vbOKOnly,
                   kTitle);
        // Leaving here releases the local reference, so the refused file is not held by this
        // window.
        return 0;
    }
    db = std::move(opened);
    return result;
}

void frmImportExport::pbuFindSourceMDB_Click() {
    Traced(QStringLiteral("frmImportExport.pbuFindSourceMDB_Click"), [&] {
        GoodNote(QString());
        // Dropping the window's hold closes a file that only this window had open.
        if (DBIsOpen(source_)) txtSourceMDB->clear();
        source_.reset();
        // The destination goes together with the source because it may be the very same reference,
        // set by cmdSourceAsDestination_Click; keeping it would hold the old file open.
        destination_.reset();
        txtDestinationMDB->clear();
        txtDestinationAlbum->clear();
        cboSourceAlbum->clear();
        txtSourceMDB->setText(PickFile(kDatabaseFilter));
        const QString path = txtSourceMDB->text();
        // After a cancelled pick everything cleared above stays cleared, and the window has no
        // source until another file is picked.
        if (!path.trimmed().isEmpty()) {
            const int32_t result = OpenAlbumFile(source_, path, true);
            if (result != 0) LoadCboBoxWithAlbums(*source_, *cboSourceAlbum, GetLastAlbumID(*source_));
            if (result == 0) txtSourceMDB->clear();
            // Only a result of -1 lets the source double as the destination. A source opened with
            // result 1 can be copied from, but the button stays off.
            cmdSourceAsDestination->setEnabled(result == -1);
        }
        // Comes after the open because it overrules it: a bundle that opened with -1 has just
        // enabled the button and must still not be written to. After a failed open the box is
        // empty and the button already off.
        if (NeverADestination(txtSourceMDB->text())) cmdSourceAsDestination->setEnabled(false);
    });
}

void frmImportExport::pbuFindDestinationMDB_Click() {
    Traced(QStringLiteral("frmImportExport.pbuFindDestinationMDB_Click"), [&] {
        GoodNote(QString());
        if (txtSourceMDB->text().isEmpty()) {
            BadNote(QStringLiteral("Source MDB is blank"));
            return;
        }
        txtDestinationMDB->setText(PickFile(kDatabaseFilter));
        const QString path = txtDestinationMDB->text();
        if (path.isEmpty()) return;
        QString refusal;
        // SamePath also catches the master under a second name, such as a link to it, which a
        // comparison of the texts would let through.
        if (SamePath(path, MasterDBPath()))
            refusal = QStringLiteral("You may not use the master database for output");
        else if (SamePath(path, LatestBackupPath()))
            refusal = QStringLiteral("You may not use the latest automatically backedup database for output");
        else if (path.contains(QStringLiteral("TYPA_CD_")))
            refusal = QStringLiteral("You may not a bundle database for output");
        if (!refusal.isEmpty()) {
            ui::MsgBox(refusal, ui::vbOKOnly, kTitle);
            txtDestinationMDB->clear();
            return;
        }
        // Picking the source file again shares the reference already held instead of opening the
        // file a second time. The button's state stands for the permission worked out when the
        // source was picked; if it is off, the file goes through the ordinary open below.
        if (path == txtSourceMDB->text() && cmdSourceAsDestination->isEnabled()) {
            destination_ = source_;
        } else if (OpenAlbumFile(destination_, path, false) == 0) {
            // A former destination_ may still be held at this point. The empty box is what stops
            // pbuDoIt_Click, which then reports that there is no destination.
            txtDestinationMDB->clear();
        }
    });
}

void frmImportExport::cmdSourceAsDestination_Click() {
    Traced(QStringLiteral("frmImportExport.cmdSourceAsDestination_Click"), [&] {
        GoodNote(QString());
        // The old destination is dropped before the source is tested, so a press without a source
        // leaves no destination behind.
        destination_.reset();
        txtDestinationMDB->clear();
        if (txtSourceMDB->text().isEmpty()) {
            BadNote(QStringLiteral("Missing Source MDB"));
            return;
        }
        if (DBIsOpen(source_)) {
            destination_ = source_;
            txtDestinationMDB->setText(txtSourceMDB->text());
        }
        lblPump->hide();
    });
}

// Does the copy for both the chosen destination and a new export database. The callers must have
// found both references open, since they are dereferenced here without a further test. An album
// must be selected, because its ID is taken from the data of the list's current entry.
void frmImportExport::CopyChosenAlbum() {
    if (cboSourceAlbum->currentIndex() < 0) {
        BadNote(QStringLiteral("No Source Album"));
        return;
    }
    BusyGuard busy(*this);
    // The two pickers and the use-as-destination button do not test Busy() themselves; being
    // disabled here is what keeps them from changing the references during a copy. The Explain
    // button is left out of the list and can still be used.
    ActionsOff off{
        cmdCompact, pbuExit, pbuFindSourceMDB, cboSourceAlbum, cmdSourceAsDestination, pbuFindDestinationMDB,
        cmdExport,  pbuDoIt};
    // The window's own references keep both files open to the end of the copy.
    const DatabaseRef source = source_, destination = destination_;
    int32_t newAlbumID = 0;
    const QString name = TYCopyAlbum(*this, cboSourceAlbum->currentData().toInt(), *source, *destination,
                                     newAlbumID, SourcePictureFolder(txtSourceMDB->text()), QString(), false);
    // Set before the test for an empty name, so that a failed copy also wipes the album name left
    // by an earlier one.
    txtDestinationAlbum->setText(name);
    // Nothing copied: the engine's own note says why.
    if (name.isEmpty()) return;
    GoodNote(QStringLiteral("Copied album ") + cboSourceAlbum->currentText() + QStringLiteral(" from ") +
             txtSourceMDB->text() + QStringLiteral(" to ") + txtDestinationAlbum->text() +
             QStringLiteral(" in ") + txtDestinationMDB->text() + QStringLiteral("."));
}

void frmImportExport::pbuDoIt_Click() {
    if (Busy()) return;
    Traced(QStringLiteral("frmImportExport.pbuDoIt_Click"), [&] {
        lblPump->hide();
        if (txtSourceMDB->text().isEmpty()) {
            BadNote(QStringLiteral("No Source MDB"));
        } else {
            GoodNote(QString());
            if (txtDestinationMDB->text().isEmpty()) {
                BadNote(QStringLiteral("No Destination MDB"));
            } else {
                GoodNote(QString());
                // Both boxes can hold text while a database is not open, as when the window was
                // loaded without the main database. This test is what makes the dereferences in
                // CopyChosenAlbum valid.
                if (!DBIsOpen(source_) || !DBIsOpen(destination_))
                    BadNote(QStringLiteral("Missing Source and/or Destination."));
                else
                    CopyChosenAlbum();
            }
        }
        lblPump->hide();
    });
}

void frmImportExport::cmdExport_Click() {
    if (Busy()) return;
    Traced(QStringLiteral("frmImportExport.cmdExport_Click"), [&] {
        lblPump->hide();
        GoodNote(QString());
        // The former destination is taken off the window first, so a failed export cannot show the
        // new note beside an old path.
        txtDestinationMDB->clear();
        txtDestinationAlbum->clear();
        if (!DBIsOpen(source_)) {
            BadNote(
                QStringLiteral("Missing Source or Other Problem. Exit this form and come back in and the "
                               "problem may go away."));
        } else if (cboSourceAlbum->currentIndex() < 0) {
            // No album to export: no empty export database is made.
            BadNote(QStringLiteral("No Source Album"));
        } else {
            txtDestinationMDB->setText(NewExportMDB());
            // A path in the box means that NewExportMDB has also set destination_, so the copy can
            // start. An empty one means no destination was opened, and nothing is copied.
            if (!txtDestinationMDB->text().isEmpty()) CopyChosenAlbum();
        }
        lblPump->hide();
    });
}

QString frmImportExport::NewExportMDB() {
    const QString master = MasterDBPath();
    if (!FileExistsNotBlank(master)) {
        BadNote(MasterNotFoundNote(master, QStringLiteral("Can") + Apostrophe() + QStringLiteral("t find "),
                                   QStringLiteral(" Nothing was exported.")));
        return QString();
    }
    const QString folder = ui::ProgramFolder() + QStringLiteral("/ExportDB");
    // A folder that exists but is empty also gets here; mkpath simply succeeds on a folder that is
    // already there.
    if (!FolderHasFiles(folder)) QDir().mkpath(folder);
    common::FreeNames names = DBNames(folder, QStringLiteral("EX"));
    const QString first = names.Next();
    if (first.isEmpty()) {
        BadNote(
            QStringLiteral("Failed to find an file opening in directory ") + folder +
            QStringLiteral(
                " to export from the existing database into, all the positions with the pattern ") +
            MakeDBName(QStringLiteral("EX"), Now()) +
            QStringLiteral(" 0000 to 9999 are taken, delete the oldest ones and try this function again."));
        return QString();
    }
    // A new file under a name of its own: one another program takes meanwhile, or under which it
    // puts a journal or log that opening the new database would play or remove, sends it to the
    // next serial; nothing that has a name is replaced.
    const QString path = CopyFileWhole(
        master, first, false, S_IRUSR | S_IWUSR, [names]() mutable { return names.Next(); },
        dao::CompanionSuffixes());
    if (path.isEmpty()) {
        BadNote(
            QStringLiteral("Failed to find a file opening in directory ") + folder +
            QStringLiteral(" to export from the existing database into, another program took each free "
                           "position with the pattern ") +
            MakeDBName(QStringLiteral("EX"), Now()) +
            QStringLiteral(" as the export went to take it; nothing was exported, try this function again."));
        return QString();
    }
    DatabaseRef opened;
    // Any result but -1 is a failure here, because the album has to be written into the new file.
    // destination_ is then left as it was, and the empty path keeps cmdExport_Click from copying.
    if (TYDBOpenReopen(opened, path, false) != -1) return QString();
    destination_ = std::move(opened);
    return path;
}

void frmImportExport::cmdCompact_Click() {
    if (Busy()) return;
    Traced(QStringLiteral("frmImportExport.cmdCompact_Click"), [&] {
        BusyGuard busy(*this);
        // Declared after the busy guard and so destroyed before it: the buttons get their states
        // back first, then the window stops being busy.
        ActionsOff off{cmdCompact,
                       pbuExit,
                       pbuFindSourceMDB,
                       cboSourceAlbum,
                       cmdSourceAsDestination,
                       pbuFindDestinationMDB,
                       cmdExport,
                       pbuDoIt};
        MyCompactDatabase(*this);
    });
}

// The note on show may name the album chosen before, so a new choice clears it.
void frmImportExport::cboSourceAlbum_Click() { GoodNote(QString()); }

// source_ is not reset here; its hold ends when the window object itself is destroyed.
void frmImportExport::Form_Unload() {
    // Only the window's hold goes: a file another holder has open (the main database) stays open.
    destination_.reset();
    lblPump->hide();
}

void frmImportExport::pbuExit_Click() { close(); }

void frmImportExport::pbuExplain_Click() { LoadExplain().ExplainCopyAlbum(*this); }
