// The memory a hostile picture file costs before it is refused.
//
// hostile_bench WORKDIR: writes the hostile picture set (files whose header declares a far larger
// picture than their data can fill) to WORKDIR, then reads each in a child process forked afresh
// from this one and prints the child's peak resident memory (VmHWM). The idle size is measured the
// same way: a child forked alike that reads no file. Ends with "peak rss MB M", the worst file's
// peak; the bar is 64 MB over the idle size, and the exit status is 1 when a file goes over it or
// is not refused with its format's error.

#include <cstdio>
#include <string>

#include "tests/platform/isource/HostileFiles.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: hostile_bench WORKDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Written {
        hostile::File file;
        std::string path;
        size_t bytes;
    };
    std::vector<Written> files;
    for (const hostile::File& f : hostile::Files()) {
        const std::string path = dir + "/" + f.name + "." + hostile::Extension(f.format);
        const hostile::Bytes bytes = f.make();
        if (!hostile::WriteFile(path, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 2;
        }
        files.push_back({f, path, bytes.size()});
    }

    const hostile::Outcome idle = hostile::ReadInChild("", hostile::Format::Png);
    if (!idle.ran) {
        std::fprintf(stderr, "the idle child did not report\n");
        return 2;
    }
    const double idleMB = double(idle.peakKB) / 1024;
    std::printf("idle rss MB %.1f (peak resident memory of a child forked alike that reads no file)\n",
                idleMB);

    bool ok = true;
    double worst = 0;
    std::string worstName;
    for (const Written& w : files) {
        const hostile::Outcome o = hostile::ReadInChild(w.path, w.file.format);
        const double mb = double(o.peakKB) / 1024;
        const bool refused = o.ran && !o.read && o.error == w.file.error;
        std::printf("%-28s %8zu bytes  %s  peak rss MB %.1f\n", w.file.name.c_str(), w.bytes,
                    !o.ran    ? "no report"
                    : refused ? "refused"
                              : "NOT REFUSED AS EXPECTED",
                    mb);
        ok = ok && refused;
        if (mb > worst) worst = mb, worstName = w.file.name;
    }
    const double bar = idleMB + 64;
    std::printf("worst file %s\n", worstName.c_str());
    std::printf("bar MB %.1f (idle + 64)\n", bar);
    std::printf("peak rss MB %.1f\n", worst);
    return ok && worst <= bar ? 0 : 1;
}
