// The metafile entries of the imaging library: read a WMF or EMF file into 24-bit pixels, write
// 24-bit pixels as a WMF or an EMF holding one stretched-DIB record.

#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/isource/ISource.h"
#include "platform/isource/Internal.h"
#include "platform/isource/codecs/Metafile.h"

namespace isource {

namespace {

// Device contexts play metafile pictures through our record player; registered as soon as any
// metafile entry is part of the program.
const bool kPlayerRegistered = [] {
    gdi::SetMetafilePlayer([](std::span<const uint8_t> bytes, QPainter& painter, const QRectF& target) {
        return codecs::PlayMetafile(bytes, painter, target) == 0;
    });
    return true;
}();

// The caller's pixels as a picture the codec writes; false (and the last error) when they
// cannot be.
bool Picture(const uint8_t* pixels, int32_t width, int32_t height, codecs::DecodedImage& image) {
    if (!pixels || width <= 0 || height <= 0) return internal::Fail(kErrBadParameter);
    if (int64_t(width) * height > internal::kMaxPixels) return internal::Fail(kErrBadParameter);
    image.width = width;
    image.height = height;
    image.bitsPerPixel = 24;
    const size_t bytes = size_t(width) * size_t(height) * 3;
    try {
        image.pixels.assign(pixels, pixels + bytes);
    } catch (const std::bad_alloc&) {
        return internal::Fail(kErrOutOfMemory);
    }
    return true;
}

bool Write(Dest* dest, int result, const std::vector<uint8_t>& bytes) {
    if (result != 0) {
        internal::DestFailed(dest);
        return internal::Fail(result);
    }
    return internal::DestWrite(dest, bytes.data(), bytes.size());
}

}  // namespace

Block ISReadMetafileToRGB(const char* path, int32_t& width, int32_t& height, int32_t defaultWidth,
                          int32_t defaultHeight, uint32_t backColor) {
    (void)kPlayerRegistered;
    if (!path) return internal::FailBlock(kErrBadParameter);
    if (defaultWidth < 1 || defaultHeight < 1) return internal::FailBlock(kErrBadParameter);
    Source* source = ISOpenFileSource(path);
    if (!source) return Block{};  // the last error says why
    std::span<const uint8_t> bytes;
    if (!internal::SourceBytes(source, bytes)) {
        ISCloseSource(source);
        return Block{};
    }
    codecs::DecodedImage image;
    int result;
    try {
        result = codecs::ReadMetafile(bytes, defaultWidth, defaultHeight, backColor, image);
    } catch (const std::bad_alloc&) {
        result = kErrOutOfMemory;
    }
    ISCloseSource(source);
    if (result != 0) return internal::FailBlock(result);
    Block block = internal::CopyToBlock(image.pixels);
    if (!block) return Block{};
    width = image.width;
    height = image.height;
    return block;
}

bool ISWriteRGBToWMF(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height, int32_t option) {
    if (!internal::CheckDest(dest)) return false;
    codecs::DecodedImage image;
    if (!Picture(pixels, width, height, image)) {
        internal::DestFailed(dest);
        return false;
    }
    std::vector<uint8_t> bytes;
    return Write(dest, codecs::WriteWMF(image, option != 0, bytes), bytes);
}

bool ISWriteRGBToEMF(Dest* dest, const uint8_t* pixels, int32_t width, int32_t height) {
    if (!internal::CheckDest(dest)) return false;
    codecs::DecodedImage image;
    if (!Picture(pixels, width, height, image)) {
        internal::DestFailed(dest);
        return false;
    }
    std::vector<uint8_t> bytes;
    return Write(dest, codecs::WriteEMF(image, bytes), bytes);
}

}  // namespace isource
