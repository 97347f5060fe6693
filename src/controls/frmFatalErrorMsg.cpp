// The fatal-error window.

#include "src/controls/frmFatalErrorMsg.h"

#include <QCloseEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QStringList>
#include <QTextLayout>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/ClickLabel.h"
#include "platform/ui/PictureBox.h"
#include "src/controls/modUtilitiesPictures.h"
#include "src/core/Globals.h"
#include "src/core/modError.h"

namespace controls {

namespace {

// The lines of the reason in the prompt: two, so the text still ends above the Exit button.
constexpr int kReasonLines = 2;

}  // namespace

QString FitReason(const QString& reason, const QFont& font, int width, int maxLines) {
    if (reason.isEmpty() || maxLines < 1) return {};
    QTextLayout layout(reason, font);
    QTextOption option;
    // A long path has no blanks to break at: it is broken anywhere.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int lastStart = 0, end = 0;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        lastStart = line.textStart();
        end = line.textStart() + line.textLength();
        lines << reason.mid(lastStart, line.textLength()).trimmed();
    }
    layout.endLayout();
    if (end < reason.size() && !lines.isEmpty())
        lines.last() = QFontMetrics(font).elidedText(reason.mid(lastStart), Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

frmFatalErrorMsg::frmFatalErrorMsg(QWidget* parent, const QString& reason)
    : QDialog(parent), ModalButtonHost(this, QStringLiteral("frmFatalErrorMsg")) {
    ui::MakeBorderless(this, false);
    setModal(true);
    setWindowTitle(QStringLiteral("Fatal Error"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(64, 64, 64));
    setPalette(pal);
    setAutoFillBackground(true);

    picture_ = new ui::PictureBox(this, QColor(64, 64, 64));
    const gdi::Picture background = modUtilities::LoadProgramPicture(QStringLiteral("Dialog300x240.jpg"));
    if (background.Type() == gdi::Picture::Bitmap && background.BitmapHandle())
        picture_->SetPicture(background.BitmapHandle()->image);
    picture_->move(0, 0);
    setFixedSize(picture_->size());

    lblPrompt = new QLabel(this);
    lblPrompt->setObjectName(QStringLiteral("lblPrompt"));
    lblPrompt->setGeometry(12, 12, 276, 194);
    lblPrompt->setAttribute(Qt::WA_TranslucentBackground, true);
    lblPrompt->setAutoFillBackground(false);
    QPalette text = lblPrompt->palette();
    text.setColor(QPalette::WindowText, Qt::white);
    lblPrompt->setPalette(text);
    QFont font(gdi::MapFaceName(QStringLiteral("Arial")));
    font.setPointSizeF(9);
    lblPrompt->setFont(font);
    lblPrompt->setWordWrap(true);
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblPrompt->setTextFormat(Qt::PlainText);
    // The reason's lines are laid out a little narrower than the label, so the label's own word
    // wrap keeps them as they are.
    const QString fitted = FitReason(reason, font, lblPrompt->width() - 4, kReasonLines);
    lblPrompt->setText(
        modError::FatalErrorPrompt(fitted).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    lblOKText = new QLabel(this);
    lblOKText->setObjectName(QStringLiteral("lblOKText"));
    lblOKText->setAttribute(Qt::WA_TranslucentBackground, true);
    // The caption sits on the light button face: dark ink keeps it legible.
    QPalette caption = lblOKText->palette();
    caption.setColor(QPalette::WindowText, QColor(0x1b, 0x2a, 0x40));
    lblOKText->setPalette(caption);
    lblOKText->setFont(font);
    lblOKClick = new ui::ClickLabel(this);
    lblOKClick->setObjectName(QStringLiteral("lblOKClick"));

    TimerPbu().LetEnabled(false);
    TimerPbu().LetInterval(10);
    SetAction(pbaNone);

    pbutOK_ = NewModalTextButton();
    pbutOK_->Click = [this] { pbutOK_Click(); };
    pbutOK_->SetControls(lblOKClick, lblOKText, this);
    pbutOK_->ButtonSetup(206, 106, QStringLiteral("FXSetMattingWidth"), QStringLiteral("png"),
                         QStringLiteral("Exit"), 5);

    ui::CenterOnScreen(this);
}

frmFatalErrorMsg::~frmFatalErrorMsg() {
    if (pbutOK_) pbutOK_->Click = nullptr;
    pbutOK_.reset();
}

gdi::HDC frmFatalErrorMsg::Get_hDC() { return picture_->hDC(); }

void frmFatalErrorMsg::RefreshMe() { picture_->Refresh(); }

void frmFatalErrorMsg::pbutOK_Click() {
    exiting_ = true;
    done(QDialog::Accepted);
}

void frmFatalErrorMsg::closeEvent(QCloseEvent* e) {
    if (exiting_) {
        QDialog::closeEvent(e);
    } else {
        e->ignore();
    }
}

void frmFatalErrorMsg::keyPressEvent(QKeyEvent* e) {
    e->accept();
    // Return and Escape take the window's one way out, as a click on Exit does; a key held down
    // since an earlier window (its repeats) does not end the program before the user has read why.
    if (e->isAutoRepeat()) return;
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            pbutOK_Click();
            break;
        default:
            break;
    }
}

bool ShowFatalErrorWindow() {
    std::unique_ptr<frmFatalErrorMsg> window;
    {
        // A picture that cannot be read while the window loads fails the window, and starts no
        // report of its own. The flag is the reporter's to set once the window has closed.
        const bool was = Globals::FatalError;
        Globals::FatalError = true;
        try {
            const modError::ReportStepScope step;
            window = std::make_unique<frmFatalErrorMsg>(nullptr, modError::FatalErrorReason());
        } catch (const modError::ReportStepFailed&) {
        }
        Globals::FatalError = was;
    }
    if (!window) return false;
    window->exec();
    return true;
}

}  // namespace controls
