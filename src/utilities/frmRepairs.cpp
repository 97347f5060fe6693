/*
 * Runs the window that deletes chosen page elements or a whole page of an album. Choosing an album
 * refills the page list, choosing a page fills the element list, and the two delete handlers act
 * on these choices and then reload the album. The choice handlers are started by the lists' index
 * signals and are also called directly as a refresh. The album, page and page count on show are
 * held in CurrentAlbumID(), CurrentStartPage() and CurrentPageCount(), which the settings window
 * writes too. The constructor just builds and connects the controls; Form_Load fills them.
 */
#include "src/utilities/frmRepairs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <vector>

#include "platform/dao/Dao.h"
#include "src/core/Traced.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblPage.h"
#include "src/settings/tblUniqueInfo.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesLists.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace modTYUtilities;

frmRepairs::frmRepairs()
    : UtilToolWindow(QStringLiteral("frmRepairs"), QStringLiteral("Tessaly Delete Pages"), 9510, 5040) {
    pbuExplain = Button("pbuExplain", "Explain", 105, 120, 1395, 360, "Explain this dialog");
    pbuExit = Button("pbuExit", "Exit", 8520, 135, 870, 360, "Exit this dialog");
    Label("Label1", "Source Album", 360, 600, 1575, 255);
    cboSourceAlbum = DropDownList("cboSourceAlbum", 2160, 600, 7215, 360);
    Label("Label2", "Select a Page  (* is the Start Page)", 180, 1095, 3915, 360);
    cboSelectPage = DropDownList("cboSelectPage", 4200, 1095, 1035, 360);
    lblOfPages = Label("lblOfPages", "of Pages ", 5280, 1140, 1575, 315);
    cmdDeletePage = Button("cmdDeletePage", "Delete Selected Page", 6900, 1095, 2475, 360);
    lstPageElements = ListBox("lstPageElements", 120, 1560, 9255, 1740);
    chkDetails = CheckBox("chkDetails", "Show Details", 120, 3360, 2295, 375);
    lblPageElements = Label("lblPageElements", "Page Elements=", 2880, 3360, 2775, 375);
    cmdDeletePEs = Button("cmdDeletePEs", "Delete Selected Page Elements", 5760, 3360, 3615, 360);
    MakeOutputBox(120, 3840, 9255, 1095);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdDeletePage, &QPushButton::clicked, this, [this] { cmdDeletePage_Click(); });
    connect(cmdDeletePEs, &QPushButton::clicked, this, [this] { cmdDeletePEs_Click(); });
    connect(chkDetails, &QCheckBox::clicked, this, [this] { chkDetails_Click(); });
    // An emptied list reports index -1, which is no choice. An index set by code is reported as
    // well, so a refill can run the handler while LoadSAAlbumPage is still at work.
    connect(cboSourceAlbum, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboSourceAlbum_Click();
    });
    connect(cboSelectPage, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboSelectPage_Click();
    });
}

// Opens on the album recorded as last used in settings row 1. With the main database closed it
// stops before any table is read, leaving the page part empty and both delete buttons off.
void frmRepairs::Form_Load() {
    Traced(QStringLiteral("frmRepairs.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        GoodNote(QString());
        loading_ = false;
        NoPageChosen();
        if (!DBIsOpen(UtilDatabases::MainDatabase())) {
            cmdDeletePEs->setEnabled(false);
            return;
        }
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        bool isNull = false;
        CurrentAlbumID() = tblUniqueInfo::tblUniqueInfoGetLastAlbumID(isNull);
        LoadSAAlbumPage(CurrentAlbumID());
    });
}

void frmRepairs::NoPageChosen() {
    lstPageElements->clear();
    lblPageElements->setText(QStringLiteral("Page Elements = 0"));
    cmdDeletePage->setEnabled(false);
}

void frmRepairs::LoadSAAlbumPage(int32_t albumID) {
    // Filling the album list selects an entry, whose signal comes back here through
    // cboSourceAlbum_Click. The flag ends that nested call at once; without it the refill would
    // start itself again.
    if (loading_) return;
    Traced(QStringLiteral("frmRepairs.LoadSAAlbumPage"), [&] {
        loading_ = true;
        DatabaseRef& main = UtilDatabases::MainDatabase();
        LoadCboBoxWithAlbums(*main, *cboSourceAlbum, albumID);
        int32_t start = 0, count = 0;
        // Taken from the list and not from albumID, since the wanted album need not be among the
        // entries. With no choice the start page and the page count stay 0.
        const int32_t album = Selected(*cboSourceAlbum);
        if (album > 0 && tblAlbum::tblAlbumFindByID(album)) {
            bool isNull = false;
            start = tblAlbum::tblAlbumGetDefPageNumber(isNull);
            std::vector<int32_t> ids;
            count = tblPage::tblPageFillArray(ids, album);
        }
        CurrentStartPage() = start;
        CurrentPageCount() = count;
        lblOfPages->setText(QStringLiteral(" of ") + QString::number(count) + QStringLiteral(" Pages"));
        // A page list without a choice leaves no element of another page on show.
        NoPageChosen();
        // The minus sign asks for the star alone: with start page 3 the list gets -3, which marks
        // page 3 but selects nothing, so the user has to choose a page before one can be deleted.
        LoadCBOBoxWithPages(*cboSelectPage, count, -start);
        // Nothing but the live albums' elements can be deleted.
        cmdDeletePEs->setEnabled(album > 0);
        loading_ = false;
    });
}

void frmRepairs::cboSourceAlbum_Click() {
    Traced(QStringLiteral("frmRepairs.cboSourceAlbum_Click"),
           [&] { LoadSAAlbumPage(Selected(*cboSourceAlbum)); });
}

// Shows the elements of the chosen page. It is also the refresh after a deletion or a change of
// the details box, so it reads its input afresh from the two lists.
void frmRepairs::cboSelectPage_Click() {
    Traced(QStringLiteral("frmRepairs.cboSelectPage_Click"), [&] {
        CurrentAlbumID() = Selected(*cboSourceAlbum);
        const int32_t page = Selected(*cboSelectPage);
        CurrentStartPage() = page;
        // The last page of an album stays.
        cmdDeletePage->setEnabled(cboSelectPage->count() > 1);
        if (page > 0 && tblPage::tblPageFindByPageInAlbum(CurrentAlbumID(), page)) {
            bool isNull = false;
            // The lookup by album and page number has made the page's row current, so its ID can
            // be read here; the element list is filled by that ID, not by the page number.
            LoadListBoxWithPEs(*lstPageElements, tblPage::tblPageGetID(isNull), chkDetails->isChecked());
            lblPageElements->setText(QStringLiteral("Page Elements = ") +
                                     QString::number(lstPageElements->count()));
        } else {
            NoPageChosen();
        }
    });
}

void frmRepairs::chkDetails_Click() {
    Traced(QStringLiteral("frmRepairs.chkDetails_Click"), [&] {
        GoodNote(QString());
        if (cboSelectPage->currentIndex() >= 0) cboSelectPage_Click();
    });
}

// Switches the controls without looking at the current choice. Callers therefore reload the album
// after switching on, which sets the two delete buttons to what the choice allows.
void frmRepairs::EnableControls(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{pbuExit, cmdDeletePage, cmdDeletePEs, lstPageElements,
                                                      cboSourceAlbum, cboSelectPage, chkDetails})
        w->setEnabled(enabled);
}

void frmRepairs::cmdDeletePEs_Click() {
    if (Busy()) return;
    // Lasts until the handler returns, so a second deletion started meanwhile is turned away by
    // the Busy() test above.
    BusyGuard busy(*this);
    Traced(QStringLiteral("frmRepairs.cmdDeletePEs_Click"), [&] {
        GoodNote(QString());
        EnableControls(false);
        const int32_t deleted = DeletePEsUsingListBox(*lstPageElements);
        if (cboSelectPage->currentIndex() >= 0) cboSelectPage_Click();
        if (deleted > 0) GoodNote(QString::number(deleted) + QStringLiteral(" Page Element(s) Deleted"));
        // Must come before the reload: this turns the page button on, and the reload turns it off
        // again because no page is chosen any more.
        EnableControls(true);
        cboSourceAlbum_Click();
    });
}

void frmRepairs::cmdDeletePage_Click() {
    if (Busy()) return;
    BusyGuard busy(*this);
    Traced(QStringLiteral("frmRepairs.cmdDeletePage_Click"), [&] {
        GoodNote(QString());
        const int32_t album = Selected(*cboSourceAlbum);
        const int32_t page = Selected(*cboSelectPage);
        // The page list is not refilled until the end, so this count and the loop below still see
        // the pages as they were before the deletion.
        const int32_t pagesBefore = cboSelectPage->count();
        DatabaseRef main = UtilDatabases::MainDatabase();
        // Without a chosen page of the album (or with its last page) there is nothing to delete.
        if (album <= 0 || page <= 0 || pagesBefore <= 1 || !DBIsOpen(main) ||
            !tblPage::tblPageFindByPageInAlbum(album, page))
            return;
        // Comes after the refusals above, which return without switching anything back on.
        EnableControls(false);
        int32_t deleted = 0;
        // The elements, the page, the numbering and the start page change together or not at all.
        {
            dao::Transaction transaction(*main);
            // The deletion works on the selected rows, so selecting the whole list makes it take
            // the elements of the whole page.
            lstPageElements->selectAll();
            if (lstPageElements->count() > 0) deleted = DeletePEsUsingListBox(*lstPageElements);
            cboSelectPage_Click();

            CurrentAlbumID() = album;
            bool isNull = false;
            int32_t start = 0;
            // Read before the page goes, because the new start page is worked out from the old
            // one.
            if (tblAlbum::tblAlbumFindByID(album)) start = tblAlbum::tblAlbumGetDefPageNumber(isNull);
            if (tblPage::tblPageFindByPageInAlbum(album, page))
                tblPage::tblPageDeleteByID(tblPage::tblPageGetID(isNull));

            // Gives the remaining pages the numbers 1, 2, 3 and so on in list order. With pages 1
            // to 5 and page 2 deleted, 3, 4 and 5 become 2, 3 and 4. Going upwards, each page
            // moves to a number already free, so a lookup by old number cannot meet a page just
            // renumbered. An entry without a page uses up no number.
            int32_t number = 0;
            for (int i = 0; i < cboSelectPage->count(); ++i) {
                const int32_t ordinal = cboSelectPage->itemData(i).toInt();
                if (ordinal == page || !tblPage::tblPageFindByPageInAlbum(album, ordinal)) continue;
                tblPage::tblPageFindByID(tblPage::tblPageGetID(isNull));
                tblPage::tblPagePutOrdinal(++number);
            }

            // The start page keeps naming the same page: it moves down with the pages after the
            // deleted one, and off the end when the last page was the start page.
            const bool moves = start > page || (start == page && page == pagesBefore && pagesBefore > 1);
            // With five pages and page 2 deleted, start page 4 becomes 3, while start page 2 stays
            // 2 and now names the former page 3. With page 5 deleted, start page 5 becomes 4. The
            // result is never below 1.
            if (moves && tblAlbum::tblAlbumFindByID(album)) tblAlbum::tblAlbumPutDefPageNumber(start - 1);
            transaction.Commit();
        }
        // Reported after the commit, so the note tells of a deletion that has been stored.
        GoodNote(QStringLiteral("Deleted page ") + QString::number(page) + QStringLiteral(" with ") +
                 QString::number(deleted) + QStringLiteral(" Page Elements"));
        EnableControls(true);
        cboSourceAlbum_Click();
    });
}

void frmRepairs::pbuExplain_Click() { LoadExplain().ExplainRepairs(*this); }

void frmRepairs::pbuExit_Click() { close(); }
