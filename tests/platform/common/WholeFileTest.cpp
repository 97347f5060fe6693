// The one writer of the files the programs save: a file takes its name only when it is whole, on
// every kind of disk; whatever had the name before stays byte for byte when the file may not
// replace it; nothing of a failed write is left in the folder.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileModes.h"
#include "ForkedChild.h"
#include "GoneDiskLookUps.h"
#include "LeftoverNames.h"
#include "NoRoom.h"
#include "ToolsNeeded.h"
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

// A write that fails at its commit: what happens between the writer's open and its commit (the
// file's temporary name given), the rename the disk has (nullptr: the system's), and the failure
// told.
struct FailureCase {
    const char* what;
    void (*between)(WholeFileTest& test, const QString& temporary);
    int (*rename)(const char*, const char*);
    int err;
    const char* reason;
};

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
    const FailureCase cases[] = {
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
        for (const FailureCase& c : cases) {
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

// A file whose name another program took while it was written, where the writer may take another
// name: it takes the first of the names it is given that is free, on every disk; the other
// program's files stay byte for byte. Given no further name, it fails as taken; a file that may
// replace asks for none.
TEST_F(WholeFileTest, AFileWhoseNameWasTakenWhileItWasWrittenTakesTheNextNameItIsGiven) {
    const struct {
        const char* what;
        QStringList takenMeanwhile;  // the names other programs make while the file is written
        QStringList given;           // the names the writer gives, in turn ("" for none)
        bool replace;
        QString saved;  // "" when the commit fails as taken
    } cases[] = {
        {"the next name free",
         {QStringLiteral("TYPage 1.pdf")},
         {QStringLiteral("TYPage 1 (2).pdf")},
         false,
         QStringLiteral("TYPage 1 (2).pdf")},
        {"the next name taken as well",
         {QStringLiteral("TYPage 1.pdf"), QStringLiteral("TYPage 1 (2).pdf")},
         {QStringLiteral("TYPage 1 (2).pdf"), QStringLiteral("TYPage 1 (3).pdf")},
         false,
         QStringLiteral("TYPage 1 (3).pdf")},
        {"no further name", {QStringLiteral("TYPage 1.pdf")}, {QString()}, false, QString()},
        {"a file that may replace",
         {QStringLiteral("TYPage 1.pdf")},
         {},
         true,
         QStringLiteral("TYPage 1.pdf")},
    };
    for (const Disk disk : kDisks) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(DiskName(disk)) + ": " + c.what);
            QDir(dir_.path()).removeRecursively();
            QDir().mkpath(dir_.path());
            OnDisk on(disk);
            common::WholeFile file(Path(QStringLiteral("TYPage 1.pdf")));
            QStringList given = c.given;
            int asked = 0;
            file.SetNextFreeName([&]() -> QString {
                ++asked;
                if (given.isEmpty()) return QString();
                const QString next = given.takeFirst();
                return next.isEmpty() ? QString() : Path(next);
            });
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(kPage), kPage.size());
            for (const QString& name : c.takenMeanwhile) Put(name, kOther + name.toUtf8());
            EXPECT_EQ(file.Commit(c.replace), !c.saved.isEmpty());
            QStringList expected = c.takenMeanwhile;
            if (!c.saved.isEmpty() && !expected.contains(c.saved)) expected << c.saved;
            expected.sort();
            EXPECT_EQ(Names(), expected);
            for (const QString& name : c.takenMeanwhile) {
                if (name != c.saved) {
                    EXPECT_EQ(Read(name), kOther + name.toUtf8()) << name.toStdString();
                }
            }
            if (c.saved.isEmpty()) {
                EXPECT_EQ(file.Errno(), EEXIST);
            } else {
                EXPECT_EQ(Read(c.saved), kPage);
                EXPECT_EQ(file.FileName(), Path(c.saved));
            }
            EXPECT_EQ(asked, c.replace ? 0 : int(c.given.size()));
        }
    }
}

// Watches, for the length of a scope, the names the writer's naming calls go to on the disk in
// use, and once plants another program's companion beside the first name of ours ("TYPage") it
// goes to take, at that moment.
class WatchNaming {
public:
    explicit WatchNaming(std::optional<QString> plantSuffix) : saved_(common::nameCalls) {
        Under() = common::nameCalls;
        Targets().clear();
        PlantSuffix() = std::move(plantSuffix);
        common::nameCalls.renameNoReplace = [](const char* from, const char* to) {
            Seen(to);
            return Under().renameNoReplace(from, to);
        };
        common::nameCalls.link = [](const char* from, const char* to) {
            Seen(to);
            return Under().link(from, to);
        };
        common::nameCalls.rename = [](const char* from, const char* to) {
            Seen(to);
            return Under().rename(from, to);
        };
    }
    ~WatchNaming() { common::nameCalls = saved_; }
    WatchNaming(const WatchNaming&) = delete;
    WatchNaming& operator=(const WatchNaming&) = delete;

    // The names of ours the naming calls went to, in turn.
    static QStringList& Targets() {
        static QStringList targets;
        return targets;
    }

private:
    static common::NameCalls& Under() {
        static common::NameCalls under;
        return under;
    }
    static std::optional<QString>& PlantSuffix() {
        static std::optional<QString> suffix;
        return suffix;
    }
    static void Seen(const char* to) {
        const QString path = QFile::decodeName(to);
        if (!QFileInfo(path).fileName().startsWith(QStringLiteral("TYPage"))) return;
        Targets() << QFileInfo(path).fileName();
        if (PlantSuffix()) {
            QFile other(path + *PlantSuffix());
            EXPECT_TRUE(other.open(QIODevice::NewOnly) && other.write(kOther) == kOther.size());
            PlantSuffix().reset();
        }
    }

    common::NameCalls saved_;
};

// A file that belongs with companions (a database with its journal and log) takes no name under
// which another program has one of them, whether it put it there while the file was written or as
// the file takes the name: the file takes the next name, on every disk, and the companion stays
// byte for byte, without a file of ours beside it.
TEST_F(WholeFileTest, AFileWithCompanionsPassesANameWhoseCompanionAnotherProgramHas) {
    const struct {
        const char* what;
        bool atTheTake;  // planted in the first naming call, else before the commit
    } cases[] = {{"a companion made while the file was written", false},
                 {"a companion made as the file takes the name", true}};
    for (const Disk disk : kDisks) {
        for (const auto& c : cases) {
            for (const QString& suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
                SCOPED_TRACE(std::string(DiskName(disk)) + ": " + c.what + ": " + suffix.toStdString());
                QDir(dir_.path()).removeRecursively();
                QDir().mkpath(dir_.path());
                const QString first = QStringLiteral("TYPage 1.mdb"), second = QStringLiteral("TYPage 2.mdb");
                OnDisk on(disk);
                common::WholeFile file(Path(first));
                file.SetNextFreeName(
                    [&, asked = 0]() mutable { return ++asked == 1 ? Path(second) : QString(); });
                file.SetCompanions(
                    {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")});
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_EQ(file.write(kPage), kPage.size());
                if (!c.atTheTake) Put(first + suffix, kOther);
                WatchNaming watch(c.atTheTake ? std::optional<QString>(suffix) : std::nullopt);
                EXPECT_TRUE(file.Commit(false)) << file.Reason().toStdString();
                EXPECT_EQ(file.FileName(), Path(second));
                EXPECT_EQ(Read(second), kPage);
                EXPECT_EQ(Read(first + suffix), kOther);
                EXPECT_EQ(Names(), (QStringList{first + suffix, second}));
                // A companion that was there when the file came to take the name kept the file
                // from it even for a moment.
                if (!c.atTheTake) {
                    EXPECT_FALSE(WatchNaming::Targets().contains(first))
                        << WatchNaming::Targets().join(QLatin1Char(',')).toStdString();
                }
            }
        }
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

namespace {

// The file names in a folder, as bytes (a name the disk holds need not be text).
std::vector<std::string> RawNames(const QString& folder) {
    std::vector<std::string> names;
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        names.push_back(QFile::encodeName(name).toStdString());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a writer of `path` in a child that ends after its write, before its commit, as a writer
// killed there does: its temporary file stays. False when the child did not end so in time.
bool KilledBeforeItsRename(const QString& path) {
    const pid_t child = ::fork();
    if (child == 0) {
        common::WholeFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(kPage) != kPage.size()) ::_exit(2);
        // The gathered bytes go to the temporary file before the child ends without a commit.
        file.write(QByteArray(512 * 1024, 'k'));
        ::_exit(0);
    }
    for (int waited = 0; waited < 1000; ++waited) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ::usleep(10 * 1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

QString Repeated(const QString& piece, int times) { return piece.repeated(times); }

}  // namespace

// Every name the disk takes can be saved, however long: the temporary name stays within the
// disk's longest name by a shorter stem, cut between whole characters; what a killed writer of
// that name left is known for its own and removed by the next write of the name.
TEST_F(WholeFileTest, EveryNameTheDiskTakesIsSavedAndItsLeftoversAreKnown) {
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");   // 8 bytes, one character
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD");  // with its skin tone
    const QString accented = QString::fromUtf8("e\xCC\x81");                      // e and a combining accent
    struct Case {
        const char* what;
        QString name;
    };
    const Case cases[] = {
        {"254 bytes", Repeated(QStringLiteral("a"), 250) + QStringLiteral(".pdf")},
        {"255 bytes", Repeated(QStringLiteral("b"), 251) + QStringLiteral(".pdf")},
        {"238 bytes, the longest whose temporary name needs no cut",
         Repeated(QStringLiteral("c"), 234) + QStringLiteral(".pdf")},
        {"two-byte letters to 254 bytes",
         Repeated(QString::fromUtf8("\xC3\xA9"), 125) + QStringLiteral(".pdf")},
        {"a flag across the cut", Repeated(QStringLiteral("d"), 234) + flag + QStringLiteral(".jpg")},
        {"a thumb with its skin tone across the cut",
         Repeated(QStringLiteral("f"), 233) + thumb + QStringLiteral(".png")},
        {"a letter with its accent across the cut",
         Repeated(QStringLiteral("g"), 237) + accented + QStringLiteral(".pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray bytes = QFile::encodeName(c.name);
        ASSERT_LE(bytes.size(), 255);
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        Put(QStringLiteral(".notes.txt"), "a user's hidden file");

        ASSERT_TRUE(KilledBeforeItsRename(Path(c.name)));
        std::vector<std::string> names = RawNames(dir_.path());
        ASSERT_EQ(names.size(), 2u);
        const std::string leftover = names.front() == ".notes.txt" ? names.back() : names.front();
        EXPECT_LE(leftover.size(), 255u);
        const QString leftName = QString::fromUtf8(leftover.data(), qsizetype(leftover.size()));
        // Text whole: no character cut in half, no accent torn from its letter.
        EXPECT_EQ(QFile::encodeName(leftName).toStdString(), leftover);
        // Hidden, the stem, the writer's mark and six characters.
        ASSERT_EQ(leftName.mid(leftName.size() - 16, 10), QStringLiteral(".~TYwrite-")) << leftover;
        const QString stem = leftName.mid(1, leftName.size() - 17);
        EXPECT_TRUE(c.name.startsWith(stem)) << leftover;
        const std::vector<qsizetype> ends = common::CharacterEnds(c.name);
        EXPECT_TRUE(stem.size() == 0 || std::find(ends.begin(), ends.end(), stem.size()) != ends.end())
            << leftover;
        EXPECT_TRUE(common::WholeFile::IsTemporaryNameOf(leftName, c.name)) << leftover;
        EXPECT_FALSE(common::WholeFile::IsTemporaryNameOf(leftName, QStringLiteral("x") + c.name))
            << leftover;

        for (const bool replace : {false, true}) {
            common::WholeFile file(Path(c.name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.Reason().toStdString();
            ASSERT_EQ(file.write(kPage), kPage.size());
            EXPECT_TRUE(file.Commit(replace)) << file.Reason().toStdString();
            EXPECT_EQ(Read(c.name), kPage);
            EXPECT_EQ(RawNames(dir_.path()), (std::vector<std::string>{".notes.txt", bytes.toStdString()}));
        }
    }
}

TEST_F(WholeFileTest, ANameTheDiskDoesNotTakeIsToldAndLeavesNothing) {
    const QString name = Repeated(QStringLiteral("n"), 252) + QStringLiteral(".pdf");  // 256 bytes
    for (const bool replace : {false, true}) {
        common::WholeFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kPage), kPage.size());
        EXPECT_FALSE(file.Commit(replace));
        EXPECT_EQ(file.Errno(), ENAMETOOLONG);
        EXPECT_EQ(file.Reason(), QStringLiteral("the name is too long for the disk"));
        EXPECT_EQ(Names(), QStringList());
    }
}

// The leftovers of killed writers go; a user's file or another program's never does, whatever its
// shape (the names of tests/support/leftover-names): the next write of a name removes the marked
// leftovers of that very name, a clean-up of a folder the programs own every marked leftover;
// neither removes a folder or a link that bears the mark, nor a file another program holds open.
TEST_F(WholeFileTest, OnlyTheMarkedLeftoversOfKilledWritersAreRemoved) {
    const QStringList written = testsupport::LeftoverNamesWritten();
    ASSERT_FALSE(written.isEmpty());
    QStringList byWrites;
    for (const QString& name : written) byWrites << QStringLiteral("write:") + name;
    struct Case {
        const char* what;
        std::function<void()> clear;
        QStringList by;
    };
    const Case cases[] = {
        {"the next write of a name",
         [&] {
             for (const QString& name : written) {
                 common::WholeFile file(Path(name));
                 ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
                 file.Discard();
             }
         },
         byWrites},
        {"a clean-up of a folder the programs own",
         [&] { common::RemoveLeftovers(dir_.path()); },
         {QStringLiteral("own")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir_.path()).removeRecursively();
        const testsupport::PlantedLeftoverNames planted(dir_.path());
        ASSERT_EQ(planted.Problems(), QStringList());
        c.clear();
        EXPECT_EQ(planted.Faults(c.by).join(QLatin1Char('\n')).toStdString(), "");
    }
}

namespace {

// Writes `byte` to fd; false when it could not.
bool Send(int fd, char byte) { return ::write(fd, &byte, 1) == 1; }

}  // namespace

// A second copy of the programs (on another program folder) writes a file into the same folder:
// its temporary file, held by its writer from creation to rename, is no leftover. The next write
// of that name here, a clean-up of the folder and one of the printer's pages leave it, and the
// other writer's file then takes its name whole.
TEST_F(WholeFileTest, ALiveWritersFileInAnotherProcessSurvivesEveryCleanUp) {
    const QString name = QStringLiteral("TYPage 3.pdf");
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t child = testsupport::ForkChild();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other copy: written, then held open until told to commit.
        ::close(toChild[1]);
        ::close(fromChild[0]);
        common::WholeFile file(Path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(kPage) != kPage.size()) ::_exit(2);
        file.write(QByteArray(512 * 1024, 'k'));  // past the gathering: bytes on the disk
        if (!Send(fromChild[1], 'w')) ::_exit(3);
        char go = 0;
        if (::read(toChild[0], &go, 1) != 1) ::_exit(4);
        ::_exit(file.Commit(true) ? 0 : 5);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    struct Pipes {
        int a, b;
        ~Pipes() {
            ::close(a);
            ::close(b);
        }
    } pipes{toChild[1], fromChild[0]};
    ASSERT_EQ(testsupport::ByteFromChild(child, fromChild[0], "the other writer's written file",
                                         testsupport::ChildDeadline()),
              'w');
    const QString temporary = TemporaryFile();
    ASSERT_FALSE(temporary.isEmpty());
    ASSERT_TRUE(common::WholeFile::IsTemporaryNameOf(temporary, name));
    {
        // The next write of that name here: its own file takes the name, the other's stays.
        common::WholeFile mine(Path(name));
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        ASSERT_EQ(mine.write(kOther), kOther.size());
        EXPECT_TRUE(mine.Commit(true)) << mine.Reason().toStdString();
    }
    EXPECT_EQ(common::RemoveLeftovers(dir_.path()), 0);
    EXPECT_EQ(common::RemoveLeftoversOf(dir_.path(), [&](const QString& n) { return n == name; }), 0);
    EXPECT_EQ(Names(), (QStringList{temporary, name}));
    EXPECT_EQ(Read(temporary).size(), kPage.size() + 512 * 1024);

    ASSERT_TRUE(Send(toChild[1], 'c'));
    const std::optional<int> status =
        testsupport::WaitForChild(child, "the other writer's commit", testsupport::ChildDeadline());
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    EXPECT_EQ(Names(), QStringList{name});
    EXPECT_EQ(Read(name), kPage + QByteArray(512 * 1024, 'k'));
}

// A write whose own temporary file another program removed (one that took marked files without
// asking whether a writer holds them) never takes its name, says so, and leaves what had the name;
// a file of theirs that took the temporary name since stays too. Where the folder itself went,
// the folder is told.
TEST_F(WholeFileTest, AWriteWhoseFileAnotherProgramRemovedSaysSo) {
    const auto removedFirst = [](const char* from, const char* to) {
        ::unlink(from);
        return ::rename(from, to);
    };
    const FailureCase cases[] = {
        {"removed while it was written",
         [](WholeFileTest& t, const QString& temporary) { QFile::remove(t.Path(temporary)); }, nullptr,
         common::kRemovedWhileWritten, "another program removed the file while it was being written"},
        {"removed, and a file of another's took its name",
         [](WholeFileTest& t, const QString& temporary) {
             QFile::remove(t.Path(temporary));
             t.Put(temporary, kOther);
         },
         nullptr, common::kRemovedWhileWritten,
         "another program removed the file while it was being written"},
        {"removed just before the rename", nullptr, removedFirst, common::kRemovedWhileWritten,
         "another program removed the file while it was being written"},
        {"the folder removed with it",
         [](WholeFileTest& t, const QString&) { QDir(t.dir_.path()).removeRecursively(); }, nullptr, ENOENT,
         "the folder is gone"},
    };
    for (const bool replace : {true, false}) {
        for (const FailureCase& c : cases) {
            if (c.rename && !replace) continue;
            SCOPED_TRACE(std::string(replace ? "may replace, " : "must not replace, ") + c.what);
            QDir(dir_.path()).removeRecursively();
            QDir().mkpath(dir_.path());
            if (replace) Put(QStringLiteral("TYPage 5.pdf"), "the page before");
            OnDisk on(Disk::NoReplaceRename, c.rename);
            common::WholeFile file(Path(QStringLiteral("TYPage 5.pdf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(kPage), kPage.size());
            const QString temporary = TemporaryFile();
            if (c.between) c.between(*this, temporary);
            // Only a file of theirs under the temporary name stays.
            QStringList expected = Names();
            if (Read(temporary) != kOther) expected.removeAll(temporary);
            EXPECT_FALSE(file.Commit(replace));
            EXPECT_EQ(file.Errno(), c.err);
            EXPECT_EQ(file.Reason(), QString::fromUtf8(c.reason));
            EXPECT_EQ(Names(), expected);
            if (expected.contains(temporary)) {
                EXPECT_EQ(Read(temporary), kOther);
            }
            if (expected.contains(QStringLiteral("TYPage 5.pdf"))) {
                EXPECT_EQ(Read(QStringLiteral("TYPage 5.pdf")), "the page before");
            }
        }
    }
}

// A write whose disk went away before its commit, while its folder is still answered from the
// kernel's cache (as fusefat's is for up to a second after its driver ended): the failure is told
// by the writer's own look-up of its file, the disk's reason, never as a file another program
// removed.
TEST_F(WholeFileTest, AWriteWhoseDiskWentTellsTheDiskWhileItsFolderStillAnswers) {
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "may replace" : "must not replace");
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        common::WholeFile file(Path(QStringLiteral("TYPage 5.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kPage), kPage.size());
        {
            const testsupport::GoneDiskLookUps gone(ENOTCONN);
            EXPECT_FALSE(file.Commit(replace));
        }
        EXPECT_EQ(file.Errno(), ENOTCONN);
        EXPECT_EQ(file.Reason().toStdString(), "transport endpoint is not connected");
        EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("TYPage 5.pdf"))));
    }
}

namespace {

gid_t GroupOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// A group other than this process's own that it may give its files, if it has one (the
// superuser may give any).
std::optional<gid_t> AnotherGroup() {
    if (::geteuid() == 0) return ::getegid() == 4242 ? gid_t(4243) : gid_t(4242);
    std::vector<gid_t> groups(size_t(std::max(0, ::getgroups(0, nullptr))));
    groups.resize(size_t(std::max(0, ::getgroups(int(groups.size()), groups.data()))));
    for (const gid_t g : groups)
        if (g != ::getegid()) return g;
    return std::nullopt;
}

}  // namespace

// A file that replaces another after the user agreed takes the replaced file's permissions, and
// its group: a user's private file stays private. A new file has the mode the umask leaves; the
// file being written is the owner's alone.
TEST_F(WholeFileTest, AReplacedFileKeepsItsPermissionsAndANewOneTakesTheUmasks) {
    const std::optional<gid_t> group = AnotherGroup();
    using testsupport::ModeOf;
    for (const mode_t mask : testsupport::kUmasks) {
        const testsupport::ScopedUmask umask(mask);
        for (const mode_t mode : testsupport::kReplacedModes) {
            SCOPED_TRACE(testsupport::ModeCase(mask, mode));
            const QString path = Path(QStringLiteral("q.png"));
            QFile::remove(path);
            Put(QStringLiteral("q.png"), kOther);
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
            if (group) {
                ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), *group), 0);
            }
            const gid_t before = GroupOf(path);
            common::WholeFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(kPage), kPage.size());
            EXPECT_EQ(ModeOf(Path(TemporaryFile())), mode_t(0600));
            ASSERT_TRUE(file.Commit(true)) << file.Reason().toStdString();
            EXPECT_EQ(Read(QStringLiteral("q.png")), kPage);
            EXPECT_EQ(ModeOf(path), mode);
            EXPECT_EQ(GroupOf(path), before);
        }
        for (const bool replace : {true, false}) {
            SCOPED_TRACE(replace ? "a new file that might have replaced one" : "a new file");
            const QString path = Path(QStringLiteral("new.png"));
            QFile::remove(path);
            common::WholeFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(kPage), kPage.size());
            ASSERT_TRUE(file.Commit(replace)) << file.Reason().toStdString();
            EXPECT_EQ(ModeOf(path), 0666 & ~mask);
        }
    }
}

// A file that replaces one whose group the writer may not give it (another user's file in a folder
// the writer may write, of a group the writer is not in) keeps the replaced file's permissions
// without the group's: its own group is another, to which they never pass. Set up by the
// superuser, written as the user nobody, who is in no group but its own.
TEST_F(WholeFileTest, AReplacedFileWhoseGroupCannotBeGivenLosesTheGroupsPermissions) {
    using testsupport::ModeOf;
    if (::geteuid() != 0) {
        testsupport::CannotRun("only the superuser can make a file of a group the writer is not in", __FILE__,
                               __LINE__);
        return;
    }
    constexpr gid_t kForeignGroup = 4242;
    // The writer, nobody, makes its temporary file in the folder and renames it over the file.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777)));
    const struct {
        mode_t replaced;
        mode_t expected;
    } rows[] = {{0664, 0604}, {0660, 0600}, {0640, 0600}, {0644, 0604}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testsupport::ModeCase(022, row.replaced));
        const QString path = Path(QStringLiteral("q.png"));
        QFile::remove(path);
        Put(QStringLiteral("q.png"), kOther);
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 0, kForeignGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), row.replaced), 0);
        const testsupport::UnprivilegedRun run = testsupport::RunUnprivileged(
            [&] {
                const testsupport::ScopedUmask umask(022);
                common::WholeFile file(path);
                if (!file.open(QIODevice::WriteOnly) || file.write(kPage) != kPage.size())
                    return QByteArray("open");
                return file.Commit(true) ? QByteArray("committed") : file.Reason().toUtf8();
            },
            "the replace as nobody");
        if (!run.CannotRun.isEmpty()) {
            testsupport::CannotRun(run.CannotRun.toStdString(), __FILE__, __LINE__);
            return;
        }
        ASSERT_TRUE(run.Said);
        ASSERT_EQ(run.Said->toStdString(), "committed");
        EXPECT_EQ(Read(QStringLiteral("q.png")), kPage);
        EXPECT_NE(GroupOf(path), kForeignGroup);
        EXPECT_EQ(ModeOf(path), row.expected);
    }
}

// Why a write failed, in words that stand in the middle of a sentence.
TEST(WriteFailureReasonTest, AFailureIsToldInWordsOfOurs) {
    const struct {
        int err;
        const char* words;
    } cases[] = {
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the disk is full"},
        {EFBIG, "the file is larger than this system lets a file be"},
        {EROFS, "the disk is read-only"},
        {EACCES, "permission was denied"},
        {EPERM, "permission was denied"},
        {EIO, "the disk reported an input/output error"},
        {EEXIST, "a file of that name is already there"},
        {EISDIR, "a folder of that name is already there"},
        {ENOENT, "the folder is gone"},
        {ENOTDIR, "a part of the folder's path is not a folder"},
        {ENAMETOOLONG, "the name is too long for the disk"},
        {EINVAL, "the disk does not take this name or this way of saving a file"},
        {ENOSYS, "the disk does not support this way of saving a file"},
        {EOPNOTSUPP, "the disk does not support this way of saving a file"},
        {EXDEV, "a file cannot be moved from one disk to another"},
        {EMFILE, "too many files are open"},
        {EBUSY, "the file is in use"},
        {0, "the file was not written whole"},
        {common::kRemovedWhileWritten, "another program removed the file while it was being written"},
        // The system's own words for the rest, begun in lower case unless with a name in capitals.
        {ELOOP, "too many levels of symbolic links"},
        {EDOTDOT, "RFS specific error"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::WriteFailureReason(c.err), QString::fromUtf8(c.words)) << c.err;
}

namespace {

// The room a stand-in disk reports, and the folder it was last asked about.
struct StandInRoom {
    bool readable = true;
    fsblkcnt_t blocks = 0, available = 0;
    unsigned long fragment = 0, block = 0;
    std::string askedAbout;
};
StandInRoom standInRoom;

int ReadStandInRoom(const char* folder, struct statvfs* room) {
    standInRoom.askedAbout = folder;
    if (!standInRoom.readable) return Refused(EIO);
    *room = {};
    room->f_blocks = standInRoom.blocks;
    room->f_bavail = standInRoom.available;
    room->f_frsize = standInRoom.fragment;
    room->f_bsize = standInRoom.block;
    return 0;
}

}  // namespace

// Some disks answer a write that finds no room with EPERM or EIO (FAT through FUSE answers EPERM):
// where the folder's disk has no room left, the failure is told as a full disk, by the one writer
// too, which reads the room of its file's folder when the write fails.
TEST_F(WholeFileTest, AFullDisksPermissionOrInputOutputErrorIsAFullDisk) {
    const StandInRoom none{true, 1000, 0, 4096, 4096, {}};
    const StandInRoom lessThanABlock{true, 1000, 3, 1024, 4096, {}};
    const StandInRoom oneBlock{true, 1000, 4, 1024, 4096, {}};
    const StandInRoom some{true, 1000, 200, 4096, 4096, {}};
    const StandInRoom unreadable{false, 0, 0, 0, 0, {}};
    const StandInRoom sizeless{true, 0, 0, 0, 4096, {}};  // a disk that gives no size at all
    const struct {
        const char* what;
        int err;
        StandInRoom room;
        const char* words;
        bool noRoom;
    } cases[] = {
        {"EPERM, no room", EPERM, none, "the disk is full", true},
        {"EPERM, less than a block", EPERM, lessThanABlock, "the disk is full", true},
        {"EPERM, a block", EPERM, oneBlock, "permission was denied", false},
        {"EPERM, some room", EPERM, some, "permission was denied", false},
        {"EPERM, the room unreadable", EPERM, unreadable, "permission was denied", false},
        {"EPERM, a disk without a size", EPERM, sizeless, "permission was denied", false},
        {"EIO, no room", EIO, none, "the disk is full", true},
        {"EIO, some room", EIO, some, "the disk reported an input/output error", false},
        {"EACCES, no room", EACCES, none, "permission was denied", false},
        {"EROFS, no room", EROFS, none, "the disk is read-only", false},
        {"ENOSPC, some room", ENOSPC, some, "the disk is full", true},
        {"EFBIG, no room", EFBIG, none, "the file is larger than this system lets a file be", true},
    };
    const common::RoomCalls saved = common::roomCalls;
    common::roomCalls.readRoom = ReadStandInRoom;
    struct Back {
        common::RoomCalls saved;
        ~Back() { common::roomCalls = saved; }
    } back{saved};
    const QString folder = dir_.path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standInRoom = c.room;
        const int failure = common::WriteFailureIn(c.err, folder);
        EXPECT_EQ(common::WriteFailureReason(failure), QString::fromUtf8(c.words));
        EXPECT_EQ(common::IsNoRoom(failure), c.noRoom);
        // The one writer, whose file the disk cuts short (EIO): told by the room of its folder.
        if (c.err != EIO) continue;
        standInRoom.askedAbout.clear();
        common::WholeFile file(Path(QStringLiteral("TYPage 1.pdf")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kPage), kPage.size());
        Put(TemporaryFile(), QByteArray(kPage.size() * 2, 'x'));
        EXPECT_FALSE(file.Commit());
        EXPECT_EQ(file.Reason(), QString::fromUtf8(c.words));
        EXPECT_EQ(common::IsNoRoom(file.Errno()), c.noRoom);
        EXPECT_EQ(standInRoom.askedAbout, QFile::encodeName(folder).toStdString());
        EXPECT_EQ(Names(), QStringList());
    }
}
