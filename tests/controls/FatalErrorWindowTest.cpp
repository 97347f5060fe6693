// The fatal-error window: its text with the error's reason, colours and places, that it stays
// open until Exit (or Return or Escape, which take Exit) is pressed, and the end of the program
// after it, with the status of an end after an error.

#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <ostream>

#include "ControlsFixture.h"
#include "NoRoom.h"
#include "ToolsNeeded.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/WindowBase.h"
#include "src/controls/frmFatalErrorMsg.h"
#include "src/controls/modUtilitiesPictures.h"
#include "support/FindControl.h"
#include "tests/support/ShutDownDoubles.h"

using testsupport::Control;

namespace {

class FatalErrorWindowTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        controls::RegisterWindowBase();
    }
};

TEST_F(FatalErrorWindowTest, ShowsItsTextColoursAndPlacesAndEndsOnlyAfterExit) {
    bool rotated = false;
    const doubles::ScopedStep backup(modMain::BackupDatabaseStep(), [&] { rotated = true; });
    bool inspected = false;
    bool stillOpenAfterWait = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = dynamic_cast<controls::frmFatalErrorMsg*>(QApplication::activeModalWidget());
        if (!w || inspected) return;
        inspected = true;
        poll.stop();
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Fatal Error"));
        EXPECT_EQ(w->size(), QSize(300, 240));
        EXPECT_EQ(w->palette().color(QPalette::Window), QColor(64, 64, 64));
        EXPECT_EQ(Control<QLabel>(w, "lblPrompt").geometry(), QRect(12, 12, 276, 194));
        EXPECT_EQ(Control<QLabel>(w, "lblPrompt").palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_DOUBLE_EQ(Control<QLabel>(w, "lblPrompt").font().pointSizeF(), 9.0);
        EXPECT_EQ(
            Control<QLabel>(w, "lblPrompt").text(),
            QStringLiteral("Sorry about this, but a programming error has been detected which requires that "
                           "Tessaly's Ravar Ovido be shut down.\n\nError -1: Record with ID = 42 not found."
                           "\n\nIf you can, please attach the file "
                           "'TYError.Log', which can be found the same folder as the program. \n\nWe thank "
                           "you for your help, and apologize for the inconvenience."));
        EXPECT_EQ(Control<ui::ClickLabel>(w, "lblOKClick").geometry(), QRect(106, 206, 88, 25));
        EXPECT_EQ(Control<QLabel>(w, "lblOKText").text(), QStringLiteral("Exit"));
        // The persistent image: the background picture, with the Ready face at the button's place.
        const QImage& image = w->Picture()->Image();
        EXPECT_TRUE(fixture::Near(image.pixel(50, 50), fixture::kDialogColor));
        EXPECT_TRUE(fixture::Near(image.pixel(106, 206), fixture::kReadyColor, 0));
        EXPECT_TRUE(fixture::Near(image.pixel(193, 230), fixture::kReadyColor, 0));
        EXPECT_TRUE(fixture::Near(image.pixel(194, 230), fixture::kDialogColor));
        // The shown window has the same pixels.
        const QImage shown = w->grab().toImage();
        EXPECT_TRUE(fixture::Near(shown.pixel(150, 215), fixture::kReadyColor, 0));

        // Other keys and closing do nothing: only its way out ends it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        QWindow* handle = w->windowHandle();
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_A, Qt::Key_Tab, Qt::Key_F4})
            QTest::keyClick(handle, key);
        w->close();
        QTest::qWait(50);
        stillOpenAfterWait = w->isVisible() && !Globals::FatalError;
        // Press Exit through the window, as a user's mouse would.
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(150, 215));
        // The window's own 10 ms tick performs the press: wait for it, however busy the machine.
        EXPECT_TRUE(QTest::qWaitFor([w] { return !w->TimerPbu().Enabled(); }, 10000));
        EXPECT_TRUE(fixture::Near(w->Picture()->Image().pixel(150, 215), fixture::kDepressedColor, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(150, 215));
    });
    poll.start(10);

    // The program ends telling by its status that an error ended it.
    EXPECT_EQ(EndCode([] {
                  modError::ReportError(-1, QStringLiteral("Record with ID = 42 not found."),
                                        QStringLiteral("clsAlbum"));
              }),
              1);
    EXPECT_TRUE(inspected);
    EXPECT_TRUE(stillOpenAfterWait);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_TRUE(Globals::ShutDown);
    EXPECT_FALSE(rotated);
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Err.Description = Record with ID = 42 not found.")));
    EXPECT_TRUE(messages.Shown().empty());  // the window, not the plain message
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Return (and the keypad's Enter) and Escape, sent through the window as a keyboard does, take its
// one way out: the window closes by its Exit, and the program ends with the status of an end after
// an error.
struct WayOutKey {
    const char* Name;
    Qt::Key Key;
};

void PrintTo(const WayOutKey& c, std::ostream* os) { *os << c.Name; }

class FatalErrorWindowKeys : public FatalErrorWindowTest, public ::testing::WithParamInterface<WayOutKey> {};

TEST_P(FatalErrorWindowKeys, CloseTheWindowByItsExit) {
    bool rotated = false;
    const doubles::ScopedStep backup(modMain::BackupDatabaseStep(), [&] { rotated = true; });
    bool sent = false;
    bool closedByTheKey = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* w = dynamic_cast<controls::frmFatalErrorMsg*>(QApplication::activeModalWidget());
        if (!w || sent || !w->windowHandle() || !w->windowHandle()->isExposed()) return;
        sent = true;
        poll.stop();
        QTest::keyClick(w->windowHandle(), GetParam().Key);
        closedByTheKey = !w->isVisible();
        // A key that did not close it: Exit ends the case instead of a wait without end.
        if (!closedByTheKey) w->pbutOK_Click();
    });
    poll.start(10);
    const std::optional<int> code =
        EndCode([] { modError::ReportError(-1, QStringLiteral("Broken."), QStringLiteral("clsPage")); });
    EXPECT_TRUE(sent);
    EXPECT_TRUE(closedByTheKey);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_FALSE(rotated);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FatalErrorWindow, FatalErrorWindowKeys,
                         ::testing::Values(WayOutKey{"Return", Qt::Key_Return},
                                           WayOutKey{"Enter", Qt::Key_Enter},
                                           WayOutKey{"Escape", Qt::Key_Escape}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A window whose pictures cannot be had (their disk went away, or a picture is missing) is not
// shown: the report is shown in the fatal-error message instead, with its reason, once; the
// program ends after it with 1, without rotating the backups.
TEST_F(FatalErrorWindowTest, WithoutItsPicturesTheReportIsShownInTheFatalErrorMessage) {
    for (const char* picture : {"Dialog300x240.jpg", "FXSetMattingWidthReady.png"}) {
        SCOPED_TRACE(picture);
        TearDown();
        SetUp();
        messages.Clear();
        bool rotated = false;
        const doubles::ScopedStep backup(modMain::BackupDatabaseStep(), [&] { rotated = true; });
        QFile::remove(ui::ProgramFolder() + QStringLiteral("/ProgramGraphics/") + QLatin1String(picture));
        EXPECT_EQ(
            EndCode([] { modError::ReportError(-1, QStringLiteral("Broken."), QStringLiteral("clsPage")); }),
            1);
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Fatal Error"));
        EXPECT_EQ(messages.Shown()[0].Text, modError::FatalErrorPrompt(QStringLiteral("Error -1: Broken.")));
        const QString log = ReadLog();
        EXPECT_EQ(log.count(QStringLiteral("Err.Number = ")), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("Err.Description = Broken.")));  // logged first
        EXPECT_TRUE(Globals::FatalError);
        EXPECT_FALSE(rotated);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// The disk of the program pictures goes away (its driver ends, as a pulled stick's does): a
// picture read then is not missing (no box asking for a new installation): the disk's error is
// reported, and the fatal-error window, whose own pictures are on that disk, gives way to the
// fatal-error message, shown once.
TEST_F(FatalErrorWindowTest, APictureOnADiskThatWentAwayIsReportedAsTheDisksError) {
    const QString folder = ui::ProgramFolder() + QStringLiteral("/ProgramGraphics");
    testsupport::FatDisk disk(folder, qint64(8) << 20);
    if (!disk.Problem().isEmpty()) {
        testsupport::CannotRun(disk.Problem().toStdString(), __FILE__, __LINE__);
        return;
    }
    fixture::WriteProgramPictures(ui::ProgramFolder());
    ASSERT_EQ(::kill(disk.FileSystemProcess(), SIGKILL), 0);
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    const QDeadlineTimer deadline(30000);
    while (!(::stat(path.constData(), &st) != 0 && errno == ENOTCONN) && !deadline.hasExpired())
        QThread::msleep(20);
    const QString picture = folder + QStringLiteral("/Dialog300x240.jpg");
    EXPECT_EQ(EndCode([] { modUtilities::LoadProgramPicture(QStringLiteral("Dialog300x240.jpg")); }), 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Fatal Error"));
    EXPECT_EQ(messages.Shown()[0].Text,
              modError::FatalErrorPrompt(QStringLiteral("Error 3043: Disk or network error.")));
    const QString log = ReadLog();
    EXPECT_EQ(log.count(QStringLiteral("Err.Number = ")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Err.Source = ") + picture + QStringLiteral("\r\n")))
        << log.toStdString();
}

// The reason is laid out in at most two lines of the label's width, cut with an ellipsis when
// longer, so the whole text stays above the Exit button however long the reason.
struct ReasonCase {
    const char* Name;
    QString Reason;
    int Lines;
    bool Cut;
};

void PrintTo(const ReasonCase& c, std::ostream* os) { *os << c.Name; }

class FatalReasonTest : public FatalErrorWindowTest, public ::testing::WithParamInterface<ReasonCase> {};

TEST_P(FatalReasonTest, FitsTwoLinesAboveTheExitButton) {
    const ReasonCase& c = GetParam();
    controls::frmFatalErrorMsg window(nullptr, c.Reason);
    const QString text = Control<QLabel>(window, "lblPrompt").text();
    const QString head = QStringLiteral("be shut down.\n\n");
    const qsizetype from = text.indexOf(head) + head.size();
    const qsizetype to = text.indexOf(QStringLiteral("\n\nIf you can"));
    ASSERT_GT(to, from) << text.toStdString();
    const QStringList lines = text.mid(from, to - from).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), c.Lines) << text.toStdString();
    const QFontMetrics metrics(Control<QLabel>(window, "lblPrompt").font());
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), 276) << line.toStdString();
    EXPECT_TRUE(lines.first().startsWith(c.Reason.left(12))) << lines.first().toStdString();
    EXPECT_EQ(lines.last().endsWith(QChar(0x2026)), c.Cut) << lines.last().toStdString();
    if (!c.Cut) {
        EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(), c.Reason.simplified());
    }
    // The label shows it all above the button at 206.
    EXPECT_LE(Control<QLabel>(window, "lblPrompt").heightForWidth(276), 194);
}

INSTANTIATE_TEST_SUITE_P(
    FatalErrorWindow, FatalReasonTest,
    ::testing::Values(ReasonCase{"Short", QStringLiteral("Error 3024: Could not find file."), 1, false},
                      ReasonCase{
                          "LongWords",
                          QStringLiteral("Error 3343: ") +
                              QStringLiteral("The file is not a database or it is encrypted, ").repeated(6),
                          2, true},
                      ReasonCase{"LongPathWithoutBlanks",
                                 QStringLiteral("Error 3024: Could not find file '/home/") +
                                     QStringLiteral("a-very-long-folder-name/").repeated(12) +
                                     QStringLiteral("album.mdb'."),
                                 2, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
