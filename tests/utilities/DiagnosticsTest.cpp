// The Diagnostics tool on an injected disk: a temporary tree given as the only local file system
// of a mount list, with symbolic links and another mount inside it, and a program folder with an
// error log.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "CharacterSamples.h"
#include "ForkedChild.h"
#include "ToolsNeeded.h"
#include "platform/ui/InputBox.h"
#include "src/utilities/frmDiagnostics.h"
#include "src/utilities/modFindTY.h"
#include "tests/utilities/ShellFixture.h"
#include "tests/utilities/ToolWindowFixture.h"

using namespace modTYUtilities;

namespace {

// Runs the Diagnostics search over files whose names, sizes and log text are set here and checks
// the text it leaves in its window. A test writes files under the disk folder, names that folder
// in a mounts file, then shows the window and clicks Run; the mounts file has to be in place
// before the click, as it decides which folders are searched. The mounts path and the beep
// function outlive a test, so TearDown resets both. The rules for names, dates and mounts are
// tested directly, with no window. A failed open here ends just this helper, and the calling test
// goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Dates vary from run to run: each becomes "D".
QString WithoutDates(QString text) {
    // The day may have one digit or two because FileDateText does not pad it: "5-Mar-04 07:02:09"
    // and "31-Dec-99 23:59:00" both become "D". Being static, the pattern is built once.
    static const QRegularExpression date(
        QStringLiteral("\\d{1,2}-[A-Z][a-z]{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}"));
    return text.replace(date, QStringLiteral("D"));
}

}  // namespace

TEST(DiagnosticsRules, NamesAndDates) {
    // The match is anchored at the start and minds case. "TYPhoto" has no dot and still matches
    // "TYPhoto*.*", so the closing ".*" also accepts a name without an extension.
    const struct {
        const char* Name;
        bool Matches;
    } names[] = {{"TYPhotoAlbum.mdb", true},  {"TYPhoto", true},       {"TYPhotoAlbum", true},
                 {"typhotoalbum.mdb", false}, {"XTYPhoto.mdb", false}, {".TYPhoto.mdb", false}};
    for (const auto& n : names)
        EXPECT_EQ(modFindTY::NameMatches(QStringLiteral("TYPhoto*.*"), QString::fromLatin1(n.Name)),
                  n.Matches)
            << n.Name;
    // The day goes unpadded while the year and the time have two digits per part, so 7:02:09 on
    // the 5th gives "5-Mar-04 07:02:09".
    EXPECT_EQ(modFindTY::FileDateText(QDateTime(QDate(2004, 3, 5), QTime(7, 2, 9))),
              QStringLiteral("5-Mar-04 07:02:09"));
    EXPECT_EQ(modFindTY::FileDateText(QDateTime(QDate(1999, 12, 31), QTime(23, 59, 0))),
              QStringLiteral("31-Dec-99 23:59:00"));
}

class DiagnosticsTest : public UtilShellTest {
protected:
    QString disk;
    int beeps = 0;
    frmDiagnostics* window = nullptr;

    void SetUp() override {
        UtilShellTest::SetUp();
        // The function holds a pointer to this fixture, so it must be taken out again before the
        // fixture ends.
        ui::SetBeepFunction([this] { ++beeps; });
        disk = Folder() + QStringLiteral("/disk");
        QDir().mkpath(disk);
        LoadExplain();
    }
    void TearDown() override {
        // The window goes first, while the mounts file and the beep function it may use are still
        // in place. Deleting a null window is harmless in a test that showed none.
        delete window;
        modFindTY::SetMountsFile(QString());
        ui::SetBeepFunction({});
        UtilShellTest::TearDown();
    }
    // Lines have the form of the system's mount table: device, mount point, file system type,
    // options and two numbers.
    void Mounts(const QStringList& lines) {
        Write(Folder() + QStringLiteral("/mounts"), lines.join('\n').toUtf8() + "\n");
        modFindTY::SetMountsFile(Folder() + QStringLiteral("/mounts"));
    }
    frmDiagnostics& Show() { return ShowToolWindow(window); }
    static void Click(frmDiagnostics& w, QPushButton& b) { ClickIn(w, b); }
    static QString Note(frmDiagnostics& w) { return ShownNote(w); }
};

TEST_F(DiagnosticsTest, FixedDisksAreTheLocalMountsAndTheProgramFoldersOwn) {
    const QString base = Folder() + QStringLiteral("/m");
    for (const char* d : {"root", "My Disk", "shm", "proc", "net"}) QDir().mkpath(base + "/" + d);
    Write(base + "/file", "x");
    const QString parent = QFileInfo(Folder()).absolutePath();
    // Kept are the ext4 root, the vfat disk, whose "\040" is the table's octal escape for a space,
    // and the two mounts at or above the program folder. Dropped are proc, the nfs share, the
    // mount point that is a file and the second line for the same root. A tmpfs counts when it
    // holds the program folder, as parent does, but not at shm. The result keeps the order of the
    // lines.
    const QString text =
        QStringList{
            "/dev/sda1 " + base + "/root ext4 rw 0 0", "proc " + base + "/proc proc rw 0 0",
            "tmpfs " + base + "/shm tmpfs rw 0 0",     "/dev/sdb1 " + base + "/My\\040Disk vfat rw 0 0",
            "/dev/sda1 " + base + "/file ext4 rw 0 0", "/dev/sda1 " + base + "/root ext4 rw 0 0",
            "srv:/x " + base + "/net nfs rw 0 0",      "tmpfs " + parent + " tmpfs rw 0 0",
            "overlay " + Folder() + " overlay rw 0 0",
        }
            .join('\n');
    EXPECT_EQ(modFindTY::FixedDisks(text, Folder()),
              (QStringList{base + "/root", base + "/My Disk", parent, Folder()}));
    // The program folder does not count by itself: without a mount line there is no disk.
    EXPECT_EQ(modFindTY::FixedDisks(QString(), Folder()), QStringList());
}

TEST_F(DiagnosticsTest, SearchReportsMatchingFoldersWithoutFollowingLinksOrCrossingMounts) {
    Write(disk + "/TYPhotoAlbum.mdb", "0123456789");
    Write(disk + "/notes.txt", "hello");
    Write(disk + "/a/x.txt", "x");
    Write(disk + "/a/b/TYPhotoLog.txt", "abc");
    // Here 32 plain files and one match make 33, one too many for a full listing, so the report
    // gives the count and the name of the match. The folder "exact" has 31 and one, 32 in all, and
    // is still listed file by file.
    for (int i = 0; i < 32; ++i) Write(disk + QStringLiteral("/big/f%1").arg(i, 2, 10, QLatin1Char('0')), "");
    Write(disk + "/big/TYPhoto1.mdb", "");
    for (int i = 0; i < 31; ++i)
        Write(disk + QStringLiteral("/exact/f%1").arg(i, 2, 10, QLatin1Char('0')), "");
    Write(disk + "/exact/TYPhoto2.mdb", "22");
    // Small letters do not match, so folder d is missing from the expected report.
    Write(disk + "/d/typhoto_lower.mdb", "");
    Write(disk + "/mnt/TYPhotoRemote.mdb", "");
    Write(Folder() + "/outside/TYPhotoOutside.mdb", "");
    const QString target = Folder() + "/outside";
    ASSERT_TRUE(QFile::link(target, disk + "/link"));
    QDir().mkpath(disk + "/c");
    // A link with a matching name does not make its folder a find: c is not reported.
    ASSERT_TRUE(QFile::link(disk + "/notes.txt", disk + "/c/TYPhotoSym"));
    // The second line makes mnt a mount of its own inside the disk, so TYPhotoRemote.mdb must not
    // turn up.
    Mounts({"/dev/sda1 " + disk + " ext4 rw 0 0", "server:/share " + disk + "/mnt nfs rw 0 0",
            "proc /proc proc rw 0 0"});
    QStringList log;
    for (int i = 1; i <= 150; ++i) log << QStringLiteral("log line %1").arg(i, 3, 10, QLatin1Char('0'));
    Write(Folder() + "/TYError.Log", log.join("\r\n").toUtf8() + "\r\n");

    frmDiagnostics& w = Show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tessaly Diagnotics"));
    Click(w, Control<QPushButton>(w, "cmdRun"));

    // The empty strings stand for line breaks, since the text is split at each one. Subfolders are
    // not listed among a folder's files, yet the link to a folder is, with the length of its
    // target path in bytes as its size. Capital T sorts before the small letters, which puts the
    // matching file first. Folder a holds no match itself and is passed over, while a/b is
    // reported.
    QStringList expected = {
        "",
        "",
        "Searching fixed disk " + disk + " for Tessaly's Ravar Ovido.",
        "",
        "",
        disk + "/ contains ",
        "\tTYPhotoAlbum.mdb, 10 bytes, modified D, created D",
        QStringLiteral("\tlink, %1 bytes, modified D, created D").arg(target.toUtf8().size()),
        "\tnotes.txt, 5 bytes, modified D, created D",
        "",
        disk + "/a/b/ contains ",
        "\tTYPhotoLog.txt, 3 bytes, modified D, created D",
        "",
        disk + "/big/ contains 33 files, including TYPhoto1.mdb",
        "",
        disk + "/exact/ contains ",
        "\tTYPhoto2.mdb, 2 bytes, modified D, created D"};
    for (int i = 0; i < 31; ++i)
        expected << QStringLiteral("\tf%1, 0 bytes, modified D, created D").arg(i, 2, 10, QLatin1Char('0'));
    expected << "";
    // Of the 150 lines in the log the last 100 are shown, so the first is 150 - 100 + 1 = 51.
    for (int i = 51; i <= 150; ++i) expected << QStringLiteral("log line %1").arg(i, 3, 10, QLatin1Char('0'));
    expected << "";
    EXPECT_EQ(WithoutDates(Control<QPlainTextEdit>(w, "txtData").toPlainText()).split('\n'), expected);
    EXPECT_EQ(Note(w), QStringLiteral("Finished"));
    EXPECT_TRUE(Control<QPushButton>(w, "cmdRun").isEnabled());
    EXPECT_TRUE(Control<QPushButton>(w, "cmdCopy").isEnabled());

    // A second run appends its report to the first; the copy takes the whole text.
    const QString first = Control<QPlainTextEdit>(w, "txtData").toPlainText();
    Click(w, Control<QPushButton>(w, "cmdRun"));
    // Comparing sizes is enough for the second half because the files have not changed between the
    // runs, so both reports have the same length.
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtData").toPlainText().size(), 2 * first.size());
    EXPECT_TRUE(Control<QPlainTextEdit>(w, "txtData").toPlainText().startsWith(first));
    Click(w, Control<QPushButton>(w, "cmdCopy"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Control<QPlainTextEdit>(w, "txtData").toPlainText());
    EXPECT_EQ(beeps, 0);
}

TEST_F(DiagnosticsTest, ResultsStopAtTheirLimitAndTheLogTailAtItsOwn) {
    // Five folders of 32 files with long names: more than the results keep.
    for (int f = 0; f < 5; ++f) {
        Write(disk + QStringLiteral("/f%1/TYPhoto.mdb").arg(f), "");
        // With the match each folder has 32 files, the most that are still listed one by one; one
        // more would shrink the folder to a single line and the limit would not be reached.
        for (int i = 0; i < 31; ++i)
            Write(disk + QStringLiteral("/f%1/").arg(f) + QString(200, QLatin1Char('n')) + QString::number(i),
                  "");
    }
    Mounts({"/dev/sda1 " + disk + " xfs rw 0 0"});
    QByteArray log;
    for (int i = 0; i < 100; ++i) log += QByteArray(58, char('a' + i % 26)) + "\r\n";  // 6000 characters
    Write(Folder() + "/TYError.Log", log);
    // The cut keeps the start of the last 100 lines, not their end. With single line breaks each
    // line has 59 characters, so 84 whole lines take 4956 and the text stops 44 characters into
    // the 85th.
    const QString tail = QString::fromLatin1(log).replace("\r\n", "\n").left(5000);

    frmDiagnostics& w = Show();
    Click(w, Control<QPushButton>(w, "cmdRun"));
    const QString results = Control<QPlainTextEdit>(w, "txtData").toPlainText();
    // The 2 is for the line breaks between the results and the log; the log has its own allowance
    // of 5000 and takes nothing from the results.
    EXPECT_EQ(results.size(), modFindTY::kResultsLimit + 2 + 5000);
    EXPECT_TRUE(results.endsWith("\n\n" + tail));
    EXPECT_TRUE(results.contains(disk + "/f3/"));
    EXPECT_FALSE(results.contains(disk + "/f4/"));
}

TEST_F(DiagnosticsTest, TheLogTailIsCutBeforeACharacterThatItsLimitFallsInside) {
    Mounts({"proc /proc proc rw 0 0"});
    // Four people of two UTF-16 units each and three joiners make 11 units seen as one character.
    // After 4995 letters the limit of 5000 falls 5 units into it, behind the second person, so the
    // whole family is left out instead of being split.
    const QString family = samples::Ucs4(U"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466");
    Write(Folder() + "/TYError.Log", QByteArray(4995, 'a') + family.toUtf8() + "tail\r\n");
    frmDiagnostics& w = Show();
    Click(w, Control<QPushButton>(w, "cmdRun"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtData").toPlainText(),
              QStringLiteral("\n\n") + QString(4995, QLatin1Char('a')));
}

TEST_F(DiagnosticsTest, NoDiskAndNoLogGiveTheTwoLineBreaksAndAnEmptyCopyBeeps) {
    Mounts({"proc /proc proc rw 0 0"});
    frmDiagnostics& w = Show();
    // The old text shows that copying an empty report still replaces the clipboard, besides
    // beeping once.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    Click(w, Control<QPushButton>(w, "cmdCopy"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    Click(w, Control<QPushButton>(w, "cmdRun"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtData").toPlainText(), QStringLiteral("\n\n"));
}

TEST_F(DiagnosticsTest, UnreadableFoldersAreSkipped) {
    Write(disk + "/closed/TYPhotoHidden.mdb", "");
    Write(disk + "/open/TYPhotoSeen.mdb", "");
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    for (const QString& folder : {disk, disk + "/open"}) QFile::setPermissions(folder, open);
    // With no bits at all, the folder is closed to its owner too, so the test also holds when it
    // is run by an ordinary user.
    QFile::setPermissions(disk + "/closed", QFileDevice::Permissions());
    // Permission bits do not hold back the superuser: the search runs in a child that has become
    // "nobody". It reaches the disk and the mount list through descriptors opened here, so the
    // folders above them (the temporary folder may be closed to other users) do not matter; the
    // disk's mount point ends in "/." since a mount point that is a link is not searched.
    const int diskFd = ::open(QFile::encodeName(disk).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(diskFd, 0);
    // The child gets copies of the open descriptors at the fork, so "/proc/self" leads to the same
    // folder there. O_CLOEXEC does not close them, as the child runs no other program.
    const QString reached = QStringLiteral("/proc/self/fd/%1/.").arg(diskFd);
    Mounts({"/dev/sda1 " + reached + " ext4 rw 0 0"});
    // MountsFile still gives the real path here; it must be opened before the next call puts the
    // descriptor's path in its place.
    const int mountsFd = ::open(QFile::encodeName(modFindTY::MountsFile()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(mountsFd, 0);
    modFindTY::SetMountsFile(QStringLiteral("/proc/self/fd/%1").arg(mountsFd));
    frmDiagnostics& w = Show();
    constexpr int kCannotDropPrivileges = 77;
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // Taken before the fork, one deadline covers both reading the report and waiting for the
    // child.
    const testsupport::Deadline deadline = testsupport::ChildDeadline();
    const pid_t child = testsupport::ForkChild();
    if (child == 0) {
        ::close(pipeFds[0]);
        // The group must change first: once the user is changed, the process has no right to
        // change its group. An ordinary user skips both calls and searches as itself.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::geteuid() == 0))
            ::_exit(kCannotDropPrivileges);
        Click(w, Control<QPushButton>(w, "cmdRun"));
        // The null character parts the report from the note, so one message carries both. The
        // child leaves through _exit, which keeps it from running the fixture's clean-up on the
        // parent's files.
        const QByteArray said =
            (Control<QPlainTextEdit>(w, "txtData").toPlainText() + QChar(0) + Note(w)).toUtf8();
        const bool sent = ::write(pipeFds[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    QByteArray said;
    // Reading comes before waiting, since a child whose report fills the pipe would block until
    // someone reads. The parent's own write end is closed by now; while it stayed open, the end of
    // the data would not arrive.
    const bool read = child > 0 && testsupport::ReadToEndBy(pipeFds[0], said, deadline);
    for (const int fd : {pipeFds[0], diskFd, mountsFd}) ::close(fd);
    // Opened again before any check can leave the test, so that the temporary folder can be
    // removed.
    QFile::setPermissions(disk + "/closed", open);
    ASSERT_GT(child, 0);
    if (!read) {
        testsupport::ChildTimedOut(child, "the search as another user");
        return;
    }
    const std::optional<int> status =
        testsupport::WaitForChild(child, "the search as another user", deadline);
    ASSERT_TRUE(status && WIFEXITED(*status)) << "status " << status.value_or(-1);
    // This status has to be looked at before the check for 0, or a system that forbids the change
    // of user would count as a failed search.
    if (WEXITSTATUS(*status) == kCannotDropPrivileges) {
        testsupport::CannotRun("the superuser cannot become another user here", __FILE__, __LINE__);
        return;
    }
    ASSERT_EQ(WEXITSTATUS(*status), 0);
    const QString data = QString::fromUtf8(said).section(QChar(0), 0, 0);
    EXPECT_TRUE(data.contains(reached + "/open/ contains ")) << data.toStdString();
    EXPECT_TRUE(data.contains("TYPhotoSeen.mdb")) << data.toStdString();
    // The closed folder leaves no trace of its file, and the note "Finished" shows that it did not
    // stop the run.
    EXPECT_FALSE(data.contains("TYPhotoHidden")) << data.toStdString();
    EXPECT_EQ(QString::fromUtf8(said).section(QChar(0), 1), QStringLiteral("Finished"));
}
