// The album's pages (members of clsAlbum): the list of page objects by ordinal, built from the
// page rows when the album loads, and the inserting, deleting and moving of pages. After every
// operation the page at position i has the ordinal i in memory and in its row; each ordinal
// write gives a page an ordinal no other page of the album holds at that moment, and each
// operation of more than one row runs in one database transaction.

#include "src/core/Traced.h"
#include "src/core/modError.h"
#include "src/db/tblPage.h"
#include "src/document/PageTransaction.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsPage.h"
#include "src/settings/clsUniqueInfo.h"

namespace {
[[noreturn]] void OutOfRange(const QString& source) {
    throw ProgramError(-1, QStringLiteral("Ordinal out of Range"), source);
}

bool DefPortrait() {
    if (!Settings::UniqueInfo) RaiseObjectNotSet();
    return Settings::UniqueInfo->DefPortrait();
}
}  // namespace

// No trace and no trap of its own: the range error goes to the reporter directly.
clsPage* clsAlbum::PageByOrdinal(int32_t ordinal) const {
    if (ordinal < 1 || ordinal > m_PageCount || size_t(ordinal) >= m_Pages.size() ||
        !m_Pages[size_t(ordinal)])
        modError::ReportError(-1, QStringLiteral("Ordinal out of Range"),
                              QStringLiteral("clsAlbum.PageByOrdinal"));
    return m_Pages[size_t(ordinal)].get();
}

void clsAlbum::CountPages() {
    Traced(QStringLiteral("clsAlbum.CountPages"), [&] {
        std::vector<int32_t> ids;
        m_PageCount = tblPage::tblPageFillArray(ids, m_ID);
    });
}

void clsAlbum::LoadPages() {
    Traced(QStringLiteral("clsAlbum.LoadPages"), [&] {
        UnLoadPages();
        std::vector<int32_t> ids;
        const int32_t found = tblPage::tblPageFillArray(ids, m_ID);
        if (found < 1) {
            m_PageCount = 1;
            ids.assign(1, 0);
            ids.push_back(tblPage::tblPageCreate(m_ID, 1, DefPortrait()));
        } else {
            m_PageCount = found;
        }
        m_Pages.clear();
        m_Pages.resize(size_t(m_PageCount) + 1);
        for (int32_t i = 1; i <= m_PageCount; ++i) {
            m_Pages[size_t(i)] = std::make_unique<clsPage>();
            clsPage& page = *m_Pages[size_t(i)];
            page.Load(ids[size_t(i)]);
            if (page.Ordinal() > i) page.LetOrdinal(i);
        }
        m_PagesLoaded = true;
    });
}

void clsAlbum::AddPage() {
    Traced(QStringLiteral("clsAlbum.AddPage"), [&] {
        const int32_t n = m_PageCount + 1;
        const int32_t id = tblPage::tblPageCreate(m_ID, n, DefPortrait());
        auto page = std::make_unique<clsPage>();
        page->Load(id);
        m_Pages.resize(size_t(n) + 1);
        m_Pages[size_t(n)] = std::move(page);
        m_PageCount = n;
    });
}

void clsAlbum::AddPageAtOrdinal(int32_t ordinal) {
    Traced(QStringLiteral("clsAlbum.AddPageAtOrdinal"), [&] {
        // The new row and the renumbering land together or not at all.
        document::PageTransaction transaction;
        AddPage();
        RenumberPage(m_PageCount, ordinal);
        transaction.Commit();
    });
}

void clsAlbum::DeletePageAtOrdinal(int32_t ordinal) {
    Traced(QStringLiteral("clsAlbum.DeletePageAtOrdinal"), [&] {
        if (ordinal < 1 || ordinal > m_PageCount) OutOfRange(QStringLiteral("clsAlbum.DeletePageAtOrdinal"));
        document::PageTransaction transaction;
        m_Pages[size_t(ordinal)]->Delete();
        for (int32_t i = ordinal + 1; i <= m_PageCount; ++i) m_Pages[size_t(i)]->LetOrdinal(i - 1);
        transaction.Commit();
        m_Pages.erase(m_Pages.begin() + ordinal);
        --m_PageCount;
    });
}

void clsAlbum::RenumberPage(int32_t fromOrdinal, int32_t toOrdinal) {
    Traced(QStringLiteral("clsAlbum.RenumberPage"), [&] {
        if (fromOrdinal == toOrdinal) return;
        if (fromOrdinal < 1 || fromOrdinal > m_PageCount || toOrdinal < 1 || toOrdinal > m_PageCount)
            OutOfRange(QStringLiteral("clsAlbum.RenumberPage"));
        document::PageTransaction transaction;
        std::unique_ptr<clsPage> moving = std::move(m_Pages[size_t(fromOrdinal)]);
        moving->LetOrdinal(0);
        const int32_t step = fromOrdinal < toOrdinal ? 1 : -1;
        for (int32_t i = fromOrdinal; i != toOrdinal; i += step) {
            m_Pages[size_t(i)] = std::move(m_Pages[size_t(int64_t(i) + step)]);
            m_Pages[size_t(i)]->LetOrdinal(i);
        }
        moving->LetOrdinal(toOrdinal);
        m_Pages[size_t(toOrdinal)] = std::move(moving);
        transaction.Commit();
    });
}

void clsAlbum::UnLoadPages() {
    Traced(QStringLiteral("clsAlbum.UnLoadPages"), [&] {
        if (!m_PagesLoaded) return;
        m_Pages.clear();
    });
}
