#pragma once
// Queries of the utilities engine on an open album database: prepared statements with bound
// values, table columns as the file describes them, and the stored form of a value for a field's
// type (Booleans -1 and 0, dates as local "yyyy-MM-dd HH:mm:ss" text, as the data layer stores
// them). Only names taken from the files' own table descriptions reach the SQL text, quoted.

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/dao/Dao.h"

namespace UtilSql {

// Throws the ProgramError that stands for an engine result code (3026 for a full disk).
[[noreturn]] void Fail(sqlite3* db, int rc);

// "name" with inner quotes doubled.
QByteArray Quote(const QString& identifier);

// One prepared statement; reset after each walk, finalized on destruction.
class Query {
public:
    Query(dao::Database& database, const QByteArray& sql);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& Bind(int index, int64_t v);
    Query& Bind(int index, const QString& v);
    Query& BindNull(int index);
    Query& BindValue(int index, sqlite3_value* v);
    // Steps once: true on a row. Throws on an error.
    bool Next();
    // Steps to the end of a statement that returns no rows.
    void Run();
    void Reset();

    int Columns() const;
    bool IsNull(int column) const;
    int64_t Int(int column) const;
    QString Text(int column) const;
    sqlite3_value* ValueAt(int column) const;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* s_ = nullptr;
};

// One column of a table as the file describes it.
struct Column {
    QString Name;
    dao::FieldType Type = dao::FieldType::Text;
    int32_t Size = 0;    // text size: a longer text is refused
    dao::Value Default;  // null: none
    bool AutoIncrement = false;
};

// The columns of the table in their order: the names from PRAGMA table_info, the logical types
// and defaults from the data layer's description. 3078 for a missing table.
std::vector<Column> TableColumns(dao::Database& database, const QString& table);

// Runs body as one transaction of the database (a savepoint inside an open one): committed when
// body returns, rolled back before its error goes on.
template <class Body>
auto Transaction(dao::Database& database, Body&& body) -> decltype(body()) {
    database.BeginTrans();
    try {
        if constexpr (std::is_void_v<decltype(body())>) {
            body();
            database.CommitTrans();
        } else {
            auto result = body();
            database.CommitTrans();
            return result;
        }
    } catch (...) {
        try {
            database.Rollback();
        } catch (...) {
        }
        throw;
    }
}

// Binds the value converted to the column's logical type (a Null binds Null); a text longer
// than a text field holds is refused (3163).
void BindAs(Query& q, int index, const dao::Value& value, const Column& column);

}  // namespace UtilSql
