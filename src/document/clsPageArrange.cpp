// Restacking a page's elements (members of clsPage): captions above everything, background
// elements below everything, and the orders for cascading and tiling (captions at the bottom,
// then pictures, each group by size). While the new order is built every element takes a
// distinct negative z-order; then slot z gets z-order z. No two elements of the page ever share a
// stored z-order, and the whole restack is one database transaction.

#include <functional>

#include "src/core/Traced.h"
#include "src/core/modQSort.h"
#include "src/document/PageTransaction.h"
#include "src/document/clsCaption.h"
#include "src/document/clsImageClip.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"

void clsPage::Restack(std::vector<std::unique_ptr<clsPageElement>>& work) {
    for (int32_t z = 1; z <= m_ElementCount; ++z) {
        m_Elements[size_t(z)] = std::move(work[size_t(z)]);
        m_Elements[size_t(z)]->LetZOrder(z);
    }
    ElementsChanged();
}

namespace {
// Two passes over the list: the elements the first test picks, then the others, each keeping
// their relative order; each is given its temporary z-order -k as it joins the work list.
void TwoPasses(std::vector<std::unique_ptr<clsPageElement>>& list, int32_t n,
               std::vector<std::unique_ptr<clsPageElement>>& work,
               const std::function<bool(const clsPageElement&)>& firstPass) {
    work.clear();
    work.resize(size_t(n) + 1);
    int32_t k = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int32_t i = 1; i <= n; ++i) {
            if (!list[size_t(i)] || firstPass(*list[size_t(i)]) != (pass == 0)) continue;
            ++k;
            work[size_t(k)] = std::move(list[size_t(i)]);
            work[size_t(k)]->LetZOrder(-k);
        }
    }
}
}  // namespace

void clsPage::CaptionsToTop() {
    Traced(QStringLiteral("clsPage.CaptionsToTop"), [&] {
        document::PageTransaction transaction;
        std::vector<std::unique_ptr<clsPageElement>> work;
        TwoPasses(m_Elements, m_ElementCount, work, [](const clsPageElement& e) { return !e.IsCaption(); });
        Restack(work);
        transaction.Commit();
    });
}

int32_t clsPage::BackGroundsToBot() {
    return Traced(QStringLiteral("clsPage.BackGroundsToBot"), [&]() -> int32_t {
        int32_t count = 0;
        for (int32_t i = 1; i <= m_ElementCount; ++i)
            if (m_Elements[size_t(i)]->BackgroundFlag()) ++count;
        if (count == 0) return 0;
        // The repaint asks for this before every draw of the page: a page whose background
        // elements lie at the bottom already, each element holding its slot's z-order, keeps its
        // rows as they are.
        bool inPlace = true;
        for (int32_t i = 1; i <= m_ElementCount && inPlace; ++i) {
            const clsPageElement& e = *m_Elements[size_t(i)];
            inPlace = e.ZOrder() == i && e.BackgroundFlag() == (i <= count);
        }
        if (inPlace) return count;
        document::PageTransaction transaction;
        std::vector<std::unique_ptr<clsPageElement>> work;
        TwoPasses(m_Elements, m_ElementCount, work,
                  [](const clsPageElement& e) { return e.BackgroundFlag(); });
        Restack(work);
        transaction.Commit();
        return count;
    });
}

namespace {
// The cascade and tile orders: captions first, then pictures, each group sorted by its key;
// widestFirst walks each sorted group from the largest key down.
void SortForLayout(std::vector<std::unique_ptr<clsPageElement>>& list, int32_t n, int32_t& numCaptions,
                   int32_t& numImages, bool byWidth, bool largestFirst,
                   std::vector<std::unique_ptr<clsPageElement>>& work) {
    std::vector<std::unique_ptr<clsPageElement>> captions(size_t(n) + 1), pictures(size_t(n) + 1);
    numCaptions = 0;
    numImages = 0;
    for (int32_t i = 1; i <= n; ++i) {
        clsPageElement& e = *list[size_t(i)];
        e.LetZOrder(-i);
        if (e.IsCaption())
            captions[size_t(++numCaptions)] = std::move(list[size_t(i)]);
        else
            pictures[size_t(++numImages)] = std::move(list[size_t(i)]);
    }
    std::vector<modQSort::SortItem> captionKeys(size_t(numCaptions) + 1), pictureKeys(size_t(numImages) + 1);
    for (int32_t j = 1; j <= numCaptions; ++j) {
        const clsCaption& c = *captions[size_t(j)]->Caption();
        captionKeys[size_t(j)] = {byWidth ? c.FrameWidth() : c.FrameHeight(), j};
    }
    for (int32_t j = 1; j <= numImages; ++j) {
        const clsImageClip& c = *pictures[size_t(j)]->ImageClip();
        pictureKeys[size_t(j)] = {byWidth ? c.RenderWidth() : c.RenderHeight(), j};
    }
    if (numCaptions > 0) modQSort::QSort(captionKeys, 1, numCaptions);
    if (numImages > 0) modQSort::QSort(pictureKeys, 1, numImages);

    work.clear();
    work.resize(size_t(n) + 1);
    int32_t z = 0;
    const auto take = [&](std::vector<std::unique_ptr<clsPageElement>>& group,
                          const std::vector<modQSort::SortItem>& keys, int32_t count) {
        for (int32_t r = 1; r <= count; ++r) {
            const int32_t j = largestFirst ? count + 1 - r : r;
            work[size_t(++z)] = std::move(group[size_t(keys[size_t(j)].Value)]);
        }
    };
    take(captions, captionKeys, numCaptions);
    take(pictures, pictureKeys, numImages);
}
}  // namespace

void clsPage::SortElementsForCascade(int32_t& lngNumCaptions, int32_t& lngNumImages) {
    Traced(QStringLiteral("clsPage.SortElementsForCascade"), [&] {
        document::PageTransaction transaction;
        std::vector<std::unique_ptr<clsPageElement>> work;
        SortForLayout(m_Elements, m_ElementCount, lngNumCaptions, lngNumImages, true, true, work);
        Restack(work);
        transaction.Commit();
    });
}

void clsPage::SortElementsForTile(int32_t& lngNumCaptions, int32_t& lngNumImages) {
    Traced(QStringLiteral("clsPage.SortElementsForTile"), [&] {
        document::PageTransaction transaction;
        std::vector<std::unique_ptr<clsPageElement>> work;
        SortForLayout(m_Elements, m_ElementCount, lngNumCaptions, lngNumImages, false, false, work);
        Restack(work);
        transaction.Commit();
    });
}
