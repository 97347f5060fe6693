// Skinned push buttons with a caption: where the caption lies, how it moves, and the modal kind
// that its dialog presses.

#include "SkinnedButtonFixture.h"
#include "platform/common/ProgramError.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/frmFatalErrorMsg.h"
#include "support/FindControl.h"

using testsupport::Control;

using namespace buttons;

namespace {

// Returns 0 when the call throws nothing, so a setter that wrongly accepts a value fails the
// comparison. Only ProgramError is caught; any other exception goes on to the test framework.
template <class F>
int ErrorNumber(F&& f) {
    try {
        f();
    } catch (const ProgramError& e) {
        return e.Number;
    }
    return 0;
}

// The caption is a label of its own above the painted face. The tests therefore read the face from
// the panel's image, and the caption's place and text from the label.
class TextPushButtonTest : public SkinnedButtonTest {
protected:
    void SetUp() override {
        SkinnedButtonTest::SetUp();
        WriteFaces(QStringLiteral("FXSetMattingWidth"), 88, 25);
    }

    // The catcher and text members point to the controls of the last button made, so a second call
    // loses the first button's. The final argument, 5, is the caption's offset below the top of
    // the face.
    std::shared_ptr<clsPushButtonText> Make(int top, int left,
                                            const QString& caption = QStringLiteral("3.45")) {
        auto b = std::make_shared<clsPushButtonText>();
        // Created before the label, the catcher starts out beneath it in Qt's stacking order. The
        // button has to raise it, which the child order check in the first test shows.
        catcher = new ui::ClickLabel(&panel);
        text = new QLabel(&panel);
        b->SetControls(catcher, text, &panel);
        b->ButtonSetup(top, left, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"), caption, 5);
        return b;
    }

    // Wider than the default of 200 because one test moves an 88 wide button to left 114, where it
    // ends at 202.
    TestPanel panel{QSize(240, 140)};
    ui::ClickLabel* catcher = nullptr;
    QLabel* text = nullptr;
};

TEST_F(TextPushButtonTest, TheCaptionFillsTheFaceWidthBelowItsOffsetCentredUnderTheCatcher) {
    auto b = Make(20, 30);
    // The caption starts at 20 + 5 = 25, spans the full face width of 88 and keeps the remaining
    // height, 25 - 5 = 20.
    EXPECT_EQ(text->geometry(), QRect(30, 25, 88, 20));
    EXPECT_EQ(catcher->geometry(), QRect(30, 20, 88, 25));
    EXPECT_EQ(text->text(), QStringLiteral("3.45"));
    EXPECT_EQ(b->TextContent(), QStringLiteral("3.45"));
    EXPECT_EQ(b->Alignment(), 2);
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(b->TextTop(), 5);
    EXPECT_EQ(b->TextLeft(), 0);
    // The catcher lies above the caption, so the caption never takes the mouse.
    const auto children = panel.children();
    EXPECT_GT(children.indexOf(catcher), children.indexOf(text));
    // The panel is not shown in this test, so isVisible would be false; isVisibleTo asks whether
    // the label would appear along with its parent.
    EXPECT_TRUE(text->isVisibleTo(&panel));
    EXPECT_EQ(panel.At(30, 20), kReady);
    EXPECT_EQ(b->Width(), 88);
    EXPECT_EQ(b->Height(), 25);
}

TEST_F(TextPushButtonTest, TheCaptionIsDrawnOverTheFaceInTheShownWindow) {
    auto b = Make(20, 30, QStringLiteral("WWWWWWWW"));
    // White letters stand out from the green face, so the pixels of each can be counted.
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    text->setPalette(pal);
    ShowWindow(panel);
    // A grab includes the child widgets, whereas the panel's own image holds only the painted face
    // and would show no caption.
    const QImage shown = panel.grab().toImage();
    int white = 0, ready = 0;
    for (int y = 20; y < 45; ++y)
        for (int x = 30; x < 118; ++x) {
            const QColor c(shown.pixel(x, y));
            // The limit is below full white so that softened letter edges count too.
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++white;
            if (c == kReady) ++ready;
        }
    EXPECT_GT(white, 20);  // the caption's letters
    // More than 1100 of the 2200 face pixels must stay green, so the label may not fill its
    // background over the face.
    EXPECT_GT(ready, 88 * 25 / 2);
    // No letter in the caption's offset band above it.
    for (int x = 30; x < 118; ++x) EXPECT_EQ(QColor(shown.pixel(x, 21)), kReady) << x;
}

TEST_F(TextPushButtonTest, TextLeftAlignmentAndContentMoveAndChangeOnlyTheCaption) {
    auto b = Make(20, 30);
    b->LetTextLeft(3);
    // The offset is measured from the button and not from the last position: 30 + 7 = 37, where
    // adding up both calls would give 40.
    b->LetTextLeft(7);
    EXPECT_EQ(text->geometry(), QRect(37, 25, 88, 20));
    EXPECT_EQ(b->TextLeft(), 7);
    b->LetAlignment(0);
    EXPECT_EQ(b->Alignment(), 0);
    EXPECT_TRUE(text->alignment() & Qt::AlignLeft);
    b->LetAlignment(1);
    EXPECT_EQ(b->Alignment(), 1);
    // A value outside 0 to 2 gives 380, while 70000, too large for a 16-bit integer, gives 6.
    // Neither may alter the alignment, which stays at the last accepted value, 1.
    EXPECT_EQ(ErrorNumber([&] { b->LetAlignment(3); }), 380);
    EXPECT_EQ(ErrorNumber([&] { b->LetAlignment(70000); }), 6);
    EXPECT_EQ(b->Alignment(), 1);
    const int before = panel.refreshes;
    b->LetTextContent(QStringLiteral("33.88"));
    EXPECT_EQ(text->text(), QStringLiteral("33.88"));
    // Only the label changes, so the panel is not asked to repaint.
    EXPECT_EQ(panel.refreshes, before);
}

TEST_F(TextPushButtonTest, ACaptionChangedWhileHeldDownKeepsTheDepressedFace) {
    auto b = Make(20, 30);
    ShowWindow(panel);
    Press(panel, catcher);
    RunTicks();
    b->LetTextContent(QStringLiteral("no change"));
    EXPECT_EQ(text->text(), QStringLiteral("no change"));
    // The new caption must not bring the ready face back while the mouse is still down; that waits
    // for the release and its tick.
    EXPECT_EQ(panel.At(40, 22), kDepressed);
    Release(panel, catcher);
    RunTicks();
    EXPECT_EQ(panel.At(40, 22), kReady);
}

TEST_F(TextPushButtonTest, ADisabledTextButtonShowsGreyWithItsCaptionAndRaisesNoClick) {
    auto b = Make(20, 30);
    int clicks = 0;
    b->Click = [&] { ++clicks; };
    ShowWindow(panel);
    b->LetEnabled(false);
    EXPECT_EQ(panel.At(40, 22), kGrey);
    EXPECT_EQ(text->text(), QStringLiteral("3.45"));
    EXPECT_TRUE(text->isVisibleTo(&panel));
    // The label itself stays enabled, so Qt does not draw the caption in its disabled colour on
    // the grey face.
    EXPECT_TRUE(text->isEnabled());
    Press(panel, catcher);
    Release(panel, catcher);
    RunTicks();
    EXPECT_EQ(clicks, 0);
    b->LetEnabled(true);
    Press(panel, catcher);
    Release(panel, catcher);
    RunTicks();
    // A total of 1 also shows that the press made while disabled was dropped and not kept until
    // the button was enabled.
    EXPECT_EQ(clicks, 1);
}

TEST_F(TextPushButtonTest, MovingPaintsTheFirstBackgroundBackAndShowsTheButtonAtItsNewPlace) {
    auto b = Make(20, 30);
    b->LetTextLeft(7);
    b->LetVisible(false);
    EXPECT_FALSE(text->isVisibleTo(&panel));
    EXPECT_FALSE(catcher->isVisibleTo(&panel));
    EXPECT_EQ(panel.At(40, 22), kPanel);
    // Moving a hidden button also shows it again: the face, the catcher and the caption all appear
    // at the new place.
    b->LetTop(61);
    EXPECT_TRUE(b->Visible());
    EXPECT_TRUE(text->isVisibleTo(&panel));
    EXPECT_EQ(catcher->geometry(), QRect(30, 61, 88, 25));
    // Both offsets travel with the button: 30 + 7 = 37 across and 61 + 5 = 66 down.
    EXPECT_EQ(text->geometry(), QRect(37, 66, 88, 20));
    EXPECT_EQ(panel.At(40, 62), kReady);
    EXPECT_EQ(panel.At(40, 22), kPanel);
    b->LetLeft(114);
    EXPECT_EQ(catcher->geometry(), QRect(114, 61, 88, 25));
    EXPECT_EQ(text->geometry(), QRect(121, 66, 88, 20));
    EXPECT_EQ(panel.At(120, 62), kReady);
    EXPECT_EQ(panel.At(40, 62), kPanel);
    // Hiding after a move paints the pixels captured at the first place, at the new place.
    b->LetVisible(false);
    EXPECT_EQ(panel.At(120, 62), kPanel);
}

// A dialog: painting host and deferred-press host at once.
class TestDialog : public QWidget, public controls::ModalButtonHost {
public:
    // The host starts with its timer off and no action set, so a tick has nothing to perform until
    // a button hands over a press. The picture is as large as the dialog and is what the buttons
    // paint on.
    TestDialog() : controls::ModalButtonHost(this, QStringLiteral("TestDialog")) {
        resize(220, 160);
        picture = new ui::PictureBox(this, QColor(40, 90, 160));
        QImage surface(220, 160, QImage::Format_RGB32);
        surface.fill(QColor(40, 90, 160));
        picture->SetPicture(surface);
        TimerPbu().LetEnabled(false);
        TimerPbu().LetInterval(10);
        SetAction(controls::pbaNone);
    }
    gdi::HDC Get_hDC() override { return picture->hDC(); }
    void RefreshMe() override { picture->Refresh(); }
    ui::PictureBox* picture;
};

TEST_F(TextPushButtonTest, TheModalKindIsPressedByItsOwnDialogEvenWhileThePanelHostHasAPress) {
    // Registration comes first because NewModalTextButton is expected to return this family's
    // class, which the cast below checks.
    controls::RegisterSkinnedButtons();
    TestDialog dialog;
    auto ok = controls::NewModalTextButton();
    ASSERT_TRUE(std::dynamic_pointer_cast<clsPushButtonTextModal>(ok));
    auto* okClick = new ui::ClickLabel(&dialog);
    auto* okText = new QLabel(&dialog);
    ok->SetControls(okClick, okText, &dialog);
    ok->ButtonSetup(61, 17, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"), QStringLiteral("OK"),
                    5);
    int okClicks = 0;
    ok->Click = [&] { ++okClicks; };
    EXPECT_EQ(okText->geometry(), QRect(17, 66, 88, 20));
    EXPECT_EQ(QColor(dialog.picture->Image().pixel(20, 63)), kReady);

    // A panel button's press waits on the hidden application window meanwhile.
    auto panelButton = Make(20, 30);
    int panelClicks = 0;
    panelButton->Click = [&] { ++panelClicks; };
    // The catcher is called directly because the panel is never shown here and so has no window to
    // send the mouse through.
    catcher->MouseDown(1, 0, 1, 1);
    EXPECT_EQ(controls::ImageWindow().PendingAction(), controls::pbaMouseDown);

    // Held before the press, so that the pending action can be read before it is performed. The
    // dialog is gone by the time TearDown runs; the timer pointer kept by HoldTicks is then null
    // and is skipped.
    HoldTicks(dialog);
    ShowWindow(dialog);
    Press(dialog, okClick);
    Release(dialog, okClick);
    // The release came before any tick, so the dialog's slot has already moved on from the press
    // to the click.
    EXPECT_EQ(dialog.PendingAction(), controls::pbaClick);
    // The dialog's press did not touch the hidden application window's slot.
    EXPECT_EQ(controls::ImageWindow().PendingAction(), controls::pbaMouseDown);
    // This steps both hosts. The panel button had only a mouse down waiting, so it ends up
    // depressed with no click, while the dialog's button clicks and returns to its ready face.
    RunTicks();
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(panelClicks, 0);
    EXPECT_EQ(QColor(dialog.picture->Image().pixel(20, 63)), kReady);
    EXPECT_EQ(panel.At(40, 22), kDepressed);
}

TEST_F(TextPushButtonTest, TheFatalErrorWindowsExitIsThisFamilysButtonAndItsDialogPressesIt) {
    controls::RegisterSkinnedButtons();
    controls::frmFatalErrorMsg window;
    ASSERT_TRUE(std::dynamic_pointer_cast<clsPushButtonTextModal>(window.pbutOK()));
    EXPECT_EQ(Control<QLabel>(window, "lblOKText").geometry(), QRect(106, 211, 88, 20));
    // Kept as a reference so that the later checks see each repaint; a copy would go on showing
    // the first face. The point (110, 208) lies on the button just above the caption, which starts
    // at 211.
    const QImage& image = window.Picture()->Image();
    EXPECT_EQ(QColor(image.pixel(110, 208)), fixture::kReadyColor);
    HoldTicks(window);
    ShowWindow(window);
    Press(window, &Control<ui::ClickLabel>(window, "lblOKClick"));
    RunTicks();
    EXPECT_EQ(QColor(image.pixel(110, 208)), fixture::kDepressedColor);
    // The press alone only changes the face. The window may close only once the release has been
    // turned into a click by a tick.
    EXPECT_TRUE(window.isVisible());
    Release(window, &Control<ui::ClickLabel>(window, "lblOKClick"));
    RunTicks();
    EXPECT_EQ(QColor(image.pixel(110, 208)), fixture::kReadyColor);
    EXPECT_FALSE(window.isVisible());
    // The click must end the dialog as accepted; the visibility check alone would also pass for a
    // window that was merely hidden or rejected.
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

}  // namespace
