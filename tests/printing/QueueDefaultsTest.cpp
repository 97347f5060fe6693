// A queue of the print system is readied with the defaults it states: its resolution (the user's
// own default for the queue first, then its PPD's Resolution default or the print system's
// printer-resolution-default) and its paper, on cups-pdf queues of a private print system.

#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "ForkedChild.h"
#include "ShortFolder.h"
#include "platform/gdi/Gdi.h"
#include "platform/typrint/TYPrint.h"
#include "printing/PrintingFixture.h"

namespace {

const QString kCupsPdfPpd = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

class QueueDefaultsTest : public PrintingTest {
protected:
    void Use(const QString& queue) {
        Settings::UniqueInfo->LetPrinterName(queue);
        modPrinting::ResetPrinting();
        modPrinting::InitPrinter();
        modPrinting::SelectUsablePrinter();
        ASSERT_EQ(Printer::TYPrinter().DeviceName(), queue);
    }
    static int Caps(int index) { return gdi::GetDeviceCaps(Printer::TYPrinter().DC(), index); }
    // Starts a private print system for cups-pdf queues; false (the test marked skipped, or
    // failed under CI) where none can be made.
    bool StartCupsPdf() {
        // cups-pdf's back end may be run by root alone (its file's mode is 0700): the print
        // system that a user without root starts knows no cups-pdf device ("Bad device-uri
        // scheme").
        if (::geteuid() != 0)
            return testsupport::CannotRun(
                "the cups-pdf back end runs only as root (CI runs the tests as root)", __FILE__, __LINE__);
        if (!StartCups({})) return false;
        if (!QFileInfo::exists(kCupsPdfPpd))
            return testsupport::CannotRun(
                "printer-driver-cups-pdf is not installed (scripts/setup installs it)", __FILE__, __LINE__);
        return true;
    }
};

TEST_F(QueueDefaultsTest, AQueueIsDrawnAtTheResolutionAndOnThePaperItStates) {
    if (!StartCupsPdf()) return;
    struct Row {
        const char* queue;
        QStringList defaults;  // set by the administrator
        int dpi;
        QPageSize::PageSizeId paper;
    };
    const Row rows[] = {
        {"CupsPdf", {}, 300, QPageSize::A4},  // the PPD's own default: 300 dpi
        {"Fine", {QStringLiteral("Resolution=600dpi")}, 600, QPageSize::A4},
        {"Draft", {QStringLiteral("printer-resolution-default=150dpi")}, 150, QPageSize::A4},
        {"Letter", {QStringLiteral("PageSize=Letter")}, 300, QPageSize::Letter},
    };
    for (const Row& r : rows) {
        const QString queue = QString::fromLatin1(r.queue);
        SCOPED_TRACE(r.queue);
        ASSERT_TRUE(cups->AddCupsPdfQueue(queue, kCupsPdfPpd, r.defaults));
        Use(queue);
        EXPECT_EQ(Printer::TYPrinter().ResolutionX(), r.dpi);
        EXPECT_EQ(Printer::TYPrinter().ResolutionY(), r.dpi);
        EXPECT_EQ(Caps(gdi::LOGPIXELSX), r.dpi);
        const QSizeF points = QPageSize(r.paper).size(QPageSize::Point);
        EXPECT_EQ(Caps(gdi::PHYSICALWIDTH), std::lrint(points.width() / 72.0 * r.dpi));
        EXPECT_EQ(Caps(gdi::PHYSICALHEIGHT), std::lrint(points.height() / 72.0 * r.dpi));
        const clsPrinterInfo& info = Printer::PrinterInfo();
        EXPECT_DOUBLE_EQ(info.PixPerInchX(true), r.dpi);
        EXPECT_DOUBLE_EQ(info.PixPerTwipY(false), r.dpi / 1440.0);
        EXPECT_NEAR(info.PaperWidth(true), points.width() * 20, 1440.0 / r.dpi);

        // A job drawn in landscape and the printer's defaults restored keep to the queue's
        // resolution.
        ASSERT_TRUE(Printer::TYPrinter().AStartDoc(false, QStringLiteral("Landscape")));
        EXPECT_EQ(Caps(gdi::LOGPIXELSY), r.dpi);
        EXPECT_EQ(Caps(gdi::PHYSICALHEIGHT), std::lrint(points.width() / 72.0 * r.dpi));
        Printer::TYPrinter().AEndDoc();
        Printer::TYPrinter().DefaultSettings();
        EXPECT_EQ(Printer::TYPrinter().ResolutionX(), r.dpi);
    }
}

// A copy of the cups-pdf PPD whose Resolution default is `resolution` ("XxYdpi"), offered as a
// choice too.
QByteArray CupsPdfPpdWithDefault(const QByteArray& resolution) {
    int x = 0, y = 0;
    if (std::sscanf(resolution.constData(), "%dx%ddpi", &x, &y) != 2) return {};
    QFile f(kCupsPdfPpd);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray ppd = f.readAll();
    const QByteArray stockDefault = "*DefaultResolution: 300dpi\n";
    const QByteArray firstChoice = "*Resolution 150dpi/";
    if (!ppd.contains(stockDefault) || !ppd.contains(firstChoice)) return {};
    ppd.replace(stockDefault, "*DefaultResolution: " + resolution + "\n");
    ppd.replace(firstChoice, "*Resolution " + resolution + "/" + resolution + ": \"<</HWResolution[" +
                                 QByteArray::number(x) + ' ' + QByteArray::number(y) +
                                 "]>>setpagedevice\"\n" + firstChoice);
    return ppd;
}

// Readies the queues through the printer library in a fresh process, whose print system library
// reads the user's printer defaults from `home`: the resolution across and down of each queue.
std::map<QString, std::pair<int, int>> ReadiedResolutions(const QStringList& queues, const QString& home,
                                                          const QString& systemFolder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    // The machine's own lpoptions file stays out of it.
    env.insert(QStringLiteral("CUPS_SERVERROOT"), systemFolder);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TY_READY_PRINTER), queues);
    std::map<QString, std::pair<int, int>> readied;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        ADD_FAILURE() << "the printer readying helper did not end";
        return readied;
    }
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(' ');
        if (parts.size() == 3) readied[parts[0]] = {parts[1].toInt(), parts[2].toInt()};
    }
    return readied;
}

// A resolution stated for two directions draws at the finer of the two, as the queue's own
// default (its PPD's) and as the user's default for the queue (the lpoptions file), in dots per
// inch or per centimetre; a user's default that is no resolution, or none the program can draw
// at, gives way to the queue's own.
TEST_F(QueueDefaultsTest, AQueueIsDrawnAtTheFinerOfTwoResolutionsStated) {
    if (!StartCupsPdf()) return;
    struct Row {
        const char* queue;
        const char* ppdDefault;   // null: the stock PPD, set to 150 dpi by the administrator
        const char* userDefault;  // the lpoptions file's option for the queue; null: none
        int dpi;
    };
    const Row rows[] = {
        {"Wide", "1200x600dpi", nullptr, 1200},
        {"Tall", "600x1200dpi", nullptr, 1200},
        {"Stock", nullptr, nullptr, 150},
        {"UserFine", nullptr, "Resolution=600dpi", 600},
        {"UserWide", nullptr, "Resolution=1200x600dpi", 1200},
        {"UserTall", nullptr, "printer-resolution=600x1200dpi", 1200},
        {"UserCapitals", nullptr, "Resolution=1200X600DPI", 1200},
        {"UserPerCm", nullptr, "printer-resolution=236dpcm", 599},
        {"UserPerCmWide", nullptr, "printer-resolution=472x236dpcm", 1199},
        {"UserOverPpd", "1200x600dpi", "Resolution=300dpi", 300},
        {"UserNoUnit", nullptr, "Resolution=600", 150},
        {"UserNoNumber", nullptr, "Resolution=dpi", 150},
        {"UserHalf", nullptr, "Resolution=x600dpi", 150},
        {"UserZero", nullptr, "Resolution=600x0dpi", 150},
        {"UserNegative", nullptr, "Resolution=-600dpi", 150},
        {"UserTooFine", nullptr, "Resolution=20000dpi", 150},
        {"UserWord", nullptr, "Resolution=fine", 150},
    };
    QTemporaryDir files{testsupport::PictureFolderTemplate(QStringLiteral("ty-queue-files"))};
    ASSERT_TRUE(files.isValid());
    const QString home = files.filePath(QStringLiteral("home"));
    const QString systemFolder = files.filePath(QStringLiteral("etc"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/.cups")) && QDir().mkpath(systemFolder));
    QByteArray lpoptions;
    QStringList queues;
    for (const Row& r : rows) {
        const QString queue = QString::fromLatin1(r.queue);
        queues << queue;
        if (r.ppdDefault) {
            const QString ppd = files.filePath(queue + QStringLiteral(".ppd"));
            QFile f(ppd);
            const QByteArray text = CupsPdfPpdWithDefault(r.ppdDefault);
            ASSERT_FALSE(text.isEmpty()) << "the cups-pdf PPD has changed";
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
            f.close();
            ASSERT_TRUE(cups->AddCupsPdfQueue(queue, ppd)) << r.queue;
        } else {
            ASSERT_TRUE(cups->AddCupsPdfQueue(queue, kCupsPdfPpd, {QStringLiteral("Resolution=150dpi")}))
                << r.queue;
        }
        if (r.userDefault) lpoptions += "Dest " + QByteArray(r.queue) + ' ' + r.userDefault + '\n';
    }
    QFile options(home + QStringLiteral("/.cups/lpoptions"));
    ASSERT_TRUE(options.open(QIODevice::WriteOnly) && options.write(lpoptions) == lpoptions.size());
    options.close();

    const auto readied = ReadiedResolutions(queues, home, systemFolder);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.userDefault ? r.userDefault : r.ppdDefault ? r.ppdDefault : "the stock PPD");
        const auto found = readied.find(QString::fromLatin1(r.queue));
        ASSERT_NE(found, readied.end()) << r.queue << " was not readied";
        EXPECT_EQ(found->second.first, r.dpi) << r.queue;
        EXPECT_EQ(found->second.second, r.dpi) << r.queue;
    }
}

// Under CI the cases above fail for a user without root, whom the cups-pdf back end does not serve:
// a skip there would hide that CI ran none of them. They run here in a program of their own with CI
// set, as the user nobody (as this user, when it is not the superuser), with a temporary folder
// that user may write.
TEST(QueueDefaultsUnderCiTest, AUserWithoutRootFailsTheCupsPdfCases) {
    const testsupport::TemporaryFolder temporary{
        testsupport::SharedPictureFolderTemplate(QStringLiteral("ty-queue-ci"))};
    ASSERT_TRUE(temporary.isValid()) << temporary.Problem();
    const QByteArray folder = QFile::encodeName(temporary.path());
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
    }
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    const testsupport::UnprivilegedRun run = testsupport::RunUnprivileged(
        [&] {
            int out[2];
            if (::pipe(out) != 0) return QByteArray("no pipe");
            const testsupport::Deadline deadline = testsupport::ChildDeadline();
            const pid_t child = ::fork();
            if (child == 0) {
                ::dup2(out[1], 1);
                ::dup2(out[1], 2);
                ::close(out[0]);
                ::setenv("CI", "true", 1);
                ::setenv("TMPDIR", folder.constData(), 1);
                ::setenv("XDG_RUNTIME_DIR", folder.constData(), 1);
                ::unsetenv("TY_TEST_MAIN_FOLDER");
                ::execl(self.constData(), self.constData(), "--gtest_filter=QueueDefaultsTest.*",
                        static_cast<char*>(nullptr));
                ::_exit(127);
            }
            ::close(out[1]);
            QByteArray said;
            if (child < 0 || !testsupport::ReadToEndBy(out[0], said, deadline)) said = "no answer";
            ::close(out[0]);
            const std::optional<int> status =
                child < 0 ? std::nullopt : testsupport::WaitForChild(child, "the cases under CI", deadline);
            const bool failed = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 1;
            return QByteArray(failed ? "failed\n" : "did not fail\n") + said;
        },
        "the cups-pdf cases under CI");
    if (!run.CannotRun.isEmpty()) {
        testsupport::CannotRun(run.CannotRun.toStdString(), __FILE__, __LINE__);
        return;
    }
    ASSERT_TRUE(run.Said);
    const QString said = QString::fromUtf8(*run.Said);
    EXPECT_TRUE(said.startsWith(QStringLiteral("failed\n"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("the cups-pdf back end runs only as root")))
        << said.toStdString();
    for (const char* name : {"AQueueIsDrawnAtTheResolutionAndOnThePaperItStates",
                             "AQueueIsDrawnAtTheFinerOfTwoResolutionsStated"})
        EXPECT_TRUE(said.contains(QStringLiteral("[  FAILED  ] QueueDefaultsTest.") + QLatin1String(name)))
            << name << "\n"
            << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("[  SKIPPED ]"))) << said.toStdString();
}

}  // namespace
