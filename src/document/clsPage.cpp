/*
 * Loads one page record into memory and writes single fields back to its row. Load positions the
 * table through GoToMe, reads the fields and ends with the page's elements; the setters pass their
 * member, the same positioning step and the column's Put function to LetWriteThrough. They touch
 * that one field only, so any follow-up on other pages, elements or the display is up to the
 * caller.
 */
#include "src/document/clsPage.h"

#include "src/db/tblPage.h"
#include "src/settings/WriteThrough.h"

using namespace tblPage;
using settings_detail::LetWriteThrough;
using settings_detail::LoadOrRepair;

void clsPage::GoToMe() {
    Traced(QStringLiteral("clsPage.GoToMe"), [&] { tblPageGoToID(m_ID); });
}

void clsPage::Load(int32_t myID) {
    Traced(QStringLiteral("clsPage.Load"), [&] {
        // GoToMe looks the row up by m_ID, so the ID has to be in place first.
        m_ID = myID;
        GoToMe();
        bool isNull = false;
        m_AlbumID = tblPageGetAlbumID(isNull);
        // The flag is shared by both reads, so it is tested before the next one reuses it.
        if (isNull) settings_detail::RaiseNullField("AlbumID", m_ID);
        m_Ordinal = tblPageGetOrdinal(isNull);
        if (isNull) settings_detail::RaiseNullField("Ordinal", m_ID);
        // A page with no stored choice follows its album, although the member itself starts as
        // false.
        m_UseAlbumBackground = LoadOrRepair<bool>(tblPageGetBgTransparent, tblPagePutBgTransparent, true);
        m_BgRed = LoadOrRepair<int16_t>(tblPageGetBgRed, tblPagePutBgRed, 0);
        m_BgGreen = LoadOrRepair<int16_t>(tblPageGetBgGreen, tblPagePutBgGreen, 0);
        m_BgBlue = LoadOrRepair<int16_t>(tblPageGetBgBlue, tblPagePutBgBlue, 0);
        m_Locked = LoadOrRepair<bool>(tblPageGetLocked, tblPagePutLocked, false);
        m_IsPortrait = LoadOrRepair<bool>(tblPageGetIsPortrait, tblPagePutIsPortrait, true);
        // The page's elements follow the record.
        LoadPageElements();
    });
}

void clsPage::LetAlbumID(int32_t newAlbumID) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let AlbumID"), m_AlbumID, newAlbumID, [&] { GoToMe(); }, tblPagePutAlbumID);
}

// Neighbours are not renumbered: giving page 3 the ordinal 2 leaves the page that already had 2
// unchanged.
void clsPage::LetOrdinal(int32_t newOrdinal) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let Ordinal"), m_Ordinal, newOrdinal, [&] { GoToMe(); }, tblPagePutOrdinal);
}

// The value goes to BgTransparent without inversion.
void clsPage::LetUseAlbumBackground(bool newUseAlbumBackground) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let UseAlbumBackground"), m_UseAlbumBackground, newUseAlbumBackground,
        [&] { GoToMe(); }, tblPagePutBgTransparent);
}

// Each colour part is stored on its own, so a new colour takes three calls; m_BgColor is not
// updated by them.
void clsPage::LetBgRed(int16_t newBgRed) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let BgRed"), m_BgRed, newBgRed, [&] { GoToMe(); }, tblPagePutBgRed);
}

void clsPage::LetBgGreen(int16_t newBgGreen) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let BgGreen"), m_BgGreen, newBgGreen, [&] { GoToMe(); }, tblPagePutBgGreen);
}

void clsPage::LetBgBlue(int16_t newBgBlue) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let BgBlue"), m_BgBlue, newBgBlue, [&] { GoToMe(); }, tblPagePutBgBlue);
}

void clsPage::LetLocked(bool value) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let Locked"), m_Locked, value, [&] { GoToMe(); }, tblPagePutLocked);
}

// Elements are not laid out again here; clips see the new orientation when they next ask the page.
void clsPage::LetIsPortrait(bool value) {
    LetWriteThrough(
        QStringLiteral("clsPage.Let IsPortrait"), m_IsPortrait, value, [&] { GoToMe(); },
        tblPagePutIsPortrait);
}
