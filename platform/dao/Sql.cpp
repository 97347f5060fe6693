// Statements, stored values, engine errors and the text collation of the data-access layer.

#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/WholeFile.h"
#include "platform/common/WriteFailures.h"
#include "platform/dao/DaoInternal.h"

namespace dao {

QString DiskFullText(int err) { return common::NoRoomDescription(ErrNo::DiskFull, err); }

}  // namespace dao

namespace dao::detail {

QString CannotCreateText(const QString& path, int err) {
    const QString gone = common::DiskCannotBeReachedText(QFileInfo(path).absolutePath(), err);
    return QStringLiteral("Cannot create the file '%1'.").arg(path) +
           (gone.isEmpty() ? QString() : QLatin1Char(' ') + gone);
}

const char* const kCollation = "UNICODE_NOCASE";
const char* const kFieldsTable = "_dao_fields";
const char* const kIndexesTable = "_dao_indexes";

Stmt::Stmt(sqlite3* db, const QByteArray& sql, const char* source) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s_);
        s_ = nullptr;
        Fail(db, rc, source);
    }
}

Stmt::~Stmt() { finalize(); }

Stmt& Stmt::operator=(Stmt&& o) noexcept {
    if (this != &o) {
        finalize();
        s_ = o.s_;
        db_ = o.db_;
        o.s_ = nullptr;
    }
    return *this;
}

void Stmt::finalize() {
    if (s_) sqlite3_finalize(s_);
    s_ = nullptr;
}

bool Running::step(const char* source) {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3* db = sqlite3_db_handle(s_);
    sqlite3_reset(s_);
    Fail(db, rc, source);
}

void Bind(sqlite3_stmt* s, int index, const Stored& v) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(v))
        rc = sqlite3_bind_null(s, index);
    else if (const auto* i = std::get_if<int64_t>(&v))
        rc = sqlite3_bind_int64(s, index, *i);
    else if (const auto* d = std::get_if<double>(&v))
        rc = sqlite3_bind_double(s, index, *d);
    else {
        const QByteArray& t = std::get<QByteArray>(v);
        rc = sqlite3_bind_text(s, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK) Fail(sqlite3_db_handle(s), rc, "DAO.Database");
}

Stored ReadStored(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return std::monostate{};
        case SQLITE_INTEGER:
            return int64_t(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, column);
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return QByteArray(p ? p : "", sqlite3_column_bytes(s, column));
        }
    }
}

void Throw(int32_t number, const QString& description, const char* source) {
    throw ProgramError(number, description, QString::fromLatin1(source));
}

namespace {
// The system's errno behind the connection's last I/O error, 0 when none is known. Some disks
// answer a write that finds no room with EPERM or EIO (FAT through FUSE answers EPERM): where the
// disk of a file the connection writes (its main file, or the copy an export attached to it) has
// no room left, that is ENOSPC.
int SystemErrno(sqlite3* db) {
    const int err = db ? sqlite3_system_errno(db) : 0;
    if (err != EPERM && err != EIO) return err;
    for (const char* schema : {"main", DAO_COPY_SCHEMA}) {
        const char* file = sqlite3_db_filename(db, schema);
        if (!file || !*file) continue;
        const int found = common::WriteFailureIn(err, QFileInfo(QString::fromUtf8(file)).absolutePath());
        if (found != err) return found;
    }
    return err;
}

// The errno of the engine's failed look-up of a file of the connection (its main file, or the copy
// an export attached to it) when it asked whether the file moved, with that file's path; 0 when
// none failed.
int MovedErrno(sqlite3* db, QString& file) {
    for (const char* schema : {"main", DAO_COPY_SCHEMA}) {
        const char* name = sqlite3_db_filename(db, schema);
        if (!name || !*name) continue;
        int err = 0;
        if (sqlite3_file_control(db, schema, kMovedErrnoControl, &err) == SQLITE_OK && err != 0) {
            file = QString::fromUtf8(name);
            return err;
        }
    }
    return 0;
}

}  // namespace

void ThrowWhereDiskGone(int err, const QString& file, const char* source) {
    const QString gone = common::DiskCannotBeReachedText(QFileInfo(file).absolutePath(), err);
    if (gone.isEmpty()) return;
    ProgramError e(Err::DiskError, gone, QString::fromLatin1(source));
    e.SystemErrno = err;
    throw e;
}

void Fail(sqlite3* db, int rc, const char* source, const QString& path) {
    QString file = path;
    if (file.isEmpty() && db) {
        const char* name = sqlite3_db_filename(db, "main");
        if (name) file = QString::fromUtf8(name);
    }
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            Throw(ErrNo::FileInUse, QStringLiteral("Could not use '%1'; file already in use.").arg(file),
                  source);
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            Throw(ErrNo::NotADatabase,
                  QStringLiteral("Unrecognized database format '%1'. The key is wrong or the file is not a "
                                 "database or is damaged.")
                      .arg(file),
                  source);
        case SQLITE_READONLY:
            // The engine refuses a write with "the database moved" where it cannot look up the
            // file's path: on a disk that went away that is the disk, not a read-only file.
            if (rc == SQLITE_READONLY_DBMOVED && db) {
                QString moved;
                const int err = MovedErrno(db, moved);
                ThrowWhereDiskGone(err, moved, source);
            }
            // A reader that cannot write the file cannot play back the file's own hot journal.
            if (rc == SQLITE_READONLY_ROLLBACK)
                Throw(Err::ReadOnly,
                      QStringLiteral("The database '%1' holds a change that was never finished, which cannot "
                                     "be finished or undone while the file cannot be written.")
                          .arg(file),
                      source);
            Throw(Err::ReadOnly, QStringLiteral("Cannot update. Database or object is read-only."), source);
        case SQLITE_FULL:
            Throw(Err::DiskFull, DiskFullText(ENOSPC), source);
        case SQLITE_IOERR:
            // The engine names only a full disk as such; a write refused by a file-size limit (or
            // a quota) comes back as an I/O error, with the system's reason beside it.
            if (const int err = SystemErrno(db); common::IsNoRoom(err)) {
                Throw(Err::DiskFull, DiskFullText(err), source);
            } else {
                ThrowWhereDiskGone(err, file, source);
            }
            Throw(Err::DiskError, QStringLiteral("Disk or network error."), source);
        case SQLITE_NOMEM:
            Throw(Err::OutOfMemory, QStringLiteral("Out of memory"), source);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH: {
            // A file that cannot be opened since its disk cannot be reached says so.
            const int err = (rc & 0xff) == SQLITE_CANTOPEN && db ? sqlite3_system_errno(db) : 0;
            const QString gone = common::DiskCannotBeReachedText(QFileInfo(file).absolutePath(), err);
            ProgramError e(ErrNo::CannotOpen,
                           QStringLiteral("Cannot open the file '%1'.").arg(file) +
                               (gone.isEmpty() ? QString() : QLatin1Char(' ') + gone),
                           QString::fromLatin1(source));
            if (!gone.isEmpty()) e.SystemErrno = err;
            throw e;
        }
        case SQLITE_CONSTRAINT:
            if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY ||
                rc == SQLITE_CONSTRAINT_ROWID)
                Throw(Err::DuplicateKey,
                      QStringLiteral(
                          "The changes you requested to the table were not successful because they "
                          "would create duplicate values in the index, primary key, or relationship."),
                      source);
            Throw(Err::DuplicateKey,
                  QStringLiteral("A constraint of the table refused the change: %1").arg(engine), source);
        case SQLITE_ERROR:
            // A statement naming a table or a field the file lacks.
            if (engine.startsWith(QLatin1String("no such table"))) Throw(Err::TableNotFound, engine, source);
            if (engine.startsWith(QLatin1String("no such column")))
                Throw(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."), source);
            // Some engine functions (the export of a compact) give a full disk back as a plain error.
            if (engine == QString::fromUtf8(sqlite3_errstr(SQLITE_FULL)))
                Throw(Err::DiskFull, DiskFullText(ENOSPC), source);
            if (engine == QString::fromUtf8(sqlite3_errstr(SQLITE_IOERR))) {
                if (const int err = SystemErrno(db); common::IsNoRoom(err)) {
                    Throw(Err::DiskFull, DiskFullText(err), source);
                } else {
                    ThrowWhereDiskGone(err, file, source);
                }
                // The engine hands some failed reads and writes on as a plain error with this text.
                Throw(Err::DiskError, QStringLiteral("Disk or network error."), source);
            }
            Throw(Err::ReservedError, QStringLiteral("Database engine error %1: %2").arg(rc).arg(engine),
                  source);
        default:
            Throw(Err::ReservedError, QStringLiteral("Database engine error %1: %2").arg(rc).arg(engine),
                  source);
    }
}

void Exec(sqlite3* db, const char* sql, const char* source, const QString& path) {
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc, source, path);
}

QByteArray Quote(const QString& identifier) {
    QByteArray q = identifier.toUtf8();
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

int CompareText(int n1, const void* p1, int n2, const void* p2) {
    // Texts compare as QString does without regard to case (Unicode simple case folding, code
    // unit by code unit). Pure ASCII is compared here without converting: folding ASCII to lower
    // case gives the same order.
    const auto* a = static_cast<const unsigned char*>(p1);
    const auto* b = static_cast<const unsigned char*>(p2);
    const int n = std::min(n1, n2);
    for (int i = 0; i < n; ++i) {
        unsigned char ca = a[i], cb = b[i];
        if ((ca | cb) & 0x80) {
            const QString sa = QString::fromUtf8(reinterpret_cast<const char*>(a), n1);
            const QString sb = QString::fromUtf8(reinterpret_cast<const char*>(b), n2);
            const int r = QString::compare(sa, sb, Qt::CaseInsensitive);
            return r < 0 ? -1 : r > 0 ? 1 : 0;
        }
        if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
        if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return n1 < n2 ? -1 : n1 > n2 ? 1 : 0;
}

namespace {
int CollationCallback(void*, int n1, const void* p1, int n2, const void* p2) {
    return CompareText(n1, p1, n2, p2);
}
}  // namespace

void RegisterCollation(sqlite3* db) {
    const int rc =
        sqlite3_create_collation_v2(db, kCollation, SQLITE_UTF8, nullptr, &CollationCallback, nullptr);
    if (rc != SQLITE_OK) Fail(db, rc, "DAO.Database");
}

}  // namespace dao::detail
