#pragma once
// Internals of the data-access layer: the connection shared by a database and its cursors,
// prepared statements, stored values and the table descriptions read from the file.
// Nothing outside platform/dao and the tests includes this file.

#include <sqlite3.h>

#include <QHash>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/common/DiskKinds.h"
#include "platform/dao/Dao.h"

namespace dao::detail {

// Error numbers the engine raises besides those callers test for (ErrNo).
namespace Err {
constexpr int32_t OutOfMemory = 7;
constexpr int32_t ReservedError = 3000;
constexpr int32_t TableExists = 3010;
constexpr int32_t ObjectExists = 3012;
constexpr int32_t NoCurrentIndex = 3019;
constexpr int32_t UpdateWithoutEdit = 3020;
constexpr int32_t DuplicateKey = 3022;
constexpr int32_t DiskFull = 3026;
constexpr int32_t ReadOnly = 3027;
constexpr int32_t NoTransaction = 3034;
constexpr int32_t DiskError = 3043;
constexpr int32_t TableNotFound = 3078;
constexpr int32_t InvalidName = 3125;
constexpr int32_t InvalidBookmark = 3159;
constexpr int32_t FieldTooSmall = 3163;
constexpr int32_t FieldNotUpdatable = 3164;
constexpr int32_t RecordDeleted = 3167;
constexpr int32_t DuplicateField = 3191;
constexpr int32_t DatabaseExists = 3204;
constexpr int32_t ObjectInvalid = 3420;
constexpr int32_t ConversionError = 3421;
constexpr int32_t CriteriaMismatch = 3464;
}  // namespace Err

extern const char* const kCollation;     // the Unicode case-insensitive text collation
extern const char* const kFieldsTable;   // the layer's own field descriptions
extern const char* const kIndexesTable;  // the layer's own index descriptions
// The name under which an export attaches the new file it writes to the connection it reads.
#define DAO_COPY_SCHEMA "dao_compact"

// A value as SQLite stores it: Null, integer, real or UTF-8 text.
using Stored = std::variant<std::monostate, int64_t, double, QByteArray>;

// One prepared statement, finalized with its owner.
class Stmt {
public:
    Stmt() = default;
    Stmt(sqlite3* db, const QByteArray& sql, const char* source);
    ~Stmt();
    Stmt(Stmt&& o) noexcept : s_(o.s_), db_(o.db_) { o.s_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    sqlite3_stmt* get() const { return s_; }
    void finalize();

private:
    sqlite3_stmt* s_ = nullptr;
    sqlite3* db_ = nullptr;
};

// Resets a statement when leaving a scope, so that no read stays open between calls
// (an open read would block a rollback, an ALTER TABLE or the close).
class Running {
public:
    explicit Running(sqlite3_stmt* s) : s_(s) {}
    ~Running() { sqlite3_reset(s_); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    // Steps once: true for a row, false when done; throws on an error.
    bool step(const char* source);
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

void Bind(sqlite3_stmt* s, int index, const Stored& v);
Stored ReadStored(sqlite3_stmt* s, int column);

// Throws the engine error for an SQLite result code; the description never holds the key.
[[noreturn]] void Fail(sqlite3* db, int rc, const char* source, const QString& path = {});
[[noreturn]] void Throw(int32_t number, const QString& description, const char* source);
// The description of error 3051 for a file that could not be made at `path` for the system's
// reason `err`: "Cannot create the file '<path>'.", followed, where the reason says that the disk
// of its folder cannot be reached (gone away), by the sentence that says so.
QString CannotCreateText(const QString& path, int err);
// Where `err` says that the disk of `file` cannot be reached (common::DiskCannotBeReached): throws
// 3043 in the disk's words, naming the file's folder, with the errno kept in the error. Returns for
// any other errno.
void ThrowWhereDiskGone(int err, const QString& file, const char* source);

// Runs one or more statements that take no parameters and return nothing of interest.
void Exec(sqlite3* db, const char* sql, const char* source, const QString& path = {});

QByteArray Quote(const QString& identifier);  // "name" with inner quotes doubled
void RegisterCollation(sqlite3* db);
// True when the file holds the layer's own description tables: an album file, made by this
// layer. Any other database file is read and written, but never switched to a write-ahead log.
bool DescribesItself(sqlite3* db);
// Makes the layer's own description tables when the file lacks them.
void EnsureMetadataTables(sqlite3* db);
int CompareText(int n1, const void* p1, int n2, const void* p2);

// One field of a table as the layer sees it.
struct Column {
    QString Name;
    FieldType Type = FieldType::Text;
    int32_t Size = 0;
    Stored Default;              // stored form of the default value; Null = none
    bool AutoIncrement = false;  // the rowid alias ("ID")
};

struct IndexInfo {
    QString Name;
    std::vector<int> Columns;  // positions in TableInfo::Columns
    bool Primary = false;
    bool Unique = false;
    bool IgnoreNulls = false;
    bool RowidOnly = false;  // a one-field index on the auto-number: the table's own order
};

struct TableInfo {
    QString Name;  // as stored in the file
    std::vector<Column> Columns;
    std::vector<IndexInfo> Indexes;
    QHash<QString, int> ColumnByFoldedName;

    int FindColumn(const QString& name) const;  // -1 when none
    const IndexInfo* FindIndex(const QString& name) const;
};

// Conversions between program values and stored values, by the field's logical type.
// asKey: a value sought in an index, where a text longer than the field is no error.
Stored ToStored(const Value& v, const Column& c, const char* source, bool asKey = false);
Value FromStored(sqlite3_stmt* s, int column, const Column& c, const char* source);
Value FromStored(const Stored& v, const Column& c, const char* source);
QByteArray DeclaredType(const FieldDef& f);
FieldType TypeFromDeclared(const QString& declared, int32_t* size);
Value DefaultAsValue(const Column& c);

struct RecordsetImpl;
void DetachCursor(RecordsetImpl* r);  // ends a cursor: its statements are finalized

// The connection of one open database file. Shared by the database object and its cursors, so
// that a cursor outliving its database object finds the connection closed instead of freed.
struct Conn {
    sqlite3* Db = nullptr;
    QString Path;
    bool ReadOnly = false;
    bool Exclusive = false;
    bool Wal = false;
    bool LogWanted = false;    // an album file opened for writing: its log starts at the first write
    bool LogProbed = false;    // its disk was asked whether it keeps the log (DiskKeepsLog)
    bool SharedIndex = false;  // a reader of a file in log mode, its log index in a file beside it
    int LockFd = -1;           // the whole-file lock that keeps other processes out
    bool Registered = false;   // in the process-wide list of open files
    std::thread::id Owner;     // the thread that opened it, the one that uses it
    uint64_t Dev = 0, Ino = 0;
    int TransLevel = 0;
    QString VersionText;
    std::vector<RecordsetImpl*> Cursors;
    std::unordered_map<std::string, Stmt> Stmts;
    QHash<QString, std::shared_ptr<const TableInfo>> Tables;  // by folded name

    bool IsOpen() const { return Db != nullptr; }
    // Ends the walks of every cursor: called before anything is written on the connection.
    void StopWalks();
    // Starts the write-ahead log of a file that wants one, outside a transaction; the file
    // stays with its rollback journal when the engine cannot switch now.
    void StartLog();
    void CheckOpen(const char* source) const;
    sqlite3_stmt* Cached(const std::string& key, const QByteArray& sql, const char* source);
    // Closes the connection: ends every cursor, finalizes every statement, makes the file one
    // self-contained file again. Throws the first error after the connection is closed.
    // whileHeld, when given, runs after the engine closed the file without a failure and before
    // the whole-file lock lets it go.
    void Close(const std::function<void()>& whileHeld = {});
    // The description of a table, read from the file; throws 3078 for an unknown table.
    std::shared_ptr<const TableInfo> Table(const QString& name, const char* source);
    void ForgetTables() { Tables.clear(); }
};

// The layer's file system for the engine (Vfs.cpp): every connection opens its files through it.
const char* VfsName();
// The file control that turns read-ahead on (an int, non-zero) or off for a connection's main
// file: only for a file the connection holds alone, which nothing but it changes.
constexpr int kReadAheadControl = 0x44414f01;
// The file control that tells a connection's main file, held alone with its reads coming ahead,
// that a check of every page begins (an int, non-zero) or ended: the engine then asks for each
// page about once, in an order that jumps about the file.
constexpr int kWholeCheckControl = 0x44414f02;
// The file control that gives (an int) the errno of the engine's last look-up of the file's path
// that failed where it asked whether the file had moved (SQLITE_FCNTL_HAS_MOVED): the engine then
// refuses a write with SQLITE_READONLY_DBMOVED and keeps no errno of its own. 0 when that look-up
// worked (the file moved, or did not).
constexpr int kMovedErrnoControl = 0x44414f03;
// The file control that gives (an int) the errno of the last read of the file that failed since
// it was last asked (0 for none), and forgets it.
constexpr int kReadErrnoControl = 0x44414f04;
// While one lives, the engine's page writes into the new file open at fd (one the layer is
// filling from scratch) are gathered and written out together.
class BatchWritesOf {
public:
    explicit BatchWritesOf(int fd);
    ~BatchWritesOf();
    BatchWritesOf(const BatchWritesOf&) = delete;
    BatchWritesOf& operator=(const BatchWritesOf&) = delete;

private:
    std::pair<uint64_t, uint64_t> id_;
    bool active_ = false;
};

// The kind of the disk a path lies on (statfs f_type); none where the system cannot be asked. A
// disk in user space (FUSE) is of the kind kDiskInUserSpace.
using common::DiskKind;
using common::kDiskInUserSpace;
// Whether a database file at `path` is read and written through a descriptor of its own for each
// access (Vfs.cpp, FuseDriver.cpp): on a disk in user space (FUSE) whose driver is not known to
// keep the position of an open file right, judged by the disk's type in the mount table.
bool DescriptorForEachAccess(const char* path);
// Whether a FUSE disk of that type in the mount table ("fuseblk", "fuse.fusefat", "fuse") has a
// driver known to keep each open file's position right.
bool FuseDriverKeepsPositions(std::string_view mountType);
// Whether the disk of the database file at `path` keeps the engine's write-ahead log
// (LogProbe.cpp): false for a disk in user space (FUSE) or on the network, and for one whose kind
// cannot be asked.
bool DiskKeepsLog(const QString& path);
// Tests: answers DiskKeepsLog in place of the disk (empty: the disk is asked again); returns the
// one it replaces.
std::function<bool(const QString&)> SetLogProbe(std::function<bool(const QString&)> probe);

// Secret bytes that are overwritten with zeros when they go.
struct WipedBytes {
    QByteArray Bytes;
    WipedBytes() = default;
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes();
};

// The key salt at the head of an open file; empty when the file is too short or is a plain,
// unkeyed database.
QByteArray FileSalt(int fd);
// PBKDF2-HMAC-SHA1 of the passphrase and salt, `length` bytes into out; false for no rounds or
// no length. The engine's own derivation, done about three times as fast.
bool Pbkdf2HmacSha1(const QByteArray& passphrase, const QByteArray& salt, int rounds, unsigned char* out,
                    size_t length);
// The engine's raw-key text for a file with this salt and passphrase, the key derived once and
// then kept in memory (KeyCache.cpp). False when the passphrase must go to the engine as it is:
// no salt, or the engine refused this file's raw key before.
bool RawKeyText(const QByteArray& salt, const QByteArray& passphrase, WipedBytes& text);
// A new random key salt for a file the layer makes; empty when none can be had.
QByteArray NewSalt();
// The engine's raw-key text that keys a new file with this salt (the key derived as RawKeyText
// derives it, and kept for the file's later opens); false when no key can be had for it.
bool NewFileKeyText(const QByteArray& salt, const QByteArray& passphrase, WipedBytes& text);
// The engine refused the raw key for this salt and passphrase: such files get the passphrase.
void RefuseRawKey(const QByteArray& salt, const QByteArray& passphrase);
// Tests: a look at a new copy's file between its export and its read-back (none to end it).
void SetAfterExport(std::function<void(const QString&)> look);
// Drops every derived key (tests).
void ForgetDerivedKeys();
// A database file this process makes beside `beside` under the one writer's mark
// (".<name>.~TYwrite-XXXXXX") and holds from its creation (common::MakeHeldTemporary) until it
// has taken a name or is gone: a trial copy, or a copy being made. What killed runs left of such
// files for `beside` goes first (RemoveLeftoverCopiesOf). Unless it was named, it goes with its
// companions when the object goes (a file of another program that took its marked name stays);
// the hold ends only then, after every connection to it closed.
class HeldTemporary {
public:
    explicit HeldTemporary(const QString& beside);
    ~HeldTemporary();
    HeldTemporary(const HeldTemporary&) = delete;
    HeldTemporary& operator=(const HeldTemporary&) = delete;

    bool Made() const { return fd_ >= 0; }
    int Errno() const { return err_; }  // why it could not be made
    int Fd() const { return fd_; }
    const QString& Path() const { return path_; }
    // Whether its marked name still leads to the file made and held (not following a link): a
    // file of ours that another program removed, or whose name a file of theirs took since, is
    // no longer there.
    bool StillNamed() const;
    // Gives the file the name `to`: replace, over a file of that name; otherwise only while the
    // name and its `companions` are free (common::WholeFile::TakeName). 0, or the errno of why
    // not: a file that is no longer under its marked name (StillNamed) never takes the name, and
    // fails with common::kRemovedWhileWritten while its folder is there.
    int Name(const QString& to, bool replace, const std::vector<QString>& companions = {});
    // Why a file that is no longer under its marked name cannot be named: another program removed
    // it (common::kRemovedWhileWritten), its folder went with it (ENOENT), or its disk cannot be
    // reached (the errno of the file's own look-up first, then of the folder's: ENOTCONN where
    // its disk went away).
    int GoneReason() const;

private:
    QString path_;
    int fd_ = -1;
    int err_ = 0;
};

// Tells the journal notice that a journal was kept aside.
void TellJournalAside(const QString& journal, const QString& keptAs);
// The thread behind dao::DeriveKeyAhead.
void DeriveKeyAheadOf(const QString& path, const QByteArray& passphrase);

}  // namespace dao::detail

namespace dao {
struct Database::Impl {
    std::shared_ptr<detail::Conn> C;
};

namespace detail {
// The engine connection of an open database (null once closed), for the layer's own tests.
inline sqlite3* RawHandle(const Database& database) { return database.impl()->C->Db; }
}  // namespace detail
}  // namespace dao
