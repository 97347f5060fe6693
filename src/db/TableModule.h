#pragma once
// The shared shape of the table modules. Each table module is a namespace named like its table
// (tblAlbum) holding one open cursor and members named table + verb + field
// (tblAlbum::tblAlbumGetName). The members are traced procedures; their bodies are the generic
// operations below. The macros write the repetitive members once, each under its own name and
// with its own trace name ("tblAlbum.tblAlbumGetName").

#include <QDateTime>
#include <QString>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/ListSink.h"
#include "src/core/Traced.h"

namespace db {

// The one cursor of a table module: opened by its Init, closed by its Finit or by the
// database close. Kept in a registry by table name, so tests and the database close reach it.
struct Cursor {
    QString Table;
    std::unique_ptr<dao::Recordset> Rs;
    int64_t SeekCount = 0;  // seeks made by the module's members; lets tests see a skipped seek

    // The open recordset; error 91 when the cursor is not open.
    dao::Recordset& rs();
    bool IsOpen() const { return Rs != nullptr; }
};

Cursor& CursorOf(const QString& table);

// The argument type of a Put: scalars by value, the rest by const reference.
template <class T>
using Param = std::conditional_t<std::is_scalar_v<T>, T, const T&>;

// The value a Get gives for a Null field: 0, False, "" or the date-time zero.
QDateTime DateZero();
template <class T>
T ZeroValue() {
    if constexpr (std::is_same_v<T, QDateTime>)
        return DateZero();
    else
        return T{};
}

// Converts a stored value to the member's type; a number that does not fit raises error 6.
template <class T>
T FromValue(const dao::Value& v) {
    if constexpr (std::is_same_v<T, bool>) {
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
            if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
        }
        return v.toDouble() != 0.0;
    } else if constexpr (std::is_integral_v<T>) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw ProgramError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch"));
        const double r = std::nearbyint(d);
        if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max()))
            throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"));
        return static_cast<T>(r);
    } else if constexpr (std::is_same_v<T, double>) {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok) throw ProgramError(ErrNo::TypeMismatch, QStringLiteral("Type mismatch"));
        return d;
    } else if constexpr (std::is_same_v<T, QString>) {
        return v.toString();
    } else if constexpr (std::is_same_v<T, QDateTime>) {
        return v.toDateTime();
    } else {
        static_assert(sizeof(T) == 0, "unsupported field type");
    }
}

template <class T>
dao::Value ToValue(Param<T> value) {
    if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
        return dao::Value(int(value));
    else
        return dao::Value::fromValue(value);
}

// Reads a field of the current row; isNull tells whether it was Null.
template <class T>
T Get(Cursor& c, const char* field, bool& isNull) {
    const dao::Value v = c.rs().Field(QString::fromLatin1(field));
    isNull = v.isNull();
    return isNull ? ZeroValue<T>() : FromValue<T>(v);
}

// Reads a field of the current row that must hold a value (a copied field, say): a Null
// fails as a Null in a typed variable does, with error 94.
template <class T>
T GetRequired(Cursor& c, const char* field) {
    bool isNull = false;
    const T value = Get<T>(c, field, isNull);
    if (isNull) throw ProgramError(ErrNo::InvalidUseOfNull, QStringLiteral("Invalid use of Null"));
    return value;
}

// Edit, assign, Update on the current row.
void PutValue(Cursor& c, const char* field, const dao::Value& value);
template <class T>
void Put(Cursor& c, const char* field, Param<T> value) {
    PutValue(c, field, ToValue<T>(value));
}

// One field of a write of several fields, with the value it is to hold.
using FieldValue = std::pair<const char*, dao::Value>;

// The field with its new value when the current row does not hold that value already (it holds
// another, or Null); nothing when it does. Compared as the row stores it: exactly.
template <class T>
std::optional<FieldValue> IfChanged(Cursor& c, const char* field, Param<T> value) {
    bool isNull = false;
    const T held = Get<T>(c, field, isNull);
    if (!isNull && held == value) return std::nullopt;
    return FieldValue{field, ToValue<T>(value)};
}

// Edit, assign every given field, Update on the current row: one statement, so one transaction
// however many fields change. Nothing happens (and nothing is written) for no fields.
void PutValues(Cursor& c, const std::vector<FieldValue>& values);

// The operations the members share (bodies only: the members trace them).
void Open(Cursor& c, dao::Database& database);
// Closes the cursor. Under the fatal-error flag it neither traces nor reports anything.
void Finit(Cursor& c, const QString& traceName);
// Makes the row with the ID current, seeking only when it is not current already.
void GoToID(Cursor& c, int32_t id, const char* member);
// Chooses the index and seeks "=" the keys; True when found.
bool Seek(Cursor& c, const char* index, const dao::Value& key1);
bool Seek(Cursor& c, const char* index, const dao::Value& key1, const dao::Value& key2);
void DeleteByID(Cursor& c, int32_t id, const char* member);
// AddNew, assign the values in order, Update, make the new row current; returns its ID.
int32_t Create(Cursor& c, std::initializer_list<std::pair<const char*, dao::Value>> values);
int32_t Create(Cursor& c, const std::vector<std::pair<QString, dao::Value>>& values);
// Reads the ID of the current row.
int32_t CurrentID(Cursor& c);
// Gives every row the value (the fill after a field was added). A table without rows is left alone.
void FillField(Cursor& c, const char* field, const dao::Value& value);
// Appends a field to the table's definition.
void AddField(dao::Database& database, const char* table, const char* field, dao::FieldType type,
              const dao::Value& defaultValue = {});
// Fills the list in the index's order with the name field and the row IDs as item data;
// qualifies, when given, chooses the rows. Ends on the first row where there are rows.
void FillList(Cursor& c, const char* index, ui::ListSink& list, const char* nameField,
              const std::function<bool(dao::Recordset&)>& qualifies = {});
// The error of GoToID and DeleteByID for a missing row.
ProgramError RecordNotFound(int32_t id, const char* member);

}  // namespace db

// --- Member-writing macros --------------------------------------------------------------------
// Used inside `namespace <Table> { ... }`: the header declares, the source defines.
// Each source file of a table module opens its cursor with TY_TABLE_MODULE(<Table>).

#define TY_TRACE(Table, Member) QStringLiteral(#Table "." #Member)

#define TY_TABLE_MODULE(Table)                                       \
    namespace {                                                      \
    db::Cursor& cur() {                                              \
        static db::Cursor& c = db::CursorOf(QStringLiteral(#Table)); \
        return c;                                                    \
    }                                                                \
    }

// Init, Finit, GoToID: every table module has them. DeleteByID where the table's rows are deleted.
#define TY_DECLARE_COMMON(Table)               \
    void Table##Init(dao::Database& database); \
    void Table##Finit();                       \
    void Table##GoToID(int32_t id);
#define TY_DECLARE_DELETEBYID(Table) void Table##DeleteByID(int32_t id);

#define TY_DEFINE_INIT(Table)                                                     \
    void Table##Init(dao::Database& database) {                                   \
        Traced(TY_TRACE(Table, Table##Init), [&] { db::Open(cur(), database); }); \
    }
#define TY_DEFINE_FINIT(Table) \
    void Table##Finit() { db::Finit(cur(), TY_TRACE(Table, Table##Finit)); }
#define TY_DEFINE_GOTOID(Table)                                                                  \
    void Table##GoToID(int32_t id) {                                                             \
        Traced(TY_TRACE(Table, Table##GoToID), [&] { db::GoToID(cur(), id, #Table "GoToID"); }); \
    }
#define TY_DEFINE_DELETEBYID(Table)                                                                          \
    void Table##DeleteByID(int32_t id) {                                                                     \
        Traced(TY_TRACE(Table, Table##DeleteByID), [&] { db::DeleteByID(cur(), id, #Table "DeleteByID"); }); \
    }
#define TY_DEFINE_COMMON(Table) \
    TY_DEFINE_INIT(Table)       \
    TY_DEFINE_FINIT(Table)      \
    TY_DEFINE_GOTOID(Table)

// Get and Put of one field: X(Table, Field, Type).
#define TY_DECLARE_GET(Table, Field, Type) Type Table##Get##Field(bool& isNull);
#define TY_DECLARE_PUT(Table, Field, Type) void Table##Put##Field(db::Param<Type> value);
#define TY_DECLARE_FIELD(Table, Field, Type) \
    TY_DECLARE_GET(Table, Field, Type)       \
    TY_DECLARE_PUT(Table, Field, Type)

#define TY_DEFINE_GET(Table, Field, Type)                                    \
    Type Table##Get##Field(bool& isNull) {                                   \
        return Traced(TY_TRACE(Table, Table##Get##Field),                    \
                      [&] { return db::Get<Type>(cur(), #Field, isNull); }); \
    }
#define TY_DEFINE_PUT(Table, Field, Type)                                                         \
    void Table##Put##Field(db::Param<Type> value) {                                               \
        Traced(TY_TRACE(Table, Table##Put##Field), [&] { db::Put<Type>(cur(), #Field, value); }); \
    }
#define TY_DEFINE_FIELD(Table, Field, Type) \
    TY_DEFINE_GET(Table, Field, Type)       \
    TY_DEFINE_PUT(Table, Field, Type)
