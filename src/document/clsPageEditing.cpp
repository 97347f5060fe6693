// Editing of a page's elements (members of clsPage): deleting elements, moving one to the top or
// the bottom of the z-order or to a new place on the page, and taking an element off one page to
// put it on another. Every change is written at once; the element in slot i always ends with the
// z-order i, and each change of more than one row runs in one database transaction.

#include "src/core/Traced.h"
#include "src/document/PageTransaction.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"

// The slot found is also the element's z-order, counted from 1. An element without a clicker
// answers 0, so callers pass an index of 1 or more. An unknown index raises an error instead of
// returning 0, which lets callers use the result without a test.
int32_t clsPage::SlotByClicker(int32_t index, const QString& source) const {
    for (int32_t i = 1; i <= m_ElementCount; ++i)
        if (m_Elements[size_t(i)] && m_Elements[size_t(i)]->ClickerIndex() == index) return i;
    throw ProgramError(-1, QStringLiteral("Clicker Index %1 not found").arg(index), source);
}

void clsPage::DeletePageElementByID(int32_t lngElementID) {
    Traced(QStringLiteral("clsPage.DeletePageElementByID"), [&] {
        // An unknown ID raises here, before the transaction opens and before a row is touched.
        const int32_t p = SlotByID(lngElementID, QStringLiteral("clsPage.DeletePageElementByID"));
        document::PageTransaction transaction;
        m_Elements[size_t(p)]->DeleteMe();
        // Ascending order lets each element take the z-order that was just given up below it.
        // Deleting slot 2 of 4 moves 3 to 2 and then 4 to 3, so no two rows hold the same value in
        // between.
        for (int32_t q = p + 1; q <= m_ElementCount; ++q) m_Elements[size_t(q)]->LetZOrder(q - 1);
        transaction.Commit();
        // Slots and count change only after the commit, so an error in the writes leaves both as
        // they were. Slot 0 is a placeholder, hence begin() + p is slot p.
        m_Elements.erase(m_Elements.begin() + p);
        --m_ElementCount;
        ElementsChanged();
    });
}

void clsPage::DeleteSelectedElements() {
    Traced(QStringLiteral("clsPage.DeleteSelectedElements"), [&] {
        // The IDs are collected first because each delete shifts the slots above it, while an ID
        // stays good. The array is read from index 1.
        std::vector<int32_t> ids;
        const int32_t k = SelectedIDArray(ids);
        // One transaction for the whole selection; each delete nests inside it.
        document::PageTransaction transaction;
        for (int32_t i = 1; i <= k; ++i) DeletePageElementByID(ids[size_t(i)]);
        transaction.Commit();
    });
}

void clsPage::ElementToTopByClickerIndex(int32_t lngClickerIndex) {
    Traced(QStringLiteral("clsPage.ElementToTopByClickerIndex"), [&] {
        const int32_t p =
            SlotByClicker(lngClickerIndex, QStringLiteral("clsPage.ElementToTopByClickerIndex"));
        const int32_t n = m_ElementCount;
        if (p == n) return;
        document::PageTransaction transaction;
        // Z-order 0 belongs to no slot, so the moving element can wait there. With four elements
        // and p = 2: 2 goes to 0, 3 to 2, 4 to 3, and then 0 to 4.
        m_Elements[size_t(p)]->LetZOrder(0);
        for (int32_t q = p + 1; q <= n; ++q) m_Elements[size_t(q)]->LetZOrder(q - 1);
        m_Elements[size_t(p)]->LetZOrder(n);
        transaction.Commit();
        // The list now repeats the move already written to the rows. The moving pointer is held
        // aside, so the shift does not overwrite and destroy its element.
        std::unique_ptr<clsPageElement> moving = std::move(m_Elements[size_t(p)]);
        for (int32_t q = p + 1; q <= n; ++q) m_Elements[size_t(q - 1)] = std::move(m_Elements[size_t(q)]);
        m_Elements[size_t(n)] = std::move(moving);
        ElementsChanged();
    });
}

void clsPage::ElementToBotByClickerIndex(int32_t lngClickerIndex) {
    Traced(QStringLiteral("clsPage.ElementToBotByClickerIndex"), [&] {
        const int32_t p =
            SlotByClicker(lngClickerIndex, QStringLiteral("clsPage.ElementToBotByClickerIndex"));
        if (p == 1) return;
        document::PageTransaction transaction;
        m_Elements[size_t(p)]->LetZOrder(0);
        // The walk runs downward so that q + 1 is always free. With p = 3: 3 goes to 0, 2 to 3, 1
        // to 2, and then 0 to 1.
        for (int32_t q = p - 1; q >= 1; --q) m_Elements[size_t(q)]->LetZOrder(q + 1);
        m_Elements[size_t(p)]->LetZOrder(1);
        transaction.Commit();
        std::unique_ptr<clsPageElement> moving = std::move(m_Elements[size_t(p)]);
        for (int32_t q = p - 1; q >= 1; --q) m_Elements[size_t(q) + 1] = std::move(m_Elements[size_t(q)]);
        m_Elements[1] = std::move(moving);
        ElementsChanged();
    });
}

void clsPage::ElementToXYByClickerIndex(int32_t lngClickerIndex, int32_t X, int32_t Y) {
    Traced(QStringLiteral("clsPage.ElementToXYByClickerIndex"), [&] {
        const int32_t p = SlotByClicker(lngClickerIndex, QStringLiteral("clsPage.ElementToXYByClickerIndex"));
        clsPageElement& e = *m_Elements[size_t(p)];
        if (e.IsPicture()) {
            e.ImageClip()->LetRenderLeft(X);
            e.ImageClip()->LetRenderTop(Y);
        } else {
            e.Caption()->LetFrameLeft(X);
            e.Caption()->LetFrameTop(Y);
        }
    });
}

// The element's row and content rows survive under page -1 with z-order 0, where AppendPageElement
// can pick them up by the same ID. Only the object in memory is dropped.
void clsPage::DetachPageElement(int32_t lngElementID) {
    Traced(QStringLiteral("clsPage.CutPageElement"), [&] {
        const int32_t p = SlotByID(lngElementID, QStringLiteral("clsPage.CutPageElement"));
        clsPageElement& e = *m_Elements[size_t(p)];
        document::PageTransaction transaction;
        e.LetZOrder(0);
        e.SetParentPage(-1, nullptr);
        for (int32_t q = p + 1; q <= m_ElementCount; ++q) m_Elements[size_t(q)]->LetZOrder(q - 1);
        transaction.Commit();
        // Erasing the slot destroys the element, and its destructor does not give the clicker
        // back, so this has to come first.
        e.FreeClicker();
        m_Elements.erase(m_Elements.begin() + p);
        --m_ElementCount;
        ElementsChanged();
    });
}

void clsPage::AppendPageElement(int32_t lngElementID) {
    Traced(QStringLiteral("clsPage.AppendPageElement"), [&] {
        const int32_t n = m_ElementCount + 1;
        auto element = std::make_unique<clsPageElement>();
        document::PageTransaction transaction;
        // Load comes before SetParentPage because it reads the stored PageID. SetParentPage then
        // sees a different page, such as -1 after a detach, and writes the new one.
        element->Load(lngElementID, this);
        element->SetParentPage(m_ID, this);
        element->LetZOrder(n);
        transaction.Commit();
        m_Elements.resize(size_t(n) + 1);
        m_Elements[size_t(n)] = std::move(element);
        m_ElementCount = n;
        ElementsChanged();
    });
}
