#pragma once
// The fixture of the caption and caption format table tests: a fresh album database with the
// cursors of tblCaption, tblCaptionExtra, tblCaptionStyle and tblCaptionStyleFixed open, no
// program-wide unit, and helpers to check reports and to reach rows past the members.

#include "db/DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/CaptionFormat.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"

#include <QFileInfo>
#include <algorithm>

inline const char* const CaptionTables[] = {"tblCaption", "tblCaptionExtra", "tblCaptionStyle",
                                            "tblCaptionStyleFixed"};

class CaptionDbTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        CaptionFormat::SetUnitTwipsSource({});
        OpenCursors();
    }

    void TearDown() override {
        CaptionFormat::SetUnitTwipsSource({});
        AlbumDbTest::TearDown();
    }

    void OpenCursors() {
        tblCaption::tblCaptionInit(*database);
        tblCaptionExtra::tblCaptionExtraInit(*database);
        tblCaptionStyle::tblCaptionStyleInit(*database);
        tblCaptionStyleFixed::tblCaptionStyleFixedInit(*database);
    }

    void CloseCursors() {
        tblCaption::tblCaptionFinit();
        tblCaptionExtra::tblCaptionExtraFinit();
        tblCaptionStyle::tblCaptionStyleFinit();
        tblCaptionStyleFixed::tblCaptionStyleFixedFinit();
    }

    static void SetUnitTwips(double twips) {
        CaptionFormat::SetUnitTwipsSource([twips]() -> std::optional<double> { return twips; });
    }

    // Clears what a report leaves behind (flags, call stack, log) so the next case starts clean.
    void ClearReport() {
        Globals::Reset();
        modCallStack::ResetCallStack();
        QFile::remove(LogPath());
    }

    // The body must report the error and end the program, with the member's trace name on top.
    // An empty number, description or source is not checked.
    void ExpectReported(const std::function<void()>& body, std::optional<int32_t> number,
                        const QString& description, const QString& source, const QString& top) {
        ClearReport();
        const QString log = ExpectReport(body);
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Number = ")));
        const auto expectLine = [&](const QString& line) {
            EXPECT_TRUE(log.contains(line + QStringLiteral("\r\n"))) << log.toStdString();
        };
        if (number) expectLine(QStringLiteral("Err.Number = ") + QString::number(*number));
        if (!description.isEmpty()) expectLine(QStringLiteral("Err.Description = ") + description);
        if (!source.isEmpty()) expectLine(QStringLiteral("Err.Source = ") + source);
        EXPECT_EQ(modCallStack::At(modCallStack::Depth()).toStdString(), top.toStdString());
        ClearReport();
    }

    // The not-found report of GoToID, DeleteByID and the lookups by a parent's ID.
    void ExpectNotFound(const std::function<void()>& body, int32_t id, const QString& table,
                        const QString& member) {
        ExpectReported(body, -1,
                       QStringLiteral("Record with ID = ") + QString::number(id) + QStringLiteral(" not found."),
                       member, table + QStringLiteral(".") + member);
    }

    // The module's cursor, reached past its members to store what no member writes (Null,
    // values out of range) and to look at the current row.
    static db::Cursor& CursorOf(const char* table) { return db::CursorOf(QString::fromLatin1(table)); }
    static void StoreRaw(const char* table, const char* field, const dao::Value& value) {
        db::PutValue(CursorOf(table), field, value);
    }
    static dao::Value ReadRaw(const char* table, const char* field) {
        return CursorOf(table).rs().Field(QString::fromLatin1(field));
    }
    static bool HasCurrentRow(const char* table) { return CursorOf(table).rs().HasCurrentRow(); }
    static int32_t RowCount(const char* table) { return CursorOf(table).rs().RecordCount(); }

    // Replaces the test database by one made before the caption formats had Alignment: the four
    // caption tables as the schema describes them, without that field. Cursors are open after it.
    void UseDatabaseWithoutAlignment() {
        CloseCursors();
        database->Close();
        const QString path = QFileInfo(path_).path() + QStringLiteral("/BeforeAlignment.mdb");
        database = dao::Database::Create(path, dao::DatabaseKey());
        for (const char* name : CaptionTables) {
            dao::TableDef def = AlbumSchema::Table(QString::fromLatin1(name));
            def.Fields.erase(std::remove_if(def.Fields.begin(), def.Fields.end(),
                                            [](const dao::FieldDef& f) { return f.Name == QLatin1String("Alignment"); }),
                             def.Fields.end());
            database->CreateTable(def);
        }
        OpenCursors();
    }
};
