// The page's element collection (members of clsPage): loading the elements by z-order with the
// gaps closed, access by z-order and by ID, adding a picture or caption element with its content
// rows, duplicating an element, and deleting the whole page. Every multi-row change runs in one
// database transaction.

#include "src/core/Traced.h"
#include "src/core/modUtilities.h"
#include "src/db/tblCaption.h"
#include "src/db/tblImageClip.h"
#include "src/db/tblImageFrame.h"
#include "src/db/tblPage.h"
#include "src/db/tblPageElement.h"
#include "src/document/PageHost.h"
#include "src/document/PageTransaction.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsSourceImage.h"
#include "src/imaging/ImgX.h"
#include "src/imaging/ImgX_Support.h"
#include "src/settings/CopyCaptionFormat.h"

namespace {
// Being marked as never returning, it can end a function that must return a value without a dummy
// return after it.
[[noreturn]] void IDNotFound(int32_t id, const QString& source) {
    throw ProgramError(-1, QStringLiteral("ID %1 not found").arg(id), source);
}
// The IDs of the page's element rows whose z-order is Null (they stand first in the index).
std::vector<int32_t> UnstackedElementIDs(int32_t pageID) {
    // The result counts from 0, unlike the ID list that tblPageElementFillArray fills for
    // LoadPageElements.
    std::vector<int32_t> ids;
    db::Cursor& c = db::CursorOf(QStringLiteral("tblPageElement"));
    if (!db::Seek(c, "ByPageID", dao::Value(int(pageID)))) return ids;
    dao::Recordset& rs = c.rs();
    while (!rs.Eof()) {
        const dao::Value page = rs.Field(QStringLiteral("PageID"));
        // The index runs on into the rows of other pages, so the walk ends at the first foreign
        // row. It also ends at the first stored z-order, since the Null ones come first.
        if (page.isNull() || db::FromValue<int32_t>(page) != pageID) break;
        if (!rs.Field(QStringLiteral("ZOrder")).isNull()) break;
        ids.push_back(db::CurrentID(c));
        rs.MoveNext();
    }
    return ids;
}
}  // namespace

clsPage::clsPage() {
    Traced(QStringLiteral("clsPage.Class_Initialize"), [&] {
        m_ElementCount = 0;
        // Slot 0 stays an empty placeholder for the whole life of the page, so that slot number
        // and z-order are the same number. The vector always has one entry more than the count.
        m_Elements.resize(1);
    });
}

// Drops the elements without a trace: the current album's pages can outlive the call stack at exit.
clsPage::~clsPage() { m_Elements.clear(); }

int32_t clsPage::PageElementCount() const {
    return Traced(QStringLiteral("clsPage.PageElementCount"), [&] { return m_ElementCount; });
}

void clsPage::LoadPageElements() {
    Traced(QStringLiteral("clsPage.LoadPageElements"), [&] {
        // The old elements are released first. Clickers are not handed back on this path, so
        // elements that hold one must have freed it before a reload.
        UnLoadPageElements();
        std::vector<int32_t> ids;
        const int32_t listed = tblPageElement::tblPageElementFillArray(ids, m_ID);
        // Elements whose z-order was never stored would stay off the page for good: they are
        // taken back on top, in the order the index gives them.
        const std::vector<int32_t> unstacked = UnstackedElementIDs(m_ID);
        // The list counts from 1 with entry 0 unused, so appending continues at listed + 1: three
        // listed and two unstacked IDs fill slots 1 to 5. The unstacked IDs have to be read before
        // the loop, because Load turns a Null z-order into 0 and the row would no longer be found.
        ids.insert(ids.end(), unstacked.begin(), unstacked.end());
        const int32_t n = listed + int32_t(unstacked.size());
        m_ElementCount = n;
        m_Elements.clear();
        m_Elements.resize(size_t(n) + 1);
        for (int32_t i = 1; i <= n; ++i) {
            m_Elements[size_t(i)] = std::make_unique<clsPageElement>();
            clsPageElement& e = *m_Elements[size_t(i)];
            // Stored z-orders 2, 5 and 7 become 1, 2 and 3. Going upward, each value only drops to
            // its slot number, which the rows still waiting lie above. An unstacked element comes
            // out of Load with z-order 0, which is never greater than i, so it needs the separate
            // test on listed.
            e.Load(ids[size_t(i)], this);
            // Gaps in the stored z-orders close on every load.
            if (e.ZOrder() > i || i > listed) e.LetZOrder(i);
        }
        ElementsChanged();
    });
}

void clsPage::UnLoadPageElements() {
    Traced(QStringLiteral("clsPage.UnLoadPageElements"), [&] {
        m_Elements.clear();
        m_Elements.resize(1);
        m_ElementCount = 0;
        ElementsChanged();
    });
}

// The pointer is borrowed and good until the element is deleted, detached or unloaded. Slot 0 and
// anything past the count raise an error.
clsPageElement* clsPage::PageElementByZOrder(int32_t lngElement) const {
    return Traced(QStringLiteral("clsPage.PageElement"), [&] {
        if (lngElement < 1 || lngElement > m_ElementCount || !m_Elements[size_t(lngElement)])
            throw ProgramError(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
        return m_Elements[size_t(lngElement)].get();
    });
}

clsPageElement* clsPage::PageElementByID(int32_t lngElementID) const {
    return Traced(QStringLiteral("clsPage.PageElement"), [&] {
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)] && m_Elements[size_t(i)]->ID() == lngElementID)
                return m_Elements[size_t(i)].get();
        IDNotFound(lngElementID, QStringLiteral("clsPage.PageElement"));
    });
}

// Serves the methods that change the list and need the position, not the element. The source name
// passed in goes into the error, so it names the method that was called.
int32_t clsPage::SlotByID(int32_t id, const QString& source) const {
    for (int32_t i = 1; i <= m_ElementCount; ++i)
        if (m_Elements[size_t(i)] && m_Elements[size_t(i)]->ID() == id) return i;
    IDNotFound(id, source);
}

// The new element goes on top, at count + 1. The order is fixed: the element row gives the ID, the
// content row refers to it, and Load reads both back before the commit.
void clsPage::AddPageElement(int32_t lngElType, float X, float Y, const QString& strFullPath,
                             const QString& strText) {
    Traced(QStringLiteral("clsPage.AddPageElement"), [&] {
        document::PageTransaction transaction;
        const int32_t n = m_ElementCount + 1;
        const int32_t newID = tblPageElement::tblPageElementCreate(m_ID, n, lngElType);
        clsPageElement* added = lngElType == tblPageElement::etPicture
                                    ? AddImageClipTypeElement(newID, X, Y, strFullPath)
                                    : AddCaptionTypeElement(newID, X, Y, strText);
        transaction.Commit();
        // The list takes the element only once its rows are all written.
        m_Elements.resize(size_t(n) + 1);
        // The helpers hand over a raw pointer that nobody owns until this line, where the slot
        // takes it.
        m_Elements[size_t(n)].reset(added);
        m_ElementCount = n;
        ElementsChanged();
        // The clicker comes last because its label may show the picture's file name, which the
        // loaded content supplies.
        added->AllocClicker();
    });
}

clsPageElement* clsPage::AddImageClipTypeElement(int32_t pageElementID, float X, float Y,
                                                 const QString& fullPath) {
    return Traced(QStringLiteral("clsPage.AddImageClipTypeElement"), [&] {
        using namespace tblImageClip;
        QString folder;
        const QString fileName = modUtilities::SplitUpFullPath(fullPath, folder);
        // The folder is changed in place, so this must precede the lookup: the source image row is
        // sought by the stripped folder and the file name.
        modUtilities::StripAppPath(folder);
        const int32_t sourceID = clsSourceImage::RowIDForFile(folder, fileName);
        int32_t width = 0, height = 0, depth = 0, pages = 0;
        int32_t type = 0;
        {
            // The inner block ends the image object's life as soon as the file has been measured,
            // before any row is written.
            ImgX image;
            type = image.Support().GetImageInfo(fullPath, width, height, depth, pages);
        }
        if (type == 7) document::Store().TestWMFDimensions(fullPath, width, height);
        // Height is passed before width here, the reverse of the GetImageInfo call above.
        const double renderWidth = document::Store().FirstRenderWidth(height, width);

        // The calls below carry no ID and write to the row just created, so nothing that moves the
        // current row may come between them.
        tblImageClipCreate(pageElementID);
        tblImageClipPutSourceImageID(sourceID);
        tblImageClipPutRenderTop(double(Y));
        tblImageClipPutRenderLeft(double(X));
        tblImageClipPutCropTop(0);
        tblImageClipPutCropLeft(0);
        // With the crop corner at 0, 0, the full height and width make the whole picture visible:
        // a 4000 by 3000 image starts with a crop of exactly that size.
        tblImageClipPutCropHeight(height);
        tblImageClipPutCropWidth(width);
        tblImageClipPutRotate(0);
        tblImageClipPutBSEffect(0);
        tblImageClipPutBSMagnitude(0.0);
        tblImageClipPutBrightness(0.0);
        tblImageClipPutContrast(0.0);
        tblImageClipPutRenderWidth(renderWidth);

        // The element is built by reading the rows back, so it matches what a later load of the
        // page would give. The unique_ptr guards it until Load has succeeded; after release the
        // caller owns it.
        auto element = std::make_unique<clsPageElement>();
        element->Load(pageElementID, this);
        return element.release();
    });
}

clsPageElement* clsPage::AddCaptionTypeElement(int32_t pageElementID, float X, float Y, const QString& text) {
    return Traced(QStringLiteral("clsPage.AddCaptionTypeElement"), [&] {
        using namespace tblCaption;
        // As with the clip, the calls that follow fill the row this one creates, and Load needs
        // that row to exist.
        tblCaptionCreate(pageElementID);
        tblCaptionPutTop(double(Y));
        tblCaptionPutLeft(double(X));
        tblCaptionPutText(text);
        auto element = std::make_unique<clsPageElement>();
        element->Load(pageElementID, this);
        return element.release();
    });
}

// The copy goes on top of the stack whatever the source's slot, and its new ID is returned. Rows
// are written and loaded inside the transaction; only then does the list grow.
int32_t clsPage::DuplicatePageElementByID(int32_t lngElementID) {
    return Traced(QStringLiteral("clsPage.DuplicatePageElementByID"), [&] {
        const int32_t p = SlotByID(lngElementID, QStringLiteral("clsPage.DuplicatePageElementByID"));
        clsPageElement& source = *m_Elements[size_t(p)];
        const int32_t elType = source.ElType();
        const bool background = source.BackgroundFlag();
        const int32_t n = m_ElementCount + 1;

        document::PageTransaction transaction;
        const int32_t newID = tblPageElement::tblPageElementCreate(m_ID, n, elType);
        if (elType == tblPageElement::etPicture) {
            clsImageClip* sourceClip = source.ImageClip();
            const int32_t newClipID = tblImageClip::tblImageClipDuplicate(sourceClip->ID(), newID);
            tblImageFrame::tblImageFrameDuplicate(newClipID, *sourceClip);
        } else {
            tblCaption::tblCaptionDuplicate(source.Caption()->ID(), newID, false);
        }
        auto element = std::make_unique<clsPageElement>();
        element->Load(newID, this);
        // The row was created with the plain type, so the background mark has to be added
        // separately. It needs a loaded element, and for an unmarked source it writes nothing.
        element->LetBackgroundFlag(background);
        if (elType != tblPageElement::etPicture) {
            clsCaption* copy = element->Caption();
            // The copy is the first argument and the source the second. Switching the style off
            // comes afterwards, so the duplicate ends without one whatever the format copy has
            // set.
            modUtilities::CopyCaptionFormat(*copy, *source.Caption());
            copy->LetUseStyle(false);
        }
        transaction.Commit();

        m_Elements.resize(size_t(n) + 1);
        m_Elements[size_t(n)] = std::move(element);
        m_ElementCount = n;
        ElementsChanged();
        clsPageElement& added = *m_Elements[size_t(n)];
        // The pictures and the caption's screen font are built after the rows are safe.
        if (elType == tblPageElement::etPicture) {
            clsImageClip* clip = added.ImageClip();
            // An error from here on leaves the duplicate in both the database and the list, since
            // the commit is already done.
            clip->LoadImage();
            clip->CreateProcessedImage();
            clip->CreateViewingImage();
        } else {
            added.Caption()->CalcViewingFontPixHeight();
        }
        added.AllocClicker();
        return newID;
    });
}

void clsPage::Delete() {
    Traced(QStringLiteral("clsPage.Delete"), [&] {
        document::PageTransaction transaction;
        // Elements are deleted directly and not through DeletePageElementByID, which would
        // renumber rows that are about to go and shift the list under this loop.
        for (int32_t i = 1; i <= m_ElementCount; ++i) {
            if (m_Elements[size_t(i)]) m_Elements[size_t(i)]->DeleteMe();
        }
        tblPage::tblPageDeleteByID(m_ID);
        transaction.Commit();
        // The list is emptied only after the commit. DeleteMe has already freed each clicker, so
        // the elements can simply be dropped.
        UnLoadPageElements();
    });
}
