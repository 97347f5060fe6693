/*
 * Gives the tool windows their common frame: it makes their controls, passes their notes and
 * progress to the shell functions, and governs their closing. A derived window lays out its
 * controls through the helpers here, which build on UtilToolForm, and keeps the busy flag set
 * during a change. The close event reads that flag first, and only then runs the window's own
 * unload and brings the button bar back.
 */
#include "src/utilities/UtilToolWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesShell.h"

using modTYUtilities::TwipsToPixelsX;
using modTYUtilities::TwipsToPixelsY;

namespace {

using UtilToolForm::Place;

using UtilToolForm::ToolFont;

// A caption too wide for its button goes on as many lines as the button's height holds; on a
// button one line high, the font gets smaller until the caption fits (the windows were laid out
// for a narrower face than the sans that stands in for it here).
QString FitCaption(QPushButton& button, const QString& caption) {
    // Twelve pixels of the width are left for the button's edges.
    const int room = button.width() - 12;
    // Whole lines only, and at least one: with a line spacing of 16, a height of 25 gives (25 - 6)
    // / 16 = 1 line and a height of 50 gives 2.
    const int lines = std::max(1, (button.height() - 6) / QFontMetrics(button.font()).lineSpacing());
    if (lines < 2) {
        QFont font = button.font();
        while (font.pointSizeF() > 7.0 && QFontMetrics(font).horizontalAdvance(caption) > room)
            font.setPointSizeF(font.pointSizeF() - 0.25);
        button.setFont(font);
        return caption;
    }
    const QFontMetrics fm(button.font());
    if (fm.horizontalAdvance(caption) <= room) return caption;
    QStringList out;
    QString line;
    // Words fill a line until the next one would pass the room. With a room of 80, words 40, 30
    // and 50 wide and a blank of 4, the first two share a line (74) and the third starts a new
    // one. A single word wider than the room keeps a line to itself.
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && fm.horizontalAdvance(longer) > room) {
            out << line;
            line = word;
        } else {
            line = longer;
        }
    }
    out << line;
    // When the words need more lines than the height holds, the caption goes back unbroken.
    return out.size() <= lines ? out.join(QLatin1Char('\n')) : caption;
}

}  // namespace

// The window's font passes to the lists, text boxes and check boxes made later, which set none of
// their own. Once closed, the window is deleted, so no pointer to it may be used after that.
UtilToolWindow::UtilToolWindow(const QString& name, const QString& caption, int widthTwips, int heightTwips) {
    UtilToolForm::SetupWindow(*this, name.toLatin1().constData(), caption, widthTwips, heightTwips);
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(ToolFont());
}

QPushButton* UtilToolWindow::Button(const char* name, const char* caption, int left, int top, int width,
                                    int height, const char* tip) {
    // The button is made without a caption because FitCaption measures against its final size and
    // font.
    auto* b = UtilToolForm::Button(*this, name, QString(), left, top, width, height,
                                   tip ? QString::fromLatin1(tip) : QString());
    b->setText(FitCaption(*b, QString::fromLatin1(caption)));
    return b;
}

QLabel* UtilToolWindow::Label(const char* name, const char* caption, int left, int top, int width,
                              int height) {
    return UtilToolForm::Label(*this, name, QString::fromLatin1(caption), left, top, width, height);
}

QComboBox* UtilToolWindow::DropDownList(const char* name, int left, int top, int width, int height) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(false);
    Place(*c, left, top, width, height);
    return c;
}

QLineEdit* UtilToolWindow::TextBox(const char* name, int left, int top, int width, int height) {
    auto* t = new QLineEdit(this);
    t->setObjectName(QString::fromLatin1(name));
    Place(*t, left, top, width, height);
    return t;
}

QListWidget* UtilToolWindow::ListBox(const char* name, int left, int top, int width, int height) {
    auto* l = new QListWidget(this);
    l->setObjectName(QString::fromLatin1(name));
    // Rows stay in the order in which they are added.
    l->setSortingEnabled(false);
    // Several entries are chosen by clicking each one.
    l->setSelectionMode(QAbstractItemView::MultiSelection);
    Place(*l, left, top, width, height);
    return l;
}

QCheckBox* UtilToolWindow::CheckBox(const char* name, const char* caption, int left, int top, int width,
                                    int height) {
    auto* c = new QCheckBox(QString::fromLatin1(caption), this);
    c->setObjectName(QString::fromLatin1(name));
    Place(*c, left, top, width, height);
    return c;
}

void UtilToolWindow::MakeOutputBox(int left, int top, int width, int height) {
    txtOut = UtilToolForm::OutputBox(*this, left, top, width, height);
    // OutputBox returns the box hidden; in these windows it stands open from the start.
    txtOut->show();
}

void UtilToolWindow::MakePumpLabel(int left, int top, int width, int height) {
    lblPump = new QLabel(QStringLiteral("0"), this);
    lblPump->setObjectName(QStringLiteral("lblPump"));
    lblPump->setTextFormat(Qt::PlainText);
    lblPump->setAlignment(Qt::AlignCenter);
    lblPump->setFrameShape(QFrame::Box);
    lblPump->setFont(ToolFont(13.5));
    // The counter shows light digits on a dark ground by taking the highlighted text colour for
    // its digits and the text colour behind them. The ground is painted only because the label
    // fills its own background.
    lblPump->setAutoFillBackground(true);
    QPalette p = lblPump->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::HighlightedText));
    p.setColor(QPalette::Window, p.color(QPalette::Text));
    lblPump->setPalette(p);
    Place(*lblPump, left, top, width, height);
    lblPump->hide();
}

int32_t UtilToolWindow::Selected(const QComboBox& combo) {
    // The number comes from the entry's item data, not its row, so lists must be filled with data;
    // an entry without any reads as 0.
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

void UtilToolWindow::BumpIt() { modTYUtilities::BumpPump(lblPump); }

void UtilToolWindow::GoodNote(const QString& text) { modTYUtilities::GoodNote(*this, text); }
void UtilToolWindow::GoodNoteA(const QString& text) { modTYUtilities::GoodNoteA(*this, text); }
void UtilToolWindow::PlainNoteA(const QString& text) { modTYUtilities::PlainNoteA(*this, text); }
void UtilToolWindow::BadNote(const QString& text) { modTYUtilities::BadNote(*this, text); }
void UtilToolWindow::BadNoteA(const QString& text) { modTYUtilities::BadNoteA(*this, text); }

void UtilToolWindow::closeEvent(QCloseEvent* event) {
    // Pending window messages run while a tool counts its progress, so a click on the close box
    // can arrive in the middle of a change.
    if (busy_) {
        event->ignore();
        return;
    }
    Form_Unload();
    modTYUtilities::ReturnToButtonBar();
    event->accept();
}
