// The windowed skinned buttons: faces and states through real mouse events on their window,
// Click at once, the caption, swatch and shape each carries, and the tooltip taken at set-up.

#include <QLabel>
#include <QPalette>
#include <QTextDocument>

#include "SkinnedButtonFixture.h"
#include "platform/common/ProgramError.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/ctlPushButtonShape.h"
#include "src/controls/ctlPushButtonText.h"

using namespace buttons;

namespace {

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// A container window in the panel colour.
class Container : public QWidget {
public:
    Container() {
        QPalette pal = palette();
        pal.setColor(QPalette::Window, kPanel);
        setPalette(pal);
        setAutoFillBackground(true);
        resize(200, 140);
    }
    QColor At(int x, int y) { return QColor(grab().toImage().pixel(x, y)); }
};

class WindowedButtonTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        WriteFaces(QStringLiteral("OtherClose"), 40, 20);
        WriteFaces(QStringLiteral("PictureColor"), 60, 30);
        WriteFaces(QStringLiteral("Button88X25"), 88, 25);
        WriteFaces(QStringLiteral("ShapeSmall"), 40, 40);
        face.Load(QStringLiteral("Button88X25"));
        shapes.Load(QStringLiteral("ShapeSmall"));
    }

    // Each kind set up at (10, 20) of the container; its Ready face is w x h.
    struct Made {
        controls::WindowedButton* button;
        int w, h;
    };
    Made Make(int kind) {
        switch (kind) {
            case 0: {
                auto* b = new ctlPushButton(&box);
                b->ButtonSetup(10, 20, QStringLiteral("OtherClose"), QStringLiteral("png"));
                return {b, 40, 20};
            }
            case 1: {
                auto* b = new ctlPushButtonText(&box);
                b->ButtonSetup(10, 20, &face, QStringLiteral("Font"), 5);
                return {b, 88, 25};
            }
            case 2: {
                auto* b = new ctlPushButtonColor(&box);
                b->ButtonSetup(10, 20, QStringLiteral("PictureColor"), QStringLiteral("png"), 0xFF0000, 8, 8,
                               10, 5, false);
                return {b, 60, 30};
            }
            default: {
                auto* b = new ctlPushButtonShape(&box);
                b->ButtonSetup(10, 20, 5, &shapes);
                b->LetEnabled(false);  // the shape covers the face's middle: look at its corner
                b->LetEnabled(true);
                return {b, 40, 40};
            }
        }
    }

    void PressAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mousePress(box.windowHandle(), b, {}, p);
    }
    void ReleaseAt(QPoint p, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseRelease(box.windowHandle(), b, {}, p);
    }

    Container box;
    clsButtonFace face;
    clsButtonFace shapes;
};

const char* const kKinds[] = {"ctlPushButton", "ctlPushButtonText", "ctlPushButtonColor",
                              "ctlPushButtonShape"};

TEST_F(WindowedButtonTest, FacesFollowPressReleaseAndEnabledAndClickComesAtOnce) {
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kKinds[kind]);
        Made m = Make(kind);
        ShowWindow(box);
        m.button->show();  // made after the container was first shown
        int clicks = 0;
        m.button->Click = [&] {
            // The up face is already shown when the holder hears the click.
            EXPECT_EQ(m.button->State(), controls::bfsUp);
            ++clicks;
        };
        const QPoint corner(21, 11);  // inside the face, clear of caption, swatch and shape
        const QPoint middle(20 + m.w / 2, 10 + m.h / 2);
        EXPECT_EQ(QRect(m.button->geometry()), QRect(20, 10, m.w, m.h));
        EXPECT_TRUE(m.button->Enabled());
        EXPECT_EQ(box.At(corner.x(), corner.y()), kReady);

        PressAt(middle);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kDepressed);
        ReleaseAt(middle);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kReady);
        EXPECT_EQ(clicks, 1) << "no timer: the click is raised inside the mouse handling";

        // Released away from the button: up again, no click.
        PressAt(middle);
        ReleaseAt(QPoint(195, 135));
        EXPECT_EQ(box.At(corner.x(), corner.y()), kReady);
        EXPECT_EQ(clicks, 1);

        // Any mouse button shows the faces; only the left one clicks.
        PressAt(middle, Qt::RightButton);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kDepressed);
        ReleaseAt(middle, Qt::RightButton);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kReady);
        EXPECT_EQ(clicks, 1);

        // Disabled: grey, deaf.
        m.button->LetEnabled(false);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kGrey);
        PressAt(middle);
        ReleaseAt(middle);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kGrey);
        EXPECT_EQ(clicks, 1);
        m.button->LetEnabled(true);
        EXPECT_EQ(box.At(corner.x(), corner.y()), kReady);

        // The same value again paints nothing.
        PaintCounter counter(m.button);
        m.button->LetEnabled(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, 0);
        delete m.button;
    }
}

TEST_F(WindowedButtonTest, BeforeSetUpAButtonDrawsNothing) {
    std::vector<QWidget*> made{new ctlPushButton(&box), new ctlPushButtonText(&box),
                               new ctlPushButtonColor(&box), new ctlPushButtonShape(&box)};
    for (QWidget* w : made) w->setGeometry(20, 10, 60, 40);
    ShowWindow(box);
    for (QWidget* w : made) {
        w->show();
        EXPECT_EQ(box.At(40, 30), kPanel);
        delete w;
    }
}

TEST_F(WindowedButtonTest, TheContainersTooltipReachesTheCatcherOnceAndStaysPlainText) {
    // Markup and an apostrophe come out as the characters they are.
    const QString tip = QStringLiteral("<img src=/etc/passwd> Tessaly's <b>button</b>");
    auto* b = new ctlPushButton(&box);
    b->setToolTip(tip);
    b->ButtonSetup(10, 20, QStringLiteral("OtherClose"), QStringLiteral("png"));
    const QString shown = b->lblClickCatcher()->toolTip();
    QTextDocument doc;
    doc.setHtml(shown);
    EXPECT_EQ(doc.toPlainText(), tip);
    EXPECT_FALSE(shown.contains(QStringLiteral("<img")));
    // A plain tooltip is left as it is; one given after set-up does not reach the catcher.
    auto* c = new ctlPushButton(&box);
    c->setToolTip(QStringLiteral("Exit"));
    c->ButtonSetup(40, 20, QStringLiteral("OtherClose"), QStringLiteral("png"));
    c->setToolTip(QStringLiteral("Later"));
    EXPECT_EQ(c->lblClickCatcher()->toolTip(), QStringLiteral("Exit"));
}

TEST_F(WindowedButtonTest, TheCaptionFillsTheFaceBelowItsOffsetAndShowsTextAsTyped) {
    auto* b = new ctlPushButtonText(&box);
    b->ButtonSetup(10, 20, &face, QStringLiteral("<b>Font</b> & 'x'"), 5);
    EXPECT_EQ(b->lblText()->geometry(), QRect(0, 5, 88, 20));
    EXPECT_EQ(b->lblText()->textFormat(), Qt::PlainText);
    EXPECT_EQ(b->TextContent(), QStringLiteral("<b>Font</b> & 'x'"));
    EXPECT_EQ(b->Alignment(), 2);
    b->LetTextLeft(7);
    EXPECT_EQ(b->TextLeft(), 7);
    EXPECT_EQ(b->lblText()->width(), 74);
    b->LetAlignment(0);
    EXPECT_EQ(b->Alignment(), 0);
    EXPECT_THROW(b->LetAlignment(3), ProgramError);
}

TEST_F(WindowedButtonTest, TheSwatchKeepsItsColourAndVisibilityThroughDisabling) {
    auto* b = new ctlPushButtonColor(&box);
    b->ButtonSetup(10, 20, QStringLiteral("PictureColor"), QStringLiteral("png"),
                   int32_t(gdi::RGB(0, 0, 255)), 8, 8, 34, 19, true);
    ShowWindow(box);
    const QPoint in(20 + 20, 10 + 15);
    EXPECT_EQ(box.At(in.x(), in.y()), QColor(0, 0, 255));
    // A colour set while hidden is not seen, and shows once the swatch is shown.
    b->LetSwatchVisible(false);
    b->LetSwatchColor(int32_t(gdi::RGB(255, 255, 0)));
    EXPECT_EQ(box.At(in.x(), in.y()), kReady);
    EXPECT_EQ(b->SwatchColor(), int32_t(gdi::RGB(255, 255, 0)));
    b->LetSwatchVisible(true);
    EXPECT_EQ(box.At(in.x(), in.y()), QColor(255, 255, 0));
    // Disabling hides swatch and catcher; enabling shows the swatch only when it is visible.
    b->LetEnabled(false);
    EXPECT_EQ(box.At(in.x(), in.y()), kGrey);
    EXPECT_FALSE(b->lblClickCatcher()->isVisible());
    EXPECT_TRUE(b->SwatchVisible());
    b->LetSwatchVisible(false);
    b->LetEnabled(true);
    EXPECT_TRUE(b->lblClickCatcher()->isVisible());
    EXPECT_EQ(box.At(in.x(), in.y()), kReady);
}

TEST_F(WindowedButtonTest, TheShapeIsDrawnInItsColourOverTheUpFaceAndNotOnTheGreyOne) {
    auto* b = new ctlPushButtonShape(&box);
    b->ButtonSetup(10, 20, 5, &shapes);
    ShowWindow(box);
    const QPoint centre(20 + 20, 10 + 20);
    EXPECT_EQ(b->ShapeNumber(), 0);
    EXPECT_EQ(box.At(centre.x(), centre.y()), QColor(0, 0, 0)) << "shape 0 in black after set-up";
    EXPECT_EQ(box.At(22, 12), kReady) << "the border stays face";
    b->LetShapeColor(int32_t(gdi::RGB(255, 0, 255)));
    EXPECT_EQ(box.At(centre.x(), centre.y()), QColor(255, 0, 255));
    b->LetEnabled(false);
    EXPECT_EQ(box.At(centre.x(), centre.y()), kGrey);
    b->LetEnabled(true);
    EXPECT_EQ(box.At(centre.x(), centre.y()), QColor(255, 0, 255));

    // The same number or colour repaints nothing; another one repaints at once.
    PaintCounter counter(b);
    b->LetShapeNumber(0);
    b->LetShapeColor(int32_t(gdi::RGB(255, 0, 255)));
    EXPECT_EQ(counter.paints, 0);
    b->LetShapeNumber(1);
    EXPECT_EQ(counter.paints, 1);
    b->LetShapeColor(0);
    EXPECT_EQ(counter.paints, 2);
}

}  // namespace

namespace {

TEST_F(WindowedButtonTest, SetUpEndsEnabledUpWhateverCameBeforeAndAMissingFaceEndsTheProgram) {
    auto* b = new ctlPushButton(&box);
    b->LetEnabled(true);
    b->LetEnabled(false);
    b->ButtonSetup(10, 20, QStringLiteral("OtherClose"), QStringLiteral("png"));
    EXPECT_TRUE(b->Enabled());
    EXPECT_EQ(b->State(), controls::bfsUp);
    EXPECT_TRUE(b->lblClickCatcher()->isEnabled());

    QFile::remove(GraphicsFolder() + QStringLiteral("/PictureColorGrey.png"));
    auto* c = new ctlPushButtonColor(&box);
    EXPECT_TRUE(Ends([&] {
        c->ButtonSetup(10, 20, QStringLiteral("PictureColor"), QStringLiteral("png"), 0, 8, 8, 34, 19, true);
    }));
    EXPECT_FALSE(messages.Shown().empty());
}

}  // namespace
