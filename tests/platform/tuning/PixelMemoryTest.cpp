// Pixel memory: large buffers come back for reuse, contents survive a reallocation, and what is
// kept stays within its limit.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/gdi/PixelImage.h"
#include "platform/tuning/PixelMemory.h"

namespace {

constexpr size_t kMB = size_t(1) << 20;

class PixelMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { pixel_memory::DropKept(); }
    void TearDown() override { pixel_memory::DropKept(); }
};

TEST_F(PixelMemoryTest, AGivenBackLargeBufferIsHandedOutAgainForABufferOfAboutItsSize) {
    void* first = pixel_memory::Allocate(10 * kMB, false);
    ASSERT_NE(first, nullptr);
    std::memset(first, 0x5a, 10 * kMB);
    pixel_memory::Release(first);
    EXPECT_GE(pixel_memory::KeptBytes(), 10 * kMB);

    // Much smaller: the kept buffer would waste most of itself, so a new one is made.
    void* small = pixel_memory::Allocate(3 * kMB, false);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, first);
    pixel_memory::Release(small);

    // About its size: the same memory, and zero-filled when asked although it was used before.
    void* again = pixel_memory::Allocate(10 * kMB - 4096, true);
    ASSERT_EQ(again, first);
    const auto* bytes = static_cast<const unsigned char*>(again);
    for (size_t i = 0; i < 10 * kMB - 4096; i += 4093) ASSERT_EQ(bytes[i], 0) << i;
    pixel_memory::Release(again);
}

// How many of the pages of [p, p + bytes) are in memory.
size_t ResidentPages(const void* p, size_t bytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(p), bytes, in.data()) != 0) return size_t(-1);
    size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

// A picture being read on one of several threads: where the system gives huge pages, its rows'
// pages are not asked for ahead (each huge page comes whole at its first touch, and a request
// would take the lock the other threads' allocations wait on); where it gives none, they are.
TEST_F(PixelMemoryTest, RowsAreMappedInAheadOnlyWhereTheSystemGivesNoHugePages) {
    QFile mode(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    const QByteArray line = mode.open(QIODevice::ReadOnly) ? mode.readAll() : QByteArray();
    const bool huge = line.contains("[always]") || line.contains("[madvise]");
    const size_t bytes = 12 * kMB;
    void* p = pixel_memory::Allocate(bytes, false, pixel_memory::Commit::AsWritten);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(ResidentPages(p, bytes), 0u) << "a buffer allocated as written starts unmapped";
    pixel_memory::MapIn(p, 4 * kMB);
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    if (huge)
        EXPECT_EQ(ResidentPages(p, bytes), 0u) << line.constData();
    else
        EXPECT_EQ(ResidentPages(p, 4 * kMB), 4 * kMB / page) << line.constData();
    // Written, the rows are there either way, and nothing past them is.
    std::memset(p, 1, 4 * kMB);
    EXPECT_EQ(ResidentPages(p, 4 * kMB), 4 * kMB / page);
    EXPECT_EQ(ResidentPages(static_cast<char*>(p) + 8 * kMB, 4 * kMB), 0u);
    pixel_memory::Release(p);
}

TEST_F(PixelMemoryTest, ReallocationKeepsTheLeadingBytesAcrossEverySizeClass) {
    struct Case {
        size_t from, to;
    } cases[] = {
        {64 * 1024, 6 * kMB},  // small to large
        {6 * kMB, 12 * kMB},   // large to larger
        {12 * kMB, 5 * kMB},   // large to smaller
        {6 * kMB, 1000},       // large to small
        {1000, 5000},          // small to small
    };
    for (const Case& c : cases) {
        auto* p = static_cast<unsigned char*>(pixel_memory::Allocate(c.from, false));
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < c.from; ++i) p[i] = static_cast<unsigned char>(i * 7 + 3);
        auto* q = static_cast<unsigned char*>(pixel_memory::Reallocate(p, c.to));
        ASSERT_NE(q, nullptr) << c.from << " -> " << c.to;
        const size_t kept = std::min(c.from, c.to);
        for (size_t i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i * 7 + 3)) << c.from << " -> " << c.to << " at " << i;
        pixel_memory::Release(q);
    }
}

TEST_F(PixelMemoryTest, WhatIsKeptStaysWithinItsLimitAndCanBeDropped) {
    // Never touched: the buffers cost address space only.
    std::vector<void*> held;
    const size_t each = 40 * kMB;
    for (size_t total = 0; total <= pixel_memory::kKeptLimitBytes + each; total += each) {
        void* p = pixel_memory::Allocate(each, false);
        ASSERT_NE(p, nullptr);
        held.push_back(p);
    }
    for (void* p : held) pixel_memory::Release(p);
    EXPECT_GT(pixel_memory::KeptBytes(), 0u);
    EXPECT_LE(pixel_memory::KeptBytes(), pixel_memory::kKeptLimitBytes);
    pixel_memory::DropKept();
    EXPECT_EQ(pixel_memory::KeptBytes(), 0u);
}

TEST_F(PixelMemoryTest, KeptBuffersAreFreedWhenTheirTimeIsUpWithoutFurtherCalls) {
    pixel_memory::SetKeptSeconds(1);
    pixel_memory::Release(pixel_memory::Allocate(8 * kMB, true));
    EXPECT_GE(pixel_memory::KeptBytes(), 8 * kMB);
    // An idle program: nothing asks for memory, yet the buffer goes.
    for (int i = 0; i < 60 && pixel_memory::KeptBytes() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pixel_memory::KeptBytes(), 0u);
    pixel_memory::SetKeptSeconds(0);
}

TEST_F(PixelMemoryTest, ABitmapImageGivesItsMemoryBackWhenDropped) {
    {
        QImage image = gdi::NewRgb32Image(2000, 1500);
        ASSERT_FALSE(image.isNull());
        image.fill(Qt::red);
        EXPECT_EQ(image.pixel(1999, 1499), QColor(Qt::red).rgb());
        EXPECT_EQ(pixel_memory::KeptBytes(), 0u);
    }
    EXPECT_GE(pixel_memory::KeptBytes(), size_t(2000) * 1500 * 4);
}

}  // namespace
