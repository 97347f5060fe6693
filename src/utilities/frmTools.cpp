/*
 * Copies a range of pages from one album to another, or within the same album, and puts the copies
 * where the user chose. Picking an album refills that side's page lists, and the handlers for the
 * page lists and the repeat count correct bad input as it is entered. cmdCopy_Click runs
 * CopyOneRange once per repetition inside one transaction. Each run appends its copies at the end
 * of the destination and then, for a single copy, renumbers them into place. Album, start page and
 * page count pass through the shared CurrentAlbumID, CurrentStartPage and CurrentPageCount, which
 * hold the values of whichever album list was filled last.
 */
#include "src/utilities/frmTools.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "src/core/EventPump.h"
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

namespace {

constexpr int32_t kRepeatsWithoutAsking = 1000;
// Highest ordinal used for parking pages while CopyOneRange renumbers; parking counts down from
// here, so real page ordinals must stay below the parked range.
constexpr int32_t kParkedTop = 99999;

// A number as the repeat count accepts it: digits with an optional sign, point and exponent.
bool IsNumeric(const QString& text, double& value) {
    static const QRegularExpression number(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?\\s*$"));
    // The pattern decides what counts as a number, so words such as "inf" or "nan" are refused
    // before the conversion sees them.
    if (!number.match(text).hasMatch()) return false;
    QString t = text.trimmed();
    // A bare trailing point passes the pattern, so "5." is converted as "5".
    if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    bool ok = false;
    value = QLocale::c().toDouble(t, &ok);
    // Fails for a number too large for a double, such as "1e999", so the caller can round the
    // value without meeting infinity.
    return ok && std::isfinite(value);
}

// Runs the function when the scope ends, also when an error leaves it.
template <class F>
class AtExit {
public:
    // Copying is deleted because a second object would run the function a second time.
    explicit AtExit(F f) : f_(std::move(f)) {}
    ~AtExit() { f_(); }
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    F f_;
};

// Moves the album's page of one ordinal to another; a page that is not there is left alone.
void MovePage(int32_t albumID, int32_t from, int32_t to) {
    // The find makes the page the current record, and the ordinal is then written to that record.
    if (tblPage::tblPageFindByPageInAlbum(albumID, from)) tblPage::tblPagePutOrdinal(to);
}

}  // namespace

// Builds the controls first and connects their signals last, so that setting the repeat count to
// "1" here does not run txtTimes_Change on a half-built window.
frmTools::frmTools()
    : UtilToolWindow(QStringLiteral("frmTools"), QStringLiteral("Tessaly Copy Pages"), 9525, 5145) {
    pbuExplain = Button("pbuExplain", "Explain", 105, 180, 1395, 360, "Explain this dialog");
    pbuExit = Button("pbuExit", "Exit", 8520, 135, 870, 360, "Exit this dialog");
    Label("Label1", "Source Album", 120, 600, 1575, 255);
    cboSourceAlbum = DropDownList("cboSourceAlbum", 2160, 600, 6375, 360);
    Label("Label2", "Select the pages to copy", 840, 1080, 1575, 495);
    QFont boldItalic = font();
    boldItalic.setItalic(true);
    Label("Label3", "from: ", 2520, 1200, 615, 255)->setFont(boldItalic);
    cboFromPage = DropDownList("cboFromPage", 3240, 1200, 855, 360);
    Label("Label4", "to: ", 4200, 1200, 375, 255)->setFont(boldItalic);
    cboToPage = DropDownList("cboToPage", 4560, 1200, 855, 360);
    Label("Label5", "Repeat the process this number of times:", 5640, 1200, 2175, 495);
    txtTimes = TextBox("txtTimes", 7920, 1200, 615, 375);
    txtTimes->setAlignment(Qt::AlignRight);
    txtTimes->setText(QStringLiteral("1"));
    Label("Label6", "Destination Album", 120, 1800, 1935, 255);
    cboDestinationAlbum = DropDownList("cboDestinationAlbum", 2160, 1800, 6375, 360);
    Label(
        "Label7",
        "You can select the Page at which to insert the copied pages, 0 means insert before Page 1.  Repeat "
        "copies go to the end automatically.",
        2760, 2280, 4815, 735);
    cboInsertPage = DropDownList("cboInsertPage", 7680, 2520, 855, 360);
    MakePumpLabel(420, 2340, 975, 495);
    cmdCopy = Button("cmdCopy", "Press here to Copy the pages ", 5760, 3240, 3615, 360);
    MakeOutputBox(120, 3720, 9255, 1335);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    // A list that is emptied reports index -1; only a real choice may start the handler.
    connect(cboSourceAlbum, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboSourceAlbum_Click();
    });
    connect(cboDestinationAlbum, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboDestinationAlbum_Click();
    });
    connect(cboFromPage, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboFromPage_Click();
    });
    connect(cboToPage, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboToPage_Click();
    });
    connect(txtTimes, &QLineEdit::textChanged, this, [this] { txtTimes_Change(); });
    // Focus changes of the two page lists arrive through eventFilter, which checks the pair when
    // either list gains or loses focus.
    cboFromPage->installEventFilter(this);
    cboToPage->installEventFilter(this);
}

// Runs the focus handlers and then passes the event on to the base class, so the lists still
// receive their focus events.
bool frmTools::eventFilter(QObject* watched, QEvent* event) {
    const bool in = event->type() == QEvent::FocusIn;
    if (in || event->type() == QEvent::FocusOut) {
        if (watched == cboFromPage) in ? cboFromPage_GotFocus() : cboFromPage_LostFocus();
        if (watched == cboToPage) in ? cboToPage_GotFocus() : cboToPage_LostFocus();
    }
    return UtilToolWindow::eventFilter(watched, event);
}

// Starts both sides on the album used last. Without an open main database the lists are left as
// they are.
void frmTools::Form_Load() {
    Traced(QStringLiteral("frmTools.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        GoodNote(QString());
        sourceRefill_ = false;
        destinationRefill_ = false;
        if (!DBIsOpen(UtilDatabases::MainDatabase())) return;
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        bool isNull = false;
        CurrentAlbumID() = tblUniqueInfo::tblUniqueInfoGetLastAlbumID(isNull);
        LoadSAAlbumAndPage(CurrentAlbumID());
        // Filling the source list may have changed CurrentAlbumID to the album really selected
        // there, and the destination follows that one.
        LoadDAAlbumAndPage(CurrentAlbumID());
    });
}

// Refills the source album list and both page lists. Filling the album list changes its index,
// which calls cboSourceAlbum_Click and so this method again; the flag makes that nested call
// return at once.
void frmTools::LoadSAAlbumAndPage(int32_t albumID) {
    if (sourceRefill_) return;
    sourceRefill_ = true;
    // Cleared by the scope's end, because a flag left set after an error would block every later
    // refill.
    AtExit clear([this] { sourceRefill_ = false; });
    Traced(QStringLiteral("frmTools.LoadSAAlbumAndPage"), [&] {
        if (!FillAlbumList(*cboSourceAlbum, albumID)) return;
        LoadCBOBoxWithPages(*cboToPage, CurrentPageCount(), CurrentStartPage());
        LoadCBOBoxWithPages(*cboFromPage, CurrentPageCount(), CurrentStartPage());
    });
}

// Does for the destination what LoadSAAlbumAndPage does for the source, with its own flag. The
// insert list comes from the Zero variant because position 0 means before page 1.
void frmTools::LoadDAAlbumAndPage(int32_t albumID) {
    if (destinationRefill_) return;
    destinationRefill_ = true;
    AtExit clear([this] { destinationRefill_ = false; });
    Traced(QStringLiteral("frmTools.LoadDAAlbumAndPage"), [&] {
        if (!FillAlbumList(*cboDestinationAlbum, albumID)) return;
        LoadCboBoxWithPagesZero(*cboInsertPage, CurrentPageCount(), CurrentPageCount());
    });
}

bool frmTools::FillAlbumList(QComboBox& albums, int32_t albumID) {
    DatabaseRef& main = UtilDatabases::MainDatabase();
    if (!DBIsOpen(main)) return false;
    LoadCboBoxWithAlbums(*main, albums, albumID);
    int32_t start = 0, count = 0;
    // Read back from the list instead of taken from albumID, since the album asked for may not be
    // in the list. With nothing selected or no such album, start page and count are both 0.
    CurrentAlbumID() = Selected(albums);
    if (CurrentAlbumID() > 0 && tblAlbum::tblAlbumFindByID(CurrentAlbumID())) {
        bool isNull = false;
        start = tblAlbum::tblAlbumGetDefPageNumber(isNull);
        std::vector<int32_t> ids;
        // Only the number of ids is used; the array itself is dropped.
        count = tblPage::tblPageFillArray(ids, CurrentAlbumID());
    }
    CurrentStartPage() = start;
    CurrentPageCount() = count;
    return true;
}

void frmTools::cboSourceAlbum_Click() {
    Traced(QStringLiteral("frmTools.cboSourceAlbum_Click"), [&] {
        GoodNote(QString());
        LoadSAAlbumAndPage(Selected(*cboSourceAlbum));
        GoodNote(QStringLiteral("Source Album"));
    });
}

// After a copy the destination lists are refilled and this handler runs nested; keepNote_ then
// stops it from wiping the copy's message.
void frmTools::cboDestinationAlbum_Click() {
    Traced(QStringLiteral("frmTools.cboDestinationAlbum_Click"), [&] {
        if (!keepNote_) GoodNote(QString());
        LoadDAAlbumAndPage(Selected(*cboDestinationAlbum));
    });
}

void frmTools::cboFromPage_Click() {
    Traced(QStringLiteral("frmTools.cboFromPage_Click"), [&] { CheckPagePair(); });
}
void frmTools::cboFromPage_GotFocus() {
    Traced(QStringLiteral("frmTools.cboFromPage_GotFocus"), [&] { CheckPagePair(); });
}
void frmTools::cboFromPage_LostFocus() {
    Traced(QStringLiteral("frmTools.cboFromPage_LostFocus"), [&] { CheckPagePair(); });
}
void frmTools::cboToPage_Click() {
    Traced(QStringLiteral("frmTools.cboToPage_Click"), [&] { CheckPagePair(); });
}
void frmTools::cboToPage_GotFocus() {
    Traced(QStringLiteral("frmTools.cboToPage_GotFocus"), [&] { CheckPagePair(); });
}
void frmTools::cboToPage_LostFocus() {
    Traced(QStringLiteral("frmTools.cboToPage_LostFocus"), [&] { CheckPagePair(); });
}

// Keeps the range in order by comparing list positions. A first page behind the last one is pulled
// back to it, so 7 to 3 becomes 3 to 3.
void frmTools::CheckPagePair() {
    // A list without a selection, as during a refill, gives nothing to compare.
    if (cboFromPage->currentIndex() < 0 || cboToPage->currentIndex() < 0) return;
    if (cboFromPage->currentIndex() > cboToPage->currentIndex()) {
        // This runs cboFromPage_Click nested, which finds the pair equal and stops there.
        cboFromPage->setCurrentIndex(cboToPage->currentIndex());
        GoodNote(QStringLiteral("Page Pair"));
    }
    if (cboToPage->currentIndex() < cboFromPage->currentIndex()) {
        cboToPage->setCurrentIndex(cboFromPage->currentIndex());
        GoodNote(QStringLiteral("Page Pair"));
    }
}

bool frmTools::SetTimes(const QString& text) {
    // Setting the same text sends no change signal, so the handler would not run again. False
    // tells the caller to finish the work itself.
    if (txtTimes->text() == text) return false;
    txtTimes->setText(text);
    return true;
}

// Normalizes the repeat count at each edit. Text that is not a number, an empty box, zero and a
// count that is too large all become "1". A count above 1000 stays only if the user confirms it.
void frmTools::txtTimes_Change() {
    Traced(QStringLiteral("frmTools.txtTimes_Change"), [&] {
        GoodNote(QString());
        // A replacement runs this handler again at once, which finishes the work on the new text.
        double value = 0.0;
        if (IsNumeric(txtTimes->text(), value)) {
            // Rounds down first and drops the sign afterwards: "2.7" gives 2, "-3" gives 3 and
            // "-2.5" gives 3.
            const double whole = std::fabs(std::floor(value));
            // A count beyond a 32-bit integer is no count at all.
            const QString text = whole > double(std::numeric_limits<int32_t>::max())
                                     ? QStringLiteral("1")
                                     : QString::number(int64_t(whole));
            // True means the nested run has already handled the new text, including any question
            // to the user; going on would do it twice.
            if (SetTimes(text)) return;
            const int64_t times = text.toLongLong();
            if (times < 1) {
                if (SetTimes(QStringLiteral("1"))) return;
            } else if (times > kRepeatsWithoutAsking) {
                const int answer = ui::MsgBox(
                    QStringLiteral("You are requesting more than ") + QString::number(kRepeatsWithoutAsking) +
                        QStringLiteral(" repeats, this could quickly fill up you database."),
                    ui::vbOKCancel, QStringLiteral("TYUtilities"));
                if (answer == ui::vbCancel && SetTimes(QStringLiteral("1"))) return;
            }
        } else if (SetTimes(QStringLiteral("1"))) {
            return;
        }
        // Repeated copies are always appended, so the insert list is locked on its last entry. An
        // empty list gives index -1, which leaves nothing selected.
        if (txtTimes->text().toLongLong() > 1) {
            cboInsertPage->setEnabled(false);
            cboInsertPage->setCurrentIndex(cboInsertPage->count() - 1);
        } else {
            cboInsertPage->setEnabled(true);
        }
        GoodNote(QStringLiteral("Repeat Count"));
    });
}

void frmTools::EnableControls(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{cmdCopy, cboSourceAlbum, cboFromPage, cboToPage,
                                                      txtTimes, cboDestinationAlbum, cboInsertPage, pbuExit})
        w->setEnabled(enabled);
    // The insert position is the end while the copy is repeated.
    if (enabled && txtTimes->text().toLongLong() > 1) cboInsertPage->setEnabled(false);
}

// Checks the choices, copies the range the requested number of times and refills the destination
// lists. The busy mark makes a second press do nothing while events are let run between
// repetitions.
void frmTools::cmdCopy_Click() {
    if (Busy()) return;
    BusyGuard busy(*this);
    Traced(QStringLiteral("frmTools.cmdCopy_Click"), [&] {
        // Runs on every way out, including the early returns and an error, so the window never
        // stays disabled.
        AtExit restore([this] {
            EnableControls(true);
            lblPump->hide();
        });
        // Disabled before the counter lets window messages run: no click reaches them meanwhile.
        EnableControls(false);
        BumpIt();
        const int64_t times = txtTimes->text().toLongLong();
        DatabaseRef main = UtilDatabases::MainDatabase();
        if (!DBIsOpen(main)) {
            BadNote(QStringLiteral("Missing Source Object."));
            return;
        }
        if (Selected(*cboSourceAlbum) <= 0 || Selected(*cboDestinationAlbum) <= 0) {
            BadNote(QStringLiteral("Choose a Source Album and a Destination Album."));
            return;
        }
        if (cboFromPage->currentIndex() < 0 || cboToPage->currentIndex() < 0) {
            BadNote(QStringLiteral("Choose the pages to copy."));
            return;
        }
        // The last entry of the insert list carries the destination's page count. CopyOneRange
        // raises it after each run: 10 pages with 3 copied twice go to 13 and then 16.
        pagesBefore_ =
            cboInsertPage->count() > 0 ? cboInsertPage->itemData(cboInsertPage->count() - 1).toInt() : 0;
        // Every repetition of one press stands or falls together.
        {
            dao::Transaction transaction(*main);
            for (int64_t k = 1; k <= times; ++k) {
                if (times > 1) {
                    GoodNote(QStringLiteral("Repeat ") + QString::number(k) + QStringLiteral(" of ") +
                             QString::number(times));
                    // Lets the window show the progress note before the next copy starts.
                    LetEventsRun();
                }
                CopyOneRange();
                LetEventsRun(EventPump::All, 1000);
            }
            // Reached only when every repetition has returned; an error on the way skips it.
            transaction.Commit();
        }
        LetEventsRun(EventPump::All, 1000);
        EnableControls(true);
        lblPump->hide();
        keepNote_ = true;
        AtExit keep([this] { keepNote_ = false; });
        // The next press reads the page count from the insert list, so the list must include the
        // new pages.
        LoadDAAlbumAndPage(Selected(*cboDestinationAlbum));
    });
}

// Copies the range once. The copies first land behind the destination's last page; if another
// position was chosen, they are then moved there and the pages after it shift up.
void frmTools::CopyOneRange() {
    Traced(QStringLiteral("frmTools.CopyOneRange"), [&] {
        GoodNote(QString());
        CheckPagePair();
        const int32_t first = Selected(*cboFromPage);
        const int32_t last = Selected(*cboToPage);
        const int32_t source = Selected(*cboSourceAlbum);
        const int32_t destination = Selected(*cboDestinationAlbum);
        const int32_t before = pagesBefore_;
        // Repeated copies, or no chosen position, mean the end, and the renumbering below is
        // skipped.
        const int32_t insertAt = txtTimes->text().toLongLong() > 1 || cboInsertPage->currentIndex() < 0
                                     ? before
                                     : Selected(*cboInsertPage);
        DatabaseRef main = UtilDatabases::MainDatabase();
        if (!DBIsOpen(main)) {
            BadNote(QStringLiteral("Missing Source Object."));
            return;
        }
        bool isNull = false;
        int32_t startPage = 0;
        // Read before copying, so that it can be compared with the insert position afterwards.
        if (tblAlbum::tblAlbumFindByID(destination)) startPage = tblAlbum::tblAlbumGetDefPageNumber(isNull);

        ErrorCounter errors = 0;
        // The pages the engine found: a gap in the source's ordinals copies fewer than the range.
        const int32_t copied =
            TYCopyPages(*this, source, destination, *main, *main, first, last, before, errors, QString());
        pagesBefore_ = before + copied;
        GoodNote(QStringLiteral("Copied page(s):\t") + QString::number(first) + QStringLiteral(" to ") +
                 QString::number(last) + QStringLiteral("\nFrom:\t\t") + cboSourceAlbum->currentText() +
                 QStringLiteral("\nTo:\t\t") + cboDestinationAlbum->currentText());

        // Example with 10 pages, 3 copied, inserted after page 4: copies 13, 12 and 11 are parked
        // at 99999, 99998 and 99997. Pages 10 down to 5 then move to 13 down to 8, and the parked
        // pages return as 7, 6 and 5.
        if (insertAt != before && copied > 0) {
            // Through parked ordinals, so that no two pages of the album share one at any moment.
            int32_t parked = kParkedTop;
            for (int32_t m = before + copied; m >= before + 1; --m) MovePage(destination, m, parked--);
            // Goes from the highest page down, so each target is already free; going upwards, page
            // 5 would land on a page 8 that had not moved yet.
            for (int32_t i = before; i >= insertAt + 1; --i) MovePage(destination, i, i + copied);
            int32_t place = insertAt + copied;
            for (int32_t j = kParkedTop; j >= kParkedTop + 1 - copied; --j) MovePage(destination, j, place--);
        }
        // A start page behind the insert position moves with its page: inserting 3 pages after
        // page 4 turns start page 6 into 9, while start page 4 stays. The album is found again so
        // that the write goes to the destination's record.
        if (startPage > insertAt && copied > 0 && tblAlbum::tblAlbumFindByID(destination))
            tblAlbum::tblAlbumPutDefPageNumber(startPage + copied);
    });
}

void frmTools::pbuExplain_Click() { LoadExplain().ExplainTools(*this); }

void frmTools::pbuExit_Click() { close(); }
