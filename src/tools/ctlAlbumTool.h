#pragma once
// The album panel, first tab of the tool window (psfrmAlbumTool): the list of the albums that are
// not deleted, the notes of the album selected in it, the buttons that create, open, rename and
// delete albums and show the open album's summary, and the open album's name, page count,
// default page background and print annotations.
//
// Two albums matter here: the selected album (the list's entry; its notes are in the notes box,
// and Open, Rename and Delete act on it) and the open album (the main window's, document::
// CurrentAlbum; the lower half of the panel shows and edits it). When the selected album is the
// open one, the panel works on the open album object itself.

#include <QString>
#include <memory>

#include "src/tools/ToolPanel.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class clsAlbum;
class clsPushButton;
class ctlPushButtonColor;
namespace ui {
class ClickLabel;
}

namespace tools {

class ctlAlbumTool : public ToolPanel {
public:
    explicit ctlAlbumTool(QWidget* parent = nullptr);
    ~ctlAlbumTool() override;

    void pbuDelete_Click();
    void pbuReName_Click();
    void pbuSummary_Click();
    void PseudoFormLoad() override;
    void pbuCreate_Click();
    void pbuOpen_Click();
    // Shows the open album's name, page count, colour and options again (after the main window
    // changed its page count).
    void NotifyAlbumChange();
    void FocusToList();
    // Saves notes typed and not saved yet to the selected album (also the shut-down's step).
    void MaybeSaveNotes();

    // The ID of the selected album (0 before the build).
    int32_t SelectedAlbumID() const { return selectedID_; }
    bool DeleteEnabled() const;

    // The open album's name as DisplayCurrentAlbum fits it into the width given, measured in the
    // font given.
    static QString FitName(const QString& name, const QFont& font, int32_t width);

private:
    QListWidget* lbxAlbums = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QLabel* lblAlbumPrompt = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblPageCount = nullptr;
    QLabel* lblBackColorPrompt = nullptr;
    QLabel* lblAnnotatePrompt = nullptr;
    QLabel* lblPageOfPage = nullptr;
    QLabel* lblPrinter = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTitle = nullptr;
    QCheckBox* chkPageOfPage = nullptr;
    QCheckBox* chkPrinter = nullptr;
    QCheckBox* chkDate = nullptr;
    QCheckBox* chkTitle = nullptr;
    ctlPushButtonColor* cpbucBackGround = nullptr;
    ui::ClickLabel* lblCreateClick = nullptr;
    ui::ClickLabel* lblOpenClick = nullptr;
    ui::ClickLabel* lblReNameClick = nullptr;
    ui::ClickLabel* lblDeleteClick = nullptr;
    ui::ClickLabel* lblSummaryClick = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void lbxAlbums_Click();
    void lbxAlbums_DblClick();
    void chkPageOfPage_Click();
    void chkPrinter_Click();
    void chkDate_Click();
    void chkTitle_Click();
    void cpbucBackGround_Click();
    void SetSelectedAlbum(int32_t id);
    void SelectAlbumByID(int32_t id);
    void DisplayCurrentAlbum();
    void FillAlbumList();
    // The selected album object: the open album itself when it is the one selected, else the
    // panel's own lite copy (loaded again should the open album have changed under it).
    clsAlbum& SelectedAlbum();
    bool SelectedIsOpen() const;

    std::unique_ptr<clsAlbum> ownSelected_;
    int32_t selectedID_ = 0;
    bool blnNotesChanged = false;
    bool blnShowingAlbum = false;
    int32_t lngNameWidth = 0;
    std::shared_ptr<clsPushButton> pbuCreate_, pbuOpen_, pbuReName_, pbuDelete_, pbuSummary_;
};

}  // namespace tools
