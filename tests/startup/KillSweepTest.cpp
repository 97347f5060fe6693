// The database file set under a kill at every file-changing system call of a run: the start-up's
// recovery, open and schema upgrade, a write-through edit, the close and the backup rotation.
// The run is a real child process (helper/KillSweepHelper.cpp) traced with ptrace (a seccomp
// filter stops it only at the calls that may change files) and killed
// with SIGKILL either as the call is entered or right after it returned; then the start-up's
// database step runs here on whatever the child left, and must open the newest committed work:
// never a backup, a new database, or nothing in its place.
//
// CI kills at calls spread over the first and the last call of every step of three kinds of run
// (a step: calls of one kind on one file in a row, such as the pages of one copy), on both sides
// of each call; scripts/killsweep sets
// TY_KILLSWEEP_LONG for the long sweep: every call, and then every call again with the start-up
// that follows the kill killed in turn, and runs it as several processes side by side, each with
// its share of the kill points (TY_KILLSWEEP_SHARD).

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <algorithm>
#include <optional>

#include "ForkedChild.h"
#include "StartupDbFixture.h"
#include "src/core/Traced.h"

namespace {

// Whether the descriptor of the traced process names a file (not a pipe, socket or device).
bool NamesFile(pid_t pid, unsigned long long fd) {
    char link[PATH_MAX];
    const QByteArray proc = QByteArray("/proc/") + QByteArray::number(pid) + "/fd/" + QByteArray::number(fd);
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link - 1);
    if (n <= 0) return false;
    link[n] = '\0';
    return link[0] == '/' && std::strncmp(link, "/dev/", 5) != 0;
}

bool OpensForWriting(unsigned long long flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

// True for a system call that changes a file or a folder.
bool ChangesFiles(pid_t pid, const user_regs_struct& r) {
    switch (r.orig_rax) {
        case SYS_write:
        case SYS_pwrite64:
        case SYS_writev:
        case SYS_pwritev:
        case SYS_pwritev2:
        case SYS_fsync:
        case SYS_fdatasync:
        case SYS_ftruncate:
        case SYS_fallocate:
            return NamesFile(pid, r.rdi);
        case SYS_sendfile:
        case SYS_copy_file_range:
        case SYS_rename:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_unlink:
        case SYS_unlinkat:
        case SYS_truncate:
        case SYS_link:
        case SYS_linkat:
        case SYS_symlink:
        case SYS_mkdir:
        case SYS_mkdirat:
        case SYS_rmdir:
        case SYS_creat:
            return true;
        case SYS_open:
            return OpensForWriting(r.rsi);
        case SYS_openat:
            return OpensForWriting(r.rdx);
        default:
            return false;
    }
}

// The system calls that may change a file or a folder, watched in the child.
const long kWatched[] = {SYS_write,           SYS_pwrite64,  SYS_writev,    SYS_pwritev,   SYS_pwritev2,
                         SYS_fsync,           SYS_fdatasync, SYS_ftruncate, SYS_fallocate, SYS_sendfile,
                         SYS_copy_file_range, SYS_rename,    SYS_renameat,  SYS_renameat2, SYS_unlink,
                         SYS_unlinkat,        SYS_truncate,  SYS_link,      SYS_linkat,    SYS_symlink,
                         SYS_mkdir,           SYS_mkdirat,   SYS_rmdir,     SYS_creat,     SYS_open,
                         SYS_openat};

struct Outcome {
    bool Killed = false;
    bool Committed = false;        // the helper said its edit was committed before the kill
    int CallsBeforeCommitted = 0;  // file-changing calls made before it said so
    int ExitStatus = -1;           // when it ran to its end
    int Calls = 0;                 // file-changing calls seen
    // Per call: the system call and, for a call on a descriptor, the file it names. A run of
    // equal entries is one step (the pages of one file written one after another).
    std::vector<QByteArray> Steps;
};

QByteArray StepOf(pid_t pid, const user_regs_struct& r) {
    QByteArray step = QByteArray::number(qulonglong(r.orig_rax));
    char link[PATH_MAX];
    const QByteArray proc =
        QByteArray("/proc/") + QByteArray::number(pid) + "/fd/" + QByteArray::number(r.rdi);
    const ssize_t n = ::readlink(proc.constData(), link, sizeof link - 1);
    if (n > 0) step += ' ' + QByteArray(link, int(n));
    return step;
}

// Runs the helper, killing it at the killAt-th file-changing call (1-based; 0: never), as the
// call is entered or, with afterCall, once it has returned.
Outcome RunHelper(int killAt, bool afterCall, const QString& newName) {
    Outcome outcome;
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t pid = testsupport::ForkChild();
    if (pid < 0) return outcome;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::dup2(null, 3);
        ::setenv("TY_KILLSWEEP_NAME", newName.toUtf8().constData(), 1);
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        // Only the calls that may change files stop the child: everything else runs at full speed.
        std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        for (const long nr : kWatched) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(nr), 0, 1));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(126);
        ::execl(TY_KILLSWEEP_HELPER, TY_KILLSWEEP_HELPER, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    // The helper's next stop or its end, within the time limit of the whole run.
    const auto next = [&](const char* what) {
        const std::optional<int> got = testsupport::WaitForChild(pid, what, deadline);
        if (got) status = *got;
        return got.has_value();
    };
    if (!next("the traced helper's start")) return outcome;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL);
    const auto killNow = [&] {
        ::kill(pid, SIGKILL);
        outcome.Killed = next("the killed helper's end");
    };
    bool killAtExit = false;
    ::ptrace(PTRACE_CONT, pid, nullptr, nullptr);
    while (next("the traced helper's next file-changing call or its end")) {
        if (WIFEXITED(status)) {
            outcome.ExitStatus = WEXITSTATUS(status);
            break;
        }
        if (WIFSIGNALED(status)) break;
        int deliver = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            // The entry of a watched call.
            user_regs_struct regs{};
            ::ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            if (regs.orig_rax == SYS_write && regs.rdi == 3 && !outcome.Committed) {
                outcome.Committed = true;
                outcome.CallsBeforeCommitted = outcome.Calls;
            }
            if (ChangesFiles(pid, regs)) {
                if (killAt == 0) outcome.Steps.push_back(StepOf(pid, regs));
                if (++outcome.Calls == killAt) {
                    if (!afterCall) {
                        killNow();
                        break;
                    }
                    // Let the call run and stop once it has returned.
                    killAtExit = true;
                    ::ptrace(PTRACE_SYSCALL, pid, nullptr, nullptr);
                    continue;
                }
            }
        } else if (WSTOPSIG(status) == (SIGTRAP | 0x80)) {
            if (killAtExit) {
                killNow();
                break;
            }
        } else if (WSTOPSIG(status) != SIGTRAP) {
            deliver = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<intptr_t>(deliver)));
    }
    return outcome;
}

// One kind of run: the files it starts from and the name album 1 has before the run's edit.
struct Scenario {
    const char* Name;
    std::function<void()> Make;  // builds the program folder's files
    QString NameBefore;          // the newest committed name when the edit did not happen
    bool MainKept;               // the main file must never be replaced
};

// Kill points per kind of run in the short sweep, each killed on both sides of its call.
constexpr size_t kShortPoints = 50;

// The long sweep's share of this process: TY_KILLSWEEP_SHARD=i/n takes every n-th kill point from
// the i-th on (0 <= i < n), so that n processes side by side sweep them all; without it, all.
struct Shard {
    int Index = 0;
    int Count = 1;
};

Shard ShardOfThisRun() {
    const QString given = qEnvironmentVariable("TY_KILLSWEEP_SHARD");
    if (given.isEmpty()) return {};
    const QStringList parts = given.split(QLatin1Char('/'));
    bool indexRead = false, countRead = false;
    const int index = parts.size() == 2 ? parts[0].toInt(&indexRead) : -1;
    const int count = parts.size() == 2 ? parts[1].toInt(&countRead) : 0;
    if (!indexRead || !countRead || count < 1 || index < 0 || index >= count) {
        ADD_FAILURE() << "TY_KILLSWEEP_SHARD must be i/n with 0 <= i < n, not " << given.toStdString();
        return {};
    }
    return {index, count};
}

class KillSweep : public StartupDbTest {
protected:
    QString templateFolder_;

    void SetUp() override {
        StartupDbTest::SetUp();
        templateFolder_ = Folder() + QStringLiteral("-template");
        QDir(templateFolder_).removeRecursively();
    }
    void TearDown() override {
        QDir(templateFolder_).removeRecursively();
        StartupDbTest::TearDown();
    }

    // Keeps the program folder's files as they are now, to be put back before every kill point.
    void SaveTemplate() {
        QDir(templateFolder_).removeRecursively();
        CopyTree(Folder(), templateFolder_);
    }
    void RestoreTemplate() {
        CloseEverything();
        ResetState();
        modCommonDB::RegisterShutDownSteps();
        ClearFolder();
        CopyTree(templateFolder_, Folder());
    }
    static void CopyTree(const QString& from, const QString& to) {
        QDir().mkpath(to);
        const QDir dir(from);
        for (const QFileInfo& info :
             dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString target = to + QLatin1Char('/') + info.fileName();
            if (info.isDir())
                CopyTree(info.filePath(), target);
            else
                QFile::copy(info.filePath(), target);
        }
    }

    // The start-up's database step on what a killed run left; returns album 1's name in the
    // database it opened, or what went wrong.
    QString NextStart(const Scenario& s) {
        Globals::Reset();
        const bool ended =
            Ends([] { Traced(QStringLiteral("modMain.Initialize"), [] { modMain::InitializeDatabase(); }); });
        if (ended || !Globals::DatabaseOpen)
            return QStringLiteral("<start failed: ") + ReadLog().left(300) + QLatin1Char('>');
        CloseEverything();
        if (s.MainKept && !KeptAside().isEmpty())
            return QStringLiteral("<main file replaced: ") + ReadLog().left(300) + QLatin1Char('>');
        return AlbumName(MainPath());
    }

    // Sweeps the kill points of the run; returns the kill points that failed. every: each call,
    // on both sides; otherwise the first and the last call of each step, on both sides, which
    // passes every change of state and leaves out the middle of long runs of page writes.
    QStringList Sweep(const Scenario& s, bool every, bool killTheRestartToo, int* points) {
        QStringList failures;
        RestoreTemplate();
        const Outcome whole = RunHelper(0, false, QStringLiteral("New"));
        EXPECT_EQ(whole.ExitStatus, 0) << s.Name;
        EXPECT_TRUE(whole.Committed) << s.Name;
        EXPECT_GT(whole.Calls, 10) << s.Name;
        const auto edge = [&](int n) {
            const auto& st = whole.Steps;
            const size_t i = size_t(n - 1);
            return i == 0 || i + 1 >= st.size() || st[i] != st[i - 1] || st[i] != st[i + 1];
        };
        std::vector<int> chosen;
        for (int n = 1; n <= whole.Calls; ++n)
            if (every || edge(n)) chosen.push_back(n);
        if (!every && chosen.size() > kShortPoints) {
            // Spread evenly over the run, the first and the last call always among them.
            std::vector<int> spread;
            for (size_t i = 0; i < kShortPoints; ++i)
                spread.push_back(chosen[i * (chosen.size() - 1) / (kShortPoints - 1)]);
            chosen = spread;
        }
        // The edit's commit, on both sides of its last call and of the call after it.
        for (const int n : {whole.CallsBeforeCommitted, whole.CallsBeforeCommitted + 1})
            if (n >= 1 && n <= whole.Calls && std::find(chosen.begin(), chosen.end(), n) == chosen.end())
                chosen.push_back(n);
        if (every) {
            const Shard shard = ShardOfThisRun();
            std::vector<int> share;
            for (size_t i = size_t(shard.Index); i < chosen.size(); i += size_t(shard.Count))
                share.push_back(chosen[i]);
            chosen = share;
        }
        for (const int n : chosen) {
            for (const bool after : {false, true}) {
                QElapsedTimer t0;
                t0.start();
                RestoreTemplate();
                const Outcome o = RunHelper(n, after, QStringLiteral("New"));
                // The names a start may find: the newest committed work. A kill right after the
                // edit's commit wrote its last page, before the helper could say so, leaves the
                // edit in the file though unannounced: there the edit counts as whole work too. An
                // edit announced as committed must always be found.
                QStringList acceptable{o.Committed ? QStringLiteral("New") : s.NameBefore};
                if (after && !o.Committed) acceptable << QStringLiteral("New");
                if (killTheRestartToo && o.Killed) {
                    // The start-up after the kill is killed in turn, at a point that moves with n.
                    const Outcome again = RunHelper(1 + (n * 7) % 40, after, QStringLiteral("Newer"));
                    if (again.Committed)
                        acceptable = QStringList{QStringLiteral("Newer")};
                    else if (after)
                        acceptable << QStringLiteral("Newer");
                }
                ++*points;
                QElapsedTimer timer;
                timer.start();
                const QString got = NextStart(s);
                if (qEnvironmentVariableIsSet("TY_KILLSWEEP_TIMES"))
                    std::cerr << n << (after ? " after " : " entry ") << t0.elapsed() << " ms run, "
                              << timer.elapsed() << " ms start" << std::endl;
                if (!acceptable.contains(got))
                    failures << QStringLiteral("%1: kill at call %2 %3: expected '%4', got '%5'")
                                    .arg(QString::fromLatin1(s.Name))
                                    .arg(n)
                                    .arg(after ? QStringLiteral("after it returned")
                                               : QStringLiteral("as it was entered"))
                                    .arg(acceptable.join(QStringLiteral("' or '")), got);
            }
        }
        return failures;
    }
};

TEST_F(KillSweep, EveryKillPointLeavesTheNewestCommittedWorkToOpen) {
    const bool longSweep = !qEnvironmentVariableIsEmpty("TY_KILLSWEEP_LONG");
    const auto backups = [] {
        QDir().mkpath(Folder() + QStringLiteral("/BackupDB"));
        BuildDatabase(LatestPath(), QStringLiteral("Latest"), true);
        BuildDatabase(PreviousPath(), QStringLiteral("Previous"), true);
    };
    Omit oldest;
    oldest.Tables = {QStringLiteral("tblImageFrame")};
    oldest.Fields[QStringLiteral("tblUniqueInfo")] = {
        QStringLiteral("SelectAnim"),     QStringLiteral("SelectRed"),   QStringLiteral("SelectGreen"),
        QStringLiteral("SelectBlue"),     QStringLiteral("PrinterName"), QStringLiteral("VirtualPrintRender"),
        QStringLiteral("VirtualPrintDPI")};
    oldest.Fields[QStringLiteral("tblPage")] = {QStringLiteral("IsPortrait")};
    oldest.Fields[QStringLiteral("tblImageClip")] = {QStringLiteral("ShapeNumber")};

    const std::vector<Scenario> scenarios{
        {"orderly run",
         [&] {
             BuildDatabase(MainPath(), QStringLiteral("Main"), true);
             backups();
         },
         QStringLiteral("Main"), true},
        {"upgrade",
         [&] {
             BuildDatabase(MainPath(), QStringLiteral("Main"), true, oldest);
             backups();
         },
         QStringLiteral("Main"), true},
        {"recovery",
         [&] {
             WriteBytes(MainPath(), QByteArray(8192, 'x'));
             backups();
         },
         QStringLiteral("Latest"), false},
    };
    int points = 0;
    QStringList failures;
    for (const Scenario& s : scenarios) {
        RestoreTemplate();
        s.Make();
        SaveTemplate();
        const int before = points;
        failures << Sweep(s, longSweep, false, &points);
        if (longSweep) failures << Sweep(s, true, true, &points);
        std::cout << "[ kill sweep ] " << s.Name << ": " << points - before << " kill points" << std::endl;
    }
    std::cout << "[ kill points ] " << points << std::endl;
    EXPECT_GE(points, 300);
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " kill points failed:\n"
                                    << failures.mid(0, 30).join(QLatin1Char('\n')).toStdString();
}

}  // namespace
