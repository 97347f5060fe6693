/*
 * Lets the user pick, open, create, rename, delete and annotate albums. Two albums matter
 * throughout: the selected one, held as selectedID_, which the notes and the open, rename and
 * delete buttons act on, and the open one, document::CurrentAlbum, which the name, page count,
 * swatch and check boxes show. A row change runs lbxAlbums_Click and then SetSelectedAlbum, which
 * stores pending notes before loading the new ones. blnNotesChanged marks unsaved typing, and
 * blnShowingAlbum keeps the display code from writing back into the album. PseudoFormLoad must run
 * before the other handlers, as it makes the buttons and connects the signals.
 */
#include "src/tools/ctlAlbumTool.h"

#include <QCheckBox>
#include <QCollator>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>
#include <vector>

#include "platform/common/WholeCharacters.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/ListSink.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PlainText.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/ctlTYImage.h"
#include "src/controls/frmAddAlbum.h"
#include "src/controls/frmAlbumName.h"
#include "src/controls/frmConfirm.h"
#include "src/controls/frmRecap.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/modCommon.h"
#include "src/db/tblAlbum.h"
#include "src/db/tblPage.h"
#include "src/document/clsAlbum.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"

namespace tools {

namespace {
// The layout is derived from this width: the notes box starts at 400 - 196 = 204 and the name
// labels are 400 - 32 = 368 wide.
constexpr int32_t kPanelWidth = 400;

// Takes the dialog font and changes its size and weight; the family comes from
// controls::DialogFont.
QFont Arial(double points, bool bold = false) {
    QFont font = controls::DialogFont();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel* NewLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment) {
    return controls::NewPlainTextLabel(parent, text, font, alignment,
                                       parent->palette().color(QPalette::WindowText));
}

// The 13 by 13 box carries no text of its own; its caption is a separate label placed beside it in
// PseudoFormLoad.
QCheckBox* NewCheckBox(QWidget* parent, int left, int top) {
    auto* box = new QCheckBox(parent);
    box->setGeometry(left, top, 13, 13);
    return box;
}

// For code that cannot go on without an open album. SelectedIsOpen reads document::CurrentAlbum
// directly instead, because it has an answer for the null case too.
clsAlbum& OpenAlbum() { return document::CurrentAlbumOrRaise(); }

// The albums in the list's order: by name, letters compared without regard to case.
class SortedAlbumSink : public ui::VectorListSink {
public:
    void SortByName() {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        // The sort is stable, so names that compare equal, such as "Summer" and "summer", keep the
        // order in which the table delivered them.
        std::stable_sort(Items.begin(), Items.end(), [&](const auto& a, const auto& b) {
            return collator.compare(a.first, b.first) < 0;
        });
    }
};
}  // namespace

// Creates the controls that the later steps rely on, but connects none of them. Until
// PseudoFormLoad has run, toggling a box or changing the list reaches no handler here.
ctlAlbumTool::ctlAlbumTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmAlbumTool"), QColor(255, 192, 192)) {
    lbxAlbums = new QListWidget(this);
    lbxAlbums->setObjectName(QStringLiteral("lbxAlbums"));
    txtNotes = new QPlainTextEdit(this);
    txtNotes->setObjectName(QStringLiteral("txtNotes"));
    lblCreateClick = new ui::ClickLabel(this);
    lblCreateClick->setObjectName(QStringLiteral("lblCreateClick"));
    lblOpenClick = new ui::ClickLabel(this);
    lblOpenClick->setObjectName(QStringLiteral("lblOpenClick"));
    lblReNameClick = new ui::ClickLabel(this);
    lblReNameClick->setObjectName(QStringLiteral("lblReNameClick"));
    lblDeleteClick = new ui::ClickLabel(this);
    lblDeleteClick->setObjectName(QStringLiteral("lblDeleteClick"));
    lblSummaryClick = new ui::ClickLabel(this);
    lblSummaryClick->setObjectName(QStringLiteral("lblSummaryClick"));
    lblCreateClick->setToolTip(QStringLiteral("Create a new album"));
    lblOpenClick->setToolTip(QStringLiteral("Open the album selected above"));
    lblReNameClick->setToolTip(QStringLiteral("Rename the album selected above"));
    lblDeleteClick->setToolTip(QStringLiteral("Delete the album selected above"));
    lblSummaryClick->setToolTip(QStringLiteral("Show a summary of the current album's contents"));
    cpbucBackGround = new ctlPushButtonColor(this);
    cpbucBackGround->setObjectName(QStringLiteral("cpbucBackGround"));
    chkPageOfPage = NewCheckBox(this, 200, 431);
    chkPageOfPage->setObjectName(QStringLiteral("chkPageOfPage"));
    chkPrinter = NewCheckBox(this, 200, 445);
    chkPrinter->setObjectName(QStringLiteral("chkPrinter"));
    chkDate = NewCheckBox(this, 200, 459);
    chkDate->setObjectName(QStringLiteral("chkDate"));
    chkTitle = NewCheckBox(this, 200, 473);
    chkTitle->setObjectName(QStringLiteral("chkTitle"));
}

ctlAlbumTool::~ctlAlbumTool() = default;

void ctlAlbumTool::PseudoFormLoad() {
    Traced(TraceName("PseudoFormLoad"), [&] {
        blnNotesChanged = false;
        // The surface has to be painted before the buttons are set up: they draw their faces into
        // it, and painting the body afterwards would replace them.
        PaintBody(QStringLiteral("AlbumBody.jpg"));
        SetUpTitleBar(QStringLiteral("AlbumTitlebar.png"), QStringLiteral("Album Tab"));

        lbxAlbums->setGeometry(16, 62, 180, 182);
        lbxAlbums->setFont(Arial(9));
        lbxAlbums->setStyleSheet(QStringLiteral("QListWidget { background: white; color: black; }"));
        txtNotes->setGeometry(kPanelWidth - 196, 62, 180, 243);
        txtNotes->setFont(Arial(9));
        txtNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        txtNotes->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: black; }"));
        txtNotes->setToolTip(QStringLiteral("Notes about the selected Album can be entered here"));

        struct Button {
            // A reference to the panel's own pointer member, so makeButton fills that member
            // through the table even though the table entry is const.
            std::shared_ptr<clsPushButton>& button;
            ui::ClickLabel* catcher;
            int32_t top, left;
            const char* face;
            void (ctlAlbumTool::*click)();
        };
        // This comes to 108, which leaves 88 pixels up to the list's right edge at 196.
        const int32_t rightOfList = 16 + 180 - 88;
        const Button buttons[] = {
            {pbuCreate_, lblCreateClick, 252, 16, "AlbumNew", &ctlAlbumTool::pbuCreate_Click},
            {pbuOpen_, lblOpenClick, 252, rightOfList, "AlbumOpen", &ctlAlbumTool::pbuOpen_Click},
            {pbuReName_, lblReNameClick, 280, 16, "AlbumRename", &ctlAlbumTool::pbuReName_Click},
            {pbuDelete_, lblDeleteClick, 280, rightOfList, "AlbumDelete", &ctlAlbumTool::pbuDelete_Click},
        };
        auto makeButton = [this](const Button& b) {
            b.button = std::make_shared<clsPushButton>();
            b.button->SetControls(b.catcher, this);
            b.button->ButtonSetup(b.top, b.left, QLatin1String(b.face), QStringLiteral("png"));
            // The member pointer is copied into the handler because the table is local to this
            // load and is gone by the time the user clicks.
            b.button->Click = [this, click = b.click] { (this->*click)(); };
        };
        for (const Button& b : buttons) makeButton(b);

        lngNameWidth = kPanelWidth - 32;
        // This is 321, 16 pixels below the bottom of the notes box at 305. The name then sits at
        // 341 and the page count at 365.
        const int32_t promptTop = 62 + 243 + 16;
        lblAlbumPrompt = NewLabel(this, QStringLiteral("Current Album:"), Arial(9), Qt::AlignHCenter);
        lblAlbumPrompt->setObjectName(QStringLiteral("lblAlbumPrompt"));
        lblAlbumPrompt->setGeometry(16, promptTop, lngNameWidth, 14);
        lblName = NewLabel(this, QString(), Arial(12, true), Qt::AlignHCenter);
        lblName->setObjectName(QStringLiteral("lblName"));
        lblName->setGeometry(16, promptTop + 20, lngNameWidth, 20);
        lblPageCount = NewLabel(this, QString(), Arial(9), Qt::AlignHCenter);
        lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
        lblPageCount->setGeometry(16, promptTop + 20 + 24, lngNameWidth, 16);
        // Text measured on the panel measures as in the name label.
        setFont(lblName->font());

        cpbucBackGround->ButtonSetup(387, 205, QStringLiteral("AlbumBGColor"), QStringLiteral("png"),
                                     int32_t(gdi::RGB(255, 255, 255)), 8, 8, 34, 19, true);
        HandFocusToTitleBar(cpbucBackGround);
        cpbucBackGround->Click = [this] { cpbucBackGround_Click(); };
        lblBackColorPrompt =
            NewLabel(this, QStringLiteral("Album Background Color:"), Arial(9), Qt::AlignRight);
        lblBackColorPrompt->setObjectName(QStringLiteral("lblBackColorPrompt"));
        // The label is sized first because its width goes into its position: its right edge has to
        // end 3 pixels left of the swatch button, however wide the text turns out.
        lblBackColorPrompt->adjustSize();
        lblBackColorPrompt->move(cpbucBackGround->x() - 3 - lblBackColorPrompt->width(), 387 + 8);

        // The rows are 14 pixels apart: each row's top is the box above's top + its height + 1.
        const int32_t labelLeft = 200 + 13 + 5;
        lblAnnotatePrompt = NewLabel(this, QStringLiteral("Annotate:"), Arial(9), Qt::AlignRight);
        lblAnnotatePrompt->setObjectName(QStringLiteral("lblAnnotatePrompt"));
        // The left edge is 134 and the right edge 196, 4 pixels short of the check boxes at 200.
        lblAnnotatePrompt->setGeometry(200 - 4 - 62, 431, 62, 18);
        lblPageOfPage = NewLabel(this, QStringLiteral("Page x of y"), Arial(9), Qt::AlignLeft);
        lblPageOfPage->setObjectName(QStringLiteral("lblPageOfPage"));
        lblPageOfPage->setGeometry(labelLeft, 431, 72, 14);
        lblPrinter = NewLabel(this, QStringLiteral("Printer details"), Arial(9), Qt::AlignLeft);
        lblPrinter->setObjectName(QStringLiteral("lblPrinter"));
        lblPrinter->setGeometry(labelLeft, 445, 76, 14);
        lblDate = NewLabel(this, QStringLiteral("Date"), Arial(9), Qt::AlignLeft);
        lblDate->setObjectName(QStringLiteral("lblDate"));
        lblDate->setGeometry(labelLeft, 459, 76, 14);
        lblTitle = NewLabel(this, QStringLiteral("Album Title"), Arial(9), Qt::AlignLeft);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblTitle->setGeometry(labelLeft, 473, 76, 14);
        // toggled is also emitted when code calls setChecked, not just on a user's click, which is
        // why the handlers test blnShowingAlbum before they write.
        QObject::connect(chkPageOfPage, &QCheckBox::toggled, this, [this] { chkPageOfPage_Click(); });
        QObject::connect(chkPrinter, &QCheckBox::toggled, this, [this] { chkPrinter_Click(); });
        QObject::connect(chkDate, &QCheckBox::toggled, this, [this] { chkDate_Click(); });
        QObject::connect(chkTitle, &QCheckBox::toggled, this, [this] { chkTitle_Click(); });

        makeButton(
            {pbuSummary_, lblSummaryClick, 499, 156, "AlbumContents", &ctlAlbumTool::pbuSummary_Click});

        // Row -1 means that nothing is current, so there is no album to load.
        QObject::connect(lbxAlbums, &QListWidget::currentRowChanged, this, [this](int row) {
            if (row >= 0) lbxAlbums_Click();
        });
        QObject::connect(lbxAlbums, &QListWidget::itemDoubleClicked, this,
                         [this] { FromQt(TraceName("lbxAlbums_DblClick"), [&] { lbxAlbums_DblClick(); }); });
        // textChanged also fires when setPlainText loads an album's notes, so SetSelectedAlbum
        // clears the flag again after loading.
        QObject::connect(txtNotes, &QPlainTextEdit::textChanged, this, [this] { blnNotesChanged = true; });
        txtNotes->installEventFilter(this);

        // Filling and selecting come after the connections above: the selection loads the notes
        // through currentRowChanged, and without that connection selectedID_ would not be set
        // here.
        FillAlbumList();
        SelectAlbumByID(OpenAlbum().ID());
        // The last album cannot be deleted, because deleting the open album needs another one to
        // switch to.
        pbuDelete_->LetEnabled(lbxAlbums->count() > 1);
        DisplayCurrentAlbum();
    });
}

// Before PseudoFormLoad has made the button the answer is false.
bool ctlAlbumTool::DeleteEnabled() const { return pbuDelete_ && pbuDelete_->Enabled(); }

// Rebuilds the list from the table and stores each album's id with its row, since rows move
// whenever names change. selectedID_ keeps its old value meanwhile, so callers follow up with a
// selection.
void ctlAlbumTool::FillAlbumList() {
    SortedAlbumSink albums;
    tblAlbum::tblAlbumFillList(albums);
    albums.SortByName();
    // Filling the list selects nothing: only a selection made afterwards runs the selection handling.
    const QSignalBlocker quiet(lbxAlbums);
    lbxAlbums->clear();
    for (const auto& [name, id] : albums.Items) {
        auto* item = new QListWidgetItem(name, lbxAlbums);
        item->setData(Qt::UserRole, id);
    }
    // With no current row, the next setCurrentRow is a real change even for row 0, so
    // currentRowChanged is emitted and the album gets loaded.
    lbxAlbums->setCurrentRow(-1);
}

void ctlAlbumTool::lbxAlbums_Click() {
    Traced(TraceName("lbxAlbums_Click"), [&] {
        QListWidgetItem* item = lbxAlbums->currentItem();
        if (!item) return;
        lbxAlbums->setToolTip(ui::PlainToolTip(item->text()));
        // While DisplayCurrentAlbum is filling the controls the selection is left alone; just the
        // tooltip follows the row.
        if (!blnShowingAlbum) SetSelectedAlbum(item->data(Qt::UserRole).toInt());
    });
}

// Selecting first makes sure that selectedID_ belongs to the current row before the open handler
// reads it.
void ctlAlbumTool::lbxAlbums_DblClick() {
    lbxAlbums_Click();
    pbuOpen_Click();
}

bool ctlAlbumTool::SelectedIsOpen() const {
    return document::CurrentAlbum && document::CurrentAlbum->ID() == selectedID_;
}

// Resolves selectedID_ to an object. If that album is open, the shared document object is
// returned, so a change to its name or notes reaches the object the rest of the program works with
// and not a second copy. Otherwise a private copy is loaded on first use and kept while the id
// stays the same. The reference to a private copy dies when the selection is set again.
clsAlbum& ctlAlbumTool::SelectedAlbum() {
    if (SelectedIsOpen()) return *document::CurrentAlbum;
    if (!ownSelected_ || ownSelected_->ID() != selectedID_) {
        ownSelected_ = std::make_unique<clsAlbum>();
        ownSelected_->LoadLite(selectedID_);
    }
    return *ownSelected_;
}

// The order matters. With album 3 selected and 7 requested, the notes in the box still belong to
// 3, so they are stored while selectedID_ is 3; changing the id first would write them into album
// 7. The private copy is dropped even when the id is unchanged, which forces a fresh lookup.
void ctlAlbumTool::SetSelectedAlbum(int32_t id) {
    Traced(TraceName("SetSelectedAlbum"), [&] {
        MaybeSaveNotes();
        ownSelected_.reset();
        selectedID_ = id;
        txtNotes->setPlainText(SelectedAlbum().Notes());
        blnNotesChanged = false;
    });
}

// Searches by id because a row number does not survive a refill. An id that is not in the list
// raises ProgramError, so a caller must refill the list before selecting a newly created album.
void ctlAlbumTool::SelectAlbumByID(int32_t id) {
    Traced(TraceName("SelectAlbumByID"), [&] {
        for (int i = 0; i < lbxAlbums->count(); ++i) {
            // Setting the row that is already current emits no signal, hence the direct call in
            // the next branch.
            if (lbxAlbums->item(i)->data(Qt::UserRole).toInt() != id) continue;
            if (lbxAlbums->currentRow() == i)
                lbxAlbums_Click();  // already the current entry: the handling runs all the same
            else
                lbxAlbums->setCurrentRow(i);
            return;
        }
        throw ProgramError(-1, QStringLiteral("AlbumID %1 not found").arg(id), TraceName("SelectAlbumByID"));
    });
}

void ctlAlbumTool::MaybeSaveNotes() {
    Traced(TraceName("MaybeSaveNotes"), [&] {
        // An id of 0 counts as no selection, so there is no album to receive the text.
        if (!blnNotesChanged || selectedID_ == 0) return;
        SelectedAlbum().LetNotes(txtNotes->toPlainText());
        // The flag is cleared after the store, so if LetNotes throws, the text still counts as
        // unsaved and a later call tries again.
        blnNotesChanged = false;
    });
}

// Shortens a name until it fits, by whole words while there are spaces and then by characters.
// "Summer Holiday Pictures" becomes "Summer Holiday...", then "Summer...", then "Summe...". A name
// that fits is returned unchanged, and an empty one ends the loop at once.
QString ctlAlbumTool::FitName(const QString& name, const QFont& font, int32_t width) {
    const QFontMetrics metrics(font);
    QString text = name;
    while (metrics.horizontalAdvance(text) > width && !text.isEmpty()) {
        // Cutting at the last space also removes the dots added by the pass before, because they
        // follow the last word. Without a space, the cut of 4 covers those three dots and one more
        // character, so the text keeps getting shorter.
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        if (space >= 0)
            text = text.left(space);
        else
            text = common::ChopCharacters(text, 4);
        text += QStringLiteral("...");
        // "..." alone that still does not fit can shrink no further.
        if (text == QStringLiteral("...")) break;
    }
    return text;
}

void ctlAlbumTool::DisplayCurrentAlbum() {
    Traced(TraceName("DisplayCurrentAlbum"), [&] {
        clsAlbum& album = OpenAlbum();
        // From here until the flag is cleared, the setChecked calls below may emit toggled; the
        // handlers see the flag and leave the album as it is.
        blnShowingAlbum = true;
        // font() is the panel's own font, which PseudoFormLoad set to the name label's, so the
        // measured width matches what the label draws.
        lblName->setText(FitName(album.Name(), font(), lngNameWidth));
        const int32_t pages = album.PageCount();
        lblPageCount->setText(pages == 1 ? QStringLiteral("(1 page)")
                                         : QStringLiteral("(%1 pages)").arg(pages));
        cpbucBackGround->LetSwatchColor(
            int32_t(gdi::RGB(album.DefBgRed(), album.DefBgGreen(), album.DefBgBlue())));
        chkDate->setChecked(album.AnnoteWithDate());
        chkPageOfPage->setChecked(album.PageOfPage());
        chkPrinter->setChecked(album.PrinterDetails());
        chkTitle->setChecked(album.AnnoteWithAlbumTitle());
        blnShowingAlbum = false;
    });
}

// Refreshes what is shown of the open album; the list, the selection and the notes box stay as
// they are.
void ctlAlbumTool::NotifyAlbumChange() {
    Traced(TraceName("NotifyAlbumChange"), [&] { DisplayCurrentAlbum(); });
}

void ctlAlbumTool::FocusToList() { lbxAlbums->setFocus(Qt::OtherFocusReason); }

// The setting goes to the open album even when another one is selected in the list. The three
// handlers after this one work the same way.
void ctlAlbumTool::chkPageOfPage_Click() {
    Traced(TraceName("chkPageOfPage_Click"), [&] {
        if (!blnShowingAlbum) OpenAlbum().LetPageOfPage(chkPageOfPage->isChecked());
    });
}

void ctlAlbumTool::chkPrinter_Click() {
    Traced(TraceName("chkPrinter_Click"), [&] {
        if (!blnShowingAlbum) OpenAlbum().LetPrinterDetails(chkPrinter->isChecked());
    });
}

void ctlAlbumTool::chkDate_Click() {
    Traced(TraceName("chkDate_Click"), [&] {
        if (!blnShowingAlbum) OpenAlbum().LetAnnoteWithDate(chkDate->isChecked());
    });
}

void ctlAlbumTool::chkTitle_Click() {
    Traced(TraceName("chkTitle_Click"), [&] {
        if (!blnShowingAlbum) OpenAlbum().LetAnnoteWithAlbumTitle(chkTitle->isChecked());
    });
}

void ctlAlbumTool::cpbucBackGround_Click() {
    Traced(TraceName("cpbucBackGround_Click"), [&] {
        clsAlbum& album = OpenAlbum();
        int16_t red = album.DefBgRed(), green = album.DefBgGreen(), blue = album.DefBgBlue();
        // On cancel nothing has been written yet, so the album, the swatch and the page stay as
        // they were.
        if (!EditColor(red, green, blue)) return;
        album.LetDefBgRed(red);
        album.LetDefBgGreen(green);
        album.LetDefBgBlue(blue);
        // The colour is read back from the album, so the swatch shows what the album now holds and
        // not merely what was asked for.
        cpbucBackGround->LetSwatchColor(
            int32_t(gdi::RGB(album.DefBgRed(), album.DefBgGreen(), album.DefBgBlue())));
        frmMain().RenderPage();
    });
}

void ctlAlbumTool::pbuOpen_Click() {
    Traced(TraceName("pbuOpen_Click"), [&] {
        // Notes are stored before the switch, while the selection still points at the album they
        // were typed for.
        MaybeSaveNotes();
        if (selectedID_ == OpenAlbum().ID()) {
            ui::MsgBox(QStringLiteral("This Album is already open."), ui::vbOKOnly | ui::vbSystemModal,
                       QStringLiteral("Tessaly Explanation"));
            return;
        }
        // The id is copied so that the steps after the switch do not depend on selectedID_ staying
        // the same while the main window changes albums.
        const int32_t id = selectedID_;
        frmMain().SwitchToAlbum(id);
        // Once the chosen album is the open one, selecting it again drops the private copy, and
        // the notes come from the shared document object.
        SetSelectedAlbum(id);
        DisplayCurrentAlbum();
    });
}

void ctlAlbumTool::pbuCreate_Click() {
    Traced(TraceName("pbuCreate_Click"), [&] {
        MaybeSaveNotes();
        QString name;
        int32_t pages = 0;
        {
            controls::frmAddAlbum dialog;
            if (!dialog.EnterInfo()) return;
            // The answers are copied out because the dialog is destroyed at the end of this block,
            // before the album is created.
            name = dialog.GetName();
            pages = dialog.GetNumPages();
        }
        const int32_t id = tblAlbum::tblAlbumCreate(name);
        // Pages are numbered from 1, so an answer of 3 creates pages 1, 2 and 3, and 0 creates
        // none.
        for (int32_t i = 1; i <= pages; ++i)
            tblPage::tblPageCreate(id, i, Settings::UniqueInfo->DefPortrait());
        FillAlbumList();
        // The new album's row depends on where its name sorts, so it is found by id. Opening then
        // goes through the same handler as the button, which reads the selection made here.
        SelectAlbumByID(id);
        pbuOpen_Click();
        pbuDelete_->LetEnabled(true);
    });
}

void ctlAlbumTool::pbuReName_Click() {
    Traced(TraceName("pbuReName_Click"), [&] {
        MaybeSaveNotes();
        QString name;
        {
            controls::frmAlbumName dialog;
            if (!dialog.EnterInfo(SelectedAlbum().Name())) return;
            name = dialog.GetName();
        }
        // An unchanged name ends the handler before anything is written or the list is rebuilt.
        if (name == SelectedAlbum().Name()) return;
        // A new name can move the row: "Beach" renamed to "Zoo" may go from the top to the bottom.
        // The id is kept to find the album again after the refill.
        const int32_t id = selectedID_;
        SelectedAlbum().LetName(name);
        FillAlbumList();
        SelectAlbumByID(id);
        // The main window and the name label show the open album, so renaming any other album
        // leaves them alone.
        if (id == OpenAlbum().ID()) {
            frmMain().RefreshName();
            DisplayCurrentAlbum();
        }
    });
}

void ctlAlbumTool::pbuDelete_Click() {
    Traced(TraceName("pbuDelete_Click"), [&] {
        MaybeSaveNotes();
        if (!controls::frmConfirm::ConfirmDeleteAlbum(SelectedAlbum().Name())) return;
        // Noted before the list is refilled and the selection moves, because afterwards
        // SelectedIsOpen would answer for a different album.
        const bool wasOpen = SelectedIsOpen();
        // This reference is good only until the selection changes below: SetSelectedAlbum destroys
        // the private copy it may point to.
        clsAlbum& album = SelectedAlbum();
        // The album is marked as deleted and given a stamped name; this handler removes no record
        // and does not touch its pages.
        album.LetIsDeleted(true);
        album.LetName(modCommon::DeletedNameStamp(album.Name()));
        FillAlbumList();
        pbuDelete_->LetEnabled(lbxAlbums->count() > 1);
        if (wasOpen) {
            // The alphabetically first album becomes the open album.
            lbxAlbums->setCurrentRow(0);
            // setCurrentRow has already run the selection handling by the time it returns, so
            // selectedID_ now holds the first album's id.
            const int32_t id = selectedID_;
            frmMain().SwitchToAlbum(id);
            SetSelectedAlbum(id);
            DisplayCurrentAlbum();
        } else {
            // The deleted album was not the open one, so the open album stays and the selection
            // goes back to it.
            SelectAlbumByID(OpenAlbum().ID());
        }
    });
}

void ctlAlbumTool::pbuSummary_Click() {
    Traced(TraceName("pbuSummary_Click"), [&] {
        // Pending notes are stored first, so they are in the album before the summary is shown.
        MaybeSaveNotes();
        controls::ShowAlbumSummary();
    });
}

// Leaving the notes box stores the text even if the user selects no other album and presses no
// button here. The event still goes on to the base class, which handles the focus hand-off for the
// swatch button.
bool ctlAlbumTool::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtNotes && event->type() == QEvent::FocusOut)
        FromQt(TraceName("txtNotes_LostFocus"), [&] { MaybeSaveNotes(); });
    return ToolPanel::eventFilter(watched, event);
}

}  // namespace tools
