// Prepared statements and table columns of the data layer's public SQL.

#include "platform/dao/Statement.h"

#include "platform/dao/DaoInternal.h"

namespace dao {

namespace {
const char* const kSource = "DAO.Statement";
}

QByteArray Quote(const QString& identifier) { return detail::Quote(identifier); }

// Holds a share of the connection record, so the later checks of conn_->Db stay valid even after
// the Database object is gone.
Statement::Statement(Database& database, const QByteArray& sql) : conn_(database.impl()->C) {
    conn_->CheckOpen(kSource);
    // Only the first statement of the text is compiled; with no tail pointer, anything after its
    // semicolon is ignored.
    const int rc = sqlite3_prepare_v2(conn_->Db, sql.constData(), int(sql.size()), &s_, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws never reaches the destructor, so the handle is released here.
        sqlite3_finalize(s_);
        s_ = nullptr;
        detail::Fail(conn_->Db, rc, kSource);
    }
    if (s_ && !sqlite3_stmt_readonly(s_)) database.WillWrite();
}

Statement::~Statement() {
    // Closing the connection finalized every statement on it.
    if (conn_->Db) sqlite3_finalize(s_);
}

namespace {
void Bound(sqlite3_stmt* s, int rc) {
    if (rc != SQLITE_OK) detail::Fail(sqlite3_db_handle(s), rc, kSource);
}
}  // namespace

// Parameters count from 1, result columns from 0. An index out of range ends in Fail as engine
// error 25. Once stepped, a statement must be Reset before it is bound again, or the engine
// refuses with SQLITE_MISUSE.
Statement& Statement::Bind(int index, int64_t v) {
    conn_->CheckOpen(kSource);
    Bound(s_, sqlite3_bind_int64(s_, index, v));
    return *this;
}
Statement& Statement::BindDouble(int index, double v) {
    conn_->CheckOpen(kSource);
    Bound(s_, sqlite3_bind_double(s_, index, v));
    return *this;
}
Statement& Statement::Bind(int index, const QString& v) {
    conn_->CheckOpen(kSource);
    const QByteArray u = v.toUtf8();
    // SQLITE_TRANSIENT makes the engine copy the bytes, which die with u on return. A null QString
    // is stored as empty text; NULL needs BindNull.
    Bound(s_, sqlite3_bind_text(s_, index, u.constData(), int(u.size()), SQLITE_TRANSIENT));
    return *this;
}
Statement& Statement::BindBlob(int index, const QByteArray& v) {
    conn_->CheckOpen(kSource);
    Bound(s_, sqlite3_bind_blob(s_, index, v.constData(), int(v.size()), SQLITE_TRANSIENT));
    return *this;
}
Statement& Statement::BindNull(int index) {
    conn_->CheckOpen(kSource);
    Bound(s_, sqlite3_bind_null(s_, index));
    return *this;
}
Statement& Statement::BindColumn(int index, const Statement& from, int column) {
    conn_->CheckOpen(kSource);
    // The source must still stand on its row, since the value is read from there.
    Bound(s_, sqlite3_bind_value(s_, index, sqlite3_column_value(from.s_, column)));
    return *this;
}

bool Statement::Next() {
    conn_->CheckOpen(kSource);
    if (!s_) return false;  // an empty text prepares to no statement
    const int rc = sqlite3_step(s_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The reset keeps the step's error message on the connection, where Fail reads it before
    // throwing.
    sqlite3_reset(s_);
    detail::Fail(conn_->Db, rc, kSource);
}

void Statement::Run() {
    while (Next()) {
    }
    Reset();
}

void Statement::Reset() {
    if (!conn_->Db) return;
    sqlite3_reset(s_);
    // sqlite3_reset alone keeps the bound values; after this they are all NULL and must be bound
    // anew.
    sqlite3_clear_bindings(s_);
}

int Statement::Columns() const { return conn_->Db ? sqlite3_column_count(s_) : 0; }
QString Statement::ColumnName(int column) const {
    conn_->CheckOpen(kSource);
    const char* name = sqlite3_column_name(s_, column);
    return name ? QString::fromUtf8(name) : QString();
}
// Ask before Int or Text: Int gives 0 for NULL, and reading may convert the value and blur its
// type.
bool Statement::IsNull(int column) const {
    conn_->CheckOpen(kSource);
    return sqlite3_column_type(s_, column) == SQLITE_NULL;
}
int64_t Statement::Int(int column) const {
    conn_->CheckOpen(kSource);
    return sqlite3_column_int64(s_, column);
}
QString Statement::Text(int column) const {
    conn_->CheckOpen(kSource);
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s_, column));
    // The byte count is taken after sqlite3_column_text, so it measures the UTF-8 form.
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(s_, column)) : QString();
}

std::vector<FieldDef> TableColumns(Database& database, const QString& table) {
    if (!database.TableExists(table))
        detail::Throw(detail::Err::TableNotFound,
                      QStringLiteral("The database engine cannot find the input table or query "
                                     "'%1'.")
                          .arg(table),
                      kSource);
    std::vector<FieldDef> fields = database.Definition(table).Fields;
    // A text field of size 0 becomes 255, one of 50 stays 50. The change touches only this copy.
    for (FieldDef& f : fields) f.Size = f.Type == FieldType::Text ? (f.Size > 0 ? f.Size : 255) : 0;
    return fields;
}

}  // namespace dao
