// Opening, creating, compacting and closing keyed database files; transactions; the key and
// the version text.
//
// Before the engine opens a file, the journal and log beside it are judged on a trial copy, and
// one that is not the file's own is kept aside (SettleJournals): the engine would replay it into
// the file. An exclusive read-write open holds the file with SQLite's exclusive locking mode
// (taken at once by an empty exclusive transaction); an album file keeps a write-ahead log from
// its first write on where its disk keeps one (DiskKeepsLog), and the close checkpoints and
// returns it to a rollback journal, so that
// every closed file is one self-contained file that also opens from read-only media, and an
// open that only reads leaves the file as it was. Besides SQLite's own locks every
// open takes a whole-file lock of its own, held alone by an exclusive opener and shared by the
// others, so that an exclusive holder, read-only or not, keeps every other opener out and is
// kept out by any; the process keeps a list of its open files, so that a second open in the
// same process fails like one in another process.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>

#include "platform/common/ProcessEndSteps.h"
#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/dao/BackupCopy.h"
#include "platform/dao/DaoInternal.h"

namespace dao {

using namespace detail;

namespace {

const char* const kSource = "DAO.Database";

// The engine's count of the memory it holds serves nothing here and takes a lock on every
// allocation; it is turned off before the engine starts (before main).
[[maybe_unused]] const int kNoMemoryCount = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

const char* const kDefaultKey = "Ze4KuWq";

// The engine calls the commit hook for write transactions only, just before they commit. The
// layer's own switches of a file's journal, which come with a first write and with the close,
// are not counted: they write no data.
std::atomic<int64_t> gWriteCommits{0};
int CountWriteCommit(void*) {
    gWriteCommits.fetch_add(1, std::memory_order_relaxed);
    return 0;  // lets the commit go on
}
void CountWriteCommits(sqlite3* db, bool on) {
    sqlite3_commit_hook(db, on ? CountWriteCommit : nullptr, nullptr);
}
// Counting stops for the guard's lifetime, on a connection that stays open meanwhile.
struct UncountedCommits {
    explicit UncountedCommits(sqlite3* db) : Db(db) { CountWriteCommits(Db, false); }
    ~UncountedCommits() { CountWriteCommits(Db, true); }
    UncountedCommits(const UncountedCommits&) = delete;
    UncountedCommits& operator=(const UncountedCommits&) = delete;
    sqlite3* Db;
};

// The files this process has open: a second exclusive opener of one file fails at once.
struct OpenFile {
    int Shared = 0;
    bool Exclusive = false;
};
std::mutex gOpenFilesMutex;
std::map<std::pair<uint64_t, uint64_t>, OpenFile> gOpenFiles;
// The connections open now, for the end of the process (under gOpenFilesMutex).
std::vector<std::weak_ptr<Conn>> gOpenConns;

[[noreturn]] void InUse(const QString& path) {
    Throw(ErrNo::FileInUse, QStringLiteral("Could not use '%1'; file already in use.").arg(path), kSource);
}
[[noreturn]] void CannotWrite(const QString& path) {
    Throw(ErrNo::CannotOpen,
          QStringLiteral("Cannot open the file '%1' for writing: the file or its folder is read-only.")
              .arg(path),
          kSource);
}

void Register(const std::shared_ptr<Conn>& conn, const QString& path) {
    Conn& c = *conn;
    std::lock_guard<std::mutex> lock(gOpenFilesMutex);
    OpenFile& f = gOpenFiles[{c.Dev, c.Ino}];
    if (f.Exclusive || (c.Exclusive && f.Shared > 0)) InUse(path);
    if (c.Exclusive)
        f.Exclusive = true;
    else
        ++f.Shared;
    c.Registered = true;
    gOpenConns.push_back(conn);
}

void Unregister(Conn& c) {
    if (!c.Registered) return;
    std::lock_guard<std::mutex> lock(gOpenFilesMutex);
    auto it = gOpenFiles.find({c.Dev, c.Ino});
    if (it != gOpenFiles.end()) {
        if (c.Exclusive)
            it->second.Exclusive = false;
        else
            --it->second.Shared;
        if (!it->second.Exclusive && it->second.Shared <= 0) gOpenFiles.erase(it);
    }
    std::erase_if(gOpenConns, [&](const std::weak_ptr<Conn>& w) {
        const std::shared_ptr<Conn> open = w.lock();
        return !open || open.get() == &c;
    });
    c.Registered = false;
}

// A sudden end of the process (an error report, the loss of the display) with files still open:
// the connections of the ending thread are closed as every close does, so that unfinished work
// is undone and no journal stays beside a file. Other threads' connections are theirs to use:
// their work stays for the next opener to settle.
void CloseOpenFilesAtTheEnd() {
    std::vector<std::shared_ptr<Conn>> mine;
    {
        std::lock_guard<std::mutex> lock(gOpenFilesMutex);
        for (const std::weak_ptr<Conn>& w : gOpenConns)
            if (std::shared_ptr<Conn> c = w.lock(); c && c->Db && c->Owner == std::this_thread::get_id())
                mine.push_back(std::move(c));
    }
    for (const std::shared_ptr<Conn>& c : mine) {
        try {
            c->Close();
        } catch (...) {
        }
    }
}

[[maybe_unused]] const bool kClosedAtTheEnd = (common::AddProcessEndStep(&CloseOpenFilesAtTheEnd), true);

enum class Purpose {
    Normal,         // the program's own open
    Created,        // a file made just now by Create: empty, to be initialised
    CompactSource,  // read by Compact: locked, never written
    CopySource,     // read by CopyDatabase: shared, never written, may lie on read-only media
    Trial,          // the trial copy of a file whose journals are judged
    OwnCopy,        // a copy this process is making, read back before it takes its name
};

// A trial and a copy being made lie under a temporary name that this process holds with a
// whole-file lock of its own from their creation (common::MakeHeldTemporary): their opener takes
// no second lock, which that hold would refuse.
bool HeldByThisProcess(Purpose purpose) { return purpose == Purpose::Trial || purpose == Purpose::OwnCopy; }

QString CipherVersion(sqlite3* db) {
    Stmt s(db, "PRAGMA cipher_version", kSource);
    Running r(s.get());
    if (!r.step(kSource)) return QStringLiteral("unknown");
    const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return v ? QString::fromUtf8(v) : QStringLiteral("unknown");
}

void ReleaseAfterClose(Conn& c);

// Takes the file for one opener: it must be a regular, non-empty file (an empty one only for a
// file made just now), and nobody else may hold it against this opener's kind (3045). A
// read-write opener must be able to write the file and its folder (3051). The whole-file lock
// is released with ReleaseAfterClose.
std::shared_ptr<Conn> HoldFile(const QString& path, bool exclusive, bool readOnly, Purpose purpose) {
    if (path.isEmpty())
        Throw(ErrNo::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path), kSource);
    const QByteArray native = QFile::encodeName(path);

    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            Throw(ErrNo::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path), kSource);
        Throw(ErrNo::CannotOpen, QStringLiteral("Cannot open the file '%1'.").arg(path), kSource);
    }
    if (!S_ISREG(st.st_mode))
        Throw(ErrNo::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path), kSource);
    // SQLite would take an empty file for an empty database and make it one.
    if (st.st_size == 0 && purpose != Purpose::Created)
        Throw(ErrNo::NotADatabase,
              QStringLiteral("Unrecognized database format '%1'. The file is empty.").arg(path), kSource);

    auto c = std::make_shared<Conn>();
    c->Path = path;
    c->ReadOnly = readOnly;
    c->Exclusive = exclusive;
    c->Dev = uint64_t(st.st_dev);
    c->Ino = uint64_t(st.st_ino);
    c->Owner = std::this_thread::get_id();
    try {
        Register(c, path);

        if (!readOnly && purpose != Purpose::CopySource) {
            // A read-only file, folder or mount: SQLite would fall back to reading silently, and
            // the journal could not be written beside the file.
            const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
            if (::access(native.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK | X_OK) != 0)
                CannotWrite(path);
        }

        // Every opener honours the whole-file lock: an exclusive one holds it alone, the others
        // share it, so neither kind gets in beside the other, whatever their modes. Opened before
        // SQLite's own descriptor and closed after it: closing a descriptor of the file drops
        // every lock the process holds on it.
        c->LockFd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        if (c->LockFd < 0)
            Throw(ErrNo::CannotOpen, QStringLiteral("Cannot open the file '%1'.").arg(path), kSource);
        if (!HeldByThisProcess(purpose) &&
            ::flock(c->LockFd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            InUse(path);
    } catch (...) {
        ReleaseAfterClose(*c);
        throw;
    }
    return c;
}

std::shared_ptr<Conn> OpenConn(const QString& path, bool exclusive, bool readOnly, const QByteArray& key,
                               Purpose purpose);

// Copies one file into the file open at `out`; 0, or the errno of the failure (EIO where the
// system gave none).
int CopyFileInto(const QString& from, QFile& out) {
    QFile in(from);
    const auto failed = [] { return errno != 0 ? errno : EIO; };
    errno = 0;
    if (!in.open(QIODevice::ReadOnly)) return failed();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        errno = 0;
        const qint64 n = in.read(buffer.data(), buffer.size());
        // A file that opened but cannot be read: its disk failed it, whatever errno that disk
        // gives (FAT through FUSE says EPERM).
        if (n < 0) return EIO;
        if (n == 0) break;
        errno = 0;
        if (out.write(buffer.constData(), n) != n || !out.flush()) return failed();
    }
    return 0;
}

// Copies one file to a new name; 0, or the errno of the failure.
int CopyFileTo(const QString& from, const QString& to) {
    QFile out(to);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return errno != 0 ? errno : EIO;
    return CopyFileInto(from, out);
}

// Copies one file into the held file at fd; 0, or the errno of the failure.
int CopyFileToHeld(const QString& from, int fd) {
    QFile out;
    errno = 0;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) return errno != 0 ? errno : EIO;
    return CopyFileInto(from, out);
}

// The journal mode the file is in, as the engine names it.
QByteArray JournalMode(sqlite3* db) {
    Stmt s(db, "PRAGMA main.journal_mode", kSource);
    Running r(s.get());
    if (!r.step(kSource)) return {};
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    return mode ? QByteArray(mode) : QByteArray();
}

[[noreturn]] void AccessFailure(const QString& path) {
    Throw(75, QStringLiteral("Path/File access error '%1'.").arg(path), kSource);
}

// A file that could not be copied, by the errno of the failure: 3026 when it found no room, 3043
// when the disk could not read or write it.
[[noreturn]] void FileFailure(int err, const QString& path) {
    if (common::IsNoRoom(err)) Throw(Err::DiskFull, DiskFullText(err), kSource);
    ThrowWhereDiskGone(err, path, kSource);
    AccessFailure(path);
}

// The journals beside the file that hold anything.
std::vector<QString> JournalsBeside(const QString& path) {
    std::vector<QString> journals;
    for (const QString& suffix : JournalSuffixes())
        if (QFileInfo(path + suffix).size() > 0) journals.push_back(suffix);
    return journals;
}

}  // namespace

namespace detail {
struct DatabaseAccess {
    static std::unique_ptr<Database> Make(std::unique_ptr<Database::Impl> d) {
        return std::unique_ptr<Database>(new Database(std::move(d)));
    }
};
}  // namespace detail

namespace {

// Judges a trial copy of the file with the given journals: a full read-write open that settles
// them, and the check of every page; inspect runs on it when it passed. The trial is removed
// whatever the outcome. 3343 when the trial is refused for what it holds.
void JudgeTrial(const QString& path, const std::vector<QString>& journals, const QByteArray& key,
                const std::function<void(Database&)>& inspect) {
    // Held from its creation to its removal, so that a clean-up of another run leaves it; it and
    // its journals go when `trial` goes, after the connection closed.
    const HeldTemporary trial(path);
    if (!trial.Made()) FileFailure(trial.Errno(), common::WholeFile::TemporaryName(path));
    int copied = CopyFileToHeld(path, trial.Fd());
    for (const QString& suffix : journals)
        if (copied == 0) copied = CopyFileTo(path + suffix, trial.Path() + suffix);
    if (copied != 0) FileFailure(copied, trial.Path());
    auto impl = std::make_unique<Database::Impl>();
    impl->C = OpenConn(trial.Path(), true, false, key, Purpose::Trial);
    const std::unique_ptr<Database> database = DatabaseAccess::Make(std::move(impl));
    if (!database->QuickCheck())
        Throw(ErrNo::NotADatabase,
              QStringLiteral("Unrecognized database format '%1'. The file is damaged.").arg(path), kSource);
    if (inspect) inspect(*database);
    database->Close();
}

// The judgement of SettleJournals on a file this process holds.
JournalVerdict Settle(const QString& path, const QByteArray& key,
                      const std::function<void(Database&)>& inspect) {
    const std::vector<QString> journals = JournalsBeside(path);
    if (journals.empty()) {
        if (inspect) JudgeTrial(path, {}, key, inspect);
        return JournalVerdict::None;
    }
    try {
        JudgeTrial(path, journals, key, inspect);
        return JournalVerdict::Own;
    } catch (const ProgramError& e) {
        if (e.Number != ErrNo::NotADatabase) throw;
    }
    // Refused with them: when the file alone is refused as well, the file itself is damaged or
    // has another key, and everything stays as it was found.
    JudgeTrial(path, {}, key, inspect);
    const QString aside = KeptAsidePath(path);
    for (const QString& suffix : CompanionSuffixes()) {
        const QString f = path + suffix;
        const QFileInfo info(f);
        if (!info.exists() && !info.isSymLink()) continue;
        if (!QFile::rename(f, aside + suffix)) AccessFailure(f);
        if (std::find(JournalSuffixes().begin(), JournalSuffixes().end(), suffix) != JournalSuffixes().end())
            TellJournalAside(f, aside + suffix);
    }
    return JournalVerdict::Foreign;
}

// Turns the reads ahead of a connection's main file on or off (Vfs.cpp).
void ReadAhead(sqlite3* db, bool on) {
    int value = on ? 1 : 0;
    sqlite3_file_control(db, "main", kReadAheadControl, &value);
}

// The first read of a new connection. A file that a killed run left in log mode keeps its log
// index in the process's memory under an exclusive lock, which a descriptor opened only to read
// cannot take; such a reader shares the file's lock as any reader does (the whole-file lock still
// keeps writers of this layer out); the index file it makes goes at its close.
void FirstRead(Conn& c, bool exclusive, bool readOnly) {
    try {
        Exec(c.Db, "SELECT count(*) FROM sqlite_master", kSource, c.Path);
    } catch (const ProgramError&) {
        if (!exclusive || !readOnly || sqlite3_extended_errcode(c.Db) != SQLITE_IOERR_LOCK) throw;
        ReadAhead(c.Db, false);
        Exec(c.Db, "PRAGMA locking_mode=NORMAL", kSource, c.Path);
        c.SharedIndex = true;
        Exec(c.Db, "SELECT count(*) FROM sqlite_master", kSource, c.Path);
    }
}

// Opens one file as asked; on any failure everything opened so far is released.
std::shared_ptr<Conn> OpenConn(const QString& path, bool exclusive, bool readOnly, const QByteArray& key,
                               Purpose purpose) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    std::shared_ptr<Conn> c = HoldFile(path, exclusive, readOnly, purpose);
    const QByteArray native = QFile::encodeName(path);

    auto release = [&] {
        if (c->Db) sqlite3_close_v2(c->Db);
        c->Db = nullptr;
        ReleaseAfterClose(*c);
    };

    try {
        // A journal beside the file is judged before the engine can replay it. A file on media
        // that cannot be written is left to the engine: nothing can be written into it.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (purpose != Purpose::Created && !HeldByThisProcess(purpose) &&
            ::access(folder.constData(), W_OK | X_OK) == 0)
            Settle(path, key, {});

        // The page key derived once for this file's salt, where the file has one; the engine
        // gets the passphrase itself for a new file and for a file that refused the raw key.
        const QByteArray salt = purpose == Purpose::Created ? QByteArray() : FileSalt(c->LockFd);
        WipedBytes rawKey;
        bool raw = RawKeyText(salt, key, rawKey);
        for (;;) {
            // One connection per file, used by one thread: no shared cache, no mutex of its own.
            const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                              SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX;
            const int rc = sqlite3_open_v2(native.constData(), &c->Db, flags, VfsName());
            if (rc != SQLITE_OK) Fail(c->Db, rc, kSource, path);
            sqlite3_extended_result_codes(c->Db, 1);
            const QByteArray& keyText = raw ? rawKey.Bytes : key;
            const int krc = sqlite3_key(c->Db, keyText.constData(), int(keyText.size()));
            if (krc != SQLITE_OK) Fail(c->Db, krc, kSource, path);
            RegisterCollation(c->Db);
            if (exclusive) {
                Exec(c->Db, "PRAGMA locking_mode=EXCLUSIVE", kSource, path);
                // Held alone from its first read on, the file changes only through this
                // connection: its reads may come ahead, and its size is asked once.
                ReadAhead(c->Db, true);
            }

            // A wrong key, or a file that is not a database, shows at the first read.
            try {
                FirstRead(*c, exclusive, readOnly);
                break;
            } catch (const ProgramError& e) {
                // A file keyed with other derivation settings (or a wrong passphrase): the
                // engine gets the passphrase and decides.
                if (!raw || e.Number != ErrNo::NotADatabase) throw;
                RefuseRawKey(salt, key);
                raw = false;
                sqlite3_close_v2(c->Db);
                c->Db = nullptr;
            }
        }

        if (!readOnly && purpose != Purpose::CopySource) {
            if (sqlite3_db_readonly(c->Db, "main") == 1) CannotWrite(path);
            if (exclusive) {
                // The exclusive lock is taken by the first write transaction and then kept.
                Exec(c->Db, "BEGIN EXCLUSIVE; COMMIT", kSource, path);
                // An album file keeps a write-ahead log from its first write on; any other
                // database file keeps its rollback journal. A file left in log mode by a run that
                // ended part-way is in it already, and returns to its journal at the close.
                if (purpose == Purpose::Normal || purpose == Purpose::Created) {
                    c->LogWanted = purpose == Purpose::Created || DescribesItself(c->Db);
                    c->Wal = c->LogWanted && JournalMode(c->Db) == "wal";
                    // Left in log mode on a disk that cannot keep the log: back to the rollback
                    // journal at once (the switch checkpoints what the log holds).
                    if (c->Wal && !DiskKeepsLog(path)) {
                        c->LogProbed = true;
                        c->LogWanted = false;
                        Exec(c->Db, "PRAGMA main.journal_mode=DELETE", kSource, path);
                        c->Wal = JournalMode(c->Db) == "wal";
                    }
                    if (c->Wal) Exec(c->Db, "PRAGMA main.synchronous=NORMAL", kSource, path);
                }
            }
        }
        // Counted from here on: the open's own transactions above write no data.
        CountWriteCommits(c->Db, true);
        c->VersionText = QStringLiteral("SQLCipher %1 (SQLite %2)")
                             .arg(CipherVersion(c->Db), QString::fromLatin1(sqlite3_libversion()));
    } catch (...) {
        release();
        throw;
    }
    return c;
}

void ReleaseAfterClose(Conn& c) {
    if (c.LockFd >= 0) ::close(c.LockFd);
    c.LockFd = -1;
    Unregister(c);
}

// Counts the rows of every table of one schema of a connection.
std::map<QString, int64_t> RowCounts(sqlite3* db, const char* schema) {
    std::map<QString, int64_t> counts;
    QStringList tables;
    {
        Stmt s(db, QByteArray("SELECT name FROM ") + schema + ".sqlite_master WHERE type='table'", kSource);
        Running r(s.get());
        while (r.step(kSource))
            tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0)));
    }
    for (const QString& t : tables) {
        Stmt s(db, QByteArray("SELECT count(*) FROM ") + schema + '.' + Quote(t), kSource);
        Running r(s.get());
        r.step(kSource);
        counts[t] = sqlite3_column_int64(s.get(), 0);
    }
    return counts;
}

// True when the engine's quick check of every page finds the file whole. A page that reads
// back damaged makes the check fail, or report, instead of answering "ok".
bool QuickCheckOf(sqlite3* db) {
    // The check asks for each page about once: a file held alone reads each part of itself once
    // for it (Vfs.cpp).
    struct WholeCheck {
        explicit WholeCheck(sqlite3* db) : Db(db) { Tell(1); }
        ~WholeCheck() { Tell(0); }
        WholeCheck(const WholeCheck&) = delete;
        WholeCheck& operator=(const WholeCheck&) = delete;
        void Tell(int on) { sqlite3_file_control(Db, "main", kWholeCheckControl, &on); }
        sqlite3* Db;
    } whole(db);
    // The engine reports a page it could not read as a finding of the check: the errno of the
    // file's failed reads during the check tells a disk that cannot be reached from damage.
    const auto readErrno = [db] {
        int err = 0;
        sqlite3_file_control(db, "main", kReadErrnoControl, &err);
        return err;
    };
    readErrno();
    bool passed = false;
    {
        Stmt s(db, "PRAGMA quick_check", kSource);
        Running r(s.get());
        if (r.step(kSource)) {
            const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
            passed = v && QByteArray(v) == "ok" && !r.step(kSource);
        }
    }
    if (!passed) {
        const char* file = sqlite3_db_filename(db, "main");
        ThrowWhereDiskGone(readErrno(), file ? QString::fromUtf8(file) : QString(), kSource);
    }
    return passed;
}

}  // namespace

namespace detail {

void Conn::CheckOpen(const char* source) const {
    if (!Db) Throw(Err::ObjectInvalid, QStringLiteral("Object invalid or no longer set."), source);
}

void Conn::Close(const std::function<void()>& whileHeld) {
    if (!Db) return;
    for (RecordsetImpl* r : Cursors) DetachCursor(r);
    Cursors.clear();
    Stmts.clear();
    Tables.clear();
    while (sqlite3_stmt* s = sqlite3_next_stmt(Db, nullptr)) sqlite3_finalize(s);
    // The connection closes whatever fails on the way; the first failure is reported after.
    std::optional<ProgramError> failure;
    auto attempt = [&](const char* sql) {
        try {
            Exec(Db, sql, kSource, Path);
        } catch (const ProgramError& e) {
            if (!failure) failure = e;
        }
    };
    if (!sqlite3_get_autocommit(Db)) attempt("ROLLBACK");
    TransLevel = 0;
    if (Wal) {
        CountWriteCommits(Db, false);
        attempt("PRAGMA main.wal_checkpoint(TRUNCATE)");
        attempt("PRAGMA main.journal_mode=DELETE");
    }
    if (sqlite3_close(Db) != SQLITE_OK) sqlite3_close_v2(Db);
    Db = nullptr;
    // Still alone with the file under the whole-file lock: the log index a reader made, and an
    // empty log, hold nothing; a log with work in it stays for the next writer.
    if (SharedIndex) {
        if (QFileInfo(Path + QStringLiteral("-wal")).size() == 0)
            QFile::remove(Path + QStringLiteral("-wal"));
        QFile::remove(Path + QStringLiteral("-shm"));
    }
    if (!failure && whileHeld) {
        try {
            whileHeld();
        } catch (...) {
            ReleaseAfterClose(*this);
            throw;
        }
    }
    ReleaseAfterClose(*this);
    if (failure) throw *failure;
}

void Conn::StartLog() {
    if (!LogWanted || Wal || !Db || !sqlite3_get_autocommit(Db)) return;
    // A disk that cannot keep the log keeps the file with its rollback journal.
    if (!LogProbed) {
        LogProbed = true;
        LogWanted = DiskKeepsLog(Path);
        if (!LogWanted) return;
    }
    const UncountedCommits uncounted(Db);
    Stmt s;
    try {
        // The album file alone: a file attached to its connection keeps its own journal.
        s = Stmt(Db, "PRAGMA main.journal_mode=WAL", kSource);
        Running r(s.get());
        if (!r.step(kSource)) return;
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        Wal = mode && QByteArray(mode) == "wal";
    } catch (const ProgramError&) {
        return;
    }
    if (Wal) Exec(Db, "PRAGMA main.synchronous=NORMAL", kSource, Path);
}

sqlite3_stmt* Conn::Cached(const std::string& key, const QByteArray& sql, const char* source) {
    auto it = Stmts.find(key);
    if (it == Stmts.end()) it = Stmts.emplace(key, Stmt(Db, sql, source)).first;
    return it->second.get();
}

}  // namespace detail

// --- Database --------------------------------------------------------------------------------

namespace {
// SQLite ends a transaction by itself after some failures (a full disk, an I/O error); the
// program's transaction is then gone too.
Conn& InTransactionState(const std::shared_ptr<Conn>& conn) {
    Conn& c = *conn;
    c.CheckOpen(kSource);
    if (c.TransLevel > 0 && sqlite3_get_autocommit(c.Db)) c.TransLevel = 0;
    return c;
}
}  // namespace

Database::Database(std::unique_ptr<Impl> d) : d_(std::move(d)) {}

Database::~Database() {
    try {
        Close();
    } catch (...) {
    }
}

std::unique_ptr<Database> Database::Open(const QString& path, bool exclusive, bool readOnly,
                                         const QByteArray& key) {
    auto impl = std::make_unique<Impl>();
    impl->C = OpenConn(path, exclusive, readOnly, key, Purpose::Normal);
    return std::unique_ptr<Database>(new Database(std::move(impl)));
}

std::unique_ptr<Database> Database::Create(const QString& path, const QByteArray& key) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            Throw(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(path), kSource);
        if (errno == ENOENT || errno == ENOTDIR)
            Throw(ErrNo::FileNotFound, QStringLiteral("Could not find the folder of '%1'.").arg(path),
                  kSource);
        Throw(ErrNo::CannotOpen, CannotCreateText(path, errno), kSource);
    }
    ::close(fd);
    try {
        auto impl = std::make_unique<Impl>();
        impl->C = OpenConn(path, true, false, key, Purpose::Created);
        // Writes the first pages: the file is a keyed database from now on.
        EnsureMetadataTables(impl->C->Db);
        return std::unique_ptr<Database>(new Database(std::move(impl)));
    } catch (...) {
        RemoveDatabaseFiles(path);
        throw;
    }
}

namespace {

std::function<void(const QString&)> gAfterExport;

// The key salt of a new copy, chosen before the source is opened; its key is derived on a
// thread of its own meanwhile.
struct CopyKey {
    QByteArray Salt;
    std::future<void> Derived;

    explicit CopyKey(const QByteArray& key) : Salt(NewSalt()) {
        if (!Salt.isEmpty())
            Derived = std::async(std::launch::async, [salt = Salt, key] {
                WipedBytes text;
                (void)RawKeyText(salt, key, text);
            });
    }
    ~CopyKey() {
        if (Derived.valid()) Derived.wait();
    }
    CopyKey(const CopyKey&) = delete;
    CopyKey& operator=(const CopyKey&) = delete;
};

// Exports the open source into a new keyed file at dst that this call creates (so nothing else
// is ever overwritten), checks that the copy opens with the key and (with a full check) holds
// every row and every page whole, and closes the source. The new file gets a key salt of its
// own. On failure no file is left at dst.
// A copy into a held temporary file of ours (heldFd, see HeldTemporary) is read back without a
// whole-file lock of its own, and its file stays for its holder to remove on failure; the
// descriptor stays open until every connection to the file closed (closing a descriptor of a
// file drops every lock the process holds on it).
// keepSource: the source is a connection the program has open; it stays open, its walks ended.
void ExportInto(std::shared_ptr<Conn> source, const QString& src, const QString& dst, const QByteArray& key,
                const CopyKey& copyKey, CopyCheck check = CopyCheck::Full, int heldFd = -1,
                bool keepSource = false) {
    const QByteArray native = QFile::encodeName(dst);
    const bool held = heldFd >= 0;
    const auto release = [&] {
        if (!keepSource) source->Close();
    };
    if (keepSource) {
        source->CheckOpen(kSource);
        source->StopWalks();
    }
    const int fd = held ? heldFd : ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        release();
        if (e == EEXIST)
            Throw(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(dst), kSource);
        if (common::IsNoRoom(e)) Throw(Err::DiskFull, DiskFullText(e), kSource);
        Throw(ErrNo::CannotOpen, CannotCreateText(dst, e), kSource);
    }
    std::optional<BatchWritesOf> batch(std::in_place, fd);
    // Closed before the engine opens the file: closing a descriptor of a file drops every lock
    // the process holds on it.
    if (!held) ::close(fd);
    // A journal left under that name by an earlier file must never meet the new one.
    for (const QString& suffix : CompanionSuffixes()) QFile::remove(dst + suffix);

    try {
        const bool full = check == CopyCheck::Full;
        const std::map<QString, int64_t> expected =
            full ? RowCounts(source->Db, "main") : std::map<QString, int64_t>();
        {
            // The new file is keyed with the salt chosen for it and the key derived for that
            // salt, so that its reopen below finds the key derived; without a salt the engine
            // gets the passphrase. The key goes in as a bound value, never as SQL text.
            WipedBytes keyText;
            const bool raw = !copyKey.Salt.isEmpty() && NewFileKeyText(copyKey.Salt, key, keyText);
            const QByteArray& attachKey = raw ? keyText.Bytes : key;
            Stmt attach(source->Db, "ATTACH DATABASE ?1 AS " DAO_COPY_SCHEMA " KEY ?2", kSource);
            sqlite3_bind_text(attach.get(), 1, native.constData(), int(native.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(attach.get(), 2, attachKey.constData(), int(attachKey.size()),
                              SQLITE_TRANSIENT);
            Running r(attach.get());
            r.step(kSource);
        }
        // A copy that fails is thrown away whole: it needs no journal, and none is left beside it
        // under a name of the engine's.
        Exec(source->Db, "PRAGMA " DAO_COPY_SCHEMA ".journal_mode=OFF", kSource, dst);
        Exec(source->Db, "SELECT sqlcipher_export('" DAO_COPY_SCHEMA "')", kSource, src);
        Exec(source->Db, "DETACH DATABASE " DAO_COPY_SCHEMA, kSource, src);
        batch.reset();
        release();
        if (gAfterExport) gAfterExport(dst);

        // The copy as the next opener finds it: opened with the key (a copy the key does not open
        // fails here) and, with a full check, every page read back whole under the key and every
        // row there. The export builds each index anew from its table, so the engine's slower
        // check of indexes against tables would only repeat the export's own work.
        std::shared_ptr<Conn> reopen =
            OpenConn(dst, true, true, key, held ? Purpose::OwnCopy : Purpose::Normal);
        const bool whole = !full || QuickCheckOf(reopen->Db);
        const std::map<QString, int64_t> reopened = full ? RowCounts(reopen->Db, "main") : expected;
        reopen->Close();
        if (reopened != expected || !whole)
            Throw(ErrNo::NotADatabase,
                  QStringLiteral("The compacted copy '%1' does not hold the rows of '%2'.").arg(dst, src),
                  kSource);
    } catch (...) {
        try {
            if (keepSource) {
                // The copy goes; the file it was read from stays open as it was.
                if (source->IsOpen())
                    sqlite3_exec(source->Db, "DETACH DATABASE " DAO_COPY_SCHEMA, nullptr, nullptr, nullptr);
            } else {
                source->Close();
            }
        } catch (...) {
        }
        // Nothing else made under that name later may have its writes gathered.
        batch.reset();
        if (!held) RemoveDatabaseFiles(dst);
        throw;
    }
}

}  // namespace

namespace detail {
void SetAfterExport(std::function<void(const QString&)> look) { gAfterExport = std::move(look); }
}  // namespace detail

void Database::Compact(const QString& src, const QString& dst, const QByteArray& key) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    if (QFileInfo(dst).absoluteFilePath() == QFileInfo(src).absoluteFilePath())
        Throw(ErrNo::InvalidCall, QStringLiteral("A database cannot be compacted into itself."), kSource);
    const CopyKey copyKey(key);
    ExportInto(OpenConn(src, true, false, key, Purpose::CompactSource), src, dst, key, copyKey);
}

namespace {

// The engine's quick check of every page, as the layer judges a file by it (the source of a
// checked copy, a file a start inspects): false for a check that ran and found damage, or that
// failed on what the file holds; such a file is refused before anything is made from it. A check
// that could not be read since the file's disk cannot be reached (a stick pulled) tells nothing
// of the file: its error is raised, in the disk's words, and the file is never called damaged.
bool WholeByQuickCheck(sqlite3* db) {
    try {
        return QuickCheckOf(db);
    } catch (const ProgramError& e) {
        if (common::DiskCannotBeReached(e.SystemErrno)) throw;
        return false;
    }
}
[[noreturn]] void ThrowDamaged(const QString& path) {
    Throw(ErrNo::NotADatabase,
          QStringLiteral("Unrecognized database format '%1'. The file is damaged.").arg(path), kSource);
}

// A held copy that went from under its marked name before it took its own (see HeldTemporary):
// 3051 naming the file it was to become, with the one writer's reason (another program removed
// it), or the plain failure where its folder went too.
[[noreturn]] void CopyDiskGone(const QString& to, int reason);
[[noreturn]] void CopyGone(const QString& to, int reason) {
    if (common::DiskCannotBeReached(reason)) CopyDiskGone(to, reason);
    if (reason != common::kRemovedWhileWritten)
        Throw(ErrNo::CannotOpen, CannotCreateText(to, reason), kSource);
    Throw(ErrNo::CannotOpen,
          QStringLiteral("Cannot create the file '%1': %2.").arg(to, common::WriteFailureReason(reason)),
          kSource);
}

// A copy to `to` whose disk cannot be reached (the errno `reason`, see common::DiskCannotBeReached):
// 3051 naming the file it was to become, in the disk's words.
[[noreturn]] void CopyDiskGone(const QString& to, int reason) {
    ProgramError gone(ErrNo::CannotOpen, CannotCreateText(to, reason), QString::fromLatin1(kSource));
    gone.SystemErrno = reason;
    throw gone;
}

// The copy of HeldCopy, exported from source into a held temporary file beside dst and on the
// disk; keepSource as ExportInto.
std::unique_ptr<HeldTemporary> MakeHeldCopy(std::shared_ptr<Conn> source, const QString& src,
                                            const QString& dst, const QByteArray& key, const CopyKey& copyKey,
                                            CopyCheck check, bool keepSource) {
    auto file = std::make_unique<HeldTemporary>(QFileInfo(dst).absoluteFilePath());
    if (!file->Made()) {
        const int e = file->Errno();
        if (!keepSource) source->Close();
        if (common::IsNoRoom(e)) Throw(Err::DiskFull, DiskFullText(e), kSource);
        Throw(ErrNo::CannotOpen, CannotCreateText(dst, e), kSource);
    }
    try {
        ExportInto(std::move(source), src, file->Path(), key, copyKey, check, file->Fd(), keepSource);
    } catch (const ProgramError& e) {
        // The disk of the copy went away while it was made (a stick pulled): that is what failed,
        // whatever the engine made of it. The reason comes from the failed call's own errno (the
        // engine's; then the held file's own look-up, GoneReason); the folder is asked only where
        // neither says: a disk that went away may answer for a folder just used from the
        // kernel's cache.
        int reach = e.SystemErrno;
        if (!common::DiskCannotBeReached(reach) && file->StillNamed())
            reach = common::LookUpFailure(QFileInfo(dst).absolutePath());
        if (common::DiskCannotBeReached(reach)) CopyDiskGone(dst, reach);
        // The copy's read-back found no file, or another's, under the marked name: what failed is
        // that another program took the copy away, not the copy (or its disk went, as its own
        // look-up tells).
        if (!file->StillNamed()) CopyGone(dst, file->GoneReason());
        throw;
    }
    // On the disk before it can take a name, whatever the engine synced.
    if (::fsync(file->Fd()) != 0 && errno != EINVAL && errno != EROFS) {
        const int e = common::WriteFailureIn(errno, QFileInfo(dst).absolutePath());
        if (common::IsNoRoom(e)) Throw(Err::DiskFull, DiskFullText(e), kSource);
        if (common::DiskCannotBeReached(e)) CopyDiskGone(dst, e);
        Throw(Err::DiskError, QStringLiteral("Disk or network error."), kSource);
    }
    return file;
}

}  // namespace

void Database::CompactInto(const QString& dst, const QByteArray& key) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    Conn& c = InTransactionState(d_->C);
    if (c.TransLevel != 0)
        Throw(ErrNo::InvalidCall, QStringLiteral("A database cannot be compacted inside a transaction."),
              kSource);
    if (QFileInfo(dst).absoluteFilePath() == QFileInfo(c.Path).absoluteFilePath())
        Throw(ErrNo::InvalidCall, QStringLiteral("A database cannot be compacted into itself."), kSource);
    const CopyKey copyKey(key);
    ExportInto(d_->C, c.Path, dst, key, copyKey, CopyCheck::Full, -1, true);
}

bool Database::CloseReplacedBy(const QString& replacement) {
    Conn& c = InTransactionState(d_->C);
    const QByteArray from = QFile::encodeName(replacement);
    const QByteArray to = QFile::encodeName(c.Path);
    int failed = 0;
    c.Close([&] {
        // Still held under the whole-file lock: no opener of the old file gets in before the new
        // one has its name. The engine left no journal or log beside the closed file.
        if (::rename(from.constData(), to.constData()) != 0) failed = errno;
    });
    errno = failed;
    return failed == 0;
}

bool HeldExclusivelyHere(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    std::lock_guard<std::mutex> lock(gOpenFilesMutex);
    const auto it = gOpenFiles.find({uint64_t(st.st_dev), uint64_t(st.st_ino)});
    return it != gOpenFiles.end() && it->second.Exclusive;
}

void CopyDatabase(const QString& src, const QString& dst, const QByteArray& key) {
    CopyDatabase(src, dst, key, CopyCheck::Full);
}

void CopyDatabase(Database& src, const QString& dst, const QByteArray& key) {
    const QFileInfo target(dst);
    if (target.exists() || target.isSymLink())
        Throw(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(dst), kSource);
    HeldCopy copy(src, dst, key, CopyCheck::Full);
    copy.Name(target.absoluteFilePath(), false);
}

QString CopyDatabaseToFreeName(Database& src, const QString& dst, const QByteArray& key,
                               const std::function<QString()>& nextFreeName) {
    HeldCopy copy(src, dst, key, CopyCheck::Full);
    return copy.NameFree(QFileInfo(dst).absoluteFilePath(), nextFreeName);
}

void CopyDatabase(const QString& src, const QString& dst, const QByteArray& key, CopyCheck check) {
    const QFileInfo target(dst);
    if (!key.isEmpty() && target.absoluteFilePath() != QFileInfo(src).absoluteFilePath() &&
        (target.exists() || target.isSymLink()))
        Throw(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(dst), kSource);
    HeldCopy copy(src, dst, key, check);
    copy.Name(target.absoluteFilePath(), false);
}

HeldCopy::HeldCopy(const QString& src, const QString& dst, const QByteArray& key, CopyCheck check) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    if (QFileInfo(dst).absoluteFilePath() == QFileInfo(src).absoluteFilePath())
        Throw(ErrNo::InvalidCall, QStringLiteral("A database cannot be copied onto itself."), kSource);
    const CopyKey copyKey(key);
    if (check == CopyCheck::Full) {
        // The source is checked on a read-only open first: a damaged file, or one that needs a
        // journal settled, is refused before anything is made from it.
        std::shared_ptr<Conn> probe = OpenConn(src, false, true, key, Purpose::Normal);
        const bool whole = WholeByQuickCheck(probe->Db);
        probe->Close();
        if (!whole) ThrowDamaged(src);
    }
    file_ = MakeHeldCopy(OpenConn(src, false, false, key, Purpose::CopySource), src, dst, key, copyKey, check,
                         false);
}

HeldCopy::HeldCopy(Database& src, const QString& dst, const QByteArray& key, CopyCheck check) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    const std::shared_ptr<Conn> source = src.impl()->C;
    Conn& c = InTransactionState(source);
    if (QFileInfo(dst).absoluteFilePath() == QFileInfo(c.Path).absoluteFilePath())
        Throw(ErrNo::InvalidCall, QStringLiteral("A database cannot be copied onto itself."), kSource);
    const CopyKey copyKey(key);
    if (check == CopyCheck::Full) {
        c.StopWalks();
        if (!WholeByQuickCheck(c.Db)) ThrowDamaged(c.Path);
    }
    file_ = MakeHeldCopy(source, c.Path, dst, key, copyKey, check, true);
}

HeldCopy::~HeldCopy() = default;

QString HeldCopy::Path() const { return file_->Path(); }

namespace {

// Fails a held copy's naming as `to` for the reason `e` (see HeldCopy::Name).
[[noreturn]] void NamingFailed(const QString& to, int e) {
    if (e == common::kRemovedWhileWritten) CopyGone(to, e);
    if (e == EEXIST)
        Throw(Err::DatabaseExists, QStringLiteral("Database '%1' already exists.").arg(to), kSource);
    if (common::IsNoRoom(e)) Throw(Err::DiskFull, DiskFullText(e), kSource);
    Throw(ErrNo::CannotOpen, CannotCreateText(to, e), kSource);
}

// Removes stray companions of a name a copy is to take: a journal of an earlier file of that name
// must never meet the new one.
void RemoveStrayCompanions(const QString& to) {
    for (const QString& suffix : CompanionSuffixes()) QFile::remove(to + suffix);
}

}  // namespace

void HeldCopy::Name(const QString& to, bool replace) {
    RemoveStrayCompanions(to);
    if (const int e = file_->Name(to, replace)) NamingFailed(to, e);
}

QString HeldCopy::NameFree(const QString& to, const std::function<QString()>& next) {
    QString name = to;
    // A free name is one without companions: a journal that another program put under it meanwhile,
    // or puts there as the copy takes it, takes the name, as the file would, and stays where it is.
    const int e = common::TakeNextFreeName(
        name, next, [&](const QString& free) { return file_->Name(free, false, CompanionSuffixes()); });
    if (e) NamingFailed(name, e);
    return name;
}

bool Database::QuickCheck() {
    Conn& c = *d_->C;
    c.CheckOpen(kSource);
    return WholeByQuickCheck(c.Db);
}

void Database::Close() {
    if (!d_ || !d_->C) return;
    d_->C->Close();
}

bool Database::IsOpen() const { return d_ && d_->C && d_->C->IsOpen(); }

QString Database::Path() const { return d_->C->Path; }

QString Database::Version() const {
    d_->C->CheckOpen(kSource);
    return d_->C->VersionText;
}

int64_t Database::LastInsertID() const {
    d_->C->CheckOpen(kSource);
    return sqlite3_last_insert_rowid(d_->C->Db);
}

void Database::WillWrite() {
    Conn& c = *d_->C;
    c.CheckOpen(kSource);
    c.StopWalks();
}

JournalVerdict SettleJournals(const QString& path, const QByteArray& key,
                              const std::function<void(Database&)>& inspect) {
    if (key.isEmpty()) Throw(ErrNo::InvalidCall, QStringLiteral("A database key is required."), kSource);
    // Held as an exclusive opener holds it, so that no journal of a file in use is judged.
    const std::shared_ptr<Conn> held = HoldFile(path, true, true, Purpose::Normal);
    try {
        const JournalVerdict verdict = Settle(path, key, inspect);
        ReleaseAfterClose(*held);
        return verdict;
    } catch (...) {
        ReleaseAfterClose(*held);
        throw;
    }
}

void Database::BeginTrans() {
    Conn& c = InTransactionState(d_->C);
    c.StopWalks();
    if (c.TransLevel == 0)
        Exec(c.Db, "BEGIN", kSource);
    else
        Exec(c.Db, QByteArray("SAVEPOINT dao_trans_" + QByteArray::number(c.TransLevel)).constData(),
             kSource);
    ++c.TransLevel;
}

void Database::CommitTrans(bool forceFlush) {
    Conn& c = InTransactionState(d_->C);
    c.StopWalks();
    if (c.TransLevel == 0)
        Throw(Err::NoTransaction,
              QStringLiteral(
                  "You tried to commit or rollback a transaction without first beginning a transaction."),
              kSource);
    if (c.TransLevel == 1) {
        Exec(c.Db, "COMMIT", kSource);
        c.TransLevel = 0;
        // A checkpoint writes the log through to the disk and the file after it.
        if (forceFlush && c.Wal) Exec(c.Db, "PRAGMA wal_checkpoint(PASSIVE)", kSource);
        return;
    }
    Exec(c.Db, QByteArray("RELEASE dao_trans_" + QByteArray::number(c.TransLevel - 1)).constData(), kSource);
    --c.TransLevel;
}

void Database::Rollback() {
    Conn& c = InTransactionState(d_->C);
    c.StopWalks();
    if (c.TransLevel == 0)
        Throw(Err::NoTransaction,
              QStringLiteral(
                  "You tried to commit or rollback a transaction without first beginning a transaction."),
              kSource);
    // A rolled-back change of the definitions must not stay in the descriptions read before.
    c.ForgetTables();
    if (c.TransLevel == 1) {
        Exec(c.Db, "ROLLBACK", kSource);
    } else {
        const QByteArray name = "dao_trans_" + QByteArray::number(c.TransLevel - 1);
        Exec(c.Db, QByteArray("ROLLBACK TO " + name + "; RELEASE " + name).constData(), kSource);
    }
    --c.TransLevel;
}

Transaction::Transaction(Database& database) : database_(&database) {
    database.BeginTrans();
    open_ = true;
}

Transaction::~Transaction() {
    if (!open_) return;
    try {
        if (database_->IsOpen()) database_->Rollback();
    } catch (...) {
        // The database went away with the error that brought us here.
    }
}

void Transaction::Commit(bool forceFlush) {
    database_->CommitTrans(forceFlush);
    open_ = false;
}

int64_t WriteCommits() { return gWriteCommits.load(std::memory_order_relaxed); }

QByteArray DatabaseKey() {
    const QByteArray key = qgetenv("TYPHOTOALBUM_DB_KEY");
    return key.isEmpty() ? QByteArray(kDefaultKey) : key;
}

void DeriveKeyAhead(const QString& path, const QByteArray& passphrase) {
    detail::DeriveKeyAheadOf(path, passphrase);
}

}  // namespace dao
