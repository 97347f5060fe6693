// A picture clip of a 24-megapixel photo through the whole picture pipeline, against djpeg.
//
// clip_bench WORKDIR MASTERDB [RUNS]: writes a photo-like 6000 x 4000 JPEG in WORKDIR and an album
// database copied from MASTERDB with one picture clip of it; then, RUNS times (5 by default),
// alternately, decodes the file with djpeg and runs the clip through load, a quarter turn, a
// crop, two effects (brightness/contrast and sharpen) and the viewing image at screen size, with
// the processed bitmap not cached, as the program does. Prints the medians of each step and
// ends with "worst ratio R", our median over djpeg's.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/isource/ISource.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblSourceImage.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsImageClip.h"
#include "tests/support/DocumentStandIns.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::Seconds;

double RunCommand(const std::vector<std::string>& argv) { return bench::SpawnSeconds(argv); }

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
        if (!bench::WriteJpeg(jpg, bench::Photo(W, H), W, H)) {
            std::fprintf(stderr, "could not write the photo\n");
            return 1;
        }
    }

    auto database = bench::OpenWorkDatabase(dir, master);
    if (!database) return 1;
    tblImageClip::tblImageClipInit(*database);
    tblImageFrame::tblImageFrameInit(*database);
    tblSourceImage::tblSourceImageInit(*database);

    // Letter paper in inches; the main canvas shows the page at 1/12 pixel per twip, so that a
    // picture 8 inches wide is 960 pixels on the screen.
    struct Clips : ImageClipServices {
        double MinWidthTwips() override { return 720.0; }
        double MaxDimensionTwips() override { return 17280.0; }
        double PrintWidth(bool) override { return 11520.0; }
        double LeftMargin(bool) override { return 360.0; }
        double TopMargin(bool) override { return 360.0; }
        double TwipsPerThis() override { return 1440.0; }
        bool PageIsPortrait(const clsPage*) override { return true; }
    } clips;
    core::ScopedInstall<ImageClipServices> clipsInstalled(ClipServicesSeat(), clips);
    // The windows' services stand in for the main window, the progress window and the preview.
    document::HostStandIns host;
    document::PageStandIns pages;
    host.Main.pixPerTwipX = 1.0 / 12;
    host.Main.pixPerTwipY = 1.0 / 12;

    const int32_t sourceID =
        tblSourceImage::tblSourceImageCreate(QStringLiteral("photo.jpg"), QString::fromStdString(dir));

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
    const auto ms = [](const std::vector<double>& v) { return bench::Median(v) * 1000; };
    std::printf("\n%-40s %10s\n", "step (median of runs)", "ms");
    std::printf("%-40s %10.1f\n", "load (check, decode, keep)", ms(load));
    std::printf("%-40s %10.1f\n", "quarter turn", ms(rotate));
    std::printf("%-40s %10.1f\n", "crop and width", ms(crop));
    std::printf("%-40s %10.1f\n", "effects set (processed image not cached)", ms(effects));
    std::printf("%-40s %10.1f\n", "viewing image (effects, crop, resize)", ms(viewing));
    std::printf("%-40s %10.1f\n", "whole clip pipeline", ms(ours));
    std::printf("%-40s %10.1f\n", "djpeg decode of the same file", ms(theirs));
    const double ratio = bench::Median(ours) / bench::Median(theirs);
    std::printf("\nworst ratio %.2f\n", ratio);
    return 0;
}
