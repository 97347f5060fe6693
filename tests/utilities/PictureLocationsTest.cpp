// The Picture Locations tool on a main database whose pictures lie in a temporary tree of small
// picture files: the folder list with its counts, the pattern levels, the re-pointing read back
// from the database file, and the refusals.

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "FileDialogProbe.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/ProgramFolder.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/frmPictureLocations.h"
#include "tests/support/ShortFolder.h"
#include "tests/utilities/ShellFixture.h"
#include "tests/utilities/ToolWindowFixture.h"

using namespace modTYUtilities;

// Edge cases that the window tests below don't reach are pinned here. A file directly under the
// root has "/" as its parent, while the root itself, a bare name and an empty path have none.
TEST(PictureLocationsRules, PathPartsAndCounts) {
    const struct {
        const char* Path;
        const char* Parent;
    } parents[] = {{"/new/pics/a.jpg", "/new/pics"}, {"/a.jpg", "/"}, {"/", ""}, {"a.jpg", ""}, {"", ""}};
    for (const auto& c : parents)
        EXPECT_EQ(ParentFolder(QString::fromLatin1(c.Path)), QString::fromLatin1(c.Parent)) << c.Path;

    // Level 0 reads as Root instead of an empty label, and a negative level gives one step, the
    // same text as level 1, so the label never comes out blank for these inputs.
    EXPECT_EQ(DepthIndent(0), QStringLiteral("Root"));
    EXPECT_EQ(DepthIndent(3), QStringLiteral("/ / / "));
    EXPECT_EQ(DepthIndent(-2), QStringLiteral("/ "));

    // The wording turns on whether both counts agree. Equal counts give the "good files" form,
    // with the singular for exactly 1, and a shortfall gives "found of total", even when nothing
    // was found.
    EXPECT_EQ(frmPictureLocations::FoldCountText(3, 3), QStringLiteral("\t(3 good files found)"));
    EXPECT_EQ(frmPictureLocations::FoldCountText(1, 1), QStringLiteral("\t(1 good file found)"));
    EXPECT_EQ(frmPictureLocations::FoldCountText(2, 5), QStringLiteral("\t(2 of 5 found)"));
    EXPECT_EQ(frmPictureLocations::FoldCountText(0, 2), QStringLiteral("\t(0 of 2 found)"));
    // Blanks around the path don't matter, but a closing slash counts: "/a/b/" has three.
    EXPECT_EQ(frmPictureLocations::SlashCount(QStringLiteral(" /a/b/ ")), 3);
}

// Each case gets a fresh database and picture tree, and drives the window by clicks on its named
// controls. Results are checked twice: in what the window shows, and in what StoredFolders reads
// back from the file. Because StoredFolders deletes the window, a reference obtained from Show
// must not be used after that call.
class PictureLocationsTest : public UtilShellTest {
protected:
    // The stored folders hold the program folder's full path, and a stored folder takes at most
    // 128 characters: the program folder of these cases is short however long TMPDIR is.
    QTemporaryDir shortFolder{testsupport::PictureFolderTemplate(QStringLiteral("ty-locations"))};
    // Taken while the fixture is constructed, thus before SetUp changes the variable; TearDown
    // puts this value back.
    QByteArray outerFolder = qgetenv("TYPHOTOALBUM_FOLDER");
    QString tree;
    // Maps each stored row to its ID, so that a row can still be recognised after its folder was
    // rewritten. SetUp fills it; rows a test inserts itself are not in it.
    std::map<QString, int32_t> ids;  // "folder|file" as stored
    int beeps = 0;
    int picks = 0;
    // The answer to the next file question. The window takes the folder part as the new pattern,
    // and the file need not exist.
    QString picked;
    // Owned by the fixture: StoredFolders and TearDown delete it. A test whose window deletes
    // itself must set this to null, or it would be deleted twice.
    frmPictureLocations* window = nullptr;

    void SetUp() override {
        ASSERT_TRUE(shortFolder.isValid()) << shortFolder.errorString().toStdString();
        // The variable and the reset come before the base SetUp, so that everything prepared there
        // already sees the short folder.
        qputenv("TYPHOTOALBUM_FOLDER", QFile::encodeName(shortFolder.path()));
        ui::ResetProgramFolder();
        UtilShellTest::SetUp();
        ui::SetBeepFunction([this] { ++beeps; });
        AnswerOpenDialogs([this](const ui::OpenRequest&) {
            ++picks;
            return picked;
        });
        tree = Folder() + QStringLiteral("/tree");
        CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
        {
            auto db = Open(UtilDatabases::MainDatabasePath());
            Filler f(*db);
            // Of the 11 rows, 8 have a picture on disk. The blank file name is left out of the
            // counts and the floppy row waits for its tick, which leaves 9 files at first. "/A"
            // beside "/AB" and "/a" shows up any match on a mere prefix or without regard to case.
            const struct {
                QString Folder, File;
                bool Present;
            } rows[] = {
                {tree + "/A", "a.png", true},  {tree + "/A", "b.png", true},
                {tree + "/A", "c.png", false}, {tree + "/A/Sub", "d.png", true},
                {tree + "/AB", "e.png", true}, {tree + "/a", "a.png", true},
                {tree + "/B", "a.png", true},  {" ", "p.png", true},
                {"rel", "r.png", true},        {"/media/floppy/pics", "f.png", false},
                {tree + "/A", " ", false},
            };
            for (const auto& r : rows) {
                ids[r.Folder + "|" + r.File] =
                    f.Add(QStringLiteral("tblSourceImage"), {{"Path", r.Folder}, {"FileName", r.File}});
                if (!r.Present) continue;
                // Mirrors how the tool reads a stored folder: a full path stands as it is, a blank
                // one means the program folder, and a relative one lies below it. So " " puts
                // p.png in Folder() and "rel" puts r.png in Folder()/rel.
                const QString folder = r.Folder.startsWith('/')       ? r.Folder
                                       : r.Folder.trimmed().isEmpty() ? Folder()
                                                                      : Folder() + "/" + r.Folder;
                QDir().mkpath(folder);
                QImage picture(2, 2, QImage::Format_RGB32);
                picture.fill(Qt::red);
                EXPECT_TRUE(picture.save(folder + "/" + r.File, "PNG"));
            }
        }
        // Opened only after the block above has ended and the connection that wrote the rows is
        // gone.
        UtilDatabases::MainDatabase() =
            UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
        LoadExplain();
    }
    void TearDown() override {
        // The window goes before the base TearDown, while the things it was built on still stand.
        // Deleting null is harmless when no window was shown or StoredFolders has already removed
        // it.
        delete window;
        ui::SetBeepFunction({});
        UtilShellTest::TearDown();
        qputenv("TYPHOTOALBUM_FOLDER", outerFolder);
        ui::ResetProgramFolder();
    }

    frmPictureLocations& Show() { return ShowToolWindow(window); }
    static QStringList Lines(frmPictureLocations& w) {
        const auto& list = Control<QListWidget>(w, "lstFoldedPaths");
        QStringList lines;
        for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
        return lines;
    }
    static void Click(frmPictureLocations& w, QWidget& control) { ClickIn(w, control); }
    // Clicks the line of exactly this folder, as a user would, and fails the test if there is
    // none.
    void ChooseLine(frmPictureLocations& w, const QString& folder) {
        auto& list = Control<QListWidget>(w, "lstFoldedPaths");
        for (int i = 0; i < list.count(); ++i) {
            QListWidgetItem* item = list.item(i);
            // The tab that ends the folder in each line is part of the match. Without it "/A"
            // would also fit "/A/Sub" and "/AB".
            if (!item->text().startsWith(folder + "\t")) continue;
            // The click goes to a point in the window, so the line must first be scrolled into
            // view; its position is then converted from the list's viewport to the window.
            list.scrollToItem(item);
            const QPoint at = list.visualItemRect(item).center();
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, list.viewport()->mapTo(&w, at));
            return;
        }
        ADD_FAILURE() << "no line for " << folder.toStdString();
    }
    static QString Note(frmPictureLocations& w) { return ShownNote(w); }
    // Every stored folder by "old folder|file", read from the file through a connection of its own.
    std::map<QString, QString> StoredFolders() {
        std::map<QString, QString> folders;
        // The window and the main database are let go before the file is read through another
        // connection, so that the result is what was really stored. The main database is opened
        // again at the end, which lets a test show a new window and go on.
        delete window;
        window = nullptr;
        Reset();
        {
            auto db = Open(UtilDatabases::MainDatabasePath());
            dao::Statement q(*db, "SELECT ID, Path FROM tblSourceImage");
            while (q.Next())
                for (const auto& [key, id] : ids)
                    if (id == q.Int(0)) folders[key] = q.Text(1);
        }
        UtilDatabases::MainDatabase() =
            UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
        return folders;
    }
    // The folders as SetUp stored them, taken from the part of each key before the bar:
    // "rel|r.png" gives "rel". Tests change single entries of this to state what they expect.
    std::map<QString, QString> Unchanged() {
        std::map<QString, QString> folders;
        for (const auto& [key, id] : ids) folders[key] = key.section('|', 0, 0);
        return folders;
    }
};

TEST_F(PictureLocationsTest, ScanListsEveryFolderWithItsCounts) {
    frmPictureLocations& w = Show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tessaly Picture Locations"));
    // Equal folders stand together; folders that differ in case are folders of their own.
    const QStringList expected = {
        Folder() + "\t(1 good file found)",   Folder() + "/rel\t(1 good file found)",
        tree + "/A\t(2 of 3 found)",          tree + "/a\t(1 good file found)",
        tree + "/A/Sub\t(1 good file found)", tree + "/AB\t(1 good file found)",
        tree + "/B\t(1 good file found)",
    };
    // The order matters here too: "/A" and "/a" are neighbours, and "/A/Sub" comes before "/AB"
    // because the slash sorts ahead of letters.
    EXPECT_EQ(Lines(w), expected);
    EXPECT_EQ(Note(w), QStringLiteral(" File Count: 9        Good File Count: 8"));
    EXPECT_FALSE(w.Busy());

    // The floppy disk's pictures come with "Include A: Drive".
    Click(w, Control<QCheckBox>(w, "chkADrive"));
    EXPECT_TRUE(Control<QCheckBox>(w, "chkADrive").isChecked());
    EXPECT_TRUE(Lines(w).contains(QStringLiteral("/media/floppy/pics\t(0 of 1 found)")));
    // One more file is counted but no more good ones, as the floppy picture does not exist.
    EXPECT_EQ(Note(w), QStringLiteral(" File Count: 10        Good File Count: 8"));
}

TEST_F(PictureLocationsTest, LevelsTrimTheOldPatternDownToTheTop) {
    frmPictureLocations& w = Show();
    EXPECT_EQ(Control<QLabel>(w, "lblSlashes").text(), QStringLiteral("Root"));
    EXPECT_TRUE(Control<QPushButton>(w, "cmdLess").isEnabled());
    EXPECT_FALSE(Control<QPushButton>(w, "cmdMore").isEnabled());
    // Find before any folder was chosen only beeps.
    Click(w, Control<QPushButton>(w, "cmdFind"));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(picks, 0);

    const QString chosen = tree + "/A/Sub";
    ChooseLine(w, chosen);
    const int32_t depth = frmPictureLocations::SlashCount(chosen);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), chosen);
    EXPECT_EQ(Control<QLabel>(w, "lblSlashes").text(), DepthIndent(depth));
    Click(w, Control<QPushButton>(w, "cmdLess"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), tree + "/A");
    Click(w, Control<QPushButton>(w, "cmdLess"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), tree);
    // Two clicks have already been made, so depth - 2 remain. For a chosen folder five levels
    // deep, the pattern stands at level 3 here and three more clicks bring it to "/".
    for (int32_t level = depth - 2; level > 0; --level) Click(w, Control<QPushButton>(w, "cmdLess"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), QStringLiteral("/"));
    EXPECT_EQ(Control<QLabel>(w, "lblSlashes").text(), QStringLiteral("Root"));
    EXPECT_FALSE(Control<QPushButton>(w, "cmdLess").isEnabled());
    Click(w, Control<QPushButton>(w, "cmdMore"));
    // More brings back a part that the box no longer showed, so it must come from the folder
    // chosen in the list, not from the trimmed text.
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), PathHead(chosen, 2));
    EXPECT_EQ(Control<QLabel>(w, "lblSlashes").text(), QStringLiteral("/ "));
}

TEST_F(PictureLocationsTest, ReplacementRepointsTheFolderAndItsSubfoldersKeepingTheirCase) {
    frmPictureLocations& w = Show();
    ChooseLine(w, tree + "/A/Sub");
    Click(w, Control<QPushButton>(w, "cmdLess"));
    ASSERT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), tree + "/A");
    picked = tree + "/MovedHere/Any.png";
    Click(w, Control<QPushButton>(w, "cmdFind"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtTo").toPlainText(), tree + "/MovedHere");
    Click(w, Control<QPushButton>(w, "cmdReplace"));
    // The summary gives way to the new scan's counts; the patterns are cleared.
    EXPECT_EQ(Note(w), QStringLiteral(" File Count: 9        Good File Count: 5"));
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(), QString());
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtTo").toPlainText(), QString());
    EXPECT_TRUE(Lines(w).contains(tree + "/MovedHere\t(0 of 3 found)"));
    EXPECT_TRUE(Lines(w).contains(tree + "/MovedHere/Sub\t(0 of 1 found)"));

    auto expected = Unchanged();
    // Only these four rows may change. "/AB" and "/a" keep their folders, and so does the row in
    // "/A" whose file name is blank.
    for (const char* file : {"a.png", "b.png", "c.png"}) expected[tree + "/A|" + file] = tree + "/MovedHere";
    expected[tree + "/A/Sub|d.png"] = tree + "/MovedHere/Sub";
    EXPECT_EQ(StoredFolders(), expected);
}

TEST_F(PictureLocationsTest, TheRealDialogListsEveryPictureUnderItsTypeInAnyCase) {
    // The Find button opens the real file dialog with the picture filter, as the album program's
    // picture questions do: each file type lists its own pictures, "All Pictures" all of them.
    ui::SetOpenDialogFunction({});
    InitGlobals();
    frmPictureLocations& w = Show();
    ChooseLine(w, tree + "/A/Sub");
    const QString folder = tree + QStringLiteral("/Mixed");
    file_dialog_probe::WriteMixedCaseFolder(folder);
    const std::vector<QStringList> expected = file_dialog_probe::ExpectedPictureListing();
    file_dialog_probe::Listing seen;
    // Must be arranged before the click, because the dialog is already answered when Click
    // returns.
    file_dialog_probe::OnNextFileDialog(folder, expected, QStringLiteral("c.Jpg"), seen);
    Click(w, Control<QPushButton>(w, "cmdFind"));
    ASSERT_TRUE(seen.seen);
    // The sizes are asserted, not just expected, since the loop below indexes both lists by the
    // same number.
    ASSERT_EQ(seen.names.size(), expected.size()) << seen.filters.join(QStringLiteral(";;")).toStdString();
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(seen.names[i], expected[i]) << seen.filters[qsizetype(i)].toStdString();
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtTo").toPlainText(), folder);
}

TEST_F(PictureLocationsTest, ProgramFolderPicturesAreWrittenBackWithTheirFullFolder) {
    frmPictureLocations& w = Show();
    ChooseLine(w, Folder() + "/rel");
    picked = tree + "/R/x.png";
    Click(w, Control<QPushButton>(w, "cmdFind"));
    Click(w, Control<QPushButton>(w, "cmdReplace"));
    auto expected = Unchanged();
    // The row was stored as "rel" but is listed and matched by its full folder, and the new folder
    // is written in full. p.png, directly in the program folder, lies outside the pattern and
    // stays.
    expected[QStringLiteral("rel|r.png")] = tree + "/R";
    EXPECT_EQ(StoredFolders(), expected);
}

TEST_F(PictureLocationsTest, ClashesAreRefusedAndNothingIsWritten) {
    // A picture stored twice, once relative to the program folder and once with its full folder:
    // both would take the same new name.
    {
        dao::Statement q(*UtilDatabases::MainDatabase(),
                         "INSERT INTO tblSourceImage (Path, FileName) VALUES (?, 'r.png')");
        q.Bind(1, Folder() + "/rel").Run();
    }
    const struct {
        QString Chosen, NewFolder;
        QStringList Notes;
    } cases[] = {
        {tree + "/A",
         tree + "/B",
         {"Conflict using " + tree + "/A/a.png wrt " + tree + "/B/a.png",
          "There are conflicts with changing paths, cannot proceed"}},
        // Folders that differ in case differ: /a/a.png would land on the stored /A/a.png.
        {tree + "/a",
         tree + "/A",
         {"Conflict using " + tree + "/a/a.png wrt " + tree + "/A/a.png",
          "There are conflicts with changing paths, cannot proceed"}},
        {Folder() + "/rel",
         tree + "/R",
         {"Conflict using " + Folder() + "/rel/r.png wrt " + tree + "/R/r.png",
          "There are conflicts with changing paths, cannot proceed"}},
        {tree + "/A", tree + "/A", {"Replace pattern and With pattern are the same"}},
    };
    // StoredFolders at the end of each round removes the window, so every case starts with a new
    // one and a fresh scan.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Chosen.toStdString() + " to " + c.NewFolder.toStdString());
        frmPictureLocations& w = Show();
        const QString counts = Note(w);
        ChooseLine(w, c.Chosen);
        picked = c.NewFolder + "/file.png";
        Click(w, Control<QPushButton>(w, "cmdFind"));
        // Reset after Find, so that only the beeps of the replacement count: one for each line of
        // the refusal.
        beeps = 0;
        Click(w, Control<QPushButton>(w, "cmdReplace"));
        // Each refusal is a red line below what the box showed.
        EXPECT_EQ(Note(w), counts + "\n" + c.Notes.join('\n'));
        EXPECT_EQ(beeps, c.Notes.size());
        EXPECT_EQ(Control<QPlainTextEdit>(w, "txtFrom").toPlainText(),
                  c.Chosen);  // the patterns stay for another try
        EXPECT_FALSE(w.Busy());
        // The extra r.png row inserted above has no entry in ids and so takes no part in this
        // comparison.
        EXPECT_EQ(StoredFolders(), Unchanged());
    }
}

TEST_F(PictureLocationsTest, BlankNewPatternIsRefused) {
    frmPictureLocations& w = Show();
    const QString counts = Note(w);
    ChooseLine(w, tree + "/B");
    // Find was not used, so there is an old pattern but no new one.
    Click(w, Control<QPushButton>(w, "cmdReplace"));
    EXPECT_EQ(Note(w), counts + QStringLiteral("\nWith pattern is blank"));
    EXPECT_EQ(StoredFolders(), Unchanged());
}

TEST_F(PictureLocationsTest, CommandsDuringAScanOnlyBeepAndTheTickIsUndone) {
    frmPictureLocations& w = Show();
    ChooseLine(w, tree + "/B");
    // Both patterns are made valid first. If Replace were let through during the scan it would
    // move "/B" to "/C", and the last check would see it.
    picked = tree + "/C/x.png";
    Click(w, Control<QPushButton>(w, "cmdFind"));
    // The scan lets window messages run after each row: these clicks arrive while it works.
    QTimer::singleShot(0, &w, [&] {
        EXPECT_TRUE(w.Busy());
        Click(w, Control<QPushButton>(w, "cmdReplace"));
        Click(w, Control<QPushButton>(w, "pbuExit"));
        Click(w, Control<QCheckBox>(w, "chkADrive"));
    });
    beeps = 0;
    Click(w, Control<QCheckBox>(w, "chkADrive"));
    EXPECT_EQ(beeps, 2);
    // The outer click ticked the box and the one during the scan is taken back, so the tick
    // stands.
    EXPECT_TRUE(Control<QCheckBox>(w, "chkADrive").isChecked());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(StoredFolders(), Unchanged());
}

TEST_F(PictureLocationsTest, ClosingDuringAScanEndsTheScanAndTheWindowGoesAfterIt) {
    frmPictureLocations& w = Show();
    QPointer<frmPictureLocations> alive(&w);
    // Queued before the click that starts the scan, so the close arrives while the scan is
    // handling window messages.
    QTimer::singleShot(0, &w, [&] { w.close(); });
    Click(w, Control<QCheckBox>(w, "chkADrive"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(w.Busy());
    // The window deletes itself later, not at once, which is why it could still be asked above. No
    // event loop runs here, so the pending deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    window = nullptr;
    EXPECT_EQ(StoredFolders(), Unchanged());
}
