#pragma once
// One page of an album: its row of tblPage held in memory (album, ordinal, own background,
// lock, orientation). Owned by its album, which creates, loads, renumbers and deletes its pages;
// the main window refers to the page it shows, and every page element, picture clip and caption
// on it refers back to it (the page's orientation chooses the paper geometry of their layout).
// The page's element collection, editing, selection and rendering members join this class
// with the page element.

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class clsPageElement;
namespace jpeg_prefetch {
class Held;
}

class clsPage {
public:
    // Reads the row with the ID; a Null album or ordinal is fatal, every other Null field is
    // repaired and written back.
    void Load(int32_t myID);
    int32_t ID() const { return m_ID; }

    int32_t AlbumID() const { return m_AlbumID; }
    void LetAlbumID(int32_t newAlbumID);
    // Position in the album, 1 for the first page.
    int32_t Ordinal() const { return m_Ordinal; }
    void LetOrdinal(int32_t newOrdinal);

    // True: the page shows its album's default background instead of its own colour
    // (stored in the column BgTransparent).
    bool UseAlbumBackground() const { return m_UseAlbumBackground; }
    void LetUseAlbumBackground(bool newUseAlbumBackground);
    int16_t BgRed() const { return m_BgRed; }
    void LetBgRed(int16_t newBgRed);
    int16_t BgGreen() const { return m_BgGreen; }
    void LetBgGreen(int16_t newBgGreen);
    int16_t BgBlue() const { return m_BgBlue; }
    void LetBgBlue(int16_t newBgBlue);

    bool Locked() const { return m_Locked; }
    void LetLocked(bool value);
    // True portrait, False landscape.
    bool IsPortrait() const { return m_IsPortrait; }
    void LetIsPortrait(bool value);

    // ---- Element collection (clsPageElements.cpp) ----
    clsPage();
    ~clsPage();
    clsPage(const clsPage&) = delete;
    clsPage& operator=(const clsPage&) = delete;
    int32_t PageElementCount() const;
    // The element at z-order lngElement (1 the bottom); outside 1 to n is error 9.
    clsPageElement* PageElementByZOrder(int32_t lngElement) const;
    clsPageElement* PageElementByID(int32_t lngElementID) const;
    // Adds a picture (1, from the file) or a caption (2, with the text) on top of the page, at
    // X, Y twips from the paper's top-left corner; the new element holds a clicker.
    void AddPageElement(int32_t lngElType, float X, float Y, const QString& strFullPath,
                        const QString& strText);
    // Copies an element onto the top of this page, 300 twips lower and further right; returns its ID.
    int32_t DuplicatePageElementByID(int32_t lngElementID);
    // Deletes every element and then the page's row.
    void Delete();

    // Taken by a loop over the elements before it lets window messages run. Afterwards PageGone()
    // tells that the page itself was destroyed meanwhile (then nothing of it may be touched), and
    // Changed() that, or that an element was added, removed or moved in the z-order since (then
    // the loop's element pointers and positions are stale).
    class ElementListWatch {
    public:
        explicit ElementListWatch(const clsPage& page)
            : state_(page.m_ListGeneration), generation_(*page.m_ListGeneration) {}
        bool PageGone() const { return state_.expired(); }
        bool Changed() const {
            const std::shared_ptr<const uint64_t> now = state_.lock();
            return !now || *now != generation_;
        }

    private:
        std::weak_ptr<const uint64_t> state_;
        uint64_t generation_;
    };
    // ---- Element editing (clsPageEditing.cpp) ----
    void DeleteSelectedElements();
    void DeletePageElementByID(int32_t lngElementID);
    void ElementToTopByClickerIndex(int32_t lngClickerIndex);
    void ElementToBotByClickerIndex(int32_t lngClickerIndex);
    void ElementToXYByClickerIndex(int32_t lngClickerIndex, int32_t X, int32_t Y);
    void DetachPageElement(int32_t lngElementID);
    void AppendPageElement(int32_t lngElementID);
    // ---- Selection, clickers and queries (clsPageSelection.cpp) ----
    void UnSelectAll();
    void SelectAll();
    void SelectPictures();
    void SelectCaptions();
    int32_t CountSelected() const;
    int32_t CountPicturesSelected() const;
    int32_t CountCaptionsSelected() const;
    // Fills ids with 0 followed by the selected elements' IDs, bottom first; returns their number.
    int32_t SelectedIDArray(std::vector<int32_t>& ids) const;
    int32_t CountPictures() const;
    int32_t CountCaptions() const;
    int32_t CountShapes() const;
    int32_t MissingImageCount() const;
    QString MissingImageList() const;
    int32_t UnloadableImageCount() const;
    QString UnloadableImageList() const;
    double MaxHeight() const;
    double MinHeight() const;
    double MaxWidth() const;
    double MinWidth() const;
    QString PageTabToolTip() const;
    clsPageElement* PageElementByClickerIndex(int32_t lngClickerIndex) const;
    void InstallClickers();
    void RemoveClickers();
    void ShowHidePictureNames();
    void RefreshPictureTab();
    void RefreshCaptionTab();
    void UnLoadImages();
    void SetBgColor();
    int32_t BgColor() const { return m_BgColor; }
    void ClearBackground();
    // ---- Arrangement (clsPageArrange.cpp) ----
    void CaptionsToTop();
    int32_t BackGroundsToBot();
    void SortElementsForCascade(int32_t& lngNumCaptions, int32_t& lngNumImages);
    void SortElementsForTile(int32_t& lngNumCaptions, int32_t& lngNumImages);
    // ---- Rendering (clsPageRender.cpp) ----
    // Names the pictures of the page that are not in memory to the JPEG read-ahead, which decodes
    // them on worker threads in z-order while the caller loads the clips one after another; what
    // was not taken is dropped when the returned object ends.
    [[nodiscard]] jpeg_prefetch::Held ReadPicturesAhead() const;
    // The same for the canvas of fx, fy pixels per printer twip that the page is about to be
    // shown on (a later ReadPicturesAhead for that canvas keeps what this one started).
    [[nodiscard]] jpeg_prefetch::Held ReadPicturesAheadOnCanvas(double fx, double fy) const;
    // The same for a draw on another target (fx, fy its pixels per printer twip): the pictures
    // its clips will read, at the reduction that target needs.
    [[nodiscard]] jpeg_prefetch::Held ReadPicturesAheadFor(double fx, double fy) const;
    // Draws every element on the main canvas, bottom first, loading and processing pictures not
    // in memory, and places each element's clicker; no background, no annotations.
    void RenderToViewingWindow();
    // Draws the background, every element and the annotation block on the preview canvas.
    void RenderToPreview();
    // Prints the page as one print job, by the method the settings choose. True when printed,
    // cancelled or skipped as blank; False when the job could not start.
    bool RenderToPrinter();
    bool RenderToPrinterNormal();
    bool RenderToPrinterVirtual();
    // The name of a page's print job ("TYPage 3"), which the PDF printer makes its file name of;
    // whether a text is such a name, exactly as the page of that ordinal gives it.
    static QString PrintJobTitle(int32_t ordinal);
    static bool IsPrintJobTitle(const QString& text);
    // Saves the page as a picture file lngPixWide pixels wide showing dblTwipsWide x
    // dblTwipsHigh printer twips; ImgXSaveType is the imaging engine's type code (1 JPG ... 9
    // PSD), lngJPGQuality is used for JPEG only. A file that cannot be written is explained to
    // the user and leaves any earlier file of that name as it was. replace false: the file takes
    // its name only while nothing has it; false, with nothing written and nothing told, where
    // something took the name before the file could (true otherwise, also when it was told).
    bool RenderToFile(const QString& strFilePath, int32_t lngPixWide, int32_t ImgXSaveType,
                      int32_t lngJPGQuality, double dblTwipsWide, double dblTwipsHigh, bool replace = true);

private:
    void GoToMe();

    int32_t m_ID = 0;
    int32_t m_AlbumID = 0;
    int32_t m_Ordinal = 0;
    bool m_UseAlbumBackground = false;
    int16_t m_BgRed = 0;
    int16_t m_BgGreen = 0;
    int16_t m_BgBlue = 0;
    bool m_Locked = false;
    bool m_IsPortrait = true;
    // ---- Element collection: slots 0 to n, slot i holding the element of z-order i; slot 0
    // is the spare where a moving element is parked, empty between operations ----
    void LoadPageElements();
    void UnLoadPageElements();
    clsPageElement* AddImageClipTypeElement(int32_t pageElementID, float X, float Y, const QString& fullPath);
    clsPageElement* AddCaptionTypeElement(int32_t pageElementID, float X, float Y, const QString& text);
    int32_t CountElTypes(int32_t elType) const;
    // Finds an element's slot by ID or clicker (first from slot 1); reports the texts of the page.
    int32_t SlotByID(int32_t id, const QString& source) const;
    int32_t SlotByClicker(int32_t index, const QString& source) const;
    // Puts the work list (slots 1 to n, each element already at a distinct negative z-order)
    // back into the slots and gives slot z the z-order z.
    void Restack(std::vector<std::unique_ptr<clsPageElement>>& work);
    int32_t m_ElementCount = 0;
    std::vector<std::unique_ptr<clsPageElement>> m_Elements;
    // Counts the changes of the element list; the watches hold it weakly, so that it also tells
    // them when the page has gone.
    std::shared_ptr<uint64_t> m_ListGeneration = std::make_shared<uint64_t>(0);
    void ElementsChanged() { ++*m_ListGeneration; }
    int32_t m_BgColor = 0;
};
