#pragma once
// The page panel, the "Page" tab of the tool window (psfrmPageTool): it works on the open album
// and the page the main window shows. From it the user inserts one or five pages after the
// current one, deletes it, goes to a page, moves the selected elements to another page, locks
// and unlocks the page, turns it, chooses the orientation of new pages and whether an insertion
// shows the new page, puts the selected elements into the background or the foreground layer,
// sets the page's background colour or lets it use the album's, and opens the print preview.
// The panel keeps no page data: every change goes at once to the page, album or settings object.

#include <memory>

#include "src/tools/ToolPanel.h"

class QCheckBox;
class QLabel;
class clsPage;
class clsPushButton;
class clsPushButtonRadio;
class ctlPushButton;
class ctlPushButtonColor;
namespace ui {
class ClickLabel;
}

namespace tools {

class ctlMarkUnMark;

class ctlPageTool : public ToolPanel {
public:
    explicit ctlPageTool(QWidget* parent = nullptr);
    ~ctlPageTool() override;

    void PseudoFormLoad() override;
    // Shows the current page's lock, orientation and background in the panel; writes nothing.
    void SetPage();
    // Shows Unlock on a locked page, else Lock.
    void ShowLockUnlock();
    // Enables the move, background and foreground buttons while the page has selected elements.
    void CheckSelected();
    // Saves the current page as a picture file: file name and type, JPEG quality, pixel size.
    void cpbuSaveToFile_Click();

    // The save dialog's filter: nine picture types, "description |*.ext|" each.
    static QString ExportFilter();
    // The image type code and extension of a filter index (1 to 9); code 0 and "" for another.
    static int32_t ExportTypeCode(int32_t filterIndex);
    static QString ExportExtension(int32_t filterIndex);
    // The path with the extension of its file name made ext (the folders are left alone): a
    // different one is replaced, a missing one added.
    static QString WithExtension(const QString& path, const QString& ext);

    // The choices of the last save as image in this run (-1 until the first).
    int32_t lngLastJpegQuality = -1;
    int32_t lngLastImageWidth = -1;

    // What the panel shows, for the window's own checks.
    bool LockShown() const;
    bool UnlockShown() const;
    bool SelectionButtonsEnabled() const;
    bool PortraitPressed() const;
    bool LandscapePressed() const;
    bool DefPortraitPressed() const;
    bool DefLandscapePressed() const;

private:
    ui::ClickLabel* lblGoToPageClick = nullptr;
    ui::ClickLabel* lblMoveToPageClick = nullptr;
    ui::ClickLabel* lblToBackgroundClick = nullptr;
    ui::ClickLabel* lblToForegroundClick = nullptr;
    ui::ClickLabel* lblInsert1Click = nullptr;
    ui::ClickLabel* lblInsert5Click = nullptr;
    ui::ClickLabel* lblDeleteClick = nullptr;
    ui::ClickLabel* lblLockClick = nullptr;
    ui::ClickLabel* lblUnlockClick = nullptr;
    ui::ClickLabel* lblPortraitClick = nullptr;
    ui::ClickLabel* lblLandscapeClick = nullptr;
    ui::ClickLabel* lblDefPortraitClick = nullptr;
    ui::ClickLabel* lblDefLandscapeClick = nullptr;
    ui::ClickLabel* lblPreviewClick = nullptr;
    QCheckBox* chkGoToNewPage = nullptr;
    QCheckBox* chkUseAlbumBg = nullptr;
    QLabel* lblGoToNewPagePrompt = nullptr;
    QLabel* lblDefPortraitPrompt = nullptr;
    QLabel* lblDefLandscapePrompt = nullptr;
    QLabel* lblBgPrompt = nullptr;
    QLabel* lblUseAlbumPrompt = nullptr;
    QLabel* lblSelectPrompt = nullptr;
    ctlPushButtonColor* cpbucBackGround = nullptr;
    ctlPushButton* cpbuSaveToFile = nullptr;
    ctlMarkUnMark* cMuM = nullptr;

    void pbuGoToPage_Click();
    void pbuMoveToPage_Click();
    void pbuToBackground_Click();
    void pbuToForeground_Click();
    void pbuInsert1_Click();
    void pbuInsert5_Click();
    void pbuDelete_Click();
    void pbuLock_Click();
    void pbuUnlock_Click();
    void pburPortrait_Click();
    void pburLandscape_Click();
    void pburDefPortrait_Click();
    void pburDefLandscape_Click();
    void chkGoToNewPage_Click();
    void chkUseAlbumBg_Click();
    void cpbucBackGround_Click();
    void pbuPreview_Click();
    void EnableSelectionButtons();
    void DisableSelectionButtons();
    // Shows the page at the ordinal under the progress box with the message, then the tool window.
    void OpenPageWithProgress(int32_t ordinal, const QString& message);
    // Turns the current page to portrait or landscape and shows it again in its new shape.
    void TurnPage(bool portrait);
    // The current page; error 91 when the main window shows none.
    clsPage& Page() const;
    void ReShowToolWindow();

    bool blnSettingPage = false;
    std::shared_ptr<clsPushButton> pbuGoToPage_, pbuMoveToPage_, pbuToBackground_, pbuToForeground_,
        pbuInsert1_, pbuInsert5_, pbuDelete_, pbuLock_, pbuUnlock_, pbuPreview_;
    std::shared_ptr<clsPushButtonRadio> pburPortrait_, pburLandscape_, pburDefPortrait_, pburDefLandscape_;
};

}  // namespace tools
