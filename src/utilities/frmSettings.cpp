/*
 * Lets the user change an album's start page, the start album and the virtual print resolution,
 * and mark an album as deleted. Changes are written as soon as they are made, then read back or
 * noted in the window. Filling a list or the text field by code runs the same handlers as the user
 * does, so two refill flags and comparisons with the stored values keep a load from writing. The
 * current album, start page and page count are shared with other tool windows, while State() keeps
 * run counts and the last resolution from one opening to the next.
 */
#include "src/utilities/frmSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/MessageService.h"
#include "src/core/Traced.h"
#include "src/core/modCommon.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblPage.h"
#include "src/settings/tblUniqueInfo.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmButtonBar.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilities.h"
#include "src/utilities/modTYUtilitiesLists.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace UtilToolForm;
using namespace modTYUtilities;

namespace {

const QString kTitle = QStringLiteral("TYUtilities");
// Exactly 10000 passes without a question; 10001 is the first value that asks.
constexpr int32_t kDPIQuestionAbove = 10000;

// Gives 0 when nothing is chosen, which the callers pass on as an ID that stands for no album.
int32_t Selected(const QComboBox& combo) {
    return combo.currentIndex() >= 0 ? combo.currentData().toInt() : 0;
}

QFrame* Separator(QWidget& parent, int y) {
    auto* line = new QFrame(&parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Three pixels high and begun one pixel early, so the middle of the line lies on y.
    line->setGeometry(TwipsToPixelsX(120), TwipsToPixelsY(y) - 1, TwipsToPixelsX(10305), 3);
    return line;
}

QComboBox* List(QWidget& parent, const char* name, int left, int top, int width, int height) {
    auto* combo = new QComboBox(&parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setFont(ToolFont());
    combo->setEditable(false);
    Place(*combo, left, top, width, height);
    return combo;
}

// Holds a refill flag set while a list is refilled; cleared on every way out, an error's
// included, before the error is reported.
class RefillGuard {
public:
    // The end of the guard sets the flag to false and does not restore an earlier value. A second
    // guard on the same flag would thus end the first one's protection early, which is why both
    // loaders test the flag before they make one.
    explicit RefillGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~RefillGuard() { flag_ = false; }
    RefillGuard(const RefillGuard&) = delete;
    RefillGuard& operator=(const RefillGuard&) = delete;

private:
    bool& flag_;
};

// Shows a text of the window's own in the label, in the window's font made to fit.
void SetLabel(QLabel& label, const QString& text) {
    // Set anew for each text, so that the fitting starts from the normal font and not from the one
    // fitted to the text before.
    label.setFont(ToolFont());
    label.setText(text);
    FitText(label);
}

// The album's name, or an empty text when there is no such album.
QString AlbumName(int32_t albumID) {
    if (!tblAlbum::tblAlbumFindByID(albumID)) return {};
    bool isNull = false;
    return tblAlbum::tblAlbumGetName(isNull);
}

}  // namespace

// One record for the whole run of the program: the window is deleted at each close, but the counts
// and the last resolution live on here.
frmSettings::Kept& frmSettings::State() {
    static Kept kept;
    return kept;
}

void frmSettings::ResetState() { State() = Kept{}; }

frmSettings::frmSettings() {
    SetupWindow(*this, "frmSettings", QStringLiteral("Tessaly Settings"), 10545, 5610);
    pbuExplain = Button(*this, "pbuExplain", QStringLiteral("Explain"), 120, 120, 1395, 360,
                        QStringLiteral("Explain this dialog"));
    pbuExit = Button(*this, "pbuExit", QStringLiteral("Exit"), 9360, 120, 870, 360,
                     QStringLiteral("Exit this dialog"));
    Label(*this, "lblStartPage", QStringLiteral("You can change the Album Start Page here:"), 120, 600, 4575,
          255);
    cboStartPage = List(*this, "cboStartPage", 4800, 540, 855, 360);
    lblOfPages = Label(*this, "lblOfPages", QStringLiteral("of Pages "), 5700, 540, 1395, 315);
    lblEcho = Label(*this, "lblEcho", QString(), 7380, 180, 1995, 795);
    Label(*this, "lblAffected", QStringLiteral("This Album is affected by the change"), 720, 960, 2415, 495);
    cboSourceAlbum = List(*this, "cboSourceAlbum", 3240, 1080, 6375, 360);
    Separator(*this, 1560);
    Label(*this, "lblStartAlbum", QStringLiteral("You can change the Start Album here"), 240, 1800, 2895,
          495);
    cboStartAlbum = List(*this, "cboStartAlbum", 3240, 1800, 6375, 360);
    cmdDelete =
        Button(*this, "cmdDelete", QStringLiteral("Mark this Album as Deleted"), 5760, 2400, 3735, 360);
    lblAlbumEcho = Label(*this, "lblAlbumEcho", QString(), 240, 2940, 9375, 375);
    Separator(*this, 3480);
    Label(*this, "lblResolution", QStringLiteral("You can change the Virtual Print Resolution here:"), 240,
          3600, 5295, 375);
    txtVirtualPrintDPI = new QLineEdit(this);
    txtVirtualPrintDPI->setObjectName(QStringLiteral("txtVirtualPrintDPI"));
    txtVirtualPrintDPI->setFont(ToolFont());
    txtVirtualPrintDPI->setAlignment(Qt::AlignRight);
    Place(*txtVirtualPrintDPI, 5640, 3600, 975, 375);
    Label(*this, "lblDotsPerInch", QStringLiteral("dots per inch"), 6960, 3600, 1455, 375);
    Separator(*this, 4440);
    txtOut = OutputBox(*this, 120, 4560, 10335, 975);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    // A choice made by code runs the handler at once, as a user's choice does.
    connect(cboSourceAlbum, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboSourceAlbum_Click();
    });
    connect(cboStartPage, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboStartPage_Click();
    });
    connect(cboStartAlbum, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) cboStartAlbum_Click();
    });
    // textChanged also reports a text set by code, so the value loaded at the start and the
    // corrections made by the handler go through the same checks as typed text.
    connect(txtVirtualPrintDPI, &QLineEdit::textChanged, this, [this] { txtVirtualPrintDPI_Change(); });
}

// Fills the album part, the start album and then the resolution. The signals are already
// connected, so the handlers run during the load; the refill flags are reset first because those
// handlers depend on them.
void frmSettings::Form_Load() {
    Traced(QStringLiteral("frmSettings.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        GoodNote(*this, QString());
        sourceRefill_ = false;
        startRefill_ = false;
        bool isNull = false;
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        CurrentAlbumID() = tblUniqueInfo::tblUniqueInfoGetLastAlbumID(isNull);
        LoadSAAlbumAndPage(CurrentAlbumID());
        LoadStAlbum(CurrentAlbumID());
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        // Must be set before the text below, whose handler may need it as the fallback value.
        storedDPI_ = tblUniqueInfo::tblUniqueInfoGetVirtualPrintDPI(isNull);
        txtVirtualPrintDPI->setText(QString::number(storedDPI_));
        // Taken from the field and not from storedDPI_, because the handler may have corrected the
        // text: a stored 0 is shown as 1.
        State().LastWrittenDPI = txtVirtualPrintDPI->text().toInt();
    });
}

// Refills the album list, then the page count and the page list of the album that ended up
// selected. An album that is not found gives 0 pages and no start page.
void frmSettings::LoadSAAlbumAndPage(int32_t albumID) {
    Traced(QStringLiteral("frmSettings.LoadSAAlbumAndPage"), [&] {
        if (sourceRefill_) return;
        // Stays set while the page list is filled too, so that cboStartPage_Click knows the stored
        // page is being selected by code and does not write it.
        const RefillGuard refilling(sourceRefill_);
        LoadCboBoxWithAlbums(*UtilDatabases::MainDatabase(), *cboSourceAlbum, albumID);
        int32_t& shownAlbum = CurrentAlbumID();
        int32_t& startPage = CurrentStartPage();
        int32_t& pageCount = CurrentPageCount();
        shownAlbum = Selected(*cboSourceAlbum);
        startPage = 0;
        pageCount = 0;
        if (tblAlbum::tblAlbumFindByID(shownAlbum)) {
            bool isNull = false;
            startPage = tblAlbum::tblAlbumGetDefPageNumber(isNull);
            std::vector<int32_t> ids;
            pageCount = tblPage::tblPageFillArray(ids, shownAlbum);
        }
        SetLabel(*lblOfPages, QStringLiteral(" of ") + QString::number(pageCount) + QStringLiteral(" Pages"));
        // A start page of 0 or less selects nothing (a negative one would be starred).
        LoadCBOBoxWithPages(*cboStartPage, pageCount, std::max(startPage, 0));
    });
}

// Refills the start album list and makes the selected album the current one. The call that comes
// back from the list's own signal ends at the flag test.
void frmSettings::LoadStAlbum(int32_t albumID) {
    Traced(QStringLiteral("frmSettings.LoadStAlbum"), [&] {
        if (startRefill_) return;
        const RefillGuard refilling(startRefill_);
        LoadCboBoxWithAlbums(*UtilDatabases::MainDatabase(), *cboStartAlbum, albumID);
        CurrentAlbumID() = Selected(*cboStartAlbum);
    });
}

void frmSettings::cboSourceAlbum_Click() {
    GoodNote(*this, QString());
    LoadSAAlbumAndPage(Selected(*cboSourceAlbum));
}

void frmSettings::cboStartPage_Click() {
    Traced(QStringLiteral("frmSettings.cboStartPage_Click"), [&] {
        GoodNote(*this, QString());
        // Set again from the source list, since the current album is shared and may hold the
        // choice of the start album list.
        CurrentAlbumID() = Selected(*cboSourceAlbum);
        if (!tblAlbum::tblAlbumFindByID(CurrentAlbumID())) return;
        bool isNull = false;
        const int32_t before = tblAlbum::tblAlbumGetDefPageNumber(isNull);
        // A missing value is written even if the chosen page equals what the read returned for it,
        // hence the null test beside the comparison.
        const int32_t chosen = Selected(*cboStartPage);
        // Only a choice of the user's is written, and only when the row holds another page: the
        // refill of the list selects the stored page by code.
        if (!sourceRefill_ && (isNull || chosen != before)) tblAlbum::tblAlbumPutDefPageNumber(chosen);
        const int32_t after = tblAlbum::tblAlbumGetDefPageNumber(isNull);
        SetLabel(*lblEcho,
                 QStringLiteral("Start Page read back from the database is:   ") + QString::number(after));
        // The first counted run comes from filling the window, so it gives no note. Before and
        // after differ just when a new page was written.
        if (State().StartPageCount > 0 && before != after)
            GoodNote(*this, QStringLiteral("Start page has been changed"));
        Incr(State().StartPageCount);
    });
}

// Say album 4 is stored and the user picks 7. This run reads 4 and refills the list with 7
// selected; the nested run finds the flag set, writes nothing and shows album 4. Back in this run
// 7 is written, read back and shown. Both runs are counted.
void frmSettings::cboStartAlbum_Click() {
    Traced(QStringLiteral("frmSettings.cboStartAlbum_Click"), [&] {
        GoodNote(*this, QString());
        // A choice of the user's refills the list, whose selection runs this handler again, nested:
        // the runs before this one decide the note as they did before the refill.
        const int32_t runsBefore = State().StartAlbumCount;
        const bool refill = startRefill_;
        bool isNull = false;
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        const int32_t before = tblUniqueInfo::tblUniqueInfoGetLastAlbumID(isNull);
        const bool beforeIsNull = isNull;
        CurrentAlbumID() = before;
        // Read before the refill, which empties the list and would lose the choice.
        const int32_t chosen = Selected(*cboStartAlbum);
        LoadStAlbum(chosen);
        // The settings row is made current again after the refill and its nested run, before the
        // row is written and read.
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        // Only a choice of the user's is written, once, and only when the row holds another album:
        // a refill of the list selects the stored album by code.
        if (!refill && (beforeIsNull || chosen != before)) tblUniqueInfo::tblUniqueInfoPutLastAlbumID(chosen);
        const int32_t after = tblUniqueInfo::tblUniqueInfoGetLastAlbumID(isNull);
        SetLabel(*lblAlbumEcho,
                 QStringLiteral("Start Album read back from the database is:   ") + AlbumName(after));
        if (runsBefore > 1 && before != after && cboStartAlbum->count() > 1)
            GoodNote(*this, QStringLiteral("Start album has been changed"));
        Incr(State().StartAlbumCount);
    });
}

// Marks the chosen start album as deleted and moves the start album to a neighbour. The album's
// row stays in the table, with its mark and a changed name.
void frmSettings::cmdDelete_Click() {
    Traced(QStringLiteral("frmSettings.cmdDelete_Click"), [&] {
        GoodNote(*this, QString());
        // At least two entries are needed, as one must be left to become the start album; the
        // choice of the neighbour below relies on it.
        if (cboStartAlbum->count() < 2) {
            BadNote(*this, QStringLiteral("You cannot delete the only Album left"));
            return;
        }
        const QString question = QStringLiteral("Are you sure you want to mark this album as deleted?") +
                                 QStringLiteral("\r\n\r\n") + QStringLiteral("Press OK to Continue") +
                                 QStringLiteral("\r\n\r\n") + QStringLiteral("Press Cancel to Abort");
        if (ui::MsgBox(question, ui::vbOKCancel, kTitle) == ui::vbCancel) return;

        const int index = cboStartAlbum->currentIndex();
        const int32_t albumID = Selected(*cboStartAlbum);
        int32_t newStart = 0;
        QString oldName;
        const bool found = tblAlbum::tblAlbumFindByID(albumID);
        if (found) {
            // Takes the entry above the deleted one, or the second entry when the first is
            // deleted: index 3 gives entry 2, index 0 gives entry 1.
            newStart = cboStartAlbum->itemData(index <= 0 ? 1 : index - 1).toInt();
            // The mark, the new name and the new start album: all of them or none.
            {
                dao::Transaction transaction(*UtilDatabases::MainDatabase());
                bool isNull = false;
                tblAlbum::tblAlbumFindByID(albumID);
                // Read before the name is overwritten, because the closing note tells the user the
                // old one.
                oldName = tblAlbum::tblAlbumGetName(isNull);
                tblAlbum::tblAlbumPutIsDeleted(true);
                tblAlbum::tblAlbumPutName(modCommon::DeletedNameStamp(oldName, Now()));
                tblUniqueInfo::tblUniqueInfoGoToID(1);
                tblUniqueInfo::tblUniqueInfoPutLastAlbumID(newStart);
                transaction.Commit();
            }
            SetLabel(*lblAlbumEcho,
                     QStringLiteral("Start Album read back from the database is:   ") + AlbumName(newStart));
        }
        // The new start album is already stored, so the handler run by this refill finds nothing
        // to write.
        LoadStAlbum(newStart);
        cboSourceAlbum_Click();
        // Comes last because the list handlers run by the two reloads above clear the note.
        if (found) GoodNote(*this, oldName + QStringLiteral(" has been marked as deleted"));
    });
}

// The value to return to when an entry is refused: the last accepted one, or the stored one as
// long as no run has been counted and LastWrittenDPI may not be set yet.
QString frmSettings::FallbackDPI() const {
    return QString::number(State().DPICount > 0 ? State().LastWrittenDPI : storedDPI_);
}

// Runs at each change of the text, so typing 300 stores 3, then 30, then 300. A text that is not a
// plain whole number of at least 1 is replaced first. An emptied field is no number, so it returns
// to the fallback value at once.
void frmSettings::txtVirtualPrintDPI_Change() {
    Traced(QStringLiteral("frmSettings.txtVirtualPrintDPI_Change"), [&] {
        // Each replacement below that changes the text runs this handler again at once, and that
        // run tests and writes the new text: this run then has nothing left to do.
        const QString text = txtVirtualPrintDPI->text();
        bool numeric = false;
        const double value = text.trimmed().toDouble(&numeric);
        // The conversion also accepts texts such as "inf" and "nan", which have no whole number to
        // store.
        numeric = numeric && std::isfinite(value);
        if (numeric) {
            // Rounds down first and drops the sign afterwards: 300.7 becomes 300, but -2.5 becomes
            // -3 and then 3.
            const double whole = std::fabs(std::floor(value));
            // Tested before the conversion to an integer below, which is undefined for a double
            // too large for the type.
            if (whole > double(std::numeric_limits<int32_t>::max())) {
                // More than the stored field holds: taken as no number at all.
                txtVirtualPrintDPI->setText(FallbackDPI());
                return;
            }
            const QString wholeText = QString::number(int64_t(whole));
            // Compares texts and not values, so that " 300", "0300" and "3e2" are also rewritten
            // as 300. Past this point the text is digits alone.
            if (wholeText != text) {
                txtVirtualPrintDPI->setText(wholeText);
                return;
            }
            if (whole < 1) {
                txtVirtualPrintDPI->setText(QStringLiteral("1"));
                return;
            }
            if (whole > kDPIQuestionAbove) {
                const int answer = ui::MsgBox(QStringLiteral("You are requesting more than ") +
                                                  QString::number(kDPIQuestionAbove) +
                                                  QStringLiteral(" dpi, are you sure about this?"),
                                              ui::vbOKCancel, kTitle);
                if (answer == ui::vbCancel) {
                    txtVirtualPrintDPI->setText(FallbackDPI());
                    // If the fallback equals the refused text, as when a stored value above the
                    // limit is loaded, nothing changed and no nested run took place. This run then
                    // goes on with the value itself.
                    if (txtVirtualPrintDPI->text() != text) return;
                }
            }
        } else {
            txtVirtualPrintDPI->setText(FallbackDPI());
            return;
        }
        const int32_t now = txtVirtualPrintDPI->text().toInt();
        // Stops a value already dealt with from being written and noted again, including after the
        // window has been closed and reopened.
        if (now == State().LastWrittenDPI) return;
        State().LastWrittenDPI = now;
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        // The text the window shows at its load is the stored value: a value the row holds is not
        // written again.
        bool isNull = false;
        const int32_t stored = tblUniqueInfo::tblUniqueInfoGetVirtualPrintDPI(isNull);
        if (isNull || stored != now) tblUniqueInfo::tblUniqueInfoPutVirtualPrintDPI(now);
        // The first counted value is normally the one loaded into the field, so it is stored in
        // State() without a note.
        if (State().DPICount > 0)
            GoodNote(*this, QStringLiteral("Virtual Print DPI changed to ") + QString::number(now));
        Incr(State().DPICount);
    });
}

void frmSettings::pbuExplain_Click() { LoadExplain().ExplainSettings(*this); }

void frmSettings::pbuExit_Click() { close(); }

void frmSettings::Form_Unload() { ReturnToButtonBar(); }

// Reached by the Exit button through close() as well as by the window's own close control. The
// deletion is put off to the event loop because the window is still handling this event.
void frmSettings::closeEvent(QCloseEvent* event) {
    event->accept();
    Form_Unload();
    deleteLater();
}

void RegisterfrmSettings() { RegisterToolWindow<frmSettings>("frmSettings"); }
