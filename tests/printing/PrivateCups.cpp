// The private print system of the tests.

#include "PrivateCups.h"

#include <cups/cups.h>
#include <grp.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>

namespace printtest {

namespace {

// Gives true only when every byte was written and the mode, if one was asked for, was set. The
// mode is applied after the close; empty permissions leave the file with those it was created
// with, as the two configuration files do.
bool WriteFile(const QString& path, const QByteArray& text, QFile::Permissions permissions = {}) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    if (f.write(text) != text.size()) return false;
    f.close();
    return permissions ? f.setPermissions(permissions) : true;
}

// The PATH is searched first, then the sbin folders, which an ordinary user's PATH often leaves
// out although cupsd and lpadmin are usually installed there. An empty string means the program is
// in neither.
QString Program(const QString& name) {
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

// A group id without an entry in the group database gives a null pointer, hence the fallback to
// "root". The name must exist on the machine, since cupsd ends at once on a SystemGroup it does
// not know.
QByteArray GroupName() {
    const struct group* g = getgrgid(getgid());
    return g ? QByteArray(g->gr_name) : QByteArray("root");
}

// Takes the digits after the last dash, so a queue name may hold dashes itself: "My-Queue-12.pdf"
// gives 12. A name that does not end in a number gives 0 and sorts first.
int JobNumber(const QString& file) {
    const QString base = QFileInfo(file).completeBaseName();
    return base.mid(base.lastIndexOf(QLatin1Char('-')) + 1).toInt();
}

}  // namespace

// The caller's CUPS_SERVER is noted before Start can change it, because Stop puts it back from
// these two members; the flag tells a variable that was unset from one set to an empty value.
// After a failed start Stop runs right away, so the object lives on only to tell its Problem().
PrivateCups::PrivateCups(const Options& options) {
    hadServer_ = qEnvironmentVariableIsSet("CUPS_SERVER");
    previousServer_ = qgetenv("CUPS_SERVER");
    if (!Start(options)) Stop();
}

// The body runs before the members are destroyed, so the daemon has ended before dir_ removes the
// folder that holds its socket and spool. After a failed start this is a second Stop, which finds
// no process and restores the same values.
PrivateCups::~PrivateCups() { Stop(); }

QString PrivateCups::OutputFolder() const { return dir_.path() + QStringLiteral("/out"); }
QString PrivateCups::Socket() const { return dir_.path() + QStringLiteral("/cups.sock"); }

// Each way out with false must set problem_ first: Running() looks at nothing but whether that
// text is empty.
bool PrivateCups::Start(const Options& options) {
    const QString cupsd = Program(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || Program(QStringLiteral("lpadmin")).isEmpty() ||
        Program(QStringLiteral("lpstat")).isEmpty()) {
        problem_ = QStringLiteral("cupsd, lpadmin or lpstat is not installed (scripts/setup installs them)");
        return false;
    }
    const QString cupsExec = QStringLiteral("/usr/lib/cups/daemon/cups-exec");
    if (!QFileInfo(cupsExec).isExecutable()) {
        problem_ = QStringLiteral("the print system's cups-exec is missing");
        return false;
    }
    // A local socket's address holds a path of only 108 bytes on Linux, its end mark included. The
    // size is taken in UTF-8 bytes, since a letter outside ASCII takes more than one.
    if (!dir_.isValid() || Socket().toUtf8().size() > 100) {
        problem_ = QStringLiteral("no short temporary folder for the print system's socket");
        return false;
    }
    const QString root = dir_.path();
    for (const char* sub : {"etc", "etc/ppd", "spool", "spool/tmp", "cache", "state", "log", "out", "bin",
                            "bin/backend", "bin/filter", "bin/daemon"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    // mkpath leaves the mode to the process's umask, so it is set outright: the owner may write,
    // all others may only list and read.
    QFile::setPermissions(OutputFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                              QFile::ExeOther);
    // The programs the daemon runs: its own launcher and the fixture's backend, which copies the
    // job's file into the output folder.
    QFile::link(cupsExec, root + QStringLiteral("/bin/daemon/cups-exec"));
    const QString cupsPdf = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
    // This backend is optional: only the queues of AddCupsPdfQueue use it, so a machine without it
    // can still start the print system.
    if (QFileInfo::exists(cupsPdf)) QFile::link(cupsPdf, root + QStringLiteral("/bin/backend/cups-pdf"));
    // CUPS passes the job id as the first argument and the file as the sixth, or the data on
    // standard input when there is no sixth. Job 3 of queue Album is written as "Album-3.pdf.part"
    // and renamed to "Album-3.pdf" only when complete, so OutputFiles(), which lists "*.pdf", does
    // not meet half a file. A copy or rename that fails ends with 1, which tells cupsd that the
    // job failed.
    const QByteArray backend =
        "#!/bin/sh\n"
        "# Test backend: no arguments lists the device; otherwise the job goes to the output folder.\n"
        "if [ $# -eq 0 ]; then echo 'direct typdf \"Unknown\" \"Test PDF writer\"'; exit 0; fi\n"
        "out=\"" +
        OutputFolder().toUtf8() +
        "/${PRINTER}-$1.pdf\"\n"
        "if [ -n \"$6\" ]; then cp \"$6\" \"$out.part\"; else cat > \"$out.part\"; fi || exit 1\n"
        "mv \"$out.part\" \"$out\" || exit 1\n"
        "exit 0\n";
    // Mode 0700: run as the daemon's own user, which owns the output folder.
    if (!WriteFile(root + QStringLiteral("/bin/backend/typdf"), backend,
                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        problem_ = QStringLiteral("cannot write the test backend");
        return false;
    }
    const QByteArray r = root.toUtf8();
    // Only the daemon is told of a different socket; the tools go on asking at Socket(). That is
    // how a test gets a cupsd that runs but is never reached.
    const QString listen = options.listenSocket.isEmpty() ? Socket() : options.listenSocket;
    // The one Listen line names a local socket, so no network port is opened. PreserveJobHistory
    // keeps finished jobs in the list that CompletedJobs() reads.
    const QByteArray conf = "Listen " + listen.toUtf8() +
                            "\n"
                            "LogLevel warn\n"
                            "Browsing No\n"
                            "DefaultAuthType None\n"
                            "WebInterface No\n"
                            "JobRetryLimit 0\n"
                            "PreserveJobHistory Yes\n"
                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                            "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    // ServerBin is where cupsd looks for its backends and cups-exec, which is why they were linked
    // or written under bin above. The other paths keep spool, cache, state and logs inside the
    // temporary folder.
    const QByteArray files = "ServerRoot " + r + "/etc\n" + "ServerBin " + r + "/bin\n" + "RequestRoot " + r +
                             "/spool\n" + "TempDir " + r + "/spool/tmp\n" + "CacheDir " + r + "/cache\n" +
                             "StateDir " + r + "/state\n" + "AccessLog " + r + "/log/access_log\n" +
                             "ErrorLog " + r + "/log/error_log\n" + "PageLog " + r + "/log/page_log\n" +
                             "Printcap " + r + "/state/printcap\n" + "SystemGroup " +
                             (options.systemGroup.isEmpty() ? GroupName() : options.systemGroup) + "\n";
    if (!WriteFile(root + QStringLiteral("/etc/cupsd.conf"), conf) ||
        !WriteFile(root + QStringLiteral("/etc/cups-files.conf"), files)) {
        problem_ = QStringLiteral("cannot write the print system's configuration");
        return false;
    }

    // The variable serves the processes started from here on, the call below libcups within this
    // process. Both come after the checks and the file writing, so a start that fails earlier has
    // not touched them.
    qputenv("CUPS_SERVER", Socket().toUtf8());
    cupsSetServer(Socket().toUtf8().constData());  // libcups keeps the server it first read

    cupsd_ = std::make_unique<QProcess>();
    cupsd_->setProgram(cupsd);
    // With -f cupsd stays in the foreground as the direct child of this process. Without it the
    // daemon would detach, and neither the process id that Stop signals nor the wait for its end
    // would belong to it.
    cupsd_->setArguments({QStringLiteral("-f"), QStringLiteral("-c"),
                          root + QStringLiteral("/etc/cupsd.conf"), QStringLiteral("-s"),
                          root + QStringLiteral("/etc/cups-files.conf")});
    // cupsd's complaints on standard error then come out of the same readAll() that fills the
    // problem text.
    cupsd_->setProcessChannelMode(QProcess::MergedChannels);
    cupsd_->start();
    if (!cupsd_->waitForStarted(5000)) {
        problem_ = QStringLiteral("cupsd did not start");
        return false;
    }
    // lpstat -r ends with 0 also when it finds no scheduler ("scheduler is not running"): only
    // its answer tells a cupsd that runs.
    const auto errorLog = [&] {
        QFile log(root + QStringLiteral("/log/error_log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed() : QString();
    };
    QString answer;
    QElapsedTimer t;
    t.start();
    // The time is looked at only between rounds, and one round may last 50 ms plus the run of
    // lpstat, so the wait can go somewhat past startSeconds.
    while (t.elapsed() < qint64(options.startSeconds) * 1000) {
        // Without an event loop QProcess learns that its process ended only while it waits for it.
        if (cupsd_->waitForFinished(50) || cupsd_->state() == QProcess::NotRunning) {
            QStringList words{QString::fromUtf8(cupsd_->readAll()).trimmed(), errorLog()};
            // Either source may be empty, for instance when cupsd ended before it opened its log;
            // dropping empty parts keeps stray blanks out of the message.
            words.removeAll(QString());
            problem_ = QStringLiteral("cupsd ended at once: ") + words.join(QLatin1Char(' '));
            return false;
        }
        answer.clear();
        // A whole line has to match, so "scheduler is not running" does not pass, and other lines
        // in the merged output do no harm.
        if (Tool(QStringLiteral("lpstat"), {QStringLiteral("-r")}, &answer) == 0 &&
            answer.split(QLatin1Char('\n')).contains(QStringLiteral("scheduler is running")))
            return true;
    }
    // The last arg() fills %2 and %3 in one pass, so a percent sign followed by a digit in
    // lpstat's answer is not taken for a place to fill.
    problem_ = QStringLiteral("cupsd did not start within %1 s (lpstat -r: \"%2\"): %3")
                   .arg(options.startSeconds)
                   .arg(answer.trimmed(), errorLog());
    return false;
}

// Works from any state Start leaves behind, also when no process was ever made. The daemon gets
// SIGTERM and 5 seconds to end in order, then SIGKILL.
void PrivateCups::Stop() {
    if (cupsd_ && cupsd_->state() != QProcess::NotRunning) {
        const qint64 pid = cupsd_->processId();
        // The check matters because kill() with process id 0 would signal the whole process group
        // of the test program.
        if (pid > 0) ::kill(pid_t(pid), SIGTERM);
        if (!cupsd_->waitForFinished(5000)) {
            if (pid > 0) ::kill(pid_t(pid), SIGKILL);
            cupsd_->waitForFinished(2000);
        }
    }
    cupsd_.reset();
    if (hadServer_)
        qputenv("CUPS_SERVER", previousServer_);
    else
        qunsetenv("CUPS_SERVER");
    // Null makes libcups work out its server afresh at the next use. It comes after the variable
    // is restored, so that it does not read the private socket again.
    cupsSetServer(nullptr);
}

// Gives -1 when the tool is not found, does not finish within 10 seconds or crashes, so a
// comparison with 0 covers these cases too. The socket is put into the tool's own environment,
// which makes it independent of what this process's CUPS_SERVER holds at the time.
int PrivateCups::Tool(const QString& program, const QStringList& args, QString* output) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), Socket());
    p.setProcessEnvironment(env);
    QString path = Program(program);
    if (path.isEmpty()) return -1;
    p.start(path, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (output) *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool PrivateCups::AddPdfQueue(const QString& name) {
    // A daemon that has just started may still turn the first request away: try a few times.
    QString out;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The place of -E counts: after -p it enables the queue and lets it accept jobs, before it
        // it would ask for encryption. The raw model passes the job on unfiltered, so the backend
        // receives the PDF as it was sent.
        if (Tool(QStringLiteral("lpadmin"),
                 {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
                  QStringLiteral("typdf:/"), QStringLiteral("-m"), QStringLiteral("raw")},
                 &out) == 0)
            return true;
        QThread::msleep(200);
    }
    qWarning("lpadmin could not add the queue %s: %s", qPrintable(name), qPrintable(out));
    return false;
}

bool PrivateCups::AddCupsPdfQueue(const QString& name, const QString& ppd, const QStringList& defaults) {
    QStringList args{
        QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
        QStringLiteral("-P"), ppd};
    // Each default needs an -o of its own: "Resolution=600dpi" becomes the two arguments "-o" and
    // "Resolution=600dpi".
    for (const QString& d : defaults) args << QStringLiteral("-o") << d;
    QString out;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (Tool(QStringLiteral("lpadmin"), args, &out) == 0) return true;
        QThread::msleep(200);
    }
    qWarning("lpadmin could not add the queue %s: %s", qPrintable(name), qPrintable(out));
    return false;
}

// cupsreject is not among the tools Start checks for; where it is not installed, Tool gives -1 and
// this gives false.
bool PrivateCups::RejectJobs(const QString& name) { return Tool(QStringLiteral("cupsreject"), {name}) == 0; }

bool PrivateCups::RemoveQueue(const QString& name) {
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), name}) == 0;
}

bool PrivateCups::SetDefault(const QString& name) {
    return Tool(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name}) == 0;
}

QStringList PrivateCups::CompletedJobs() {
    QString out;
    Tool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"), QStringLiteral("-o")},
         &out);
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool PrivateCups::WaitUntilIdle() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        QString out;
        // Without -W lpstat lists only jobs that are not completed, so the list runs empty as the
        // last job ends.
        Tool(QStringLiteral("lpstat"), {QStringLiteral("-o")}, &out);
        if (out.trimmed().isEmpty()) return true;
        QThread::msleep(100);
    }
    return false;
}

QStringList PrivateCups::OutputFiles() const {
    QStringList files;
    for (const QString& name : QDir(OutputFolder()).entryList({QStringLiteral("*.pdf")}, QDir::Files))
        files << OutputFolder() + QLatin1Char('/') + name;
    // Sorting by number puts "Album-9.pdf" before "Album-10.pdf", which name order would reverse.
    // One cupsd numbers the jobs of all its queues in a single series, so files of several queues
    // also come in the order their jobs were made.
    std::sort(files.begin(), files.end(),
              [](const QString& a, const QString& b) { return JobNumber(a) < JobNumber(b); });
    return files;
}

}  // namespace printtest
