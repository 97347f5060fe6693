/*
 * Gives database start-up tests a known starting point and the tools to build, inspect and compare
 * the files a start leaves behind. SetUp and TearDown both close what is open, reset the program's
 * global state and then empty the folder, so a test does not depend on how the one before it
 * ended. Nearly all of that state is global, which is why the helpers are static and can also be
 * called in the middle of a test. A derived fixture runs the base SetUp before its own preparation
 * and the base TearDown after releasing its own windows and objects. BuildDatabase and AlbumName
 * work on closed files by path, apart from the database the program itself has open.
 */
#pragma once
// A clean program folder for each test of the database start-up: no database files, no backups,
// no log; the generated master in MasterDB; flags, call stack, hooks and command line as at
// program entry; scripted message boxes and a process end that throws. Fixture databases are
// built from the album database's description, whole or with fields and tables left out.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/database/modCommonDB.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"
#include "src/database/modRedirect.h"
#include "src/db/AlbumSchema.h"
#include "src/db/TableModule.h"
#include "tests/support/ShutDownDoubles.h"

class StartupDbTest : public ::testing::Test {
public:
    // What a fixture database leaves out: whole tables, and fields of tables.
    struct Omit {
        // A table named here also loses its rows, because the row helper in BuildDatabase skips
        // tables that were not created.
        std::set<QString> Tables;
        // Keyed by table name. An entry for a table that is also in Tables has no effect, since
        // that table is skipped before its fields are looked at.
        std::map<QString, std::set<QString>> Fields;
    };

protected:
    // As a member it exists before SetUp runs and outlives TearDown.
    ui::ScriptedMessages messages;

    static QString Folder() { return ui::ProgramFolder(); }
    static QString MainPath() { return modMain::MainDatabasePath(); }
    static QString LatestPath() { return modMain::LatestBackupPath(); }
    static QString PreviousPath() { return modMain::PreviousBackupPath(); }
    static QString MasterPath() { return modMain::MasterDatabasePath(); }
    static QString LogPath() { return Folder() + QStringLiteral("/TYError.Log"); }
    static QString GeneratedMaster() {
        // With the variable unset the path begins at /TYPhotoAlbum, and the copy in SetUp then
        // normally fails and prints it.
        return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
               QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
    }

    void SetUp() override {
        // Closing comes before clearing because the files to be deleted may still be open.
        CloseEverything();
        ResetState();
        ClearFolder();
        // A fatal failure here or below leaves SetUp at once; GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/MasterDB")));
        // QFile::copy does not overwrite, so this relies on ClearFolder having removed an earlier
        // master.
        ASSERT_TRUE(QFile::copy(GeneratedMaster(), MasterPath())) << GeneratedMaster().toStdString();
        // The copy takes over the permissions of its source, so a read-only generated master would
        // otherwise give a copy that tests cannot change.
        QFile::setPermissions(MasterPath(), QFile::ReadOwner | QFile::WriteOwner);
        modCommon::SetProgramIdentity(QStringLiteral("TYPhotoAlbum"));
        // Has to follow ResetState, which withdraws the shut-down steps.
        modCommonDB::RegisterShutDownSteps();
    }

    void TearDown() override {
        CloseEverything();
        ResetState();
        ClearFolder();
    }

    // Stands in for a fresh process within one test: files and an open database are left alone,
    // but registrations are withdrawn. A test that starts the program a second time must register
    // its services again afterwards, as StartWrites does.
    static void ResetState() {
        Globals::Reset();
        modCallStack::ResetCallStack();
        doubles::WithdrawReportSources();
        doubles::WithdrawShutDownSteps();
        modError::ResetRedirectPageCount();
        modError::SetCommandLineArguments({});
        // Turns a process end into the exception that Ends catches, so the test program itself
        // keeps running.
        ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
    }

    // Closes the cursors and the open database whatever state a test left them in.
    static void CloseEverything() {
        const bool fatal = Globals::FatalError;
        Globals::FatalError = true;  // the cursors close silently
        // Cursors go before the database they read from. Walking the schema's table list covers
        // each described table without a second list to maintain.
        for (const auto& t : AlbumSchema::Tables()) db::Finit(db::CursorOf(t.Name), QString());
        if (modCommonDB::HasOpenDatabase()) {
            try {
                // A failure to close is swallowed so that the flag is still restored and the
                // caller goes on to reset and clear.
                modCommonDB::CloseAlbumDatabase();
            } catch (...) {
            }
        }
        Globals::FatalError = fatal;
    }

    static void ClearFolder() {
        const QDir dir(Folder());
        // The list is complete before the first deletion, so removing entries does not disturb the
        // loop.
        for (const QString& name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString path = dir.filePath(name);
            // isDir follows links, so a test that links a folder in here must remove the link
            // before this runs, as StartWrites does in its SetUp and TearDown.
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    // Runs f, which must end the process; returns whether it did.
    template <class F>
    static bool Ends(F&& f) {
        try {
            f();
        } catch (const ui::ProcessEnded&) {
            // Only ProcessEnded counts as an end; another exception passes through to the test.
            return true;
        }
        return false;
    }

    static QByteArray Bytes(const QString& path) {
        QFile f(path);
        // The marker keeps a file that cannot be opened distinct from an empty one, which gives an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void WriteBytes(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        // A failure returns from this helper only; the calling test carries on with the failure
        // recorded.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QString ReadLog() {
        QFile f(LogPath());
        // A missing log reads the same as an empty one. The file is opened without text
        // translation, so the \r\n pairs that LogEntries splits on survive.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The texts of the log's entries, without their date stamps.
    static QStringList LogEntries() {
        // For example, "d1\r\nA\r\n\r\nd2\r\nB\r\n" splits into "d1\r\nA" and "d2\r\nB\r\n";
        // dropping each first line and the last line end gives "A" and "B".
        QStringList entries;
        const QStringList parts = ReadLog().split(QStringLiteral("\r\n\r\n"), Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            const qsizetype lineEnd = part.indexOf(QStringLiteral("\r\n"));
            // A part of a single line has no text after a stamp and is left out.
            if (lineEnd < 0) continue;
            QString text = part.mid(lineEnd + 2);
            if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
            entries << text;
        }
        return entries;
    }
    // The files kept aside beside the main file.
    static QStringList KeptAside() {
        return QDir(Folder()).entryList({QStringLiteral("TYPhotoAlbum.mdb.*.bad*")}, QDir::Files, QDir::Name);
    }

    // Builds a keyed database at path from the description, less what `omit` names, holding:
    // the settings row, two albums (the first named albumName), two pages of album 1, a picture
    // clip on each page with its frame, a caption style, the global default format and a caption
    // with its per-caption format; with elements only when withElements.
    static void BuildDatabase(const QString& path, const QString& albumName, bool withElements,
                              const Omit& omit = {}, const QByteArray& key = dao::DatabaseKey()) {
        QFile::remove(path);
        auto database = dao::Database::Create(path, key);
        // Holds the tables as actually created, after trimming, so the row helper can tell what
        // exists.
        std::map<QString, dao::TableDef> defs;
        // Taken by value, so that trimming the fields does not alter the shared description.
        for (dao::TableDef def : AlbumSchema::Tables()) {
            if (omit.Tables.count(def.Name)) continue;
            const auto it = omit.Fields.find(def.Name);
            if (it != omit.Fields.end()) {
                std::vector<dao::FieldDef> kept;
                for (const auto& f : def.Fields)
                    if (!it->second.count(f.Name)) kept.push_back(f);
                def.Fields = kept;
            }
            database->CreateTable(def);
            defs[def.Name] = def;
        }
        const auto add = [&](const QString& table,
                             const std::vector<std::pair<QString, dao::Value>>& values) {
            // Lets the row list below stay the same for every Omit. With DefPageNumber left out of
            // tblAlbum, the album rows are still added with Name and IsDeleted. A misspelt table
            // or field name is skipped just as silently.
            if (!defs.count(table)) return;
            auto rs = database->OpenRecordset(table);
            rs->AddNew();
            for (const auto& [field, value] : values) {
                bool present = false;
                for (const auto& f : defs[table].Fields) present = present || f.Name == field;
                if (present) rs->SetField(field, value);
            }
            rs->Update();
            rs->Close();
        };
        add(QStringLiteral("tblUniqueInfo"), {{"BgTransparent", true},
                                              {"BgRed", 10},
                                              {"BgGreen", 20},
                                              {"BgBlue", 30},
                                              {"LastAlbumID", 1},
                                              {"UnitID", 1},
                                              {"PrnTile", true},
                                              {"AutoTab", true},
                                              {"ConfMultiDel", false},
                                              {"BlueLine", false},
                                              {"ShowNames", true},
                                              {"WindowBig", true},
                                              {"SelectAnim", true},
                                              {"SelectRed", 1},
                                              {"SelectGreen", 2},
                                              {"SelectBlue", 3},
                                              {"NudgeTwips", 36.0},
                                              {"PrinterName", QStringLiteral("Desk")},
                                              {"DefPortrait", false},
                                              {"SavePrnSettings", false},
                                              {"MRUShape01", 5},
                                              {"GoToNewPage", false},
                                              {"VirtualPrintRender", true},
                                              {"VirtualPrintDPI", 300}});
        add(QStringLiteral("tblUnit"),
            {{"Name", QStringLiteral("Inches")}, {"Abbreviation", QStringLiteral("in")}});
        // Rows set no ID of their own; the links below count on IDs running from 1 in the order of
        // insertion, so reordering these calls changes what belongs to what.
        add(QStringLiteral("tblAlbum"), {{"Name", albumName}, {"DefPageNumber", 1}, {"IsDeleted", true}});
        add(QStringLiteral("tblAlbum"), {{"Name", albumName + QStringLiteral(" 2")}, {"IsDeleted", true}});
        add(QStringLiteral("tblPage"), {{"AlbumID", 1}, {"Ordinal", 1}, {"IsPortrait", false}});
        add(QStringLiteral("tblPage"), {{"AlbumID", 1}, {"Ordinal", 2}, {"IsPortrait", false}});
        add(QStringLiteral("tblCaptionStyle"), {{"Name", QStringLiteral("Default")}, {"Alignment", 2}});
        add(QStringLiteral("tblCaptionStyleFixed"),
            {{"Name", QStringLiteral("Global Default Format")}, {"Alignment", 2}});
        if (withElements) {
            // Each pass adds one element, one clip and one frame, so all three share the page's
            // number: page 2 holds element 2, clip 2 and frame 2.
            for (int page = 1; page <= 2; ++page) {
                add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", 1}, {"ElType", 1}});
                add(QStringLiteral("tblImageClip"),
                    {{"PageElementID", page}, {"SourceImageID", 1}, {"ShapeNumber", 7}});
                add(QStringLiteral("tblImageFrame"), {{"ImageClipID", page}, {"Red", 1}, {"Thickness", 2.0}});
            }
            // This is the third element added, after the two picture clips, hence PageElementID 3
            // for the caption. ZOrder 2 places it after the clip on page 1.
            add(QStringLiteral("tblPageElement"), {{"PageID", 1}, {"ZOrder", 2}, {"ElType", 2}});
            add(QStringLiteral("tblCaption"), {{"PageElementID", 3}, {"CaptionStyleID", 1}});
            add(QStringLiteral("tblCaptionExtra"), {{"CaptionID", 1}, {"Alignment", 2}});
        }
        database->Close();
    }

    // The name of album 1 of a closed database file; "<unreadable>" when it does not open.
    static QString AlbumName(const QString& path) {
        try {
            auto database = dao::Database::Open(path, true, true, dao::DatabaseKey());
            auto rs = database->OpenRecordset(QStringLiteral("tblAlbum"));
            // Seek searches the current index, so the index has to be chosen first.
            rs->SetIndex(QStringLiteral("ByID"));
            rs->Seek(1);
            const QString name =
                rs->NoMatch() ? QStringLiteral("<no album 1>") : rs->Field(QStringLiteral("Name")).toString();
            rs->Close();
            database->Close();
            return name;
        } catch (...) {
            // Reached by a failure at any step above, not just by a failed opening. The two
            // markers let a test compare one string and still tell a missing album from a file
            // that cannot be read.
            return QStringLiteral("<unreadable>");
        }
    }
};
