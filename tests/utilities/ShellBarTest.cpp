// The button bar, the shell routines every tool window uses, and the explanation window.

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>

#include "platform/ui/InputBox.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/modUtilError.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

// Sends a real mouse click to the window at the button's centre, so a covered or disabled button
// would not react. The window must have been shown before, since windowHandle is null until the
// native window exists.
void Click(QWidget& top, QWidget& button) {
    QTest::mouseClick(top.windowHandle(), Qt::LeftButton, {}, button.mapTo(&top, button.rect().center()));
}

// Compared in full by both exit tests, line breaks included.
const QString kConfirm = QStringLiteral(
    "Confirm Exit by pressing OK.\r\n\r\nYou must Exit this program before you "
    "run the Ravar Ovido.");

}  // namespace

TEST_F(UtilShellTest, BarEnablesTheDatabaseToolsOnlyWithTheMainDatabase) {
    // The round without a database has to come first, because the second one opens the main
    // database and leaves it open.
    for (const bool withMain : {false, true}) {
        if (withMain) {
            CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
            UtilDatabases::MainDatabase() =
                UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
        }
        LoadExplain();
        frmButtonBar& bar = LoadButtonBar();
        // The same buttons are checked in both rounds: disabled without the database, enabled with
        // it. The other buttons have to be enabled either way.
        for (const char* b : kDatabaseToolButtons)
            EXPECT_EQ(Control<QPushButton>(bar, b).isEnabled(), withMain) << b;
        for (const char* b : kOtherBarButtons) EXPECT_TRUE(Control<QPushButton>(bar, b).isEnabled()) << b;
        EXPECT_EQ(bar.windowTitle(), QStringLiteral("Tessaly Utilities"));
        EXPECT_EQ(Control<QPushButton>(bar, "pbuExit").toolTip(), QStringLiteral("Exit this program"));
        // The bar settles its buttons when it is loaded, so the next round needs a new one.
        delete &bar;
    }
}

TEST_F(UtilShellTest, ExitCancelledKeepsTheBarAndTheDatabase) {
    CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    UtilDatabases::MainDatabase() =
        UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
    LoadExplain();
    frmButtonBar& bar = LoadButtonBar();
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    // Queued before the click, because the question is asked and answered while the click is being
    // handled.
    messages.QueueAnswer(ui::vbCancel);
    Click(bar, Control<QPushButton>(bar, "pbuExit"));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Text, kConfirm);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("TYUtilities"));
    EXPECT_EQ(messages.Shown()[0].Style, int(ui::vbOKCancel));
    EXPECT_TRUE(bar.isVisible());
    // Cancel must come before any release: the connection and the explanation window are both
    // still in place.
    EXPECT_TRUE(DBIsOpen(UtilDatabases::MainDatabase()));
    EXPECT_NE(Explain(), nullptr);
}

TEST_F(UtilShellTest, ExitConfirmedReleasesTheDatabaseAndEndsTheProgram) {
    CopyOfMaster(QStringLiteral("TYPhotoAlbum.mdb"));
    UtilDatabases::MainDatabase() =
        UtilDatabases::OpenAlbumDatabase(UtilDatabases::MainDatabasePath(), false);
    // A weak reference does not keep the database alive, so once it has expired no part of the
    // program holds the connection.
    std::weak_ptr<dao::Database> main = UtilDatabases::MainDatabase();
    LoadExplain();
    // Kept as a pointer because the bar no longer exists after the unload; it must not be used
    // past that call.
    frmButtonBar* bar = &LoadButtonBar();
    bar->show();
    messages.QueueAnswer(ui::vbOK);
    EXPECT_TRUE(Ends([&] { bar->Form_Unload(); }));
    EXPECT_EQ(Texts(), QStringList{kConfirm});
    EXPECT_TRUE(main.expired());
    EXPECT_EQ(Explain(), nullptr);
    EXPECT_EQ(ButtonBar(), nullptr);
    // The file is closed: another process may open it now.
    EXPECT_NO_THROW(Open(UtilDatabases::MainDatabasePath()));
}

TEST_F(UtilShellTest, ASecondShutDownEndsAtOnce) {
    LoadButtonBar().show();
    // A window with no part in the program. It shows whether a shutdown went through the open
    // windows: the first call hides it, the second leaves it visible.
    QWidget other;
    other.show();
    EXPECT_TRUE(Ends([] { ShutDown(); }));
    EXPECT_FALSE(other.isVisible());
    // While the first one runs, a second call (from an unload or a report) ends without repeating it.
    other.show();
    EXPECT_TRUE(Ends([] { ShutDown(); }));
    EXPECT_TRUE(other.isVisible());
}

TEST_F(UtilShellTest, AToolWindowOpensAtTheBarsPlaceAndReturnsToIt) {
    // Takes the place of a real tool and hands out a plain widget, so the test covers the bar's
    // side alone. It remembers the widget because the bar does not return it.
    struct PlainWindow final : frmButtonBar::ToolWindowLoader {
        QWidget* LoadToolWindow() override { return tool = new QWidget; }
        QWidget* tool = nullptr;
    } diagnostics;
    // Declared after the loader and so destroyed before it, which means the seat never refers to a
    // loader that is gone.
    const core::ScopedInstall<frmButtonBar::ToolWindowLoader> installed(
        frmButtonBar::ToolWindowSeat(QStringLiteral("frmDiagnostics")), diagnostics);
    // A reference to the loader's member, so it shows the new window as soon as the bar has asked
    // for it.
    QWidget*& tool = diagnostics.tool;
    LoadExplain();
    frmButtonBar& bar = LoadButtonBar();
    bar.move(40, 50);
    bar.show();
    Explain()->ExplainUtilities(bar);
    // click() runs the handler before it returns, so the window can be checked on the next line.
    Control<QPushButton>(bar, "pbuDiagnostics").click();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->pos(), bar.pos());
    EXPECT_FALSE(bar.isVisible());
    // The explanation opened for the bar is hidden together with it.
    EXPECT_FALSE(Explain()->isVisible());
    ReturnToButtonBar();
    EXPECT_TRUE(bar.isVisible());
    // Nothing else in the test deletes this widget, which was created without a parent.
    delete tool;
    // A tool this build does not have says so and leaves the bar as it was.
    Control<QPushButton>(bar, "pbuRepairs").setEnabled(true);
    // click() does nothing on a disabled button, hence the enabling just before. No loader is
    // installed for this tool, so the message appears.
    Control<QPushButton>(bar, "pbuRepairs").click();
    EXPECT_EQ(Texts(),
              QStringList{QStringLiteral("The Delete Pages tool is not available in this version.")});
    EXPECT_TRUE(bar.isVisible());
}

TEST_F(UtilShellTest, NotesWriteTheOutputBox) {
    int beeps = 0;
    // The function refers to a local counter and is removed further down, before the counter goes
    // out of scope.
    ui::SetBeepFunction([&] { ++beeps; });
    QWidget window;
    auto* box = new QPlainTextEdit(&window);
    // The notes find their box by this name, so a window that wants to show notes needs a child
    // called txtOut.
    box->setObjectName(QStringLiteral("txtOut"));
    window.show();
    const auto colour = [&] { return box->palette().color(QPalette::Text); };

    // An empty note hides the box.
    GoodNote(window, QString());
    EXPECT_FALSE(box->isVisible());
    // Text of spaces alone counts as empty: "first" replaces it, where real text would get a line
    // break and the new note below it.
    box->setPlainText(QStringLiteral("   "));
    GoodNoteA(window, QStringLiteral("first"));
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first"));
    GoodNoteA(window, QStringLiteral("second"));
    PlainNoteA(window, QStringLiteral("third"));
    EXPECT_EQ(colour(), QColor(Qt::black));
    EXPECT_EQ(beeps, 0);
    BadNoteA(window, QStringLiteral("fourth"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("first\nsecond\nthird\nfourth"));
    EXPECT_EQ(colour(), QColor(255, 0, 0));
    EXPECT_EQ(beeps, 1);
    // A plain note keeps the colour it finds. It stayed black after the good notes and stays red
    // after the bad one.
    PlainNoteA(window, QStringLiteral("fifth"));
    EXPECT_EQ(colour(), QColor(255, 0, 0));
    BadNote(window, QStringLiteral("only"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("only"));
    EXPECT_EQ(beeps, 2);
    // The tags have to appear as typed, so the text is not read as rich text. A good note also
    // turns the red back to black.
    GoodNote(window, QStringLiteral("<b>plain</b>"));
    EXPECT_EQ(box->toPlainText(), QStringLiteral("<b>plain</b>"));
    EXPECT_EQ(colour(), QColor(Qt::black));
    ui::SetBeepFunction({});

    // A window without an output box is an error, reported and fatal.
    modUtilError::Install();
    QWidget bare;
    // The window has no child to write to; the error handler logs the error and ends the program.
    EXPECT_TRUE(Ends([&] { GoodNote(bare, QStringLiteral("x")); }));
    EXPECT_TRUE(Log().contains(QStringLiteral("Err.Number = 438")));
}

TEST_F(UtilShellTest, CountsAndTests) {
    int32_t n = 5;
    // Both functions change the variable itself and return its new value: 5 becomes 6, then 5
    // again.
    EXPECT_EQ(Incr(n), 6);
    EXPECT_EQ(Decr(n), 5);
    EXPECT_EQ(n, 5);

    const QString path = CopyOfMaster(QStringLiteral("Counts.mdb"));
    auto db = Open(path);
    {
        // The block lets go of this recordset before rows are added through the same connection.
        auto empty = db->OpenRecordset(QStringLiteral("tblPageElement"));
        EXPECT_EQ(RecordCount(*empty), 0);
        int32_t errors = 2;
        // Counts up by one only when there are no records, so 2 becomes 3 here, while the filled
        // table below leaves 0 as it is.
        EXPECT_FALSE(HasRecordsOrCount(*empty, errors));
        EXPECT_EQ(errors, 3);
    }
    {
        Filler f(*db);
        // Added out of order, so that the index and not the order of insertion decides which album
        // is last.
        for (const char* name : {"B", "A", "C"})
            f.Add(QStringLiteral("tblAlbum"), {{"Name", QString::fromLatin1(name)}});
    }
    auto rs = db->OpenRecordset(QStringLiteral("tblAlbum"));
    rs->SetIndex(QStringLiteral("ByName"));
    // The master's own album and the three new ones; the cursor stays on the last by name.
    EXPECT_EQ(RecordCount(*rs), 4);
    // By name the order is A, B, C, My Album. Counting moves the cursor to the end, so a caller
    // that wants the first record has to move back to it.
    EXPECT_EQ(rs->Field(QStringLiteral("Name")).toString(), QStringLiteral("My Album"));
    int32_t errors = 0;
    EXPECT_TRUE(HasRecordsOrCount(*rs, errors));
    EXPECT_EQ(errors, 0);
    rs->Close();

    DatabaseRef none;
    EXPECT_FALSE(DBIsOpen(none));
    // Takes over the connection, so db must not be used from here on.
    DatabaseRef shared = std::move(db);
    EXPECT_TRUE(DBIsOpen(shared));
    shared->Close();
    // The reference is still set, so the check looks at the connection itself and not just for
    // null.
    EXPECT_FALSE(DBIsOpen(shared));

    struct Case {
        QString path;
        bool exists;
    };
    // The temporary object closes the file at the end of the statement and leaves an empty file
    // behind.
    QFile(Folder() + QStringLiteral("/there.txt")).open(QIODevice::WriteOnly);
    // Empty and blank paths are false, and so is a folder, although it exists.
    for (const Case& c : {Case{QString(), false}, Case{QStringLiteral("   "), false},
                          Case{Folder() + QStringLiteral("/there.txt"), true},
                          Case{Folder() + QStringLiteral("/missing.txt"), false}, Case{Folder(), false}})
        EXPECT_EQ(FileExistsNotBlank(c.path), c.exists) << c.path.toStdString();
}

// --- The explanation window ---------------------------------------------------------------------

TEST_F(UtilShellTest, ExplanationsOpenBelowTheirWindowWithTheirTexts) {
    frmExplain& w = LoadExplain();
    QWidget parent;
    parent.setGeometry(100, 120, 400, 150);
    parent.show();
    using Member = void (frmExplain::*)(QWidget&);
    struct Case {
        Member member;
        const char* caption;
        const char* sentence;
    };
    // Each row pairs a method with the title and one sentence that its text must contain, so a new
    // explanation needs only a new row here.
    const Case cases[] = {
        {&frmExplain::ExplainUtilities, "Explaining Utilities...",
         "Exit:\nThis quits the Tessaly Utilites program.\n\n"},
        {&frmExplain::ExplainTools, "Explaining Copy Pages...",
         "Finally, press the 'Press here to Copy the Pages' button. That will do the job.\n\n"},
        {&frmExplain::ExplainLocations, "Explaining Picture Locations...",
         "Do not try to do this until your pictures are in their new locations."},
        {&frmExplain::ExplainCreateBundle, "Explaining Create CD Bundle...",
         "You can put as many of these 'Bundles' on a CD as there is space for."},
        {&frmExplain::ExplainImportBundle, "Explaining Read from CD...",
         "This tool is a complement to the 'Create CD Bundle' tool."},
        {&frmExplain::ExplainUnDelAlbum, "Explaining UnDelete Albums...",
         "If it is empty, no albums have been deleted."},
        {&frmExplain::ExplainCopyAlbum, "Explaining Copy Albums...",
         "The filename will be based on  the date you create the file."},
        {&frmExplain::ExplainSettings, "Explaining Settings...",
         "Virtual Print Resolution:\nFor some, few printers, there is a problem"},
        {&frmExplain::ExplainRepairs, "Explaining Delete Pages...",
         "The startup page is marked with an asterisk (*) for your convenience."},
        {&frmExplain::ExplainDiagnostics, "Explaining Diagnostics...",
         "Nothing visible will happen when you click this button."},
    };
    for (const Case& c : cases) {
        (w.*c.member)(parent);
        EXPECT_EQ(w.windowTitle(), QString::fromLatin1(c.caption));
        const QString text = Control<QPlainTextEdit>(w, "txtExplain").toPlainText();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.sentence))) << c.caption;
        // Every text ends with a blank line, including those whose sentence is given without one.
        EXPECT_TRUE(text.endsWith(QStringLiteral("\n\n"))) << c.caption;
        EXPECT_TRUE(w.isVisible());
        // QRect counts its bottom row as part of the rectangle, hence the one pixel more. Without
        // a frame, a parent at y 120 that is 150 high has its bottom at 269, and the window starts
        // at 270.
        EXPECT_EQ(w.frameGeometry().topLeft(), parent.frameGeometry().bottomLeft() + QPoint(0, 1));
        EXPECT_EQ(w.frameGeometry().width(), parent.frameGeometry().width());
    }
    // Explained twice: the same text again, the window moved back under its parent.
    w.ExplainUtilities(parent);
    const QString first = Control<QPlainTextEdit>(w, "txtExplain").toPlainText();
    w.move(5, 5);
    // Overwritten so that the comparison fails unless the second call really writes the text
    // again.
    Control<QPlainTextEdit>(w, "txtExplain").setPlainText(QStringLiteral("typed"));
    w.ExplainUtilities(parent);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtExplain").toPlainText(), first);
    EXPECT_EQ(w.frameGeometry().topLeft(), parent.frameGeometry().bottomLeft() + QPoint(0, 1));
    EXPECT_TRUE(first.startsWith(
        QStringLiteral("Tessaly Utilities is a companion program to Tessaly's Ravar Ovido.")));
}

TEST_F(UtilShellTest, ExplanationTextFollowsTheWindowDownToALeastSize) {
    frmExplain& w = LoadExplain();
    w.show();
    w.resize(400, 300);
    // The rule works on the outer size in twips (15 to the pixel here).
    const int frameW = w.frameGeometry().width() - w.width();
    // The frame depends on the platform, so it is measured here and not assumed; the sizes below
    // are built from it.
    const int frameH = w.frameGeometry().height() - w.height();
    const auto px = [](int twips) { return int(std::nearbyint(twips / 15.0)); };
    // The box is 100 twips narrower and 400 lower than the outer window. Without a frame, 400
    // pixels are 6000 twips, and 5900 / 15 rounds to 393; 300 pixels are 4500 twips, and 4100 / 15
    // rounds to 273.
    const int boxW = px((400 + frameW) * 15 - 100), boxH = px((300 + frameH) * 15 - 400);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtExplain").geometry(), QRect(0, 0, boxW, boxH));
    // Taking off the frame makes the outer height exactly 60 pixels, whatever the platform. The
    // box keeps its last height and does not shrink to some smallest one.
    w.resize(400, 60 - frameH);  // 900 twips high: the box keeps its height
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtExplain").height(), boxH);
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtExplain").width(), boxW);
    // The outer width becomes 40 pixels. Width and height are held separately: the step before
    // changed only the height, and this one makes the width too small as well.
    w.resize(40 - frameW, 60 - frameH);  // 600 twips wide: the box keeps its width
    EXPECT_EQ(Control<QPlainTextEdit>(w, "txtExplain").width(), boxW);
}
