// Mapping in a window's backing store ahead of its first paint.

#include "platform/tuning/BackingStoreMemory.h"

#include <sys/mman.h>

#include <QBackingStore>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include "platform/tuning/PagePopulate.h"

namespace tuning {

void PopulateBackingStore(QWidget* window) {
    QBackingStore* store = window ? window->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image) return;
    auto* image = static_cast<QImage*>(device);
    const uchar* bits = image->constBits();
    const qsizetype bytes = image->sizeInBytes();
    if (!bits || bytes <= 0) return;
    // The store seen last, by its memory: a store resized or made anew is mapped in again.
    const auto at = static_cast<qulonglong>(reinterpret_cast<quintptr>(bits));
    if (window->property("ty_populatedStoreAt").toULongLong() == at &&
        window->property("ty_populatedStoreBytes").toLongLong() == bytes)
        return;
    window->setProperty("ty_populatedStoreAt", at);
    window->setProperty("ty_populatedStoreBytes", qlonglong(bytes));
    // Where the kernel refuses, the paint faults the pages in as before.
    (void)tuning::PopulatePages(bits, size_t(bytes), MADV_POPULATE_WRITE);
}

}  // namespace tuning
