// A picture clip of a 24-megapixel photo through the whole picture pipeline, against djpeg.
//
// clip_bench WORKDIR MASTERDB [RUNS]: writes a photo-like 6000 x 4000 JPEG in WORKDIR and an album
// database copied from MASTERDB with one picture clip of it; then, RUNS times (5 by default),
// alternately, decodes the file with djpeg and runs the clip through load, a quarter turn, a
// crop, two effects (brightness/contrast and sharpen) and the viewing image at screen size, with
// the processed bitmap not cached, as the program does. Prints the medians of each step and
// ends with "worst ratio R", our median over djpeg's.

#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/isource/ISource.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblSourceImage.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double RunCommand(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = Seconds(t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// Smooth gradients with sensor-like noise, as a camera photo.
std::vector<uint8_t> Photo(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * h * 3);
    std::mt19937 rng(42);
    std::normal_distribution<float> noise(0.f, 4.f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = float(x) / w, fy = float(y) / h;
            const float base[3] = {200 * fx + 40 * std::sin(fy * 9.f), 180 * fy + 50 * std::cos(fx * 7.f),
                                   120 + 90 * std::sin((fx + fy) * 5.f)};
            uint8_t* p = &px[(size_t(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(base[c] + noise(rng), 0.f, 255.f));
        }
    return px;
}

struct StepTimes {
    double load = 0, rotate = 0, crop = 0, effects = 0, viewing = 0;
    double Total() const { return load + rotate + crop + effects + viewing; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: clip_bench WORKDIR MASTERDB [RUNS]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string dir = argv[1];
    const QString master = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int W = 6000, H = 4000;

    std::printf("Making a %dx%d photo-like JPEG...\n", W, H);
    std::fflush(stdout);
    const std::string jpg = dir + "/photo.jpg";
    {
        const auto px = Photo(W, H);
        isource::Dest* d = isource::ISOpenFileDest(jpg.c_str());
        const bool ok = d && isource::ISWriteJPG(d, px.data(), W, H, 90, false, 24, isource::ResolutionRecord{72, 72, 1});
        if (!d || !isource::ISCloseDest(d) || !ok) {
            std::fprintf(stderr, "could not write the photo\n");
            return 1;
        }
    }

    const QString dbPath = QString::fromStdString(dir) + QStringLiteral("/TYPhotoAlbum.mdb");
    if (!QFile::copy(master, dbPath)) {
        std::fprintf(stderr, "master database missing at %s\n", argv[2]);
        return 1;
    }
    QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner);
    auto database = dao::Database::Open(dbPath, true, false, dao::DatabaseKey());
    tblImageClip::tblImageClipInit(*database);
    tblImageFrame::tblImageFrameInit(*database);
    tblSourceImage::tblSourceImageInit(*database);

    // Letter paper in inches; the main canvas shows the page at 1/12 pixel per twip, so that a
    // picture 8 inches wide is 960 pixels on the screen.
    ImageClipServices& s = ClipServices();
    s.MinWidthTwips = [] { return 720.0; };
    s.MaxDimensionTwips = [] { return 17280.0; };
    s.PrintWidth = [](bool) { return 11520.0; };
    s.LeftMargin = [](bool) { return 360.0; };
    s.TopMargin = [](bool) { return 360.0; };
    s.TwipsPerThis = [] { return 1440.0; };
    s.PageIsPortrait = [](const clsPage*) { return true; };
    document::DocumentHost().Main.PixPerPrnTwipX = [] { return 1.0 / 12; };
    document::DocumentHost().Main.PixPerPrnTwipY = [] { return 1.0 / 12; };

    const int32_t sourceID = tblSourceImage::tblSourceImageCreate(QStringLiteral("photo.jpg"), QString::fromStdString(dir));

    std::vector<double> ours, theirs, load, rotate, crop, effects, viewing;
    for (int i = 0; i < runs; ++i) {
        theirs.push_back(RunCommand({"djpeg", "-outfile", "/dev/null", jpg}));

        const int32_t clipID = tblImageClip::tblImageClipCreate(1);
        tblImageClip::tblImageClipPutSourceImageID(sourceID);
        tblImageClip::tblImageClipPutCropWidth(W);
        tblImageClip::tblImageClipPutCropHeight(H);
        tblImageClip::tblImageClipPutRenderWidth(11520);
        StepTimes t;
        try {
            clsImageClip clip;
            clip.Load(clipID, nullptr);
            auto t0 = Clock::now();
            clip.LoadImage();
            t.load = Seconds(t0);
            if (!clip.SourceImageUsable()) throw ProgramError(-1, QStringLiteral("picture not usable"));
            t0 = Clock::now();
            clip.LetRotation(1);
            t.rotate = Seconds(t0);
            t0 = Clock::now();
            clip.AdjustCropping(300, 400, 3000, 4500);
            clip.LetRenderWidth(5760);
            t.crop = Seconds(t0);
            t0 = Clock::now();
            clip.LetBrightness(12);
            clip.LetContrast(8);
            clip.LetBSEffect(2);
            clip.LetBSMagnitude(40);
            clip.CreateProcessedImage();
            t.effects = Seconds(t0);
            t0 = Clock::now();
            clip.CreateViewingImage();
            t.viewing = Seconds(t0);
            if (clip.ViewingImage().Data.empty()) throw ProgramError(-1, QStringLiteral("no viewing image"));
        } catch (const ProgramError& e) {
            std::fprintf(stderr, "pipeline failed: %s\n", e.Description.toLocal8Bit().constData());
            return 1;
        }
        ours.push_back(t.Total());
        load.push_back(t.load);
        rotate.push_back(t.rotate);
        crop.push_back(t.crop);
        effects.push_back(t.effects);
        viewing.push_back(t.viewing);
    }
    if (*std::min_element(theirs.begin(), theirs.end()) < 0) {
        std::fprintf(stderr, "djpeg failed\n");
        return 1;
    }
    const auto ms = [](const std::vector<double>& v) { return Median(v) * 1000; };
    std::printf("\n%-40s %10s\n", "step (median of runs)", "ms");
    std::printf("%-40s %10.1f\n", "load (check, decode, keep)", ms(load));
    std::printf("%-40s %10.1f\n", "quarter turn", ms(rotate));
    std::printf("%-40s %10.1f\n", "crop and width", ms(crop));
    std::printf("%-40s %10.1f\n", "effects set (processed image not cached)", ms(effects));
    std::printf("%-40s %10.1f\n", "viewing image (effects, crop, resize)", ms(viewing));
    std::printf("%-40s %10.1f\n", "whole clip pipeline", ms(ours));
    std::printf("%-40s %10.1f\n", "djpeg decode of the same file", ms(theirs));
    const double ratio = Median(ours) / Median(theirs);
    std::printf("\nworst ratio %.2f\n", ratio);
    return 0;
}
