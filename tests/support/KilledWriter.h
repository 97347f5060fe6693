#pragma once
// A writer in a child process that opens a database file exclusively, makes one edit and is
// killed with SIGKILL while it holds the file: the log a crash leaves beside the file, with that
// edit in it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <functional>

#include "platform/dao/Dao.h"

namespace testsupport {

// Returns the log the killed writer left beside `path`.
inline QByteArray KilledWritersLog(const QString& path, const QByteArray& key,
                                   const std::function<void(dao::Database&)>& edit) {
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            auto db = dao::Database::Open(path, true, false, key);
            edit(*db);
            ::raise(SIGKILL);
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    QFile file(path + QStringLiteral("-wal"));
    const QByteArray log = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    EXPECT_GT(log.size(), 0);
    return log;
}

}  // namespace testsupport
