#pragma once
// A private print system for tests: a cupsd of its own, started in the foreground on a local
// socket in a temporary folder (no network port, its own configuration, spool, cache, state and
// logs), with queues whose backend is a small script of the fixture that copies each job's PDF
// into the fixture's output folder. The program and the command-line tools reach it through
// CUPS_SERVER, which the fixture sets while it runs. The cupsd is stopped by its process id
// when the fixture ends (also when a test fails). Nothing touches the machine's own print
// system.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "support/ShortFolder.h"

class QProcess;

namespace printtest {

// How a private print system is started; a test of a print system that does not start changes it.
struct PrivateCupsOptions {
    // The socket cupsd is told to listen on; "" for the socket where the tools look for it.
    QString listenSocket;
    // How long cupsd has to answer before it counts as one that does not start.
    int startSeconds = 10;
    // The group of the print system's administrators ("" for the group of this process).
    QByteArray systemGroup;
};

class PrivateCups {
public:
    using Options = PrivateCupsOptions;

    explicit PrivateCups(const Options& options = {});
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // "" when the print system is running (it answered "scheduler is running"); otherwise why it
    // could not start (cupsd missing, ended at once, or not running within its time limit).
    QString Problem() const { return problem_; }
    bool Running() const { return problem_.isEmpty(); }

    // Adds a queue whose backend writes each job into OutputFolder() as "<queue>-<job id>.pdf".
    bool AddPdfQueue(const QString& name);
    // Adds a cups-pdf queue described by that PPD file, with these PPD or IPP defaults set by the
    // administrator ("Resolution=600dpi", "printer-resolution-default=150dpi").
    bool AddCupsPdfQueue(const QString& name, const QString& ppd, const QStringList& defaults = {});
    // Stops the queue from accepting jobs (the spooler then refuses every new job).
    bool RejectJobs(const QString& name);
    bool RemoveQueue(const QString& name);
    bool SetDefault(const QString& name);

    // The jobs the print system lists as completed (lpstat -W completed -o), one line each.
    QStringList CompletedJobs();
    // Waits up to a few seconds until no job is pending or processing; false on time-out.
    bool WaitUntilIdle();
    // The PDF files the backend wrote, sorted by job id.
    QStringList OutputFiles() const;
    QString OutputFolder() const;
    QString Socket() const;

    // Runs a command-line tool of the print system against this cupsd: its exit code, its output.
    int Tool(const QString& program, const QStringList& args, QString* output = nullptr);

private:
    bool Start(const Options& options);
    void Stop();

    // Holds the socket: its path must fit a socket address, however long TMPDIR is.
    QTemporaryDir dir_{
        testsupport::SocketFolderTemplate(QStringLiteral("cups"), QStringLiteral("cups.sock"))};
    std::unique_ptr<QProcess> cupsd_;
    QString problem_;
    QByteArray previousServer_;
    bool hadServer_ = false;
};

}  // namespace printtest
