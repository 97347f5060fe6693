// Mapping in a window's backing store ahead of its first paint.

#include "platform/ui/BackingStoreMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QBackingStore>
#include <QImage>
#include <QVariant>
#include <QWidget>
#include <cstdint>

namespace ui {

void PopulateBackingStore(QWidget* window) {
    QBackingStore* store = window ? window->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    const uchar* bits = image->constBits();
    const qsizetype bytes = image->sizeInBytes();
    if (!bits || bytes <= 0) return;
    // The store seen last, by its memory: a store resized or made anew is mapped in again.
    const QVariant seen = window->property("ty_populatedBackingStore");
    const QString key =
        QString::number(reinterpret_cast<quintptr>(bits)) + QLatin1Char(':') + QString::number(bytes);
    if (seen.toString() == key) return;
    window->setProperty("ty_populatedBackingStore", key);
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t from = reinterpret_cast<uintptr_t>(bits) & ~(page - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(bits) + uintptr_t(bytes) + page - 1) & ~(page - 1);
    // Where the kernel refuses, the paint faults the pages in as before.
    (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

}  // namespace ui
