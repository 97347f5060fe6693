#pragma once
// The album of the page benchmarks: eight photo-like 6000 x 4000 JPEGs on portrait Letter pages,
// two across and four down, and the document layer's services standing in for the windows and the
// printer (quarter-inch margins at 600 dots per inch).

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "platform/dao/Dao.h"
#include "platform/gdi/Gdi.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/db/tblSourceImage.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/imaging/modShapes.h"
#include "src/printer/Printer.h"
#include "src/settings/AlbumTables.h"
#include "src/settings/clsUniqueInfo.h"
#include "tests/support/DocumentStandIns.h"

namespace bench::page {

constexpr int kPhotos = 8, kPhotoW = 6000, kPhotoH = 4000;
// Letter paper, quarter-inch margins, in twips.
constexpr double kPaperW = 8.5 * 1440, kMargin = 360, kPrintW = 8 * 1440, kPrintH = 10.5 * 1440;

// The album loaded afresh, no picture in memory; its first page.
inline clsPage& LoadPage(int32_t albumID) {
    document::CurrentAlbum = std::make_unique<clsAlbum>();
    document::CurrentAlbum->Load(albumID);
    return *document::CurrentAlbum->PageByOrdinal(1);
}

constexpr int kCanvasW = 1000, kCanvasH = 1300;
constexpr double kPixPerTwip = kCanvasW / kPaperW;

// The main window's canvas at a usual window size, showing the whole paper width: the document
// host's main-window services draw on it while it lives.
// The stand-ins of the progress window, the preview and the clicker pool live as long.
struct MainCanvas {
    QImage image{kCanvasW, kCanvasH, QImage::Format_RGB32};
    std::unique_ptr<gdi::DeviceContext> dc = gdi::DeviceContext::ForImage(&image);
    document::HostStandIns host;
    document::PageStandIns pages;
    const int& refreshes = host.Main.refreshes;

    MainCanvas() {
        image.fill(Qt::white);
        host.Main.dc = dc.get();
        host.Main.pixPerTwipX = kPixPerTwip;
        host.Main.pixPerTwipY = kPixPerTwip;
    }
    MainCanvas(const MainCanvas&) = delete;
    MainCanvas& operator=(const MainCanvas&) = delete;
};

// The main window's repaint: the page background over the whole canvas, then the page.
inline void FillBackground(clsPage& page) {
    page.SetBgColor();
    modShapes::TYDrawShape(0, document::Main().CanvasDC(), 0, 0, kCanvasW, kCanvasH, page.BgColor(), 1, true);
}

// Leaves the page as the main window leaves it: clickers back in the pool, pictures released.
inline void ClosePage(clsPage& page) {
    page.RemoveClickers();
    document::CurrentAlbum.reset();
}

// The canvas as the main window shows a page it has just opened: the album loaded afresh with no
// picture in memory, the clickers installed, the background filled and every element rendered.
inline void ColdDraw(int32_t albumID) {
    clsPage& page = LoadPage(albumID);
    page.InstallClickers();
    FillBackground(page);
    page.RenderToViewingWindow();
}

inline void OpenCursors(dao::Database& d) { AlbumTables::InitAll(d); }

// The eight photos, each with content of its own, written four at a time.
inline bool WritePhotos(const std::vector<std::string>& paths) {
    std::atomic<int> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&] {
            for (int i = next++; i < int(paths.size()); i = next++)
                if (!bench::WriteJpeg(paths[size_t(i)], bench::Photo(kPhotoW, kPhotoH, i), kPhotoW, kPhotoH))
                    ok = false;
        });
    for (auto& w : workers) w.join();
    return ok;
}

// photo1.jpg onwards in dir, eight for each page, every page its own: their names, and the paths
// of the first page's (the ones measured). False (with a message) on failure.
inline bool MakePhotos(const std::string& dir, std::vector<std::string>& names,
                       std::vector<std::string>& paths, int pages = 1) {
    std::printf("Making %d photo-like %dx%d JPEGs...\n", kPhotos * pages, kPhotoW, kPhotoH);
    std::fflush(stdout);
    std::vector<std::string> allPaths;
    for (int i = 0; i < kPhotos * pages; ++i) {
        names.push_back("photo" + std::to_string(i + 1) + ".jpg");
        allPaths.push_back(dir + "/" + names.back());
    }
    paths.assign(allPaths.begin(), allPaths.begin() + kPhotos);
    if (WritePhotos(allPaths)) return true;
    std::fprintf(stderr, "could not write the photos\n");
    return false;
}

// Portrait pages alike: the photos two across and four down, each 3.6 inches wide, centred in its
// cell of the printable area.
inline int32_t MakeAlbum(const std::vector<std::string>& names, const std::string& dir, int pages) {
    const int32_t album = tblAlbum::tblAlbumCreate(QStringLiteral("Bench Album"));
    const double cellW = kPrintW / 2, cellH = kPrintH / 4;
    const double width = 3.6 * 1440, height = width * kPhotoH / kPhotoW;
    int32_t page = 0;
    for (int n = 0; n < pages * kPhotos; ++n) {
        if (n % kPhotos == 0) page = tblPage::tblPageCreate(album, n / kPhotos + 1, true);
        const int i = n % kPhotos;
        const int col = i % 2, row = i / 2;
        const int32_t element = tblPageElement::tblPageElementCreate(page, i + 1, 1);
        const int32_t source = tblSourceImage::tblSourceImageCreate(QString::fromStdString(names[size_t(n)]),
                                                                    QString::fromStdString(dir));
        using namespace tblImageClip;
        tblImageClipCreate(element);
        tblImageClipPutSourceImageID(source);
        tblImageClipPutRenderLeft(kMargin + col * cellW + (cellW - width) / 2);
        tblImageClipPutRenderTop(kMargin + row * cellH + (cellH - height) / 2);
        tblImageClipPutRenderWidth(width);
        tblImageClipPutCropTop(0);
        tblImageClipPutCropLeft(0);
        tblImageClipPutCropWidth(kPhotoW);
        tblImageClipPutCropHeight(kPhotoH);
    }
    return album;
}

// The settings, the printer geometry and the picture clips' services over the open database,
// installed while it lives.
struct PageDocument {
    struct Clips : ImageClipServices {
        double MinWidthTwips() override { return 500.0; }
        double MaxDimensionTwips() override { return 16560.0; }
        double PrintWidth(bool p) override { return p ? kPrintW : kPrintH; }
        double LeftMargin(bool) override { return kMargin; }
        double TopMargin(bool) override { return kMargin; }
        double PrinterPixPerTwipX(bool) override { return 600.0 / 1440.0; }
        double PrinterPixPerTwipY(bool) override { return 600.0 / 1440.0; }
        double TwipsPerThis() override { return 1440.0; }
    };
    document::StandInStore store;
    Clips clips;
    core::ScopedInstall<document::AlbumStore> storeInstalled{document::StoreSeat(), store};
    core::ScopedInstall<ImageClipServices> clipsInstalled{ClipServicesSeat(), clips};

    explicit PageDocument(dao::Database& database) : store(&database) {
        Settings::UniqueInfo = std::make_unique<clsUniqueInfo>();
        Settings::UniqueInfo->Load(1);
        Printer::NewPrinterInfo().StorePrinterInfo(8.5, 11, 8, 10.5, 0.25, 0.25, 600, 600);
    }
    PageDocument(const PageDocument&) = delete;
    PageDocument& operator=(const PageDocument&) = delete;
};

}  // namespace bench::page
