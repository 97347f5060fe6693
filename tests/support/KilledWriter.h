#pragma once
// Writers in a child process killed with SIGKILL while they hold a database file: the journals a
// crash leaves beside the file. The log of an album file with one committed edit in it, and the
// hot rollback journal of a transaction that had begun to write into the file.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <functional>
#include <optional>

#include "ForkedChild.h"
#include "platform/dao/Dao.h"

namespace testsupport {

// Runs `write` in a child process, which kills itself where its files are to be left (with its
// database still open: a close would tidy them); returns what the child left in the file `left`.
inline QByteArray LeftByKilledChild(const std::function<void()>& write, const QString& left) {
    const pid_t child = ForkChild();
    EXPECT_GE(child, 0);
    if (child < 0) return QByteArray();
    if (child == 0) {
        try {
            write();
        } catch (...) {
        }
        ::_exit(3);
    }
    const std::optional<int> status =
        WaitForChild(child, "the writer that kills itself beside " + left.toStdString(), ChildDeadline());
    if (!status) return QByteArray();
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL) << *status;
    QFile file(left);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the log the killed writer left beside `path`.
inline QByteArray KilledWritersLog(const QString& path, const QByteArray& key,
                                   const std::function<void(dao::Database&)>& edit) {
    const QByteArray log = LeftByKilledChild(
        [&] {
            auto db = dao::Database::Open(path, true, false, key);
            edit(*db);
            ::raise(SIGKILL);
        },
        path + QStringLiteral("-wal"));
    EXPECT_GT(log.size(), 0);
    return log;
}

// The log a writer of the album file `path` leaves beside it, killed after it renamed album 1.
inline QByteArray KilledRenamersLog(const QString& path, const QString& name) {
    return KilledWritersLog(path, dao::DatabaseKey(), [&](dao::Database& db) {
        auto rs = db.OpenRecordset(QStringLiteral("tblAlbum"));
        rs->SetIndex(QStringLiteral("ByID"));
        rs->Seek(1);
        rs->Edit();
        rs->SetField(QStringLiteral("Name"), name);
        rs->Update();
    });
}

// The first bytes of a rollback journal that the engine plays back: a journal without them (one
// whose transaction never wrote into its file) is not hot and is never played back.
inline const QByteArray& HotJournalMagic() {
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    return magic;
}

// A writer in a child process opens `path` through the engine with the key, begins a
// transaction and writes more than its cache holds, so that the engine writes pages into the
// file and marks the journal hot, and is killed there. Returns the rollback journal it left
// beside the file; the file's next opener plays it back and gets the file as it was.
inline QByteArray KilledWritersJournal(const QString& path, const QByteArray& key) {
    const QByteArray journal = LeftByKilledChild(
        [&] {
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                    SQLITE_OK &&
                sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK &&
                sqlite3_exec(db,
                             "PRAGMA journal_mode=DELETE; PRAGMA cache_size=2; BEGIN; "
                             "CREATE TABLE killed_writer(b BLOB); "
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                             "INSERT INTO killed_writer SELECT randomblob(900) FROM n;",
                             nullptr, nullptr, nullptr) == SQLITE_OK)
                ::raise(SIGKILL);
        },
        path + QStringLiteral("-journal"));
    EXPECT_TRUE(journal.startsWith(HotJournalMagic())) << journal.left(8).toHex().toStdString();
    return journal;
}

}  // namespace testsupport
