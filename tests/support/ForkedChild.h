#pragma once
// Forked children of a test process, and the time a test waits for one.
// - A forked child has only the thread that forked: the worker threads the raster paint engine
//   started in the parent are not in it, and a paint that hands work to them waits forever. So a
//   child paints nothing: ForkChild makes every child so, whatever windows its work shows.
// - Every wait on a child has a time limit: past it the child is killed and reaped, and the
//   running test fails with its name and what it waited for.

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace testsupport {

// How long a test waits for a child: far longer than any child's work takes on a loaded machine,
// far shorter than the time limit CTest gives the test program.
inline constexpr std::chrono::seconds kChildTimeLimit{120};

using Deadline = std::chrono::steady_clock::time_point;
inline Deadline ChildDeadline(std::chrono::milliseconds limit = kChildTimeLimit) {
    return std::chrono::steady_clock::now() + limit;
}

// fork(), with the child made one that paints nothing: the windows it shows are never exposed
// and never updated. -1 when no child could be made.
pid_t ForkChild();

// The running test's name, "Suite.Case" (or "no test").
std::string RunningTestName();

// Waits for the child to end until the deadline and returns its status. At the deadline the
// child is killed and reaped, the running test fails, naming the test and `what` it waited for,
// and the result is empty.
std::optional<int> WaitForChild(pid_t child, const std::string& what, Deadline deadline);

// Kills and reaps the child and fails the running test: it did not give `what` by the deadline.
void ChildTimedOut(pid_t child, const std::string& what);

// The next byte from the file until the deadline: the byte (0-255), -1 at the end of the file or
// on an error, -2 when the deadline came first.
int ReadByteBy(int fd, Deadline deadline);

// The byte a child sends on fd (0-255), by the deadline; -1 when it sent none: it ended first, or
// the deadline came, when the child is killed and the running test fails, naming `what`.
int ByteFromChild(pid_t child, int fd, const std::string& what, Deadline deadline);

// Reads from the file into `into` until its end: true there, false when the deadline came first.
bool ReadToEndBy(int fd, QByteArray& into, Deadline deadline);

// What work gave when run where file modes hold back the writer.
struct UnprivilegedRun {
    std::optional<QByteArray> Said;  // what work returned; none when the child failed or could not run
    QString CannotRun;               // why it could not run here (no user to become); empty when it could
};

// Runs work in a forked child where file modes hold: as this user, or, when this process is the
// superuser (whom no file mode holds back), as the user nobody. The child reaches files by the
// same paths, so the folders above them must be open to nobody. A child that fails, or gives no
// answer by the time limit (it is killed), fails the running test, naming `what`.
UnprivilegedRun RunUnprivileged(const std::function<QByteArray()>& work, const std::string& what);

}  // namespace testsupport
