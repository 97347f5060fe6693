/*
 * Builds a bundle in two passes over the same album copy: a trial in a throw-away database under
 * SavedDB that only counts pictures, then the real one in a new folder under CDBundle.
 * cmdBundle_Click brackets Bundle with StartRun and EndRun and cleans up when it throws. The two
 * share m_partialFolder, set once the new folder exists and cleared once the database has its
 * final name, so a failure in between knows what to remove. m_db holds whichever copy is open and
 * is closed before that file is deleted or renamed. RegisterCDTools gives the button bar the
 * loaders of both CD windows.
 */
#include "src/utilities/frmCD.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/dao/Statement.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmCDIn.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesBundle.h"
#include "src/utilities/modTYUtilitiesLists.h"

using namespace modTYUtilities;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("TYUtilities");
// Appended to the whole file name, so X.mdb is built as X.mdb.making. RemoveUnfinishedBundles
// recognises a broken-off run by this ending.
const QString kWorking = QStringLiteral(".making");

// The values follow the member order of Layout, so two swapped boxes still compile and only
// misplace controls. The two arrays near the end pair up by index: the first label, "Source MDB
// File", goes to left 540, top 600. The final false leaves line wrapping on in txtOut.
const frmCDCommon::Layout kLayout{
    "frmCD",
    "Tessaly Create CD Bundle",
    10590,
    6525,
    {60, 60, 1395, 360},
    {9660, 60, 870, 360},
    {2460, 600, 8055, 495},
    {2460, 1260, 7095, 360},
    {1200, 1680, 975, 495},
    {3420, 1740, 4875, 420},
    {2460, 2340, 8055, 495},
    {2460, 3000, 8055, 495},
    {120, 3660, 10395, 2775},
    "Press here to Create the CD Export Bundle",
    "Create CD Bundle ",
    {540, 840, 105, 405},
    {600, 1200, 2400, 2940},
    false,
};

// Never returns. Thrown during a run, the error passes through Bundle to the catch in
// cmdBundle_Click, which removes the unfinished folder before passing it on.
[[noreturn]] void FileFailed(const QString& what, const QString& path) {
    throw ProgramError(75, QStringLiteral("Path/File access error"), what + QLatin1Char(' ') + path);
}

// The error number is a parameter because errno itself could change while the message strings are
// built.
[[noreturn]] void FolderFailed(const QString& path, int err) {
    throw ProgramError(ErrNo::FileAccess,
                       QStringLiteral("Path/File access error: ") + common::WriteFailureReason(err),
                       QStringLiteral("MkDir ") + path);
}

void MakeFolder(const QString& path) {
    if (const int err = common::MakeFolders(path)) FolderFailed(path, err);
}

// Best effort: the results of open and fsync are not passed on, so a return does not prove that
// the data reached the disk. Bundle uses it for the database file and, with O_DIRECTORY, for the
// folder entry that the rename changes.
void SyncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Copies a database file to a new name (never over a file) with the owner's access only.
void CopyDatabaseFile(const QString& from, const QString& to) {
    // Callers clear away a leftover target first; one that is still there ends the run with an
    // exception instead of being overwritten.
    if (QFileInfo::exists(to)) FileFailed(QStringLiteral("FileCopy"), to);
    CopyFileWhole(from, to, false, S_IRUSR | S_IWUSR);
}

}  // namespace

QString frmCD::WorkingName(const QString& bundleDatabasePath) { return bundleDatabasePath + kWorking; }

frmCD::frmCD() : frmCDCommon(kLayout) {
    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdBundle, &QPushButton::clicked, this, [this] { cmdBundle_Click(); });
    // currentIndexChanged also fires when code changes the index, as clear() in Form_Load can, so
    // the handler must not assume that a user made a choice.
    connect(cboSourceAlbum, &QComboBox::currentIndexChanged, this, [this] { cboSourceAlbum_Click(); });
}

// Runs right after construction, from OneToolWindow. Opening the window again while it still
// exists does not come through here.
void frmCD::Form_Load() {
    Traced(QStringLiteral("frmCD.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        SetBackColour(QColor(210, 214, 187), {txtOut, txtDestinationMDB, txtDestinationAlbum, txtSourceMDB});
        txtSourceMDB->clear();
        txtDestinationMDB->clear();
        txtDestinationAlbum->clear();
        cboSourceAlbum->clear();
        lblPump->hide();
        GoodNote(QString());
        PlaceOverButtonBar(*this);
    });
}

// The destination fields describe the last bundle made, which no longer matches once another album
// is chosen, so they are emptied.
void frmCD::cboSourceAlbum_Click() {
    if (Busy()) return;
    Traced(QStringLiteral("frmCD.cboSourceAlbum_Click"), [&] {
        txtDestinationMDB->clear();
        txtDestinationAlbum->clear();
        GoodNote(QString());
    });
}

void frmCD::pbuExit_Click() {
    if (Busy()) return;
    // The close goes through closeEvent, which calls Form_Unload and brings the button bar back.
    close();
}

void frmCD::pbuExplain_Click() { LoadExplain().ExplainCreateBundle(*this); }

void frmCD::cmdBundle_Click() {
    // StartRun below disables Exit and the album list but not cmdBundle itself. BumpIt handles
    // pending clicks during a run, so this test is what keeps a second run from starting inside
    // the first.
    if (Busy()) return;
    Traced(QStringLiteral("frmCD.cmdBundle_Click"), [&] {
        StartRun({pbuExit, cboSourceAlbum});
        txtDestinationMDB->clear();
        txtDestinationAlbum->clear();
        GoodNote(QString());
        try {
            BumpIt();
            Bundle();
        } catch (const ui::ProcessEnded&) {
            // The program is ending, so the window is left as it is. Busy() stays true, which
            // makes closeEvent call AbandonRun if the window is closed during the shut-down.
            throw;
        } catch (...) {
            // The window is made usable and the half-made folder removed before the note is
            // written and the error goes on to Traced.
            EndRun({pbuExit, cboSourceAlbum});
            RemovePartialBundle();
            BadNoteA(QStringLiteral("Error trap"));
            throw;
        }
        // Bundle's early returns arrive here as well as its success; the partial folder is not
        // touched at this point.
        EndRun({pbuExit, cboSourceAlbum});
    });
}

// Called from closeEvent during the shut-down, where an exception must not escape into Qt's event
// handling, so any failure to clean up is swallowed.
void frmCD::AbandonRun() {
    // The program ends in the middle of a run: nothing of an unfinished bundle stays.
    try {
        RemovePartialBundle();
    } catch (...) {
    }
}

void frmCD::RemovePartialBundle() {
    // The test is essential: QDir takes an empty path as the working directory, and the recursive
    // removal would then start there. It also makes a call without a bundle in progress harmless.
    if (m_partialFolder.isEmpty()) return;
    const QString folder = m_partialFolder;
    // Forgotten before the removal starts, so a repeated call does not try the same folder twice.
    m_partialFolder.clear();
    QDir(folder).removeRecursively();
}

// Sorts each folder by what it holds. One with X.mdb.making and pictures but no X.mdb is removed
// whole; one with X.mdb is a finished bundle and stays; one with neither stays unless it is empty.
// The names are read into a list beforehand, so removing folders does not disturb the loop.
void frmCD::RemoveUnfinishedBundles(const QString& cdFolder) {
    const QDir dir(cdFolder);
    for (const QString& name :
         dir.entryList({QStringLiteral("TYPA_CD_*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = dir.filePath(name);
        const QString database = folder + QLatin1Char('/') + name + QStringLiteral(".mdb");
        // A link may lead to a folder elsewhere, whose contents are not this program's to delete.
        if (QFileInfo(folder).isSymLink()) continue;
        // A run stopped before it copied anything left an empty folder; one stopped while it
        // copied the master in left only that copy's temporary file, which goes as every leftover
        // does: unless a live writer holds it.
        const QString working = QFileInfo(WorkingName(database)).fileName();
        const long nameMax = common::NameMax(folder);
        const QStringList entries =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        // Only a folder whose sole entry is such a temporary file qualifies. With anything else
        // beside it, the folder is judged by the database names below.
        if (entries.size() == 1 && common::WholeFile::IsTemporaryNameOf(entries.front(), working, nameMax)) {
            const QString stem = common::TemporaryStem(working, nameMax);
            common::RemoveLeftoversOf(folder, [&](const QString& found) { return found == stem; });
        }
        // rmdir succeeds only on an empty folder, so it can be tried without a test; a failure
        // means there is content to look at.
        if (dir.rmdir(name)) continue;
        if (QFileInfo::exists(database) || !QFileInfo::exists(WorkingName(database))) continue;
        PlainNoteA(QStringLiteral("Removing unfinished bundle ") + folder);
        QDir(folder).removeRecursively();
    }
}

void frmCD::FilesLine(int32_t total, int32_t found, const QString& tail, int64_t kb) {
    PlainNoteA(QStringLiteral("Files=") + QString::number(total) + QStringLiteral("       Good Files=") +
               QString::number(found) + tail + QString::number(kb));
}

void frmCD::FreeSpaceLine(const QString& drive, int64_t freeKB) {
    PlainNoteA(drive + QStringLiteral(": has this much space available in KB ") + QString::number(freeKB));
}

// Each pass starts from a copy of the master file and has the chosen album copied into it from the
// main database. Refusals before the bundle folder is made write a note and return, with no folder
// to clean up.
void frmCD::Bundle() {
    const QString master = MasterDBPath();
    if (!FileExistsNotBlank(master)) {
        BadNoteA(MasterNotFoundNote(master, QStringLiteral("Can't find ")));
        return;
    }
    DatabaseRef& main = UtilDatabases::MainDatabase();
    if (!DBIsOpen(main)) {
        BadNoteA(QStringLiteral("You do not have a source mdb"));
        return;
    }
    // No selection gives index -1 and so 0, and item data that is not a number also becomes 0; the
    // test below refuses both. The list is disabled during the run, so both passes read the same
    // album.
    const auto chosenAlbum = [&]() -> int32_t {
        const int i = cboSourceAlbum->currentIndex();
        return i < 0 ? 0 : cboSourceAlbum->itemData(i).toInt();
    };
    if (chosenAlbum() <= 0) {
        BadNoteA(QStringLiteral("Select a Source Album first"));
        return;
    }
    const QString program = ui::ProgramFolder();

    // The validation pass: the same copy into a throw-away database, to count the pictures.
    const QString saved = program + QStringLiteral("/SavedDB");
    if (!FolderHasFiles(saved)) {
        MakeFolder(saved);
        PlainNoteA(QStringLiteral("MkDir ") + saved);
    }
    const QString validation = saved + QStringLiteral("/CDValidationAndTest.mdb");
    // A run that broke off can leave this file behind, and CopyDatabaseFile throws when its target
    // exists.
    if (modCommon::FileExists(validation)) {
        if (!TryKillFile(validation)) {
            BadNoteA(QStringLiteral("Can't Delete ") + validation);
            return;
        }
        PlainNoteA(QStringLiteral("Deleting latent file ") + validation);
    }
    dao::RemoveDatabaseFiles(validation);
    CopyDatabaseFile(master, validation);
    BumpIt();
    if (TYDBOpenReopen(m_db, validation, false) == 0) {
        BadNoteA(QStringLiteral("Can't Open ") + validation);
        return;
    }
    int32_t newID = 0;
    TYCopyAlbum(*this, chosenAlbum(), *main, *m_db, newID, QString(), QString(), false);
    // Closing and reopening makes the count work on what the copy really left in the file, and
    // shows that the file can be opened again.
    m_db->Close();
    m_db.reset();
    if (TYDBOpenReopen(m_db, validation, false) == 0) {
        BadNoteA(QStringLiteral("Can't ReOpen ") + validation);
        return;
    }
    int32_t KB = 0, found = 0, total = 0;
    CheckDBPaths(*this, *m_db, KB, found, total);
    FilesLine(total, found, QStringLiteral("       Approximate Disk Space Required in KB "), KB);
    // For information only, and for the program's drive. The check that can stop the run comes in
    // the bundle pass, on the drive of the new folder.
    FreeSpaceLine(ProgramDrive(), TestedFreeSpaceinKB(ProgramDrive()));
    m_db->Close();
    m_db.reset();
    if (modCommon::FileExists(validation)) {
        if (TryKillFile(validation))
            PlainNoteA(QStringLiteral("Deleting ") + validation);
        else
            BadNoteA(QStringLiteral("Can't Delete ") + validation);
    }
    PlainNoteA(QStringLiteral("Note: This test adds and deletes temporary files that look like:  ") +
               QStringLiteral("CDValidationAndTest.mdb") +
               QStringLiteral(" which end up in your Recycle Bin, you should clear them out every now and "
                              "then to recover disk space."));

    // The user may stop when there is nothing to copy or pictures are missing.
    if (total == 0) {
        if (Aborts(QStringLiteral("There are no image files to bundle.") + CRLF + CRLF +
                   QStringLiteral("Press Cancel to Abort")))
            return;
    } else if (found < total) {
        // With 12 files listed and 10 found, the question names 2 missing. OK goes on without
        // them; Cancel can simply return, because no bundle folder exists yet.
        if (MissingFilesAbort(total - found)) return;
    } else {
        PlainNoteA(QStringLiteral("Finshed Validation, Starting to Bundle"));
    }

    // The bundle pass.
    if (!FileExistsNotBlank(master)) {
        // Tested a second time because the questions above can stay open for any length of time,
        // during which the file may disappear.
        BadNoteA(MasterNotFoundNote(master, QStringLiteral("Can't find ")));
        return;
    }
    const QString cdFolder = program + QStringLiteral("/CDBundle");
    if (!FolderHasFiles(cdFolder)) {
        MakeFolder(cdFolder);
        PlainNoteA(QStringLiteral("MkDir ") + cdFolder);
    }
    // Must come before this run makes its own folder, which would still be empty and would be
    // removed as a leftover.
    RemoveUnfinishedBundles(cdFolder);
    // The bundle's folder is made new, never taken over: a name another program takes meanwhile
    // sends it to the next serial, and a failed run removes only what it made.
    common::FreeNames names = DirNames(cdFolder, QStringLiteral("CD"));
    QString folder = names.Next();
    if (!folder.isEmpty()) {
        const int err = common::TakeNextFreeName(
            folder, [&names] { return names.Next(); },
            [](const QString& free) {
                // mkdir is both the test and the claim: it creates the folder or fails with EEXIST
                // in one step, leaving no gap for another program. The error number is returned at
                // once, before another call can change it.
                return ::mkdir(QFile::encodeName(free).constData(), 0777) == 0 ? 0 : errno;
            });
        // EEXIST here means that the names ran out while the tries kept colliding. Clearing the
        // folder leads to the same note as having no free name at the start; other errors throw.
        if (err == EEXIST)
            folder.clear();
        else if (err)
            FolderFailed(folder, err);
    }
    if (folder.isEmpty()) {
        BadNoteA(QStringLiteral("Every bundle name of today is taken in ") + cdFolder);
        return;
    }
    PlainNoteA(QStringLiteral("MkDir ") + folder);
    const QString name = QFileInfo(folder).fileName();
    // Set only after mkdir succeeded, so the clean-up can never reach a folder that this run did
    // not make.
    m_partialFolder = folder;
    // A folder named X gives X/X.mdb as the final name and X/X.mdb.making as the working one.
    const QString bundleDB = folder + QLatin1Char('/') + name + QStringLiteral(".mdb");
    const QString working = WorkingName(bundleDB);
    if (modCommon::FileExists(bundleDB)) {
        if (!TryKillFile(bundleDB)) {
            BadNoteA(QStringLiteral("Can't Delete ") + bundleDB);
            return;
        }
        PlainNoteA(QStringLiteral("Deleting latent file ") + bundleDB);
    }
    dao::RemoveDatabaseFiles(working);
    CopyDatabaseFile(master, working);
    if (TYDBOpenReopen(m_db, working, false) == 0) {
        BadNoteA(QStringLiteral("Can't Open ") + bundleDB);
        RemovePartialBundle();
        return;
    }
    const QString albumName =
        TYCopyAlbum(*this, chosenAlbum(), *main, *m_db, newID, QString(), QString(), false);
    if (newID <= 0) {
        BadNoteA(QStringLiteral("Album ID is wrong"));
        // The database is closed first, so that the file is not in use when its folder is removed.
        m_db->Close();
        m_db.reset();
        RemovePartialBundle();
        return;
    }
    // This is the final name; the file itself keeps the working name until the rename at the end.
    txtDestinationMDB->setText(bundleDB);
    txtDestinationAlbum->setText(albumName);
    CheckDBPaths(*this, *m_db, KB, found, total);
    FilesLine(total, found, QStringLiteral("       Approximate Disk Space Required in KB "), KB);
    // Nothing is copied onto a disk that cannot hold the pictures; the room shown is the room
    // checked, that of the disk the bundle goes onto.
    const QString drive = DriveOfPath(folder);
    const int64_t freeKB = TestedFreeSpaceinKB(drive);
    FreeSpaceLine(drive, freeKB);
    // Equality counts as too little: 5000 KB of pictures with 5000 KB free is refused, with 5001
    // KB free it goes on. The count is widened to match the 64-bit free space.
    if (int64_t(KB) >= freeKB) {
        BadNoteA(drive + QStringLiteral(" does not have enough free space to make the CD Bundle."));
        m_db->Close();
        m_db.reset();
        RemovePartialBundle();
        return;
    }
    if (!AdjustDBPaths(*this, *m_db, folder, KB, found, total, {name + QStringLiteral(".mdb")}))
        BadNoteA(QStringLiteral("AdjustDBPaths failed"));

    // The bundle's album is its start album; every other album of the bundle is marked deleted.
    {
        // The start album and the deleted marks are committed together, so the database does not
        // get one without the other.
        dao::Transaction transaction(*m_db);
        ChangeLastAlbumID(*m_db, newID);
        std::vector<int32_t> others;
        dao::Statement q(*m_db, "SELECT \"ID\" FROM \"tblAlbum\" WHERE \"ID\" <> ?1");
        q.Bind(1, int64_t(newID));
        while (q.Next()) others.push_back(int32_t(q.Int(0)));
        // The IDs are gathered first, so the table is not changed while the query is still reading
        // it. With albums 1, 2 and 7 and newID 7, albums 1 and 2 are marked.
        for (int32_t id : others) ChangeIsDeleted(*m_db, id, true);
        transaction.Commit();
    }
    m_db->Close();
    m_db.reset();

    // The bundle database takes its name only now: a bundle under that name is whole.
    SyncPath(working, O_RDONLY);
    // The order matters: the contents are synced before the rename and the folder after it, so
    // that the final name should not outlive a power cut without its data. A failed rename throws
    // while m_partialFolder is still set, and the folder is removed.
    if (common::WholeFile::TakeName(working, bundleDB) != 0) FileFailed(QStringLiteral("Name"), bundleDB);
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
    // From here the folder is a finished bundle, and a later error must not delete it.
    m_partialFolder.clear();

    PlainNoteA(QStringLiteral("Final Stats"));
    // Database and pictures together: a database of 800 KB with 5000 KB of pictures shows 5800.
    // The size is read under the final name, so this has to follow the rename.
    FilesLine(total, found, QStringLiteral("       Approximate Disk Space Used in KB "),
              int64_t(FileSizeKB(bundleDB)) + KB);
}

namespace {
// One window at a time: an opening while it is loaded gives that window again.
template <class Window>
class OneToolWindow final : public frmButtonBar::ToolWindowLoader {
public:
    QWidget* LoadToolWindow() override {
        if (!m_window) {
            m_window = new Window();
            // If the window is destroyed, the pointer is reset and the next opening builds a new
            // one instead of returning a dangling pointer. The lambda uses the loader itself,
            // which therefore has to outlive the window.
            QObject::connect(m_window, &QObject::destroyed, [this] { m_window = nullptr; });
            m_window->Form_Load();
        }
        return m_window;
    }

private:
    Window* m_window = nullptr;
};
}  // namespace

// The seats receive plain pointers, so the loaders are static and stay valid after this function
// returns. A second call installs the same two objects again.
void RegisterCDTools() {
    static OneToolWindow<frmCD> bundle;
    frmButtonBar::ToolWindowSeat(QStringLiteral("frmCD")).Install(&bundle);
    static OneToolWindow<frmCDIn> import;
    frmButtonBar::ToolWindowSeat(QStringLiteral("frmCDIn")).Install(&import);
}
