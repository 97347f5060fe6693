#pragma once
// Hostile picture files: headers that declare far larger pictures than their data can fill, made
// from real small files of our writers with the declared size raised, or put together byte by byte.
// Each one must be refused with its format's "Invalid or Corrupt" code at little memory cost. The
// tests and the hostile-file benchmark read the same set, each file in a fresh child process, and
// measure the memory the read costs.

#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/isource/ISource.h"

namespace hostile {

enum class Format { Png, Jpeg, Tiff, Bmp, Pcx, Tga, Wbmp, Psd };

using Bytes = std::vector<uint8_t>;

inline const char* Extension(Format f) {
    static const char* const names[] = {"png", "jpg", "tif", "bmp", "pcx", "tga", "wbmp", "psd"};
    return names[int(f)];
}

// Reads a picture of the format at 24 bits (the error is then ISGetLastError()).
inline isource::Block Read(Format f, isource::Source* s, int32_t& w, int32_t& h) {
    using namespace isource;
    uint32_t palette[256];
    switch (f) {
        case Format::Png:
            return ISReadPNG(s, w, h, 24, palette);
        case Format::Jpeg:
            return ISReadJPG(s, w, h, 24);
        case Format::Tiff:
            return ISReadTIFF(s, w, h, 24, palette, 0);
        case Format::Bmp:
            return ISReadBMP(s, w, h, 24, palette);
        case Format::Pcx:
            return ISReadPCX(s, w, h, 24, palette);
        case Format::Tga:
            return ISReadTGA(s, w, h, 24, palette);
        case Format::Wbmp:
            return ISReadWBMP(s, w, h, palette);
        case Format::Psd:
            return ISReadPSD(s, w, h, 24, palette);
    }
    return {};
}

// ---- Byte patching ------------------------------------------------------------------------------
inline void PutLe16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); }
inline void PutLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void PutBe16(Bytes& b, size_t at, uint32_t v) { b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v); }
inline void PutBe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * (3 - i)));
}
inline void AppendBe32(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    PutBe32(b, b.size() - 4, v);
}

// A file of one of our writers: a small picture of noise (hard to compress) or of one colour.
template <class Write>
Bytes Written(int w, int h, bool noise, Write write) {
    std::vector<uint8_t> px(size_t(w) * h * 3, 90);
    uint32_t x = 12345;
    if (noise)
        for (auto& p : px) p = uint8_t((x = x * 1103515245u + 12345u) >> 24);
    std::vector<uint8_t> buf(px.size() * 2 + (1 << 16));
    isource::Dest* d = isource::ISOpenMemoryDest(buf.data(), buf.size());
    if (!d) return {};
    const bool ok = write(d, px.data(), w, h);
    buf.resize(isource::ISGetSize(d));
    isource::ISCloseDest(d);
    return ok ? buf : Bytes{};
}

// A 16 x 16 file of noise of one of our writers that takes (pixels, size, 24 bits, no palette),
// changed by `patch`.
template <class Patch>
Bytes Ours(bool (*write)(isource::Dest*, const uint8_t*, int32_t, int32_t, int32_t, const uint32_t*),
           Patch patch) {
    Bytes b = Written(16, 16, true, [write](isource::Dest* d, const uint8_t* px, int w, int h) {
        return write(d, px, w, h, 24, nullptr);
    });
    if (b.size() >= 32) patch(b);
    return b;
}

// ---- PNG ----------------------------------------------------------------------------------------
inline void Chunk(Bytes& png, const char* type, const Bytes& data) {
    AppendBe32(png, uint32_t(data.size()));
    const size_t at = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    AppendBe32(png, uint32_t(crc32(0, png.data() + at, uInt(png.size() - at))));
}

// A PNG of w x h 8-bit RGB whose picture data is `idat`.
inline Bytes Png(uint32_t w, uint32_t h, const Bytes& idat) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr(13, 0);
    PutBe32(ihdr, 0, w);
    PutBe32(ihdr, 4, h);
    ihdr[8] = 8;  // bits a sample
    ihdr[9] = 2;  // RGB
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", idat);
    Chunk(png, "IEND", {});
    return png;
}

// A zlib stream of `rows` rows of w black pixels, not ended (more data should follow).
inline Bytes ZlibRows(uint32_t w, uint32_t rows) {
    const Bytes raw(size_t(rows) * (1 + size_t(w) * 3), 0);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes out(deflateBound(&z, uLong(raw.size())) + 64);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = uInt(raw.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_SYNC_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// ---- JPEG ---------------------------------------------------------------------------------------
// A JPEG of our writer with the frame header's size set to w x h.
inline Bytes JpegDeclaring(int realW, int realH, bool progressive, uint16_t w, uint16_t h) {
    Bytes jpg =
        Written(realW, realH, true, [progressive](isource::Dest* d, const uint8_t* px, int pw, int ph) {
            return isource::ISWriteJPG(d, px, pw, ph, 90, progressive, 24, {});
        });
    for (size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            PutBe16(jpg, i + 5, h);
            PutBe16(jpg, i + 7, w);
            break;
        }
    return jpg;
}

// ---- TIFF ---------------------------------------------------------------------------------------
// Sets a one-value tag of the first directory of a little-endian TIFF (held in the entry itself,
// as a short where it was one and the value fits, else as a long).
inline void SetTiffTag(Bytes& tif, uint16_t tag, uint32_t value) {
    if (tif.size() < 8) return;
    const uint32_t ifd =
        uint32_t(tif[4]) | uint32_t(tif[5]) << 8 | uint32_t(tif[6]) << 16 | uint32_t(tif[7]) << 24;
    const unsigned count = tif[ifd] | tif[ifd + 1] << 8;
    for (unsigned i = 0; i < count; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        if ((tif[e] | tif[e + 1] << 8) != tag) continue;
        if ((tif[e + 2] | tif[e + 3] << 8) == 3 && value <= 0xFFFF) {
            PutLe16(tif, e + 8, value);
        } else {
            PutLe16(tif, e + 2, 4);  // a long
            PutLe32(tif, e + 8, value);
        }
    }
}

// A one-strip TIFF of our writer with its size (and rows a strip) set to w x h.
inline Bytes TiffDeclaring(int compression, uint32_t w, uint32_t h) {
    Bytes tif = Written(16, 16, true, [compression](isource::Dest* d, const uint8_t* px, int pw, int ph) {
        return isource::ISWriteTIFF(d, px, pw, ph, 24, nullptr, compression, {});
    });
    SetTiffTag(tif, 256, w);
    SetTiffTag(tif, 257, h);
    SetTiffTag(tif, 278, h);
    return tif;
}

// ---- The set ------------------------------------------------------------------------------------
struct File {
    std::string name;
    Format format;
    std::function<Bytes()> make;
    int32_t error;  // the code the read must fail with
};

// The side of the pictures the files declare: 16384 x 16384 is 805 MB at 24 bits.
inline constexpr uint32_t kSide = 16384;
// The memory a reader may set aside beyond the idle process in the tests that limit it: far less
// than a picture the files declare, room enough for one of kSide x kFillableRows (201 MB).
inline constexpr int64_t kReadRoom = int64_t(256) << 20;
inline constexpr uint32_t kFillableRows = 4096;

inline std::vector<File> Files() {
    using namespace isource;
    return {
        // PNG: a header and a few bytes of picture data; a data stream long enough for the bound
        // that goes bad after 64 rows. Data that can fill the picture it declares could be a real
        // picture until it goes bad, so the reader sets the picture's memory aside first: such a
        // file declares a picture within kReadRoom.
        {"png-tiny-data", Format::Png, [] { return Png(kSide, kSide, ZlibRows(kSide, 2)); }, kErrBadPNG},
        {"png-data-goes-bad", Format::Png,
         [] {
             Bytes idat = ZlibRows(kSide, 64);
             idat.resize(idat.size() + (900 << 10), 0xFF);  // a block of the reserved type
             return Png(kSide, kFillableRows, idat);
         },
         kErrBadPNG},
        // A picture data chunk whose length runs far past the end of the file.
        {"png-data-length-past-end", Format::Png,
         [] {
             Bytes png = Png(kSide, kSide, ZlibRows(kSide, 2));
             PutBe32(png, 33, 900 << 10);  // the length of the chunk after the header chunk
             return png;
         },
         kErrBadPNG},
        // JPEG: a 16 x 16 file declaring 16384 x 16384, baseline and progressive; a 4096 x 128 file
        // of noise declaring 4096 x 16384, whose data fills the first 128 rows only.
        {"jpeg-baseline-tiny", Format::Jpeg, [] { return JpegDeclaring(16, 16, false, kSide, kSide); },
         kErrBadJPG},
        {"jpeg-progressive-tiny", Format::Jpeg, [] { return JpegDeclaring(16, 16, true, kSide, kSide); },
         kErrBadJPG},
        {"jpeg-baseline-cut-short", Format::Jpeg, [] { return JpegDeclaring(4096, 128, false, 4096, kSide); },
         kErrBadJPG},
        {"jpeg-progressive-cut-short", Format::Jpeg,
         [] { return JpegDeclaring(4096, 128, true, 4096, kSide); }, kErrBadJPG},
        // TIFF: one small strip standing for 16384 x 16384, stored, PackBits and deflate; a deflate
        // strip long enough for the bound whose data is bad from its first byte (declaring a
        // picture within kReadRoom, as the PNG one).
        {"tiff-stored-tiny", Format::Tiff, [] { return TiffDeclaring(1, kSide, kSide); }, kErrBadTIF},
        {"tiff-packbits-tiny", Format::Tiff, [] { return TiffDeclaring(32773, kSide, kSide); }, kErrBadTIF},
        {"tiff-deflate-tiny", Format::Tiff, [] { return TiffDeclaring(32946, kSide, kSide); }, kErrBadTIF},
        {"tiff-deflate-data-bad", Format::Tiff,
         [] {
             Bytes tif = TiffDeclaring(32946, kSide, kFillableRows);
             const uint32_t at = uint32_t(tif.size()), bytes = 900 << 10;
             tif.resize(tif.size() + bytes, 0xFF);
             SetTiffTag(tif, 273, at);
             SetTiffTag(tif, 279, bytes);
             return tif;
         },
         kErrBadTIF},
        // A deflate strip whose byte count runs far past the end of the file, and one that starts
        // past its end.
        {"tiff-strip-count-past-end", Format::Tiff,
         [] {
             Bytes tif = TiffDeclaring(32946, kSide, kSide);
             SetTiffTag(tif, 279, 900 << 10);
             return tif;
         },
         kErrBadTIF},
        {"tiff-strip-offset-past-end", Format::Tiff,
         [] {
             Bytes tif = TiffDeclaring(32946, kSide, kSide);
             SetTiffTag(tif, 273, uint32_t(tif.size()) + (1u << 20));
             SetTiffTag(tif, 279, 900 << 10);
             return tif;
         },
         kErrBadTIF},
        // Our own formats: a 16 x 16 file of our writer declaring 16384 x 16384; an RLE bitmap whose
        // data ends without its end code.
        {"bmp-stored-tiny", Format::Bmp,
         [] {
             Bytes b = Written(16, 16, true, [](Dest* d, const uint8_t* px, int w, int h) {
                 return ISWriteBMP(d, px, w, h, 24, 0, nullptr, 0);
             });
             PutLe32(b, 18, kSide);
             PutLe32(b, 22, kSide);
             return b;
         },
         kErrBadBMP},
        {"bmp-rle-unended", Format::Bmp,
         [] {
             uint32_t grey[256];
             for (uint32_t i = 0; i < 256; ++i) grey[i] = i * 0x010101u;
             Bytes b = Written(64, 64, true, [&grey](Dest* d, const uint8_t* px, int w, int h) {
                 return ISWriteBMP(d, px, w, h, 8, 256, grey, 1);
             });
             b.resize(b.size() - 2);  // no end code
             PutLe32(b, 18, kSide);
             PutLe32(b, 22, kSide);
             return b;
         },
         kErrBadBMP},
        {"pcx-tiny", Format::Pcx,
         [] {
             return Ours(ISWritePCX, [](Bytes& b) {
                 PutLe16(b, 8, kSide - 1);
                 PutLe16(b, 10, kSide - 1);
                 PutLe16(b, 66, kSide);
             });
         },
         kErrBadPCX},
        {"tga-tiny", Format::Tga,
         [] {
             return Ours(ISWriteTGA, [](Bytes& b) {
                 PutLe16(b, 12, kSide);
                 PutLe16(b, 14, kSide);
             });
         },
         kErrBadTGA},
        {"wbmp-tiny", Format::Wbmp,
         [] { return Bytes{0, 0, 0x81, 0x80, 0x00, 0x81, 0x80, 0x00, 0xFF, 0x00, 0xFF, 0x00}; },
         kErrFileRead},
        {"psd-tiny", Format::Psd,
         [] {
             return Ours(ISWritePSD, [](Bytes& b) {
                 PutBe32(b, 14, kSide);
                 PutBe32(b, 18, kSide);
             });
         },
         kErrBadPSD},
    };
}

// ---- Memory of a read ---------------------------------------------------------------------------
// A field of /proc/self/status in kilobytes (-1 when missing).
inline int64_t StatusKB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::stoll(line.substr(n + 1));
    return -1;
}

struct Outcome {
    bool read = false;      // the read gave a picture
    int32_t error = 0;      // the last error after it
    int64_t beforeKB = 0;   // resident memory just before the read
    int64_t peakKB = 0;     // highest resident memory of the process up to the read's end
    bool limited = false;   // the child's address space was limited as asked
    bool ran = false;       // the child reported back
    bool timedOut = false;  // the child did not end within kChildSeconds and was killed
};

// How long a reading child may take: far longer than any read takes on a loaded machine.
inline constexpr int kChildSeconds = 120;

// Limits the address space of this process to what it has mapped now plus `roomBytes`. The C
// library then keeps to its one main heap: a heap of its own for another thread would take 64 MB
// of address space at once.
inline bool LimitAddressSpace(int64_t roomBytes) {
    ::mallopt(M_ARENA_MAX, 1);
    const int64_t mappedKB = StatusKB("VmSize");
    if (mappedKB <= 0) return false;
    const rlimit limit{rlim_t(mappedKB * 1024 + roomBytes), rlim_t(mappedKB * 1024 + roomBytes)};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// Reads `path` (nothing when empty, to measure the idle process) in a fresh child process forked
// from this one, whose highest resident memory starts at what it holds when forked. With
// `addressRoomBytes`, the child may map only that much more address space than it holds when
// forked, so that a reader that sets memory aside for a picture it cannot fill runs out of memory.
inline Outcome ReadInChild(const std::string& path, Format f, int64_t addressRoomBytes = 0) {
    Outcome o;
    int fds[2];
    if (::pipe(fds) != 0) return o;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Outcome c;
        if (addressRoomBytes > 0) c.limited = LimitAddressSpace(addressRoomBytes);
        c.beforeKB = StatusKB("VmRSS");
        if (!path.empty()) {
            isource::Source* s = isource::ISOpenFileSource(path.c_str());
            int32_t w = 0, h = 0;
            if (s) {
                isource::Block b = Read(f, s, w, h);
                c.read = bool(b);
                c.error = isource::ISGetLastError();
                isource::ISCloseSource(s);
            } else {
                c.error = isource::ISGetLastError();
            }
        }
        c.peakKB = StatusKB("VmHWM");
        c.ran = true;
        const ssize_t n = ::write(fds[1], &c, sizeof c);
        ::_exit(n == ssize_t(sizeof c) ? 0 : 1);
    }
    ::close(fds[1]);
    if (pid > 0) {
        // The child's report, then its end, within the time limit; past it the child is killed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
        const auto left = [&] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                         std::chrono::steady_clock::now())
                .count();
        };
        pollfd p{fds[0], POLLIN, 0};
        while (left() > 0 && ::poll(&p, 1, int(std::min<int64_t>(left(), 1000))) == 0) {
        }
        if (left() > 0 && ::read(fds[0], &o, sizeof o) != ssize_t(sizeof o)) o = Outcome{};
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (left() <= 0) {
                o = Outcome{};
                o.timedOut = true;
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ::close(fds[0]);
    return o;
}

inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline bool WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace hostile
