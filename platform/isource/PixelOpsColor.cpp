// Colour counting, palettes and quantizing, 8/24-bit and grey conversions.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/isource/PixelOpsInternal.h"

namespace isource {

using internal::Fail;
using internal::PaletteBlue;
using internal::PaletteEntry;
using internal::PaletteGreen;
using internal::PaletteRed;
using pixelops::CheckSize;
using pixelops::ForRows;

namespace {

inline uint32_t ColorAt(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }

// ---- Exact palettes ----------------------------------------------------------------------------

// Up to 256 distinct colours in the order they first appear, with their indices.
class SmallColorTable {
public:
    SmallColorTable() { keys_.fill(0); }
    // Index of the colour, adding it; -1 when the table already holds `limit` other colours.
    int Find(uint32_t color, int limit) {
        uint32_t key = color + 1;
        uint32_t slot = (color * 2654435761u) >> (32 - kBits);
        for (;;) {
            if (keys_[slot] == key) return values_[slot];
            if (keys_[slot] == 0) {
                if (count_ >= limit) return -1;
                keys_[slot] = key;
                values_[slot] = uint8_t(count_);
                colors_[count_] = color;
                return count_++;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
    }
    int Count() const { return count_; }
    uint32_t Color(int i) const { return colors_[i]; }

private:
    static constexpr int kBits = 10;
    static constexpr uint32_t kSlots = 1u << kBits;
    std::array<uint32_t, kSlots> keys_;
    std::array<uint8_t, kSlots> values_{};
    std::array<uint32_t, 256> colors_{};
    int count_ = 0;
};

enum class Exact { No, Yes, Failed };

// When the picture has at most `limit` colours: fills the palette with them (order of first
// appearance, the rest 0), writes the indices when asked, and returns Yes. Bands of rows collect
// their own colours at once; joined in row order they give the order of the whole picture.
Exact ExactPalette(const uint8_t* pixels, int64_t width, int64_t height, int limit, uint32_t* palette,
                   uint8_t* indices) {
    std::mutex mutex;
    std::map<int64_t, std::unique_ptr<SmallColorTable>> bands;  // by first row
    std::atomic<bool> tooMany{false};
    bool ok = ForRows(height, width * 3, [&](int64_t y0, int64_t y1, int) {
        if (tooMany) return;
        auto table = std::make_unique<SmallColorTable>();
        uint32_t lastColor = 0xFFFFFFFFu;
        int lastIndex = 0;
        const uint8_t* p = pixels + y0 * width * 3;
        for (int64_t i = y0 * width, end = y1 * width; i < end; ++i, p += 3) {
            uint32_t c = ColorAt(p);
            if (c != lastColor) {
                int index = table->Find(c, limit);
                if (index < 0) {
                    tooMany = true;
                    return;
                }
                lastColor = c;
                lastIndex = index;
            }
            if (indices) indices[i] = uint8_t(lastIndex);
        }
        std::lock_guard lock(mutex);
        bands[y0] = std::move(table);
    });
    if (!ok) return Exact::Failed;
    if (tooMany) return Exact::No;

    // Join the bands; each band's indices move to the joined table's.
    SmallColorTable all;
    std::map<int64_t, std::array<uint8_t, 256>> moves;
    bool identity = true;
    for (auto& [first, table] : bands) {
        auto& move = moves[first];
        for (int i = 0; i < table->Count(); ++i) {
            int index = all.Find(table->Color(i), limit);
            if (index < 0) return Exact::No;
            move[i] = uint8_t(index);
            identity = identity && index == i;
        }
    }
    for (int i = 0; i < internal::kPaletteEntries; ++i) palette[i] = i < all.Count() ? all.Color(i) : 0;
    if (!indices || identity) return Exact::Yes;
    ok = ForRows(
        height, width,
        [&](int64_t y0, int64_t y1, int) {
            for (int64_t y = y0; y < y1; ++y) {
                const auto& move = std::prev(moves.upper_bound(y))->second;
                uint8_t* row = indices + y * width;
                for (int64_t x = 0; x < width; ++x) row[x] = move[row[x]];
            }
        },
        false);
    return ok ? Exact::Yes : Exact::Failed;
}

// ---- Median cut ------------------------------------------------------------------------------

// Histogram of the picture on a grid of 5 bits a channel, with the sums of the true colours of
// each cell so that palette entries are the means of real pixels.
constexpr int kCellBits = 5;
constexpr int kCells = 1 << (3 * kCellBits);

struct Cell {
    uint64_t count = 0;
    uint64_t r = 0, g = 0, b = 0;
};

inline int CellOf(uint8_t r, uint8_t g, uint8_t b) { return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3); }

bool BuildHistogram(const uint8_t* pixels, int64_t width, int64_t height, std::vector<Cell>& cells) {
    const int threads = pixelops::ThreadsFor(height, width * 3);
    std::vector<std::vector<Cell>> parts(threads);
    bool ok = ForRows(height, width * 3, [&](int64_t y0, int64_t y1, int t) {
        auto& part = parts[t];
        if (part.empty()) part.resize(kCells);
        const uint8_t* p = pixels + y0 * width * 3;
        const uint8_t* end = pixels + y1 * width * 3;
        for (; p < end; p += 3) {
            Cell& c = part[CellOf(p[0], p[1], p[2])];
            ++c.count;
            c.r += p[0];
            c.g += p[1];
            c.b += p[2];
        }
    });
    if (!ok) return false;
    cells.assign(kCells, Cell{});
    for (auto& part : parts) {
        if (part.empty()) continue;
        for (int i = 0; i < kCells; ++i) {
            cells[i].count += part[i].count;
            cells[i].r += part[i].r;
            cells[i].g += part[i].g;
            cells[i].b += part[i].b;
        }
    }
    return true;
}

struct Box {
    int lo[3], hi[3];  // inclusive cell coordinates, red green blue
    uint64_t count = 0;
    int Volume() const { return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1); }
};

inline int CellIndex(int r, int g, int b) { return r << 10 | g << 5 | b; }

// Shrinks the box to its occupied cells and counts them.
void Fit(Box& box, const std::vector<Cell>& cells) {
    int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
    uint64_t count = 0;
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                uint64_t n = cells[CellIndex(r, g, b)].count;
                if (!n) continue;
                count += n;
                int v[3] = {r, g, b};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], v[k]);
                    hi[k] = std::max(hi[k], v[k]);
                }
            }
    box.count = count;
    if (count) {
        std::copy(lo, lo + 3, box.lo);
        std::copy(hi, hi + 3, box.hi);
    }
}

// Splits the box along its longest side at the median of its pixels; false when it is one cell.
bool Split(Box& box, Box& other, const std::vector<Cell>& cells) {
    int axis = 0, longest = -1;
    for (int k = 0; k < 3; ++k) {
        // Green weighs most in what the eye sees, blue least.
        static constexpr int kWeight[3] = {3, 4, 2};
        int len = (box.hi[k] - box.lo[k]) * kWeight[k];
        if (box.hi[k] > box.lo[k] && len > longest) {
            longest = len;
            axis = k;
        }
    }
    if (longest < 0) return false;
    // Population of each plane along the axis.
    std::array<uint64_t, 32> plane{};
    for (int r = box.lo[0]; r <= box.hi[0]; ++r)
        for (int g = box.lo[1]; g <= box.hi[1]; ++g)
            for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
                int v[3] = {r, g, b};
                plane[v[axis]] += cells[CellIndex(r, g, b)].count;
            }
    uint64_t half = box.count / 2, run = 0;
    int cut = box.lo[axis];
    for (int i = box.lo[axis]; i < box.hi[axis]; ++i) {
        run += plane[i];
        cut = i;
        if (run >= half) break;
    }
    other = box;
    box.hi[axis] = cut;
    other.lo[axis] = cut + 1;
    Fit(box, cells);
    Fit(other, cells);
    return true;
}

// A palette of at most `limit` entries by median cut; returns the number of entries made.
int MedianCutPalette(const std::vector<Cell>& cells, int limit, uint32_t* palette) {
    std::vector<Box> boxes;
    Box all{{0, 0, 0}, {31, 31, 31}, 0};
    Fit(all, cells);
    boxes.push_back(all);
    while (int(boxes.size()) < limit) {
        // First split the most populous boxes, then those that are large as well as populous.
        bool byCount = int(boxes.size()) < limit / 2;
        int best = -1;
        uint64_t bestScore = 0;
        for (int i = 0; i < int(boxes.size()); ++i) {
            const Box& b = boxes[i];
            if (b.Volume() <= 1) continue;
            uint64_t score = byCount ? b.count : b.count * uint64_t(b.Volume());
            if (best < 0 || score > bestScore) {
                best = i;
                bestScore = score;
            }
        }
        if (best < 0) break;
        Box other;
        if (!Split(boxes[best], other, cells)) break;
        boxes.push_back(other);
    }
    int n = 0;
    for (const Box& box : boxes) {
        uint64_t count = 0, r = 0, g = 0, b = 0;
        for (int x = box.lo[0]; x <= box.hi[0]; ++x)
            for (int y = box.lo[1]; y <= box.hi[1]; ++y)
                for (int z = box.lo[2]; z <= box.hi[2]; ++z) {
                    const Cell& c = cells[CellIndex(x, y, z)];
                    count += c.count;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                }
        if (!count) continue;
        palette[n++] = PaletteEntry(uint8_t((r + count / 2) / count), uint8_t((g + count / 2) / count),
                                    uint8_t((b + count / 2) / count));
    }
    for (int i = n; i < internal::kPaletteEntries; ++i) palette[i] = 0;
    return n;
}

// Index of the palette entry nearest to (r, g, b); the lowest index on a tie.
inline int Nearest(int r, int g, int b, const uint32_t* palette, int entries) {
    int best = 0;
    int bestDist = 0x7FFFFFFF;
    for (int i = 0; i < entries; ++i) {
        uint32_t e = palette[i];
        int dr = r - PaletteRed(e), dg = g - PaletteGreen(e), db = b - PaletteBlue(e);
        int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
            if (d == 0) break;
        }
    }
    return best;
}

// The exact nearest entry of a fixed palette, found quickly. The colour cube is cut into 16 x 16
// x 16 cells; for each cell (on first use) only the entries that can be nearest to some colour in
// it are kept: those whose nearest distance to the cell is within the smallest farthest distance
// of any entry. A search then tries a few entries instead of all, in index order, so ties still
// go to the lowest index. Found colours are remembered (direct-mapped, one finder per thread).
class NearestCache {
public:
    NearestCache(const uint32_t* palette, int entries)
        : palette_(palette), entries_(entries), keys_(kSlots, 0), values_(kSlots), cells_(kCells) {}
    int operator()(uint8_t r, uint8_t g, uint8_t b) {
        uint32_t color = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        uint32_t slot = (color * 2654435761u) >> (32 - kBits);
        if (keys_[slot] == color + 1) return values_[slot];
        const std::vector<uint8_t>& candidates = Candidates(r >> 4, g >> 4, b >> 4);
        int best = candidates[0];
        int bestDist = 0x7FFFFFFF;
        for (uint8_t i : candidates) {
            uint32_t e = palette_[i];
            int dr = r - PaletteRed(e), dg = g - PaletteGreen(e), db = b - PaletteBlue(e);
            int d = dr * dr + dg * dg + db * db;
            if (d < bestDist) {
                bestDist = d;
                best = i;
            }
        }
        keys_[slot] = color + 1;
        values_[slot] = uint8_t(best);
        return best;
    }

private:
    const std::vector<uint8_t>& Candidates(int cr, int cg, int cb) {
        std::vector<uint8_t>& list = cells_[cr << 8 | cg << 4 | cb];
        if (!list.empty()) return list;
        const int lo[3] = {cr << 4, cg << 4, cb << 4};
        std::array<int, 256> nearDist{};
        int bound = 0x7FFFFFFF;
        for (int i = 0; i < entries_; ++i) {
            const uint32_t e = palette_[i];
            const int v[3] = {PaletteRed(e), PaletteGreen(e), PaletteBlue(e)};
            int dmin = 0, dmax = 0;
            for (int k = 0; k < 3; ++k) {
                const int a = lo[k], z = lo[k] + 15;
                const int inside = v[k] < a ? a - v[k] : (v[k] > z ? v[k] - z : 0);
                const int far = std::max(std::abs(v[k] - a), std::abs(v[k] - z));
                dmin += inside * inside;
                dmax += far * far;
            }
            nearDist[i] = dmin;
            bound = std::min(bound, dmax);
        }
        for (int i = 0; i < entries_; ++i)
            if (nearDist[i] <= bound) list.push_back(uint8_t(i));
        return list;
    }

    static constexpr int kBits = 16;
    static constexpr uint32_t kSlots = 1u << kBits;
    static constexpr int kCells = 16 * 16 * 16;
    const uint32_t* palette_;
    int entries_;
    std::vector<uint32_t> keys_;
    std::vector<uint8_t> values_;
    std::vector<std::vector<uint8_t>> cells_;
};

// Picks the palette (exactly or by median cut) and, when indices are asked for, maps the
// pixels. Sets the last error itself on failure.
bool Quantize(const uint8_t* pixels, int64_t width, int64_t height, int colors, uint32_t* palette,
              uint8_t* indices, bool diffuse) {
    switch (ExactPalette(pixels, width, height, colors, palette, indices)) {
        case Exact::Yes:
            return true;
        case Exact::Failed:
            return false;
        case Exact::No:
            break;
    }
    std::vector<Cell> cells;
    try {
        if (!BuildHistogram(pixels, width, height, cells)) return false;
    } catch (const std::bad_alloc&) {
        return Fail(kErrOutOfMemory);
    }
    int entries = MedianCutPalette(cells, colors, palette);
    if (!indices) return true;

    if (!diffuse) {
        // Each cell maps to the entry nearest to the mean of its own pixels.
        std::vector<uint8_t> map(kCells, 0);
        for (int i = 0; i < kCells; ++i) {
            const Cell& c = cells[i];
            if (!c.count) continue;
            map[i] = uint8_t(Nearest(int((c.r + c.count / 2) / c.count), int((c.g + c.count / 2) / c.count),
                                     int((c.b + c.count / 2) / c.count), palette, entries));
        }
        return ForRows(height, width * 3, [&](int64_t y0, int64_t y1, int) {
            const uint8_t* p = pixels + y0 * width * 3;
            uint8_t* out = indices + y0 * width;
            for (int64_t i = 0, n = (y1 - y0) * width; i < n; ++i, p += 3)
                out[i] = map[CellOf(p[0], p[1], p[2])];
        });
    }

    // Floyd-Steinberg error diffusion, row by row (each row depends on the one above).
    NearestCache nearest(palette, entries);
    std::vector<int> errThis((width + 2) * 3, 0), errNext((width + 2) * 3, 0);
    internal::RowProgress progress(height);
    for (int64_t y = 0; y < height; ++y) {
        std::fill(errNext.begin(), errNext.end(), 0);
        const uint8_t* p = pixels + y * width * 3;
        uint8_t* out = indices + y * width;
        for (int64_t x = 0; x < width; ++x) {
            int v[3];
            for (int k = 0; k < 3; ++k)
                v[k] = std::clamp(p[x * 3 + k] + (errThis[(x + 1) * 3 + k] + 8) / 16, 0, 255);
            int index = nearest(uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2]));
            out[x] = uint8_t(index);
            uint32_t e = palette[index];
            int q[3] = {PaletteRed(e), PaletteGreen(e), PaletteBlue(e)};
            for (int k = 0; k < 3; ++k) {
                int err = v[k] - q[k];
                errThis[(x + 2) * 3 + k] += err * 7;
                errNext[x * 3 + k] += err * 3;
                errNext[(x + 1) * 3 + k] += err * 5;
                errNext[(x + 2) * 3 + k] += err;
            }
        }
        std::swap(errThis, errNext);
        if (!progress.Step(y + 1)) return false;
    }
    return true;
}

}  // namespace

int32_t ISCountRGBColors(const uint8_t* pixels, int32_t width, int32_t height, int32_t flags) {
    if (!pixels) {
        Fail(kErrBadParameter);
        return 0;
    }
    if (!CheckSize(width, height)) return 0;
    const int64_t n = int64_t(width) * height;
    if (n <= 16384) {
        // Small pictures (icons, buttons): sorting their colours costs less than clearing a
        // table of every possible colour.
        std::vector<uint32_t> colors(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) colors[i] = ColorAt(pixels + i * 3);
        std::sort(colors.begin(), colors.end());
        return int32_t(std::unique(colors.begin(), colors.end()) - colors.begin());
    }
    // One bit per possible colour; one set per thread, joined at the end.
    constexpr size_t kWords = (size_t(1) << 24) / 64;
    const int threads = pixelops::ThreadsFor(height, int64_t(width) * 3);
    std::vector<std::vector<uint64_t>> sets(threads);
    try {
        bool ok = ForRows(height, int64_t(width) * 3, [&](int64_t y0, int64_t y1, int t) {
            auto& set = sets[t];
            if (set.empty()) set.assign(kWords, 0);
            const uint8_t* p = pixels + y0 * width * 3;
            const uint8_t* end = pixels + y1 * width * 3;
            for (; p < end; p += 3) {
                uint32_t c = ColorAt(p);
                set[c >> 6] |= uint64_t(1) << (c & 63);
            }
        });
        if (!ok) return 0;
    } catch (const std::bad_alloc&) {
        Fail(kErrOutOfMemory);
        return 0;
    }
    int64_t count = 0;
    std::vector<uint64_t>* first = nullptr;
    for (auto& set : sets) {
        if (set.empty()) continue;
        if (!first) {
            first = &set;
            continue;
        }
        for (size_t i = 0; i < kWords; ++i) (*first)[i] |= set[i];
    }
    if (first)
        for (uint64_t w : *first) count += std::popcount(w);
    return int32_t(count);
}

int32_t ISCountRGBColorsUpTo(const uint8_t* pixels, int32_t width, int32_t height, int32_t limit) {
    if (!pixels || limit < 1 || limit > 65536) {
        Fail(kErrBadParameter);
        return 0;
    }
    if (!CheckSize(width, height)) return 0;
    // An open-addressed set at most half full; a slot holds colour + 1, so that 0 is empty.
    size_t slots = 64;
    while (slots < size_t(limit) * 2 + 2) slots *= 2;
    std::vector<uint32_t> set(slots, 0);
    const size_t mask = slots - 1;
    int32_t count = 0;
    uint32_t last = 0;  // the colour just seen + 1: runs of one colour are common
    const int64_t n = int64_t(width) * height;
    for (int64_t i = 0; i < n; ++i) {
        const uint32_t key = ColorAt(pixels + i * 3) + 1;
        if (key == last) continue;
        last = key;
        size_t at = (key * 0x9E3779B1u) & mask;
        while (set[at] != 0 && set[at] != key) at = (at + 1) & mask;
        if (set[at] == key) continue;
        if (count == limit) return limit + 1;
        set[at] = key;
        ++count;
    }
    return count;
}

bool ISQuantizeRGBTo8Bit(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* indices,
                         int32_t colors, uint32_t* palette, const int32_t* option) {
    if (!pixels || !indices || !palette || colors < 1 || colors > 256) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    bool diffuse = option && (*option & 1);
    // The caller's table may be only `colors` long: build the full one aside.
    std::array<uint32_t, 256> table{};
    if (!Quantize(pixels, width, height, colors, table.data(), indices, diffuse)) return false;
    std::copy(table.begin(), table.begin() + colors, palette);
    return true;
}

bool ISGet8BitPaletteFromRGB(const uint8_t* pixels, int32_t width, int32_t height, int32_t entries,
                             uint32_t* palette) {
    if (!pixels || !palette || entries < 1 || entries > 256) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    // The caller's table may be only `entries` long: build the full one aside.
    std::array<uint32_t, 256> table{};
    if (!Quantize(pixels, width, height, entries, table.data(), nullptr, false)) return false;
    std::copy(table.begin(), table.begin() + entries, palette);
    return true;
}

bool ISRGBTo8BitBestFit(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* indices,
                        int32_t entries, const uint32_t* palette) {
    if (!pixels || !indices || !palette || entries < 1 || entries > 256) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    const int threads = pixelops::ThreadsFor(height, int64_t(width) * 3 * 4);
    std::vector<std::unique_ptr<NearestCache>> caches(threads);
    try {
        return ForRows(height, int64_t(width) * 3 * 4, [&](int64_t y0, int64_t y1, int t) {
            if (!caches[t]) caches[t] = std::make_unique<NearestCache>(palette, entries);
            NearestCache& nearest = *caches[t];
            const uint8_t* p = pixels + y0 * width * 3;
            uint8_t* out = indices + y0 * width;
            for (int64_t i = 0, n = (y1 - y0) * width; i < n; ++i, p += 3)
                out[i] = uint8_t(nearest(p[0], p[1], p[2]));
        });
    } catch (const std::bad_alloc&) {
        return Fail(kErrOutOfMemory);
    }
}

bool IS8BitToRGB(const uint8_t* indices, uint8_t* pixels, int32_t width, int32_t height, int32_t colors,
                 const uint32_t* palette) {
    if (!indices || !pixels || !palette || colors < 1 || colors > 256) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    // Three bytes per index, looked up once.
    std::array<std::array<uint8_t, 3>, 256> rgb{};
    for (int i = 0; i < colors; ++i)
        rgb[i] = {PaletteRed(palette[i]), PaletteGreen(palette[i]), PaletteBlue(palette[i])};
    return ForRows(height, int64_t(width) * 4, [&](int64_t y0, int64_t y1, int) {
        const uint8_t* in = indices + y0 * width;
        uint8_t* out = pixels + y0 * width * 3;
        for (int64_t i = 0, n = (y1 - y0) * width; i < n; ++i, out += 3)
            std::memcpy(out, rgb[in[i]].data(), 3);
    });
}

namespace {
// Rec. 601 weights in 16-bit fixed point; they add up to 65536, so a grey pixel keeps its value.
inline uint8_t Grey(const uint8_t* p) {
    return uint8_t((19595u * p[0] + 38470u * p[1] + 7471u * p[2] + 32768u) >> 16);
}
}  // namespace

bool ISRGBToGrayScale24(uint8_t* pixels, int32_t width, int32_t height) {
    if (!pixels) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    return ForRows(height, int64_t(width) * 3, [&](int64_t y0, int64_t y1, int) {
        uint8_t* p = pixels + y0 * width * 3;
        uint8_t* end = pixels + y1 * width * 3;
        for (; p < end; p += 3) p[0] = p[1] = p[2] = Grey(p);
    });
}

bool ISRGBToGrayScale8Bit(const uint8_t* pixels, int32_t width, int32_t height, uint8_t* grey) {
    if (!pixels || !grey) return Fail(kErrBadParameter);
    if (!CheckSize(width, height)) return false;
    return ForRows(height, int64_t(width) * 3, [&](int64_t y0, int64_t y1, int) {
        const uint8_t* p = pixels + y0 * width * 3;
        uint8_t* out = grey + y0 * width;
        for (int64_t i = 0, n = (y1 - y0) * width; i < n; ++i, p += 3) out[i] = Grey(p);
    });
}

}  // namespace isource
