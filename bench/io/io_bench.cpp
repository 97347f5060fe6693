// Picture file input and output against the reference tools.
//
// io_bench WORKDIR [RUNS]: makes photo-like 24-megapixel files in WORKDIR, then times each case
// (ours in process, theirs as a child process on the same file), prints the medians and ends with
// "worst ratio R", the largest ratio of our time to theirs. A case is one row of the table in
// main(): a name, what we run, and the command we compare with; add rows to extend it.
//
// Our writes save through the one writer, which syncs each file and proves it on the disk before
// it takes its name; the reference tool only writes its file. A writing case therefore also times
// the sync of the reference's file after it (cjpeg then sync), prints the ratio to the tool alone
// and to the tool with the sync, and counts the second in the worst ratio.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Seconds;

struct Case {
    std::string name;
    std::function<bool()> ours;       // false = failed
    std::vector<std::string> theirs;  // argv of the reference command
    std::string theirsFile;           // the file it writes, synced after it ("" = it only reads)
};

template <class F>
double Time(F&& f) {
    const auto t0 = Clock::now();
    if (!f()) return -1;
    return Seconds(t0);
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
    const auto px = bench::Photo(W, H);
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

    const std::string theirsJpg = dir + "/theirs.jpg";
    const std::vector<std::string> cjpeg = {"cjpeg", "-quality", "90", "-outfile", theirsJpg, ppm};
    std::vector<Case> cases = {
        {"JPEG read 24 MP", [&] { return ReadJpegFile(jpg); }, {"djpeg", "-outfile", "/dev/null", jpg}, ""},
        {"JPEG write 24 MP q90", [&] { return WriteJpegFile(dir + "/ours.jpg", px, W, H, 90); }, cjpeg,
         theirsJpg},
        {"PNG read 24 MP", [&] { return ReadPngFile(png); }, {"pngtopnm", png}, ""},
        {"ImgX FromFile JPEG 24 MP",
         [&] { return ReadJpegImgX(jpg); },
         {"djpeg", "-outfile", "/dev/null", jpg},
         ""},
        {"ImgX ToFile JPEG q90", [&] { return WriteJpegImgX(photoImg, dir + "/imgx.jpg"); }, cjpeg,
         theirsJpg},
    };

    std::printf("\n%-24s %10s %12s %7s %17s %7s\n", "case", "ours (ms)", "theirs (ms)", "ratio",
                "theirs+sync (ms)", "ratio");
    double worst = 0;
    bool failed = false;
    for (const Case& c : cases) {
        std::vector<double> ours, theirs, synced;
        // Alternate the two so that both see the same machine load.
        for (int i = 0; i < runs; ++i) {
            ours.push_back(Time(c.ours));
            const double t = bench::SpawnSeconds(c.theirs);
            theirs.push_back(t);
            if (!c.theirsFile.empty()) {
                const double s = t < 0 ? -1 : bench::SyncSeconds(c.theirsFile);
                synced.push_back(s < 0 ? -1 : t + s);
            }
        }
        if (*std::min_element(ours.begin(), ours.end()) < 0 ||
            *std::min_element(theirs.begin(), theirs.end()) < 0 ||
            (!synced.empty() && *std::min_element(synced.begin(), synced.end()) < 0)) {
            std::printf("%-24s failed\n", c.name.c_str());
            failed = true;
            continue;
        }
        const double o = Median(ours), t = Median(theirs);
        if (synced.empty()) {
            worst = std::max(worst, o / t);
            std::printf("%-24s %10.1f %12.1f %7.2f\n", c.name.c_str(), o * 1000, t * 1000, o / t);
            continue;
        }
        const double s = Median(synced);
        worst = std::max(worst, o / s);
        std::printf("%-24s %10.1f %12.1f %7.2f %17.1f %7.2f\n", c.name.c_str(), o * 1000, t * 1000, o / t,
                    s * 1000, o / s);
    }
    std::printf("worst ratio %.2f\n", worst);
    return failed ? 1 : 0;
}
