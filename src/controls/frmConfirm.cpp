// The confirmation dialog.

#include "src/controls/frmConfirm.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <cmath>

#include "platform/common/WholeCharacters.h"
#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/CaptionLabel.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Traced.h"

namespace controls {

namespace {

// Puts yes-or-no questions in a small modal window and returns True when the user confirms. Each
// static Confirm member builds a dialog of its own, describes the wording and layout in a Question
// and passes it to Ask, which lays the window out through Prepare and runs it. Buttons, keys and
// closing meet in Finish, which stores the answer in cancelled_ for Ask to read. Nothing is
// deleted or moved here; that is left to the caller.
QFont DialogFont() { return ArialFont(9); }

QLabel* PromptLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    MakePlainTextLabel(label, DialogFont(), Qt::white);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

QLabel* CaptionLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // The caption sits on the light button face: dark ink keeps it legible.
    MakePlainTextLabel(label, DialogFont(), QColor(0x1b, 0x2a, 0x40));
    return label;
}

}  // namespace

frmConfirm::frmConfirm(QWidget* parent)
    : QDialog(parent), ModalButtonHost(this, QStringLiteral("frmConfirm")) {
    Traced(QStringLiteral("frmConfirm.Form_Load"), [&] {
        setWindowTitle(QStringLiteral("Please Confirm"));
        ui::MakeBorderless(this, false);
        setModal(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 128));
        setPalette(pal);
        setAutoFillBackground(true);

        picture_ = new ui::PictureBox(this, QColor(0, 0, 128));
        const gdi::Picture background = modUtilities::LoadProgramPicture(QStringLiteral("Dialog220x160.jpg"));
        // Both the type and the handle are tested because the next line follows the handle to its
        // image.
        if (background.Type() == gdi::Picture::Bitmap && background.BitmapHandle())
            picture_->SetPicture(background.BitmapHandle()->image);
        picture_->move(0, 0);
        // The window takes its size from the picture box, so the picture has to be in place first.
        setFixedSize(picture_->size());
        setFont(DialogFont());

        lblPrompt1 = PromptLabel(this);
        lblPrompt1->setObjectName(QStringLiteral("lblPrompt1"));
        lblPrompt2 = PromptLabel(this);
        lblPrompt2->setObjectName(QStringLiteral("lblPrompt2"));
        // The width is needed already now: ShortenName measures against it before Prepare runs.
        // Top and height are placeholders until Prepare sets them from the question.
        lblPrompt1->setGeometry(6, 0, 208, 0);
        lblPrompt2->setGeometry(6, 0, 208, 0);

        lblOKText = CaptionLabel(this);
        lblOKText->setObjectName(QStringLiteral("lblOKText"));
        // Qt stacks later siblings above earlier ones, so the click label, made after its caption,
        // lies on top and receives the mouse. The Cancel pair follows the same order.
        lblOKClick = new ui::ClickLabel(this);
        lblOKClick->setObjectName(QStringLiteral("lblOKClick"));
        lblCancelText = CaptionLabel(this);
        lblCancelText->setObjectName(QStringLiteral("lblCancelText"));
        lblCancelClick = new ui::ClickLabel(this);
        lblCancelClick->setObjectName(QStringLiteral("lblCancelClick"));

        pbutOK_ = std::make_shared<clsPushButtonTextModal>();
        // The handler captures this, so it must not outlive the dialog; the destructor clears it.
        pbutOK_->Click = [this] { pbutOK_Click(); };
        pbutOK_->SetControls(lblOKClick, lblOKText, this);
        pbutOK_->ButtonSetup(61, 17, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"),
                             QStringLiteral("OK"), 5);
        pbutCancel_ = std::make_shared<clsPushButtonTextModal>();
        pbutCancel_->Click = [this] { pbutCancel_Click(); };
        pbutCancel_->SetControls(lblCancelClick, lblCancelText, this);
        // Both buttons start at the same top, 61, with lefts of 17 and 114. Prepare later changes
        // the tops and the texts, while the lefts stay.
        pbutCancel_->ButtonSetup(61, 114, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"),
                                 QStringLiteral("Cancel"), 5);

        // The timer is off and no button action is pending when the dialog opens.
        TimerPbu().LetEnabled(false);
        TimerPbu().LetInterval(10);
        SetAction(pbaNone);
    });
}

// The buttons are held by shared pointers, so another holder could keep one alive a little longer.
// With Click cleared first, such a button cannot call back into a dialog that is gone.
frmConfirm::~frmConfirm() {
    if (pbutOK_) pbutOK_->Click = nullptr;
    if (pbutCancel_) pbutCancel_->Click = nullptr;
    pbutOK_.reset();
    pbutCancel_.reset();
}

// Drawing through this handle lands in the picture box that carries the background, not on the
// dialog itself, which is why RefreshMe refreshes that same box.
gdi::HDC frmConfirm::Get_hDC() { return picture_->hDC(); }

void frmConfirm::RefreshMe() { picture_->Refresh(); }

// Cuts a name until it fits the prompt's width, dropping the last word at each pass and then, with
// no space left, characters from the end. "Summer Holiday Pictures" becomes "Summer Holiday...",
// then "Summer...", then "Summe...". A name that fits comes back unchanged.
QString frmConfirm::ShortenName(const QString& strName) const {
    const QFontMetrics metrics(lblPrompt1->font());
    // The limit is 208 - 6 = 202 pixels. The quotation marks and question mark that
    // DeleteAlbumQuestion adds are not in the measured text.
    const int limit = lblPrompt1->width() - 6;
    QString name = strName;
    while (metrics.horizontalAdvance(name) > limit) {
        const qsizetype space = name.lastIndexOf(QLatin1Char(' '));
        // Four characters are chopped because three of them are the dots of the pass before;
        // chopping three would give the same text again. The space, when there is one, goes too,
        // since left(space) stops before it.
        const QString cut = space >= 0 ? name.left(space) + QStringLiteral("...")
                                       : common::ChopCharacters(name, 4) + QStringLiteral("...");
        // A cut that no longer shortens the name (nothing but dots left) ends the loop.
        if (cut.size() >= name.size()) break;
        name = cut;
    }
    return name;
}

bool frmConfirm::Ask(const Question& q) {
    Prepare(q);
    // exec returns once Finish has called done, so cancelled_ holds the answer by the next line.
    exec();
    return !cancelled_;
}

// Lays out the window without showing it. The prompt's geometry, both button tops and both texts
// come from the question, so a new question must fill them all in; the second prompt's fields are
// read just when ShowPrompt2 is set.
void frmConfirm::Prepare(const Question& q) {
    lblPrompt1->setGeometry(6, q.PromptTop, 208, q.PromptHeight);
    lblPrompt1->setText(q.Prompt);
    lblPrompt1->show();
    pbutOK_->LetTop(q.ButtonsTop);
    pbutCancel_->LetTop(q.ButtonsTop);
    pbutOK_->LetTextContent(q.OKText);
    pbutCancel_->LetTextContent(q.CancelText);
    if (q.ShowPrompt2) {
        lblPrompt2->setGeometry(6, q.Prompt2Top, 208, q.Prompt2Height);
        lblPrompt2->setText(q.Prompt2);
        lblPrompt2->show();
    } else {
        lblPrompt2->hide();
    }
    ui::CenterOnScreen(this);
}

// Gives the middle of the OK button in screen coordinates, the form QCursor::setPos takes. Halves
// round to even: with the dialog at x 400, a button at left 17 and 87 wide gives 460.5, which
// becomes 460.
QPoint frmConfirm::ConfirmingButtonCentre() const {
    const QPoint origin = pos();
    return QPoint(int(std::nearbyint(origin.x() + pbutOK_->Left() + pbutOK_->Width() / 2.0)),
                  int(std::nearbyint(origin.y() + pbutOK_->Top() + pbutOK_->Height() / 2.0)));
}

bool frmConfirm::event(QEvent* e) {
    // This runs at every activation, so the pointer also jumps to the OK button when the user
    // comes back from another window. The event still goes on to QDialog afterwards.
    if (e->type() == QEvent::WindowActivate)
        FromQt(QStringLiteral("frmConfirm.Form_Activate"),
               [&] { QCursor::setPos(ConfirmingButtonCentre()); });
    return QDialog::event(e);
}

void frmConfirm::keyPressEvent(QKeyEvent* e) {
    Traced(QStringLiteral("frmConfirm.Form_KeyPress"), [&] {
        switch (e->key()) {
            case Qt::Key_Escape:
                e->accept();
                Finish(true);
                break;
            case Qt::Key_Return:
            // Qt reports the main Return key and the keypad's Enter as two different keys; both
            // confirm.
            case Qt::Key_Enter:
                e->accept();
                Finish(false);
                break;
            default:
                // Other keys are accepted and dropped, so they do not travel on to a parent
                // widget.
                e->accept();
                break;
        }
    });
}

// QDialog calls reject when the window is closed by the system, so that route counts as a cancel
// too. Finish goes through done, not reject, and so does not come back here.
void frmConfirm::reject() { Finish(true); }

void frmConfirm::pbutOK_Click() { Finish(false); }

void frmConfirm::pbutCancel_Click() { Finish(true); }

void frmConfirm::Finish(bool cancelled) {
    // The answer is stored before done, because done ends the exec that Ask is waiting in.
    cancelled_ = cancelled;
    done(cancelled ? QDialog::Rejected : QDialog::Accepted);
}

// ---- The questions ----

frmConfirm::Question frmConfirm::DeleteAlbumQuestion(const QString& shownName) {
    // From top to bottom: the prompt fills 17 to 63, the buttons start at 68 and the note fills 98
    // to 144. A longer text needs these numbers changed together.
    Question q;
    q.PromptTop = 17;
    q.PromptHeight = 46;
    q.Prompt = QStringLiteral("Are you sure you want to\ndelete the entire album called:\n'") + shownName +
               QStringLiteral("'?");
    q.ButtonsTop = 68;
    q.OKText = QStringLiteral("Delete It!");
    q.CancelText = QStringLiteral("Cancel");
    q.ShowPrompt2 = true;
    q.Prompt2Top = 98;
    q.Prompt2Height = 46;
    q.Prompt2 =
        QStringLiteral("Note: you can use the\nTessaly Utilities program\nto rescue a deleted album.");
    return q;
}

bool frmConfirm::ConfirmDeleteAlbum(const QString& strAlbumName) {
    return Traced(QStringLiteral("frmConfirm.ConfirmDeleteAlbum"), [&] {
        // The dialog has to exist before the question is written, since ShortenName measures with
        // its prompt label's font and width.
        frmConfirm dialog;
        return dialog.Ask(DeleteAlbumQuestion(dialog.ShortenName(strAlbumName)));
    });
}

namespace {
// Shared layout for the warnings without a second prompt: the text fills 43 to 91 and the buttons
// start at 98, where the longer questions have their note.
frmConfirm::Question Warning(const QString& prompt, const QString& okText) {
    frmConfirm::Question q;
    q.PromptTop = 43;
    q.PromptHeight = 48;
    q.Prompt = prompt;
    q.ButtonsTop = 98;
    q.OKText = okText;
    q.CancelText = QStringLiteral("Cancel");
    return q;
}
}  // namespace

bool frmConfirm::ConfirmDeletePage() {
    return Traced(QStringLiteral("frmConfirm.ConfirmDeletePage"), [&] {
        frmConfirm dialog;
        return dialog.Ask(Warning(QStringLiteral("There's no way to recover a\ndeleted page. Make sure you\n"
                                                 "really want to delete this one."),
                                  QStringLiteral("Delete It!")));
    });
}

bool frmConfirm::ConfirmDeleteFormat() {
    return Traced(QStringLiteral("frmConfirm.ConfirmDeleteFormat"), [&] {
        frmConfirm dialog;
        return dialog.Ask(Warning(QStringLiteral("There's no way to recover a\ndeleted Caption Format. Make "
                                                 "sure\nyou really want to delete this one."),
                                  QStringLiteral("Delete It!")));
    });
}

// One answer covers the whole selection; the prompt does not say how many items it holds.
bool frmConfirm::ConfirmMultiDelete() {
    return Traced(QStringLiteral("frmConfirm.ConfirmMultiDelete"), [&] {
        frmConfirm dialog;
        return dialog.Ask(Warning(QStringLiteral("There's no way to recover a group\nof deleted items. Be "
                                                 "sure you\nreally want to delete all of these."),
                                  QStringLiteral("Delete 'em!")));
    });
}

bool frmConfirm::ConfirmMoveItems(int32_t lngTargetPage) {
    return Traced(QStringLiteral("frmConfirm.ConfirmMoveItems"), [&] {
        frmConfirm dialog;
        Question q;
        // Two lines need less height than the three-line warnings: the prompt fills 46 to 78 and
        // the buttons start at 87.
        q.PromptTop = 46;
        q.PromptHeight = 32;
        q.Prompt = QStringLiteral("Move selected objects\nto page ") + QString::number(lngTargetPage) +
                   QStringLiteral("?");
        q.ButtonsTop = 87;
        q.OKText = QStringLiteral("Move 'em!");
        q.CancelText = QStringLiteral("Cancel");
        return dialog.Ask(q);
    });
}

// False covers "No, thanks", Escape and a closed window alike, so a caller cannot tell a refusal
// from a dismissal.
bool frmConfirm::ConfirmShowTutorial() {
    return Traced(QStringLiteral("frmConfirm.ConfirmShowTutorial"), [&] {
        frmConfirm dialog;
        Question q;
        q.PromptTop = 12;
        q.PromptHeight = 48;
        q.Prompt = QStringLiteral(
            "Would you like to see a tutorial\nwhich will show you how to make\n"
            "your first album page, step by step?");
        q.ButtonsTop = 68;
        q.OKText = QStringLiteral("Yes, please!");
        q.CancelText = QStringLiteral("No, thanks");
        q.ShowPrompt2 = true;
        q.Prompt2Top = 98;
        q.Prompt2Height = 48;
        q.Prompt2 = QStringLiteral(
            "You can always see it later by\npressing the <F1> key, then reading\n"
            "the Introduction in the Help file.");
        return dialog.Ask(q);
    });
}

}  // namespace controls
