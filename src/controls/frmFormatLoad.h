#pragma once
// The "Load Saved Format" dialog: lists the saved caption formats (the caption styles), shows a
// sample of the selected one, deletes one with the Delete key after a confirmation (never the
// last), and on OK copies the chosen format into the caption the caption panel is bound to.
// One program-wide instance made by the first DoIt; OK unloads it, Cancel leaves it loaded and
// hidden, and the next DoIt fills its list again.

#include <functional>

#include "platform/ui/ListSink.h"
#include "src/controls/SkinnedDialog.h"
#include "src/core/Seat.h"

class QLabel;
class QListWidget;
class clsCaption;
namespace ui {
class PictureBox;
}

namespace controls {

// A list box as a table module fills it: names shown as plain text, each row's ID as the entry's
// item data (Qt::UserRole).
class ListWidgetSink : public ui::ListSink {
public:
    explicit ListWidgetSink(QListWidget* list) : list_(list) {}
    void Clear() override;
    int AddItem(const QString& text) override;
    void SetItemData(int index, int32_t data) override;

private:
    QListWidget* list_;
};

// The confirmation asked before a saved format is deleted: the confirmation dialog's question
// unless a test installs another.
class DeleteFormatConfirmation {
public:
    virtual ~DeleteFormatConfirmation() = default;
    virtual bool ConfirmDeleteFormat() = 0;
};
core::Seat<DeleteFormatConfirmation>& DeleteFormatConfirmationSeat();

class frmFormatLoad : public SkinnedDialog {
public:
    static constexpr int kSampleWidth = 255;
    static constexpr int kSampleHeight = 62;

    frmFormatLoad();  // Form_Load

    // The entry: asks for a saved format and copies it into the caption. True when a format was
    // copied; Cancel, Esc, and OK with no saved format at all change nothing and give False.
    static bool DoIt(clsCaption& objTheCaption);
    // The loaded dialog, null when it is not loaded.
    static frmFormatLoad* Loaded();
    // Unloads the dialog (shut-down, tests).
    static void Unload();

    // The sample area's own picture: a sunken edge around a checkerboard.
    static QImage SampleFace();

private:
    QLabel* lblPrompt = nullptr;
    QListWidget* lbxFormats = nullptr;
    ui::PictureBox* picSample = nullptr;

protected:
    void Activated() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    void ShowSampleText();
    void lbxFormats_KeyDown();
};

}  // namespace controls
