// The journals beside a file, judged before the engine can replay them: the log or hot journal of
// another file goes aside and the file opens with its own rows; the file's own log of a killed writer is
// replayed; and a file is switched to its write-ahead log only by a write, and only when it is a file of this
// layer.

#include <signal.h>

#include "DaoFixture.h"
#include "FixedClock.h"
#include "KilledWriter.h"
#include "LeftoverNames.h"
#include "platform/dao/AsideClock.h"
#include "platform/dao/Statement.h"

using namespace daotest;

namespace {

class JournalTest : public DaoTest {
protected:
    FixedClock clock_{QDateTime(QDate(2026, 5, 4), QTime(3, 2, 1))};
    dao::ScopedAsideClock asideClock_{clock_};

    void SetUp() override {
        DaoTest::SetUp();
        dao::SetJournalAsideNotice(
            [this](const QString& journal, const QString& keptAs) { notices_ << journal + " > " + keptAs; });
    }
    void TearDown() override {
        dao::SetJournalAsideNotice({});
        DaoTest::TearDown();
    }

    // A closed file whose row 1 is named `name`.
    void MakeFile(const QString& path, const QString& name) {
        auto db = Make(path);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", name}});
        rs->Close();
        db->Close();
    }
    static void Rename(const QString& path, const QString& name) {
        auto db = dao::Database::Open(path, true, false, kKey);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        rs->MoveFirst();
        rs->Edit();
        rs->SetField(QStringLiteral("Name"), name);
        rs->Update();
        rs->Close();
        db->Close();
    }
    static QString NameIn(const QString& path) {
        auto db = dao::Database::Open(path, true, true, kKey);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        rs->MoveFirst();
        return rs->Field(QStringLiteral("Name")).toString();
    }
    // A writer in a child process renames row 1 and is killed with SIGKILL while it holds the
    // file; returns the log it leaves.
    static QByteArray KilledWriter(const QString& path, const QString& name) {
        return testsupport::KilledWritersLog(path, kKey, [&](dao::Database& db) {
            auto rs = db.OpenRecordset(QStringLiteral("tblThing"));
            rs->MoveFirst();
            rs->Edit();
            rs->SetField(QStringLiteral("Name"), name);
            rs->Update();
        });
    }

    QStringList notices_;
};

// What a writer killed while it held another file left: the log of an edit it committed, or the
// hot rollback journal of a transaction it had begun to write into the file.
struct ForeignKind {
    const char* name;
    const char* suffix;
    bool log;
    const char* otherAfter;  // row 1 of the other file at its next open
};
void PrintTo(const ForeignKind& c, std::ostream* os) { *os << c.name; }

class ForeignJournal : public JournalTest, public ::testing::WithParamInterface<ForeignKind> {};

// A journal of another file beside a file: the read-write open keeps it aside under the dated name
// with its suffix, tells the notice, and the file opens with its own newest rows.
TEST_P(ForeignJournal, IsKeptAsideAndNeverReplayed) {
    const ForeignKind& kind = GetParam();
    const QString suffix = QString::fromLatin1(kind.suffix);
    MakeFile(path_, QStringLiteral("first"));
    const QString other = PathIn("Other.mdb");
    MakeFile(other, QStringLiteral("other's"));
    const QByteArray journal = kind.log ? KilledWriter(other, QStringLiteral("other's work"))
                                        : testsupport::KilledWritersJournal(other, kKey);
    Rename(path_, QStringLiteral("newest"));
    ASSERT_FALSE(QFile::exists(path_ + suffix));
    {
        QFile f(path_ + suffix);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(journal);
    }

    {
        auto db = Reopen();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        rs->MoveFirst();
        EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QStringLiteral("newest"));
        AddRow(*rs, {{"Name", QStringLiteral("written after")}});
        rs->Close();
        EXPECT_TRUE(db->QuickCheck());
        db->Close();
    }
    EXPECT_EQ(NameIn(path_), QStringLiteral("newest"));
    const QString aside = path_ + QStringLiteral(".20260504-030201.bad") + suffix;
    EXPECT_EQ(ReadAll(aside), journal);
    EXPECT_EQ(notices_, QStringList{path_ + suffix + QStringLiteral(" > ") + aside});
    EXPECT_EQ(testsupport::MarkedNamesIn(QFileInfo(path_).absolutePath()), QStringList());
    // The other file's own journal is played back by its next writer.
    dao::Database::Open(other, true, false, kKey)->Close();
    EXPECT_EQ(NameIn(other), QString::fromLatin1(kind.otherAfter));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ForeignJournal,
                         ::testing::Values(ForeignKind{"Log", "-wal", true, "other's work"},
                                           ForeignKind{"HotJournal", "-journal", false, "other's"}),
                         [](const ::testing::TestParamInfo<ForeignKind>& info) {
                             return std::string(info.param.name);
                         });

// Opens that only read leave the file byte for byte as it was, a read-write open included; the
// first write of an album file starts its log, and the close makes it one file again.
// The trial copy that judges a killed writer's log lies beside the file under the programs' mark,
// its copy of the log beside it. A run killed while it judged leaves both; the next judgement of the
// same file removes them, and its own trial leaves nothing: the file's own log is replayed and the
// folder holds the file alone.
TEST_F(JournalTest, WhatATrialKilledWhileItJudgedLeftGoesWithTheNextOne) {
    MakeFile(path_, QStringLiteral("first"));
    KilledWriter(path_, QStringLiteral("newest"));
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
    testsupport::LeftByKilledChild(
        [&] { dao::SettleJournals(path_, kKey, [](dao::Database&) { ::raise(SIGKILL); }); }, path_);
    const QStringList left = testsupport::MarkedNamesIn(dir_.path());
    ASSERT_FALSE(left.isEmpty());
    EXPECT_TRUE(left.contains(left[0] + QStringLiteral("-wal"))) << left.join(' ').toStdString();
    dao::Database::Open(path_, true, false, kKey)->Close();
    EXPECT_EQ(NameIn(path_), QStringLiteral("newest"));
    EXPECT_EQ(testsupport::MarkedNamesIn(dir_.path()), QStringList());
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(path_).fileName()});
    EXPECT_TRUE(before.contains(QFileInfo(path_).fileName() + QStringLiteral("-wal")));
}

TEST_F(JournalTest, AnInnerAsideClockStampsUntilItGoesAndThenTheOuterOneAgain) {
    const QString outer = path_ + QStringLiteral(".20260504-030201.bad");
    EXPECT_EQ(dao::KeptAsidePath(path_), outer);
    {
        const FixedClock earlier(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
        const dao::ScopedAsideClock inner(earlier);
        EXPECT_EQ(dao::KeptAsidePath(path_), path_ + QStringLiteral(".20010203-040506.bad"));
    }
    EXPECT_EQ(dao::KeptAsidePath(path_), outer);
}

TEST_F(JournalTest, AnOpenThatOnlyReadsLeavesTheFileAsItWas) {
    MakeFile(path_, QStringLiteral("kept"));
    const QByteArray before = ReadAll(path_);
    {
        auto db = Reopen();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        rs->MoveFirst();
        EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QStringLiteral("kept"));
        rs->Close();
        db->Close();
    }
    EXPECT_EQ(ReadAll(path_), before);
    EXPECT_FALSE(dao::AnyDatabaseFileExists(path_ + QStringLiteral("-wal")));
    {
        auto db = Reopen();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("added")}});
        EXPECT_GT(QFileInfo(path_ + QStringLiteral("-wal")).size(), 0);
        rs->Close();
        db->Close();
    }
    EXPECT_FALSE(dao::AnyDatabaseFileExists(path_ + QStringLiteral("-wal")));
    EXPECT_EQ(NameIn(path_), QStringLiteral("kept"));
}

// A killed writer leaves its file in log mode; a read-only exclusive open (the copy and bundle
// sources) reads it with the writer's edit, whether its log is still beside it or was replayed.
TEST_F(JournalTest, AFileLeftInLogModeOpensToReadOnly) {
    MakeFile(path_, QStringLiteral("first"));
    KilledWriter(path_, QStringLiteral("killed writer's"));
    const QByteArray log = ReadAll(path_ + QStringLiteral("-wal"));
    EXPECT_EQ(NameIn(path_), QStringLiteral("killed writer's"));
    EXPECT_EQ(NameIn(path_), QStringLiteral("killed writer's"));
    EXPECT_EQ(ReadAll(path_ + QStringLiteral("-wal")), log);
    EXPECT_FALSE(dao::AnyDatabaseFileExists(path_ + QStringLiteral("-shm")));
    {
        auto db = Reopen();
        db->Close();
    }
    EXPECT_EQ(NameIn(path_), QStringLiteral("killed writer's"));
    for (const char* suffix : {"-wal", "-shm"})
        EXPECT_FALSE(dao::AnyDatabaseFileExists(path_ + QLatin1String(suffix))) << suffix;
}

// Another file attached to an album file's connection keeps its own journal: the album file's
// log does not spread to it, and it opens read-only afterwards.
TEST_F(JournalTest, AnAttachedFileIsNotSwitchedToTheLog) {
    const QString other = PathIn("Other.mdb");
    MakeFile(other, QStringLiteral("other's"));
    MakeFile(path_, QStringLiteral("first"));
    {
        auto db = Reopen();
        dao::Statement attach(*db, "ATTACH DATABASE ?1 AS other KEY ?2");
        attach.Bind(1, other);
        attach.BindBlob(2, kKey);
        attach.Run();
        dao::Statement(*db, "UPDATE other.tblThing SET Name = 'copied'").Run();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("added")}});
        rs->Close();
        EXPECT_GT(QFileInfo(path_ + QStringLiteral("-wal")).size(), 0);
        dao::Statement(*db, "UPDATE other.tblThing SET Name = 'written after'").Run();
        EXPECT_FALSE(QFile::exists(other + QStringLiteral("-wal")));
        db->Close();
    }
    EXPECT_EQ(NameIn(other), QStringLiteral("written after"));
    EXPECT_EQ(NameIn(path_), QStringLiteral("first"));
}

}  // namespace
