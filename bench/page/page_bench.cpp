// A whole page of eight 24-megapixel photos drawn on the main canvas, against djpeg.
//
// page_bench WORKDIR MASTERDB [RUNS] [REPAINTS] [PAGES]: writes eight photo-like 6000 x 4000 JPEGs
// in WORKDIR and an album database (WORKDIR/TYPhotoAlbum.mdb, kept) copied from MASTERDB with
// PAGES (1 by default) portrait Letter pages, each holding picture clips of eight photos of its
// own (so that showing another page decodes its pictures afresh), two across and four down; the
// first page is measured. Then, RUNS times (5 by default), alternately:
// djpeg decodes the eight files one after the other; for information, the program's own readers
// decode them fully, and reduced as the clips load them, on one thread and on four (what
// loading a page's pictures side by side would cost); and the page is drawn cold, as the main window shows a
// page it has just opened: the album loaded afresh with no picture in memory, the clickers installed, the
// background filled and every element rendered. A second cold draw goes through the same steps
// by hand with a timer around each, to show where the time goes. Last, with the pictures in
// memory, the page is repainted REPAINTS times (30 by default).
//
// Prints the medians and ends with "worst ratio R" (the cold draw over djpeg's decoding of the
// eight files) and "repaint ms M".

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PageBenchAlbum.h"
#include "platform/common/ProgramError.h"
#include "platform/dao/Dao.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/ProcessEnd.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblCaption.h"
#include "src/db/tblCaptionExtra.h"
#include "src/db/tblCaptionStyle.h"
#include "src/db/tblCaptionStyleFixed.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/db/tblUnit.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgXByteArray.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modShapes.h"
#include "src/printer/Printer.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/settings/tblUniqueInfo.h"
#include "tests/support/DocumentStandIns.h"

// The source image's reduced JPEG reader (the decode that a picture clip's load does when the
// clip shows the picture small). Thread-safe: it only touches the file and its output.
bool ReadJpegReduced(const QString& path, int32_t denominator, ImgXByteArray& out);

namespace {

using namespace bench::page;
using bench::Clock;
using bench::Seconds;

// Where the time of one cold draw goes, summed over the page's elements.
struct Steps {
    double albumLoad = 0, clickers = 0, background = 0, events = 0, load = 0, processed = 0, viewing = 0,
           render = 0, clicker = 0, refresh = 0;
    double Total() const {
        return albumLoad + clickers + background + events + load + processed + viewing + render + clicker +
               refresh;
    }
};

// The same draw as the page's own, one step at a time with a timer around each.
Steps StepwiseColdDraw(int32_t albumID) {
    Steps s;
    auto t0 = Clock::now();
    clsPage& page = LoadPage(albumID);
    s.albumLoad = Seconds(t0);
    t0 = Clock::now();
    page.InstallClickers();
    s.clickers = Seconds(t0);
    t0 = Clock::now();
    FillBackground(page);
    s.background = Seconds(t0);
    const int32_t n = page.PageElementCount();
    for (int32_t i = 1; i <= n; ++i) {
        t0 = Clock::now();
        QCoreApplication::processEvents();
        s.events += Seconds(t0);
        clsPageElement* e = page.PageElementByZOrder(i);
        if (e->IsPicture()) {
            clsImageClip* clip = e->ImageClip();
            if (!clip->SourceImageIsLoaded()) {
                t0 = Clock::now();
                clip->LoadImage();
                s.load += Seconds(t0);
                t0 = Clock::now();
                clip->CreateProcessedImage();
                s.processed += Seconds(t0);
                t0 = Clock::now();
                clip->CreateViewingImage();
                s.viewing += Seconds(t0);
            }
            t0 = Clock::now();
            clip->RenderToViewingWindow();
            s.render += Seconds(t0);
        }
        t0 = Clock::now();
        e->SynchronizeClicker();
        s.clicker += Seconds(t0);
        t0 = Clock::now();
        document::Main().CanvasRefresh();
        s.refresh += Seconds(t0);
    }
    ClosePage(page);
    return s;
}

// The largest of 8, 4 and 2 at which the whole picture still covers the clip on the canvas, as
// the clip chooses it.
int32_t ViewingReduction() {
    const double wide = 3.6 * 1440 * kPixPerTwip, high = wide * kPhotoH / kPhotoW;
    for (const int32_t d : {8, 4, 2})
        if (kPhotoW / d >= wide && kPhotoH / d >= high) return d;
    return 1;
}

// The reduced decodes of the files that a cold draw does, on `threads` threads: what loading the
// page's pictures side by side before drawing would cost.
double ReducedDecodes(const std::vector<std::string>& paths, int threads) {
    const int32_t d = ViewingReduction();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    const auto t0 = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t i = next++; i < paths.size(); i = next++) {
                ImgXByteArray out;
                if (!ReadJpegReduced(QString::fromStdString(paths[i]), d, out)) ok = false;
            }
        });
    for (auto& w : workers) w.join();
    const double s = Seconds(t0);
    if (!ok) throw ProgramError(-1, QStringLiteral("reduced decode failed"));
    return s;
}

QByteArray Checksum(const QImage& image) {
    return QCryptographicHash::hash(
               QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()),
               QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

// Every clip drawn: the centre of each cell is not the white background.
bool AllDrawn(const QImage& canvas) {
    const double cellW = kPrintW / 2, cellH = kPrintH / 4;
    for (int i = 0; i < kPhotos; ++i) {
        const int x = int((kMargin + (i % 2 + 0.5) * cellW - kMargin) * kPixPerTwip);
        const int y = int((kMargin + (i / 2 + 0.5) * cellH - kMargin) * kPixPerTwip);
        if ((canvas.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: page_bench WORKDIR MASTERDB [RUNS] [REPAINTS] [PAGES]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string dir = argv[1];
    const QString master = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const int repaints = argc > 4 ? std::max(20, std::atoi(argv[4])) : 30;
    const int pages = argc > 5 ? std::max(1, std::atoi(argv[5])) : 1;

    std::vector<std::string> names, paths;
    if (!MakePhotos(dir, names, paths, pages)) return 1;

    auto database = bench::OpenWorkDatabase(dir, master);
    if (!database) return 1;
    OpenCursors(*database);

    // The main window's canvas; the windows' services stand in for the main window, the
    // progress window and the preview.
    MainCanvas main;
    QImage& canvas = main.image;
    const int& refreshes = main.refreshes;
    const PageDocument pageDocument(*database);

    const int32_t albumID = MakeAlbum(names, dir, pages);
    std::printf("album %d\n", int(albumID));

    std::vector<double> djpeg, decode, cold, reduced1, reduced4;
    std::vector<Steps> steps;
    QByteArray coldSum;
    try {
        for (int r = 0; r < runs; ++r) {
            double d = 0;
            for (const auto& p : paths) {
                const double one = bench::SpawnSeconds({"djpeg", "-outfile", "/dev/null", p});
                if (one < 0) {
                    std::fprintf(stderr, "djpeg failed on %s\n", p.c_str());
                    return 1;
                }
                d += one;
            }
            djpeg.push_back(d);

            auto t0 = Clock::now();
            for (const auto& p : paths) {
                ImgX image;
                image.Import().FromFile(QString::fromStdString(p), 1, QString());
                if (image.Width() != kPhotoW) throw ProgramError(-1, QStringLiteral("decode failed"));
            }
            decode.push_back(Seconds(t0));

            reduced1.push_back(ReducedDecodes(paths, 1));
            reduced4.push_back(ReducedDecodes(paths, 4));

            canvas.fill(Qt::white);
            t0 = Clock::now();
            ColdDraw(albumID);
            cold.push_back(Seconds(t0));
            if (!AllDrawn(canvas)) {
                std::fprintf(stderr, "the page was not drawn\n");
                return 1;
            }
            coldSum = Checksum(canvas);
            ClosePage(*document::CurrentAlbum->PageByOrdinal(1));

            canvas.fill(Qt::white);
            steps.push_back(StepwiseColdDraw(albumID));
            if (Checksum(canvas) != coldSum) {
                std::fprintf(stderr, "the step-by-step draw differs from the page's own\n");
                return 1;
            }
        }

        // Repaints with the pictures in memory, as the main window repaints its page.
        clsPage& page = LoadPage(albumID);
        page.InstallClickers();
        FillBackground(page);
        page.RenderToViewingWindow();
        std::vector<double> repaint;
        for (int r = 0; r < repaints + 2; ++r) {
            const auto t0 = Clock::now();
            FillBackground(page);
            page.RenderToViewingWindow();
            if (r >= 2) repaint.push_back(Seconds(t0));
        }
        const QByteArray repaintSum = Checksum(canvas);
        ClosePage(page);

        const auto ms = [](const std::vector<double>& v) { return bench::Median(v) * 1000; };
        const auto stepMs = [&](double Steps::*field) {
            std::vector<double> v;
            for (const Steps& st : steps) v.push_back(st.*field);
            return ms(v);
        };
        std::vector<double> stepTotals;
        for (const Steps& st : steps) stepTotals.push_back(st.Total());

        std::printf("\n%-52s %10s\n", "cold draw, step by step (median of runs, 8 clips)", "ms");
        std::printf("%-52s %10.1f\n", "album and page load", stepMs(&Steps::albumLoad));
        std::printf("%-52s %10.1f\n", "install clickers", stepMs(&Steps::clickers));
        std::printf("%-52s %10.1f\n", "background fill", stepMs(&Steps::background));
        std::printf("%-52s %10.1f\n", "pending events", stepMs(&Steps::events));
        std::printf("%-52s %10.1f\n", "clip LoadImage (check, decode, keep)", stepMs(&Steps::load));
        std::printf("%-52s %10.1f\n", "clip CreateProcessedImage", stepMs(&Steps::processed));
        std::printf("%-52s %10.1f\n", "clip CreateViewingImage", stepMs(&Steps::viewing));
        std::printf("%-52s %10.1f\n", "clip RenderToViewingWindow", stepMs(&Steps::render));
        std::printf("%-52s %10.1f\n", "SynchronizeClicker", stepMs(&Steps::clicker));
        std::printf("%-52s %10.1f\n", "canvas refresh", stepMs(&Steps::refresh));
        std::printf("%-52s %10.1f\n", "whole, step by step", ms(stepTotals));

        std::printf("\n%-52s %10s\n", "median of runs", "ms");
        std::printf("%-52s %10.1f\n", "cold page draw (load, clickers, fill, render)", ms(cold));
        std::printf("%-52s %10.1f\n", "djpeg decode of the 8 files, one after another", ms(djpeg));
        std::printf("%-52s %10.1f\n", "our full decode of the 8 files (ImgX FromFile)", ms(decode));
        std::printf("%-52s %10.1f\n", "repaint with pictures in memory (fill, render)", ms(repaint));
        const std::string scale = "1/" + std::to_string(ViewingReduction());
        std::printf("%-52s %10.1f\n", ("reduced decodes of the 8 files at " + scale + ", one thread").c_str(),
                    ms(reduced1));
        std::printf("%-52s %10.1f\n", ("reduced decodes of the 8 files at " + scale + ", 4 threads").c_str(),
                    ms(reduced4));
        std::printf("\nruns %d, repaints %zu, canvas %dx%d, %.4f px/twip, refreshes %d\n", runs,
                    repaint.size(), kCanvasW, kCanvasH, kPixPerTwip, refreshes);
        std::printf("canvas checksum cold %s, repaint %s\n", coldSum.constData(), repaintSum.constData());
        if (repaintSum != coldSum) {
            std::fprintf(stderr, "the repaint differs from the cold draw\n");
            return 1;
        }
        std::printf("\nworst ratio %.2f\n", bench::Median(cold) / bench::Median(djpeg));
        std::printf("repaint ms %.1f\n", ms(repaint));
    } catch (const ProgramError& e) {
        std::fprintf(stderr, "page draw failed: %s\n", e.Description.toLocal8Bit().constData());
        return 1;
    } catch (const ui::ProcessEnded&) {
        std::fprintf(stderr, "the program ended during the page draw\n");
        return 1;
    }
    Settings::UniqueInfo.reset();
    return 0;
}
