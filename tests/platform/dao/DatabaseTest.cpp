// Opening, exclusive use, errors of the open, read-only media, create, compact, transactions,
// the key and the version text.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcessEnvironment>
#include <optional>

#include "DaoFixture.h"
#include "ForkedChild.h"
#include "NoRoom.h"
#include "ToolsNeeded.h"

using namespace daotest;

namespace {

// Runs f in a child process and returns its exit code; -1 when the child did not end normally.
int InChild(const std::function<int()>& f) {
    const pid_t pid = testsupport::ForkChild();
    if (pid == 0) {
        // This code remains when f throws something other than a ProgramError, since the catch-all
        // below sets nothing.
        int code = 99;
        try {
            code = f();
        } catch (const ProgramError& e) {
            // A ProgramError comes back as 100 to 199 made from its last two digits, because an
            // exit status holds only eight bits: 3051 becomes 100 + 51 = 151.
            code = 100 + (e.Number % 100);
        } catch (...) {
        }
        // _exit leaves without running the destructors and exit handlers inherited from the
        // parent, so the child does not clean up what the parent's test still uses. A failed
        // EXPECT in the child would not reach the parent's results either, so f reports through
        // its return value.
        _exit(code);
    }
    const std::optional<int> status =
        testsupport::WaitForChild(pid, "the child's work", testsupport::ChildDeadline());
    // A child ended by a signal, or one that gave no status by the deadline, has no exit code and
    // becomes -1.
    return status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

// It has to differ from the small codes the tests return themselves (0, 1, 2) and from InChild's
// 99 and 100 to 199, so that a caller can tell a skipped run from a failed one.
constexpr int kCannotDropPrivileges = 77;

// Runs f where file permissions apply: in this process when it is not the superuser, else in a
// child process that has become "nobody" (permission bits do not stop the superuser).
int Unprivileged(const std::function<int()>& f) {
    // Here f runs in the test's own process, so an exception from it reaches the test directly
    // instead of becoming a code.
    if (geteuid() != 0) return f();
    return InChild([&] {
        // The group goes first: once the user is no longer the superuser, the process may not
        // change its group. The last test makes sure that the rights are really gone before f
        // relies on permission bits.
        if (setgid(65534) != 0 || setuid(65534) != 0 || geteuid() == 0) return kCannotDropPrivileges;
        return f();
    });
}

// Hidden and system files are included so that no leftover journal is missed, and sorting by name
// lets the result be compared with a fixed list. Subfolders are not listed.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

TEST_F(DaoTest, OpenedFileReadsBackWhatWasWritten) {
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("First")}});
        db->Close();
        EXPECT_FALSE(db->IsOpen());
    }
    // The second open has nothing left of the first connection, so the row it finds must have come
    // from the file.
    auto db = Reopen();
    EXPECT_TRUE(db->IsOpen());
    EXPECT_EQ(db->Path(), path_);
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    EXPECT_EQ(rs->RecordCount(), 1);
    // No move or seek comes before this read: a newly opened recordset already stands on its first
    // row.
    EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QStringLiteral("First"));
}

TEST_F(DaoTest, FilesAreEncryptedAndSelfContainedWhenClosed) {
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("PlainMarker")}});
        db->Close();
    }
    const QByteArray bytes = ReadAll(path_);
    // Without this check the three negative ones below would also pass on an empty file.
    ASSERT_GT(bytes.size(), 0);
    // An unencrypted SQLite file begins with this text. The next two checks cover a row's value
    // and the schema, which would otherwise hold the table's name in clear.
    EXPECT_FALSE(bytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(bytes.contains("PlainMarker"));
    EXPECT_FALSE(bytes.contains("tblThing"));
    // No journal or log beside a closed file.
    EXPECT_EQ(Entries(dir_.path()), QStringList{QStringLiteral("Album.mdb")});
}

TEST_F(DaoTest, OpenErrorsHaveTheirOwnNumbers) {
    { Make()->Close(); }
    const QString garbage = PathIn("garbage.mdb");
    {
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray block(4096, '\0');
        // A fixed pattern gives the same bytes on every run: i = 0 gives 13, and i = 1 gives 7932
        // & 0xff = 252.
        for (int i = 0; i < block.size(); ++i) block[i] = char((i * 7919 + 13) & 0xff);
        f.write(block);
    }
    const QString empty = PathIn("empty.mdb");
    {
        // Opening for writing is enough to create the file with zero bytes; it is closed at the
        // end of the block.
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString missing = PathIn("missing.mdb");

    struct Case {
        const char* what;
        QString path;
        QByteArray key;
        int32_t number;
    } cases[] = {
        {"wrong key", path_, "not-the-key", ErrNo::NotADatabase},
        {"not a database", garbage, kKey, ErrNo::NotADatabase},
        {"empty file", empty, kKey, ErrNo::NotADatabase},
        {"missing file", missing, kKey, ErrNo::FileNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each cause must give the same number in both modes, so a read-only open may not report a
        // missing or foreign file differently.
        for (bool readOnly : {false, true}) {
            try {
                dao::Database::Open(c.path, true, readOnly, c.key);
                ADD_FAILURE() << "opened";
            } catch (const ProgramError& e) {
                EXPECT_EQ(e.Number, c.number);
                // The text may reach a user or a log, so it must not carry the key that was tried,
                // whether right or wrong.
                EXPECT_FALSE(e.Description.contains(QString::fromUtf8(c.key)));
                EXPECT_FALSE(e.Description.isEmpty());
            }
        }
    }
    // Nothing was created or changed by the failed opens.
    EXPECT_FALSE(QFileInfo::exists(missing));
    // An open that wrote a header here would have turned the empty file into a new database.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // The exact list also shows that no journal or lock file was left beside any of the files.
    EXPECT_EQ(Entries(dir_.path()), (QStringList{QStringLiteral("Album.mdb"), QStringLiteral("empty.mdb"),
                                                 QStringLiteral("garbage.mdb")}));
    // The file with the wrong key was not harmed.
    auto db = Reopen();
    EXPECT_TRUE(db->TableExists(QStringLiteral("tblThing")));
}

TEST_F(DaoTest, SecondOpenInTheSameProcessIsRefused) {
    { Make()->Close(); }
    // The two loops cover all four pairs of modes: two read-only opens exclude each other just as
    // two writers do when both ask for exclusive use.
    for (bool firstReadOnly : {false, true}) {
        auto first = dao::Database::Open(path_, true, firstReadOnly, kKey);
        for (bool secondReadOnly : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "first read-only " << firstReadOnly << ", second " << secondReadOnly);
            EXPECT_EQ(ErrorOf([&] { dao::Database::Open(path_, true, secondReadOnly, kKey); }),
                      ErrNo::FileInUse);
        }
        // The refused opens did not disturb the first one.
        auto rs = first->OpenRecordset(QStringLiteral("tblThing"));
        // The table is still empty, and the count is read through the first connection after both
        // refusals.
        EXPECT_EQ(rs->RecordCount(), 0);
        // The next round opens the same file exclusively, which would be refused if this one still
        // held it.
        first->Close();
    }
    EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);
}

TEST_F(DaoTest, FileHeldByAnotherProcessIsRefused) {
    { Make()->Close(); }
    for (bool holderReadOnly : {false, true}) {
        SCOPED_TRACE(testing::Message() << "holder read-only " << holderReadOnly);
        // The first pipe tells the parent how the child's open went; the second keeps the child
        // waiting with the file open until the parent has made its attempts.
        int toParent[2], toChild[2];
        ASSERT_EQ(pipe(toParent), 0);
        ASSERT_EQ(pipe(toChild), 0);
        // One deadline covers both waits below, so a hanging child cannot use up the time twice.
        const testsupport::Deadline deadline = testsupport::ChildDeadline();
        const pid_t pid = testsupport::ForkChild();
        if (pid == 0) {
            // This byte is sent if the open throws; it becomes 'o' only once the file is held.
            char c = 'e';
            try {
                // The open comes after the fork, so the hold on the file belongs to the child's
                // process and not to the parent's.
                auto db = dao::Database::Open(path_, true, holderReadOnly, kKey);
                c = 'o';
                (void)!write(toParent[1], &c, 1);
                (void)!read(toChild[0], &c, 1);
                db->Close();
                _exit(0);
            } catch (...) {
                (void)!write(toParent[1], &c, 1);
                _exit(1);
            }
        }
        // Waiting for the byte removes the race: the opens below start only when the child is
        // known to hold the file.
        ASSERT_EQ(
            testsupport::ByteFromChild(pid, toParent[0], "the other process to open the file", deadline),
            'o');
        EXPECT_EQ(ErrorOf([&] { dao::Database::Open(path_, true, false, kKey); }), ErrNo::FileInUse);
        EXPECT_EQ(ErrorOf([&] { dao::Database::Open(path_, true, true, kKey); }), ErrNo::FileInUse);
        // This byte releases the child from its read, and only then does it close the database.
        char go = 'c';
        ASSERT_EQ(write(toChild[1], &go, 1), 1);
        const std::optional<int> status =
            testsupport::WaitForChild(pid, "the other process to close the file", deadline);
        // Exit code 0 means that the child's Close returned without an exception. Waiting for its
        // end also makes sure that the file is free before the reopen below.
        EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
        // Free again once the other process has closed it.
        EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);
    }
}

TEST_F(DaoTest, ClosedFileOpensReadOnlyFromReadOnlyFolder) {
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("Kept")}});
        db->Close();
    }
    const QByteArray folder = QFile::encodeName(dir_.path());
    const QByteArray file = QFile::encodeName(path_);
    // Reading is open to everyone, since the check may run as a user who does not own the file.
    ASSERT_EQ(chmod(file.constData(), 0644), 0);
    // Mode 0555 allows entering and listing the folder but not creating files in it, so an open
    // that needs a journal or log beside the database would fail.
    ASSERT_EQ(chmod(folder.constData(), 0555), 0);
    const int code = Unprivileged([&] {
        {
            auto db = dao::Database::Open(path_, true, true, kKey);
            auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
            // The return code names the step that went wrong: 1 for the content, 2 for the refusal
            // of the read-write open.
            if (rs->Field(QStringLiteral("Name")).toString() != QStringLiteral("Kept")) return 1;
            db->Close();
        }
        // Writing is refused with its own number rather than a silent read-only open.
        if (ErrorOf([&] { dao::Database::Open(path_, true, false, kKey); }) != ErrNo::CannotOpen) return 2;
        return 0;
    });
    // The folder is made writable again before any check or early return, so that its contents can
    // be deleted afterwards.
    chmod(folder.constData(), 0700);
    if (code == kCannotDropPrivileges) {
        testsupport::CannotRun("the superuser cannot become another user here", __FILE__, __LINE__);
        return;
    }
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Entries(dir_.path()), QStringList{QStringLiteral("Album.mdb")});
}

TEST_F(DaoTest, ReadWriteOpenOfReadOnlyFileIsRefused) {
    { Make()->Close(); }
    const QByteArray folder = QFile::encodeName(dir_.path());
    // The folder's owner may write here, so in a run without superuser rights the refusal comes
    // from the file's own mode and not from the folder's.
    ASSERT_EQ(chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path_).constData(), 0444), 0);
    const int code = Unprivileged([&] {
        if (ErrorOf([&] { dao::Database::Open(path_, true, false, kKey); }) != ErrNo::CannotOpen) return 1;
        // The same file must still open read-only, which shows that only the wish to write was
        // refused.
        if (ErrorOf([&] { dao::Database::Open(path_, true, true, kKey)->Close(); }) != 0) return 2;
        return 0;
    });
    chmod(folder.constData(), 0700);
    if (code == kCannotDropPrivileges) {
        testsupport::CannotRun("the superuser cannot become another user here", __FILE__, __LINE__);
        return;
    }
    EXPECT_EQ(code, 0);
}

TEST_F(DaoTest, ReadWriteOpenOnReadOnlyMountIsRefused) {
    const QString media = PathIn("media");
    ASSERT_TRUE(QDir().mkpath(media));
    const QString file = media + QStringLiteral("/Album.mdb");
    {
        // The database has to be written and closed before the disk is set up over its folder,
        // because nothing can be written there afterwards.
        auto db = Make(file);
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        AddRow(*rs, {{"Name", QStringLiteral("on media")}});
        db->Close();
    }
    // Read-only media holding the file: a read-only disk takes no writes, even the superuser's.
    const testsupport::SmallDisk disk(media, 4 << 20, testsupport::SmallDisk::Access::ReadOnly);
    // Where such a disk cannot be set up, the test is reported as not runnable instead of failed.
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    EXPECT_EQ(ErrorOf([&] { dao::Database::Open(file, true, false, kKey); }), ErrNo::CannotOpen);
    auto db = dao::Database::Open(file, true, true, kKey);
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QStringLiteral("on media"));
    // The cursor and the connection end before the disk object does, so nothing holds a file open
    // on the disk when it is taken down.
    rs.reset();
    db->Close();
}

TEST_F(DaoTest, SharedOpensCoexistButKeepExclusiveOpenersOut) {
    { Make()->Close(); }
    // The second argument asks for exclusive use and the third for read-only: one shared writer
    // and one shared reader hold the file together.
    auto a = dao::Database::Open(path_, false, false, kKey);
    auto b = dao::Database::Open(path_, false, true, kKey);
    // Even an exclusive open that would only read is refused while others share the file.
    EXPECT_EQ(ErrorOf([&] { dao::Database::Open(path_, true, true, kKey); }), ErrNo::FileInUse);
    auto rs = a->OpenRecordset(QStringLiteral("tblThing"));
    AddRow(*rs, {{"Name", QStringLiteral("shared")}});
    // The reader sees the row without being reopened, because the writer's update was committed on
    // its own.
    EXPECT_EQ(b->OpenRecordset(QStringLiteral("tblThing"))->RecordCount(), 1);
    a->Close();
    b->Close();
    // Once both have closed, no log or journal may remain beside the database.
    EXPECT_EQ(Entries(dir_.path()), QStringList{QStringLiteral("Album.mdb")});
    EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);
}

TEST_F(DaoTest, CreateRefusesAnExistingFile) {
    { Make()->Close(); }
    const QByteArray before = ReadAll(path_);
    // The refusal has to come before the file is touched, hence the byte comparison that follows.
    EXPECT_EQ(ErrorOf([&] { dao::Database::Create(path_, kKey); }), 3204);
    EXPECT_EQ(ReadAll(path_), before);
    // A new file is an empty keyed database.
    auto db = dao::Database::Create(PathIn("new.mdb"), kKey);
    EXPECT_TRUE(db->TableNames().isEmpty());
    db->Close();
    EXPECT_FALSE(ReadAll(PathIn("new.mdb")).startsWith("SQLite format 3"));
    // An empty file is refused with NotADatabase, so this success shows that Create wrote a real
    // keyed database even without tables.
    EXPECT_EQ(ErrorOf([&] { dao::Database::Open(PathIn("new.mdb"), true, false, kKey)->Close(); }), 0);
}

TEST_F(DaoTest, CompactCopiesEveryRowIntoANewKeyedFile) {
    {
        auto db = Make();
        auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
        for (int i = 0; i < 50; ++i)
            AddRow(*rs, {{"Name", QStringLiteral("CompactMarker%1").arg(i)}, {"Ordinal", i}});
        // Deleted rows leave free pages behind, and their IDs stay used.
        rs->SetIndex(QStringLiteral("ByID"));
        // The IDs run from 1 to 50 and the ordinals from 0 to 49, so this finds the last row
        // added, CompactMarker49. Deleting the highest ID makes the counter (50) differ from the
        // highest ID left (49).
        rs->Seek(50);
        rs->Delete();
        db->Close();
    }
    const QByteArray sourceBytes = ReadAll(path_);
    const QString copy = PathIn("copy.mdb");
    dao::Database::Compact(path_, copy, kKey);

    // Compact only reads its source: the bytes must be the same before and after.
    EXPECT_EQ(ReadAll(path_), sourceBytes);
    const QByteArray copyBytes = ReadAll(copy);
    EXPECT_FALSE(copyBytes.startsWith("SQLite format 3"));
    EXPECT_FALSE(copyBytes.contains("CompactMarker"));
    EXPECT_EQ(ErrorOf([&] { dao::Database::Open(copy, true, true, "not-the-key"); }), ErrNo::NotADatabase);

    auto db = dao::Database::Open(copy, true, false, kKey);
    EXPECT_EQ(db->Definition(QStringLiteral("tblThing")).Indexes.size(), 3u);
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    EXPECT_EQ(rs->RecordCount(), 49);
    rs->SetIndex(QStringLiteral("ByName"));
    // The search is in lower case while the stored name is CompactMarker17, so the copied index
    // must still compare without regard to case.
    rs->Seek(QStringLiteral("compactmarker17"));
    ASSERT_FALSE(rs->NoMatch());
    EXPECT_EQ(rs->Field(QStringLiteral("Ordinal")).toInt(), 17);
    // The auto-number goes on after the highest number ever given, as in the source.
    EXPECT_EQ(AddRow(*rs, {{"Name", QStringLiteral("after")}}), 51);
    db->Close();

    // The copy exists by now, so the name is taken and the call is refused like Create on an
    // existing file.
    EXPECT_EQ(ErrorOf([&] { dao::Database::Compact(path_, copy, kKey); }), 3204);
    EXPECT_EQ(ErrorOf([&] { dao::Database::Compact(PathIn("missing.mdb"), PathIn("c2.mdb"), kKey); }),
              ErrNo::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { dao::Database::Compact(path_, PathIn("c3.mdb"), "not-the-key"); }),
              ErrNo::NotADatabase);
    // A failed compaction must not leave a target behind, or a later try under that name would be
    // refused with 3204.
    EXPECT_FALSE(QFileInfo::exists(PathIn("c2.mdb")));
    EXPECT_FALSE(QFileInfo::exists(PathIn("c3.mdb")));
}

TEST_F(DaoTest, ACopyToAFreeNameLeavesAJournalFoundUnderItAndTakesTheNextName) {
    auto db = Make();
    // Another program's files under the name given, without a database of that name: each takes
    // the name and stays as it was.
    for (const char* suffix : {"-journal", "-wal"}) {
        SCOPED_TRACE(suffix);
        // Only the first name has a foreign file beside it. SQLite treats a journal next to a
        // database as its own, so a database created there could be changed by it or could destroy
        // it.
        const QString first = PathIn("Saved1.mdb"), second = PathIn("Saved2.mdb");
        QFile other(first + QLatin1String(suffix));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("another program's journal");
        other.close();
        int asked = 0;
        // The callback is asked for another name when the one given is taken. It offers the second
        // name once, so the copy has to succeed with that offer.
        const QString took = dao::CopyDatabaseToFreeName(*db, first, kKey, [&] {
            ++asked;
            return asked == 1 ? second : QString();
        });
        EXPECT_EQ(took.toStdString(), second.toStdString());
        EXPECT_EQ(ReadAll(first + QLatin1String(suffix)), "another program's journal");
        EXPECT_FALSE(QFileInfo::exists(first));
        // Both files go, so that the round for the next suffix starts with free names.
        ASSERT_TRUE(QFile::remove(first + QLatin1String(suffix)));
        ASSERT_TRUE(QFile::remove(second));
    }
}

TEST_F(DaoTest, CompactRefusesAnOpenSource) {
    auto db = Make();
    // Compact opens the source by its path and so meets the exclusive hold of db, even within the
    // same process.
    EXPECT_EQ(ErrorOf([&] { dao::Database::Compact(path_, PathIn("copy.mdb"), kKey); }), ErrNo::FileInUse);
    EXPECT_FALSE(QFileInfo::exists(PathIn("copy.mdb")));
}

// The compaction of a file the program holds: made through its own connection, which keeps every
// other opener out from the copy to the rename of the copy over the file.
TEST_F(DaoTest, AHeldFileIsCompactedAndReplacedWithoutEverBeingLetGo) {
    auto db = Make();
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    for (int i = 0; i < 5; ++i) AddRow(*rs, {{"Name", QStringLiteral("Held%1").arg(i)}, {"Ordinal", i}});
    rs->SetIndex(QStringLiteral("ByID"));
    // The cursor is put on the second row by ID, whose Ordinal is 1, so that the check after the
    // copies can tell whether it stayed there.
    rs->MoveFirst();
    rs->MoveNext();
    const QString copy = PathIn("copy.mdb");
    const QString saved = PathIn("saved.mdb");

    db->BeginTrans();
    // A compaction inside an open transaction must fail and leave no file; the test asks for an
    // error, not for a particular number.
    EXPECT_NE(ErrorOf([&] { db->CompactInto(copy, kKey); }), 0);
    db->Rollback();
    EXPECT_FALSE(QFileInfo::exists(copy));

    db->CompactInto(copy, kKey);
    dao::CopyDatabase(*db, saved, kKey);
    // Still held, and still in use: the cursor keeps its row, and writes go on.
    EXPECT_EQ(ErrorOf([&] { dao::Database::Open(path_, true, true, kKey); }), ErrNo::FileInUse);
    EXPECT_TRUE(dao::HeldExclusivelyHere(path_));
    EXPECT_EQ(rs->Field(QStringLiteral("Ordinal")).toInt(), 1);
    // This sixth row goes into the held file only. From here on the count tells the files apart: 6
    // in the original, 5 in both copies.
    AddRow(*rs, {{"Name", QStringLiteral("after the copy")}});
    EXPECT_EQ(dao::Database::Open(saved, true, true, kKey)
                  ->OpenRecordset(QStringLiteral("tblThing"))
                  ->RecordCount(),
              5);

    // A replacement that is not there: the file stays as it is, closed.
    ASSERT_FALSE(db->CloseReplacedBy(PathIn("missing.mdb")));
    EXPECT_FALSE(dao::HeldExclusivelyHere(path_));
    EXPECT_EQ(dao::Database::Open(path_, true, true, kKey)
                  ->OpenRecordset(QStringLiteral("tblThing"))
                  ->RecordCount(),
              6);

    db = dao::Database::Open(path_, true, false, kKey);
    // An SQLCipher file begins with its 16-byte random salt, so these bytes identify the file
    // itself, whatever rows it holds.
    const QByteArray copySalt = ReadAll(copy).left(16);
    ASSERT_TRUE(db->CloseReplacedBy(copy));
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The copy's salt under the old path shows that the copy itself was moved there, not that its
    // rows were written into the old file.
    EXPECT_EQ(ReadAll(path_).left(16), copySalt);
    // A journal or log left from the replaced file would not match the new one and must not stay
    // beside it.
    for (const QString& suffix : dao::CompanionSuffixes()) EXPECT_FALSE(QFileInfo::exists(path_ + suffix));
    // The row added after the copy went away with the old file, so the count is back to 5.
    EXPECT_EQ(dao::Database::Open(path_, true, true, kKey)
                  ->OpenRecordset(QStringLiteral("tblThing"))
                  ->RecordCount(),
              5);
}

TEST_F(DaoTest, TransactionsCommitAndRollBackWithCursorsStayingValid) {
    auto db = Make();
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    const int kept = AddRow(*rs, {{"Name", QStringLiteral("kept")}});
    rs->SetIndex(QStringLiteral("ByID"));
    rs->Seek(kept);

    db->BeginTrans();
    const int dropped = AddRow(*rs, {{"Name", QStringLiteral("dropped")}});
    rs->Edit();
    rs->SetField(QStringLiteral("Ordinal"), 5);
    rs->Update();
    db->Rollback();
    // The added row and the edit both belong to the transaction, so one row remains and its
    // Ordinal is null again instead of 5. The cursor must read the restored value, not one it
    // remembers.
    EXPECT_EQ(rs->RecordCount(), 1);
    EXPECT_TRUE(rs->Field(QStringLiteral("Ordinal")).isNull());
    rs->Seek(dropped);
    EXPECT_TRUE(rs->NoMatch());

    db->BeginTrans();
    const int committed = AddRow(*rs, {{"Name", QStringLiteral("committed")}});
    db->BeginTrans();  // nested
    AddRow(*rs, {{"Name", QStringLiteral("inner")}});
    // The inner rollback undoes only the row added since the second BeginTrans. The outer
    // transaction stays open and keeps its own row, which makes two with the row kept before.
    db->Rollback();
    db->CommitTrans(true);
    EXPECT_EQ(rs->RecordCount(), 2);
    rs->Seek(committed);
    EXPECT_FALSE(rs->NoMatch());

    // With no transaction open, both a commit and a rollback raise 3034 instead of being ignored.
    EXPECT_EQ(ErrorOf([&] { db->CommitTrans(); }), 3034);
    EXPECT_EQ(ErrorOf([&] { db->Rollback(); }), 3034);

    // A transaction left open when the database closes is rolled back.
    db->BeginTrans();
    AddRow(*rs, {{"Name", QStringLiteral("unfinished")}});
    db->Close();
    EXPECT_EQ(Reopen()->OpenRecordset(QStringLiteral("tblThing"))->RecordCount(), 2);
}

// The count of write transactions: one for each update committed on its own and one for each
// outermost transaction that writes, however many rows it changes; reads, a rolled-back
// transaction and the exclusive open's lock count nothing.
TEST_F(DaoTest, WriteCommitsCountsEachWriteTransactionOnce) {
    Make()->Close();
    // The count is read after the file was created, so the commits that built its table are not
    // part of the comparison.
    int64_t before = dao::WriteCommits();
    auto db = Reopen();
    EXPECT_EQ(dao::WriteCommits(), before) << "the open";
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    struct Step {
        const char* what;
        std::function<void()> run;
        int64_t commits;
    };
    // The first step sets this and the second seeks it, so the steps depend on running in the
    // order of the array.
    int id = 0;
    const Step steps[] = {
        {"an added row",
         [&] {
             id = AddRow(*rs, {{"Name", QStringLiteral("a")}});
         },
         1},
        {"an edit of three fields",
         [&] {
             rs->SetIndex(QStringLiteral("ByID"));
             rs->Seek(id);
             rs->Edit();
             rs->SetField(QStringLiteral("Ordinal"), 3);
             rs->SetField(QStringLiteral("Small"), 4);
             rs->SetField(QStringLiteral("Amount"), 2.5);
             // The three fields are gathered in the edit and written by this one Update, hence one
             // commit.
             rs->Update();
         },
         1},
        {"reads and a walk",
         [&] {
             (void)rs->Field(QStringLiteral("Name"));
             rs->MoveFirst();
             while (!rs->Eof()) rs->MoveNext();
         },
         0},
        {"a transaction of two rows and a nested one",
         [&] {
             dao::Transaction outer(*db);
             AddRow(*rs, {{"Name", QStringLiteral("b")}});
             {
                 dao::Transaction inner(*db);
                 AddRow(*rs, {{"Name", QStringLiteral("c")}});
                 // Committing the nested transaction counts nothing by itself; the step's single
                 // commit comes from the outer one.
                 inner.Commit();
             }
             outer.Commit(true);
         },
         1},
        {"a rolled-back transaction",
         [&] {
             // It is never committed, so its destructor rolls the row back when the lambda ends.
             dao::Transaction dropped(*db);
             AddRow(*rs, {{"Name", QStringLiteral("d")}});
         },
         0},
    };
    for (const Step& step : steps) {
        before = dao::WriteCommits();
        step.run();
        EXPECT_EQ(dao::WriteCommits() - before, step.commits) << step.what;
    }
    // The rows a, b and c remain, while d went with its transaction.
    EXPECT_EQ(rs->RecordCount(), 3);
}

TEST_F(DaoTest, ClosingTheDatabaseEndsItsCursors) {
    auto db = Make();
    auto rs = db->OpenRecordset(QStringLiteral("tblThing"));
    AddRow(*rs, {{"Name", QStringLiteral("x")}});
    db->Close();
    // The cursor object outlives the connection but must raise an error instead of reading from a
    // closed database.
    EXPECT_EQ(ErrorOf([&] { rs->Field(QStringLiteral("Name")); }), ErrNo::ObjectInvalid);
    EXPECT_EQ(ErrorOf([&] { rs->MoveFirst(); }), ErrNo::ObjectInvalid);
    EXPECT_EQ(ErrorOf([&] { db->OpenRecordset(QStringLiteral("tblThing")); }), ErrNo::ObjectInvalid);
    // The database object goes before its cursor here, so closing and destroying the cursor
    // afterwards must not depend on it.
    db.reset();
    rs->Close();
    rs.reset();
    // The file is free again.
    EXPECT_EQ(ErrorOf([&] { Reopen()->Close(); }), 0);
}

TEST_F(DaoTest, VersionNamesTheEngine) {
    auto db = Make();
    const QString v = db->Version();
    EXPECT_TRUE(v.startsWith(QStringLiteral("SQLCipher 3.4"))) << v.toStdString();
    EXPECT_TRUE(v.contains(QStringLiteral("(SQLite 3."))) << v.toStdString();
}

TEST(DatabaseKey, ComesFromTheEnvironmentWithTheFixedDefault) {
    // The variable belongs to the whole process and other tests open files with a key, so its
    // value is kept and put back at the end.
    const QByteArray saved = qgetenv("TYPHOTOALBUM_DB_KEY");
    qunsetenv("TYPHOTOALBUM_DB_KEY");
    EXPECT_EQ(dao::DatabaseKey(), QByteArray("Ze4KuWq"));
    qputenv("TYPHOTOALBUM_DB_KEY", "another key");
    // The changed value is seen at once, so the key is read from the environment on each call and
    // not remembered from the first.
    EXPECT_EQ(dao::DatabaseKey(), QByteArray("another key"));
    qputenv("TYPHOTOALBUM_DB_KEY", "");
    EXPECT_EQ(dao::DatabaseKey(), QByteArray("Ze4KuWq"));
    // A null array means that the variable was not set, which is different from being set to
    // nothing; each state is restored as it was.
    if (saved.isNull())
        qunsetenv("TYPHOTOALBUM_DB_KEY");
    else
        qputenv("TYPHOTOALBUM_DB_KEY", saved);
}
