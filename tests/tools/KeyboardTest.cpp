// The keyboard shortcuts in both windows of the album program: the main window and the tool
// window route every key to the same actions on the main window's page, the tool window's tabs
// and the preview; nothing acts while the program is minimised.

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <deque>

#include "mainwin/EditingFixture.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ToolPanel.h"
#include "src/tools/ctlAlbumTool.h"
#include "src/tools/frmTools.h"
#include "support/FindControl.h"
#include "tools/ProgramPictures.h"

using testsupport::Control;

namespace {

using editing_fixture::ConfirmAnswerer;

// A panel that shows nothing, standing in the slots whose panels this test does not need.
// Its to-top member counts the calls that reach it.
class BlankPanel : public tools::ToolPanel {
public:
    explicit BlankPanel(QWidget* parent) : ToolPanel(parent, QStringLiteral("psfrmBlank"), Qt::gray) {}
    void PseudoFormLoad() override {}
    void ToTop() override { ++toTopCalls; }
    // One count shared by the blank panels in all five slots. It outlives a test, so a test that
    // reads it sets it to 0 first.
    static inline int toTopCalls = 0;
};

// Adds a loaded tool window to the editing fixture, so a test can send the same key to either
// window and compare the effect on one page. Five tabs hold blank panels; the Album and Page slots
// are left as they are, and the text box test uses the real album panel.
class KeyboardTest : public EditingTest {
protected:
    // Declared before the guards that put it in the seats, so that it is destroyed after them and
    // no seat is left holding a dead factory.
    tools::PanelFactoryOf<BlankPanel> blankPanels_;
    // A deque builds its guards in place and does not move them when it grows, so the guard type
    // need not be movable.
    std::deque<core::ScopedInstall<tools::PanelFactory>> blankInstalled_;

    void SetUp() override {
        EditingTest::SetUp();
        tools_fixture::CopyProgramPictures(false);
        modUtilities::InitUtilities();
        controls::UnloadImageWindow();
        // Taken after the unload above, so the ticks are held on the window now in use and not on
        // the one just unloaded.
        buttons::HoldTicks(controls::ImageWindow());
        // The seats are filled before LoadToolWindow runs below; a factory installed later would
        // miss the load.
        for (tools::ToolTab tab :
             {tools::ttPicture, tools::ttCaption, tools::ttAlign, tools::ttFX, tools::ttPrinting})
            blankInstalled_.emplace_back(tools::PanelFactorySeat(tab), blankPanels_);
        albumID = MakeAlbum(QStringLiteral("Keys"), 2);
        main = &Load(albumID);
        tools::LoadToolWindow();
        // Press sends its keys through the native window handle, which is null until the window
        // has been created, so no test may start before this.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tools::ToolWindow()));
    }
    void TearDown() override {
        // The tool window goes first, while the blank factories are still in their seats. The
        // guards then leave in reverse order of installation, and the base fixture is taken down
        // last.
        tools::UnloadToolWindow();
        while (!blankInstalled_.empty()) blankInstalled_.pop_back();
        buttons::ReleaseAllTicks();
        EditingTest::TearDown();
    }

    // Bottom to top: caption, picture, caption, picture.
    void FillPage() {
        // Each call adds four elements on top of what the page already has. On an empty page,
        // captions get z-orders 1 and 3 and pictures 2 and 4, which is why the tests expect "1010"
        // for the captions and "0101" for the pictures.
        const QString p = Picture(QStringLiteral("k.png"));
        main->AddCaption(QStringLiteral("one"), 10, 10);
        main->CurrentPage()->AddPageElement(1, 1500, 1500, p, QString());
        main->AddCaption(QStringLiteral("two"), 30, 30);
        main->CurrentPage()->AddPageElement(1, 2500, 2500, p, QString());
    }
    clsPage& Page() { return *main->CurrentPage(); }
    // Which elements are selected, bottom first ("cpcp" order): 1 selected, 0 not.
    QString Selection() {
        QString s;
        // Z-orders run from 1 up to and including the element count. An empty page gives an empty
        // string, not "0".
        for (int32_t z = 1; z <= Page().PageElementCount(); ++z)
            s += Page().PageElementByZOrder(z)->IsSelected() ? QLatin1Char('1') : QLatin1Char('0');
        return s;
    }
    QString Kinds() {
        QString s;
        for (int32_t z = 1; z <= Page().PageElementCount(); ++z)
            s += Page().PageElementByZOrder(z)->IsCaption() ? QLatin1Char('c') : QLatin1Char('p');
        return s;
    }
    static void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Sent to the native window rather than to a widget, so Qt delivers the key to whatever
        // has the focus, as it does with a typed one. The text box tests depend on this.
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    // Reads both pointers when called, so it is of use only after SetUp has loaded the windows.
    std::vector<QWidget*> Windows() { return {main, tools::ToolWindow()}; }

    mainwin::frmMain* main = nullptr;
    int32_t albumID = 0;
    // The print preview, counted.
    struct Preview : mainwin::ProgramDialogs {
        int shown = 0;
        void ShowPreview() override { ++shown; }
    } preview;
    // Declared after the preview it installs, so the seat is released before that object is
    // destroyed. As a member it is in place before SetUp and until after TearDown.
    core::ScopedInstall<mainwin::ProgramDialogs> previewInstalled{mainwin::ProgramDialogsSeat(), preview};
    // A reference, not a copy: it follows the count as the keys raise it.
    const int& previews = preview.shown;
};

TEST_F(KeyboardTest, SelectionKeysWorkAlikeInBothWindowsWithOrWithoutShift) {
    FillPage();
    // The rows run in order, and each starts from the selection the one before it left. Ctrl+P
    // after Ctrl+K must turn "1010" into "0101"; if it added to the selection, the result would be
    // "1111". The last row leaves nothing selected, so the second window starts as the first did.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* selection;
    } cases[] = {
        {Qt::Key_A, Qt::ControlModifier, "1111"},
        {Qt::Key_Escape, {}, "0000"},
        {Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "1111"},
        {Qt::Key_D, Qt::ControlModifier, "0000"},
        {Qt::Key_K, Qt::ControlModifier, "1010"},
        {Qt::Key_P, Qt::ControlModifier, "0101"},
        {Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier, "1010"},
        {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, "0000"},
        {Qt::Key_A, {}, "0000"},  // a plain letter selects nothing
    };
    for (QWidget* window : Windows()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << window->objectName().toStdString() << " key " << c.key);
            Press(window, c.key, c.modifiers);
            EXPECT_EQ(Selection(), QLatin1String(c.selection));
        }
    }
}

TEST_F(KeyboardTest, CtrlTBringsTheCaptionsUpAndRepaints) {
    // With a caption panel, Ctrl+T is its to-top command.
    BlankPanel::toTopCalls = 0;
    for (QWidget* window : Windows()) Press(window, Qt::Key_T, Qt::ControlModifier);
    // One call for each of the two windows. The count is shared, so this shows the total and not
    // which panel was reached.
    EXPECT_EQ(BlankPanel::toTopCalls, 2);
    // Without one, the keyboard restacks, repaints and rebinds the panels itself.
    mainwin::ToolWindowSeat().Install(nullptr);  // as without a tool window
    for (QWidget* window : Windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        // Deletes the bottom element until none is left. Without this the second window would
        // start with the four elements the first one restacked, and the "cpcp" check below would
        // fail.
        while (Page().PageElementCount() > 0)
            Page().DeletePageElementByID(Page().PageElementByZOrder(1)->ID());
        FillPage();
        ASSERT_EQ(Kinds(), QStringLiteral("cpcp"));
        // Taken after the page is filled, so that only passes caused by the key count. The check
        // asks for more passes, not for an exact number.
        const int32_t passes = drawing.Passes();
        Press(window, Qt::Key_T, Qt::ControlModifier);
        // The captions go from places 1 and 3 to 3 and 4, and the pictures from 2 and 4 to 1 and
        // 2.
        EXPECT_EQ(Kinds(), QStringLiteral("ppcc"));
        EXPECT_GT(drawing.Passes(), passes);
        const auto stored = editing_fixture::StoredPages(albumID);
        // The stored numbering of the first page must run from 1 to 4 without gap or duplicate
        // after the restack.
        EXPECT_EQ(stored[0].ZOrders, (std::vector<int32_t>{1, 2, 3, 4}));
    }
}

TEST_F(KeyboardTest, DeleteWithShiftOrCtrlDeletesTheSelectionFromEitherWindow) {
    const Qt::KeyboardModifiers modifiers[] = {{}, Qt::ShiftModifier, Qt::ControlModifier};
    for (QWidget* window : Windows()) {
        for (const Qt::KeyboardModifiers m : modifiers) {
            SCOPED_TRACE(window->objectName().toStdString());
            main->AddCaption(QStringLiteral("doomed"), 10, 10);
            // The new caption lies on top, so the count is also its z-order and finds it on the
            // next line.
            const int32_t count = Page().PageElementCount();
            Page().PageElementByZOrder(count)->SelectIt();
            Press(window, Qt::Key_Delete, m);
            EXPECT_EQ(Page().PageElementCount(), count - 1);
        }
        // Nothing selected: nothing happens.
        main->AddCaption(QStringLiteral("kept"), 10, 10);
        Press(window, Qt::Key_Delete);
        EXPECT_EQ(Page().PageElementCount(), 1);
        // Clears the page for the next window, whose own check also expects exactly one element
        // here.
        Page().DeletePageElementByID(Page().PageElementByZOrder(1)->ID());
    }
    // Two selected: the question comes first.
    main->AddCaption(QStringLiteral("a"), 10, 10);
    main->AddCaption(QStringLiteral("b"), 20, 20);
    Page().SelectAll();
    // Answers no. One question must be asked for the two captions, and both must stay.
    ConfirmAnswerer no(false);
    Press(main, Qt::Key_Delete);
    EXPECT_EQ(no.Asked(), 1);
    EXPECT_EQ(Page().PageElementCount(), 2);
}

TEST_F(KeyboardTest, FunctionKeysShowTheToolTabsAndThePreviewFromEitherWindow) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* tab;
    } cases[] = {
        {Qt::Key_F2, {}, "Album"},
        {Qt::Key_F3, {}, "Page"},
        {Qt::Key_F4, {}, "Picture"},
        {Qt::Key_F5, {}, "Caption"},
        {Qt::Key_F6, {}, "Align"},
        {Qt::Key_F7, {}, "FX"},
        {Qt::Key_F8, {}, "Printing"},
        {Qt::Key_F2, Qt::ShiftModifier, "Album"},
        {Qt::Key_F4, Qt::ShiftModifier, "Picture"},
    };
    for (QWidget* window : Windows()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << window->objectName().toStdString() << " " << c.tab);
            // Hidden before each key, so that the visibility check below proves the key showed the
            // window. The handle outlives hiding, so the key can still be sent to the hidden
            // window itself.
            tools::ToolWindow()->hide();
            Press(window, c.key, c.modifiers);
            EXPECT_EQ(tools::ToolWindow()->CurrentTab(), QLatin1String(c.tab));
            // The tab is shown with the tool window, also when it was the current one.
            EXPECT_TRUE(tools::ToolWindow()->isVisible());
        }
        // The count runs on over both windows, so it is compared with its value just before the
        // key: 0 to 1 for the first window, 1 to 2 for the second.
        const int before = previews;
        Press(window, Qt::Key_F12);
        EXPECT_EQ(previews, before + 1);
        // Keys without an action do nothing.
        Press(window, Qt::Key_F9);
        Press(window, Qt::Key_F11);
        EXPECT_EQ(previews, before + 1);
        // Picture is the tab of the last row above, Shift+F4, so F12, F9 and F11 have not switched
        // it.
        EXPECT_EQ(tools::ToolWindow()->CurrentTab(), QStringLiteral("Picture"));
    }
}

TEST_F(KeyboardTest, NoShortcutActsWhileTheProgramIsMinimised) {
    FillPage();
    BlankPanel::toTopCalls = 0;
    // The starting state is chosen so that a key that acted would show: Esc would give "0000", F2
    // would leave the Page tab, Delete would shorten the strings and Ctrl+T would raise the to-top
    // count.
    Page().PageElementByZOrder(1)->SelectIt();
    tools::ToolWindow()->ToPageTab(false);
    controls::ImageWindow().LetWindowState(controls::vbMinimized);
    // Without the minimised state the checks below would say nothing about it, so the test stops
    // here if it was not reached.
    ASSERT_TRUE(controls::ImageWindow().AppIsMinimized());
    for (QWidget* window : Windows()) {
        SCOPED_TRACE(window->objectName().toStdString());
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_F4, Qt::Key_F8, Qt::Key_F12, Qt::Key_Delete, Qt::Key_Escape})
            Press(window, key);
        for (Qt::Key key : {Qt::Key_A, Qt::Key_D, Qt::Key_K, Qt::Key_P, Qt::Key_T})
            Press(window, key, Qt::ControlModifier);
    }
    EXPECT_EQ(tools::ToolWindow()->CurrentTab(), QStringLiteral("Page"));
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(Selection(), QStringLiteral("1000"));
    EXPECT_EQ(Kinds(), QStringLiteral("cpcp"));
    EXPECT_EQ(BlankPanel::toTopCalls, 0);
    controls::ImageWindow().LetWindowState(controls::vbNormal);
    // The same key works again once the window is back to normal, so the minimised state was what
    // held it back.
    Press(main, Qt::Key_Escape);
    EXPECT_EQ(Selection(), QStringLiteral("0000"));
}

TEST_F(KeyboardTest, InATextBoxOnlyTheFunctionKeysAct) {
    FillPage();
    // Starts on the Album tab, so that F3 at the end has a tab to leave.
    tools::ToolWindow()->ToAlbumTab(true);
    tools::ctlAlbumTool* album = tools::ToolWindow()->psfrmAlbumTool();
    Control<QPlainTextEdit>(album, "txtNotes").setFocus();
    Control<QPlainTextEdit>(album, "txtNotes").setPlainText(QStringLiteral("ab"));
    // With the cursor at the start, Delete takes the "a" and leaves "b", which shows that the key
    // reached the box and not the page.
    Control<QPlainTextEdit>(album, "txtNotes").moveCursor(QTextCursor::Start);
    Page().PageElementByZOrder(2)->SelectIt();
    // This local does not hide the namespace: a name before :: is looked up among namespaces and
    // types only, so tools::ToolWindow() still works below.
    QWidget* tools = tools::ToolWindow();
    Press(tools, Qt::Key_Delete);
    Press(tools, Qt::Key_Escape);
    Press(tools, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Page().PageElementCount(), 4);
    EXPECT_EQ(Selection(), QStringLiteral("0100"));
    EXPECT_EQ(Control<QPlainTextEdit>(album, "txtNotes").toPlainText(), QStringLiteral("b"));
    Press(tools, Qt::Key_F3);
    EXPECT_EQ(tools::ToolWindow()->CurrentTab(), QStringLiteral("Page"));
}

TEST_F(KeyboardTest, InATextBoxOfTheMainWindowOnlyTheFunctionKeysAct) {
    // Every kind of box that takes typed text, placed on the main window as an editor of its own
    // would be: the page's Delete, Esc and Ctrl+A stay the box's; F3 still switches the tab.
    FillPage();
    ConfirmAnswerer yes(true);  // a Delete that leaked through would delete without a question
    // The lambdas return different widget types; std::function converts each result to QWidget*,
    // so one loop can handle all the boxes.
    const struct {
        const char* kind;
        std::function<QWidget*(QWidget*)> make;
    } boxes[] = {
        {"line edit", [](QWidget* w) { return new QLineEdit(QStringLiteral("ab"), w); }},
        {"text edit", [](QWidget* w) { return new QTextEdit(QStringLiteral("ab"), w); }},
        {"plain text edit", [](QWidget* w) { return new QPlainTextEdit(QStringLiteral("ab"), w); }},
        {"spin box", [](QWidget* w) { return new QSpinBox(w); }},
        {"editable combo box",
         [](QWidget* w) {
             auto* combo = new QComboBox(w);
             combo->setEditable(true);
             combo->setEditText(QStringLiteral("ab"));
             return combo;
         }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.kind);
        tools::ToolWindow()->ToAlbumTab(true);
        QWidget* box = b.make(main);
        box->setGeometry(20, 60, 120, 40);
        box->show();
        main->activateWindow();
        // A widget has the application's focus only in the active window, so the window must be
        // active before the box is given the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Spin boxes and editable combo boxes contain a line edit, so the focus may be on the
            // box or on a child of it; either will do.
            return box->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == box;
        }));
        // Brings the selection back to "0100" for each box. Esc would make it "0000", Ctrl+A
        // "1111" and Ctrl+K "1010", so any of them reaching the page would show.
        Page().UnSelectAll();
        Page().PageElementByZOrder(2)->SelectIt();
        Press(main, Qt::Key_Delete);
        Press(main, Qt::Key_Escape);
        Press(main, Qt::Key_A, Qt::ControlModifier);
        Press(main, Qt::Key_K, Qt::ControlModifier);
        EXPECT_EQ(Page().PageElementCount(), 4);
        EXPECT_EQ(Selection(), QStringLiteral("0100"));
        Press(main, Qt::Key_F3);
        EXPECT_EQ(tools::ToolWindow()->CurrentTab(), QStringLiteral("Page"));
        // Removes the box from the main window before the next one is placed at the same spot.
        delete box;
    }
}

TEST_F(KeyboardTest, KeysOnALockedPageActAsOnAnyOther) {
    FillPage();
    main->LockPage();
    Press(main, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Selection(), QStringLiteral("1111"));
    // Four selected elements bring up the question, and yes lets the delete go through on the
    // locked page.
    ConfirmAnswerer yes(true);
    Press(main, Qt::Key_Delete);
    EXPECT_EQ(Page().PageElementCount(), 0);
}

}  // namespace
