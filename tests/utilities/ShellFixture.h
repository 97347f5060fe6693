#pragma once
// A clean program folder for the utilities' shell: the engine's fixture plus the shell's own
// program-wide values, windows, single-instance lock and reporter put back after each test.

#include <QFile>
#include <QTextStream>

#include "src/core/modError.h"
#include "src/startup/modMainDatabase.h"
#include "src/utilities/UtilSql.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesShell.h"
#include "tests/utilities/UtilFixture.h"

class UtilShellTest : public UtilTest {
protected:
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
        modError::Sources().Reporter = {};
        frmButtonBar::ClearToolWindows();
        modTYUtilities::SetPickFileFunction({});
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
        UtilSql::Query q(db, "SELECT Name FROM tblAlbum ORDER BY Name");
        while (q.Next()) names << q.Text(0);
        return names;
    }
    QStringList Texts() const {
        QStringList t;
        for (const auto& m : messages.Shown()) t << m.Text;
        return t;
    }
};
