/*
 * Builds the controls of both CD windows from a Layout and keeps the busy state that guards a run.
 * StartRun sets busy_ and EndRun clears it; the windows' commands test it through Busy, and
 * closeEvent uses it to decide whether a close is ignored, accepted or has to abandon the run
 * first. BumpIt and the notes forward to functions of modTYUtilities, passing the counter label or
 * the window itself.
 */
#include "src/utilities/frmCDCommon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/ui/MessageService.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace modTYUtilities;

namespace {

QFont ToolFont(double points) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// Horizontal and vertical values go through separate conversions, as the two screen resolutions
// may differ.
void Place(QWidget* w, const frmCDCommon::Box& b) {
    w->setGeometry(TwipsToPixelsX(b.Left), TwipsToPixelsY(b.Top), TwipsToPixelsX(b.Width),
                   TwipsToPixelsY(b.Height));
}

// The parent owns the new control, so nothing here needs deleting. The object name has to match
// the member name, because tests look controls up by it.
template <class W>
W* Make(QWidget* parent, const char* name, const frmCDCommon::Box& box) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setFont(ToolFont(9.75));
    Place(w, box);
    return w;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip,
                    const frmCDCommon::Box& box) {
    auto* b = Make<QPushButton>(parent, name, box);
    b->setText(QString::fromLatin1(caption));
    b->setToolTip(QString::fromLatin1(tip));
    b->setAutoDefault(false);
    return b;
}

// A field for display only: it is disabled, so the user cannot edit it, while code can still set
// its text.
QLineEdit* Shown(QWidget* parent, const char* name, const frmCDCommon::Box& box) {
    auto* t = Make<QLineEdit>(parent, name, box);
    t->setEnabled(false);
    t->setFrame(false);
    return t;
}

}  // namespace

frmCDCommon::frmCDCommon(const Layout& layout)
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QString::fromLatin1(layout.Name));
    setWindowTitle(QString::fromLatin1(layout.Caption));
    setFixedSize(TwipsToPixelsX(layout.Width), TwipsToPixelsY(layout.Height));
    setFont(ToolFont(9.75));

    static const char* const kLabels[4] = {"Source MDB File", "Source Album", "Destination MDB File",
                                           "Destination Album"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromLatin1(kLabels[i]), this);
        l->setTextFormat(Qt::PlainText);
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The layout gives labels a position but no size, so each takes the size of its text. The
        // order of kLabels has to match the indexes of LabelLeft and LabelTop.
        l->adjustSize();
        l->move(TwipsToPixelsX(layout.LabelLeft[i]), TwipsToPixelsY(layout.LabelTop[i]));
    }

    pbuExplain = Button(this, "pbuExplain", "Explain", "Explain this dialog", layout.Explain);
    pbuExit = Button(this, "pbuExit", "Exit", "Exit this dialog", layout.Exit);
    txtSourceMDB = Shown(this, "txtSourceMDB", layout.SourceMDB);
    cboSourceAlbum = Make<QComboBox>(this, "cboSourceAlbum", layout.SourceAlbum);
    cboSourceAlbum->setToolTip(QStringLiteral("Select a Source Album Here"));
    lblPump = Make<QLabel>(this, "lblPump", layout.Pump);
    lblPump->setFont(ToolFont(13.5));
    lblPump->setFrameShape(QFrame::Box);
    lblPump->setAlignment(Qt::AlignCenter);
    lblPump->setAutoFillBackground(true);
    {
        QPalette p = lblPump->palette();
        p.setColor(QPalette::Window, Qt::black);      // the system's menu text colour
        p.setColor(QPalette::WindowText, Qt::white);  // its highlighted text colour
        lblPump->setPalette(p);
    }
    lblPump->setText(QStringLiteral("0"));
    lblPump->hide();
    cmdBundle = Button(this, "cmdBundle", layout.BundleCaption, layout.BundleTip, layout.Bundle);
    txtDestinationMDB = Shown(this, "txtDestinationMDB", layout.DestinationMDB);
    txtDestinationAlbum = Shown(this, "txtDestinationAlbum", layout.DestinationAlbum);
    txtOut = Make<QPlainTextEdit>(this, "txtOut", layout.Out);
    txtOut->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wrapping is turned off together with showing the horizontal bar; wrapped lines would leave
    // it nothing to scroll.
    if (layout.OutBothScrollBars) {
        txtOut->setLineWrapMode(QPlainTextEdit::NoWrap);
        txtOut->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

void frmCDCommon::SetBackColour(const QColor& colour, std::initializer_list<QWidget*> controls) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, colour);
    setPalette(p);
    for (QWidget* w : controls) {
        QPalette q = w->palette();
        // Disabled fields are painted from the Disabled group, so setting only the active colours
        // would leave them in the default shade. All three groups get the same colour, which then
        // stays put when the window loses focus.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            q.setColor(group, QPalette::Base, colour);
            q.setColor(group, QPalette::Button, colour);
        }
        w->setPalette(q);
    }
}

// Pending window messages are handled in here, so clicks and close requests can arrive in the
// middle of a run. The Busy tests in the handlers exist for that.
void frmCDCommon::BumpIt() { modTYUtilities::BumpPump(lblPump); }

// The namespace has to be written out in these five: inside the class the bare name finds the
// member, which hides the free function despite the using directive.
void frmCDCommon::GoodNote(const QString& text) { modTYUtilities::GoodNote(*this, text); }
void frmCDCommon::GoodNoteA(const QString& text) { modTYUtilities::GoodNoteA(*this, text); }
void frmCDCommon::PlainNoteA(const QString& text) { modTYUtilities::PlainNoteA(*this, text); }
void frmCDCommon::BadNote(const QString& text) { modTYUtilities::BadNote(*this, text); }
void frmCDCommon::BadNoteA(const QString& text) { modTYUtilities::BadNoteA(*this, text); }

bool frmCDCommon::Aborts(const QString& question) {
    // Only Cancel stops the run; any other answer lets it go on.
    if (ui::MsgBox(question, ui::vbOKCancel, QStringLiteral("TYUtilities")) != ui::vbCancel) return false;
    PlainNoteA(QStringLiteral("Abort Selected"));
    return true;
}

bool frmCDCommon::MissingFilesAbort(int32_t missing) {
    const QString CRLF = QStringLiteral("\r\n");
    return Aborts(QStringLiteral("There are ") + QString::number(missing) +
                  QStringLiteral(" missing image files.") + CRLF + CRLF +
                  QStringLiteral("Press OK to Continue") + CRLF + CRLF +
                  QStringLiteral("Press Cancel to Abort"));
}

// Only the given controls are disabled. A command left out of the list stays clickable and depends
// on its own Busy test.
void frmCDCommon::StartRun(std::initializer_list<QWidget*> disabled) {
    busy_ = true;
    setCursor(Qt::WaitCursor);
    for (QWidget* w : disabled) w->setEnabled(false);
    lblPump->hide();
}

// The list given to StartRun is not remembered, so the same controls have to be passed here or
// they stay disabled.
void frmCDCommon::EndRun(std::initializer_list<QWidget*> enabled) {
    unsetCursor();
    lblPump->hide();
    for (QWidget* w : enabled) w->setEnabled(true);
    busy_ = false;
}

void frmCDCommon::closeEvent(QCloseEvent* event) {
    // Tested before busy_, because a run would otherwise refuse the close and hold up the end of
    // the program. Form_Unload and the return to the bar are skipped on this path.
    if (ShutDownStarted()) {
        if (busy_) AbandonRun();
        event->accept();
        return;
    }
    // The close box does nothing while a run goes on, like Exit.
    if (busy_) {
        event->ignore();
        return;
    }
    // Form_Unload runs while the window is still showing, before the button bar is brought back.
    Form_Unload();
    event->accept();
    ReturnToButtonBar();
}
