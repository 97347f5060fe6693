#pragma once
// A clean program folder for the utilities' shell: the engine's fixture plus the shell's own
// program-wide values, windows, single-instance lock and reporter put back after each test.

#include <QFile>
#include <QPushButton>
#include <QTextStream>
#include <array>

#include "platform/dao/Statement.h"
#include "platform/ui/CommonDialog.h"
#include "src/core/modError.h"
#include "src/database/modMainDatabase.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesShell.h"
#include "support/FindControl.h"
#include "tests/utilities/UtilFixture.h"

using testsupport::Control;

// The bar's buttons of the tools that work on the main database, and the others.
inline constexpr std::array<const char*, 6> kDatabaseToolButtons = {
    "pbuRepairs", "pbuSettings", "pbuTools", "cmdPictureLocations", "cmdCD", "cmdIn"};
inline constexpr std::array<const char*, 5> kOtherBarButtons = {"pbuExplain", "pbuExit", "pbuImportExport",
                                                                "pbuDiagnostics", "cmdUnDeleteAlbums"};

class UtilShellTest : public UtilTest {
protected:
    // The open-file dialogs answer with what pick gives for their request (empty: cancelled).
    static void AnswerOpenDialogs(std::function<QString(const ui::OpenRequest&)> pick) {
        ui::SetOpenDialogFunction([pick](const ui::OpenRequest& request) -> std::optional<ui::OpenChoice> {
            const QString chosen = pick(request);
            if (chosen.isEmpty()) return std::nullopt;
            return ui::OpenChoice{{chosen}, 1};
        });
    }

    void SetUp() override {
        UtilTest::SetUp();
        ShellReset();
    }
    void TearDown() override {
        ShellReset();
        UtilTest::TearDown();
    }
    static void ShellReset() {
        delete modTYUtilities::ButtonBar();
        modTYUtilities::UnloadExplain();
        modTYUtilities::ReleaseInstanceLock();
        modTYUtilities::ResetGlobals();
        modError::ReporterSeat().Install(nullptr);
        modError::PrinterSourceSeat().Install(nullptr);
        frmButtonBar::ClearToolWindows();
        ui::SetOpenDialogFunction({});
        ui::SetCommandLine(QString());
    }
    static void PutMaster() {
        ASSERT_TRUE(QDir().mkpath(Folder() + QStringLiteral("/MasterDB")));
        ASSERT_TRUE(QFile::copy(GeneratedMaster(), modMain::MasterDatabasePath()));
        QFile::setPermissions(modMain::MasterDatabasePath(), QFile::ReadOwner | QFile::WriteOwner);
    }
    static QString Log() {
        QFile log(Folder() + QStringLiteral("/TYError.Log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    static QStringList AlbumNames(dao::Database& db) {
        QStringList names;
        dao::Statement q(db, "SELECT Name FROM tblAlbum ORDER BY Name");
        while (q.Next()) names << q.Text(0);
        return names;
    }
    QStringList Texts() const {
        QStringList t;
        for (const auto& m : messages.Shown()) t << m.Text;
        return t;
    }
};
