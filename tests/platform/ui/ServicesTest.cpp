// The common dialog, input boxes, beeps and help through their services and stand-ins.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <functional>

#include "platform/common/ProgramError.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/HelpService.h"
#include "platform/ui/InputBox.h"
#include "platform/ui/ProgramFolder.h"

namespace {

TEST(CommonDialog, FontCancelledThrows32755AndChangesNothing) {
    // Nothing is queued, so both calls of ShowFont below are cancelled.
    ui::ScriptedDialogs dialogs;
    ui::CommonDialog dlg;
    dlg.CancelError = true;
    dlg.FontName = QStringLiteral("Arial");
    dlg.FontSize = 12;
    dlg.Flags = 0x50003;
    try {
        dlg.ShowFont();
        FAIL() << "no error";
    } catch (const ProgramError& e) {
        // The cancel reaches the caller as an error number and not as a return value, so callers
        // have to catch it whenever CancelError is set.
        EXPECT_EQ(e.Number, ErrNo::CancelError);
    }
    EXPECT_EQ(dlg.FontName, QStringLiteral("Arial"));
    EXPECT_FLOAT_EQ(dlg.FontSize, 12);
    // A cancelled request is recorded too, with the font and flags the dialog would have started
    // from.
    ASSERT_EQ(dialogs.FontRequests().size(), 1u);
    EXPECT_EQ(dialogs.FontRequests()[0].Flags, 0x50003);
    EXPECT_EQ(dialogs.FontRequests()[0].Initial.Name, QStringLiteral("Arial"));
    // Without CancelError a cancel just returns.
    dlg.CancelError = false;
    EXPECT_NO_THROW(dlg.ShowFont());
}

TEST(CommonDialog, FontAndColourAcceptedComeBackInTheProperties) {
    ui::ScriptedDialogs dialogs;
    dialogs.QueueFont(ui::FontChoice{QStringLiteral("Times New Roman"), 14.5, true, true});
    dialogs.QueueColor(gdi::RGB(1, 2, 3));
    // An empty optional is a cancel placed in the queue: the first colour request is answered and
    // the second one cancelled.
    dialogs.QueueColor(std::nullopt);
    ui::CommonDialog dlg;
    dlg.CancelError = true;
    dlg.ShowFont();
    EXPECT_EQ(dlg.FontName, QStringLiteral("Times New Roman"));
    EXPECT_FLOAT_EQ(dlg.FontSize, 14.5f);
    EXPECT_TRUE(dlg.FontBold);
    EXPECT_TRUE(dlg.FontItalic);
    // Differs from the queued colour, so the start value seen in the request cannot be confused
    // with the answer.
    dlg.Color = gdi::RGB(200, 100, 50);
    dlg.Flags = ui::cdlCCRGBInit;
    dlg.ShowColor();
    EXPECT_EQ(dlg.Color, gdi::RGB(1, 2, 3));
    EXPECT_EQ(dialogs.ColorRequests()[0].Initial, gdi::RGB(200, 100, 50));
    // Takes the queued cancel. The colour accepted before has to survive it.
    EXPECT_THROW(dlg.ShowColor(), ProgramError);
    EXPECT_EQ(dlg.Color, gdi::RGB(1, 2, 3));
}

// One file comes back as its full path; several as the folder and each name after a NUL, as the
// multi-select dialog hands them over; a result longer than the buffer is an error of its own.
TEST(CommonDialog, OpenGivesOnePathOrTheFolderAndNamesAndRefusesAnOverfullBuffer) {
    ui::ScriptedDialogs dialogs;
    ui::CommonDialog dlg;
    dlg.CancelError = true;
    dlg.DialogTitle = QStringLiteral("Pick");
    dlg.Flags = ui::cdlOFNAllowMultiselect;
    dlg.Filter = QStringLiteral("Pictures |*.png|All Files |*.*");
    dlg.FilterIndex = 2;
    // The limit is in characters. The first path has 8 and the folder with two names has 2+1+5+1+5
    // = 14, so both fit; the last one has 3+40 = 43 and does not.
    dlg.MaxFileSize = 40;

    dialogs.QueueOpen(ui::OpenChoice{{QStringLiteral("/p/a.png")}, 1});
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName, QStringLiteral("/p/a.png"));
    // The filter chosen in the dialog replaces the 2 set above, while the recorded request still
    // shows the 2 it was opened with.
    EXPECT_EQ(dlg.FilterIndex, 1);
    ASSERT_EQ(dialogs.OpenRequests().size(), 1u);
    EXPECT_EQ(dialogs.OpenRequests()[0].Title, QStringLiteral("Pick"));
    EXPECT_EQ(dialogs.OpenRequests()[0].FilterIndex, 2);
    EXPECT_EQ(dialogs.OpenRequests()[0].Flags, ui::cdlOFNAllowMultiselect);

    dialogs.QueueOpen(ui::OpenChoice{{QStringLiteral("/p/a.png"), QStringLiteral("/p/b.png")}, 1});
    dlg.ShowOpen();
    // The folder is given once, without a slash at its end, and the names follow without their
    // path.
    EXPECT_EQ(dlg.FileName,
              QStringLiteral("/p") + QChar(0) + QStringLiteral("a.png") + QChar(0) + QStringLiteral("b.png"));

    dialogs.QueueOpen(ui::OpenChoice{{QStringLiteral("/p/") + QString(40, QLatin1Char('x'))}, 1});
    try {
        dlg.ShowOpen();
        ADD_FAILURE() << "no error for an overfull buffer";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ui::cdlBufferTooSmall);
    }
    // An overfull result clears the name, so the two files of the call before cannot be taken for
    // the new choice.
    EXPECT_TRUE(dlg.FileName.isEmpty());

    // Cancelled: error 32755, or nothing at all without CancelError.
    try {
        // The queue is used up by now, which makes this call a cancel.
        dlg.ShowOpen();
        ADD_FAILURE() << "no cancel error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.Number, ui::cdlCancel);
    }
    dlg.CancelError = false;
    dlg.FileName = QStringLiteral("kept");
    dlg.ShowOpen();
    EXPECT_EQ(dlg.FileName, QStringLiteral("kept"));
}

TEST(InputBox, StandInRecordsAndAnswersThenCancels) {
    ui::ScriptedInputs inputs;
    inputs.QueueAnswer(QStringLiteral("7"));
    EXPECT_EQ(ui::InputBox(QStringLiteral("Which page?"), QStringLiteral("Pages"), QStringLiteral("1")),
              QStringLiteral("7"));
    // No answer is left, so this is a cancel and gives an empty string.
    EXPECT_EQ(ui::InputBox(QStringLiteral("Again?"), QStringLiteral("Pages")), QString());
    ASSERT_EQ(inputs.Shown().size(), 2u);
    EXPECT_EQ(inputs.Shown()[0].Title, QStringLiteral("Pages"));
    // The default is only recorded. The answer above was the queued "7" and not this "1".
    EXPECT_EQ(inputs.Shown()[0].DefaultAnswer, QStringLiteral("1"));
}

TEST(Beep, GoesThroughTheInstalledFunction) {
    int beeps = 0;
    ui::SetBeepFunction([&] { ++beeps; });
    ui::Beep();
    ui::Beep();
    // The installed function refers to the local `beeps`, so it has to be taken out before the
    // test returns.
    ui::SetBeepFunction({});
    EXPECT_EQ(beeps, 2);
}

// A help folder made by the test: a contents page, a tutorial page and the map.
class HelpTest : public ::testing::Test {
protected:
    // Also called by hand in one test to remake spoiled pages, so it has to work on a folder that
    // exists and on one that was removed. The map holds one topic to a line: the context number, a
    // tab and the page's name. Topic 1005 points outside the folder on purpose.
    void SetUp() override {
        QDir().mkpath(ui::HelpFolder());
        Write(QStringLiteral("index.html"),
              "<html><head><title>Contents</title></head><body>All topics</body></html>");
        Write(QStringLiteral("tutorial.html"),
              "<html><head><title>First page</title></head><body>Make your first page</body></html>");
        Write(QStringLiteral("TYHelpV1.chm"),
              "1000\tindex.html\n1004\ttutorial.html\n1005\t../outside.html\n");
    }
    void TearDown() override {
        // The window goes first, so that it does not stay open on pages that are being deleted.
        ui::CloseHelpWindow();
        // Removes links as links: what they point to outside the help folder stays.
        QDir(ui::HelpFolder()).removeRecursively();
    }
    // Replaces the file's old contents, which lets a test change a page halfway through. The file
    // is closed on return, so the help reads the new bytes. Being static, it can be called from
    // the lambdas that capture nothing.
    static void Write(const QString& name, const QByteArray& bytes) {
        QFile f(ui::HelpFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Pages among the help's that would show nothing in the window, by the name and what they hold.
    static const std::vector<std::pair<const char*, QByteArray>>& BlankPages() {
        // Made once and returned by reference, so the list stays valid for the whole run.
        static const std::vector<std::pair<const char*, QByteArray>> pages = {
            {"empty.html", QByteArray()},
            {"lineend.html", "\n"},
            {"blanks.html", "  \t  \r\n  "},
            {"nobody.html", "<html><body></body></html>"},
            {"blankpara.html", "<html><body>  <p> </p></body></html>"},
        };
        return pages;
    }
    // Pages among the help's that cannot be shown: the blank pages, and "leak.html", a link to a
    // page of `outside`'s ("secret.html").
    static void PlantPagesThatCannotBeShown(const QTemporaryDir& outside) {
        ASSERT_TRUE(outside.isValid());
        const QString secret = outside.filePath(QStringLiteral("secret.html"));
        {
            // The inner block closes the file before anything links to it or reads it.
            QFile f(secret);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<html><head><title>Secret</title></head><body>Not a help page</body></html>");
        }
        for (const auto& [name, bytes] : BlankPages()) Write(QLatin1String(name), bytes);
        // The link's own name lies in the help folder and its target is a good page, so only
        // following the link shows that it leads outside.
        ASSERT_TRUE(QFile::link(secret, ui::HelpFolder() + QStringLiteral("/leak.html")));
    }
};

TEST_F(HelpTest, ContextNumbersMapToPagesInTheHelpFolderOnly) {
    EXPECT_EQ(ui::HelpPageForContext(1004), ui::HelpFolder() + QStringLiteral("/tutorial.html"));
    EXPECT_EQ(ui::HelpPageForContext(1005), QString());  // leaves the folder
    // A number that is not in the map gives an empty string, the same answer as for a page that is
    // refused.
    EXPECT_EQ(ui::HelpPageForContext(4242), QString());
    // From here on pages are recorded instead of being shown in a window.
    ui::ScriptedHelp help;
    EXPECT_TRUE(ui::ShowHelpContents());
    EXPECT_TRUE(ui::ShowHelpContext(1004));
    ASSERT_EQ(help.Pages().size(), 2u);
    EXPECT_EQ(help.Pages()[0], ui::HelpContentsPage());
    EXPECT_EQ(help.Pages()[1], ui::HelpFolder() + QStringLiteral("/tutorial.html"));
}

TEST_F(HelpTest, ATopicWithoutItsPageOpensTheContents) {
    // Pages that are there but cannot be shown: an empty one, and links out of the help folder
    // (to a page, and through a linked folder); a link among the pages to a page beside it opens.
    QTemporaryDir outside;
    // The directory must outlive the links made to it, so it is a local of the test and not of the
    // helper.
    PlantPagesThatCannotBeShown(outside);
    // With this link "linked/secret.html" looks like a page inside the folder. Its text alone does
    // not give it away, unlike the "../" of topic 1005.
    ASSERT_TRUE(QFile::link(outside.path(), ui::HelpFolder() + QStringLiteral("/linked")));
    ASSERT_TRUE(QFile::link(ui::HelpFolder() + QStringLiteral("/tutorial.html"),
                            ui::HelpFolder() + QStringLiteral("/alias.html")));
    // A page that holds only a picture shows the picture.
    {
        // The page that shows this image has no text at all, so a check for blank pages that
        // looked only at text would wrongly refuse it.
        QImage dot(4, 4, QImage::Format_RGB32);
        dot.fill(Qt::red);
        ASSERT_TRUE(dot.save(ui::HelpFolder() + QStringLiteral("/dot.png")));
    }
    Write(QStringLiteral("picture.html"), "<html><body><p><img src=\"dot.png\"></p></body></html>");
    // Replaces the whole map of SetUp, so its topics are listed again. The entries cover a line
    // without a name, an absolute path, links and blank pages.
    Write(QStringLiteral("TYHelpV1.chm"),
          "1004\ttutorial.html\n1005\t../outside.html\n1006\tgone.html\n1007\t\n1008\t/etc/passwd\n"
          "1009\tempty.html\n1010\tleak.html\n1011\tlinked/secret.html\n1012\talias.html\n"
          "1013\tlineend.html\n1014\tblanks.html\n1015\tnobody.html\n1016\tblankpara.html\n"
          "1017\tpicture.html\n");
    const QString contents = ui::HelpContentsPage();
    const struct {
        int32_t context;
        const char* why;
        QString shown;
    } cases[] = {
        {4242, "not in the map", contents},
        {1005, "its page leaves the help folder", contents},
        {1006, "its page file is missing", contents},
        {1007, "its map line names no page", contents},
        {1008, "its page is an absolute path", contents},
        {1009, "its page file is empty", contents},
        {1010, "its page is a link to a file outside the help folder", contents},
        {1011, "its page lies in a linked folder outside the help folder", contents},
        {1012, "its page is a link to a page in the help folder",
         ui::HelpFolder() + QStringLiteral("/alias.html")},
        {1013, "its page holds only a line end", contents},
        {1014, "its page holds only blanks", contents},
        {1015, "its page is an HTML body with nothing in it", contents},
        {1016, "its page is an HTML body with only blanks in a paragraph", contents},
        {1017, "its page holds only a picture", ui::HelpFolder() + QStringLiteral("/picture.html")},
        {0, "no topic set", contents},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ui::ScriptedHelp help;
        EXPECT_TRUE(ui::ShowHelpContext(c.context));
        ASSERT_EQ(help.Pages().size(), 1u);
        EXPECT_EQ(help.Pages()[0], c.shown);
    }
    // Without a map at all every topic opens the contents too.
    ASSERT_TRUE(QFile::remove(ui::HelpFile()));
    // The map is gone but the pages are still there, so topic 1004 falls back to the contents
    // although tutorial.html exists.
    ui::ScriptedHelp help;
    EXPECT_TRUE(ui::ShowHelpContext(1004));
    ASSERT_EQ(help.Pages().size(), 1u);
    EXPECT_EQ(help.Pages()[0], ui::HelpContentsPage());
}

TEST_F(HelpTest, ATopicWithoutItsPageShowsTheContentsInTheHelpWindow) {
    ASSERT_TRUE(ui::ShowHelpContext(4242));
    ui::HelpWindow* window = ui::CurrentHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The window takes its title from the page's title element.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Contents"));
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("All topics")));
}

TEST_F(HelpTest, WithoutAContentsPageToShowAMissingTopicShowsNothing) {
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString elsewhere = outside.filePath(QStringLiteral("index.html"));
    const struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"removed", [] { ASSERT_TRUE(QFile::remove(ui::HelpContentsPage())); }},
        {"emptied", [] { Write(QStringLiteral("index.html"), QByteArray()); }},
        {"blank", [] { Write(QStringLiteral("index.html"), "<html><body>  <p> </p></body></html>"); }},
        {"a link out of the help folder",
         [&] {
             // The page is moved and then linked back under its old name. Its text stays as good
             // as before, and only the place it lies in makes it unfit.
             ASSERT_TRUE(QFile::rename(ui::HelpContentsPage(), elsewhere));
             ASSERT_TRUE(QFile::link(elsewhere, ui::HelpContentsPage()));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // GoogleTest has already called SetUp once; calling it again restores the pages that the
        // case before has spoiled or removed.
        SetUp();
        c.spoil();
        // Made after the spoiling, and new for each case, so its list starts empty.
        ui::ScriptedHelp help;
        EXPECT_FALSE(ui::ShowHelpContents());
        // The missing topic would fall back to the contents, and with those unfit there is nothing
        // left to open: the call returns false and no page is recorded.
        EXPECT_FALSE(ui::ShowHelpContext(4242));
        EXPECT_TRUE(help.Pages().empty());
        // A mapped page still opens.
        EXPECT_TRUE(ui::ShowHelpContext(1004));
        ASSERT_EQ(help.Pages().size(), 1u);
        // Removes the whole help folder, including a contents page that is a link. Left in place,
        // the link would send the next write of index.html to the file outside.
        TearDown();
        // Only the last case makes this file; after the others there is nothing to remove and the
        // call does nothing.
        QFile::remove(elsewhere);
    }
}

TEST_F(HelpTest, ShippedHelpHasTheTutorialAndHotKeyTopics) {
    // The help pages laid into the program folder: the start-up's tutorial and the printing
    // panel's hot-key list resolve to pages that are there.
    const QDir shipped(QStringLiteral(TY_SOURCE_DIR "/help"));
    for (const QString& name : shipped.entryList(QDir::Files)) {
        // QFile::copy does not overwrite, so the page or map that SetUp wrote under the same name
        // has to go first.
        QFile::remove(ui::HelpFolder() + QLatin1Char('/') + name);
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), ui::HelpFolder() + QLatin1Char('/') + name));
    }
    for (const auto& [context, page] : {std::pair{1004, "tutorial.html"}, std::pair{703, "hotkeys.html"}}) {
        SCOPED_TRACE(context);
        EXPECT_EQ(ui::HelpPageForContext(context), ui::HelpFolder() + QLatin1Char('/') + QLatin1String(page));
        // The mapped name alone is not enough: the page has to be among the files just copied.
        EXPECT_TRUE(QFileInfo::exists(ui::HelpPageForContext(context)));
    }
}

TEST_F(HelpTest, HelpWindowOpensThePageMappedToTheContextNumber) {
    ASSERT_TRUE(ui::ShowHelpContext(1004));
    ui::HelpWindow* window = ui::CurrentHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Compares only the file name, because the browser holds its source as a URL.
    EXPECT_EQ(QFileInfo(window->Browser()->source().toLocalFile()).fileName(),
              QStringLiteral("tutorial.html"));
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("Make your first page")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("First page"));
    // Contents reuse the same window.
    ASSERT_TRUE(ui::ShowHelpContents());
    // The same pointer shows that the window was used again and no second one opened.
    EXPECT_EQ(ui::CurrentHelpWindow(), window);
    EXPECT_TRUE(window->Browser()->toPlainText().contains(QStringLiteral("All topics")));
}

TEST_F(HelpTest, LinksBetweenPagesFollowTheSameRulesAsTheProgramsPages) {
    QTemporaryDir outside;
    PlantPagesThatCannotBeShown(outside);
    // Opens a good page first. The refused pages below have to leave exactly this one in view.
    ASSERT_TRUE(ui::ShowHelpContext(1004));
    QTextBrowser* browser = ui::CurrentHelpWindow()->Browser();
    std::vector<QString> pages{QStringLiteral("leak.html")};
    for (const auto& blank : BlankPages()) pages.push_back(QLatin1String(blank.first));
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        // Setting the source is also what QTextBrowser does when a link is clicked, so this stands
        // for a reader following one.
        browser->setSource(QUrl::fromLocalFile(ui::HelpFolder() + QLatin1Char('/') + page));
        EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Make your first page")));
        EXPECT_EQ(ui::CurrentHelpWindow()->windowTitle(), QStringLiteral("First page"));
    }
    // A good page still opens after the refusals, so the checks above did not pass merely because
    // the browser had stopped moving.
    browser->setSource(QUrl::fromLocalFile(ui::HelpContentsPage()));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("All topics")));
}

TEST_F(HelpTest, BackAndForwardAndContentsPassOverAPageThatTurnedBlank) {
    // Pages seen earlier in the window that have since lost what they showed.
    ASSERT_TRUE(ui::ShowHelpContext(1004));
    ui::HelpWindow* window = ui::CurrentHelpWindow();
    QTextBrowser* browser = window->Browser();
    // Leaves the tutorial one step behind the contents, ready for Back.
    browser->setSource(QUrl::fromLocalFile(ui::HelpContentsPage()));
    ASSERT_TRUE(browser->isBackwardAvailable());
    // The title stays and only the body is emptied: a page with nothing but a title still counts
    // as blank.
    Write(QStringLiteral("tutorial.html"),
          "<html><head><title>First page</title></head><body> </body></html>");
    // Finds the button by its label and clicks its centre. The event goes to the native window, so
    // the point is converted to the window's coordinates. A label that no button has clicks
    // nothing.
    const auto click = [&](const char* label) {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->text() == QLatin1String(label))
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                                  b->mapTo(window, b->rect().center()));
    };
    // The only earlier page is blank now, so the contents stay in view.
    click("Back");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("All topics")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Contents"));
    // The browser's own key for Back passes it over too.
    window->activateWindow();
    browser->setFocus();
    // Sent to the window and passed on to the control with the focus, the browser, which has Back
    // and Forward keys of its own.
    QTest::keyClick(window->windowHandle(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("All topics")));
    // Forward, once there is a step to take, to a page that turned blank.
    Write(QStringLiteral("tutorial.html"),
          "<html><head><title>First page</title></head><body>Make your first page</body></html>");
    // The tutorial has its text back, so this step succeeds and puts the contents one step ahead
    // for the Forward checks.
    click("Back");
    ASSERT_EQ(window->windowTitle(), QStringLiteral("First page"));
    // Blanks the page that lies ahead, after the history has already recorded it.
    Write(QStringLiteral("index.html"), "\n");
    click("Forward");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Make your first page")));
    // The key for Forward has to refuse the blank page just as the button did.
    QTest::keyClick(window->windowHandle(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("First page"));
    // Nor does Contents open a contents page that turned blank.
    Write(QStringLiteral("index.html"), "<html><body>\n</body></html>");
    // The Contents button opens a page by name and not through the history, so it needs the same
    // check for blank pages.
    click("Contents");
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Make your first page")));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("First page"));
}

// The history is tutorial, middle, contents, with the contents in view. The middle page is blanked
// only after it was visited, so it stays in the history but must never be stopped at. Back and
// Forward have to look past it when they move, and also when they decide whether their buttons are
// enabled.
TEST_F(HelpTest, BackAndForwardPassOverABlankMiddlePageOfThreeOrStayDisabled) {
    // Three pages seen in turn, the middle one blank since, in each way a page can turn blank.
    const QByteArray tutorial =
        "<html><head><title>First page</title></head><body>Make your first page</body></html>";
    const struct {
        const char* kind;
        QByteArray bytes;
    } blanks[] = {
        {"a line end", "\n"},
        {"blanks", "  \t  \r\n  "},
        {"an empty body", "<html><head><title>Middle</title></head><body></body></html>"},
        {"a body of an empty paragraph",
         "<html><head><title>Middle</title></head><body>  <p> </p></body></html>"},
    };
    for (const auto& blank : blanks) {
        SCOPED_TRACE(blank.kind);
        Write(QStringLiteral("tutorial.html"), tutorial);
        // Restores the page that the round before has blanked; otherwise it could not be visited
        // at all.
        Write(QStringLiteral("middle.html"),
              "<html><head><title>Middle page</title></head><body>In between</body></html>");
        ASSERT_TRUE(ui::ShowHelpContext(1004));
        ui::HelpWindow* window = ui::CurrentHelpWindow();
        QTextBrowser* browser = window->Browser();
        // The middle page has no number in the map, so it is opened through the browser as a link
        // would open it.
        browser->setSource(QUrl::fromLocalFile(ui::HelpFolder() + QStringLiteral("/middle.html")));
        ASSERT_EQ(window->windowTitle(), QStringLiteral("Middle page"));
        browser->setSource(QUrl::fromLocalFile(ui::HelpContentsPage()));
        ASSERT_EQ(window->windowTitle(), QStringLiteral("Contents"));
        // Blanked while the contents are in view, with the page already in the history.
        Write(QStringLiteral("middle.html"), blank.bytes);

        QPushButton* back = nullptr;
        QPushButton* forward = nullptr;
        QPushButton* contents = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == QLatin1String("Back")) back = b;
            if (b->text() == QLatin1String("Forward")) forward = b;
            if (b->text() == QLatin1String("Contents")) contents = b;
        }
        // The labels are the only handle on the buttons. A changed label stops the test here,
        // before a null pointer is used.
        ASSERT_TRUE(back && forward && contents);
        const auto click = [&](QPushButton* b) {
            QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                              b->mapTo(window, b->rect().center()));
        };
        // Checks title and text together, and prints the text in view when they do not match.
        const auto shows = [&](const char* title, const char* text) {
            EXPECT_EQ(window->windowTitle(), QLatin1String(title));
            EXPECT_TRUE(browser->toPlainText().contains(QLatin1String(text)))
                << browser->toPlainText().toStdString();
        };
        window->activateWindow();
        browser->setFocus();

        // Back and Forward, the buttons and the keys, step over the blank page to the one beyond.
        ASSERT_TRUE(back->isEnabled());
        click(back);
        shows("First page", "Make your first page");
        // The tutorial is the first page of the history, so nothing lies behind it. Forward is
        // enabled because the contents lie beyond the blank page.
        EXPECT_FALSE(back->isEnabled());
        EXPECT_TRUE(forward->isEnabled());
        click(forward);
        shows("Contents", "All topics");
        // The nearest page behind is blank, yet Back is enabled because the tutorial can still be
        // reached.
        EXPECT_TRUE(back->isEnabled());
        EXPECT_FALSE(forward->isEnabled());
        QTest::keyClick(window->windowHandle(), Qt::Key_Left, Qt::AltModifier);
        shows("First page", "Make your first page");
        contents->setFocus();  // the keys act from any control of the window
        QTest::keyClick(window->windowHandle(), Qt::Key_Right, Qt::AltModifier);
        shows("Contents", "All topics");

        // With the first page blank too, nothing is left to go back to: Back does nothing and is
        // disabled, whichever way it is asked for.
        Write(QStringLiteral("tutorial.html"), blank.bytes);
        // Both earlier pages are blank by now, so the key finds nowhere to go and the contents
        // stay.
        QTest::keyClick(window->windowHandle(), Qt::Key_Left, Qt::AltModifier);
        shows("Contents", "All topics");
        EXPECT_FALSE(back->isEnabled());
        // A click on the disabled button must change nothing either.
        click(back);
        shows("Contents", "All topics");
        EXPECT_FALSE(forward->isEnabled());
        // Once the first page has something to show again, Back takes the user there.
        Write(QStringLiteral("tutorial.html"), tutorial);
        // Only the file has changed since Back was seen disabled, so the window has to look at the
        // pages afresh for this click to work.
        click(back);
        shows("First page", "Make your first page");
        // The next round expects Back to be disabled on its first page, so it must not inherit
        // this round's history.
        ui::CloseHelpWindow();
    }
}

TEST_F(HelpTest, EscClosesTheHelpWindowFromAnyOfItsControls) {
    ASSERT_TRUE(ui::ShowHelpContext(1004));
    // Kept across both rounds below, which relies on Esc hiding the window and not destroying it.
    ui::HelpWindow* window = ui::CurrentHelpWindow();
    ASSERT_NE(window, nullptr);
    const auto buttons = window->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    // The browser handles keys itself and a button handles them differently, so Esc is tried with
    // the focus on either kind of control.
    for (QWidget* focus :
         {static_cast<QWidget*>(window->Browser()), static_cast<QWidget*>(buttons.first())}) {
        SCOPED_TRACE(focus->metaObject()->className());
        // Each round starts from a visible window showing a page.
        ASSERT_TRUE(ui::ShowHelpContext(1004));
        window->activateWindow();
        focus->setFocus();
        ASSERT_TRUE(window->isVisible());
        // Goes to the native window, which hands it to the control that has the focus, as a real
        // key press would.
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        // The same window comes back on the next help asked for.
        ASSERT_TRUE(ui::ShowHelpContents());
        EXPECT_EQ(ui::CurrentHelpWindow(), window);
        EXPECT_TRUE(window->isVisible());
    }
    // Other keys leave it open.
    QTest::keyClick(window->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(window->isVisible());
}

// Does not use the HelpTest fixture, so no pages are written for it. It relies on the help folder
// holding none, which is how HelpTest's TearDown leaves it.
TEST(Help, MissingPagesShowNothing) {
    ui::ScriptedHelp help;
    EXPECT_FALSE(ui::ShowHelpContents());
    EXPECT_FALSE(ui::ShowHelpContext(1004));
    EXPECT_TRUE(help.Pages().empty());
}

}  // namespace
