// The titles that window lists and the taskbar show for the skinned windows and dialogs: each
// names what the window is for (the program's own name is added by the window system), none is
// empty or a form's name.

#include <QRegularExpression>
#include <functional>
#include <memory>

#include "DialogFixture.h"
#include "src/controls/frmAbout.h"
#include "src/controls/frmAddAlbum.h"
#include "src/controls/frmAlbumName.h"
#include "src/controls/frmBigNumIn.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmFatalErrorMsg.h"
#include "src/controls/frmFormatLoad.h"
#include "src/controls/frmPickShape.h"
#include "src/controls/frmPopupMenu.h"
#include "src/controls/frmProgress.h"
#include "src/controls/frmRecap.h"
#include "src/controls/frmSmallNumIn.h"

namespace {

// Builds each window, reads its title and compares it with the expected text. Windows that can be
// made freely come from a table and live for one pass of the loop; the shape picker and the
// progress window are reached through their access functions and unloaded by hand.
class WindowTitlesTest : public DialogTest {};

TEST_F(WindowTitlesTest, EveryWindowAndDialogIsTitledByItsPurpose) {
    using Make = std::function<std::unique_ptr<QWidget>()>;
    const struct {
        const char* window;
        // A function rather than a finished window, so that each one is built only when its turn
        // comes and no two from the table exist together.
        Make make;
        const char* title;
    } cases[] = {
        {"frmAbout", [] { return std::make_unique<controls::frmAbout>(); }, "About"},
        {"frmAddAlbum", [] { return std::make_unique<controls::frmAddAlbum>(); }, "Add a New Album"},
        {"frmAlbumName", [] { return std::make_unique<controls::frmAlbumName>(); }, "Edit Album Name"},
        {"frmBigNumIn", [] { return std::make_unique<controls::frmBigNumIn>(); }, "Enter a Number"},
        {"frmSmallNumIn", [] { return std::make_unique<controls::frmSmallNumIn>(); }, "Enter a Number"},
        {"frmConfirm", [] { return std::make_unique<controls::frmConfirm>(); }, "Please Confirm"},
        {"frmFatalErrorMsg", [] { return std::make_unique<controls::frmFatalErrorMsg>(); }, "Fatal Error"},
        {"frmFormatLoad", [] { return std::make_unique<controls::frmFormatLoad>(); }, "Load Saved Format"},
        {"frmRecap", [] { return std::make_unique<controls::frmRecap>(); }, "Album Recap"},
        {"frmPopupMenu", [] { return std::make_unique<frmPopupMenu>(); }, "Menu"},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<QWidget> w = c.make();
        EXPECT_EQ(w->windowTitle(), QLatin1String(c.title)) << c.window;
        // The word boundaries matter: "Load Saved Format" contains the letters "Form" but not the
        // word, so it passes.
        EXPECT_FALSE(w->windowTitle().contains(QRegularExpression(QStringLiteral("\\bForm\\b")))) << c.window;
    }
    // The windows the program keeps one of.
    EXPECT_EQ(controls::PickShapeWindow().windowTitle(), QStringLiteral("Choose a Shape"));
    // The test holds only a reference to this window, so nothing here would destroy it at the end
    // of the scope; the unload call does.
    controls::UnloadPickShapeWindow();
    // Registration comes before the progress window is first asked for.
    controls::RegisterProgressWindow();
    EXPECT_EQ(controls::ProgressWindow().windowTitle(), QStringLiteral("Operation in Progress"));
    controls::UnloadProgressWindow();
}

}  // namespace
