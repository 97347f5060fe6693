// A change the program has committed survives the program being killed at any moment: a child
// process edits the settings and adds caption style rows in a loop, telling the parent through a
// pipe about each change before and after it is committed; the parent kills it at random
// moments. After each kill the next child, a fresh process, opens the database and checks that it
// is intact and holds every change reported committed (the parent checks after the last kills).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <optional>
#include <random>

#include "ForkedChild.h"
#include "platform/dao/DaoInternal.h"
#include "settings/SettingsFixture.h"
#include "src/settings/clsUniqueInfo.h"

namespace {

QString MasterPath() {
    return QString::fromLocal8Bit(qgetenv("TY_TEST_BINARY_DIR")) +
           QStringLiteral("/TYPhotoAlbum/MasterDB/TYPhotoAlbumMaster.mdb");
}

void Tell(int fd, const QByteArray& line) {
    // One write per line: the pipe keeps writes below PIPE_BUF whole.
    const QByteArray out = line + '\n';
    if (::write(fd, out.constData(), size_t(out.size())) != out.size()) _exit(4);
}

// What the writers of one database reported: per edited value the last value reported committed
// ("D") and the values about to be written since ("W"); and the rows reported made.
struct Reported {
    struct Value {
        bool any = false;
        double done = -1;
        std::vector<double> pending;
    };
    std::map<QByteArray, Value> values;  // "L" LastAlbumID, "N" NudgeTwips, "M" MRUShape01, "F" FontSize
    QStringList created;
};

// Checks a database just opened against what its writers reported. Each value must be the last
// one reported committed, or one that a writer began to write after it (a kill can fall between
// a commit and its report). Returns what is wrong, or nothing; `found` receives the values read.
QString Verify(dao::Database& database, const Reported& all, std::map<QByteArray, double>* found = nullptr) {
    QStringList problems;
    {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(dao::detail::RawHandle(database), "PRAGMA integrity_check", -1, &check,
                               nullptr) != SQLITE_OK ||
            sqlite3_step(check) != SQLITE_ROW)
            problems << QStringLiteral("integrity_check did not run");
        else if (QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(check, 0))) != "ok")
            problems << QStringLiteral("integrity_check: ") +
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
        sqlite3_finalize(check);
    }
    const auto expect = [&](const char* key, double stored) {
        if (found) (*found)[key] = stored;
        const auto it = all.values.find(key);
        if (it == all.values.end() || !it->second.any) return;
        const Reported::Value& v = it->second;
        if (stored != v.done && std::find(v.pending.begin(), v.pending.end(), stored) == v.pending.end())
            problems << QStringLiteral("%1 is %2, reported %3 (and %4 begun since)")
                            .arg(QLatin1String(key))
                            .arg(stored)
                            .arg(v.done)
                            .arg(v.pending.size());
    };
    auto settings = database.OpenRecordset(QStringLiteral("tblUniqueInfo"));
    settings->SetIndex(QStringLiteral("ByID"));
    settings->Seek(dao::Value(1));
    if (settings->NoMatch()) return QStringLiteral("the settings row is gone");
    expect("L", settings->Field(QStringLiteral("LastAlbumID")).toDouble());
    expect("N", settings->Field(QStringLiteral("NudgeTwips")).toDouble());
    expect("M", settings->Field(QStringLiteral("MRUShape01")).toDouble());
    settings->Close();
    auto fixed = database.OpenRecordset(QStringLiteral("tblCaptionStyleFixed"));
    fixed->SetIndex(QStringLiteral("ByName"));
    fixed->Seek(dao::Value(QStringLiteral("Global Default Format")));
    if (fixed->NoMatch())
        problems << QStringLiteral("the global default format is gone");
    else
        expect("F", fixed->Field(QStringLiteral("FontSize")).toDouble());
    fixed->Close();
    auto styles = database.OpenRecordset(QStringLiteral("tblCaptionStyle"));
    styles->SetIndex(QStringLiteral("ByName"));
    for (const QString& name : all.created) {
        styles->Seek(dao::Value(name));
        if (styles->NoMatch()) problems << name + QStringLiteral(" was reported but is gone");
    }
    styles->Close();
    return problems.join(QStringLiteral("; "));
}

// The child: checks what the previous kill left, as a fresh process opening the database finds
// it, then loads the settings as the program does and edits until it is killed, telling before
// each write what it writes and after it that the write is committed.
[[noreturn]] void RunChild(const QString& path, int fd, const Reported& expected) {
    try {
        auto database = dao::Database::Open(path, true, false, dao::DatabaseKey());
        std::map<QByteArray, double> found;
        const QString problem = Verify(*database, expected, &found);
        if (!problem.isEmpty()) Tell(fd, "problem " + problem.left(400).toUtf8());
        // What the check found is what is committed now: the base for the next check.
        for (const auto& [key, value] : found)
            Tell(fd, "D " + key + ' ' + QByteArray::number(value, 'g', 17));
        Tell(fd, "checked");
        tblCaptionStyle::tblCaptionStyleInit(*database);
        tblCaptionStyleFixed::tblCaptionStyleFixedInit(*database);
        tblUniqueInfo::tblUniqueInfoInit(*database);
        const FixedUnit unit(1440.0);
        clsUniqueInfo s;
        s.Load(1);
        Tell(fd, "loaded");
        const auto edit = [&](const char* key, double value, const std::function<void()>& write) {
            const QByteArray line = QByteArray(key) + ' ' + QByteArray::number(value, 'g', 17);
            Tell(fd, "W " + line);
            write();
            Tell(fd, "D " + line);
        };
        for (int32_t n = s.LastAlbumID() + 1;; ++n) {
            edit("L", n, [&] { s.LetLastAlbumID(n); });
            edit("N", n + 0.5, [&] { s.LetNudgeTwips(n + 0.5); });
            edit("M", n % 37, [&] { s.SetMRUShape(n % 37); });
            edit("F", n % 500, [&] { s.DefaultFormat()->LetFontSize(double(n % 500)); });
            const QString name = QStringLiteral("Crash %1").arg(n);
            tblCaptionStyle::tblCaptionStyleCreate(name);
            Tell(fd, "C " + name.toUtf8());
        }
    } catch (...) {
    }
    _exit(3);
}

struct Lines {
    bool checked = false, edited = false;
    QString problem;
};

// Takes the child's lines into what its database's writers reported.
Lines Parse(const QByteArray& text, Reported& r) {
    Lines lines;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty()) continue;
        if (line == "checked") {
            lines.checked = true;
        } else if (line.startsWith("problem ")) {
            lines.problem = QString::fromUtf8(line.mid(8));
        } else if (line.startsWith("W ") || line.startsWith("D ")) {
            const QList<QByteArray> parts = line.split(' ');
            Reported::Value& v = r.values[parts.value(1)];
            v.any = true;
            if (line[0] == 'W') {
                v.pending.push_back(parts.value(2).toDouble());
                lines.edited = true;
            } else {
                v.done = parts.value(2).toDouble();
                v.pending.clear();
            }
        } else if (line.startsWith("C ")) {
            r.created << QString::fromUtf8(line.mid(2));
        }
    }
    return lines;
}

// Reads from the pipe for that long, or until EOF.
void Drain(int fd, QByteArray& buffer, int waitMs) {
    char chunk[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        const int timeout = int(left.count());
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready <= 0) return;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got <= 0) return;  // EOF
        buffer.append(chunk, int(got));
    }
}

// One database file with its current child. Several lanes run side by side, so that one
// child opens its database while the parent checks another lane's.
struct Lane {
    QString path;
    pid_t pid = -1;
    int fd = -1;
    QByteArray output;
    std::chrono::steady_clock::time_point started;
    int killAfterMs = 0;  // from the start, or from "loaded" when killAfterLoad
    bool killAfterLoad = false;
    Reported all;
};

void Start(Lane& lane, std::mt19937& random) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = testsupport::ForkChild();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(lane.path, fds[1], lane.all);
    }
    ::close(fds[1]);
    lane.pid = pid;
    lane.fd = fds[0];
    lane.output.clear();
    lane.started = std::chrono::steady_clock::now();
    // Some kills land while the child opens and loads, most while it edits.
    lane.killAfterLoad = random() % 5 != 0;
    lane.killAfterMs = lane.killAfterLoad ? int(random() % 25) : int(random() % 80);
}

TEST(SettingsCrashSafety, CommittedChangesSurviveAKillAtAnyMoment) {
    ui::ScriptedMessages messages;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);

    constexpr int LaneCount = 3;
    constexpr int Kills = 54;
    std::vector<Lane> lanes(LaneCount);
    // No child outlives the test, whatever stops it.
    const auto reap = qScopeGuard([&] {
        for (Lane& lane : lanes)
            if (lane.pid > 0) {
                ::kill(lane.pid, SIGKILL);
                testsupport::WaitForChild(lane.pid, "a killed child at the test's end",
                                          testsupport::ChildDeadline());
                lane.pid = -1;
            }
    });
    for (int i = 0; i < LaneCount; ++i) {
        lanes[size_t(i)].path = dir.path() + QStringLiteral("/TYPhotoAlbum%1.mdb").arg(i);
        ASSERT_TRUE(QFile::copy(MasterPath(), lanes[size_t(i)].path));
        QFile::setPermissions(lanes[size_t(i)].path, QFile::ReadOwner | QFile::WriteOwner);
        Start(lanes[size_t(i)], random);
    }

    int kills = 0, killsWhileEditing = 0, checks = 0;
    while (kills < Kills) {
        Lane& lane = lanes[size_t(kills % LaneCount)];
        SCOPED_TRACE("kill " + std::to_string(kills));
        // Wait for this lane's moment, keeping its pipe read.
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            const int sinceStart =
                int(std::chrono::duration_cast<std::chrono::milliseconds>(now - lane.started).count());
            if (!lane.killAfterLoad && sinceStart >= lane.killAfterMs) break;
            if (lane.killAfterLoad && lane.output.contains("loaded")) {
                Drain(lane.fd, lane.output, lane.killAfterMs);
                break;
            }
            int status = 0;
            if (::waitpid(lane.pid, &status, WNOHANG) == lane.pid) {
                lane.pid = -1;
                testsupport::ReadToEndBy(lane.fd, lane.output, testsupport::ChildDeadline());
                FAIL() << "the child ended by itself (status " << status
                       << "): " << lane.output.toStdString();
            }
            ASSERT_LT(sinceStart, 30000) << "the child never loaded: " << lane.output.toStdString();
            Drain(lane.fd, lane.output, 2);
        }
        ASSERT_EQ(::kill(lane.pid, SIGKILL), 0);
        const std::optional<int> status =
            testsupport::WaitForChild(lane.pid, "the killed settings editor", testsupport::ChildDeadline());
        lane.pid = -1;
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL)
            << "the child stopped by itself (status " << *status << "): " << lane.output.toStdString();
        EXPECT_TRUE(testsupport::ReadToEndBy(lane.fd, lane.output, testsupport::ChildDeadline()))
            << "the killed child's pipe stayed open";
        ::close(lane.fd);
        ++kills;

        const Lines now = Parse(lane.output, lane.all);
        checks += now.checked;
        killsWhileEditing += now.edited;
        EXPECT_TRUE(now.problem.isEmpty()) << now.problem.toStdString();

        // The next child on this lane checks the database before it edits it.
        if (kills + LaneCount <= Kills) Start(lane, random);
    }
    // The state the last kills left, checked here.
    for (const Lane& lane : lanes) {
        auto database = dao::Database::Open(lane.path, true, false, dao::DatabaseKey());
        EXPECT_EQ(Verify(*database, lane.all).toStdString(), "");
        database->Close();
    }
    EXPECT_GE(checks, Kills / 2);
    // The kills must have hit a working child most of the time.
    EXPECT_GE(killsWhileEditing, Kills / 2);
    for (const Lane& lane : lanes) EXPECT_FALSE(lane.all.created.isEmpty());
}

}  // namespace
