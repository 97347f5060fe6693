// Saving a page of eight 24-megapixel photos as a 3000-pixel-wide JPEG, against drawing the same
// page on the main canvas cold plus cjpeg compressing a picture of the saved page's size into a
// file that is then synced: the page is saved through the one writer, which syncs its file and
// proves it on the disk before it takes its name.
//
// export_bench WORKDIR MASTERDB [RUNS]: writes the eight photo-like 6000 x 4000 JPEGs and an album
// database in WORKDIR (the page bench's album), then RUNS times (5 by default), alternately: the
// page saved as the page panel saves it (the album loaded afresh, nothing in memory, the page
// drawn off screen 3000 pixels wide and written as a JPEG of quality 75); the page drawn on the
// canvas cold as the main window shows it; and cjpeg at quality 75 on a PPM of the saved page,
// then the sync of cjpeg's file.
//
// Prints the medians (with djpeg's full decode of the eight photos for reference), the save over
// the cold canvas draw plus cjpeg alone and over the two with the sync, and ends with "worst ratio
// R": the save over the cold canvas draw plus cjpeg and its sync.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/PageBenchAlbum.h"
#include "platform/common/ProgramError.h"
#include "platform/ui/ProcessEnd.h"
#include "src/document/DocumentHost.h"
#include "src/document/clsPage.h"

namespace {

using namespace bench::page;
using bench::Clock;
using bench::Seconds;

constexpr int32_t kExportWidth = 3000, kQuality = 75;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: export_bench WORKDIR MASTERDB [RUNS]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string dir = argv[1];
    const QString master = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    std::vector<std::string> names, paths;
    if (!MakePhotos(dir, names, paths)) return 1;
    auto database = bench::OpenWorkDatabase(dir, master);
    if (!database) return 1;
    OpenCursors(*database);
    MainCanvas canvas;
    const PageDocument pageDocument(*database);
    const int32_t albumID = MakeAlbum(names, dir, 1);

    const QString saved = QString::fromStdString(dir + "/page.jpg");
    const std::string ppm = dir + "/page.ppm", theirs = dir + "/page-cjpeg.jpg";
    std::vector<double> save, cold, cjpeg, sync, djpeg;
    QSize savedSize;
    try {
        for (int r = 0; r < runs; ++r) {
            QFile::remove(saved);
            auto t0 = Clock::now();
            clsPage& page = LoadPage(albumID);
            page.RenderToFile(saved, kExportWidth, 1, kQuality, kPrintW, kPrintH);
            save.push_back(Seconds(t0));
            document::CurrentAlbum.reset();
            const QImage written(saved);
            if (written.isNull()) {
                std::fprintf(stderr, "the page was not saved\n");
                return 1;
            }
            savedSize = written.size();
            if (r == 0 &&
                !written.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(ppm), "PPM")) {
                std::fprintf(stderr, "could not write %s\n", ppm.c_str());
                return 1;
            }

            canvas.image.fill(Qt::white);
            t0 = Clock::now();
            ColdDraw(albumID);
            cold.push_back(Seconds(t0));
            ClosePage(*document::CurrentAlbum->PageByOrdinal(1));

            const double c =
                bench::SpawnSeconds({"cjpeg", "-quality", std::to_string(kQuality), "-outfile", theirs, ppm});
            if (c < 0) {
                std::fprintf(stderr, "cjpeg failed on %s\n", ppm.c_str());
                return 1;
            }
            cjpeg.push_back(c);
            const double s = bench::SyncSeconds(theirs);
            if (s < 0) {
                std::fprintf(stderr, "could not sync %s\n", theirs.c_str());
                return 1;
            }
            sync.push_back(s);

            // For reference: the full decodes alone that a page drawn at this size needs.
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
        }
    } catch (const ProgramError& e) {
        std::fprintf(stderr, "the page failed: %s\n", e.Description.toLocal8Bit().constData());
        return 1;
    } catch (const ui::ProcessEnded&) {
        std::fprintf(stderr, "the program ended during the page\n");
        return 1;
    }

    const auto ms = [](const std::vector<double>& v) { return bench::Median(v) * 1000; };
    std::printf("\n%-56s %10s\n", "median of runs", "ms");
    std::printf("%-56s %10.1f\n", "page saved as a 3000-pixel-wide JPEG (load, draw, write)", ms(save));
    std::printf("%-56s %10.1f\n", "cold page draw on the canvas", ms(cold));
    std::printf("%-56s %10.1f\n", "cjpeg of the saved page's picture", ms(cjpeg));
    std::printf("%-56s %10.1f\n", "sync of cjpeg's file", ms(sync));
    std::printf("%-56s %10.1f\n", "djpeg full decode of the 8 photos (for reference)", ms(djpeg));
    std::printf("\nruns %d, saved page %dx%d, JPEG quality %d\n", runs, savedSize.width(), savedSize.height(),
                kQuality);
    const double drawAndCompress = bench::Median(cold) + bench::Median(cjpeg);
    const double synced = bench::Median(save) / (drawAndCompress + bench::Median(sync));
    std::printf("\n%-56s %10.2f\n", "save / (cold draw + cjpeg)", bench::Median(save) / drawAndCompress);
    std::printf("%-56s %10.2f\n", "save / (cold draw + cjpeg + sync)", synced);
    std::printf("\nworst ratio %.2f\n", synced);
    Settings::UniqueInfo.reset();
    return 0;
}
