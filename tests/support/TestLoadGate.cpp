// The load average as ctest sees it when scripts/test runs it (loaded with LD_PRELOAD through
// tests/support/gated-ctest). ctest's --test-load starts no test while the load average is at or
// above its limit, even when none of its tests runs, and starts a test only when the limit less
// the load covers the processors the test counts as: on a machine that other work keeps busy, or
// with a limit below a test's PROCESSORS, a run could wait for ever. Here ctest is given its own
// limit, max(N, P), for the user's limit N (TY_TEST_LOAD_LIMIT) and the most processors one test
// may count as P (TY_TEST_LOAD_ROOM, 1 unless told). While one of its tests runs, ctest sees the
// load as it is, raised by the difference between the two limits; while none does and the load is
// at or above N, it sees room for one test of one processor, and, when that started none, room for
// P (ctest reads the load once for all the tests it starts at that moment: room for P at once
// could start P tests of one processor together), so that it starts any one test whatever the
// load. The tests ctest starts are counted as it asks libuv to start them (uv_spawn). When the load comes to
// hold the run to one test at a time, that is told on the standard error output with the load, rounded up
// as ctest compares it, and the limit, once until the load has been below the limit for
// TY_TEST_LOAD_TELL_AFTER seconds (a minute unless told); so is each such stretch of time in which no test
// started, naming the tests that run (nothing is told while none runs: ctest is about to start one).
//   LD_PRELOAD=libty_test_load_gate.so TY_TEST_LOAD_LIMIT=N [TY_TEST_LOAD_ROOM=P]
//     ctest --test-load max(N,P) ...
// The variables are taken out of the environment as ctest starts, so that no test inherits them.
// TY_TEST_LOAD_FAKE sets the load seen as it is (for the gate's own check).

#include <dirent.h>
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

long g_limit = 0;                // the user's limit; 0: the gate passes the load on as it is
long g_room = 1;                 // the most processors one test is counted as
long g_ctestLimit = 0;           // ctest's --test-load: the user's limit, at least g_room
double g_fake = -1;              // a load to take as the real one (< 0: none)
std::atomic<long> g_started{0};  // the tests ctest has started
long g_tellAfter = 60;  // seconds without a test started, at a load at or above the limit, that are told

double Now() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long NumberFrom(const char* name, long otherwise) {
    const char* text = std::getenv(name);
    if (!text || !*text) return otherwise;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == '\0' ? value : otherwise;
}

// The load averages of the last 1, 5 and 15 minutes, as /proc/loadavg has them (or the fake).
bool Load(double loads[3]) {
    FILE* file = std::fopen("/proc/loadavg", "re");
    if (!file) return false;
    const int got = std::fscanf(file, "%lf %lf %lf", &loads[0], &loads[1], &loads[2]);
    std::fclose(file);
    if (g_fake >= 0) loads[0] = loads[1] = loads[2] = g_fake;
    return got == 3;
}

// The load as ctest compares it with its limit: rounded up.
long RoundedUp(double load) { return long(std::ceil(load)); }

// Whether ctest starts no test at that load.
bool AtOrAboveLimit(double load) { return g_limit > 0 && RoundedUp(load) >= g_limit; }

// The child processes of this process (ctest's tests, running or not yet reaped), from each of its
// threads' list.
std::set<long> Children() {
    std::set<long> children;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return children;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        char path[320];
        std::snprintf(path, sizeof path, "/proc/self/task/%s/children", task->d_name);
        FILE* file = std::fopen(path, "re");
        if (!file) continue;
        long pid = 0;
        while (std::fscanf(file, "%ld", &pid) == 1) children.insert(pid);
        std::fclose(file);
    }
    ::closedir(tasks);
    return children;
}

// The strings of a process's /proc file of NUL-ended strings (its command line, its environment).
std::vector<std::string> ProcStrings(long pid, const char* what) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/%s", pid, what);
    FILE* file = std::fopen(path, "re");
    if (!file) return {};
    std::string line;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && line.size() < 262144)
        line.append(buffer, got);
    std::fclose(file);
    std::vector<std::string> strings;
    for (size_t at = 0; at < line.size();) {
        const size_t end = line.find('\0', at);
        strings.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return strings;
}

// What a child process of ctest runs, as ctest names its tests: the name the test carries
// (TY_CTEST_NAME, which the build's registration gives every test), else (a test registered
// otherwise) a GoogleTest case by its filter ("Suite.Case"), else its program or script, or the
// start of a command line given to a shell; "" for a child that has ended and not yet been reaped.
std::string TestOf(long pid) {
    const std::string named = "TY_CTEST_NAME=";
    for (const std::string& variable : ProcStrings(pid, "environ"))
        if (variable.size() > named.size() && variable.rfind(named, 0) == 0)
            return variable.substr(named.size());
    const std::vector<std::string> args = ProcStrings(pid, "cmdline");
    if (args.empty()) return {};
    const std::string filter = "--gtest_filter=";
    for (const std::string& arg : args)
        if (arg.rfind(filter, 0) == 0) return arg.substr(filter.size());
    const auto base = [](const std::string& p) { return p.substr(p.rfind('/') + 1); };
    // A script started through its interpreter: the script's name.
    const std::string program = base(args[0]);
    if (program == "sh" || program == "bash" || program == "dash" || program == "python3") {
        for (size_t i = 1; i < args.size(); ++i) {
            if (args[i] == "-c")
                return program + " -c '" + (i + 1 < args.size() ? args[i + 1].substr(0, 40) : "") + "'";
            if (!args[i].empty() && args[i][0] != '-') return base(args[i]);
        }
    }
    return program;
}

// Tells, once for each stretch of it, that the load holds the run to one test at a time.
void TellHeld(double load) {
    static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    static bool held = false;       // told, and not below the limit for long since
    static double belowSince = -1;  // when the load fell below the limit (< 0: it is not below)
    const double t = Now();
    pthread_mutex_lock(&mutex);
    if (AtOrAboveLimit(load)) {
        belowSince = -1;
        if (!held) {
            held = true;
            std::fprintf(
                stderr,
                "scripts/test: the load average is %.2f, %ld rounded up, at or above the limit of %ld: "
                "one test at a time while it stays so\n",
                load, RoundedUp(load), g_limit);
            std::fflush(stderr);
        }
    } else if (held) {
        if (belowSince < 0)
            belowSince = t;
        else if (t - belowSince >= double(g_tellAfter))
            held = false;
    }
    pthread_mutex_unlock(&mutex);
}

// Watches for tests that start, and tells each stretch of g_tellAfter seconds without one while
// the load is at or above the limit.
void* TellWaits(void*) {
    long startedBefore = g_started.load();
    double lastStart = Now(), lastTold = lastStart;
    for (;;) {
        ::usleep(g_tellAfter < 5 ? 200000 : 1000000);
        const std::set<long> now = Children();
        const double t = Now();
        // A test that started and ended between two looks counts too.
        if (const long started = g_started.load(); started != startedBefore) {
            startedBefore = started;
            lastStart = lastTold = t;
        }
        double loads[3];
        if (!Load(loads) || !AtOrAboveLimit(loads[0])) {
            lastTold = t;
            continue;
        }
        if (t - lastStart >= double(g_tellAfter) && t - lastTold >= double(g_tellAfter)) {
            // Between two tests (none runs) ctest is about to start the next: nothing to tell.
            std::string running;
            for (const long pid : now) {
                const std::string test = TestOf(pid);
                if (test.empty()) continue;
                running += (running.empty() ? "" : ", ") + test;
            }
            if (running.empty()) continue;
            lastTold = t;
            std::fprintf(
                stderr,
                "scripts/test: no test has started for %ld s: the load average is %.2f, %ld rounded up, "
                "at or above the limit of %ld; running: %s\n",
                long(t - lastStart), loads[0], RoundedUp(loads[0]), g_limit, running.c_str());
            std::fflush(stderr);
        }
    }
    return nullptr;
}

__attribute__((constructor)) void TakeSettings() {
    g_limit = NumberFrom("TY_TEST_LOAD_LIMIT", 0);
    g_room = NumberFrom("TY_TEST_LOAD_ROOM", 1);
    g_tellAfter = NumberFrom("TY_TEST_LOAD_TELL_AFTER", 60);
    if (const char* fake = std::getenv("TY_TEST_LOAD_FAKE"); fake && *fake) g_fake = std::atof(fake);
    for (const char* name : {"LD_PRELOAD", "TY_TEST_LOAD_LIMIT", "TY_TEST_LOAD_ROOM",
                             "TY_TEST_LOAD_TELL_AFTER", "TY_TEST_LOAD_FAKE"})
        ::unsetenv(name);
    if (g_limit <= 0) return;
    g_ctestLimit = g_limit > g_room ? g_limit : g_room;
    pthread_t watcher;
    if (::pthread_create(&watcher, nullptr, TellWaits, nullptr) == 0) ::pthread_detach(watcher);
}

}  // namespace

extern "C" int getloadavg(double loads[], int count) {
    double load[3] = {0, 0, 0};
    if (!Load(load)) return -1;
    if (g_limit > 0) {
        TellHeld(load[0]);
        // None of its tests runs: ctest may start one, whatever the load: one of one processor, or,
        // when the last such offer started none, one of up to g_room.
        static long offeredAt = -1;  // the tests started when one of one processor was offered
        if (AtOrAboveLimit(load[0]) && Children().empty()) {
            const long started = g_started.load();
            if (offeredAt != started) {
                offeredAt = started;
                load[0] = double(g_ctestLimit - 1);
            } else {
                load[0] = double(g_ctestLimit - g_room);
            }
        } else {
            load[0] += double(g_ctestLimit - g_limit);
        }
    }
    for (int i = 0; i < count && i < 3; ++i) loads[i] = load[i];
    return count < 3 ? count : 3;
}

// ctest starts each test through libuv: each start is counted, then done as asked.
extern "C" int uv_spawn(void* loop, void* handle, const void* options) {
    using Spawn = int (*)(void*, void*, const void*);
    static const Spawn real = reinterpret_cast<Spawn>(::dlsym(RTLD_NEXT, "uv_spawn"));
    if (!real) return -38;  // UV_ENOSYS
    g_started.fetch_add(1);
    return real(loop, handle, options);
}
