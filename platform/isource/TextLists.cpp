// The JPEG comment and PNG text lists and their entries.

#include "platform/isource/TextLists.h"

#include <cstring>

#include "platform/isource/Internal.h"

namespace isource {
namespace internal {

// Each of these four accessors builds its list on the first call and returns a reference to that
// same object, so a change made through it is seen by every later caller in the process.
std::vector<std::string>& JpgOutputTexts() {
    static std::vector<std::string> list;
    return list;
}
std::vector<std::string>& JpgInputTexts() {
    static std::vector<std::string> list;
    return list;
}
std::vector<PngText>& PngOutputTexts() {
    static std::vector<PngText> list;
    return list;
}
std::vector<PngText>& PngInputTexts() {
    static std::vector<PngText> list;
    return list;
}

// The result is Latin-1, one byte per character and at most 79 bytes long. It is empty when no
// character of the key is allowed.
std::string CleanPngKeyword(const std::string& key) {
    // Decode UTF-8 (a stray byte counts as Latin-1) and keep the characters PNG allows in a
    // keyword: printable Latin-1, with single spaces only between words.
    std::string out;
    size_t i = 0;
    while (i < key.size()) {
        unsigned char c = static_cast<unsigned char>(key[i]);
        uint32_t cp = c;
        size_t len = 1;
        // A lead byte without its continuation byte keeps len 1 and is taken as Latin-1, and the
        // bounds test keeps the lookahead inside the string.
        if (c >= 0xC0 && c < 0xE0 && i + 1 < key.size() && (key[i + 1] & 0xC0) == 0x80) {
            // For example, C3 A9 gives 3 << 6 | 0x29 = 0xE9, the single Latin-1 byte for é.
            cp = uint32_t(c & 0x1F) << 6 | (key[i + 1] & 0x3F);
            len = 2;
        } else if (c >= 0xE0 && c < 0xF0 && i + 2 < key.size()) {
            cp = 0xFFFF;  // outside Latin-1
            len = 3;
        } else if (c >= 0xF0 && i + 3 < key.size()) {
            // This value fails both printable ranges below, so the sequence is skipped as a whole
            // instead of leaving its bytes behind as stray characters.
            cp = 0xFFFF;
            len = 4;
        }
        i += len;
        // The gap from 127 to 160 leaves out the control codes and the no-break space.
        bool printable = (cp >= 33 && cp <= 126) || (cp >= 161 && cp <= 255);
        if (cp == 32) {
            // Looking at the output instead of the input also merges spaces around a dropped
            // character.
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        } else if (printable) {
            out.push_back(static_cast<char>(cp));
        }
        // Trimming comes after the cut: 78 letters, a space and another word stop at 79 characters
        // and end as 78.
        if (out.size() >= 79) break;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.size() > 79) out.resize(79);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace internal

using namespace internal;

bool ISClearJPGOutputText() {
    JpgOutputTexts().clear();
    return true;
}

bool ISAddJPGOutputText(const char* comment) {
    if (!comment) return Fail(kErrBadParameter);
    JpgOutputTexts().emplace_back(comment);
    return true;
}

bool ISClearPNGOutputText() {
    PngOutputTexts().clear();
    return true;
}

bool ISAddPNGOutputText(const char* text, const char* key, int32_t compress) {
    if (!text || !key) return Fail(kErrBadParameter);
    // The entry takes the key first, the reverse of this function's parameters. The key is stored
    // as given, without passing through CleanPngKeyword here.
    PngOutputTexts().push_back(PngText{key, text, compress != 0});
    return true;
}

bool ISClearJPGInputText() {
    JpgInputTexts().clear();
    return true;
}

bool ISClearPNGInputText() {
    PngInputTexts().clear();
    return true;
}

int32_t ISGetJPGInputTextCount() { return int32_t(JpgInputTexts().size()); }
int32_t ISGetPNGInputTextCount() { return int32_t(PngInputTexts().size()); }

namespace {
Block TextBlock(const std::string& s) {
    // The extra byte holds the terminator, so "abc" takes 4 bytes and an empty text still gets a
    // valid one-byte block.
    Block b = Block::Allocate(s.size() + 1);
    if (!b) return FailBlock(kErrOutOfMemory);
    std::memcpy(b.data(), s.data(), s.size());
    b.data()[s.size()] = 0;
    return b;
}
}  // namespace

Block ISGetJPGInputText(int32_t index) {
    auto& list = JpgInputTexts();
    // The sign is tested before the cast, which would turn a negative index into a huge unsigned
    // one.
    if (index < 0 || size_t(index) >= list.size()) return FailBlock(kErrBadParameter);
    return TextBlock(list[size_t(index)]);
}

bool ISGetPNGInputText(int32_t index, Block& key, Block& text, int32_t& compressed) {
    auto& list = PngInputTexts();
    if (index < 0 || size_t(index) >= list.size()) return Fail(kErrBadParameter);
    const PngText& t = list[size_t(index)];
    // Both copies are made before any output is assigned, so a bad index or a failed allocation
    // leaves key, text and compressed as the caller had them.
    Block k = TextBlock(t.key);
    if (!k) return false;
    Block v = TextBlock(t.text);
    if (!v) return false;
    key = std::move(k);
    text = std::move(v);
    compressed = t.compressed ? 1 : 0;
    return true;
}

}  // namespace isource
