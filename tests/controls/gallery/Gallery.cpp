// A gallery of the skinned controls: a tool-panel-like window with one button of each kind in
// each state, and the fatal-error window beside it. With --shots FOLDER it writes a picture of
// each window into FOLDER and ends.

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <vector>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/ProcessEnd.h"
#include "src/controls/SkinnedButtons.h"
#include "src/controls/WindowBase.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonRadio.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/ctlTYImage.h"
#include "src/controls/frmFatalErrorMsg.h"
#include "src/controls/frmImage.h"
#include "src/core/modCallStack.h"
#include "src/core/modError.h"
#include "src/imaging/ImgX.h"

namespace {

// Lays out sample buttons on one panel, forces each into the state its note names, and can save
// what the screen then shows. main prepares the folder variable and the window classes, lets Build
// fill a GalleryPanel, and puts a sample error window next to it. The button objects draw through
// the panel, which is their ButtonHost, and take the mouse through child labels that it hands out.
// Some states appear only once the event loop runs, so the pictures are taken from a timer and not
// straight after show.
const QColor kPanelColor(0xee, 0xf1, 0xf5);

// A tool panel: painting host with a persistent image.
class GalleryPanel : public ui::PictureBox, public controls::ButtonHost {
public:
    GalleryPanel() : ui::PictureBox(nullptr, kPanelColor) {
        setWindowTitle(QStringLiteral("Skinned buttons"));
        // All that Build places starts inside these 420 by 330 pixels: the rightmost button at x
        // 304, the lowest note at y 306. Another row below needs a taller surface.
        QImage surface(420, 330, QImage::Format_RGB32);
        surface.fill(kPanelColor);
        SetPicture(surface);
    }
    // Both overrides send the buttons' requests to the picture box, so they paint on the panel's
    // own surface and not on widgets of their own.
    gdi::HDC Get_hDC() override { return hDC(); }
    void RefreshMe() override { Refresh(); }

    // A note under a button, saying what state it shows.
    void Note(int x, int y, const QString& text) {
        auto* l = new QLabel(text, this);
        QFont f = l->font();
        f.setPointSize(7);
        l->setFont(f);
        l->move(x, y);
    }
    // The label is a child of the panel, which deletes it; callers keep only a plain pointer.
    ui::ClickLabel* Catcher() { return new ui::ClickLabel(this); }
    QLabel* Caption() {
        auto* l = new QLabel(this);
        QFont f = l->font();
        f.setPointSize(8);
        l->setFont(f);
        return l;
    }

    // The button objects are no child widgets, so this list is what keeps them alive after Build
    // returns. As a member it is destroyed before the base class deletes the child labels, so the
    // buttons go before the labels they were given.
    std::vector<std::shared_ptr<void>> keep;
    ctlTYImage* title = nullptr;
};

// For each button the order is SetControls, ButtonSetup, then the state. Mind the coordinates:
// CtlSetup and ButtonSetup take top before left, while Note takes left before top.
void Build(GalleryPanel& p) {
    // Tab icons and a title bar: image controls.
    const char* icons[] = {"AlbumIcon.png", "PageIcon.png", "PictureIcon.png", "FXIcon.png"};
    const char* tips[] = {"Album Tab", "Page Tab", "Picture Tab", "Special Effects Tab"};
    for (int i = 0; i < 4; ++i) {
        auto* icon = new ctlTYImage(&p);
        icon->setToolTip(QLatin1String(tips[i]));
        icon->CtlSetup(0, i * 51, QLatin1String(icons[i]));
    }
    p.title = new ctlTYImage(&p);
    p.title->CtlSetup(39, 0, QStringLiteral("PictureTitlebar.png"));

    // Plain push buttons: Ready, Depressed (held down), Grey.
    int y = 66;
    // The lefts are 10, 100 and 190, and each note sits 18 below its button's top, at y 84.
    for (int i = 0; i < 3; ++i) {
        auto b = std::make_shared<clsPushButton>();
        auto* c = p.Catcher();
        b->SetControls(c, &p);
        b->ButtonSetup(y, 10 + i * 90, QStringLiteral("MarkEverything"), QStringLiteral("png"));
        if (i == 1) c->MouseDown(1, 0, 1, 1);  // held down: shown at the next tick
        if (i == 2) b->LetEnabled(false);
        p.Note(10 + i * 90, y + 18,
               QStringLiteral("plain: ") + QLatin1String(i == 0   ? "Ready"
                                                         : i == 1 ? "Depressed"
                                                                  : "Grey"));
        p.keep.push_back(b);
    }
    // A radio group (one on, one off) and a grey radio.
    y = 112;
    std::shared_ptr<clsPushButtonRadio> radios[3];
    const char* radioRoots[] = {"PrintingInches", "PrintingCm", "PrintingCm"};
    for (int i = 0; i < 3; ++i) {
        radios[i] = std::make_shared<clsPushButtonRadio>();
        radios[i]->SetControls(p.Catcher(), &p);
        radios[i]->ButtonSetup(y, 10 + i * 90, QLatin1String(radioRoots[i]), QStringLiteral("png"));
        p.keep.push_back(radios[i]);
    }
    radios[0]->LetPressed(true);
    radios[2]->LetEnabled(false);
    // Each of the first two radios releases the other when clicked; the grey third is outside the
    // group. The handlers hold plain pointers because shared ones would make the two radios own
    // each other and never be freed. The panel's list keeps both alive.
    radios[0]->Click = [r = radios[1].get()] { r->LetPressed(false); };
    radios[1]->Click = [r = radios[0].get()] { r->LetPressed(false); };
    p.Note(10, y + 25, QStringLiteral("radio: on"));
    p.Note(100, y + 25, QStringLiteral("radio: off"));
    p.Note(190, y + 25, QStringLiteral("radio: Grey"));
    // Two-state buttons: on and off.
    y = 156;
    const char* flipRoots[] = {"FXFlipHorizontal", "FXFlipVertical"};
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_shared<clsPushButtonBiState>();
        b->SetControls(p.Catcher(), &p);
        b->ButtonSetup(y, 10 + i * 100, QLatin1String(flipRoots[i]), QStringLiteral("png"));
        if (i == 0) b->LetPressed(true);
        p.Note(10 + i * 100, y + 32, QStringLiteral("two-state: ") + QLatin1String(i == 0 ? "on" : "off"));
        p.keep.push_back(b);
    }
    // Text buttons: Ready with a value, centred; Depressed; Grey; left-aligned with an offset.
    y = 206;
    struct T {
        const char* root;
        const char* text;
        int left;
        const char* note;
    } texts[] = {{"FXSetMattingWidth", "0 (no matting)", 10, "text: Ready"},
                 {"FXSetMattingWidth", "About", 108, "text: Depressed"},
                 {"FXSetMattingWidth", "OK", 206, "text: Grey"},
                 {"PictureWidth", "3.45", 304, "text: value"}};
    for (int i = 0; i < 4; ++i) {
        auto b = std::make_shared<clsPushButtonText>();
        auto* c = p.Catcher();
        b->SetControls(c, p.Caption(), &p);
        b->ButtonSetup(y, texts[i].left, QLatin1String(texts[i].root), QStringLiteral("png"),
                       QLatin1String(texts[i].text), 5);
        // The timer needs a running event loop, so this press comes after main has entered it, and
        // well ahead of the pictures at 800 ms.
        if (i == 1) {
            // Held down after the first press has been served.
            QTimer::singleShot(60, [c] { c->MouseDown(1, 0, 1, 1); });
        }
        if (i == 2) b->LetEnabled(false);
        p.Note(texts[i].left, y + 28, QLatin1String(texts[i].note));
        p.keep.push_back(b);
    }
    // The program-wide face set, its three faces drawn as the windowed buttons will draw them.
    modUtilities::LoadButtonFace();
    // Fetched only after LoadButtonFace has filled the set; the pointer is borrowed and not
    // deleted here.
    const clsButtonFace* face = modUtilities::ButtonFace();
    const std::unique_ptr<ImgX> faces[] = {face->ImageReady(), face->ImageDepressed(), face->ImageGrey()};
    // The lefts 10, 108 and 206 repeat those of the first three text buttons, so the faces stand
    // in the same columns.
    for (int i = 0; i < 3; ++i)
        faces[i]->Render(p.Get_hDC(), 0, 0, 0, 0, 10 + i * 98, 256, 0, 0, gdi::SRCCOPY);
    p.Note(10, 284, QStringLiteral("face set \"Button88X25\": Ready, Depressed, Grey"));
    p.Note(10, 306, QStringLiteral("image controls: tab icons and the panel's title bar (top)"));
}

// Takes the window from the screen first; if that gives nothing, or a picture under 10 pixels
// wide, the widget draws itself into one instead. The result is false when the file cannot be
// written.
bool Shoot(QWidget& w, const QString& file) {
    QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    QPixmap shot = screen->grabWindow(w.winId());
    if (shot.isNull() || shot.width() < 10) shot = w.grab();
    return shot.save(file);
}

}  // namespace

int main(int argc, char** argv) {
    // A folder the caller has set is kept; an unset or empty variable gets the built-in default,
    // before any window is made.
    if (qEnvironmentVariableIsEmpty("TYPHOTOALBUM_FOLDER"))
        qputenv("TYPHOTOALBUM_FOLDER", TY_PROGRAM_FOLDER_DEFAULT);
    modCallStack::ResetCallStack();
    QApplication app(argc, argv);
    controls::RegisterWindowBase();
    controls::RegisterSkinnedButtons();

    QString shots;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--shots"));
    // With "--shots out" the option is at 1 and the list has 3 entries, so shots becomes "out". As
    // the last argument it has no folder: 2 is not below 2, shots stays empty and the gallery
    // stays open.
    if (at >= 0 && at + 1 < args.size()) shots = args[at + 1];

    GalleryPanel panel;
    Build(panel);
    panel.move(20, 20);
    panel.show();

    controls::frmFatalErrorMsg fatal(
        nullptr,
        modError::ErrorReason(3024, QStringLiteral("Could not find file '/home/ann/Albums/Holiday.mdb'.")));
    // The panel's surface reaches from x 20 to 440, so 480 keeps the windows apart; a screen grab
    // could otherwise catch one covering the other.
    fatal.move(480, 60);
    fatal.show();

    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        QTimer::singleShot(800, [&] {
            // If the first picture fails the second is not tried. A folder that could not be made
            // also ends here, as a failed save and exit status 1.
            const bool ok = Shoot(panel, shots + QStringLiteral("/buttons-gallery.png")) &&
                            Shoot(fatal, shots + QStringLiteral("/fatal-error-window.png"));
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
