// The library entries of the formats we decode and encode ourselves (BMP, PCX, TGA, WBMP, PSD):
// each takes the whole source as bytes, runs the codec, and hands the pixels back as a block, or
// builds the file in memory and writes it to the destination in one go.

#include <cstring>

#include "platform/isource/Internal.h"
#include "platform/isource/codecs/Bmp.h"
#include "platform/isource/codecs/Pcx.h"
#include "platform/isource/codecs/Psd.h"
#include "platform/isource/codecs/Tga.h"
#include "platform/isource/codecs/Wbmp.h"

namespace isource {
namespace {

using codecs::DecodedImage;
using codecs::ImageDims;
using Span = std::span<const uint8_t>;

// Passes the codecs' per-row progress to the process-wide callback about once per percent.
codecs::Progress LibraryProgress() {
    // Starts at -1 so the first call is passed on even at 0 percent. The percent lives in the
    // closure, so each read that calls LibraryProgress starts afresh. With 1000 rows, rows 10 to
    // 19 all give 1 and only the first of them reaches the callback.
    return [last = int64_t(-1)](int64_t done, int64_t total) mutable {
        const int64_t pct = total > 0 ? done * 100 / total : 100;
        // True tells the codec to carry on. A step with done equal to total is passed on even if
        // its percent was already reported, so the end is not swallowed.
        if (pct == last && done < total) return true;
        last = pct;
        return internal::ReportProgress(done, total);
    };
}

// Runs a reader codec on the whole source and turns its picture into the block the caller asked
// for: 24 bits, or 8 bits with the palette (a true-colour file is quantised to 256 colours).
template <typename Read>
Block ReadEntry(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette,
                Read read) {
    // An 8-bit result means nothing without its palette, so a null one is refused before the
    // source is read; at 24 bits the palette is ignored.
    if ((bitsPerPixel != 8 && bitsPerPixel != 24) || (bitsPerPixel == 8 && !palette))
        return internal::FailBlock(kErrBadParameter);
    Span bytes;
    if (!internal::SourceBytes(source, bytes)) return Block{};
    DecodedImage image;
    // The codec is told the depth wanted, but image.bitsPerPixel says what it delivered; an 8-bit
    // request may come back as 24 bits and is then quantised below.
    if (int rc = read(bytes, bitsPerPixel, image)) return internal::FailBlock(rc);

    // Widened before multiplying: 50000 x 50000 is 2.5 billion, too much for 32 bits.
    const size_t pixelCount = size_t(int64_t(image.width) * image.height);
    Block block = Block::Allocate(pixelCount * size_t(bitsPerPixel / 8));
    if (!block) return internal::FailBlock(kErrOutOfMemory);
    // The copy takes block.size() bytes, so the picture must hold at least that many. For a 24-bit
    // request this rests on the codec having delivered three bytes a pixel.
    if (bitsPerPixel == 24 || image.bitsPerPixel == 8) {
        std::memcpy(block.data(), image.pixels.data(), block.size());
        if (bitsPerPixel == 8) {
            for (int i = 0; i < internal::kPaletteEntries; ++i) {
                // The codecs' palettes hold four bytes an entry: blue, green, red and one unused
                // here. MakeImage fills the same layout for the writers.
                const uint8_t* e = image.palette.data() + 4 * i;
                palette[i] = internal::PaletteEntry(e[2], e[1], e[0]);
            }
        }
    } else {
        // Cleared first, so that entries the quantiser does not set come out as 0 and not as
        // whatever the caller had there.
        std::memset(palette, 0, internal::kPaletteEntries * sizeof(uint32_t));
        if (!ISQuantizeRGBTo8Bit(image.pixels.data(), image.width, image.height, block.data(), 256, palette,
                                 nullptr)) {
            // Keeps the quantiser's own error if it left one; otherwise the caller would see a
            // failure with kErrOK as the reason.
            if (ISGetLastError() == kErrOK) internal::SetLastError(kErrUnexpected);
            return Block{};
        }
    }
    // Set only once the block is complete, so a failed read leaves the caller's width and height
    // as they were. The palette may already have been changed by then.
    width = image.width;
    height = image.height;
    return block;
}

// Shared by the size queries: the codec fills a local ImageDims, and the caller's variables are
// assigned only after it succeeds. A null bitDepth is for formats whose entry does not hand out a
// depth.
template <typename Dims>
bool DimsEntry(Source* source, int32_t& width, int32_t& height, int32_t* bitDepth, Dims dims) {
    Span bytes;
    if (!internal::SourceBytes(source, bytes)) return false;
    ImageDims d;
    if (int rc = dims(bytes, d)) return internal::Fail(rc);
    width = d.width;
    height = d.height;
    if (bitDepth) *bitDepth = d.bitsPerPixel;
    return true;
}

// The caller's pixels as a picture the writer codecs take.
bool MakeImage(const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
               int32_t paletteColors, const uint32_t* palette, DecodedImage& image) {
    // The order matters: both sides are known to be positive before their product is compared, in
    // 64 bits, with the limit. The byte count computed below relies on that limit.
    if (!pixels || width < 1 || height < 1 || (bitsPerPixel != 8 && bitsPerPixel != 24) ||
        (bitsPerPixel == 8 && !palette) || int64_t(width) * height > internal::kMaxPixels)
        return internal::Fail(kErrBadParameter);
    try {
        image.width = width;
        image.height = height;
        image.bitsPerPixel = bitsPerPixel;
        const size_t bytes = size_t(int64_t(width) * height * (bitsPerPixel / 8));
        // DecodedImage owns its pixels, so the caller's rows are copied. For 100 x 50 pixels at 24
        // bits that is 15000 bytes, which the caller's buffer must hold.
        image.pixels.assign(pixels, pixels + bytes);
        if (bitsPerPixel == 8) {
            // The table has its full length whatever the colour count, with the unused entries
            // left at zero, so a codec can look up any index below kPaletteEntries.
            image.palette.assign(internal::kPaletteEntries * 4, 0);
            // A count outside 1..256 means a full palette: 16 reads 16 entries, while 0 or 300
            // reads 256, and the caller's array must then be that long.
            const int colours = paletteColors < 1 || paletteColors > 256 ? 256 : paletteColors;
            for (int i = 0; i < colours; ++i) {
                uint8_t* e = image.palette.data() + 4 * i;
                e[0] = internal::PaletteBlue(palette[i]);
                e[1] = internal::PaletteGreen(palette[i]);
                e[2] = internal::PaletteRed(palette[i]);
            }
        }
    } catch (const std::bad_alloc&) {
        return internal::Fail(kErrOutOfMemory);
    }
    return true;
}

// Checks the destination, copies the pixels, encodes into memory and writes once. Since nothing is
// written before the codec has succeeded, an encoding failure leaves no partial file behind;
// DestFailed marks the destination instead.
template <typename Write>
bool WriteEntry(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                int32_t paletteColors, const uint32_t* palette, Write write) {
    if (!internal::CheckDest(dest)) return false;
    DecodedImage image;
    if (!MakeImage(pixels, width, height, bitsPerPixel, paletteColors, palette, image)) {
        internal::DestFailed(dest);
        return false;
    }
    // Lets the callback stop the run before any encoding is done. The writer codecs get no
    // progress function, so there are just two reports: this one and the one after the write.
    if (!internal::ReportProgress(0, height)) {
        internal::DestFailed(dest);
        return false;
    }
    std::vector<uint8_t> file;
    if (int rc = write(image, file)) {
        internal::DestFailed(dest);
        return internal::Fail(rc);
    }
    if (!internal::DestWrite(dest, file)) return false;
    // Comes after the bytes are written, and the callback's answer becomes the entry's result.
    return internal::ReportProgress(height, height);
}

}  // namespace

// ---- BMP ---------------------------------------------------------------------------------------
bool ISGetBMPDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth) {
    return DimsEntry(source, width, height, &bitDepth,
                     [](Span b, ImageDims& d) { return codecs::GetBmpDims(b, d); });
}

Block ISReadBMP(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette) {
    return ReadEntry(source, width, height, bitsPerPixel, palette, [](Span b, int bits, DecodedImage& img) {
        return codecs::ReadBmp(b, bits, img, LibraryProgress());
    });
}

bool ISWriteBMP(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                int32_t paletteColors, const uint32_t* palette, int32_t option) {
    // The colour count goes through unchanged, so a BMP caller may pass a palette shorter than 256
    // entries. Any nonzero option counts as true.
    return WriteEntry(dest, pixels, width, height, bitsPerPixel, paletteColors, palette,
                      [option](const DecodedImage& img, std::vector<uint8_t>& out) {
                          return codecs::WriteBmp(img, option != 0, out);
                      });
}

// ---- PCX ---------------------------------------------------------------------------------------
bool ISGetPCXDims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth) {
    return DimsEntry(source, width, height, &bitDepth,
                     [](Span b, ImageDims& d) { return codecs::GetPcxDims(b, d); });
}

Block ISReadPCX(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette) {
    return ReadEntry(source, width, height, bitsPerPixel, palette, [](Span b, int bits, DecodedImage& img) {
        return codecs::ReadPcx(b, bits, img, LibraryProgress());
    });
}

bool ISWritePCX(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                const uint32_t* palette) {
    // The fixed 256 means that an 8-bit caller must supply a palette of 256 entries; at 24 bits it
    // is not read.
    return WriteEntry(
        dest, pixels, width, height, bitsPerPixel, 256, palette,
        [](const DecodedImage& img, std::vector<uint8_t>& out) { return codecs::WritePcx(img, out); });
}

// ---- TGA ---------------------------------------------------------------------------------------
bool ISGetTGADims(Source* source, int32_t& width, int32_t& height, int32_t& bitDepth) {
    return DimsEntry(source, width, height, &bitDepth,
                     [](Span b, ImageDims& d) { return codecs::GetTgaDims(b, d); });
}

Block ISReadTGA(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette) {
    return ReadEntry(source, width, height, bitsPerPixel, palette, [](Span b, int bits, DecodedImage& img) {
        return codecs::ReadTga(b, bits, img, LibraryProgress());
    });
}

bool ISWriteTGA(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                const uint32_t* palette) {
    return WriteEntry(
        dest, pixels, width, height, bitsPerPixel, 256, palette,
        [](const DecodedImage& img, std::vector<uint8_t>& out) { return codecs::WriteTga(img, out); });
}

// ---- PSD ---------------------------------------------------------------------------------------
bool ISGetPSDDims(Source* source, int32_t& width, int32_t& height, int32_t& channels) {
    // The channel count has no place in ImageDims, so the codec writes it straight into the
    // caller's variable through the capture. DimsEntry's rule of assigning only on success
    // therefore does not cover it.
    return DimsEntry(source, width, height, nullptr,
                     [&channels](Span b, ImageDims& d) { return codecs::GetPsdDims(b, d, &channels); });
}

Block ISReadPSD(Source* source, int32_t& width, int32_t& height, int32_t bitsPerPixel, uint32_t* palette) {
    return ReadEntry(source, width, height, bitsPerPixel, palette, [](Span b, int bits, DecodedImage& img) {
        return codecs::ReadPsd(b, bits, img, LibraryProgress());
    });
}

bool ISWritePSD(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t bitsPerPixel,
                const uint32_t* palette) {
    return WriteEntry(
        dest, pixels, width, height, bitsPerPixel, 256, palette,
        [](const DecodedImage& img, std::vector<uint8_t>& out) { return codecs::WritePsd(img, out); });
}

// ---- WBMP --------------------------------------------------------------------------------------
bool ISGetWBMPDims(Source* source, int32_t& width, int32_t& height) {
    return DimsEntry(source, width, height, nullptr,
                     [](Span b, ImageDims& d) { return codecs::GetWbmpDims(b, d); });
}

Block ISReadWBMP(Source* source, int32_t& width, int32_t& height, uint32_t* palette) {
    // The depth is fixed at 8, so ReadEntry refuses a null palette here. The lambda ignores the
    // depth because ReadWbmp takes none.
    return ReadEntry(source, width, height, 8, palette, [](Span b, int, DecodedImage& img) {
        return codecs::ReadWbmp(b, img, LibraryProgress());
    });
}

bool ISWriteWBMP(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height) {
    // Pixels come in as one byte each, with index 0 black and 1 white. The count of 2 passed below
    // must match this array, as MakeImage reads that many entries from it.
    static const uint32_t kTwoColours[2] = {internal::PaletteEntry(0, 0, 0),
                                            internal::PaletteEntry(255, 255, 255)};
    return WriteEntry(
        dest, pixels, width, height, 8, 2, kTwoColours,
        [](const DecodedImage& img, std::vector<uint8_t>& out) { return codecs::WriteWbmp(img, out); });
}

}  // namespace isource
