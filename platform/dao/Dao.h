#pragma once
// Data access over SQLCipher, shaped like the table-type cursor operations the program makes:
// one exclusive, keyed connection per database file; table cursors with named indexes,
// "=" Seek, Edit/AddNew/Update, bookmarks; table definitions that can gain fields.
// Errors are thrown as ProgramError with the numbers the program tests for (see ErrNo).
//
// A database file describes itself: the logical field types, column defaults and index names
// are kept in the file, so any album database file opens without outside knowledge.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/common/ProgramError.h"

namespace dao {

// Field type codes as the program names them.
enum class FieldType : int16_t {
    Boolean = 1,
    Byte = 2,
    Integer = 3,  // 16-bit signed
    Long = 4,     // 32-bit signed
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

// A field value: a null QVariant is Null. Values read back carry the field's type:
// bool, int16_t (as int), int32_t (as int), double, QString, QDateTime.
using Value = QVariant;

struct FieldDef {
    QString Name;
    FieldType Type = FieldType::Text;
    int32_t Size = 0;            // text size; 0 = default
    Value DefaultValue;          // given to new rows where the field is not assigned; null = none
    bool AutoIncrement = false;  // the auto-number ID
};

struct IndexDef {
    QString Name;        // the logical name, "ByID", "ByName", ...
    QStringList Fields;  // key fields in order
    bool Primary = false;
    bool Unique = false;
    bool IgnoreNulls = false;
};

struct TableDef {
    QString Name;
    std::vector<FieldDef> Fields;
    std::vector<IndexDef> Indexes;
};

class Recordset;
class Database;
namespace detail {
struct DatabaseAccess;
}

using Bookmark = int64_t;

// What SettleJournals found beside a file.
enum class JournalVerdict {
    None,     // no journal or log with anything in it
    Own,      // the file opens whole with them: they hold its own work and are kept
    Foreign,  // they belong to another file: kept aside, and the file is opened without them
};

// Judges the journal and log beside a file before anything opens it: the file and them are
// copied to a trial beside the file (TrialPath) and opened there with the key, which replays
// them, and every page is checked. When that is refused but the file alone is sound, they belong
// to another file: the file's companions are moved aside under KeptAsidePath plus their suffixes
// and the journal notice is told of each journal. When the file alone is refused too, nothing is
// moved and the file is refused (3343). The file itself is never opened here: an open refused for
// a foreign log still lets the engine write that log into the file when it closes. 3026 or 75
// when the trial cannot be made, 3045 when another opener holds the file. inspect, when given,
// runs on the trial that passed (with its own journals, or alone for foreign ones); a file
// without journals is then judged on a trial of its own as well. Every open of this layer
// settles the journals of its file first.
JournalVerdict SettleJournals(const QString& path, const QByteArray& key,
                              const std::function<void(Database&)>& inspect = {});

class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing file. exclusive: no other connection, in this or another process, may
    // open it while this one is open (3045), and a shared opener fails alike while an exclusive one
    // holds the file. A missing file fails with 3024 and creates nothing;
    // a wrong key or a file that is not a database fails with 3343. readOnly opens without
    // writing; a read-write open of a file that cannot be written fails with 3051.
    static std::unique_ptr<Database> Open(const QString& path, bool exclusive, bool readOnly,
                                          const QByteArray& key);
    // Creates a new, empty keyed database file (fails when the file exists).
    static std::unique_ptr<Database> Create(const QString& path, const QByteArray& key);

    // Copies the database at src into a new keyed file at dst (which must not exist), verifies
    // that the copy opens with the key, and leaves src as it was. The caller renames into place.
    static void Compact(const QString& src, const QString& dst, const QByteArray& key);
    // Compact of this open file: read through this connection, which stays open and keeps its
    // hold of the file throughout, so that no other opener gets in while the copy is made.
    // Outside a transaction only.
    void CompactInto(const QString& dst, const QByteArray& key);
    // Closes the connection and puts `replacement` (a whole, checked database file in the same
    // folder, such as one CompactInto made) in the file's place by one rename, made after the
    // engine has closed the file, made it one self-contained file again, and before the file is
    // let go: no other opener gets in between, and no journal of this file meets the new one.
    // Returns false when the rename failed (errno tells why; the file stays as it was). When the
    // close itself fails, nothing is renamed and the failure is thrown after the close, as Close
    // throws it.
    bool CloseReplacedBy(const QString& replacement);

    // The engine's quick check of every page of the file: false when a page is damaged or
    // cannot be read for what the file holds. A file that opens but fails this check is not to be
    // worked on. A check that cannot be read since the disk cannot be reached says nothing of the
    // file: it raises that error (3043, in the disk's words).
    bool QuickCheck();

    // Checkpoints, finalizes every statement, ends every cursor still open and closes the file.
    void Close();
    bool IsOpen() const;
    QString Path() const;
    // The engine's version text, for the error report.
    QString Version() const;

    void BeginTrans();
    // forceFlush: the outermost commit reaches the disk before it returns (the engine's
    // force-flush commit option); otherwise a committed change survives a crash of the program.
    void CommitTrans(bool forceFlush = false);
    void Rollback();

    std::unique_ptr<Recordset> OpenRecordset(const QString& table);

    // Table definitions. Names compare exactly (case-sensitive).
    QStringList TableNames() const;
    QStringList FieldNames(const QString& table) const;
    bool TableExists(const QString& table) const;
    bool FieldExists(const QString& table, const QString& field) const;
    TableDef Definition(const QString& table) const;
    // Appends a field: existing rows hold Null in it, new rows get its default.
    void AppendField(const QString& table, const FieldDef& field);
    void CreateTable(const TableDef& def);

    // The row ID the last insert on this connection gave.
    int64_t LastInsertID() const;

    // Readies the file for a write made through the connection itself: ends the walks of the
    // cursors and, for an album file, starts its write-ahead log (a file is never switched to the
    // log before its first write, so that an open that only reads leaves the file as it was).
    void WillWrite();

    struct Impl;
    Impl* impl() const { return d_.get(); }

private:
    friend struct detail::DatabaseAccess;
    explicit Database(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

// One transaction of a database (a savepoint inside an open one): rolled back when the guard goes
// without Commit, unless the database was closed meanwhile (closing rolled it back). A failure of
// that rollback is swallowed: the error that brought the guard down goes on.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // forceFlush: as Database::CommitTrans.
    void Commit(bool forceFlush = false);

private:
    Database* database_;
    bool open_ = false;
};

// A table-type cursor over all rows of one table, valid until closed or until the database
// closes. Stable across index changes: choosing an index keeps the current row.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Chooses the index by its logical name ("ByID", "ByName", ...); keeps the current row.
    void SetIndex(const QString& name);
    QString Index() const;

    // Makes current the first row in index order whose leading key fields equal the keys
    // (text keys without regard to case); NoMatch() tells whether one was found.
    void Seek(const Value& key1);
    void Seek(const Value& key1, const Value& key2);
    bool NoMatch() const;

    // Field of the current row (or of the row being edited or added); Null as a null Value.
    // 3021 "No current record." without a current row; 3265 for an unknown field name.
    Value Field(const QString& name) const;
    // Assigns a field between Edit or AddNew and Update; converted to the field's type.
    void SetField(const QString& name, const Value& v);

    void Edit();
    void AddNew();
    // Stores the edited or added row. After AddNew the current row does not move.
    void Update();
    void CancelUpdate();
    // Removes the current row; afterwards there is no current row.
    void Delete();

    Bookmark LastModified() const;
    Bookmark GetBookmark() const;
    void SetBookmark(Bookmark b);

    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    bool Eof() const;
    bool Bof() const;
    int32_t RecordCount() const;
    bool HasCurrentRow() const;

    void Close();
    QString TableName() const;

    struct Impl;

private:
    friend class Database;
    explicit Recordset(std::unique_ptr<Impl> d);
    std::unique_ptr<Impl> d_;
};

// Makes a new database file at dst from the database at src: src is first checked (a read-only
// open and the engine's quick check of every page; a file that is damaged, not a database or
// opens with another key is refused with 3343), then exported under a temporary name in dst's
// folder into a file with a key salt of its own (so that no journal of another file can ever be
// read into it), verified, and renamed to dst. dst must not exist (3204); stray companions of
// that name are removed. src is only read and may lie on read-only media; an exclusive holder
// of src keeps the copy out (3045). A full disk is 3026.
void CopyDatabase(const QString& src, const QString& dst, const QByteArray& key);
// The same copy of a database this process has open, read through its connection, which stays
// open and keeps its hold of the file.
void CopyDatabase(Database& src, const QString& dst, const QByteArray& key);
// The same copy into a new file under a free name: dst first, and where that name is taken when
// the copy goes to take it (by any entry, or by another program meanwhile), the names
// `nextFreeName` gives in turn ("" when there are no more: 3204 for the last name taken). The
// path the copy took.
QString CopyDatabaseToFreeName(Database& src, const QString& dst, const QByteArray& key,
                               const std::function<QString()>& nextFreeName);

// True when a connection of this process holds the file at `path` as an exclusive opener.
bool HeldExclusivelyHere(const QString& path);

// The description of error 3026 for a write that found no room, by the system's reason (its
// errno): the disk is full, or the file would pass the largest size the system lets a file have.
QString DiskFullText(int err);

// A database file and the companions the engine keeps beside it while it is in use: the
// rollback journal, the write-ahead log and the log's shared-memory index. A file and its
// companions are moved, kept aside and removed together, so that a journal never meets another
// file. The suffixes of the companions, in the order they are handled.
const std::vector<QString>& CompanionSuffixes();
// The companions that hold pages of the file (the journal and the log, not the index).
const std::vector<QString>& JournalSuffixes();
// True when the file or any of its companions exists.
bool AnyDatabaseFileExists(const QString& path);
// Removes the file and its companions. Returns the first file that could not be removed, or
// the empty text when none is left.
QString RemoveDatabaseFiles(const QString& path);
// Renames the file and its companions to the names of `to`: the companions of `to` are removed
// first, and its file is replaced by the rename in one step (removed first only when there is no
// file to move). Returns the first file that could not be moved, or the empty text.
QString MoveDatabaseFiles(const QString& from, const QString& to);

// Where a file's companions, or the file itself when it is replaced, are kept aside:
// "<file>.<yyyyMMdd-HHmmss>.bad" beside it (companions add their suffix), a number added to the
// stamp when a file of that name or one of its companions exists. Without `when`: the time of
// the aside clock (AsideClock.h).
QString KeptAsidePath(const QString& path, const QDateTime& when);
QString KeptAsidePath(const QString& path);
// Told of each journal or log that an open kept aside: its name, and the name it has now.
// Empty: nobody is told.
void SetJournalAsideNotice(std::function<void(const QString& journal, const QString& keptAs)> notice);
// The trial copy on which SettleJournals judges a file, and the file CopyDatabase exports into
// before it takes its name, lie beside the file under the one writer's mark
// (".<name>.~TYwrite-XXXXXX", common::WholeFile::TemporaryName), held by their process while it
// uses them. These remove what killed runs left of them, with the companions the engine made
// beside them: of the file at `path` (its stem only), or of every file in a folder the programs
// own. A file that a live writer holds stays, with its companions; so does every file and folder
// without the mark.
void RemoveLeftoverCopiesOf(const QString& path);
void RemoveLeftoverCopiesIn(const QString& folder);

// The database key: TYPHOTOALBUM_DB_KEY, else the program's fixed default key. Never logged.
QByteArray DatabaseKey();

// The write transactions the engine committed (or tried to) on every connection of this process
// since it started: explicit transactions and statements committed on their own alike, counted
// once each however many rows they changed. The empty transaction an exclusive open takes its
// lock with, and the layer's switches of a file's journal (to the log at its first write, back at
// its close), write no data and are not among them. Tests read it to see that a path which only shows data
// writes nothing.
int64_t WriteCommits();

// What the engine read of the database files the layer opens (not their journals or logs) since
// the process started: the bytes it asked for, and the bytes the layer read from the disk to
// answer it (what it read ahead included), the times the layer asked the system for such a
// file's size, and the opens of such files. Tests and benchmarks read them to see that the disk
// is read about once for what the engine needs, and the size asked once for each open of a file
// held alone.
int64_t EngineBytesRead();
int64_t DiskBytesRead();
int64_t FileSizeQueries();
int64_t DatabaseFileOpens();

// Starts deriving, on a thread of its own, the page key of the keyed database file at `path`
// with this passphrase, so that the file's first open finds it ready (an open that comes while
// it is being derived waits for it instead of deriving it again). Nothing happens for a missing
// or unkeyed file. Reads the file's first bytes only; the file may change or go before it is
// opened, and is then keyed as usual.
void DeriveKeyAhead(const QString& path, const QByteArray& passphrase);

}  // namespace dao
