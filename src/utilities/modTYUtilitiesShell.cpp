/*
 * Carries the utilities program from start to exit: it prepares paths and databases, opens the
 * windows, copies files, writes notes into tool windows and ends the process. U_Main runs the
 * start in a fixed order and leaves its results in one Values object, which the small accessors
 * expose; two flags and two window pointers hold the remaining shared state. OpenTYDatabase turns
 * a failed open into a result, and TYDBOpenReopen turns that into a message and a status number.
 * ShutDown and EndOnSignal lead to ui::EndProcess, whose ui::ProcessEnded exception the handlers
 * around opening and exit pass on.
 */
#include "src/utilities/modTYUtilitiesShell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStorageInfo>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <vector>

#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/dao/Dao.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "platform/ui/ScreenMetrics.h"
#include "src/core/EventPump.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modCallStack.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/database/modCommonDB.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"
#include "src/db/AlbumSchema.h"
#include "src/db/TableModule.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilities.h"
#include "src/utilities/modUtilError.h"

namespace modTYUtilities {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("TYUtilities");
// The error number CopyFileWhole reports when a failure is neither a full disk nor a disk that
// cannot be reached.
constexpr int32_t kPathFileAccess = 75;
// The engine could not read the file without writing it.
constexpr int32_t kReadOnlyRefused = 3027;

QString UnfinishedChangeText(const QString& path) {
    const QString journal = QFileInfo(path).fileName() + QStringLiteral("-journal");
    return QStringLiteral(
               "This database holds a change that was never finished: a program that was "
               "changing it stopped part-way, and ") +
           journal +
           QStringLiteral(
               " beside it holds what is needed to finish or undo that change. That cannot be "
               "done here, where the file cannot be written, and until it is done the database "
               "cannot be copied.") +
           CRLF +
           QStringLiteral(
               "Open it once where it can be written, in the Ravar Ovido or after copying it "
               "together with ") +
           journal +
           QStringLiteral(
               " to a disk that can be written: that opening finishes or undoes the change, and "
               "the database can then be copied. Nothing in it has been changed.");
}

// The settings of the running program. U_Main fills the texts; the three numbers are handed out by
// reference, so the tool windows can change them directly.
struct Values {
    QString Version;
    QString MainPath;
    QString LatestPath;
    QString MasterPath;
    QString Drive;
    QString Filter;
    QString Apostrophe;
    int32_t AlbumID = 0;
    int32_t StartPage = 0;
    int32_t PageCount = 0;
};
// A static inside the function is built on first use, so it does not depend on the order in which
// other source files set up their globals.
Values& V() {
    static Values v;
    return v;
}

// Set by ShutDown before it closes any window and cleared only by ResetGlobals. ShutDown and
// EndOnSignal read it to notice that an exit is already running.
bool g_shutDown = false;
bool g_fatalError = false;  // a fatal error is being reported: the end says so by its status
int EndCode() { return g_fatalError ? ui::kErrorExitCode : 0; }
// Null while no bar exists. LoadButtonBar connects to the window's destroyed signal to clear it,
// so the pointer does not outlive the window.
frmButtonBar*& Bar() {
    static frmButtonBar* bar = nullptr;
    return bar;
}
frmExplain*& Expl() {
    static frmExplain* w = nullptr;
    return w;
}

// The note functions find their target by the object name txtOut, so a window handed to them must
// have a QPlainTextEdit child of that name; otherwise this throws error 438 with the window's name
// as source.
QPlainTextEdit& OutputBox(QWidget& window) {
    auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("txtOut"));
    if (!box)
        throw ProgramError(438, QStringLiteral("Object doesn't support this property or method"),
                           window.objectName());
    return *box;
}

void SetBoxColour(QPlainTextEdit& box, const QColor& colour) {
    QPalette p = box.palette();
    p.setColor(QPalette::Text, colour);
    box.setPalette(p);
}

// A box holding nothing but white space is overwritten, so the first note does not start below an
// empty line.
void Append(QPlainTextEdit& box, const QString& text) {
    const QString old = box.toPlainText();
    box.setPlainText(old.trimmed().isEmpty() ? text : old + QLatin1Char('\n') + text);
}

}  // namespace

// Copies through common::WholeFile and returns the name under which the copy was committed. An
// empty result means that replace was off, nextFreeName was given and the commit still ended in
// EEXIST. Other failures throw, as does EEXIST without nextFreeName.
QString CopyFileWhole(const QString& from, const QString& to, bool replace, std::optional<mode_t> mode,
                      std::function<QString()> nextFreeName, std::vector<QString> companions) {
    // `on`: the file whose call failed. A disk that cannot be reached is told in its words.
    const auto failed = [&](int err, const QString& on) {
        // The order decides the message: lack of room is told first, then an unreachable disk, and
        // the rest become a path or file access error with the reason of the system.
        if (common::IsNoRoom(err))
            throw ProgramError(ErrNo::DiskFull, dao::DiskFullText(err), QStringLiteral("FileCopy ") + to);
        if (const QString gone = common::DiskCannotBeReachedText(QFileInfo(on).absolutePath(), err);
            !gone.isEmpty())
            throw ProgramError(ErrNo::DiskError, gone, QStringLiteral("FileCopy ") + to);
        throw ProgramError(kPathFileAccess,
                           QStringLiteral("Path/File access error: ") + common::WriteFailureReason(err),
                           QStringLiteral("FileCopy ") + to);
    };
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0) failed(errno, from);
    // Closes the source on each way out, including the exceptions thrown by failed.
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closeIn{in};
    common::WholeFile out(to);
    if (!out.open(QIODevice::WriteOnly)) failed(out.Errno(), to);
    if (mode) out.SetPermissions(*mode);
    // Noted before the move below, because a std::function that has been moved from can no longer
    // be asked reliably whether it held a function.
    const bool nextNames = bool(nextFreeName);
    if (nextNames) out.SetNextFreeName(std::move(nextFreeName));
    out.SetCompanions(std::move(companions));
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0) {
            // A read interrupted by a signal has failed at nothing and is simply repeated.
            if (errno == EINTR) continue;
            failed(errno, from);
        }
        if (n == 0) break;
        // A short write only leaves the loop; the outcome is judged by Commit and Errno below.
        if (out.write(buffer.data(), n) != n) break;
    }
    if (!out.Commit(replace)) {
        if (!replace && nextNames && out.Errno() == EEXIST) return {};
        failed(out.Errno(), to);
    }
    return out.FileName();
}

void CopyIntoPlace(const QString& from, const QString& to) {
    // A stale journal of an earlier main file must never meet the new one.
    for (const QString& companion : dao::CompanionSuffixes()) QFile::remove(to + companion);
    // Owner read and write are set explicitly, so a main database copied from a read-only master
    // can still be opened for writing.
    CopyFileWhole(from, to, true, S_IRUSR | S_IWUSR);
}

QString VersionText() { return V().Version; }
QString MainDBPath() { return V().MainPath; }
QString LatestBackupPath() { return V().LatestPath; }
QString MasterDBPath() { return V().MasterPath; }
QString ProgramDrive() { return V().Drive; }
QString PictureFilter() { return V().Filter; }
QString Apostrophe() { return V().Apostrophe; }
int32_t& CurrentAlbumID() { return V().AlbumID; }
int32_t& CurrentStartPage() { return V().StartPage; }
int32_t& CurrentPageCount() { return V().PageCount; }

// Sets only the two values that need no path or database; U_Main fills the others later.
void InitGlobals() {
    V().Apostrophe = QString(QChar(39));
    V().Filter = modCommon::PictureFileFilterText();
}

// Clears the values and both exit flags but leaves the two windows and their pointers alone.
void ResetGlobals() {
    V() = Values{};
    g_shutDown = false;
    g_fatalError = false;
}

// A lock state other than the two tested here lets the start go on.
void CheckPrevInstance() {
    const ui::InstanceLockResult lock = ui::TakeInstanceLock(QStringLiteral("TYUtilities.lock"));
    // A refused start ends with status 1, as the album program's does.
    if (lock.State == ui::InstanceLockState::HeldByRunning)
        ui::RefuseStart(QStringLiteral("A previous instance of this software is running.") +
                            QStringLiteral(" The program can not be started."),
                        ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
    if (lock.State == ui::InstanceLockState::FolderRefused)
        ui::RefuseStart(ui::FolderRefusedText(lock), ui::vbOKOnly | ui::vbSystemModal,
                        QStringLiteral("Tessaly Error Message"));
}

void ReleaseInstanceLock() { ui::ReleaseInstanceLock(QStringLiteral("TYUtilities.lock")); }

bool ProbeFileSystemObject() {
    // The program needs the mounted file systems and their free space (diagnostics, compacting).
    if (QStorageInfo(ui::ProgramFolder()).isValid()) return true;
    modError::WriteErrorLog(QStringLiteral("ProbeFileSystemObject failed"));
    return false;
}

void U_Main() {
    // The call stack is emptied and the error handling installed before the first Traced call, so
    // that the start itself already runs under both.
    modCallStack::ResetCallStack();
    modUtilError::Install();
    Traced(QStringLiteral("modTYUtilities.U_Main"), [&] {
        V().Version = QStringLiteral("Utilities V1.2");
        InitGlobals();
        // Before the lock file: an album on a disk that cannot be written is told as such.
        modCommon::RefuseReadOnlyAlbum();
        CheckPrevInstance();
        // Relative paths used from here on resolve against the program folder, whatever folder the
        // program was started from.
        QDir::setCurrent(ui::ProgramFolder());
        // Room for the error log is kept before any tool can fill the disk.
        modError::ReserveErrorLogSpace();
        if (!ProbeFileSystemObject())
            ui::MsgBox(QStringLiteral("Your PC may not have the File System Object Installed, ") +
                           QStringLiteral("this will reduce the functionality of the Utilites program, ") +
                           QStringLiteral("you may want to contact Tessaly Software as how to get it "
                                          "installed on your PC."),
                       ui::vbOKOnly, kTitle);

        V().MainPath = UtilDatabases::MainDatabasePath();
        V().LatestPath = modMain::LatestBackupPath();
        V().MasterPath = modMain::MasterDatabasePath();
        V().Drive = DriveOfPath(ui::ProgramFolder());
        // The copies this program writes into its backup folders, left under their temporary
        // names by a run killed before their rename.
        dao::RemoveLeftoverCopiesIn(QFileInfo(V().LatestPath).absolutePath());
        dao::RemoveLeftoverCopiesIn(ui::ProgramFolder() + QStringLiteral("/SavedDB"));

        DatabaseRef& main = UtilDatabases::MainDatabase();
        // An installation's master is read-only and already at the current schema.
        if (modMain::MasterInProgramFolder() && modCommon::FileExists(V().MasterPath)) {
            // Only -1, a writable open, leads on to InitDatabaseDB. The main database's own
            // variable is borrowed for this, so it is closed and reset before the real main
            // database is opened into it below.
            if (TYDBOpenReopen(main, V().MasterPath, false) == -1) {
                modCommonDB::InitDatabaseDB(*main);
                LetEventsRun();
                // The table modules' cursors read from this database and have to be let go before
                // it closes.
                CloseTableCursors();
                main->Close();
                main.reset();
            }
        }

        // Only a missing main database is replaced: an existing one stays whatever its state.
        if (!FileExistsNotBlank(V().MainPath) && !QFileInfo::exists(V().MainPath)) {
            // The latest backup is preferred to the empty master. With neither at hand the note
            // stays empty, nothing is copied, and the open below reports the failure.
            QString note;
            if (modCommon::FileExists(V().LatestPath)) {
                CopyIntoPlace(V().LatestPath, V().MainPath);
                note = QStringLiteral("Could not find your database, a latest Database is being used.");
            } else if (modCommon::FileExists(V().MasterPath)) {
                CopyIntoPlace(V().MasterPath, V().MainPath);
                note = QStringLiteral("Could not find your database, a new Database is being used.");
            }
            if (!note.isEmpty()) {
                modError::WriteErrorLog(note);
                ui::MsgBox(note, ui::vbOKOnly, kTitle);
            }
        }

        if (TYDBOpenReopen(main, V().MainPath, false) == 0) {
            // An empty main path tells the tools that no main database is available. The start
            // still goes on, so tools that do not need it can be used.
            V().MainPath.clear();
            ui::MsgBox(QStringLiteral("Can't open main database, some Utilities functions may not work."),
                       ui::vbOKOnly, kTitle);
        }

        LoadExplain();
        frmButtonBar& bar = LoadButtonBar();
        PlaceOverButtonBar(bar);
        bar.show();
        ui::MarkStartOver();
    });
}

// Reports failure in the result instead of throwing, apart from ui::ProcessEnded. ErrNumber keeps
// the engine's number for the caller to decide on, while Message stays empty for numbers without a
// case below.
OpenResult OpenTYDatabase(DatabaseRef& db, const QString& path, bool readOnly) {
    OpenResult r;
    try {
        // Opened into a local first, so a failure leaves the database that db already holds
        // untouched.
        DatabaseRef opened = UtilDatabases::OpenAlbumDatabase(path, readOnly);
        db = std::move(opened);
        r.Ok = true;
    } catch (const ui::ProcessEnded&) {
        // The end of the program travels as an exception and must not be mistaken for a failed
        // open.
        throw;
    } catch (const ProgramError& e) {
        r.ErrNumber = e.Number;
        r.ErrDescription = e.Description;
        r.ErrSource = e.Source;
        switch (e.Number) {
            case 3001:
            case 3024:
                r.Message =
                    QStringLiteral("Cannot find the database located on path ") + path + QStringLiteral(". ");
                break;
            case 3045:
                r.Message =
                    QStringLiteral("Check that the Ravar Ovido") +
                    QStringLiteral(" is not also open. It may be conficting with this Utilites program. ") +
                    CRLF + e.Description;
                break;
            case 3051:
                r.Message = QStringLiteral("Database is read only.");
                break;
            case kReadOnlyRefused:
                // A file that cannot be written here, with its own unfinished change beside it:
                // only an open that may write can finish or undo that change.
                if (QFileInfo(path + QStringLiteral("-journal")).size() > 0)
                    r.Message = UnfinishedChangeText(path);
                break;
            case 3356:
                r.Message = QStringLiteral(
                                "Some other Windows application has locked the database located on path ") +
                            path + QStringLiteral(" . ") + CRLF + e.Description;
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        // Errors that are not a ProgramError carry no number of their own, so -1 marks them.
        r.ErrNumber = -1;
        r.ErrDescription = QString::fromLocal8Bit(e.what());
    }
    return r;
}

// The advice to close other programs is left out for a read-only database and for an explained
// unfinished change, where closing them would not help.
QString OpenFailureText(const QString& path, const OpenResult& r) {
    if (r.ErrNumber == 3051 || (r.ErrNumber == kReadOnlyRefused && !r.Message.isEmpty()))
        return path + CRLF + CRLF + r.Message;
    return path + CRLF + CRLF + r.Message + CRLF + CRLF +
           QStringLiteral("This database file may opened exclusively by Tessalys Ravar Ovido ") +
           QStringLiteral(" or Microsoft Access.") + CRLF +
           QStringLiteral("Please close Tessalys Ravar Ovido if it is open.");
}

// Returns -1 when opened for writing, 1 when opened read-only and 0 when not opened, after a
// message. The second attempt is made only for error 3051 with readOnlyAllowed set; if it fails
// too, the message describes that second failure.
int32_t TYDBOpenReopen(DatabaseRef& db, const QString& path, bool readOnlyAllowed) {
    return Traced(QStringLiteral("modTYUtilities.TYDBOpenReopen"), [&]() -> int32_t {
        OpenResult r = OpenTYDatabase(db, path, false);
        if (r.Ok) return -1;
        if (r.ErrNumber == 3051 && readOnlyAllowed) {
            r = OpenTYDatabase(db, path, true);
            if (r.Ok) return 1;
        }
        ui::MsgBox(OpenFailureText(path, r), ui::vbOKOnly,
                   QStringLiteral("Failed to open the database file"));
        return 0;
    });
}

// An empty text means that the dialog was cancelled or gave no file.
QString PickFile(const QString& filter) {
    const auto chosen = ui::ShowOpenDialog(ui::OpenRequest{QStringLiteral("Select the file"), filter, 1,
                                                           ui::cdlOFNFileMustExist | ui::cdlOFNHideReadOnly});
    if (!chosen || chosen->Files.isEmpty()) return {};
    return chosen->Files.first().trimmed();
}

bool TryKillFile(const QString& path) {
    try {
        const QFileInfo info(path);
        // isFile follows links, so a link whose target is gone would fail it; isSymLink lets such
        // a link be removed as well. A real folder is refused, and removing a link leaves its
        // target in place.
        if (!info.isFile() && !info.isSymLink()) return false;
        return QFile::remove(path);
    } catch (...) {
        return false;
    }
}

// Has to run before the main database is closed or reset, as U_Main and EndOnSignal do, because
// the cursors read from it.
void CloseTableCursors() {
    for (const auto& t : AlbumSchema::Tables())
        db::Finit(db::CursorOf(t.Name), QStringLiteral("modTYUtilities.CloseTableCursors"));
}

frmButtonBar* ButtonBar() { return Bar(); }
frmExplain* Explain() { return Expl(); }

frmButtonBar& LoadButtonBar() {
    if (!Bar()) {
        // The pointer is stored before Form_Load runs, so code called from there already gets this
        // bar from ButtonBar instead of creating a second one.
        Bar() = new frmButtonBar();
        QObject::connect(Bar(), &QObject::destroyed, [] { Bar() = nullptr; });
        Bar()->Form_Load();
    }
    return *Bar();
}

frmExplain& LoadExplain() {
    if (!Expl()) {
        Expl() = new frmExplain();
        QObject::connect(Expl(), &QObject::destroyed, [] { Expl() = nullptr; });
    }
    return *Expl();
}

void UnloadExplain() {
    if (frmExplain* w = Expl()) {
        w->hide();
        // Deleting emits destroyed, whose handler sets the shared pointer to null, so a later
        // LoadExplain creates a new window.
        delete w;
    }
}

// Rounds to the nearest pixel: at 15 twips to a pixel, 100 twips are 6.67 pixels and give 7.
int TwipsToPixelsX(int twips) {
    return static_cast<int>(std::nearbyint(double(twips) / ui::Screen().TwipsPerPixelX));
}
int TwipsToPixelsY(int twips) {
    return static_cast<int>(std::nearbyint(double(twips) / ui::Screen().TwipsPerPixelY));
}

void PlaceOverButtonBar(QWidget& window) { window.move(TwipsToPixelsX(100), TwipsToPixelsY(100)); }

// The explanation window is only hidden, not deleted, so its contents remain for the next time it
// is shown.
void ReturnToButtonBar() {
    if (frmExplain* w = Expl()) w->hide();
    if (frmButtonBar* bar = Bar()) bar->show();
}

bool ShutDownStarted() { return g_shutDown; }

void NoteFatalError() { g_fatalError = true; }

// Closes the visible windows, deletes the two shared ones and ends the process. A call made while
// an exit is already running, for instance from a window being closed, ends at once. Errors from
// the windows are swallowed so that they cannot keep the program alive.
void ShutDown() {
    try {
        if (g_shutDown) ui::EndProcess(EndCode());
        g_shutDown = true;
        // Each window runs its own unload handling; the flag keeps the bar from asking again.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) w->close();
        UnloadExplain();
        if (frmButtonBar* bar = Bar()) delete bar;
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
    }
    ui::EndProcess(EndCode());
}

void EndOnSignal() {
    if (g_shutDown) {
        // An exit under way that waits on the user (the message of an error in it, a question of a
        // window it closes) ends here with 1; one that only lets events run ends the program itself.
        if (ui::WaitingOnUser()) ui::EndProcess(ui::kErrorExitCode);
        return;
    }
    // The bar's exit without its question: the main database closes, then the windows go.
    try {
        // The main database is closed before the windows, and its cursors before the database. An
        // error in this step does not stop the exit.
        DatabaseRef& main = UtilDatabases::MainDatabase();
        if (DBIsOpen(main)) {
            CloseTableCursors();
            main.reset();
        }
    } catch (const ui::ProcessEnded&) {
        throw;
    } catch (...) {
    }
    ShutDown();
}

// The counter lives in the label's own text: a hidden label starts at 0 and is shown, and each
// later call adds one. Without a label the call still lets waiting events run, which keeps the
// windows responding during long work.
void BumpPump(QLabel* lblPump) {
    if (lblPump) {
        if (lblPump->isHidden()) {
            lblPump->setText(QStringLiteral("0"));
            lblPump->show();
        } else {
            lblPump->setText(QString::number(lblPump->text().toLongLong() + 1));
        }
    }
    LetEventsRun();
}

void GoodNote(QWidget& window, const QString& text) {
    Traced(QStringLiteral("modTYUtilities.GoodNote"), [&] {
        QPlainTextEdit& box = OutputBox(window);
        // An empty text hides the box, so GoodNote also serves to clear an earlier note.
        box.setVisible(!text.isEmpty());
        SetBoxColour(box, Qt::black);
        box.setPlainText(text);
    });
}

void GoodNoteA(QWidget& window, const QString& text) {
    Traced(QStringLiteral("modTYUtilities.GoodNoteA"), [&] {
        QPlainTextEdit& box = OutputBox(window);
        box.setVisible(true);
        // The colour belongs to the whole box, so adding a good note also turns earlier red text
        // black. PlainNoteA keeps the present colour for that reason.
        SetBoxColour(box, Qt::black);
        Append(box, text);
    });
}

void PlainNoteA(QWidget& window, const QString& text) {
    Traced(QStringLiteral("modTYUtilities.PlainNoteA"), [&] {
        QPlainTextEdit& box = OutputBox(window);
        box.setVisible(true);
        Append(box, text);
    });
}

void BadNote(QWidget& window, const QString& text) {
    Traced(QStringLiteral("modTYUtilities.BadNote"), [&] {
        QPlainTextEdit& box = OutputBox(window);
        ui::Beep();
        box.setVisible(true);
        SetBoxColour(box, QColor(255, 0, 0));
        box.setPlainText(text);
    });
}

void BadNoteA(QWidget& window, const QString& text) {
    Traced(QStringLiteral("modTYUtilities.BadNoteA"), [&] {
        QPlainTextEdit& box = OutputBox(window);
        ui::Beep();
        box.setVisible(true);
        // As the palette covers the whole box, one bad note turns the notes already there red too.
        SetBoxColour(box, QColor(255, 0, 0));
        Append(box, text);
    });
}

int32_t Incr(int32_t& counter) { return ++counter; }
int32_t Decr(int32_t& counter) { return --counter; }

// Goes to the last record before asking, since a DAO recordset may count only the records visited
// so far. It leaves the recordset on its last record, so a caller that wants to read from the
// start must move there again.
int32_t RecordCount(dao::Recordset& rs) {
    if (!rs.Bof()) rs.MoveFirst();
    if (!rs.Eof()) rs.MoveLast();
    return rs.RecordCount();
}

// An empty recordset raises the caller's error counter by one; the counter is otherwise untouched.
bool HasRecordsOrCount(dao::Recordset& rs, int32_t& errors) {
    if (RecordCount(rs) > 0) return true;
    Incr(errors);
    return false;
}

bool FileExistsNotBlank(const QString& path) {
    if (path.trimmed().isEmpty()) return false;
    return modCommon::FileExists(path);
}

QString MasterNotFoundNote(const QString& master, const QString& cantFind, const QString& outcome) {
    const QString gone =
        common::DiskCannotBeReachedText(QFileInfo(master).absolutePath(), common::LookUpFailure(master));
    // The outcome text is added only when the disk cannot be reached; for a file that is simply
    // absent the note is cantFind followed by the master's path.
    return gone.isEmpty() ? cantFind + master : gone + outcome;
}

}  // namespace modTYUtilities
