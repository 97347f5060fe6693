// The layer's file under the engine, read ahead while held alone: every read gives exactly the
// bytes the file holds (and a short read what the system gives), however the reads come and
// whatever the connection wrote or cut off; the disk is read about once for what the engine asks,
// and the file's size is asked of the system once.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "DaoFixture.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoInternal.h"
#include "tests/support/NoRoom.h"
#include "tests/support/ToolsNeeded.h"

using namespace daotest;

namespace {

constexpr int kPage = 1024;

// A database file opened through the layer's file system as the engine opens a main file, with its
// reads coming ahead, beside what it must hold.
class HeldFile {
public:
    HeldFile(const QString& path, const std::string& bytes) : model_(bytes) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
        f.close();
        vfs_ = sqlite3_vfs_find(dao::detail::VfsName());
        memory_.reset(new char[size_t(vfs_->szOsFile)]());
        file_ = reinterpret_cast<sqlite3_file*>(memory_.get());
        const QByteArray name = QFile::encodeName(path);
        int out = 0;
        opened_ = vfs_->xOpen(vfs_, name.constData(), file_, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE,
                              &out) == SQLITE_OK;
        EXPECT_TRUE(opened_);
        if (opened_) Control(dao::detail::kReadAheadControl, 1);
    }
    ~HeldFile() {
        if (opened_) file_->pMethods->xClose(file_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    void Control(int op, int on) { EXPECT_EQ(file_->pMethods->xFileControl(file_, op, &on), SQLITE_OK); }

    // Reads and checks against the file's bytes: the system's own answer past the end (a short
    // read, the rest zeros).
    void Read(sqlite3_int64 at, int amount) {
        std::string got(size_t(amount), '\x55');
        const int rc = file_->pMethods->xRead(file_, got.data(), amount, at);
        std::string want(size_t(amount), '\0');
        const sqlite3_int64 held =
            std::max<sqlite3_int64>(0, std::min<sqlite3_int64>(amount, sqlite3_int64(model_.size()) - at));
        if (held > 0) want.replace(0, size_t(held), model_, size_t(at), size_t(held));
        EXPECT_EQ(rc, held == amount ? SQLITE_OK : SQLITE_IOERR_SHORT_READ) << "at " << at << " " << amount;
        EXPECT_TRUE(got == want) << "bytes at " << at << " " << amount;
    }
    void Write(sqlite3_int64 at, const std::string& bytes) {
        ASSERT_EQ(file_->pMethods->xWrite(file_, bytes.data(), int(bytes.size()), at), SQLITE_OK);
        if (model_.size() < size_t(at) + bytes.size()) model_.resize(size_t(at) + bytes.size(), '\0');
        model_.replace(size_t(at), bytes.size(), bytes);
        ExpectSize();
    }
    void Truncate(sqlite3_int64 size) {
        ASSERT_EQ(file_->pMethods->xTruncate(file_, size), SQLITE_OK);
        model_.resize(size_t(size), '\0');
        ExpectSize();
    }
    void ExpectSize() {
        sqlite3_int64 size = -1;
        EXPECT_EQ(file_->pMethods->xFileSize(file_, &size), SQLITE_OK);
        EXPECT_EQ(size, sqlite3_int64(model_.size()));
    }
    sqlite3_int64 Size() const { return sqlite3_int64(model_.size()); }

private:
    sqlite3_vfs* vfs_ = nullptr;
    std::unique_ptr<char[]> memory_;
    sqlite3_file* file_ = nullptr;
    bool opened_ = false;
    std::string model_;
};

std::string Bytes(size_t size, uint32_t seed) {
    std::mt19937 rng{seed};
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(rng());
    return bytes;
}

// A page of new bytes.
std::string NewPage(uint32_t seed) { return Bytes(kPage, seed); }

// The pages of a check of every page as the engine makes it on an album: each table's pages are
// read about once, a table at a time, and each table's pages lie between the other tables' (here
// every fifth page is one table's), the pages of a table walked from the last to the first.
std::vector<sqlite3_int64> CheckOrder(int pages) {
    std::vector<sqlite3_int64> order{0};
    for (int table = 0; table < 5; ++table)
        for (int p = pages - 1 - table; p > 0; p -= 5) order.push_back(sqlite3_int64(p) * kPage);
    return order;
}

// The read calls this process made of the system so far.
int64_t ReadCalls() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscr:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

class DiskReadsTest : public DaoTest {};

// Every read gives the file's bytes however the reads come, and the disk is read about once for
// what the engine asked, its size asked once.
TEST_F(DiskReadsTest, EveryReadGivesTheFilesBytesAndTheDiskIsReadAboutOnce) {
    // Not a whole number of pages, nor of blocks.
    constexpr int kPages = 300;
    const size_t size = size_t(kPages) * kPage + 300;
    struct Case {
        const char* what;
        std::function<void(HeldFile&)> reads;
        bool fewDiskBytes;  // at most 1.2 times the bytes asked for
    };
    const Case cases[] = {
        {"forwards",
         [](HeldFile& f) {
             for (int p = 0; p <= kPages; ++p) f.Read(sqlite3_int64(p) * kPage, kPage);
         },
         true},
        {"backwards",
         [](HeldFile& f) {
             for (int p = kPages; p >= 0; --p) f.Read(sqlite3_int64(p) * kPage, kPage);
         },
         true},
        {"jumping about",
         [](HeldFile& f) {
             std::mt19937 rng{7};
             for (int i = 0; i < 400; ++i) f.Read(sqlite3_int64(rng() % (kPages + 1)) * kPage, kPage);
         },
         false},
        {"neighbouring pages again and again, forwards and back",
         [](HeldFile& f) {
             for (int round = 0; round < 6; ++round)
                 for (int p = 0; p < kPages; p += 3)
                     f.Read(sqlite3_int64(round % 2 ? kPages - 1 - p : p) * kPage, kPage);
         },
         true},
        {"check of every page",
         [](HeldFile& f) {
             f.Control(dao::detail::kWholeCheckControl, 1);
             for (const sqlite3_int64 at : CheckOrder(kPages)) f.Read(at, kPage);
             f.Control(dao::detail::kWholeCheckControl, 0);
             // The pages again, after the check.
             for (int p = 0; p < kPages; p += 7) f.Read(sqlite3_int64(p) * kPage, kPage);
         },
         true},
        {"odd sizes and places, across blocks and past the end",
         [](HeldFile& f) {
             for (const auto& [at, amount] :
                  std::vector<std::pair<sqlite3_int64, int>>{{0, 100},
                                                             {24, 16},
                                                             {65536 - 512, 1024},
                                                             {65536 - 100, 100},
                                                             {131072, 8192},
                                                             {f.Size() - 100, 1024},
                                                             {f.Size() + 5000, 1024},
                                                             {f.Size(), 16},
                                                             {1000, 40000}})
                 f.Read(at, amount);
         },
         false},
        {"a write into the pages read ahead",
         [](HeldFile& f) {
             for (int p = 0; p < 40; ++p) f.Read(sqlite3_int64(p) * kPage, kPage);
             f.Write(3 * kPage, NewPage(1));
             f.Write(30 * kPage + 100, std::string(50, 'w'));
             for (int p = 0; p < 40; ++p) f.Read(sqlite3_int64(p) * kPage, kPage);
             // And in a check of every page, into pages fetched and not yet read.
             f.Control(dao::detail::kWholeCheckControl, 1);
             f.Read(70 * kPage, kPage);
             f.Write(71 * kPage, NewPage(2));
             for (int p = 64; p < 128; ++p) f.Read(sqlite3_int64(p) * kPage, kPage);
             f.Control(dao::detail::kWholeCheckControl, 0);
         },
         false},
        {"a truncation, then growth over the bytes cut off",
         [](HeldFile& f) {
             for (int p = kPages; p >= kPages - 100; --p) f.Read(sqlite3_int64(p) * kPage, kPage);
             f.Truncate(sqlite3_int64(kPages - 50) * kPage - 300);
             for (int p = kPages; p >= kPages - 100; --p) f.Read(sqlite3_int64(p) * kPage, kPage);
             f.Write(sqlite3_int64(kPages - 10) * kPage, NewPage(3));
             for (int p = kPages - 100; p <= kPages; ++p) f.Read(sqlite3_int64(p) * kPage, kPage);
             f.Truncate(sqlite3_int64(kPages - 10) * kPage);
             f.Truncate(sqlite3_int64(kPages - 10) * kPage);
             for (int p = kPages - 20; p <= kPages; ++p) f.Read(sqlite3_int64(p) * kPage, kPage);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t engine = dao::EngineBytesRead(), disk = dao::DiskBytesRead();
        const int64_t sizes = dao::FileSizeQueries();
        {
            HeldFile f(path_, Bytes(size, 11));
            c.reads(f);
        }
        const int64_t asked = dao::EngineBytesRead() - engine, read = dao::DiskBytesRead() - disk;
        EXPECT_GT(asked, 0);
        if (c.fewDiskBytes) {
            EXPECT_LE(read, asked * 6 / 5) << "asked " << asked << ", read " << read;
        }
        EXPECT_LE(dao::FileSizeQueries() - sizes, 1);
    }
}

// A check of every page reads each part of the file once, in few reads; a file larger than the
// check keeps in memory is still read whole and right.
TEST_F(DiskReadsTest, ACheckOfEveryPageReadsTheFileOnce) {
    for (const int pages : {3000, 70 * 1024}) {
        SCOPED_TRACE(pages);
        const std::string bytes = Bytes(size_t(pages) * kPage, uint32_t(pages));
        HeldFile f(path_, bytes);
        const int64_t engine = dao::EngineBytesRead(), disk = dao::DiskBytesRead();
        const int64_t calls = ReadCalls();
        f.Control(dao::detail::kWholeCheckControl, 1);
        for (const sqlite3_int64 at : CheckOrder(pages)) f.Read(at, kPage);
        f.Control(dao::detail::kWholeCheckControl, 0);
        const int64_t asked = dao::EngineBytesRead() - engine, read = dao::DiskBytesRead() - disk;
        EXPECT_EQ(asked, int64_t(bytes.size()));
        EXPECT_LE(read, asked * 6 / 5);
        // The part kept in memory in blocks, the rest page by page.
        const int64_t blocks = std::min<int64_t>(asked, 64 << 20) / (64 << 10);
        EXPECT_LE(ReadCalls() - calls, blocks + (asked - (blocks << 16)) / kPage + 16);
    }
}

// On FAT through FUSE each access has a descriptor of its own; where the disk refuses to read the
// file, reads ahead fail with the same error as reads without (and give the same bytes where it
// reads).
TEST_F(DiskReadsTest, AReadTheDiskRefusesFailsAsWithoutReadsAhead) {
    testsupport::FatDisk fat(dir_.filePath(QStringLiteral("fat")));
    if (!fat.Problem().isEmpty()) {
        testsupport::CannotRun(fat.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    const QString path = fat.Path() + QStringLiteral("/Album.mdb");
    constexpr int kPages = 200;
    const std::string bytes = Bytes(size_t(kPages) * kPage, 5);
    { HeldFile made(path, bytes); }
    ASSERT_TRUE(fat.BreakChainOf(path)) << fat.Problem().toStdString();
    std::vector<int> answers[2];
    std::vector<std::string> pages[2];
    for (const int ahead : {0, 1}) {
        sqlite3_vfs* vfs = sqlite3_vfs_find(dao::detail::VfsName());
        std::unique_ptr<char[]> memory(new char[size_t(vfs->szOsFile)]());
        auto* file = reinterpret_cast<sqlite3_file*>(memory.get());
        int out = 0;
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(vfs->xOpen(vfs, name.constData(), file, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE, &out),
                  SQLITE_OK);
        int on = ahead;
        file->pMethods->xFileControl(file, dao::detail::kReadAheadControl, &on);
        // Forwards, then back.
        for (int i = 0; i < 2 * kPages; ++i) {
            const int p = i < kPages ? i : 2 * kPages - 1 - i;
            std::string page(kPage, '\0');
            answers[ahead].push_back(
                file->pMethods->xRead(file, page.data(), kPage, sqlite3_int64(p) * kPage));
            pages[ahead].push_back(answers[ahead].back() == SQLITE_OK ? page : std::string());
        }
        file->pMethods->xClose(file);
    }
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_TRUE(pages[1] == pages[0]);
    EXPECT_GT(std::count(answers[0].begin(), answers[0].end(), SQLITE_IOERR_READ) +
                  std::count(answers[0].begin(), answers[0].end(), SQLITE_IOERR_SHORT_READ),
              kPages)
        << "the disk still reads the file";
}

}  // namespace
