// The effects panel's render of a brightness change on a 24-megapixel photo, against the cold
// pipeline of the same clip from its file at its viewing size.
//
// effectspanel_bench WORKDIR MASTERDB [RUNS]: writes a photo-like 6000 x 4000 JPEG in WORKDIR,
// makes the page-render fixture album from MASTERDB and puts a picture clip of the photo on its
// first page, loaded as a page shown on the canvas is. Then, RUNS times (7 by default),
// alternately: the cold pipeline (the file decoded by libjpeg-turbo at the coarsest reduction that
// still covers the clip's viewing size, the same brightness applied, the picture scaled to the
// viewing size; all in this process), and a brightness change on the effects panel's scroll bar up
// to the end of the render it starts (its 50 ms gathering of changes, then the render: the clip's
// images rebuilt and the whole page repainted on the canvas). Prints the medians and the ratio with
// the gathering wait, and ends with "worst ratio R": the render's time after the gathering over the
// cold pipeline's.

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <cstddef>
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "pagerender/PageRenderSupport.h"
#include "platform/isource/ISource.h"
#include "platform/ui/Timer.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/DrawingObserver.h"
#include "src/core/modCallStack.h"
#include "src/document/PageHost.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlFXTool.h"
#include "support/DocumentStandIns.h"

namespace {

using bench::Clock;
using bench::Seconds;

// The main window as the panel sees it: its repaint draws the whole page on the session's canvas.
class CanvasMainWindow : public tools::MainWindowLink {
public:
    CanvasMainWindow(pagerender::PageRenderSession& session, clsPage& page)
        : session_(session), page_(page) {}
    clsPage* CurrentPage() override { return &page_; }
    void RenderPage() override {
        // The page stays loaded, as the page shown on the canvas is.
        canvas = session_.RenderCanvas(page_, true);
        ++repaints;
    }
    QImage canvas;
    int repaints = 0;

private:
    pagerender::PageRenderSession& session_;
    clsPage& page_;
};

// The coarsest reduction of libjpeg-turbo's scaled decode (8, 4 or 2) at which a picture of
// width x height still has the viewing size's pixels; 1 when none has.
int ReductionFor(int width, int height, int viewW, int viewH) {
    for (const int d : {8, 4, 2})
        if (width / d >= viewW && height / d >= viewH) return d;
    return 1;
}

// The clip's viewing image made cold from its file: the reduced decode, the brightness and the
// scaling to the viewing size. Returns the viewing image's bytes (24-bit rows); empty on failure.
std::vector<uint8_t> ColdPipeline(const std::string& path, int reduction, int brightness, int viewW,
                                  int viewH) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(reduction);
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    std::vector<uint8_t> decoded(size_t(w) * h * 3);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = decoded.data() + size_t(cinfo.output_scanline) * w * 3;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    std::vector<uint8_t> viewing(size_t(viewW) * viewH * 3);
    if (!isource::ISApplyBrightnessContrastToRGB(decoded.data(), w, h, brightness / 100.0, 0) ||
        !isource::ISDecimateRGB(decoded.data(), w, h, viewing.data(), viewW, viewH))
        return {};
    return viewing;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: effectspanel_bench WORKDIR MASTERDB [RUNS]\n");
        return 2;
    }
    modCallStack::ResetCallStack();
    QApplication app(argc, argv);
    const std::string dir = argv[1];
    const QString master = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    const int W = 6000, H = 4000;
    try {
        std::printf("Making a %dx%d photo-like JPEG...\n", W, H);
        std::fflush(stdout);
        const std::string jpg = dir + "/photo.jpg";
        if (!bench::WriteJpeg(jpg, bench::Photo(W, H), W, H))
            throw std::runtime_error("could not write the photo");

        const pagerender::FixtureDatabase fixture =
            pagerender::MakeFixtureDatabase(master, QString::fromStdString(dir) + QStringLiteral("/album"));
        pagerender::PageRenderSession session(fixture.DatabasePath);
        QString error;
        if (!session.LoadAlbum(fixture.AlbumID, error)) throw std::runtime_error(error.toStdString());
        clsPage* page = session.Page(1, error);
        if (!page) throw std::runtime_error(error.toStdString());
        // The photo 4 inches wide on the page, as the main window's adding would place it.
        struct FourInches : document::StandInStore {
            using StandInStore::StandInStore;
            double FirstRenderWidth(int32_t, int32_t) override { return 5760.0; }
        } store(&session.Database());
        core::ScopedInstall<document::AlbumStore> storeInstalled(document::StoreSeat(), store);
        page->AddPageElement(1, 2000, 2000, QString::fromStdString(jpg), QString());
        clsImageClip& clip = *page->PageElementByZOrder(page->PageElementCount())->ImageClip();
        CanvasMainWindow main(session, *page);
        core::ScopedInstall<tools::MainWindowLink> mainInstalled(tools::MainWindowSeat(), main);
        main.RenderPage();  // loads every picture of the page, as the page shown is
        if (!clip.SourceImageUsable() || !clip.SourceImageIsLoaded())
            throw std::runtime_error("the photo's clip is not usable");

        modUtilities::InitUtilities();
        tools::ctlFXTool panel;
        panel.resize(400, 570);
        panel.PseudoFormLoad();
        panel.SetImageClip(&clip);

        // The tick's start splits a change's time into the wait that gathers changes and the
        // render's own work.
        Clock::time_point tickStart;
        // The panel's controls, found by the names it gives them.
        ui::Timer* timerRender = nullptr;
        for (QObject* o : panel.findChildren<QObject*>(QStringLiteral("TimerRender")))
            timerRender = dynamic_cast<ui::Timer*>(o);
        auto* scrollBrightness = panel.findChild<QScrollBar*>(QStringLiteral("HScrollBrightness"));
        if (!timerRender || !scrollBrightness)
            throw std::runtime_error("the effects panel's controls are missing");
        const std::function<void()> tick = timerRender->OnTimer;
        timerRender->OnTimer = [&] {
            tickStart = Clock::now();
            tick();
        };

        const int viewW = clip.ViewingPixWide(), viewH = clip.ViewingPixHigh();
        const int reduction = ReductionFor(W, H, viewW, viewH);
        std::printf("viewing size %d x %d, the file decoded at 1/%d\n", viewW, viewH, reduction);
        // The panel's renders, counted as they are told.
        struct RenderCounter : instrumentation::DrawingObserver {
            int renders = 0;
            void EffectsRendered() override { ++renders; }
        } counter;
        const instrumentation::ObserverGuard counting(&counter);

        std::vector<double> ours, work, pipeline;
        for (int i = 0; i < runs; ++i) {
            const int brightness = i % 2 == 0 ? 10 + i : -10 - i;
            auto t0 = Clock::now();
            if (ColdPipeline(jpg, reduction, brightness, viewW, viewH).empty())
                throw std::runtime_error("the cold pipeline failed");
            pipeline.push_back(Seconds(t0));

            const int renders = counter.renders;
            t0 = Clock::now();
            scrollBrightness->setValue(brightness);
            while (counter.renders == renders)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            ours.push_back(Seconds(t0));
            work.push_back(Seconds(tickStart));
            if (clip.Brightness() != brightness) throw std::runtime_error("brightness not stored");
        }
        const auto ms = [](const std::vector<double>& v) { return bench::Median(v) * 1000; };
        std::printf("\n%-58s %10s\n", "step (median of runs)", "ms");
        std::printf("%-58s %10.1f\n", "cold pipeline: reduced decode, brightness, viewing size",
                    ms(pipeline));
        std::printf("%-58s %10.1f\n", "panel: brightness change to the repainted page", ms(ours));
        std::printf("%-58s %10.1f\n", "  render: images rebuilt and the whole page repainted", ms(work));
        std::printf("%-58s %10.1f\n", "  before it: the 50 ms gathering of changes", ms(ours) - ms(work));
        std::printf("page repaints %d\n", main.repaints);
        std::printf("ratio with the gathering wait %.2f\n", bench::Median(ours) / bench::Median(pipeline));
        // The wait is the panel's fixed interval for gathering a burst of changes into one
        // render, not work; the bar is on the render itself.
        std::printf("Bar: the render at most 1.00 of the cold pipeline.\n");
        std::printf("\nworst ratio %.2f\n", bench::Median(work) / bench::Median(pipeline));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
