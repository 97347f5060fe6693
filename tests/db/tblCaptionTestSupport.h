#pragma once
// The fixture of the caption and caption format table tests: a fresh album database with the
// cursors of tblCaption, tblCaptionExtra, tblCaptionStyle and tblCaptionStyleFixed open, no
// program-wide unit, and helpers to reach rows past the members (the report checks are the
// album database fixture's).

#include <QFileInfo>
#include <algorithm>

#include "FixedUnit.h"
#include "db/DbFixture.h"
#include "src/db/AlbumSchema.h"
#include "src/db/CaptionFormat.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"

inline const char* const CaptionTables[] = {"tblCaption", "tblCaptionExtra", "tblCaptionStyle",
                                            "tblCaptionStyleFixed"};

class CaptionDbTest : public AlbumDbTest {
protected:
    void SetUp() override {
        AlbumDbTest::SetUp();
        if (HasFatalFailure()) return;  // no database to open cursors on
        OpenCursors();
    }

    void TearDown() override { AlbumDbTest::TearDown(); }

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

    // The program-wide unit while the test runs: none until a test gives one, which also takes
    // the place of a unit object the test loaded.
    FixedUnit unit;
    void SetUnitTwips(std::optional<double> twips) {
        unit.Set(twips);
        CaptionFormat::UnitTwipsSeat().Install(&unit);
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
            def.Fields.erase(
                std::remove_if(def.Fields.begin(), def.Fields.end(),
                               [](const dao::FieldDef& f) { return f.Name == QLatin1String("Alignment"); }),
                def.Fields.end());
            database->CreateTable(def);
        }
        OpenCursors();
    }
};
