// The one writer of the files the programs save: a file takes its name only when it is whole, on
// every kind of disk; whatever had the name before stays byte for byte when the file may not
// replace it; nothing of a failed write is left in the folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "NoRoom.h"
#include "platform/common/WholeFile.h"

namespace {

// The kinds of disk a file that must not replace another meets: one with a rename that never
// replaces; one without it that links (older file systems); one with neither (FAT and exFAT
// through FUSE), where only a plain rename works.
enum class Disk { NoReplaceRename, LinkOnly, PlainRenameOnly };

const char* DiskName(Disk disk) {
    switch (disk) {
        case Disk::NoReplaceRename:
            return "a disk with a rename that never replaces";
        case Disk::LinkOnly:
            return "a disk that links but lacks that rename";
        case Disk::PlainRenameOnly:
            return "a disk with only a plain rename";
    }
    return "";
}

int Refused(int err) {
    errno = err;
    return -1;
}

// Makes this process's writer meet a disk of that kind for the length of a scope.
class OnDisk {
public:
    explicit OnDisk(Disk disk, int (*rename)(const char*, const char*) = nullptr)
        : saved_(common::nameCalls) {
        if (disk != Disk::NoReplaceRename)
            common::nameCalls.renameNoReplace = [](const char*, const char*) { return Refused(EINVAL); };
        if (disk == Disk::PlainRenameOnly)
            common::nameCalls.link = [](const char*, const char*) { return Refused(EPERM); };
        if (rename) common::nameCalls.rename = rename;
    }
    ~OnDisk() { common::nameCalls = saved_; }
    OnDisk(const OnDisk&) = delete;
    OnDisk& operator=(const OnDisk&) = delete;

private:
    common::NameCalls saved_;
};

class WholeFileTest : public ::testing::Test {
public:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Everything in the folder, hidden files included.
    QStringList Names() const {
        QStringList names =
            QDir(dir_.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }
    QByteArray Read(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void Put(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    // The one temporary file of the open writer.
    QString TemporaryFile() const {
        const QStringList hidden =
            QDir(dir_.path()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
        return hidden.size() == 1 ? hidden.front() : QString();
    }

    QTemporaryDir dir_;
};

const QByteArray kPage = QByteArray("%PDF-1.4 a page\n").repeated(100);
const QByteArray kOther = QByteArray("someone else's file");

const Disk kDisks[] = {Disk::NoReplaceRename, Disk::LinkOnly, Disk::PlainRenameOnly};

TEST_F(WholeFileTest, AFileThatMustNotReplaceAnotherTakesAFreeNameOnEveryDisk) {
    for (const Disk disk : kDisks) {
        SCOPED_TRACE(DiskName(disk));
        const QString name = QStringLiteral("TYPage %1.pdf").arg(int(disk));
        const QStringList before = Names();
        OnDisk on(disk);
        common::WholeFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kPage), kPage.size());
        EXPECT_TRUE(file.Commit(false)) << file.Reason().toStdString();
        EXPECT_EQ(file.Errno(), 0);
        EXPECT_EQ(Read(name), kPage);
        QStringList expected = before;
        expected << name;
        expected.sort();
        EXPECT_EQ(Names(), expected);
    }
}

// The failures of a file that may not replace another: what had the name stays byte for byte, and
// nothing of the new file is left, on every disk.
TEST_F(WholeFileTest, AFileThatMustNotReplaceAnotherLeavesTheFolderAsItWasWhenItFails) {
    struct Case {
        const char* what;
        // What happens between the writer's open and its commit (the file's temporary name given).
        void (*between)(WholeFileTest& test, const QString& temporary);
        int (*rename)(const char*, const char*);
        int err;
        const char* reason;
    };
    const Case cases[] = {
        {"the name is taken between the choice of a free name and the commit",
         [](WholeFileTest& t, const QString&) { t.Put(QStringLiteral("TYPage 1.pdf"), kOther); }, nullptr,
         EEXIST, "a file of that name is already there"},
        {"the file on the disk is longer than what was written",
         [](WholeFileTest& t, const QString& temporary) {
             t.Put(temporary, QByteArray(kPage.size() * 2, 'x'));
         },
         nullptr, EIO, "the disk reported an input/output error"},
        {"the rename over the name's reservation fails", nullptr,
         [](const char*, const char*) { return Refused(EIO); }, EIO,
         "the disk reported an input/output error"},
    };
    for (const Disk disk : kDisks) {
        for (const Case& c : cases) {
            if (c.rename && disk != Disk::PlainRenameOnly) continue;
            SCOPED_TRACE(std::string(DiskName(disk)) + ": " + c.what);
            QDir(dir_.path()).removeRecursively();
            QDir().mkpath(dir_.path());
            Put(QStringLiteral("notes.txt"), "a user's notes");
            OnDisk on(disk, c.rename);
            common::WholeFile file(Path(QStringLiteral("TYPage 1.pdf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(kPage), kPage.size());
            if (c.between) c.between(*this, TemporaryFile());
            const QStringList expected = Names().filter(QRegularExpression(QStringLiteral("^[^.]")));
            EXPECT_FALSE(file.Commit(false));
            EXPECT_EQ(file.Errno(), c.err);
            EXPECT_EQ(file.Reason(), QString::fromUtf8(c.reason));
            EXPECT_EQ(Names(), expected);
            EXPECT_EQ(Read(QStringLiteral("notes.txt")), "a user's notes");
            if (expected.contains(QStringLiteral("TYPage 1.pdf"))) {
                EXPECT_EQ(Read(QStringLiteral("TYPage 1.pdf")), kOther);
            }
        }
    }
}

TEST_F(WholeFileTest, AFileOfATakenNameIsRefusedBeforeItIsWrittenOnEveryDisk) {
    for (const Disk disk : kDisks) {
        SCOPED_TRACE(DiskName(disk));
        Put(QStringLiteral("TYPage 1.pdf"), kOther);
        const QStringList before = Names();
        OnDisk on(disk);
        common::WholeFile file(Path(QStringLiteral("TYPage 1.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kPage), kPage.size());
        EXPECT_FALSE(file.Commit(false));
        EXPECT_EQ(file.Errno(), EEXIST);
        EXPECT_EQ(Read(QStringLiteral("TYPage 1.pdf")), kOther);
        EXPECT_EQ(Names(), before);
    }
}

TEST_F(WholeFileTest, AFileThatMayReplaceAnotherTakesItsPlaceWhole) {
    Put(QStringLiteral("LatestTYPhotoAlbum.mdb"), kOther);
    common::WholeFile file(Path(QStringLiteral("LatestTYPhotoAlbum.mdb")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(kPage), kPage.size());
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Read(QStringLiteral("LatestTYPhotoAlbum.mdb")), kPage);
    EXPECT_EQ(Names(), QStringList{QStringLiteral("LatestTYPhotoAlbum.mdb")});
}

// A write that finds no room (a file-size limit here; a full disk fails the same way) leaves the
// file that had the name, and no part of the new one, whether it may replace or not.
TEST_F(WholeFileTest, AWriteThatFailsLeavesWhatHadTheName) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "may replace" : "must not replace");
        Put(QStringLiteral("picture.jpg"), kOther);
        bool written = true, committed = true, held = false;
        common::WholeFile file(Path(QStringLiteral("picture.jpg")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        {
            testsupport::LimitedFileSize limit(4096);
            held = limit.Held();
            written = file.write(QByteArray(1024 * 1024, 'p')) >= 0;
            committed = file.Commit(replace);
        }
        ASSERT_TRUE(held);
        EXPECT_FALSE(written);
        EXPECT_FALSE(committed);
        EXPECT_EQ(file.Errno(), EFBIG);
        EXPECT_EQ(file.Reason(), QStringLiteral("the file is larger than this system lets a file be"));
        EXPECT_EQ(Read(QStringLiteral("picture.jpg")), kOther);
        EXPECT_EQ(Names(), QStringList{QStringLiteral("picture.jpg")});
    }
}

}  // namespace
