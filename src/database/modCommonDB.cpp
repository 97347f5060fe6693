// The exclusive open of the album database, the schema upgrade with the table cursors, and the
// close at shut-down.

#include "src/database/modCommonDB.h"

#include <memory>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProgramFolder.h"
#include "src/core/Globals.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"
#include "src/database/modCommonStartup.h"
#include "src/database/modMainDatabase.h"
#include "src/database/modRedirect.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/tblUniqueInfo.h"

namespace modCommonDB {

namespace {

// The one owner of the open database. OpenAlbumDatabase fills it and CloseAlbumDatabase empties
// it; other modules get only a reference through OpenDatabase. As a static inside the function it
// is created at its first use.
std::unique_ptr<dao::Database>& TheDatabase() {
    static std::unique_ptr<dao::Database> database;
    return database;
}

// Stands in the seat until another observer is installed, so Reached can call the observer without
// testing for one.
class NoUpgradeObserver final : public UpgradeObserver {
public:
    void StepReached(const QString&) override {}
};

// Asks the seat anew at each step, so an observer counts from the moment it is installed.
void Reached(const QString& step) { UpgradeObserverSeat()->StepReached(step); }

const QString kSettings = QStringLiteral("tblUniqueInfo");

}  // namespace

OpenResult OpenAlbumDatabase() {
    OpenResult result;
    // Set before the attempt, so a failed open doesn't leave the version text of an earlier
    // database standing.
    Globals::DatabaseVersion = QStringLiteral("Not Found");
    try {
        // Inside the try block, so an error while working out the path also ends up in the result.
        QString path = modError::RedirectMDB();
        if (!path.isEmpty())
            Globals::DatabaseRedirectNote = QStringLiteral("MDB Redirect Done: ") + path;
        else
            path = ui::ProgramFolder() + QLatin1Char('/') + QLatin1String(ui::kMainDatabaseName);

        // A reference to the owner itself, so the reset and the assignment below change what
        // OpenDatabase hands out.
        auto& database = TheDatabase();
        // A database still held from an earlier call is closed and released first; references to
        // it taken from OpenDatabase end here.
        if (database) {
            database->Close();
            database.reset();
        }
        // Installs the notice for journals kept aside, so it has to come before the open during
        // which one may be found.
        modCommon::LogForeignJournals();
        // The flags ask for an exclusive, writable open; the probe in modCommonStartup passes true
        // for the second one to read only. When the open throws, nothing is assigned and the owner
        // stays empty.
        database = dao::Database::Open(path, true, false, dao::DatabaseKey());
        // Recorded only after the open succeeded, so a failed attempt doesn't put its own path
        // here.
        Globals::OpenDatabasePath = path;
        Globals::DatabaseVersion = database->Version();
        result.Success = true;
    } catch (const ui::ProcessEnded&) {
        // Caught ahead of the other handlers and passed on, so the end of the program isn't
        // reported as a failed open. It is the one exception here that is deliberately let
        // through.
        throw;
    } catch (const ProgramError& e) {
        result.Success = false;
        result.ErrNumber = e.Number;
        result.ErrDescription = e.Description;
        result.ErrSource = e.Source;
        // Both display names are empty until modCommon::SetProgramIdentity has run, so that call
        // must come first for the sentence to name the programs.
        if (e.Number == ErrNo::FileInUse)
            result.Explanation = QStringLiteral("Check that ") + modCommon::OtherProgramDisplayName() +
                                 QStringLiteral(" is not also open. It may be conficting with ") +
                                 modCommon::ProgramDisplayName() + QStringLiteral(". ") +
                                 QStringLiteral("\r\n") + e.Description;
    } catch (const std::exception& e) {
        result.Success = false;
        // -1 marks a failure that carries no program error number; the source stays empty.
        result.ErrNumber = -1;
        result.ErrDescription = QString::fromLocal8Bit(e.what());
    }
    return result;
}

dao::Database& OpenDatabase() {
    auto& database = TheDatabase();
    // An object that exists but is no longer open counts as no database. The returned reference
    // lasts only until the next OpenAlbumDatabase or CloseAlbumDatabase, so callers should not
    // store it.
    if (!database || !database->IsOpen()) RaiseObjectNotSet();
    return *database;
}

bool HasOpenDatabase() {
    const auto& database = TheDatabase();
    // The same test as in OpenDatabase, for callers that want an answer instead of an error.
    return database && database->IsOpen();
}

void InitDatabase() {
    Traced(QStringLiteral("modCommonDB.InitDatabase"), [&] { InitDatabaseDB(OpenDatabase()); });
}

bool CheckForTableInDb(const QString& tableName, dao::Database& database) {
    return Traced(QStringLiteral("modCommonDB.CheckForTableInDb"), [&] {
        const QStringList names = database.TableNames();
        // The comparison is case-sensitive: "tblpage" does not find "tblPage".
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i) == tableName) return true;
        return false;
    });
}

bool FieldExistsInTable(dao::Database& database, const QString& tableName, const QString& fieldName) {
    return Traced(QStringLiteral("modCommonDB.FieldExistsInTable"), [&] {
        // Read from the database at each call, so a field added earlier in the same upgrade is
        // seen.
        const QStringList names = database.FieldNames(tableName);
        for (int i = 0; i < names.size(); ++i)
            if (names.at(i) == fieldName) return true;
        return false;
    });
}

// Works in three stages inside the transaction: probe and add what is lacking, open the table
// cursors, then fill the fields that were just added. On a database that lacks nothing, only the
// cursors are opened.
void InitDatabaseDB(dao::Database& database) {
    Traced(QStringLiteral("modCommonDB.InitDatabaseDB"), [&] {
        // One transaction around the whole upgrade: a run broken off part-way (a failure, a
        // crash, the power) leaves the database as it was, so the next open finds the same gaps
        // and runs the upgrade again from the start.
        dao::Transaction transaction(database);
        const auto missingSetting = [&](const char* field) {
            return !FieldExistsInTable(database, kSettings, QString::fromLatin1(field));
        };
        const auto missingField = [&](const char* table, const char* field) {
            return !FieldExistsInTable(database, QString::fromLatin1(table), QString::fromLatin1(field));
        };
        // Runs the addition when the probe found nothing; tells whether it ran.
        const auto addWhen = [&](bool missing, const char* step, const std::function<void()>& addition) {
            // The probe was already evaluated as an argument, before the addition ran. Observers
            // hear only of additions that took place, so an up-to-date database reports just
            // "commit".
            if (missing) {
                addition();
                Reached(QString::fromLatin1(step));
            }
            return missing;
        };
        using namespace tblUniqueInfo;

        // The table is created before the cursors are opened further down. The answer is dropped
        // because no first values follow for it.
        addWhen(!CheckForTableInDb(QStringLiteral("tblImageFrame"), database), "tblImageFrame",
                [&] { tblImageFrame::tblImageFrameCreateTable(database); });
        // The answer is kept because a second probe after the addition would find the field and
        // could no longer tell that it is new and still needs its first value.
        const bool addPrnTile =
            addWhen(missingSetting("PrnTile"), "PrnTile", [&] { AddFieldPrnTile(database); });
        const bool addAutoTab =
            addWhen(missingSetting("AutoTab"), "AutoTab", [&] { AddFieldAutoTab(database); });
        const bool addConfMultiDel =
            addWhen(missingSetting("ConfMultiDel"), "ConfMultiDel", [&] { AddFieldConfMultiDel(database); });
        const bool addBlueLine =
            addWhen(missingSetting("BlueLine"), "BlueLine", [&] { AddFieldBlueLine(database); });
        const bool addShowNames =
            addWhen(missingSetting("ShowNames"), "ShowNames", [&] { AddFieldShowNames(database); });
        const bool addWindowBig =
            addWhen(missingSetting("WindowBig"), "WindowBig", [&] { AddFieldWindowBig(database); });
        // SelectAnim stands for the whole group that AddFieldsForSelect adds. The flag is used
        // twice below: for the first values and for SettingsUpgraded.
        const bool addSelect =
            addWhen(missingSetting("SelectAnim"), "SelectAnim", [&] { AddFieldsForSelect(database); });
        addWhen(missingSetting("NudgeTwips"), "NudgeTwips", [&] { AddFieldNudgeTwips(database); });
        const bool addPrinterName =
            addWhen(missingSetting("PrinterName"), "PrinterName", [&] { AddFieldPrinterName(database); });
        const bool addDefPortrait =
            addWhen(missingSetting("DefPortrait"), "DefPortrait", [&] { AddFieldDefPortrait(database); });
        const bool addIsPortrait = addWhen(missingField("tblPage", "IsPortrait"), "IsPortrait",
                                           [&] { tblPage::tblPageAddFieldIsPortrait(database); });
        const bool addIsDeleted = addWhen(missingField("tblAlbum", "IsDeleted"), "IsDeleted",
                                          [&] { tblAlbum::tblAlbumAddFieldIsDeleted(database); });
        const bool addSavePrnSettings = addWhen(missingSetting("SavePrnSettings"), "SavePrnSettings",
                                                [&] { AddFieldSavePrnSettings(database); });
        const bool addShapeNumber = addWhen(missingField("tblImageClip", "ShapeNumber"), "ShapeNumber",
                                            [&] { tblImageClip::AddFieldShapeNumber(database); });
        // Only the per-caption format table is probed; the field goes into all three caption
        // format tables.
        addWhen(missingField("tblCaptionExtra", "Alignment"), "Alignment", [&] {
            // Probing one table is enough because all three additions share the transaction:
            // either all of them are committed or none is. An addition moved outside it would
            // break that.
            tblCaptionExtra::CaptionExtraAddFieldAlignment(database);
            tblCaptionStyle::CaptionStyleAddFieldAlignment(database);
            tblCaptionStyleFixed::CaptionStyleFixedAddFieldAlignment(database);
        });
        addWhen(missingSetting("MRUShape01"), "MRUShape01", [&] { AddFieldMRUShapes(database); });
        addWhen(missingSetting("GoToNewPage"), "GoToNewPage", [&] { AddFieldGoToNewPage(database); });
        // One probe covers two fields, so both additions have to stay in this step.
        addWhen(missingSetting("VirtualPrintRender"), "VirtualPrintRender", [&] {
            AddFieldVirtualPrintRender(database);
            AddFieldVirtualPrintDPI(database);
        });

        // Comes after every addition, so the cursors open on the complete set of fields, and
        // before the first values, whose functions take no database argument and rely on the
        // tables being open.
        AlbumTables::InitAll(database);

        // From here on, first values go only to fields added in this run; a field that was already
        // there keeps what the user stored in it.
        if (addPrnTile) tblUniqueInfo::tblUniqueInfoPrnTileInit();
        if (addAutoTab) tblUniqueInfo::tblUniqueInfoAutoTabInit();
        if (addConfMultiDel) tblUniqueInfo::tblUniqueInfoConfMultiDelInit();
        if (addBlueLine) tblUniqueInfo::tblUniqueInfoBlueLineInit();
        if (addShowNames) tblUniqueInfo::tblUniqueInfoShowNamesInit();
        if (addWindowBig) tblUniqueInfo::tblUniqueInfoWindowBigInit();
        if (addPrinterName) tblUniqueInfo::tblUniqueInfoPrinterInit();
        if (addDefPortrait) tblUniqueInfo::tblUniqueInfoDefPortraitInit();
        if (addSelect) tblUniqueInfo::tblUniqueInfoSelectFieldsInit();
        if (addIsPortrait) tblPage::tblPageIsPortraitInit();
        if (addIsDeleted) tblAlbum::tblAlbumIsDeletedInit();
        if (addSavePrnSettings) tblUniqueInfo::tblUniqueInfoSavePrnSettingsInit();
        if (addShapeNumber) tblImageClip::tblImageClipShapeNumberInit();

        // Told while the transaction is still open, so a process stopped at this point leaves the
        // database as it was before the upgrade.
        Reached(QStringLiteral("commit"));
        transaction.Commit(true);
        // Both flags are set only after the commit, so a failed upgrade doesn't announce itself as
        // done.
        Globals::SettingsUpgraded = addSelect;
        Globals::DatabaseOpen = true;
    });
}

// The cursors go first because they work on the database closed after them. An error from one of
// them leaves at once, with the database still held and the flag still set.
void CloseAlbumDatabase() {
    tblAlbum::tblAlbumFinit();
    tblCaption::tblCaptionFinit();
    tblCaptionExtra::tblCaptionExtraFinit();
    tblCaptionStyle::tblCaptionStyleFinit();
    tblCaptionStyleFixed::tblCaptionStyleFixedFinit();
    tblImageClip::tblImageClipFinit();
    tblPage::tblPageFinit();
    tblPageElement::tblPageElementFinit();
    tblSourceImage::tblSourceImageFinit();
    tblUnit::tblUnitFinit();
    tblUniqueInfo::tblUniqueInfoFinit();
    auto& database = TheDatabase();
    if (database) {
        // Taken now because the failure branch releases the database before it builds its message.
        const QString path = database->Path();
        try {
            database->Close();
        } catch (const ProgramError& e) {
            // The file is closed all the same; what its close could not finish (the log's
            // checkpoint) stays beside it for the next start, which settles it or restores the
            // latest backup. The user hears of it before the program ends, and no backup is made.
            database.reset();
            // Cleared here as well, since both ways out of this handler throw and never reach the
            // last line of the function.
            Globals::DatabaseOpen = false;
            const QString text = QStringLiteral("Your album database '") + path +
                                 QStringLiteral("' could not be closed properly:\r\n") + e.Description;
            // After an error report the report has told the user why the program ends: the
            // close's own failure (on the same disk, most likely) is one line of the log.
            if (Globals::FatalError) {
                modError::LogAfterReport(text);
                throw;
            }
            ui::MsgBox(text + QStringLiteral("\r\n\r\nThe program checks it at its next start. No backup was "
                                             "made at this exit."),
                       ui::vbOKOnly | ui::vbExclamation | ui::vbSystemModal,
                       QStringLiteral("Tessaly Warning"));
            modError::WriteErrorLog(text);
            // Passed on so that the shut-down learns the close failed, although the user has
            // already been told.
            throw;
        }
        // With the owner empty, a second call skips this block and doesn't close the same database
        // twice.
        database.reset();
    }
    Globals::DatabaseOpen = false;
}

// The close and the backup rotation go into separate slots of the shut-down. Nothing runs here;
// the functions are only put in place for later.
void RegisterShutDownSteps() {
    modMain::InstallStep<CloseAlbumDatabase>(modMain::CloseAlbumDatabaseStep());
    modMain::InstallStep<modMain::RotateBackups>(modMain::BackupDatabaseStep());
}

core::Seat<UpgradeObserver>& UpgradeObserverSeat() {
    return core::SeatOf<UpgradeObserver, NoUpgradeObserver>();
}

}  // namespace modCommonDB
