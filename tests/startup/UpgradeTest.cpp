// The schema upgrade: databases built from the album database's description with each group of
// fields or tables left out are brought up to the present schema, their new fields filled.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

#include "ForkedChild.h"
#include "StartupDbFixture.h"
#include "platform/dao/DaoInternal.h"
#include "src/core/Traced.h"

namespace {

// One expected column. The same entry serves twice: right after the field is added each row must
// hold Null, and after the fill each row must hold Value.
struct Expect {
    QString Table;
    QString Field;
    QVariant Value;  // every row's value after the upgrade; a null QVariant: Null
};

// The cases are written as positional lists, so the order of these members is part of every entry
// in Cases(). An entry that stops after the expected fields keeps the three defaults below:
// settings not upgraded, present schema, order not compared.
struct UpgradeCase {
    const char* name;
    StartupDbTest::Omit omit;
    QStringList steps;            // the additions the upgrade makes, in order
    std::vector<Expect> expects;  // the added fields: Null before their fill, these values after
    bool settingsUpgraded = false;
    bool presentSchema = true;  // the database ends with exactly the described fields
    bool exactOrder = false;    // ... in the described order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UpgradeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const UpgradeCase& c, std::ostream* os) { *os << c.name; }

const QString S = QStringLiteral("tblUniqueInfo");

StartupDbTest::Omit Settings(std::initializer_list<const char*> fields) {
    StartupDbTest::Omit o;
    // Indexing with S creates the table's set at the first name and adds to it from then on. With
    // an empty list no entry is made and nothing is left out.
    for (const char* f : fields) o.Fields[S].insert(QString::fromLatin1(f));
    return o;
}
StartupDbTest::Omit Field(const char* table, const char* field) {
    StartupDbTest::Omit o;
    o.Fields[QString::fromLatin1(table)].insert(QString::fromLatin1(field));
    return o;
}

std::vector<UpgradeCase> Cases() {
    // Stands for a field that the upgrade adds but leaves without a value, so the rows still hold
    // Null afterwards.
    const QVariant null;
    std::vector<UpgradeCase> c;
    {
        StartupDbTest::Omit o;
        o.Tables.insert(QStringLiteral("tblImageFrame"));
        // The three flags are settingsUpgraded, presentSchema and exactOrder. A missing table
        // comes back whole, so its field order can be compared. A single field put back lands
        // behind the fields already there, which is why the one-field cases below leave exactOrder
        // off.
        c.push_back({"FrameTable", o, {"tblImageFrame"}, {}, false, true, true});
    }
    c.push_back({"PrnTile", Settings({"PrnTile"}), {"PrnTile"}, {{S, "PrnTile", false}}});
    c.push_back({"AutoTab", Settings({"AutoTab"}), {"AutoTab"}, {{S, "AutoTab", false}}});
    c.push_back({"ConfMultiDel", Settings({"ConfMultiDel"}), {"ConfMultiDel"}, {{S, "ConfMultiDel", true}}});
    c.push_back({"BlueLine", Settings({"BlueLine"}), {"BlueLine"}, {{S, "BlueLine", true}}});
    c.push_back({"ShowNames", Settings({"ShowNames"}), {"ShowNames"}, {{S, "ShowNames", false}}});
    c.push_back({"WindowBig", Settings({"WindowBig"}), {"WindowBig"}, {{S, "WindowBig", false}}});
    // Four fields are added under one step, named after the first of them. Of the single groups
    // this is the only one expected to set SettingsUpgraded.
    c.push_back(
        {"SelectFields",
         Settings({"SelectAnim", "SelectRed", "SelectGreen", "SelectBlue"}),
         {"SelectAnim"},
         {{S, "SelectAnim", false}, {S, "SelectRed", 255}, {S, "SelectGreen", 0}, {S, "SelectBlue", 0}},
         true});
    c.push_back({"NudgeTwips", Settings({"NudgeTwips"}), {"NudgeTwips"}, {{S, "NudgeTwips", null}}});
    c.push_back({"PrinterName",
                 Settings({"PrinterName"}),
                 {"PrinterName"},
                 {{S, "PrinterName", QStringLiteral("Unknown")}}});
    c.push_back({"DefPortrait", Settings({"DefPortrait"}), {"DefPortrait"}, {{S, "DefPortrait", true}}});
    c.push_back({"PageIsPortrait",
                 Field("tblPage", "IsPortrait"),
                 {"IsPortrait"},
                 {{"tblPage", "IsPortrait", true}}});
    c.push_back({"AlbumIsDeleted",
                 Field("tblAlbum", "IsDeleted"),
                 {"IsDeleted"},
                 {{"tblAlbum", "IsDeleted", false}}});
    c.push_back({"SavePrnSettings",
                 Settings({"SavePrnSettings"}),
                 {"SavePrnSettings"},
                 {{S, "SavePrnSettings", true}}});
    c.push_back({"ShapeNumber",
                 Field("tblImageClip", "ShapeNumber"),
                 {"ShapeNumber"},
                 {{"tblImageClip", "ShapeNumber", 0}}});
    {
        StartupDbTest::Omit o;
        // The same field is missing from three tables, yet the upgrade reports a single step for
        // all three.
        for (const char* t : {"tblCaptionExtra", "tblCaptionStyle", "tblCaptionStyleFixed"})
            o.Fields[QString::fromLatin1(t)].insert(QStringLiteral("Alignment"));
        c.push_back({"Alignment",
                     o,
                     {"Alignment"},
                     {{"tblCaptionExtra", "Alignment", null},
                      {"tblCaptionStyle", "Alignment", null},
                      {"tblCaptionStyleFixed", "Alignment", null}}});
    }
    {
        std::vector<Expect> e;
        // Builds MRUShape01 to MRUShape06; i = 3 gives MRUShape03. All six belong to the one step
        // MRUShape01.
        for (int i = 1; i <= 6; ++i) e.push_back({S, QStringLiteral("MRUShape0%1").arg(i), null});
        c.push_back(
            {"MRUShapes",
             Settings({"MRUShape01", "MRUShape02", "MRUShape03", "MRUShape04", "MRUShape05", "MRUShape06"}),
             {"MRUShape01"},
             e});
    }
    c.push_back({"GoToNewPage", Settings({"GoToNewPage"}), {"GoToNewPage"}, {{S, "GoToNewPage", null}}});
    c.push_back({"VirtualPrint",
                 Settings({"VirtualPrintRender", "VirtualPrintDPI"}),
                 {"VirtualPrintRender"},
                 {{S, "VirtualPrintRender", null}, {S, "VirtualPrintDPI", null}}});
    // A group is judged by its probe field alone.
    c.push_back({"VirtualPrintDPIAloneIsNotAdded", Settings({"VirtualPrintDPI"}), {}, {}, false, false});
    // With nothing left out no addition is expected, so the only step observed is the commit.
    c.push_back({"PresentVersion", {}, {}, {}, false, true, true});
    {
        // The oldest database: every group at once, added in the upgrade's order.
        UpgradeCase all{"Oldest", {}, {}, {}, true, true, true};
        // The steps are joined in the order the cases were pushed, so that order must be the
        // upgrade's own: tblImageFrame, PrnTile, AutoTab and so on to VirtualPrintRender, 19 in
        // all. Moving a case above breaks the Oldest case even though the moved case still passes
        // alone.
        for (const UpgradeCase& one : c) {
            // Skips the case that ends without the full schema. Its field is still left out here,
            // through the VirtualPrint case.
            if (!one.presentSchema) continue;
            all.omit.Tables.insert(one.omit.Tables.begin(), one.omit.Tables.end());
            // Merges per table, so the settings fields of many cases gather in one set.
            for (const auto& [t, f] : one.omit.Fields) all.omit.Fields[t].insert(f.begin(), f.end());
            all.steps += one.steps;
            all.expects.insert(all.expects.end(), one.expects.begin(), one.expects.end());
        }
        // Has to remain the last entry, because the test of the killed upgrade takes it with
        // cases.back().
        c.push_back(all);
    }
    return c;
}

// Every row's value of a field, in ID order.
std::vector<QVariant> ColumnOf(dao::Database& database, const QString& table, const QString& field) {
    std::vector<QVariant> values;
    auto rs = database.OpenRecordset(table);
    rs->SetIndex(QStringLiteral("ByID"));
    // MoveFirst is reached only when there is a row. An empty table gives an empty vector, which
    // callers must check for themselves, since a loop over it would pass without comparing
    // anything.
    if (rs->RecordCount() > 0) {
        rs->MoveFirst();
        while (!rs->Eof()) {
            values.push_back(rs->Field(field));
            rs->MoveNext();
        }
    }
    rs->Close();
    return values;
}

// The fixture for one or more upgrade runs in a single process: Observe before a run,
// RunDatabaseStep for the run itself, then EndRun before the next. The order of the data members
// matters. The recorder holds a reference to the list declared before it, and the installation,
// declared last, is destroyed first, while the recorder still exists.
class Upgrade : public StartupDbTest {
protected:
    QStringList observed;

    // Records the steps in `observed`, and runs `also` at each.
    void Observe(std::function<void(const QString&)> also = {}) {
        observed.clear();
        // Replaced on each call, so a later Observe() without an argument also drops a callback
        // that refers to a test's local variables.
        recorder_.also = std::move(also);
        // The recorder is installed once per test. A second call only empties the list and changes
        // the callback.
        if (!recording_) recording_.emplace(modCommonDB::UpgradeObserverSeat(), recorder_);
    }

private:
    struct Recorder final : modCommonDB::UpgradeObserver {
        explicit Recorder(QStringList& steps) : steps(steps) {}
        void StepReached(const QString& step) override {
            steps << step;
            // Calling an empty std::function throws, and the exception would come out in the
            // middle of the upgrade.
            if (also) also(step);
        }
        QStringList& steps;
        std::function<void(const QString&)> also;
    };
    Recorder recorder_{observed};
    std::optional<core::ScopedInstall<modCommonDB::UpgradeObserver>> recording_;

protected:
    static void RunDatabaseStep() {
        Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); });
    }

    // Closes as the shut-down does and clears what a run leaves, so the next run starts afresh.
    static void EndRun() {
        modCommonDB::CloseAlbumDatabase();
        Globals::Reset();
    }

    // Every described table with every described field; with exactOrder, in the described order
    // (which is the upgrade's order of appending for the fields older databases lack).
    static void ExpectPresentSchema(dao::Database& database, bool exactOrder) {
        // Whole lists are compared, so a field too many fails just as a missing one does. Tables
        // outside the description are not looked at.
        for (const dao::TableDef& def : AlbumSchema::Tables()) {
            QStringList described;
            for (const auto& f : def.Fields) described << f.Name;
            QStringList present = database.FieldNames(def.Name);
            if (!exactOrder) {
                described.sort();
                present.sort();
            }
            EXPECT_EQ(present, described) << def.Name.toStdString();
        }
    }
};

class UpgradeGroups : public Upgrade, public ::testing::WithParamInterface<UpgradeCase> {};

// Each case goes through two runs on the same file: the first has to add and fill the group, the
// second has to find it there and change nothing.
TEST_P(UpgradeGroups, AddsFillsAndThenLeavesAlone) {
    const UpgradeCase& c = GetParam();
    BuildDatabase(MainPath(), QStringLiteral("Main"), true, c.omit);

    // Right after each addition, before any fill, the existing rows hold Null in the new fields.
    std::vector<QString> notNullBeforeFill;
    // Runs inside the upgrade, at each reported step. Findings are collected in the list and
    // judged after the run.
    Observe([&](const QString& step) {
        for (const Expect& e : c.expects) {
            // Passes over the commit step, which is reported once the fills are done, when the
            // fields rightly hold their values.
            if (!c.steps.contains(step)) continue;
            // In the Oldest case the fields of later steps do not exist yet. Those of earlier
            // steps do and are read again: at BlueLine, PrnTile must still be Null. The test thus
            // also requires that no fill starts before the last addition.
            if (!modCommonDB::OpenDatabase().FieldExists(e.Table, e.Field)) continue;
            // Reads through the upgrade's own connection, since its transaction is still open and
            // another connection would not see the new fields.
            const auto before = ColumnOf(modCommonDB::OpenDatabase(), e.Table, e.Field);
            // Without rows the Null check would pass without having tested anything, so an empty
            // table counts as a failure.
            if (before.empty()) notNullBeforeFill.push_back(e.Table + QStringLiteral(": no rows"));
            for (const QVariant& v : before)
                if (!v.isNull())
                    notNullBeforeFill.push_back(e.Table + QLatin1Char('.') + e.Field +
                                                QStringLiteral(" at ") + step);
        }
    });
    RunDatabaseStep();

    EXPECT_TRUE(Globals::DatabaseOpen);
    EXPECT_EQ(Globals::SettingsUpgraded, c.settingsUpgraded);
    EXPECT_EQ(observed, c.steps + QStringList{QStringLiteral("commit")});
    // The message, and with it front(), is evaluated only when the check fails, that is when the
    // list has an entry.
    EXPECT_TRUE(notNullBeforeFill.empty()) << notNullBeforeFill.front().toStdString();
    dao::Database& database = modCommonDB::OpenDatabase();
    for (const Expect& e : c.expects) {
        const auto after = ColumnOf(database, e.Table, e.Field);
        ASSERT_FALSE(after.empty()) << e.Table.toStdString();
        for (const QVariant& v : after) {
            // Null is tested with isNull and not by equality, so a Null passes whatever type the
            // QVariant carries.
            if (e.Value.isNull())
                EXPECT_TRUE(v.isNull()) << e.Field.toStdString() << " holds " << v.toString().toStdString();
            else
                EXPECT_EQ(v, e.Value) << e.Table.toStdString() << "." << e.Field.toStdString();
        }
    }
    if (c.presentSchema) ExpectPresentSchema(database, c.exactOrder);
    for (const auto& t : AlbumSchema::Tables())
        EXPECT_TRUE(db::CursorOf(t.Name).IsOpen()) << t.Name.toStdString();
    // Closes the database that the reference above points to. The code below therefore asks
    // OpenDatabase() again.
    EndRun();

    // The second open finds everything and adds nothing.
    Observe();
    RunDatabaseStep();
    // The commit is reported even when there was nothing to add.
    EXPECT_EQ(observed, QStringList{QStringLiteral("commit")});
    EXPECT_FALSE(Globals::SettingsUpgraded);
    if (c.presentSchema) ExpectPresentSchema(modCommonDB::OpenDatabase(), c.exactOrder);
    for (const Expect& e : c.expects)
        for (const QVariant& v : ColumnOf(modCommonDB::OpenDatabase(), e.Table, e.Field))
            EXPECT_EQ(v.isNull(), e.Value.isNull()) << e.Field.toStdString();
    EndRun();
}

INSTANTIATE_TEST_SUITE_P(Groups, UpgradeGroups, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<UpgradeCase>& info) {
                             // Becomes part of the test's name, so each case name must be unique
                             // and consist of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(Upgrade, TableAndFieldProbesCompareNamesExactly) {
    BuildDatabase(MainPath(), QStringLiteral("Main"), true);
    auto database = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
    EXPECT_TRUE(modCommonDB::CheckForTableInDb(QStringLiteral("tblImageFrame"), *database));
    // SQLite itself matches table and field names without regard to case, so an exact comparison
    // has to come from the probe.
    EXPECT_FALSE(modCommonDB::CheckForTableInDb(QStringLiteral("tblimageframe"), *database));
    EXPECT_TRUE(
        modCommonDB::FieldExistsInTable(*database, QStringLiteral("tblPage"), QStringLiteral("IsPortrait")));
    EXPECT_FALSE(
        modCommonDB::FieldExistsInTable(*database, QStringLiteral("tblPage"), QStringLiteral("isportrait")));
    // Probes that return normally, whether with true or false, leave nothing on the call stack.
    // The failing probe below stays on top of it, which is how the error names its origin.
    EXPECT_EQ(modCallStack::Depth(), 0);
    // A probe of a missing table is an error, reported from the probe.
    EXPECT_TRUE(Ends([&] {
        modCommonDB::FieldExistsInTable(*database, QStringLiteral("tblNothing"), QStringLiteral("ID"));
    }));
    EXPECT_EQ(modCallStack::At(modCallStack::Depth()), QStringLiteral("modCommonDB.FieldExistsInTable"));
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Number = 3265\r\n"))) << ReadLog().toStdString();
    database->Close();
}

TEST_F(Upgrade, AFailedUpgradeLeavesTheDatabaseAsItWas) {
    // A foreign file without the per-caption format table: the probe fails after additions
    // were already made in this run.
    Omit omit = Settings({"PrnTile", "SelectAnim", "SelectRed", "SelectGreen", "SelectBlue"});
    // The Alignment group needs this table and comes after PrnTile and SelectAnim in the upgrade's
    // order, so both additions have been made when its probe fails.
    omit.Tables.insert(QStringLiteral("tblCaptionExtra"));
    BuildDatabase(MainPath(), QStringLiteral("Main"), true, omit);
    Observe();
    EXPECT_TRUE(Ends([] { RunDatabaseStep(); }));
    // No commit follows the two additions.
    EXPECT_EQ(observed, (QStringList{QStringLiteral("PrnTile"), QStringLiteral("SelectAnim")}));
    EXPECT_FALSE(Globals::DatabaseOpen);
    EXPECT_FALSE(Globals::SettingsUpgraded);
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Number = 3265\r\n"))) << ReadLog().toStdString();
    // The fatal path does not close the database; the upgrade itself has rolled its transaction
    // back, so the connection that stays open until the process ends neither holds a transaction
    // nor sees the additions, and no later write can commit them.
    ASSERT_TRUE(modCommonDB::HasOpenDatabase());
    dao::Database& open = modCommonDB::OpenDatabase();
    // SQLite reports 1 here only while no transaction is open on the connection.
    EXPECT_EQ(sqlite3_get_autocommit(dao::detail::RawHandle(open)), 1);
    EXPECT_FALSE(open.FieldExists(S, QStringLiteral("PrnTile")));
    EXPECT_FALSE(open.FieldExists(S, QStringLiteral("SelectAnim")));
    CloseEverything();

    // A fresh connection shows what the file itself holds, apart from the state of the one that
    // failed.
    auto database = dao::Database::Open(MainPath(), true, true, dao::DatabaseKey());
    EXPECT_FALSE(database->FieldExists(S, QStringLiteral("PrnTile")));
    EXPECT_FALSE(database->FieldExists(S, QStringLiteral("SelectAnim")));
    database->Close();
}

TEST_F(Upgrade, AnUpgradeKilledHalfWayRunsAgainInFullOnTheNextStart) {
    const std::vector<UpgradeCase> cases = Cases();
    const UpgradeCase& oldest = cases.back();
    ASSERT_STREQ(oldest.name, "Oldest");
    BuildDatabase(MainPath(), QStringLiteral("Main"), true, oldest.omit);
    // The lambda closes its connection before returning, so no SQLite connection of this test is
    // open when the process forks below; SQLite connections must not be carried across a fork.
    const QStringList oldFields = [] {
        auto d = dao::Database::Open(MainPath(), true, true, dao::DatabaseKey());
        const QStringList f = d->FieldNames(S);
        d->Close();
        return f;
    }();

    // ShowNames is the sixth of the 19 steps, in the midst of the additions; commit comes after
    // the fills. The commit round has to be last, because it leaves its log for the start-up after
    // the loop.
    for (const QString& stopAt : {QStringLiteral("ShowNames"), QStringLiteral("commit")}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        // Taken before the fork, so one time limit covers both the wait for the byte and the wait
        // for the child's end.
        const testsupport::Deadline deadline = testsupport::ChildDeadline();
        const pid_t child = testsupport::ForkChild();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A start-up that is killed at that point of its upgrade.
            close(ready[0]);
            struct StopAt final : modCommonDB::UpgradeObserver {
                StopAt(QString step, int ready) : step(std::move(step)), ready(ready) {}
                void StepReached(const QString& reached) override {
                    if (reached != step) return;
                    const char c = 'K';
                    // Tells the parent that the step is reached. The exit codes 3 here and 2 below
                    // differ from a death by SIGKILL, which the parent insists on.
                    if (write(ready, &c, 1) != 1) _exit(3);
                    // Stays inside the observer, which keeps the upgrade's transaction open until
                    // the kill. The loop is needed because pause returns after a handled signal.
                    for (;;) pause();
                }
                QString step;
                int ready;
            } stop(stopAt, ready[1]);
            const core::ScopedInstall<modCommonDB::UpgradeObserver> stopping(
                modCommonDB::UpgradeObserverSeat(), stop);
            try {
                RunDatabaseStep();
            } catch (...) {
            }
            // Reached only if the upgrade ended without stopping at the step. _exit keeps the
            // child from running the parent's remaining tests, destructors and exit handlers.
            _exit(2);
        }
        // If the parent kept its copy of the write end, the pipe would not report its end when the
        // child dies early.
        close(ready[1]);
        ASSERT_EQ(testsupport::ByteFromChild(child, ready[0], "the upgrade to reach " + stopAt.toStdString(),
                                             deadline),
                  'K')
            << stopAt.toStdString();
        close(ready[0]);
        // SIGKILL cannot be caught, so the child gets no chance to roll back or close the
        // database.
        kill(child, SIGKILL);
        const std::optional<int> status = testsupport::WaitForChild(child, "the killed upgrade", deadline);
        ASSERT_TRUE(status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);

        // The last kill leaves its log beside the file for the next start to settle.
        if (stopAt == QStringLiteral("commit")) {
            // Opening the file here would settle the log, so this round goes on without the checks
            // below.
            EXPECT_TRUE(QFile::exists(MainPath() + QStringLiteral("-wal")));
            continue;
        }
        std::unique_ptr<dao::Database> d;
        try {
            // Read-write: the engine settles the journal the killed run left.
            d = dao::Database::Open(MainPath(), true, false, dao::DatabaseKey());
        } catch (const ProgramError& e) {
            FAIL() << e.Number << " " << e.Description.toStdString() << " after a kill at "
                   << stopAt.toStdString();
        }
        EXPECT_EQ(d->FieldNames(S), oldFields) << "after a kill at " << stopAt.toStdString();
        // The table is the first addition of the upgrade, made well before the kill at ShowNames,
        // and must be gone again.
        EXPECT_FALSE(d->TableExists(QStringLiteral("tblImageFrame")));
        d->Close();
    }

    // A killed run of the program is no damage: the main file is not replaced.
    Observe();
    RunDatabaseStep();
    EXPECT_TRUE(KeptAside().isEmpty());
    EXPECT_FALSE(QFile::exists(LogPath())) << ReadLog().toStdString();
    // All 19 steps run once more, even after the kill at commit: that step is reported before the
    // transaction is committed, so nothing of the killed run was kept.
    EXPECT_EQ(observed, oldest.steps + QStringList{QStringLiteral("commit")});
    EXPECT_TRUE(Globals::SettingsUpgraded);
    ExpectPresentSchema(modCommonDB::OpenDatabase(), true);
    // Comparing with a list of one value also checks that the settings table still has exactly one
    // row.
    EXPECT_EQ(ColumnOf(modCommonDB::OpenDatabase(), S, QStringLiteral("PrinterName")),
              std::vector<QVariant>{QStringLiteral("Unknown")});
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("<unreadable>"));  // held open by this run
    EndRun();
    EXPECT_EQ(AlbumName(MainPath()), QStringLiteral("Main"));
}

}  // namespace
