#pragma once
// One element of a page (a row of tblPageElement): a picture clip or a caption placed on its
// page at a stacking position (z-order 1 the bottom), optionally marked as a background element
// (stored as the type plus 100). It hides the two kinds from the page: position and size,
// drawing on each target, deletion and re-parenting go to the content by the element type.
// It also holds the index of its clicker, the label and selection outline the main window lends
// it on the canvas, and its selection mark.
//
// Owned by its page, which creates, loads, orders and deletes it; it owns its picture clip or
// caption. The parent page is only referred to. Destruction releases the content but does not
// free the clicker (the page frees clickers before it drops elements that hold one).

#include <cstdint>
#include <memory>

#include "platform/gdi/Gdi.h"
#include "src/db/tblPageElement.h"

class clsPage;
class clsImageClip;
class clsCaption;

class clsPageElement {
public:
    clsPageElement();
    ~clsPageElement();
    clsPageElement(const clsPageElement&) = delete;
    clsPageElement& operator=(const clsPageElement&) = delete;

    void RenderToPreview();
    // Position and size of the content in printer twips from the paper's top-left corner
    // (a picture's own rectangle, without its matting).
    void LetPELeft(double dblLeft);
    void LetPETop(double dblTop);
    double PEHeight() const;
    double PEWidth() const;
    double PETop() const;
    double PELeft() const;

    // Reads the row and builds the content object; the element has no clicker afterwards.
    void Load(int32_t myID, clsPage* objPassedParent);
    int32_t ID() const { return m_ID; }
    int32_t PageID() const { return m_PageID; }
    int32_t ZOrder() const { return m_ZOrder; }
    void LetZOrder(int32_t newZOrder);
    // The plain type: etPicture or etCaption (the background mark is BackgroundFlag).
    int32_t ElType() const { return m_ElType; }
    void LetElType(int32_t newElType);
    bool BackgroundFlag() const { return m_BackgroundFlag; }
    void LetBackgroundFlag(bool newBackgroundFlag);
    clsImageClip* ImageClip() const;
    void SetImageClip(std::unique_ptr<clsImageClip> aImageClip);
    clsCaption* Caption() const;
    void SetCaption(std::unique_ptr<clsCaption> aCaption);

    // Reports progress, lets pending window messages run, then draws unless printing was cancelled
    // or the element was destroyed while the messages ran.
    void RenderToPrinter();
    // Deletes the content rows and the element row (the source image row stays); frees the clicker.
    void DeleteMe();
    // Attaches the element (and its content) to another page; writes PageID when it changes.
    void SetParentPage(int32_t lngNewPageID, clsPage* objPassedParent);
    clsPage* ParentPage() const { return m_Parent; }

    // 0 when the element holds no clicker.
    int32_t ClickerIndex() const { return m_ClickerIndex; }
    void SelectIt();
    void UnSelectIt();
    bool IsSelected() const;
    void AllocClicker();
    void FreeClicker();
    bool IsPicture() const { return m_ElType == tblPageElement::etPicture; }
    bool IsCaption() const { return m_ElType == tblPageElement::etCaption; }
    // Places and labels the clicker over the element (it must hold one).
    void SynchronizeClicker();
    void RenderToFile(gdi::HDC hDCTarget, double dblPixPerTwipX, double dblPixPerTwipY);

private:
    void GoToMe();
    void LetDualElType(int32_t newElType, bool newBackgroundFlag);

    int32_t m_ID = 0;
    int32_t m_PageID = 0;
    int32_t m_ZOrder = 0;
    int32_t m_ElType = 0;
    bool m_BackgroundFlag = false;
    clsPage* m_Parent = nullptr;
    // Lives exactly as long as the element: a weak copy taken before messages run tells whether
    // the element is still there afterwards.
    std::shared_ptr<const bool> m_Life = std::make_shared<const bool>(true);
    std::unique_ptr<clsImageClip> m_ImageClip;
    std::unique_ptr<clsCaption> m_Caption;
    int32_t m_ClickerIndex = 0;
    bool m_Selected = false;
};
