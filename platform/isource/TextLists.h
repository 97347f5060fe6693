#pragma once
// The library's process-wide lists of JPEG comments and PNG texts: what the next write stores and
// what the last read found. Owned by the library for the whole process; used by the JPEG and PNG
// codecs and the text-list entries.

#include <cstdint>
#include <string>
#include <vector>

namespace isource::internal {

struct PngText {
    std::string key;
    std::string text;
    bool compressed = false;
};

std::vector<std::string>& JpgOutputTexts();
std::vector<std::string>& JpgInputTexts();
std::vector<PngText>& PngOutputTexts();
std::vector<PngText>& PngInputTexts();

// A keyword PNG accepts (1 to 79 printable Latin-1 characters, no leading, trailing or double
// spaces) made from `key`; empty when nothing usable is left.
std::string CleanPngKeyword(const std::string& key);

}  // namespace isource::internal
