// The effects of picture clips against libvips and ImageMagick.
//
// effects_bench WORKDIR [RUNS]: makes a photo-like 24-megapixel JPEG in WORKDIR, then times each
// pipeline "read the JPEG, apply the effect, write a JPEG at quality 90": ours in process through
// the image object (FromFile, the effect, ToFile), libvips (with its default threads, one per core)
// and ImageMagick as child processes on the same file. Prints the medians with the ratios and ends
// with "worst ratio R": the largest, over the pipelines, of our time over the faster reference's.
// A pipeline is one row of the table in main().

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Pipeline {
    std::string name;
    std::function<void(ImgX&)> effect;  // what our image object does between reading and writing
    std::vector<std::string> vips;      // argv of the libvips command
    std::vector<std::string> convert;   // argv of the ImageMagick command
};

bool NonEmptyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Runs a command without a shell and returns its wall time in seconds (negative on failure).
double RunCommand(const std::vector<std::string>& argv, const std::string& output) {
    ::unlink(output.c_str());
    const double s = bench::SpawnSeconds(argv);
    return s >= 0 && NonEmptyFile(output) ? s : -1;
}

// Our pipeline through the image object; negative on failure.
double RunOurs(const std::string& input, const std::string& output,
               const std::function<void(ImgX&)>& effect) {
    ::unlink(output.c_str());
    const auto t0 = Clock::now();
    try {
        ImgX img;
        img.Import().FromFile(QString::fromStdString(input));
        effect(img);
        img.LetAttrib(ixaJPGQuality, 90);
        img.Export().ToFile(QString::fromStdString(output), ixtJPG);
    } catch (const ProgramError& e) {
        std::fprintf(stderr, "ours failed: %d %s (%s)\n", e.Number, qPrintable(e.Description),
                     qPrintable(e.Source));
        return -1;
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return NonEmptyFile(output) ? s : -1;
}

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: effects_bench WORKDIR [RUNS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    const std::string dir = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const int W = 6000, H = 4000;
    // libvips with its default threads: one per core, as a user's copy runs.
    ::unsetenv("VIPS_CONCURRENCY");

    std::printf("Making a %dx%d photo-like JPEG...\n", W, H);
    std::fflush(stdout);
    const std::string in = dir + "/photo.jpg";
    if (!bench::WriteJpeg(in, bench::Photo(W, H), W, H)) {
        std::fprintf(stderr, "could not make the input (error %d)\n", isource::ISGetLastError());
        return 1;
    }
    const std::string outOurs = dir + "/ours.jpg", outVips = dir + "/vips.jpg",
                      outConvert = dir + "/convert.jpg";
    const std::string vipsOut = outVips + "[Q=90]";
    const std::string vips = "/usr/bin/vips", convert = "/usr/bin/convert";

    // Strengths: Blur(10) is a Gaussian of sigma 4 on this picture (0.4 pixels a percent at 6000
    // pixels across); Sharpen(50) an unsharp mask of sigma 4 and amount 1; Brightness(20, 10)
    // is the line 1.1708 v + 37.93.
    const std::vector<Pipeline> pipelines = {
        {"resize to 800 wide",
         [](ImgX& i) { i.Effects().Resize(800, 533); },
         {vips, "resize", in, vipsOut, "0.133333333"},
         {convert, in, "-resize", "800x533!", "-quality", "90", outConvert}},
        {"blur",
         [](ImgX& i) { i.Effects().Blur(10); },
         {vips, "gaussblur", in, vipsOut, "4"},
         {convert, in, "-blur", "0x4", "-quality", "90", outConvert}},
        {"sharpen",
         [](ImgX& i) { i.Effects().Sharpen(50); },
         {vips, "sharpen", in, vipsOut, "--sigma", "4", "--m2", "1"},
         {convert, in, "-unsharp", "0x4+1+0", "-quality", "90", outConvert}},
        {"brightness and contrast",
         [](ImgX& i) { i.Effects().Brightness(20, 10); },
         {vips, "linear", in, vipsOut, "1.1708", "37.93", "--uchar"},
         {convert, in, "-brightness-contrast", "20x10", "-quality", "90", outConvert}},
        {"grey scale",
         [](ImgX& i) { i.Effects().GrayScale(); },
         {vips, "colourspace", in, vipsOut, "b-w"},
         {convert, in, "-colorspace", "Gray", "-quality", "90", outConvert}},
        {"90 degree turn",
         [](ImgX& i) { i.Effects().Rotate(90); },
         {vips, "rot", in, vipsOut, "d90"},
         {convert, in, "-rotate", "90", "-quality", "90", outConvert}},
        {"33 degree rotation",
         [](ImgX& i) { i.Effects().Rotate(33); },
         {vips, "rotate", in, vipsOut, "33"},
         {convert, in, "-background", "black", "-rotate", "33", "-quality", "90", outConvert}},
    };

    std::printf("Median of %d runs, seconds (libvips with its default threads):\n", runs);
    std::printf("%-26s %8s %8s %8s %10s %13s %13s\n", "pipeline", "ours", "vips", "convert", "ours/vips",
                "ours/convert", "ours/faster");
    double worst = 0;
    bool failed = false;
    for (const auto& p : pipelines) {
        std::vector<double> ours, theirs, magick;
        for (int r = 0; r < runs; ++r) {
            ours.push_back(RunOurs(in, outOurs, p.effect));
            theirs.push_back(RunCommand(p.vips, outVips));
            magick.push_back(RunCommand(p.convert, outConvert));
        }
        const double o = bench::Median(ours), v = bench::Median(theirs), c = bench::Median(magick);
        if (o < 0 || v < 0 || c < 0) {
            std::printf("%-26s failed (ours %s, vips %s, convert %s)\n", p.name.c_str(),
                        o < 0 ? "failed" : "ok", v < 0 ? "failed" : "ok", c < 0 ? "failed" : "ok");
            failed = true;
            continue;
        }
        const double rv = o / v, rc = o / c, rf = o / std::min(v, c);
        worst = std::max(worst, rf);
        std::printf("%-26s %8s %8s %8s %10s %13s %13s%s\n", p.name.c_str(), Fixed(o, 3).c_str(),
                    Fixed(v, 3).c_str(), Fixed(c, 3).c_str(), Fixed(rv, 2).c_str(), Fixed(rc, 2).c_str(),
                    Fixed(rf, 2).c_str(), rf <= 1.0 ? "" : "   above the bar");
        std::fflush(stdout);
    }
    std::printf("Bar: ours over the faster of libvips and ImageMagick at most 1.00.\n");
    std::printf("worst ratio %s\n", Fixed(worst, 2).c_str());
    return failed ? 1 : 0;
}
