// Times a program from its launch to its screen settled: starts the command, grabs the whole X
// screen in a loop and takes the moment of the last change seen before the screen stayed the
// same for SPAN_MS. The same measure for the album program and for the image viewers it is
// compared with (scripts/bench startup).
//
//   startup_settle OUT SPAN_MS TIMEOUT_MS [--end] -- COMMAND ARGS...
//
// Writes "pid N" to OUT at once, then "settled MS grabs G period P" (milliseconds from just
// before the launch to the grab that first showed the final screen; G grabs taken, P their mean
// period, which is the resolution of the figure), or "settled none" when the screen did not
// settle within TIMEOUT_MS. With --end the command is then ended (SIGTERM, SIGKILL after two
// seconds); otherwise the tool waits for it to end by itself. Exits with the command's status.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Grabs the whole screen through shared memory (the pixels need not cross the X connection).
class Grabber {
public:
    Grabber(Display* display, Window root, const XWindowAttributes& a) : display_(display), root_(root) {
        image_ = XShmCreateImage(display, a.visual, unsigned(a.depth), ZPixmap, nullptr, &shm_,
                                 unsigned(a.width), unsigned(a.height));
        if (!image_) return;
        shm_.shmid =
            shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(image_->height), IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        attached_ = XShmAttach(display, &shm_);
        XSync(display, False);
        shmctl(shm_.shmid, IPC_RMID, nullptr);
    }
    ~Grabber() {
        if (attached_) XShmDetach(display_, &shm_);
        if (image_) {
            shmdt(shm_.shmaddr);
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    bool Ready() const { return image_ && attached_; }
    // A hash of the screen's pixels; 0 when the grab failed.
    size_t Hash() {
        if (!XShmGetImage(display_, root_, image_, 0, 0, AllPlanes)) return 0;
        return std::hash<std::string_view>{}(
            std::string_view(image_->data, size_t(image_->bytes_per_line) * size_t(image_->height)));
    }

private:
    Display* display_;
    Window root_;
    XShmSegmentInfo shm_{};
    XImage* image_ = nullptr;
    bool attached_ = false;
};

int Usage() {
    std::fprintf(stderr, "usage: startup_settle OUT SPAN_MS TIMEOUT_MS [--end] -- COMMAND ARGS...\n");
    return 2;
}

int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return Usage();
    const char* outPath = argv[1];
    const double span = std::atof(argv[2]);
    const double timeout = std::atof(argv[3]);
    int i = 4;
    bool end = false;
    if (std::strcmp(argv[i], "--end") == 0) {
        end = true;
        ++i;
    }
    if (i >= argc || std::strcmp(argv[i], "--") != 0 || i + 1 >= argc) return Usage();
    char** command = argv + i + 1;

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "startup_settle: no X display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    Grabber grabber(display, root, attributes);
    if (!grabber.Ready()) {
        std::fprintf(stderr, "startup_settle: the X server offers no shared-memory grab\n");
        return 2;
    }
    FILE* out = std::fopen(outPath, "w");
    if (!out) return Usage();

    // The screen before the launch: the settled screen must differ from it.
    const size_t before = grabber.Hash();
    const Clock::time_point launch = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        ::execvp(command[0], command);
        std::perror("startup_settle: exec");
        ::_exit(127);
    }
    std::fprintf(out, "pid %d\n", int(pid));
    std::fflush(out);

    size_t last = before;
    Clock::time_point lastChange = launch;
    int grabs = 0;
    bool changed = false, settled = false, exited = false;
    int status = 0;
    for (;;) {
        const Clock::time_point taken = Clock::now();
        const size_t hash = grabber.Hash();
        ++grabs;
        if (hash != last) {
            last = hash;
            lastChange = taken;
            changed = hash != before;
        }
        const Clock::time_point now = Clock::now();
        if (changed && Ms(lastChange, now) >= span) {
            settled = true;
            break;
        }
        if (Ms(launch, now) >= timeout) break;
        if (!exited && ::waitpid(pid, &status, WNOHANG) == pid) exited = true;
        ::usleep(2000);
    }
    const double period = Ms(launch, Clock::now()) / grabs;
    if (settled)
        std::fprintf(out, "settled %.1f grabs %d period %.1f\n", Ms(launch, lastChange), grabs, period);
    else
        std::fprintf(out, "settled none grabs %d period %.1f\n", grabs, period);
    std::fflush(out);
    std::fclose(out);

    if (exited) return ExitStatus(status);
    if (end) {
        ::kill(pid, SIGTERM);
        for (int n = 0; n < 200; ++n) {
            if (::waitpid(pid, &status, WNOHANG) == pid) return 0;
            ::usleep(10000);
        }
        ::kill(pid, SIGKILL);
    }
    ::waitpid(pid, &status, 0);
    return end ? 0 : ExitStatus(status);
}
