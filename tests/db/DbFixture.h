#pragma once
// A fresh album database made from the generated master in a temporary folder, opened
// exclusively, with the error reporter's state reset around each test.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/db/AlbumSchema.h"
#include "src/db/TableModule.h"

class AlbumDbTest : public ::testing::Test {
protected:
    static QString MasterPath() {
        return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
               QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
    }
    static QString LogPath() { return ui::ProgramFolder() + QStringLiteral("/TYError.Log"); }

    void SetUp() override {
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.path() + QStringLiteral("/TYPhotoAlbum.mdb");
        ASSERT_TRUE(QFile::copy(MasterPath(), path_))
            << "master database missing at " << MasterPath().toStdString();
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        database = dao::Database::Open(path_, true, false, dao::DatabaseKey());
    }

    void TearDown() override {
        if (!database) return;
        Globals::FatalError = true;  // close every cursor silently, whatever a test left behind
        for (const QString& t : database->TableNames()) db::Finit(db::CursorOf(t), QString());
        database->Close();
        Globals::Reset();
        modCallStack::ResetCallStack();
    }

    // Runs a body that must report an error and end the program; returns the error log's text.
    QString ExpectReport(const std::function<void()>& body) {
        bool ended = false;
        try {
            body();
        } catch (const ui::ProcessEnded&) {
            ended = true;
        }
        EXPECT_TRUE(ended) << "the program did not end";
        QFile log(LogPath());
        if (!log.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(log.readAll());
    }

    // Clears what a report leaves behind (fatal-error flag, call stack, error log), so the next
    // report and the code after it start clean.
    void ClearReport() {
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
    }

    // The body must report the error and end the program, with the trace name `top` on top of
    // the call stack. An empty number, description or source is not checked.
    void ExpectReported(const std::function<void()>& body, std::optional<int32_t> number,
                        const QString& description, const QString& source, const QString& top) {
        ClearReport();
        const QString log = ExpectReport(body);
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = "))) << log.toStdString();
        const auto expectLine = [&](const QString& line) {
            EXPECT_TRUE(log.contains(line + QStringLiteral("\r\n"))) << log.toStdString();
        };
        if (number) expectLine(QStringLiteral("Err.Number = ") + QString::number(*number));
        if (!description.isEmpty()) expectLine(QStringLiteral("Err.Description = ") + description);
        if (!source.isEmpty()) expectLine(QStringLiteral("Err.Source = ") + source);
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()).toStdString(), top.toStdString());
        ClearReport();
    }

    // The not-found report of GoToID, DeleteByID and the lookups by a parent's ID: number -1,
    // "Record with ID = <id> not found.", the member as source and "<table>.<member>" on top.
    void ExpectNotFound(const std::function<void()>& body, int32_t id, const QString& table,
                        const QString& member) {
        const QString description = QStringLiteral("Record with ID = %1 not found.").arg(id);
        ExpectReported(body, -1, description, member, table + QStringLiteral(".") + member);
    }

    // A database of an older version, named `fileName` in the test's folder: the table as the
    // album database describes it but without its last field, which must be `newField`, holding
    // the rows (values by field name).
    using RowValues = std::vector<std::pair<QString, dao::Value>>;
    std::unique_ptr<dao::Database> OlderDatabase(const QString& fileName, const QString& table,
                                                 const QString& newField,
                                                 const std::vector<RowValues>& rows = {}) {
        dao::TableDef def = AlbumSchema::Table(table);
        EXPECT_EQ(def.Fields.back().Name, newField);
        def.Fields.pop_back();
        auto older = dao::Database::Create(dir_.path() + QStringLiteral("/") + fileName, dao::DatabaseKey());
        older->CreateTable(def);
        auto rs = older->OpenRecordset(table);
        for (const RowValues& row : rows) {
            rs->AddNew();
            for (const auto& [field, value] : row) rs->SetField(field, value);
            rs->Update();
        }
        rs->Close();
        return older;
    }

    // The table's last field is the appended one, of that type and default (a null default: none).
    static void ExpectAppendedField(const dao::Database& older, const QString& table, const QString& name,
                                    dao::FieldType type, const dao::Value& defaultValue) {
        const dao::TableDef def = older.Definition(table);
        ASSERT_FALSE(def.Fields.empty());
        const dao::FieldDef& last = def.Fields.back();
        EXPECT_EQ(last.Name, name);
        EXPECT_EQ(last.Type, type);
        if (defaultValue.isNull())
            EXPECT_TRUE(last.DefaultValue.isNull()) << last.DefaultValue.toString().toStdString();
        else
            EXPECT_EQ(last.DefaultValue, defaultValue);
    }

    std::unique_ptr<dao::Database> database;
    ui::ScriptedMessages messages;
    QString path_;

private:
    QTemporaryDir dir_;
};

// One field of a table module reached through its own Get and Put members: the member's name,
// the column it must reach, the Get as a QVariant, Puts of the type's zero and of a sample that
// only the right type keeps, and both values as the Get gives them back.
struct FieldCase {
    const char* member;
    const char* column;
    std::function<QVariant(bool&)> get;
    std::function<void()> putZero;
    std::function<void()> putSample;
    QVariant zero, sample;
};

// The i-th sample of a field type: True, a text, a date, an Integer beyond 8 bits, a Long beyond
// 16 bits, a Double with a fraction.
template <class T>
T FieldSample(int i) {
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("Text %1").arg(i);
    else if constexpr (std::is_same_v<T, QDateTime>)
        return QDateTime(QDate(2021, 3, 4 + i), QTime(5, 6, 7));
    else if constexpr (std::is_same_v<T, int16_t>)
        return T(1000 + i);
    else if constexpr (std::is_same_v<T, double>)
        return 1000.25 + i;
    else
        return T(70000 + i);
}

template <class Type>
FieldCase MakeFieldCase(const char* member, const char* column, Type (*get)(bool&),
                        void (*put)(db::Param<Type>), int i) {
    const Type sample = FieldSample<Type>(i);
    return {member,
            column,
            [get](bool& isNull) { return QVariant::fromValue(get(isNull)); },
            [put] { put(db::ZeroValue<Type>()); },
            [put, sample] { put(sample); },
            QVariant::fromValue(db::ZeroValue<Type>()),
            QVariant::fromValue(sample)};
}

// Stores Null in a field of the current row, as a row of an older version may hold it.
inline void SetNull(db::Cursor& c, const char* column) {
    c.rs().Edit();
    c.rs().SetField(QString::fromLatin1(column), QVariant());
    c.rs().Update();
}

// Puts the zero value through the field's Put and reads it back with the flag clear, then puts
// the sample and reads it back after `reload` has moved the cursor off the row and onto it again.
inline void ExpectZeroAndSampleRoundTrip(const FieldCase& f, const std::function<void()>& reload) {
    f.putZero();
    bool n = true;
    EXPECT_EQ(f.get(n), f.zero);
    EXPECT_FALSE(n);
    f.putSample();
    reload();
    n = true;
    EXPECT_EQ(f.get(n), f.sample);
    EXPECT_FALSE(n);
}

// X-macro entries that append each field's FieldCase to a std::vector<FieldCase> named `cases`,
// its sample numbered by its place: TBLPAGE_FIELDS(TY_TEST_FIELD_CASE). The renamed form takes
// X(Table, Member, Field, Type) for members named apart from their columns.
#define TY_TEST_RENAMED_FIELD_CASE(Table, Member, Field, Type) \
    cases.push_back(                                           \
        MakeFieldCase<Type>(#Member, #Field, Table##Get##Member, Table##Put##Member, int(cases.size())));
#define TY_TEST_FIELD_CASE(Table, Field, Type) TY_TEST_RENAMED_FIELD_CASE(Table, Field, Field, Type)
