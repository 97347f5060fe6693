// Program pictures, the missing-picture end, the live image-object count at exit, the debug log
// and the colour editor.

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "ControlsFixture.h"
#include "platform/common/ProgramError.h"
#include "platform/ui/CommonDialog.h"
#include "src/controls/ProgramPicturesAhead.h"
#include "src/controls/WindowBase.h"
#include "src/controls/clsColorEdit.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Export.h"
#include "src/imaging/ImgX_Import.h"
#include "src/imaging/modUtilitiesImgX.h"
#include "tests/support/ShutDownDoubles.h"

namespace {

using PicturesTest = ControlsTest;

// The in-process test and the child-process test both compare against this text. The first
// compares it whole, so a changed space or full stop in the program's message has to be changed
// here too. The path goes in unaltered between the single quotes, which is why callers must pass
// the full path and not just the file name.
QString MissingText(const QString& path) {
    return QStringLiteral("The graphic file '") + path +
           QStringLiteral(
               "' is required for this program to run, but it is not present. "
               "Re-install the program to restore it.");
}

TEST_F(PicturesTest, LoadsProgramPicturesAndImages) {
    const gdi::Picture picture =
        modUtilities::LoadProgramPicture(QStringLiteral("FXSetMattingWidthReady.png"));
    // Asserted rather than expected, because the following checks go through BitmapHandle().
    ASSERT_EQ(picture.Type(), gdi::Picture::Bitmap);
    EXPECT_EQ(picture.PixelSize().cx, 88);
    EXPECT_EQ(picture.PixelSize().cy, 25);
    // The tolerance is 0 because PNG is lossless: the pixel must come back exactly as it was
    // written.
    EXPECT_TRUE(fixture::Near(picture.BitmapHandle()->image.pixel(5, 5), fixture::kReadyColor, 0));
    ImgX image;
    modUtilities::LoadProgramImgX(QStringLiteral("Dialog300x240.jpg"), image);
    EXPECT_EQ(image.Width(), 300);
    EXPECT_EQ(image.Height(), 240);
    // Both start at 0, so 300 and 240 below can only have come from the call.
    int32_t w = 0, h = 0;
    modUtilities::TestWMFDimensions(modUtilities::ProgramPicturePath(QStringLiteral("Dialog300x240.jpg")), w,
                                    h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 240);
    EXPECT_TRUE(messages.Shown().empty());
    // Zero items shows that the three loads took every entry they made off the call stack again.
    EXPECT_EQ(modCallStack::CallStackText(), QStringLiteral("Call Stack (0 Items):\r\n"));
}

// The start-up's read-ahead: every picture of the program's own folder read ahead is the picture
// a load reads from its file.
TEST_F(PicturesTest, EveryProgramPictureReadAheadIsThePictureALoadReads) {
    const QString folder = QStringLiteral(TY_GRAPHICS_FOLDER);
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
    // Guards against an empty pass: with a wrong folder the list would be empty and the loop below
    // would check nothing.
    ASSERT_GT(files.size(), 300);
    modUtilities::pictures_ahead::Start(folder);
    // Waiting for the reading to finish keeps the Take calls below from depending on how far it
    // has got.
    modUtilities::pictures_ahead::WaitUntilRead();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const QString path = folder + QLatin1Char('/') + file;
        ImgX image;
        // The expected picture is decoded straight from the file through ImgX. LoadProgramPicture
        // would be no independent measure here, since it takes its picture from the read-ahead
        // while that runs.
        image.Import().FromFile(path);
        const QImage expected = image.Export().ToPicture().BitmapHandle()->image;
        QImage ahead;
        ASSERT_TRUE(modUtilities::pictures_ahead::Take(path, ahead));
        EXPECT_EQ(ahead, expected);
    }
    modUtilities::pictures_ahead::Stop();
}

// While the read-ahead runs, a load takes its picture from it, each load a bitmap of its own;
// once it has stopped, the file is read again. A file it does not hold is read as ever.
TEST_F(PicturesTest, LoadsTakeTheirPicturesFromTheReadAheadWhileItRuns) {
    const QString file = QStringLiteral("FXSetMattingWidthReady.png");
    const QString path = modUtilities::ProgramPicturePath(file);
    // The folder comes from the same function as the path looked up below, so the two are spelled
    // alike.
    modUtilities::pictures_ahead::Start(modUtilities::ProgramPicturePath(QString()));
    modUtilities::pictures_ahead::WaitUntilRead();
    QImage ahead;
    // Taking a picture does not use it up: the two loads further down still get it from the
    // read-ahead.
    ASSERT_TRUE(modUtilities::pictures_ahead::Take(path, ahead));
    EXPECT_FALSE(modUtilities::pictures_ahead::Take(path + QStringLiteral(".none"), ahead));

    // The file is now another picture: the read-ahead still holds the one it read.
    QImage blue(88, 25, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Overwriting the file makes the source of a picture visible: the ready colour can now only
    // come from the read-ahead, and blue only from the disk.
    ASSERT_TRUE(blue.save(path, "PNG"));
    const gdi::Picture first = modUtilities::LoadProgramPicture(file);
    const gdi::Picture second = modUtilities::LoadProgramPicture(file);
    ASSERT_EQ(first.Type(), gdi::Picture::Bitmap);
    EXPECT_TRUE(fixture::Near(first.BitmapHandle()->image.pixel(5, 5), fixture::kReadyColor, 0));
    // Two handles for one file: a caller may draw on its picture without changing what another
    // load returned.
    EXPECT_NE(first.BitmapHandle(), second.BitmapHandle());
    // Drawing on one leaves the other alone.
    first.BitmapHandle()->image.fill(Qt::black);
    // The second picture was loaded before the first was painted black, so shared pixels would
    // show up as black here.
    EXPECT_TRUE(fixture::Near(second.BitmapHandle()->image.pixel(5, 5), fixture::kReadyColor, 0));

    modUtilities::pictures_ahead::Stop();
    EXPECT_FALSE(modUtilities::pictures_ahead::Take(path, ahead));
    const gdi::Picture afterwards = modUtilities::LoadProgramPicture(file);
    // The exact comparison works because PNG keeps the colour and both values carry full alpha.
    EXPECT_EQ(afterwards.BitmapHandle()->image.pixel(5, 5), QColor(Qt::blue).rgb());
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PicturesTest, MissingPictureGivesTheMessageWithTheFullPathThenTheOrderlyEnd) {
    bool rotated = false;
    // The backup step is replaced by one that merely sets a flag, so the test can see that the
    // shut-down got that far.
    const doubles::ScopedStep backup(modMain::BackupDatabaseStep(), [&] { rotated = true; });
    const QString path = ui::ProgramFolder() + QStringLiteral("/ProgramGraphics/TitleBar.png");
    // Three ways to reach the same missing file. Two are given the bare name and the third the
    // full path, yet all must report the full path.
    const std::function<void()> loaders[] = {
        [] { modUtilities::LoadProgramPicture(QStringLiteral("TitleBar.png")); },
        [] {
            ImgX image;
            modUtilities::LoadProgramImgX(QStringLiteral("TitleBar.png"), image);
        },
        [&] {
            int32_t w = 0, h = 0;
            modUtilities::TestWMFDimensions(path, w, h);
        },
    };
    for (const auto& load : loaders) {
        // The previous loader left ShutDown set and a message recorded. Without these resets the
        // checks below could pass on what an earlier round left behind.
        Globals::Reset();
        messages.Clear();
        rotated = false;
        EXPECT_TRUE(Ends(load));
        ASSERT_EQ(messages.Shown().size(), 1u);
        EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Error Message"));
        EXPECT_EQ(messages.Shown()[0].Text, MissingText(path));
        EXPECT_EQ(messages.Shown()[0].Style, ui::vbOKOnly | ui::vbSystemModal);
        EXPECT_TRUE(Globals::ShutDown);
        // A missing picture counts as an orderly end and not as a fatal error, which is also why
        // no error log may exist below.
        EXPECT_FALSE(Globals::FatalError);
        EXPECT_TRUE(rotated);  // an orderly end rotates the backups
        EXPECT_FALSE(QFileInfo::exists(LogPath()));
        // The load was broken off by the program end, so any call stack entries it left must not
        // reach the next round.
        modCallStack::ResetCallStack();
    }
}

TEST_F(PicturesTest, LiveImageObjectsAreNotedInTheErrorLogAtExit) {
    controls::RegisterWindowBase();
    // Must come before the first ImgX is made: InitUtilities sets the object count to 0, and an
    // object created earlier would drop out of it.
    modUtilities::InitUtilities();
    // This object lives across the first program end, while the next one is gone at its closing
    // brace. One made and kept plus one made and released leaves the count of 1 that the log line
    // must show.
    auto leaked = std::make_unique<ImgX>();
    { ImgX released; }
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    // The line is compared at the end of the log, so text before it does not matter. The wording
    // stays "There are" for a single object too.
    EXPECT_TRUE(ReadLog().endsWith(QStringLiteral("\r\nThere are 1 ImgX objects loaded.\r\n")))
        << ReadLog().toStdString();

    // With every image object released, nothing is written.
    leaked.reset();
    Globals::Reset();
    // The log of the first end has to go, or the check for its absence would find the old file.
    QFile::remove(LogPath());
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    EXPECT_FALSE(QFileInfo::exists(LogPath()));
}

TEST_F(PicturesTest, DebugLogOnlyWhileTheSwitchIsOn) {
    const QString path = ui::ProgramFolder() + QStringLiteral("/TYDebug.Log");
    // A file left from an earlier run would spoil the check that nothing is written while the
    // switch is off.
    QFile::remove(path);
    modUtilities::InitUtilities();
    modUtilities::DebugLog(QStringLiteral("Database"));
    EXPECT_FALSE(QFileInfo::exists(path));
    {
        // The switch is on for as long as this object lives, so the inner braces decide which
        // DebugLog call reaches the file.
        const modUtilities::DebugSwitchOn debugging;
        modUtilities::DebugLog(QStringLiteral("Database"));
    }
    modUtilities::DebugLog(QStringLiteral("Not after"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Just the beginning and the end are compared; what stands between them is left open. The file
    // is opened without text translation, so the line ends are checked as real CR LF pairs.
    EXPECT_TRUE(text.startsWith(QStringLiteral("\r\n\r\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nDatabase\r\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Not after")));
    // Closed before removal, since Windows does not delete a file that is still open.
    f.close();
    QFile::remove(path);
}

TEST_F(PicturesTest, InitUtilitiesResetsTheSharedState) {
    // Each value is first moved away from its initial state, so the checks after InitUtilities
    // prove a reset and not just an untouched default.
    modUtilities::CursorClipping = true;
    // Still alive when InitUtilities runs: the reset turns the switch off even under a living
    // DebugSwitchOn.
    const modUtilities::DebugSwitchOn debugging;
    modUtilities::SetImgXCount(5);
    modUtilities::ColorEditor().LetRed(9);
    modUtilities::InitUtilities();
    EXPECT_FALSE(modUtilities::CursorClipping);
    EXPECT_FALSE(modUtilities::DebugSwitch());
    EXPECT_EQ(modUtilities::ImgXCount(), 0);
    EXPECT_EQ(modUtilities::ColorEditor().Red(), 0);
    modUtilities::CursorClipping = true;
    modUtilities::ReleaseCursorClip();
    EXPECT_FALSE(modUtilities::CursorClipping);
}

TEST_F(PicturesTest, ColourEditorCancelledKeepsTheColourAndChosenGivesTheComponents) {
    ui::ScriptedDialogs dialogs;
    clsColorEdit& edit = modUtilities::ColorEditor();
    edit.LetRed(255);
    edit.LetGreen(0);
    edit.LetBlue(0);
    // No answer has been queued, and the scripted dialog then behaves as cancelled: Edit returns
    // false and the three components stay as they were.
    EXPECT_FALSE(edit.Edit());
    EXPECT_EQ(edit.Red(), 255);
    EXPECT_EQ(edit.Green(), 0);
    EXPECT_EQ(edit.Blue(), 0);
    ASSERT_EQ(dialogs.ColorRequests().size(), 1u);
    // The dialog was opened on the editor's current colour, put together from the three
    // components.
    EXPECT_EQ(dialogs.ColorRequests()[0].Initial, gdi::RGB(255, 0, 0));
    EXPECT_EQ(dialogs.ColorRequests()[0].Flags, 1);

    // Three different values, so components stored in the wrong order would be noticed.
    dialogs.QueueColor(gdi::RGB(12, 34, 56));
    EXPECT_TRUE(edit.Edit());
    EXPECT_EQ(edit.Red(), 12);
    EXPECT_EQ(edit.Green(), 34);
    EXPECT_EQ(edit.Blue(), 56);
    EXPECT_EQ(modCallStack::CallStackText(), QStringLiteral("Call Stack (0 Items):\r\n"));
}

// The real program end, in a child program against a temporary program folder holding every
// picture but one.
TEST(PictureHelperProcess, MissingPictureShowsItsFullPathAndEndsInOrder) {
    QTemporaryDir folder;
    fixture::WriteProgramPictures(folder.path());
    const QString missing = folder.path() + QStringLiteral("/ProgramGraphics/Dialog300x240.jpg");
    // The assertion also proves that the picture had been there, so it is the one file the child
    // lacks.
    ASSERT_TRUE(QFile::remove(missing));
    {
        // The braces close the file, and so flush it, before the child process starts.
        QFile db(folder.filePath(QStringLiteral("TYPhotoAlbum.mdb")));
        ASSERT_TRUE(db.open(QIODevice::WriteOnly));
        db.write("album data");
    }
    QProcess p;
    // The child inherits the whole environment and gets two additions: the folder it must use, and
    // Qt's offscreen platform so that it needs no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TYPHOTOALBUM_FOLDER"), folder.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TY_PICTURE_HELPER), {QStringLiteral("missing")});
    // Also false when the helper could not be started, so the output is read only after a real
    // run.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    // A program that cannot run without its files ends with 1, after its orderly shut-down.
    EXPECT_EQ(p.exitCode(), 1) << out.toStdString();
    // The helper prints a message box as its title and text on separate lines, so both are checked
    // in one piece.
    EXPECT_TRUE(out.contains(QStringLiteral("box: Tessaly Error Message\n") + MissingText(missing) +
                             QLatin1Char('\n')))
        << out.toStdString();
    // The first picture loaded; nothing after the missing one ran.
    EXPECT_TRUE(out.contains(QStringLiteral("loaded FXSetMattingWidthReady.png")));
    // Neither the load of the missing picture nor the event loop may have been completed: the
    // program ended inside the load.
    EXPECT_FALSE(out.contains(QStringLiteral("loaded Dialog300x240.jpg")));
    EXPECT_FALSE(out.contains(QStringLiteral("event loop left")));
    // The orderly shut-down ran: no error report, the backup step reached.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("TYError.Log"))));
    EXPECT_TRUE(out.contains(QStringLiteral("backup rotation\n"))) << out.toStdString();
}

}  // namespace
