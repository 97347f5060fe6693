#include "src/utilities/UtilSql.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace UtilSql {
namespace {
const QString kSource = QStringLiteral("TYUtilities.Engine");
}

void Fail(sqlite3* db, int rc) {
    const QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    switch (rc & 0xff) {
        case SQLITE_FULL:
            throw ProgramError(3026, QStringLiteral("Not enough space on disk."), kSource);
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw ProgramError(ErrNo::FileInUse,
                               QStringLiteral("Could not use the database; file already in use."), kSource);
        case SQLITE_READONLY:
            throw ProgramError(3027, QStringLiteral("Cannot update. Database or object is read-only."),
                               kSource);
        default:
            throw ProgramError(3000, QStringLiteral("Database engine error %1: %2").arg(rc).arg(engine),
                               kSource);
    }
}

QByteArray Quote(const QString& identifier) {
    QByteArray s = identifier.toUtf8();
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

Query::Query(dao::Database& database, const QByteArray& sql) : db_(database.Handle()) {
    if (!db_) throw ProgramError(3420, QStringLiteral("Object invalid or no longer set."), kSource);
    const int rc = sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &s_, nullptr);
    if (rc != SQLITE_OK) {
        // A table or field the file lacks is the engine's "no such" error.
        const QString engine = QString::fromUtf8(sqlite3_errmsg(db_));
        if (engine.startsWith(QLatin1String("no such table"))) throw ProgramError(3078, engine, kSource);
        if (engine.startsWith(QLatin1String("no such column")))
            throw ProgramError(ErrNo::ItemNotFound, QStringLiteral("Item not found in this collection."),
                               kSource);
        Fail(db_, rc);
    }
    if (s_ && !sqlite3_stmt_readonly(s_)) database.WillWrite();
}

Query::~Query() { sqlite3_finalize(s_); }

Query& Query::Bind(int index, int64_t v) {
    sqlite3_bind_int64(s_, index, v);
    return *this;
}
Query& Query::Bind(int index, const QString& v) {
    const QByteArray u = v.toUtf8();
    sqlite3_bind_text(s_, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    return *this;
}
Query& Query::BindNull(int index) {
    sqlite3_bind_null(s_, index);
    return *this;
}
Query& Query::BindValue(int index, sqlite3_value* v) {
    sqlite3_bind_value(s_, index, v);
    return *this;
}

bool Query::Next() {
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3_reset(s_);
    Fail(db_, rc);
}

void Query::Run() {
    while (Next()) {
    }
    Reset();
}

void Query::Reset() {
    sqlite3_reset(s_);
    sqlite3_clear_bindings(s_);
}

int Query::Columns() const { return sqlite3_column_count(s_); }
bool Query::IsNull(int column) const { return sqlite3_column_type(s_, column) == SQLITE_NULL; }
int64_t Query::Int(int column) const { return sqlite3_column_int64(s_, column); }
QString Query::Text(int column) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s_, column)) : QString();
}
sqlite3_value* Query::ValueAt(int column) const { return sqlite3_column_value(s_, column); }

std::vector<Column> TableColumns(dao::Database& database, const QString& table) {
    if (!database.TableExists(table))
        throw ProgramError(3078,
                           QStringLiteral("The database engine cannot find the input table or query "
                                          "'%1'.")
                               .arg(table),
                           kSource);
    const dao::TableDef def = database.Definition(table);
    std::vector<Column> columns;
    // The name is the file's own, quoted: the engine takes no parameter here.
    Query info(database, "PRAGMA table_info(" + Quote(def.Name) + ")");
    while (info.Next()) {
        Column c;
        c.Name = info.Text(1);
        for (const dao::FieldDef& f : def.Fields) {
            if (f.Name == c.Name) {
                c.Type = f.Type;
                c.Size = f.Type == dao::FieldType::Text ? (f.Size > 0 ? f.Size : 255) : 0;
                c.Default = f.DefaultValue;
                c.AutoIncrement = f.AutoIncrement;
                break;
            }
        }
        columns.push_back(std::move(c));
    }
    return columns;
}

namespace {
[[noreturn]] void Conversion() {
    throw ProgramError(3421, QStringLiteral("Data type conversion error."), kSource);
}
int64_t AsInteger(const dao::Value& v) {
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    bool ok = false;
    const double d = v.toString().trimmed().isEmpty() ? 0 : v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) Conversion();
    return int64_t(std::nearbyint(d));
}
}  // namespace

void BindAs(Query& q, int index, const dao::Value& value, const Column& column) {
    const dao::FieldType type = column.Type;
    if (!value.isValid() || value.isNull()) {
        q.BindNull(index);
        return;
    }
    using T = dao::FieldType;
    switch (type) {
        case T::Boolean: {
            bool b = false;
            if (value.typeId() == QMetaType::QString) {
                const QString t = value.toString().trimmed();
                if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                    b = true;
                else if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                    b = false;
                else
                    b = AsInteger(value) != 0;
            } else {
                b = value.toBool();
            }
            q.Bind(index, int64_t(b ? -1 : 0));
            return;
        }
        case T::Byte:
        case T::Integer:
        case T::Long:
            q.Bind(index, AsInteger(value));
            return;
        case T::Currency:
        case T::Single:
        case T::Double: {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (!ok) Conversion();
            sqlite3_bind_double(q.get(), index, d);
            return;
        }
        case T::Date: {
            const QDateTime d = value.toDateTime();
            if (!d.isValid()) Conversion();
            q.Bind(index, d.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            return;
        }
        case T::Text:
        case T::Memo: {
            const QString text = value.toString();
            if (column.Size > 0 && text.size() > column.Size)
                throw ProgramError(3163,
                                   QStringLiteral("The field is too small to accept the amount of data you "
                                                  "attempted to add."),
                                   kSource);
            q.Bind(index, text);
            return;
        }
    }
    Conversion();
}

}  // namespace UtilSql
