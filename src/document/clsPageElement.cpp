/*
 * Keeps one page element in step with its database row and passes geometry, drawing, deletion and
 * re-parenting on to the picture clip or caption it owns. Load must come first: it reads the row,
 * splits the stored type into plain type and background mark, and builds the matching content.
 * Later setters compare with the values in memory and write the row only on a change. The canvas
 * side hangs on the clicker index, where 0 means none: selection does nothing without a clicker,
 * and placing one raises an error. Multi-step changes open no transaction here; the page's methods
 * do that around them.
 */
#include "src/document/clsPageElement.h"

#include <QLocale>

#include "src/core/EventPump.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/db/tblCaption.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblPageElement.h"
#include "src/document/DocumentHost.h"
#include "src/document/PageHost.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/printer/Printer.h"
#include "src/settings/WriteThrough.h"
#include "src/settings/clsUniqueInfo.h"

using namespace tblPageElement;
using modCommon::RoundToLong;

namespace {

// Without loaded settings the names count as hidden.
bool ShowNames() { return Settings::UniqueInfo && Settings::UniqueInfo->ShowNames(); }

// A clip that is missing or has no source image gives an empty name, so labels and status texts
// can be built without a test.
QString PictureFileName(const clsImageClip* clip) {
    if (!clip || !clip->SourceImage()) return QString();
    return clip->SourceImage()->FileName();
}
}  // namespace

clsPageElement::clsPageElement() {
    Traced(QStringLiteral("clsPageElement.Class_Initialize"), [] {});
}

clsPageElement::~clsPageElement() = default;

// The tblPageElementGet and tblPageElementPut calls carry no ID and work on the current row. Each
// method that uses them therefore has to come through here first, as another element may have
// moved the row since.
void clsPageElement::GoToMe() {
    Traced(QStringLiteral("clsPageElement.GoToMe"), [&] { tblPageElementGoToID(m_ID); });
}

// A missing PageID or ElType raises an error, while a missing z-order is mended. An error part way
// leaves the element half loaded, so callers add it to a list or keep it only when this returns.
void clsPageElement::Load(int32_t myID, clsPage* objPassedParent) {
    Traced(QStringLiteral("clsPageElement.Load"), [&] {
        m_Parent = objPassedParent;
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_PageID = tblPageElementGetPageID(isNull);
        if (isNull) settings_detail::RaiseNullField("PageID", m_ID);
        m_ZOrder = tblPageElementGetZOrder(isNull);
        if (isNull) {
            m_ZOrder = 0;
            // The row gets the same 0 as the member. LetZOrder compares with the member alone, so
            // the two must agree or a later write could be skipped.
            tblPageElementPutZOrder(0);
        }
        const int32_t stored = tblPageElementGetElType(isNull);
        if (isNull) settings_detail::RaiseNullField("ElType", m_ID);
        // One column holds both type and mark: a stored 102 becomes type 2 with the background
        // flag, a stored 2 becomes type 2 without it.
        if (stored > kBackgroundMark) {
            m_BackgroundFlag = true;
            m_ElType = stored - kBackgroundMark;
        } else {
            m_BackgroundFlag = false;
            m_ElType = stored;
        }
        // Both contents go, so a reload that finds another type does not leave the old kind
        // behind.
        m_ImageClip.reset();
        m_Caption.reset();
        if (m_ElType == etPicture) {
            auto clip = std::make_unique<clsImageClip>();
            const int32_t clipID = tblImageClip::tblImageClipIDFromPageElementID(m_ID);
            clip->Load(clipID, m_Parent);
            // The clip is adopted only after its own Load has succeeded; until then m_ImageClip
            // stays null.
            m_ImageClip = std::move(clip);
        } else {
            // Every type other than a picture is loaded as a caption, the same split that the
            // geometry, delete and parent methods make.
            auto caption = std::make_unique<clsCaption>();
            const int32_t captionID = tblCaption::tblCaptionIDFromPageElementID(m_ID);
            caption->Load(captionID, m_Parent);
            m_Caption = std::move(caption);
        }
        // The index is forgotten, not handed back, so an element that holds a clicker needs
        // FreeClicker before it is loaded again.
        m_ClickerIndex = 0;
    });
}

// Zero and negative values are accepted, since the page's methods use them as temporary places
// while they renumber. Keeping values distinct is the caller's task; nothing is checked here. An
// unchanged value costs no database access.
void clsPageElement::LetZOrder(int32_t newZOrder) {
    Traced(QStringLiteral("clsPageElement.Let ZOrder"), [&] {
        if (newZOrder == m_ZOrder) return;
        m_ZOrder = newZOrder;
        GoToMe();
        tblPageElementPutZOrder(m_ZOrder);
    });
}

// Both setters below end here, because type and mark share one column and must be written
// together. Type 2 with the flag set is stored as 102.
void clsPageElement::LetDualElType(int32_t newElType, bool newBackgroundFlag) {
    Traced(QStringLiteral("clsPageElement.LetDualElType"), [&] {
        if (newElType == m_ElType && newBackgroundFlag == m_BackgroundFlag) return;
        m_ElType = newElType;
        m_BackgroundFlag = newBackgroundFlag;
        GoToMe();
        tblPageElementPutElType(m_BackgroundFlag ? m_ElType + kBackgroundMark : m_ElType);
    });
}

// Only the type changes. The content objects stay as they are, so a caller that switches kinds
// must also supply the matching content, or the methods that go by type raise an error.
void clsPageElement::LetElType(int32_t newElType) {
    Traced(QStringLiteral("clsPageElement.Let ElType"), [&] { LetDualElType(newElType, m_BackgroundFlag); });
}

void clsPageElement::LetBackgroundFlag(bool newBackgroundFlag) {
    Traced(QStringLiteral("clsPageElement.Let BackgroundFlag"),
           [&] { LetDualElType(m_ElType, newBackgroundFlag); });
}

// The pointer is borrowed and is null for a caption element. It dies with the element, or when the
// clip is replaced or deleted.
clsImageClip* clsPageElement::ImageClip() const {
    return Traced(QStringLiteral("clsPageElement.Get ImageClip"), [&] { return m_ImageClip.get(); });
}

// Takes ownership and destroys the clip held before. Neither the element type nor a row of this
// element is changed.
void clsPageElement::SetImageClip(std::unique_ptr<clsImageClip> aImageClip) {
    Traced(QStringLiteral("clsPageElement.Set ImageClip"), [&] { m_ImageClip = std::move(aImageClip); });
}

clsCaption* clsPageElement::Caption() const {
    return Traced(QStringLiteral("clsPageElement.Get Caption"), [&] { return m_Caption.get(); });
}

void clsPageElement::SetCaption(std::unique_ptr<clsCaption> aCaption) {
    Traced(QStringLiteral("clsPageElement.Set Caption"), [&] { m_Caption = std::move(aCaption); });
}

// ---- Geometry: a picture answers with its render rectangle, anything else as a caption ----

double clsPageElement::PELeft() const {
    // The 0.0 after the raise only gives that branch the type double, which the conditional
    // expression needs.
    return Traced(QStringLiteral("clsPageElement.Get PELeft"), [&] {
        if (m_ElType == etPicture)
            return m_ImageClip ? m_ImageClip->RenderLeft() : (RaiseObjectNotSet(), 0.0);
        return m_Caption ? m_Caption->FrameLeft() : (RaiseObjectNotSet(), 0.0);
    });
}

double clsPageElement::PETop() const {
    return Traced(QStringLiteral("clsPageElement.Get PETop"), [&] {
        if (m_ElType == etPicture) return m_ImageClip ? m_ImageClip->RenderTop() : (RaiseObjectNotSet(), 0.0);
        return m_Caption ? m_Caption->FrameTop() : (RaiseObjectNotSet(), 0.0);
    });
}

double clsPageElement::PEWidth() const {
    return Traced(QStringLiteral("clsPageElement.PEWidth"), [&] {
        if (m_ElType == etPicture)
            return m_ImageClip ? m_ImageClip->RenderWidth() : (RaiseObjectNotSet(), 0.0);
        return m_Caption ? m_Caption->FrameWidth() : (RaiseObjectNotSet(), 0.0);
    });
}

double clsPageElement::PEHeight() const {
    return Traced(QStringLiteral("clsPageElement.PEHeight"), [&] {
        if (m_ElType == etPicture)
            return m_ImageClip ? m_ImageClip->RenderHeight() : (RaiseObjectNotSet(), 0.0);
        return m_Caption ? m_Caption->FrameHeight() : (RaiseObjectNotSet(), 0.0);
    });
}

// The value goes straight to the content, which holds the position; the element keeps no copy that
// could fall out of step.
void clsPageElement::LetPELeft(double dblLeft) {
    Traced(QStringLiteral("clsPageElement.Let PELeft"), [&] {
        if (m_ElType == etPicture) {
            if (!m_ImageClip) RaiseObjectNotSet();
            m_ImageClip->LetRenderLeft(dblLeft);
        } else {
            if (!m_Caption) RaiseObjectNotSet();
            m_Caption->LetFrameLeft(dblLeft);
        }
    });
}

void clsPageElement::LetPETop(double dblTop) {
    Traced(QStringLiteral("clsPageElement.Let PETop"), [&] {
        if (m_ElType == etPicture) {
            if (!m_ImageClip) RaiseObjectNotSet();
            m_ImageClip->LetRenderTop(dblTop);
        } else {
            if (!m_Caption) RaiseObjectNotSet();
            m_Caption->LetFrameTop(dblTop);
        }
    });
}

// ---- Drawing: types other than 1 and 2 draw nothing. No trace: errors reach the caller. ----

void clsPageElement::RenderToPreview() {
    if (m_ElType == etPicture) {
        if (!m_ImageClip) RaiseObjectNotSet();
        m_ImageClip->RenderToPreview();
    } else if (m_ElType == etCaption) {
        if (!m_Caption) RaiseObjectNotSet();
        m_Caption->RenderToPreview();
    }
}

void clsPageElement::RenderToFile(gdi::HDC hDCTarget, double dblPixPerTwipX, double dblPixPerTwipY) {
    if (m_ElType == etPicture) {
        if (!m_ImageClip) RaiseObjectNotSet();
        m_ImageClip->RenderToFile(hDCTarget, dblPixPerTwipX, dblPixPerTwipY);
    } else if (m_ElType == etCaption) {
        if (!m_Caption) RaiseObjectNotSet();
        m_Caption->RenderToFile(hDCTarget, dblPixPerTwipX, dblPixPerTwipY);
    }
}

void clsPageElement::RenderToPrinter() {
    // Other types leave before the status text is set and before events run, so they have no side
    // effects at all.
    if (m_ElType != etPicture && m_ElType != etCaption) return;
    if (m_ElType == etPicture) {
        if (!m_ImageClip) RaiseObjectNotSet();
        document::Print().SetPrintStatus(QStringLiteral("Rendering Photo '") +
                                         PictureFileName(m_ImageClip.get()) + QStringLiteral("'"));
    } else {
        if (!m_Caption) RaiseObjectNotSet();
        document::Print().SetPrintStatus(QStringLiteral("Rendering Caption\r\n") + m_Caption->Text());
    }
    // A press on the progress window's Cancel button is seen here. Nothing else may act while the
    // progress window holds the windows; should the element go all the same, it is not touched.
    const std::weak_ptr<const bool> life = m_Life;
    LetEventsRun();
    // This must stand before the next read of a member: if the element was destroyed while events
    // ran, even m_ElType is gone.
    if (life.expired()) return;
    if (document::Progress().Cancelled()) return;
    if (m_ElType == etPicture)
        m_ImageClip->RenderToPrinter();
    else
        m_Caption->RenderToPrinter();
}

// ---- Deleting and re-parenting ----

void clsPageElement::DeleteMe() {
    // The object outlives its rows: afterwards it has no content and its ID names no row, so the
    // page has to drop it. The clicker goes back first, which makes dropping it possible without a
    // further step.
    Traced(QStringLiteral("clsPageElement.Delete"), [&] {
        FreeClicker();
        if (m_ElType == etPicture) {
            if (!m_ImageClip) RaiseObjectNotSet();
            m_ImageClip->Delete();
            m_ImageClip.reset();
        } else {
            if (!m_Caption) RaiseObjectNotSet();
            m_Caption->Delete();
            m_Caption.reset();
        }
        // The element row goes last, after the content row that is looked up by this ID.
        tblPageElementDeleteByID(m_ID);
    });
}

// The page ID and the pointer must mean the same page; -1 with a null pointer stands for no page.
// The pointers in element and content are set on every call, but the row is written only when the
// ID differs.
void clsPageElement::SetParentPage(int32_t lngNewPageID, clsPage* objPassedParent) {
    Traced(QStringLiteral("clsPageElement.SetParentPage"), [&] {
        m_Parent = objPassedParent;
        if (m_ElType == etPicture) {
            if (!m_ImageClip) RaiseObjectNotSet();
            m_ImageClip->SetParentPage(objPassedParent);
        } else {
            if (!m_Caption) RaiseObjectNotSet();
            m_Caption->SetParentPage(objPassedParent);
        }
        if (lngNewPageID != m_PageID) {
            m_PageID = lngNewPageID;
            GoToMe();
            tblPageElementPutPageID(m_PageID);
        }
    });
}

// ---- Clickers and selection. No trace: errors reach the caller. ----

void clsPageElement::AllocClicker() {
    if (m_ClickerIndex >= 1) return;
    document::ClickerPool& clickers = document::Clickers();
    m_ClickerIndex = clickers.AllocClicker();
    // The label text is set in both cases, so a clicker that served another element does not keep
    // that element's name.
    if (IsPicture() && ShowNames())
        clickers.SetLabelCaption(m_ClickerIndex, PictureFileName(m_ImageClip.get()));
    else
        clickers.SetLabelCaption(m_ClickerIndex, QString());
}

// Calling this twice does no harm, as the index drops to 0 after the first call.
void clsPageElement::FreeClicker() {
    if (m_ClickerIndex < 1) return;
    document::Clickers().FreeClicker(m_ClickerIndex);
    m_ClickerIndex = 0;
}

void clsPageElement::SelectIt() {
    if (m_ClickerIndex < 1) return;
    m_Selected = true;
    document::Clickers().SetOutlineVisible(m_ClickerIndex, true);
}

void clsPageElement::UnSelectIt() {
    if (m_ClickerIndex < 1) return;
    m_Selected = false;
    document::Clickers().SetOutlineVisible(m_ClickerIndex, false);
}

// The mark itself is not cleared by FreeClicker, so the index is tested too: without a clicker an
// element never counts as selected.
bool clsPageElement::IsSelected() const { return m_ClickerIndex >= 1 && m_Selected; }

void clsPageElement::SynchronizeClicker() {
    if (m_ClickerIndex < 1)
        throw ProgramError(ErrNo::ControlArrayElement,
                           QStringLiteral("Control array element '0' doesn't exist"));
    if (!m_Parent) RaiseObjectNotSet();
    const bool portrait = m_Parent->IsPortrait();
    const clsPrinterInfo& info = Printer::PrinterInfo();
    const double fx = document::Main().PixPerPrnTwipX();
    const double fy = document::Main().PixPerPrnTwipY();
    // The label's values are Singles; the outline reads them back from the label.
    const float top = float(RoundToLong((PETop() - info.TopMargin(portrait)) * fy));
    // Positions are measured from the paper's corner and the canvas starts at the margin, so the
    // margin comes off before scaling. With a left position of 1440, a margin of 360 and 0.05
    // pixels per twip, the label lands at 54. Height and width are only scaled.
    const float left = float(RoundToLong((PELeft() - info.LeftMargin(portrait)) * fx));
    const float height = float(RoundToLong(fy * PEHeight()));
    const float width = float(RoundToLong(fx * PEWidth()));
    document::ClickerPool& clickers = document::Clickers();
    clickers.SetLabelRect(m_ClickerIndex, top, left, height, width);
    // The outline starts one pixel further in and is one pixel smaller, so its right and bottom
    // edges fall on the label's: left 54 and width 100 give 55 and 99, both ending at 154.
    clickers.SetOutlineRect(m_ClickerIndex, top + 1, left + 1, height - 1, width - 1);

    QString tip;
    if (m_ElType == etPicture) {
        tip = PictureFileName(m_ImageClip.get());
    } else if (m_ElType == etCaption && m_Caption) {
        // The size follows the system's number format with up to seven significant digits, so 12.5
        // may read "12.5pt" or "12,5pt".
        tip = m_Caption->FontName() + QStringLiteral(" ") +
              QLocale::system().toString(double(m_Caption->FontSize()), 'g', 7) + QStringLiteral("pt");
    }
    if ((m_ElType == etPicture || m_ElType == etCaption) && m_BackgroundFlag)
        tip = QStringLiteral("BK-") + tip;
    clickers.SetLabelToolTip(m_ClickerIndex, tip);
    // Each call puts its label above the others, so synchronizing the elements from slot 1 upward
    // leaves the labels stacked like the elements.
    clickers.BringLabelToFront(m_ClickerIndex);
}
