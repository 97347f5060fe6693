#pragma once
// A small keyed database in a temporary folder for the data-access tests: one table of every
// field type the program uses, with an auto-number, a text index, a two-field index and an
// appended-style field with a default.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "platform/dao/Dao.h"

namespace daotest {

inline const QByteArray kKey = "test-key-\xC3\xA9-7";

inline dao::FieldDef Field(const char* name, dao::FieldType type, int32_t size = 0,
                           const dao::Value& def = {}) {
    dao::FieldDef f;
    f.Name = QString::fromUtf8(name);
    f.Type = type;
    f.Size = size;
    f.DefaultValue = def;
    return f;
}

inline dao::IndexDef Index(const char* name, QStringList fields, bool primary = false, bool unique = false,
                           bool ignoreNulls = false) {
    dao::IndexDef i;
    i.Name = QString::fromUtf8(name);
    i.Fields = std::move(fields);
    i.Primary = primary;
    i.Unique = unique || primary;
    i.IgnoreNulls = ignoreNulls;
    return i;
}

// tblThing: ID, Name, Ordinal, Small, Flag, Amount, When, Notes, Def (default 7).
inline dao::TableDef ThingTable() {
    using dao::FieldType;
    dao::FieldDef id = Field("ID", FieldType::Long);
    id.AutoIncrement = true;
    return {QStringLiteral("tblThing"),
            {id, Field("Name", FieldType::Text, 50), Field("Ordinal", FieldType::Long),
             Field("Small", FieldType::Integer), Field("Flag", FieldType::Boolean),
             Field("Amount", FieldType::Double), Field("When", FieldType::Date),
             Field("Notes", FieldType::Memo), Field("Def", FieldType::Long, 0, dao::Value(7))},
            {Index("ByID", {QStringLiteral("ID")}, true), Index("ByName", {QStringLiteral("Name")}),
             Index("ByOrdinalName", {QStringLiteral("Ordinal"), QStringLiteral("Name")})}};
}

class DaoTest : public ::testing::Test {
protected:
    QTemporaryDir dir_;
    QString path_;

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("Album.mdb"));
    }

    QString PathIn(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }

    // A new keyed file holding tblThing, left open.
    std::unique_ptr<dao::Database> Make(const QString& path) {
        auto db = dao::Database::Create(path, kKey);
        db->CreateTable(ThingTable());
        return db;
    }
    std::unique_ptr<dao::Database> Make() { return Make(path_); }

    std::unique_ptr<dao::Database> Reopen(bool readOnly = false) {
        return dao::Database::Open(path_, true, readOnly, kKey);
    }

    // Adds a row with the given fields and returns its ID.
    static int AddRow(dao::Recordset& rs, std::initializer_list<std::pair<const char*, dao::Value>> values) {
        rs.AddNew();
        for (const auto& [name, value] : values) rs.SetField(QString::fromUtf8(name), value);
        rs.Update();
        const dao::Bookmark where = rs.LastModified();
        const dao::Value current =
            rs.HasCurrentRow() ? dao::Value(qlonglong(rs.GetBookmark())) : dao::Value();
        rs.SetBookmark(where);
        const int id = rs.Field(QStringLiteral("ID")).toInt();
        if (current.isValid()) rs.SetBookmark(current.toLongLong());
        return id;
    }
};

// The error number a call throws, or 0 when it throws none.
inline int32_t ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramError& e) {
        return e.Number;
    }
    return 0;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace daotest
