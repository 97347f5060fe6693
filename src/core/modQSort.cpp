// The quicksort of key and value records.

#include "src/core/modQSort.h"

#include <QString>
#include <cmath>
#include <utility>

#include "platform/common/ProgramError.h"

namespace modQSort {

namespace {
SortItem& At(std::vector<SortItem>& items, int32_t i) {
    if (i < 0 || size_t(i) >= items.size())
        throw ProgramError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    return items[size_t(i)];
}
}  // namespace

void SwapItems(SortItem& a, SortItem& b) { std::swap(a, b); }

void QSort(std::vector<SortItem>& items, int32_t first, int32_t last) {
    if (first >= last) return;
    if (last == first + 1) {
        if (At(items, first).Key > At(items, last).Key) SwapItems(At(items, first), At(items, last));
        return;
    }
    const auto mid = int32_t(std::nearbyint((double(first) + double(last)) / 2.0));
    const double pivot = At(items, mid).Key;
    int32_t i = first, j = last;
    for (;;) {
        while (i <= j && At(items, i).Key < pivot) ++i;
        // Once the scans have crossed, the partition is done whatever the key at j holds.
        while (i <= j && At(items, j).Key > pivot) --j;
        if (i > j) break;
        SwapItems(At(items, i), At(items, j));
        ++i;
        --j;
    }
    QSort(items, first, j);
    QSort(items, i, last);
}

}  // namespace modQSort
