// The quicksort of key and value records: the small cases of its own rules, then random keys
// with many repeats against the standard library's order of keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/common/ProgramError.h"
#include "src/core/modQSort.h"

using modQSort::SortItem;

namespace {

// Slot 0 holds a marker that no sort of 1..n may touch.
std::vector<SortItem> Items(std::initializer_list<double> keys) {
    std::vector<SortItem> items{{-999.0, -999}};
    int32_t v = 1;
    // Values count the keys from 1 in their given order, so Items({3, 1, 2}) holds (3, 1), (1, 2),
    // (2, 3) after the marker, and a value tells which slot its record started in.
    for (double k : keys) items.push_back({k, v++});
    return items;
}

// std::pair brings the ==, < and readable failure output that the checks below rely on.
std::vector<std::pair<double, int32_t>> Pairs(const std::vector<SortItem>& items) {
    std::vector<std::pair<double, int32_t>> p;
    for (const SortItem& i : items) p.emplace_back(i.Key, i.Value);
    return p;
}

TEST(QSort, SmallCases) {
    struct Case {
        std::vector<SortItem> In;
        int32_t First, Last;
        std::vector<std::pair<double, int32_t>> Out;
    };
    // Out spells out the whole array, marker included, so a write outside First..Last shows as
    // well: with 2..4 the keys 3, 1, 2 are sorted while 9 and 0 keep slots 1 and 5.
    const Case cases[] = {
        {Items({5}), 1, 1, {{-999, -999}, {5, 1}}},                        // one item
        {Items({2, 1}), 2, 1, {{-999, -999}, {2, 1}, {1, 2}}},             // empty range
        {Items({2, 1}), 1, 2, {{-999, -999}, {1, 2}, {2, 1}}},             // two, swapped
        {Items({1, 2}), 1, 2, {{-999, -999}, {1, 1}, {2, 2}}},             // two, in order
        {Items({1, 1}), 1, 2, {{-999, -999}, {1, 1}, {1, 2}}},             // two equal: not swapped
        {Items({3, 1, 2}), 1, 3, {{-999, -999}, {1, 2}, {2, 3}, {3, 1}}},  // values travel with keys
        {Items({9, 3, 1, 2, 0}), 2, 4, {{-999, -999}, {9, 1}, {1, 3}, {2, 4}, {3, 2}, {0, 5}}},  // part only
        {Items({-0.5, -2.5, 1e9, -1e9}), 1, 4, {{-999, -999}, {-1e9, 4}, {-2.5, 2}, {-0.5, 1}, {1e9, 3}}},
    };
    for (const auto& c : cases) {
        std::vector<SortItem> items = c.In;
        modQSort::QSort(items, c.First, c.Last);
        EXPECT_EQ(Pairs(items), c.Out);
    }
}

TEST(QSort, AllEqualKeysKeepEveryItem) {
    std::vector<SortItem> items = Items({4, 4, 4, 4, 4, 4, 4});
    modQSort::QSort(items, 1, 7);
    // With equal keys, a record lost and another doubled would not show in the keys. The values
    // show it, and they are sorted first because their order among equal keys is left open.
    std::vector<int32_t> values;
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i].Key, 4.0);
        values.push_back(items[i].Value);
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(items[0].Value, -999);
}

TEST(QSort, RandomKeysWithRepeatsComeOutInTheStableSortsKeyOrder) {
    // The fixed seed gives the same arrays on each run, so the round printed by a failure is
    // enough to find its array again.
    std::mt19937 random(20260214);
    for (int round = 0; round < 300; ++round) {
        const int n = 1 + int(random() % 70);
        const int distinct = 1 + int(random() % 12);  // few distinct keys: many repeats
        std::vector<SortItem> items{{-1.0, -1}};
        // Multiples of 0.5 are exact in a double, so keys can be compared with ==. Three distinct
        // keys are -2.0, -1.5 and -1.0.
        for (int i = 1; i <= n; ++i) items.push_back({double(int(random() % distinct)) * 0.5 - 2.0, i});
        // The marker is left out here, so slot i of the sorted array matches slot i - 1 of this
        // one.
        std::vector<SortItem> expected(items.begin() + 1, items.end());
        std::stable_sort(expected.begin(), expected.end(),
                         [](const SortItem& a, const SortItem& b) { return a.Key < b.Key; });

        std::vector<SortItem> sorted = items;
        modQSort::QSort(sorted, 1, n);
        ASSERT_EQ(sorted[0].Value, -1);
        for (int i = 1; i <= n; ++i)
            ASSERT_EQ(sorted[size_t(i)].Key, expected[size_t(i - 1)].Key) << "round " << round;
        // Every record is still there with its own key.
        std::vector<std::pair<double, int32_t>> before = Pairs(items), after = Pairs(sorted);
        // Equal keys may come out in another order than they went in, so both sides are put in one
        // order, by key and then value, before they are compared.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        ASSERT_EQ(before, after) << "round " << round;
    }
}

TEST(QSort, ARangeOutsideTheArrayIsASubscriptError) {
    std::vector<SortItem> items = Items({3, 1});
    try {
        // Two keys and the marker make slots 0 to 2, so a last index of 5 lies past the end.
        modQSort::QSort(items, 1, 5);
        ADD_FAILURE() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ErrNo::SubscriptOutOfRange);
    }
}

TEST(QSort, SwapItemsExchangesKeyAndValueTogether) {
    SortItem a{1.5, 10}, b{-2.0, 20};
    modQSort::SwapItems(a, b);
    EXPECT_EQ(a.Key, -2.0);
    EXPECT_EQ(a.Value, 20);
    EXPECT_EQ(b.Key, 1.5);
    EXPECT_EQ(b.Value, 10);
}

}  // namespace
