/*
 * Keeps one process-wide pointer to a drawing observer and writes drawing events as single lines
 * to standard error. SetObserver replaces the pointer and Observer returns it, null until one has
 * been set. Nothing here deletes the observer, so whoever installs one must keep it alive or set
 * null first. The PaintReport lines carry both the time since process start and the epoch time, so
 * they can be matched with other logs.
 */
#include "src/core/DrawingObserver.h"

#include <QDateTime>
#include <cstdio>

#include "platform/common/ProcessClock.h"
#include "platform/dao/Dao.h"

namespace instrumentation {

namespace {

// A static inside the function is ready at the first call, whatever order other files' globals are
// initialised in.
DrawingObserver*& Installed() {
    static DrawingObserver* observer = nullptr;
    return observer;
}

// Cast to long long to match the %lld in the formats below.
long long EpochMs() { return static_cast<long long>(QDateTime::currentMSecsSinceEpoch()); }

}  // namespace

DrawingObserver* Observer() { return Installed(); }
void SetObserver(DrawingObserver* observer) { Installed() = observer; }

void PaintReport::PagePainted(const PagePaintFacts& f) {
    const QRect& c = f.Canvas;
    const QRect& t = f.Tabs;
    std::fprintf(
        stderr,
        "TYPhotoAlbum painted page %d pass %d at %.1f ms after start, epoch ms %lld; canvas %d %d %d %d; "
        "scale %.15f %.15f; tabs %d %d %d %d tab %d; margins %.6f %.6f\n",
        int(f.PageOrdinal), int(passes_), common::MillisecondsSinceProcessStart(), EpochMs(), c.x(), c.y(),
        c.width(), c.height(), f.ScalePixPerTwipX, f.ScalePixPerTwipY, t.x(), t.y(), t.width(), t.height(),
        int(f.TabWidthPix), f.LeftMargin, f.TopMargin);
    std::fflush(stderr);
}

void PaintReport::CanvasShown(int32_t pageOrdinal) {
    std::fprintf(
        stderr,
        "TYPhotoAlbum canvas shown page %d at %.1f ms after start, epoch ms %lld; bytes read from the "
        "disk %lld, asked for by the database engine %lld\n",
        int(pageOrdinal), common::MillisecondsSinceProcessStart(), EpochMs(),
        static_cast<long long>(dao::DiskBytesRead()), static_cast<long long>(dao::EngineBytesRead()));
}

void PaintReport::PageTabPressed() {
    std::fprintf(stderr, "TYPhotoAlbum tab pressed at %.1f ms after start, epoch ms %lld\n",
                 common::MillisecondsSinceProcessStart(), EpochMs());
}

}  // namespace instrumentation
