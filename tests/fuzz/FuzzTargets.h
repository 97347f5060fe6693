#pragma once
// The fuzz targets: one per decoder of our own (bmp, pcx, tga, wbmp, psd, wmf, emf), one per format
// the library reads through libjpeg-turbo, libpng and libtiff (jpeg, png, tiff), and one through
// the whole file-reading road of the image engine (fromfile). The libFuzzer programs
// (FuzzMain.cpp) and the replay test (FuzzReplayTest.cpp) both run inputs through these.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

struct Target {
    const char* name;
    void (*run)(std::span<const uint8_t> data);
};

std::span<const Target> Targets();
const Target* FindTarget(std::string_view name);

// Makes the Qt application the metafile and file-reading targets draw with (offscreen); once.
void EnsureApplication();

// Small valid files of a target's format (name, bytes), made by our own writers and by hand:
// the fuzzers start from them and the replay test checks that they decode.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds(std::string_view target);

// True when the fuzz-target program reads through ImgX::FromFile (false: through the library's
// type guess and read entries).
bool FromFileUsesImageObject();

}  // namespace fuzz
