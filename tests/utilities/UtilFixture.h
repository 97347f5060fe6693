#pragma once
// Album database files for the engine's tests, in a clean program folder: the generated master as
// the destination, and source files built from the album database's description (whole, or with
// the fields and tables that older files lack left out), filled with albums whose pages hold
// pictures and captions. The content of an album can be read back in a form without IDs, so an
// album and its copy compare equal exactly when every row was copied.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "FixedClock.h"
#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/modCallStack.h"
#include "src/database/modCommonDB.h"
#include "src/db/AlbumSchema.h"
#include "src/db/TableModule.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modTYUtilities.h"

// A tool window that records the notes and counts the progress calls.
class RecordingWindow : public modTYUtilities::ToolWindow {
public:
    int Bumps = 0;
    QStringList Notes;  // "good:", "goodA:", "plainA:", "bad:", "badA:" and the text
    QString Text;       // the output box as the notes leave it
    void BumpIt() override { ++Bumps; }
    void GoodNote(const QString& t) override { Replace(QStringLiteral("good:"), t); }
    void GoodNoteA(const QString& t) override { Append(QStringLiteral("goodA:"), t); }
    void PlainNoteA(const QString& t) override { Append(QStringLiteral("plainA:"), t); }
    void BadNote(const QString& t) override { Replace(QStringLiteral("bad:"), t); }
    void BadNoteA(const QString& t) override { Append(QStringLiteral("badA:"), t); }
    bool Has(const QString& note) const { return Notes.contains(note); }

private:
    void Replace(const QString& kind, const QString& t) {
        Notes << kind + t;
        Text = t;
    }
    void Append(const QString& kind, const QString& t) {
        Notes << kind + t;
        Text = Text.trimmed().isEmpty() ? t : Text + QStringLiteral("\r\n") + t;
    }
};

struct Omit {
    std::set<QString> Tables;
    std::map<QString, std::set<QString>> Fields;
};

// The fields and the table a file made before the schema upgrade lacks.
inline Omit OlderFile() {
    Omit o;
    o.Tables = {QStringLiteral("tblImageFrame")};
    o.Fields[QStringLiteral("tblAlbum")] = {QStringLiteral("IsDeleted")};
    o.Fields[QStringLiteral("tblPage")] = {QStringLiteral("IsPortrait")};
    o.Fields[QStringLiteral("tblImageClip")] = {QStringLiteral("ShapeNumber")};
    o.Fields[QStringLiteral("tblCaptionExtra")] = {QStringLiteral("Alignment")};
    return o;
}

// Adds rows to an open database through the data layer, skipping fields the table lacks.
class Filler {
public:
    explicit Filler(dao::Database& db) : db_(db) {}
    int32_t Add(const QString& table, const std::vector<std::pair<QString, dao::Value>>& values) {
        if (!db_.TableExists(table)) return 0;  // a file made before that table
        auto& rs = Rs(table);
        rs.AddNew();
        const QStringList fields = db_.FieldNames(table);
        for (const auto& [field, value] : values)
            if (fields.contains(field)) rs.SetField(field, value);
        rs.Update();
        rs.SetBookmark(rs.LastModified());
        return rs.Field(QStringLiteral("ID")).toInt();
    }
    // An album of pages, each with picturesPerPage pictures and one caption. Every picture uses
    // the source image of the same place on the page in every album built with sharedImages, so
    // albums share their pictures; the others get pictures of their own.
    int32_t Album(const QString& name, int pages, int picturesPerPage,
                  const QString& imageTag = QStringLiteral("own")) {
        const int32_t album =
            Add(QStringLiteral("tblAlbum"), {{"Name", name},
                                             {"Notes", QStringLiteral("notes of ") + name},
                                             {"DefBgRed", 11},
                                             {"DefBgGreen", 22},
                                             {"DefBgBlue", 33},
                                             {"DefPageNumber", 2},
                                             {"IsDeleted", false},
                                             {"WhenCreated", QDateTime(QDate(2003, 2, 1), QTime(8, 0))}});
        for (int p = 1; p <= pages; ++p) {
            const int32_t page = Add(QStringLiteral("tblPage"), {{"AlbumID", album},
                                                                 {"Ordinal", p},
                                                                 {"BgRed", p},
                                                                 {"BgGreen", 2},
                                                                 {"BgBlue", 3},
                                                                 {"BgTransparent", p % 2 == 0},
                                                                 {"IsPortrait", p % 3 != 0}});
            int z = 0;
            for (int i = 0; i < picturesPerPage; ++i) {
                const int32_t el = Add(QStringLiteral("tblPageElement"),
                                       {{"PageID", page}, {"ZOrder", ++z}, {"ElType", i == 0 ? 101 : 1}});
                const int32_t image = Image(
                    QStringLiteral("/pics/") + imageTag,
                    QStringLiteral("p%1.jpg").arg(i + (imageTag == QLatin1String("own") ? p * 100 : 0)));
                const int32_t clip = Add(QStringLiteral("tblImageClip"), {{"PageElementID", el},
                                                                          {"SourceImageID", image},
                                                                          {"CropTop", i},
                                                                          {"RenderWidth", 1440.5 + i},
                                                                          {"FlipH", i % 2 == 1},
                                                                          {"ShapeNumber", i + 3}});
                Add(QStringLiteral("tblImageFrame"),
                    {{"ImageClipID", clip}, {"Red", 200}, {"Thickness", 1.5}});
            }
            const int32_t el =
                Add(QStringLiteral("tblPageElement"), {{"PageID", page}, {"ZOrder", ++z}, {"ElType", 2}});
            const int32_t cap =
                Add(QStringLiteral("tblCaption"), {{"PageElementID", el},
                                                   {"CaptionStyleID", 1},
                                                   {"Top", 100.0},
                                                   {"Text", QStringLiteral("It's page %1").arg(p)}});
            Add(QStringLiteral("tblCaptionExtra"), {{"CaptionID", cap},
                                                    {"FontName", QStringLiteral("Arial")},
                                                    {"FontSize", 12.0},
                                                    {"Alignment", 2}});
        }
        return album;
    }
    // The source image of that folder and file, added once.
    int32_t Image(const QString& path, const QString& file) {
        const QString key = path + QLatin1Char('|') + file;
        auto it = images_.find(key);
        if (it != images_.end()) return it->second;
        const int32_t id =
            Add(QStringLiteral("tblSourceImage"),
                {{"Name", file}, {"FileName", file}, {"Path", path}, {"Notes", QStringLiteral("n")}});
        images_[key] = id;
        return id;
    }
    void Close() {
        for (auto& [t, rs] : rs_) rs->Close();
        rs_.clear();
    }
    ~Filler() {
        try {
            Close();
        } catch (...) {
        }
    }

private:
    dao::Recordset& Rs(const QString& table) {
        auto it = rs_.find(table);
        if (it == rs_.end()) it = rs_.emplace(table, db_.OpenRecordset(table)).first;
        return *it->second;
    }
    dao::Database& db_;
    std::map<QString, std::unique_ptr<dao::Recordset>> rs_;
    std::map<QString, int32_t> images_;
};

// A disk that always has the same free space.
class FixedFreeSpace final : public modTYUtilities::FreeSpaceGauge {
public:
    explicit FixedFreeSpace(int64_t kb) : m_kb(kb) {}
    int64_t FreeKB(const QString&) override { return m_kb; }

private:
    int64_t m_kb;
};

class UtilTest : public ::testing::Test {
protected:
    ui::ScriptedMessages messages;
    FixedClock clock_{QDateTime(QDate(2004, 3, 15), QTime(10, 22, 5))};
    core::ScopedInstall<common::Clock> clockInstalled_{modTYUtilities::ClockSeat(), clock_};

    static QString Folder() { return ui::ProgramFolder(); }
    static QString GeneratedMaster() {
        return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
               QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
    }

    void SetUp() override {
        Reset();
        ClearFolder();
    }
    void TearDown() override {
        // An error report shown on the way explains a failure.
        if (HasFailure()) {
            QFile log(Folder() + QStringLiteral("/TYError.Log"));
            if (log.open(QIODevice::ReadOnly)) ADD_FAILURE() << "error log:\n" << log.readAll().toStdString();
        }
        Reset();
        ClearFolder();
    }

    static void Reset() {
        const bool fatal = Globals::FatalError;
        Globals::FatalError = true;  // the cursors close silently
        for (const auto& t : AlbumSchema::Tables()) db::Finit(db::CursorOf(t.Name), QString());
        Globals::FatalError = fatal;
        UtilDatabases::MainDatabase().reset();
        Globals::Reset();
        modCallStack::ResetCallStack();
        ui::SetProcessEndFunction(ui::ThrowingProcessEnd());
    }

    static void ClearFolder() {
        QDir dir(Folder());
        for (const QString& name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString path = dir.filePath(name);
            if (QFileInfo(path).isDir())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
    }

    // A copy of the generated master database: an empty, current album database.
    static QString CopyOfMaster(const QString& name) {
        const QString path = Folder() + QLatin1Char('/') + name;
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(GeneratedMaster(), path)) << GeneratedMaster().toStdString();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }

    // A new album database with the described tables, less what omit names.
    static std::unique_ptr<dao::Database> NewDatabase(const QString& name, const Omit& omit = {}) {
        const QString path = Folder() + QLatin1Char('/') + name;
        QFile::remove(path);
        auto database = dao::Database::Create(path, dao::DatabaseKey());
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
        }
        Filler(*database).Add(QStringLiteral("tblUniqueInfo"), {{"LastAlbumID", 1}});
        return database;
    }

    static std::unique_ptr<dao::Database> Open(const QString& path) {
        return dao::Database::Open(path, true, false, dao::DatabaseKey());
    }

    template <class F>
    static bool Ends(F&& f) {
        return EndCode(std::forward<F>(f)).has_value();
    }
    // Runs `f`; the exit status the process ended with, none when it did not end.
    template <class F>
    static std::optional<int> EndCode(F&& f) {
        try {
            f();
        } catch (const ui::ProcessEnded& e) {
            return e.ExitCode;
        }
        return std::nullopt;
    }

    // The rows of one query as text lines, "|" between the fields.
    static QStringList Rows(dao::Database& db, const QString& sql,
                            const std::vector<dao::Value>& params = {});

    // The album's content without IDs: its row, then each page in ordinal order with each element
    // in z-order and its content rows, link fields replaced by positions, source images by their
    // folder and file name.
    static QStringList AlbumContent(dao::Database& db, int32_t albumID);
    static int64_t Count(dao::Database& db, const QString& table);
};
