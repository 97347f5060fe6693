// The channel, mosaic and scramble effects: channel shifts and swaps, block averages, and the
// keyed row scramble with its inverse.

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/common/ProgramError.h"
#include "platform/isource/ISource.h"
#include "src/imaging/Globals.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Effects.h"
#include "src/imaging/ImgX_EffectsWalk.h"

using namespace effects_walk;

namespace {

// Windows-1252 byte of a character: its own code below 0x80 and from 0xA0 to 0xFF, the table
// below for the printable characters of 0x80..0x9F. A character the code page lacks gives the
// low byte of its code, so that keys in other scripts still differ from one another.
uint8_t AnsiByte(QChar ch) {
    static constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                           0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const char16_t u = ch.unicode();
    // These two ranges have the same codes in Unicode and in the code page; everything else goes
    // through the table search.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return uint8_t(u);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == u) return uint8_t(0x80 + i);
    }
    // Cuts the code to 8 bits, so U+0416 gives 0x16. Different characters can therefore share a
    // byte.
    return uint8_t(u & 0xFF);
}

// The key bytes of Encrypt and Decrypt, chained; error 5 when the prepared key is too short.
std::vector<uint8_t> PrepareKey(ImgX& img, const QString& key, const QString& source) {
    // Only spaces are trimmed, at both ends.
    qsizetype a = 0, b = key.size();
    while (a < b && key[a] == QLatin1Char(' ')) ++a;
    while (b > a && key[b - 1] == QLatin1Char(' ')) --b;
    const QString prepared = ImgXGlobals::GUIDToByteString(key.mid(a, b - a));
    // Measured on the prepared key, so spaces at the ends do not count towards the 6. It also
    // ensures that k is never empty, which the modulo in Scramble needs.
    if (prepared.size() < 6)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Key must be at least 6 bytes long"));
    std::vector<uint8_t> k(size_t(prepared.size()));
    int32_t total = 0;
    for (size_t i = 0; i < k.size(); ++i) {
        k[i] = AnsiByte(prepared[qsizetype(i)]);
        // The sum covers the whole key before the chaining starts, so a later character also
        // enters the key bytes before its own place, from the second on.
        total += k[i];
    }
    // Runs upwards because each byte uses the already chained one before it; the first stays as it
    // is. For "ABCDEF" the bytes are 65 to 70 and total is 405: k[1] = (65 + 66 + 405) % 256 = 24,
    // then k[2] = (24 + 67 + 405) % 256 = 240. A different chaining could not restore pictures
    // scrambled with this one.
    for (size_t j = 1; j < k.size(); ++j) k[j] = uint8_t((int64_t(k[j - 1]) + k[j] + total) % 256);
    return k;
}

// Encrypt and Decrypt: each row, each channel on its own, combined with its neighbours and the key.
void Scramble(ImgX_Effects& effects, const QString& key, const QString& undoText, bool encrypt) {
    const QString member = encrypt ? QStringLiteral("Encrypt") : QStringLiteral("Decrypt");
    const QString source = QStringLiteral("ImgX.Effects.") + member;
    ImgX& img = OwnerWithPicture(effects.GetImgX(), source);
    const std::vector<uint8_t> k = PrepareKey(img, key, source);
    auto result = CopyResult(img, source);
    const int64_t W = result->Width();
    // The key byte of every column, K[x mod n], laid out once.
    std::vector<uint8_t> kx(static_cast<size_t>(W));
    // With a 6-byte key, column 7 uses k[1]. The sequence restarts with each row, so rows do not
    // depend on one another and can be handled in separate ranges.
    for (int64_t x = 0; x < W; ++x) kx[size_t(x)] = k[size_t(x % int64_t(k.size()))];
    uint8_t* pixels = result->Pointer();
    WalkRows(img, source, encrypt ? QStringLiteral("Encrypting image.") : QStringLiteral("Decrypting image."),
             result->Height(), W * 6, OnCancel::ReportHundred, [&](int64_t first, int64_t end) {
                 for (int64_t y = first; y < end; ++y) {
                     uint8_t* row = pixels + y * W * 3;
                     for (int c = 0; c < 3; ++c) {
                         uint8_t* p = row + c;
                         // P(x) = ((k(x) + neighbour) mod 256) XOR P(x), the neighbour as left by
                         // the step before.
                         if (encrypt) {
                             // Right to left, then left to right, so that a pixel's value is
                             // carried to both sides. The byte cast does the modulo 256. With W =
                             // 2, key bytes 10 and 20 and values 5 and 7, the first loop gives 5 ^
                             // 17 = 20 and the second 7 ^ 40 = 47.
                             for (int64_t x = W - 2; x >= 0; --x)
                                 p[x * 3] ^= uint8_t(kx[size_t(x)] + p[(x + 1) * 3]);
                             for (int64_t x = 1; x < W; ++x)
                                 p[x * 3] ^= uint8_t(kx[size_t(x)] + p[(x - 1) * 3]);
                         } else {
                             // Undoes the two encrypting loops in reverse order, each walking the
                             // other way, so that the neighbour read still has the value
                             // encryption used. From 20 and 47: 47 ^ (20 + 20) = 7, then 20 ^ (10
                             // + 7) = 5. Walking in the encrypting direction would read neighbours
                             // already restored and not get the picture back.
                             for (int64_t x = W - 1; x >= 1; --x)
                                 p[x * 3] ^= uint8_t(kx[size_t(x)] + p[(x - 1) * 3]);
                             for (int64_t x = 0; x < W - 1; ++x)
                                 p[x * 3] ^= uint8_t(kx[size_t(x)] + p[(x + 1) * 3]);
                         }
                     }
                 }
             });
    img.f_CommitBuffer(std::move(result), UndoOr(undoText, member));
}

}  // namespace

void ImgX_Effects::ShiftChannels(int32_t Channels, int32_t OffsetX, int32_t OffsetY,
                                 const QString& UndoText) {
    // Comes before the owner is looked up, so a zero shift raises no error even on an empty image.
    if (OffsetX == 0 && OffsetY == 0) return;
    const QString source = QStringLiteral("ImgX.Effects.ShiftChannels");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    // Higher bits are dropped, where SwapChannels and Mosaic refuse such values: 9 counts as 1,
    // red. A mask of 0 is accepted too; the picture is then copied unchanged and still committed.
    const int mask = Channels & 7;
    // A separate output is needed because pixels are read from other places than they are written;
    // in place, a shift to the right would read columns already overwritten.
    auto result = BlankResult(img, source + QStringLiteral(".GlobalAlloc"));
    const ImgX_Buffer& current = img.f_Buffer();
    const int64_t W = current.Width(), H = current.Height();
    const uint8_t* src = current.Pointer();
    uint8_t* out = result->Pointer();
    const bool selected[3] = {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0};
    WalkRows(img, source, QStringLiteral("Shifting color channels."), H, W * 6, OnCancel::Silent,
             [&](int64_t first, int64_t end) {
                 for (int64_t y = first; y < end; ++y) {
                     const int64_t sy = y - OffsetY;
                     const bool rowInside = sy >= 0 && sy < H;
                     const uint8_t* here = src + y * W * 3;
                     // Null for a row without a source; it is read only where inside holds, which
                     // includes rowInside.
                     const uint8_t* moved = rowInside ? src + sy * W * 3 : nullptr;
                     uint8_t* o = out + y * W * 3;
                     for (int64_t x = 0; x < W; ++x) {
                         // Works back from target to source: with OffsetX 10, column 25 reads
                         // column 15, and columns 0 to 9 find no source and get 0.
                         const int64_t sx = x - OffsetX;
                         const bool inside = rowInside && sx >= 0 && sx < W;
                         for (int c = 0; c < 3; ++c) {
                             if (!selected[c])
                                 o[x * 3 + c] = here[x * 3 + c];
                             else
                                 o[x * 3 + c] = inside ? moved[sx * 3 + c] : 0;
                         }
                     }
                 }
             });
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Shift Channels")));
}

void ImgX_Effects::SwapChannels(int32_t Red, int32_t Green, int32_t Blue, uint8_t BlackValue,
                                const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.SwapChannels");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (Red < 0 || Red > 7)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Red Parameter"));
    if (Green < 0 || Green > 7)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Green Parameter"));
    if (Blue < 0 || Blue > 7)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Blue Parameter"));
    auto result = BlankResult(img, source + QStringLiteral(".GlobalAlloc"));
    const ImgX_Buffer& current = img.f_Buffer();
    const int64_t W = current.Width(), H = current.Height();
    const uint8_t* src = current.Pointer();
    uint8_t* out = result->Pointer();
    // The means rounded half to even, looked up by their sums.
    std::array<uint8_t, 511> mean2{};
    std::array<uint8_t, 766> mean3{};
    // A sum of 5 gives 2.5 and so 2, a sum of 7 gives 3.5 and so 4.
    for (int s = 0; s < 511; ++s) mean2[size_t(s)] = uint8_t(std::nearbyint(s / 2.0));
    for (int s = 0; s < 766; ++s) mean3[size_t(s)] = uint8_t(std::nearbyint(s / 3.0));
    // The codes (4, 2, 1) exchange red and blue; (7, 7, 7) puts the mean of all three into each
    // channel, which makes a grey picture.
    auto value = [&](int code, int r, int g, int b) -> uint8_t {
        switch (code) {
            case 1:
                return uint8_t(r);
            case 2:
                return uint8_t(g);
            case 3:
                return mean2[size_t(r) + size_t(g)];
            case 4:
                return uint8_t(b);
            case 5:
                return mean2[size_t(r) + size_t(b)];
            case 6:
                return mean2[size_t(g) + size_t(b)];
            case 7:
                return mean3[size_t(r) + size_t(g) + size_t(b)];
            default:
                return BlackValue;
        }
    };
    WalkRows(img, source, QStringLiteral("Swapping color channels."), H, W * 6, OnCancel::Silent,
             [&](int64_t first, int64_t end) {
                 // Rows lie end to end without padding, so a range of rows is walked as one run of
                 // pixels.
                 const uint8_t* s = src + first * W * 3;
                 uint8_t* o = out + first * W * 3;
                 uint8_t* const stop = out + end * W * 3;
                 for (; o < stop; o += 3, s += 3) {
                     const int r = s[0], g = s[1], b = s[2];
                     o[0] = value(Red, r, g, b);
                     o[1] = value(Green, r, g, b);
                     o[2] = value(Blue, r, g, b);
                 }
             });
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Swap Channels")));
}

void ImgX_Effects::Mosaic(int32_t BlockSizeX, int32_t BlockSizeY, int32_t Channels, const QString& UndoText) {
    const QString source = QStringLiteral("ImgX.Effects.Mosaic");
    ImgX& img = OwnerWithPicture(GetImgX(), source);
    if (BlockSizeX == 1 && BlockSizeY == 1) return;
    const int32_t W = img.f_Buffer().Width(), H = img.f_Buffer().Height();
    if (BlockSizeY > H || BlockSizeX > W)
        img.f_RaiseError(ErrNo::InvalidCall, source,
                         QStringLiteral("Mosaic block size cannot be larger than the image."));
    // Must stay ahead of the modulo below, which would divide by zero for a block size of 0.
    if (BlockSizeX < 1 || BlockSizeY < 1)
        img.f_RaiseError(ErrNo::InvalidCall, source, QStringLiteral("Invalid Mosaic block size."));
    if (Channels < 0 || Channels > 7)
        img.f_RaiseError(ErrNo::InvalidCall, QStringLiteral("ImgX.Effects.Moasic"),
                         QStringLiteral("Invalid Channels Parameter"));
    const int32_t bx = BlockSizeX, by = BlockSizeY;
    // Rounds down to whole blocks: a width of 100 with 30-pixel blocks becomes 90. Neither size
    // can reach 0, as no block is larger than the picture.
    const int32_t W2 = W - W % bx, H2 = H - H % by;
    std::unique_ptr<ImgX_Buffer> result;
    // With nothing to cut off a copy will do; otherwise the top left W2 by H2 part is cropped into
    // a new buffer. Both can be averaged in place, as a block depends only on its own pixels.
    if (W2 == W && H2 == H) {
        result = CopyResult(img, source);
    } else {
        result = NewResult(img, W2, H2, 24, source);
        ImgX_Buffer& current = img.f_Buffer();
        current.ChangeColorDepth(24, true);
        if (!isource::ISCropRGB(current.Pointer(), W, H, result->Pointer(), 0, 0, W2, H2))
            img.f_RaiseLibraryError(source + QStringLiteral(".ISCropRGB"));
    }
    uint8_t* pixels = result->Pointer();
    const bool selected[3] = {(Channels & 1) != 0, (Channels & 2) != 0, (Channels & 4) != 0};
    const int64_t stride = int64_t(W2) * 3;
    // The unit handed out is a row of blocks, not of pixels, so that no block is split between two
    // ranges.
    WalkRows(img, source,
             QStringLiteral("Applying ") + Num(BlockSizeX) + QStringLiteral(" by ") + Num(BlockSizeY) +
                 QStringLiteral(" mosaic."),
             H2 / by, stride * by, OnCancel::Silent, [&](int64_t first, int64_t end) {
                 for (int64_t blockRow = first; blockRow < end; ++blockRow) {
                     uint8_t* top = pixels + blockRow * by * stride;
                     for (int64_t bx0 = 0; bx0 < W2; bx0 += bx) {
                         for (int c = 0; c < 3; ++c) {
                             if (!selected[c]) continue;
                             // Row means added up, rounded after each row; then the mean of those.
                             double a = 0;
                             for (int32_t r = 0; r < by; ++r) {
                                 const uint8_t* p = top + r * stride + bx0 * 3 + c;
                                 int64_t s = 0;
                                 for (int32_t i = 0; i < bx; ++i) s += p[i * 3];
                                 // The running total is rounded at every row, which can alter the
                                 // outcome. For a 3 x 3 block with row sums 2, 2 and 0 it goes 1,
                                 // 2, 2, and 2 / 3 rounds to 1, while a single rounding of 4 / 9
                                 // would give 0.
                                 a = std::nearbyint(double(s) / bx + a);
                             }
                             const uint8_t v = uint8_t(std::nearbyint(a / by));
                             // Needs its own loop: the mean is known only once all rows of the
                             // block have been read.
                             for (int32_t r = 0; r < by; ++r) {
                                 uint8_t* p = top + r * stride + bx0 * 3 + c;
                                 for (int32_t i = 0; i < bx; ++i) p[i * 3] = v;
                             }
                         }
                     }
                 }
             });
    img.f_CommitBuffer(std::move(result), UndoOr(UndoText, QStringLiteral("Mosaic ") + Num(BlockSizeX) +
                                                               QStringLiteral(" X ") + Num(BlockSizeY)));
}

void ImgX_Effects::Encrypt(const QString& Key, const QString& UndoText) {
    Scramble(*this, Key, UndoText, true);
}

void ImgX_Effects::Decrypt(const QString& Key, const QString& UndoText) {
    // The key must match the one given to Encrypt, apart from spaces at the ends, which PrepareKey
    // trims.
    Scramble(*this, Key, UndoText, false);
}
