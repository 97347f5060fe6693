// Picture file input and output against the reference tools.
//
// io_bench WORKDIR [RUNS]: makes photo-like 24-megapixel files in WORKDIR, then times each case
// (ours in process, theirs as a child process on the same file), prints the medians and ends with
// "worst ratio R", the largest ratio of our time to theirs. A case is one row of the table in
// main(): a name, what we run, and the command we compare with; add rows to extend it.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    std::string name;
    std::function<bool()> ours;       // false = failed
    std::vector<std::string> theirs;  // argv of the reference command
    std::string theirsStdout;         // file its standard output goes to ("" = /dev/null)
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs a command without a shell and returns its wall time in seconds (negative on failure).
double RunCommand(const std::vector<std::string>& argv, const std::string& out) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.empty() ? "/dev/null" : out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto t0 = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

template <class F>
double Time(F&& f) {
    auto t0 = Clock::now();
    if (!f()) return -1;
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Smooth gradients with sensor-like noise, as a camera photo.
std::vector<uint8_t> Photo(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 3);
    std::mt19937 rng(42);
    std::normal_distribution<float> noise(0.f, 4.f);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float fx = float(x) / w, fy = float(y) / h;
            float base[3] = {200 * fx + 40 * std::sin(fy * 9.f), 180 * fy + 50 * std::cos(fx * 7.f),
                             120 + 90 * std::sin((fx + fy) * 5.f)};
            uint8_t* p = &px[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(base[c] + noise(rng), 0.f, 255.f));
        }
    }
    return px;
}

bool WritePpm(const std::string& path, const std::vector<uint8_t>& px, int w, int h) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    bool ok = std::fwrite(px.data(), 1, px.size(), f) == px.size();
    return std::fclose(f) == 0 && ok;
}

using namespace isource;

bool ReadJpegFile(const std::string& path) {
    Source* s = ISOpenFileSource(path.c_str());
    if (!s) return false;
    int32_t w = 0, h = 0;
    Block b = ISReadJPG(s, w, h, 24);
    ISCloseSource(s);
    return bool(b);
}

bool WriteJpegFile(const std::string& path, const std::vector<uint8_t>& px, int w, int h, int quality) {
    Dest* d = ISOpenFileDest(path.c_str());
    if (!d) return false;
    bool ok = ISWriteJPG(d, px.data(), w, h, quality, false, 24, ResolutionRecord{72, 72, 1});
    return ISCloseDest(d) && ok;
}

bool ReadPngFile(const std::string& path) {
    Source* s = ISOpenFileSource(path.c_str());
    if (!s) return false;
    int32_t w = 0, h = 0;
    Block b = ISReadPNG(s, w, h, 24, nullptr);
    ISCloseSource(s);
    return bool(b);
}

bool WritePngFile(const std::string& path, const std::vector<uint8_t>& px, int w, int h) {
    Dest* d = ISOpenFileDest(path.c_str());
    if (!d) return false;
    bool ok =
        ISWritePNG(d, px.data(), w, h, w * 3, 8, 0, nullptr, 2, 0.0, 0, ResolutionRecord{2835, 2835, 1});
    return ISCloseDest(d) && ok;
}

// The same through the program's image object: FromFile probes the type and reads, ToFile
// writes with the image's JPEG quality.
bool ReadJpegImgX(const std::string& path) {
    try {
        ImgX img;
        img.Import().FromFile(QString::fromStdString(path));
        return !img.IsEmpty();
    } catch (const ProgramError&) {
        return false;
    }
}

bool WriteJpegImgX(ImgX& img, const std::string& path) {
    try {
        img.Export().ToFile(QString::fromStdString(path), ixtJPG);
        return true;
    } catch (const ProgramError&) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: io_bench WORKDIR [RUNS]\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int W = 6000, H = 4000;

    std::printf("Making a %dx%d photo-like picture...\n", W, H);
    std::fflush(stdout);
    const auto px = Photo(W, H);
    const std::string ppm = dir + "/photo.ppm", jpg = dir + "/photo.jpg", png = dir + "/photo.png";
    if (!WritePpm(ppm, px, W, H) || !WriteJpegFile(jpg, px, W, H, 90) || !WritePngFile(png, px, W, H)) {
        std::fprintf(stderr, "could not make the inputs (error %d)\n", ISGetLastError());
        return 1;
    }

    ImgX photoImg;
    {
        ImgXByteArray a;
        a.Bounds = {{0, 2}, {0, W - 1}, {0, H - 1}};
        a.Data.assign(px.begin(), px.end());
        photoImg.Import().FromByteArray(a, QStringLiteral("No Undo"));
        photoImg.LetAttrib(ixaJPGQuality, 90);
    }

    std::vector<Case> cases = {
        {"JPEG read 24 MP", [&] { return ReadJpegFile(jpg); }, {"djpeg", "-outfile", "/dev/null", jpg}, ""},
        {"JPEG write 24 MP q90",
         [&] { return WriteJpegFile(dir + "/ours.jpg", px, W, H, 90); },
         {"cjpeg", "-quality", "90", "-outfile", dir + "/theirs.jpg", ppm},
         ""},
        {"PNG read 24 MP", [&] { return ReadPngFile(png); }, {"pngtopnm", png}, ""},
        {"ImgX FromFile JPEG 24 MP",
         [&] { return ReadJpegImgX(jpg); },
         {"djpeg", "-outfile", "/dev/null", jpg},
         ""},
        {"ImgX ToFile JPEG q90",
         [&] { return WriteJpegImgX(photoImg, dir + "/imgx.jpg"); },
         {"cjpeg", "-quality", "90", "-outfile", dir + "/theirs.jpg", ppm},
         ""},
    };

    std::printf("\n%-24s %12s %12s %8s\n", "case", "ours (ms)", "theirs (ms)", "ratio");
    double worst = 0;
    bool failed = false;
    for (const Case& c : cases) {
        std::vector<double> ours, theirs;
        // Alternate the two so that both see the same machine load.
        for (int i = 0; i < runs; ++i) {
            ours.push_back(Time(c.ours));
            theirs.push_back(RunCommand(c.theirs, c.theirsStdout));
        }
        if (*std::min_element(ours.begin(), ours.end()) < 0 ||
            *std::min_element(theirs.begin(), theirs.end()) < 0) {
            std::printf("%-24s failed\n", c.name.c_str());
            failed = true;
            continue;
        }
        double o = Median(ours), t = Median(theirs), r = o / t;
        worst = std::max(worst, r);
        std::printf("%-24s %12.1f %12.1f %8.2f\n", c.name.c_str(), o * 1000, t * 1000, r);
    }
    std::printf("worst ratio %.2f\n", worst);
    return failed ? 1 : 0;
}
