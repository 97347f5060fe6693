#pragma once
// The album summary: a borderless window with a scrolling fixed-pitch console that lists the
// current album's name, notes, page count and default background, then every page with its
// orientation and own background and, from the bottom of the stacking order up, each picture's
// folder and file (marked when the file is missing) and each caption's text; elements in the
// background are marked "BK-". The text is built once per opening (DoRecap); the album panel
// opens it through ShowAlbumSummary and the window is unloaded after Done.

#include "src/controls/SkinnedDialog.h"

class QPlainTextEdit;
class clsImageClip;

namespace modUtilities {
// A picture's description for the summary: its stored folder, "/" and file name (from the clip's
// source image, else from the source-image row it names; empty without one), with a tab and
// "**MISSING" when the file is not there.
QString StringFullDetails(const clsImageClip& clip);
}  // namespace modUtilities

namespace controls {

class frmRecap : public SkinnedDialog {
public:
    static constexpr int32_t kHelpContext = 701;

    frmRecap();  // Form_Load

    // Builds the summary of the current album into the console; does not show the window.
    void DoRecap();
    void ShowModal() { SkinnedDialog::ShowModal(); }
    void pbutDone_Click() { HideWith(false); }

    // The summary exactly as built, carriage returns and line feeds included.
    const QString& RecapText() const { return recap_; }
    // A whole number right-aligned in five characters for 1 to 999.
    static QString PadNumber(int32_t n);

private:
    QPlainTextEdit* txtConsole = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void AddLine(const QString& line);

    QString recap_;
};

// Loads the summary window, fills it from the current album, shows it modally until Done and
// unloads it.
void ShowAlbumSummary();

}  // namespace controls
