// Files that two threads read at once through file sources, on a FAT disk mounted through FUSE
// (fusefat) as a user's USB stick or memory card is: that driver hands wrong bytes to both of two
// descriptors of one file read at the same time, as when the program's pictures are read ahead on
// a thread of their own while the start-up reads one of them itself. Each thread still gets every
// file's own bytes: the small files read whole at their opening, and a large one read in steps
// that go back.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <barrier>
#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "NoRoom.h"
#include "ToolsNeeded.h"
#include "platform/isource/Internal.h"

using namespace isource;

namespace {

struct FileOnDisk {
    std::string path;
    std::vector<uint8_t> bytes;
};

// Bytes of the size that differ from every other file's.
std::vector<uint8_t> Contents(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    return bytes;
}

// The file's bytes as a file source gives them: whole, or, for a file past the size read whole at
// its opening, in steps of 4 KB that each go back 1 KB first, as a decoder that looks ahead does.
// Empty when the source cannot be opened.
std::vector<uint8_t> ReadThroughSource(const FileOnDisk& file) {
    Source* source = ISOpenFileSource(file.path.c_str());
    if (!source) return {};
    std::vector<uint8_t> got;
    std::span<const uint8_t> whole;
    if (file.bytes.size() <= 64 * 1024) {
        if (internal::SourceBytes(source, whole)) got.assign(whole.begin(), whole.end());
    } else {
        std::vector<uint8_t> step(4096);
        int64_t at = 0;
        got.resize(file.bytes.size());
        while (at < int64_t(got.size())) {
            const int64_t from = at >= 1024 ? at - 1024 : 0;
            if (!ISSeek(source, from, 0)) break;
            const size_t n = internal::SourceRead(source, step.data(), step.size());
            if (n == 0) break;
            std::copy_n(step.begin(), std::min<size_t>(n, got.size() - size_t(from)), got.begin() + from);
            at = from + int64_t(n);
        }
        got.resize(size_t(std::min<int64_t>(at, int64_t(got.size()))));
    }
    ISCloseSource(source);
    return got;
}

}  // namespace

TEST(SharedReadsTest, TwoThreadsReadingTheSameFilesOnAFuseFatDiskEachGetTheFilesOwnBytes) {
    const testsupport::FatDisk disk;
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    // Small files of one cluster and of several, as the program's pictures are, and one large
    // enough to be read in steps where the disk keeps positions right.
    std::vector<FileOnDisk> files;
    for (uint32_t i = 0; i < 80; ++i) {
        const size_t size = i == 0 ? size_t(300) * 1024 : 150 + size_t(i) * 97;
        files.push_back(
            {QFile::encodeName(disk.Path() + QStringLiteral("/Picture%1.png").arg(i)).toStdString(),
             Contents(size, i + 1)});
        QFile out(QString::fromStdString(files.back().path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(reinterpret_cast<const char*>(files.back().bytes.data()),
                            qint64(files.back().bytes.size())),
                  qint64(files.back().bytes.size()));
    }

    // The two threads meet before each file, so that they read it at the same time.
    std::barrier meet(2);
    std::mutex lock;
    std::vector<std::string> wrong;
    const auto reader = [&](int who) {
        for (int pass = 0; pass < 4; ++pass)
            for (const FileOnDisk& file : files) {
                meet.arrive_and_wait();
                if (ReadThroughSource(file) != file.bytes) {
                    const std::lock_guard<std::mutex> guard(lock);
                    wrong.push_back("reader " + std::to_string(who) + ", pass " + std::to_string(pass) +
                                    ": " + file.path);
                }
            }
    };
    std::thread other(reader, 2);
    reader(1);
    other.join();
    std::string list;
    for (const std::string& w : wrong) list += w + "\n";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " reads got other bytes than the file's:\n" << list;
}
