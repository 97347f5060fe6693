#pragma once
// In-place sorting of key and value records, ascending by key: pages order their elements for
// cascading and tiling, the align panel spaces elements evenly.

#include <cstdint>
#include <vector>

namespace modQSort {

struct SortItem {
    double Key = 0.0;
    int32_t Value = 0;
};

// Sorts items[first..last] by key (a quicksort: equal keys end in no defined order). An empty
// range changes nothing; an index outside the array raises error 9.
void QSort(std::vector<SortItem>& items, int32_t first, int32_t last);
void SwapItems(SortItem& a, SortItem& b);

}  // namespace modQSort
