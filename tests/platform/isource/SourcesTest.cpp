// Sources, destinations, last error, process-wide settings and type guessing.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <functional>

#include "IoTestSupport.h"
#include "platform/isource/Internal.h"

using namespace isource;
using namespace istest;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller has
// to know from something else that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(SourcesTest, FileDestinationPutsTheFileInPlaceOnlyAfterASuccessfulWrite) {
    QTemporaryDir dir;
    std::string path = dir.filePath("pic.png").toStdString();
    auto px = Pattern(8, 8);
    Dest* d = ISOpenFileDest(path.c_str());
    ASSERT_TRUE(d);
    // A row is 8 pixels of 3 bytes, which is the 24 passed as the stride.
    ASSERT_TRUE(ISWritePNG(d, px.data(), 8, 8, 24, 8, 0, nullptr, 2, 0, 0, {}));
    // The size is asked for while the destination is still open, then compared with the file that
    // closing leaves on disk. A PNG signature alone takes 8 bytes, so more than 8 means that
    // something follows it.
    size_t written = ISGetSize(d);
    EXPECT_GT(written, 8u);
    ASSERT_TRUE(ISCloseDest(d));
    EXPECT_EQ(ReadAll(path).size(), written);

    // A second write that fails leaves the first file as it was and no temporary behind.
    std::string before = ReadAll(path);
    d = ISOpenFileDest(path.c_str());
    ASSERT_TRUE(d);
    // The one change from the first call is 7 in place of 2, which the writer refuses. Closing
    // still succeeds afterwards, but must not replace the finished picture.
    EXPECT_FALSE(ISWritePNG(d, px.data(), 8, 8, 24, 8, 0, nullptr, 7, 0, 0, {}));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
    EXPECT_TRUE(ISCloseDest(d));
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // The file reads back through a file source, and Seek rewinds it for a second read.
    Source* s = ISOpenFileSource(path.c_str());
    ASSERT_TRUE(s);
    // The dimensions are read straight after this with no seek between, so the guess has to put
    // the source back at its start.
    EXPECT_EQ(ISGuessFileType(s), 4);
    int32_t w, h, bits, ct, il;
    ResolutionRecord res;
    ASSERT_TRUE(ISGetPNGDims(s, w, h, bits, ct, il, res));
    ASSERT_TRUE(ISSeek(s, 0, 0));
    Block b = ISReadPNG(s, w, h, 24, nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(std::memcmp(b.data(), px.data(), px.size()), 0);
    EXPECT_TRUE(ISCloseSource(s));
}

// Each call returns true when the library refused, and the table pairs it with the code it must
// leave. A new case has to turn its result round in the same way, or a success would pass for a
// failure.
TEST(SourcesTest, EveryFailureLeavesANonZeroLastError) {
    QTemporaryDir dir;
    struct Case {
        const char* what;
        std::function<bool()> call;  // true when the call failed
        int32_t code;
    };
    // Sixteen bytes have room for the 8-byte PNG signature but not for the header chunk of 25
    // bytes after it, so the write runs out of space whatever the pixels compress to.
    uint8_t small[16];
    std::vector<uint8_t> px = Pattern(64, 64);
    // The folder "none" is never made, so the same path fails for reading and for writing.
    std::string missing = dir.filePath("none/x.jpg").toStdString();
    Case cases[] = {
        {"missing file", [&] { return ISOpenFileSource(missing.c_str()) == nullptr; }, kErrFileOpen},
        {"folder as file", [&] { return ISOpenFileSource(dir.path().toUtf8().constData()) == nullptr; },
         kErrFileOpen},
        {"dest in missing folder", [&] { return ISOpenFileDest(missing.c_str()) == nullptr; }, kErrFileOpen},
        {"null source", [&] { return !ISCloseSource(nullptr); }, kErrBadSourceOrDest},
        {"null dest", [&] { return ISGetSize(nullptr) == 0; }, kErrBadSourceOrDest},
        {"memory dest too small",
         [&] {
             // The last error is looked at after the lambda has closed the destination, so a
             // successful close must leave the code of the failed write standing.
             Dest* d = ISOpenMemoryDest(small, sizeof small);
             bool failed = !ISWritePNG(d, px.data(), 64, 64, 192, 8, 0, nullptr, 2, 0, 0, {});
             ISCloseDest(d);
             return failed;
         },
         kErrOutputTooSmall},
        {"bitmap method 2", [] { return !ISSetHBITMAPCreateMethod(2); }, kErrBadParameter},
        {"dct 4", [] { return !ISSetJPGDCT(4); }, kErrBadParameter},
        {"dims of empty source",
         [] {
             // The pointer is valid and only the length is 0, so the refusal comes from the
             // missing JPEG data and not from a null argument.
             uint8_t none = 0;
             Source* s = ISOpenMemorySource(&none, 0);
             int32_t w, h, b;
             ResolutionRecord r;
             bool failed = !ISGetJPGDims(s, w, h, b, r);
             ISCloseSource(s);
             return failed;
         },
         kErrBadJPG},
    };
    for (const Case& c : cases) {
        // Cleared first, so that a code left by the case before cannot pass for this one.
        internal::SetLastError(0);
        EXPECT_TRUE(c.call()) << c.what;
        EXPECT_EQ(ISGetLastError(), c.code) << c.what;
    }
}

TEST(SourcesTest, MemorySourceSeeksWithinItsBytes) {
    std::vector<uint8_t> bytes = {1, 2, 3, 4};
    MemSource s(bytes);
    EXPECT_TRUE(ISSeek(s, 2, 0));
    // Position 5 lies past the 4 bytes and is refused here, while a file source accepts a seek
    // past its end.
    EXPECT_FALSE(ISSeek(s, 5, 0));
    EXPECT_EQ(ISGetLastError(), kErrFileRead);
    // Origin 2 counts from the end: 4 - 1 = 3, which is inside the bytes. Origins run from 0 to 2,
    // so the 3 below is a bad parameter and not a bad position.
    EXPECT_TRUE(ISSeek(s, -1, 2));
    EXPECT_FALSE(ISSeek(s, 0, 3));
    EXPECT_EQ(ISGetLastError(), kErrBadParameter);
}

TEST(SourcesTest, SmallFilesReadWholeAtOpeningReadAndSeekAsLargeOnes) {
    // A file of a few bytes is read whole when opened, one over the limit as a stream: the same
    // steps give the same bytes, positions and answers from both, past the end too.
    QTemporaryDir dir;
    const auto make = [&](const char* name, size_t size) {
        const std::string path = QDir(dir.path()).filePath(QString::fromLatin1(name)).toStdString();
        // The stream is closed when the lambda returns, so all the bytes are in the file before
        // the source opens it.
        std::ofstream out(path, std::ios::binary);
        // The values repeat every 251 bytes, not every 256, so a read that is off by a buffer's
        // length of 256 gives other bytes. Byte 3 is 3 * 7 = 21.
        for (size_t i = 0; i < size; ++i) out.put(char(i * 7 % 251));
        return path;
    };
    for (const size_t size : {size_t(100), size_t(300 * 1024)}) {
        SCOPED_TRACE(size);
        Source* s = ISOpenFileSource(make(size == 100 ? "small" : "large", size).c_str());
        ASSERT_NE(s, nullptr);
        uint8_t buffer[16] = {};
        EXPECT_EQ(internal::SourceRead(s, buffer, 4), 4u);
        EXPECT_EQ(buffer[3], uint8_t(21));
        // Origin 1 counts from the current position: 4 bytes read plus 10 makes 14.
        EXPECT_TRUE(ISSeek(s, 10, 1));
        EXPECT_EQ(internal::SourceTell(s), 14);
        EXPECT_EQ(internal::SourceRead(s, buffer, 1), 1u);
        EXPECT_EQ(buffer[0], uint8_t(14 * 7 % 251));
        // Past the end: the seek is allowed, the read finds nothing.
        EXPECT_TRUE(ISSeek(s, 5, 2));
        EXPECT_EQ(internal::SourceTell(s), int64_t(size) + 5);
        EXPECT_EQ(internal::SourceRead(s, buffer, 4), 0u);
        // Two bytes before the end leave only two to read, so the request for 16 comes back short
        // and is no error.
        EXPECT_TRUE(ISSeek(s, -2, 2));
        EXPECT_EQ(internal::SourceRead(s, buffer, 16), 2u);
        EXPECT_FALSE(ISSeek(s, -1, 0));
        std::span<const uint8_t> whole;
        // The position is at the end by now, yet the span covers the file from its first byte. It
        // is only a view, so it is used before the source is closed.
        ASSERT_TRUE(internal::SourceBytes(s, whole));
        EXPECT_EQ(whole.size(), size);
        EXPECT_EQ(whole[size - 1], uint8_t((size - 1) * 7 % 251));
        ISCloseSource(s);
    }
}

TEST(SourcesTest, SettingsAndServices) {
    EXPECT_TRUE(ISSetHBITMAPCreateMethod(0));
    EXPECT_EQ(internal::HBITMAPCreateMethod(), 0);
    EXPECT_TRUE(ISSetHBITMAPCreateMethod(1));
    EXPECT_TRUE(ISSetJPGDCT(3));
    EXPECT_EQ(internal::JPGDCTMethod(), 3);
    EXPECT_TRUE(ISSetJPGDCT(0));
    char version[255];
    // Filled with letters so that a length below 255 can only come from a terminator the call
    // wrote itself.
    std::memset(version, 'x', sizeof version);
    EXPECT_TRUE(ISGetDLLVersion(version));
    EXPECT_GT(std::strlen(version), 0u);
    EXPECT_LT(std::strlen(version), 255u);
    char a[6] = "hello", b[6] = {};
    EXPECT_TRUE(ISMemCpy(b, a, 6));
    EXPECT_STREQ(b, "hello");
}

TEST(SourcesTest, GuessFileTypeFromSignatures) {
    auto bytes = [](std::initializer_list<int> v) {
        std::vector<uint8_t> out;
        for (int x : v) out.push_back(uint8_t(x));
        return out;
    };
    std::vector<uint8_t> emf(88, 0);
    emf[0] = 1;
    std::memcpy(&emf[40], " EMF", 4);
    // 14 bytes of file header and 40 of info header; byte 14 holds the size of the latter.
    std::vector<uint8_t> bmp(54, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    bmp[14] = 40;
    // WBMP 10 x 2: type 0, header 0, width 10, height 2, then 2 bytes a row.
    std::vector<uint8_t> wbmp = bytes({0, 0, 10, 2, 0xFF, 0xC0, 0x00, 0x00});
    // A WBMP has no signature, so its length has to agree with its header: 4 bytes of header and 2
    // rows of 2 bytes make 8, and these 7 are no known type.
    std::vector<uint8_t> wbmpShort(wbmp.begin(), wbmp.end() - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        int32_t type;
    } cases[] = {
        {"bmp", bmp, 1},
        {"gif", bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0}), 2},
        {"jpg", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16}), 3},
        {"png", bytes({0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0}), 4},
        {"pcx", bytes({0x0A, 5, 1, 8, 0, 0, 0, 0}), 5},
        {"tif le", bytes({'I', 'I', 42, 0, 8, 0, 0, 0}), 6},
        {"tif be", bytes({'M', 'M', 0, 42, 0, 0, 0, 8}), 6},
        {"placeable wmf", bytes({0xD7, 0xCD, 0xC6, 0x9A, 0, 0}), 7},
        {"plain wmf", bytes({1, 0, 9, 0, 0, 3, 0, 0}), 7},
        {"emf", emf, 8},
        {"psd", bytes({'8', 'B', 'P', 'S', 0, 1}), 10},
        {"wbmp", wbmp, 13},
        {"wbmp of wrong length", wbmpShort, 0},
        {"text", bytes({'h', 'e', 'l', 'l', 'o'}), 0},
        {"empty", {}, 0},
    };
    for (const Case& c : cases) {
        MemSource s(c.data);
        EXPECT_EQ(ISGuessFileType(s), c.type) << c.what;
        // The guess leaves the source at its start.
        uint8_t first = 0xAB;
        if (!c.data.empty()) {
            EXPECT_EQ(internal::SourceRead(s, &first, 1), 1u);
            EXPECT_EQ(first, c.data[0]) << c.what;
        }
    }
}

TEST(SourcesTest, OnlyARegularFileOpensAsAFileSourceAndNothingElseIsWaitedOn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = QDir(dir.path()).absolutePath().toStdString();
    UnwrittenPipe pipe(folder + "/pipe.jpg");
    ASSERT_TRUE(pipe.Made());
    const std::string regular = folder + "/file.bin";
    std::ofstream(regular, std::ios::binary) << "bytes";
    // A pipe without a writer would block a plain open for reading, so the kind of file has to be
    // settled without waiting on it.
    for (const std::string& path : {pipe.Path(), folder, std::string("/dev/null"), folder + "/missing.jpg"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ISOpenFileSource(path.c_str()), nullptr);
        EXPECT_EQ(ISGetLastError(), kErrFileOpen);
    }
    Source* s = ISOpenFileSource(regular.c_str());
    ASSERT_NE(s, nullptr);
    char got[8] = {};
    EXPECT_EQ(internal::SourceRead(s, got, 5), 5u);
    EXPECT_STREQ(got, "bytes");
    ISCloseSource(s);
    EXPECT_EQ(pipe.Released(), 0) << "a reader waited on the pipe";
}
