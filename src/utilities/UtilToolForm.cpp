/*
 * Builds the frame and the standard controls of a tool window from positions in twips. Button,
 * Label and OutputBox each make a control as a child of the given parent, which then owns and
 * deletes it, name it so that findChild can reach it, and hand its geometry to Place. Label also
 * shrinks its font through FitText, which needs the final size and so runs last.
 */
#include "src/utilities/UtilToolForm.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilitiesShell.h"

namespace UtilToolForm {

using modTYUtilities::TwipsToPixelsX;
using modTYUtilities::TwipsToPixelsY;

QFont ToolFont(double points, bool bold, bool italic) {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Changing the flags of a window already on screen hides it, so this belongs before the first
// show.
void SetupWindow(QWidget& window, const char* name, const QString& caption, int widthTwips, int heightTwips) {
    window.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setObjectName(QString::fromLatin1(name));
    window.setWindowTitle(caption);
    window.setFixedSize(TwipsToPixelsX(widthTwips), TwipsToPixelsY(heightTwips));
}

void TakeIcon(QWidget& window) {
    // With no explanation window loaded, the window keeps the icon it has.
    if (frmExplain* explain = modTYUtilities::Explain()) window.setWindowIcon(explain->windowIcon());
}

void Place(QWidget& control, int left, int top, int width, int height) {
    control.setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
                        TwipsToPixelsY(height));
}

QPushButton* Button(QWidget& parent, const char* name, const QString& caption, int left, int top, int width,
                    int height, const QString& tip) {
    auto* b = new QPushButton(caption, &parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(ToolFont());
    b->setAutoDefault(false);
    if (!tip.isEmpty()) b->setToolTip(tip);
    Place(*b, left, top, width, height);
    return b;
}

QLabel* Label(QWidget& parent, const char* name, const QString& caption, int left, int top, int width,
              int height) {
    auto* l = new QLabel(caption, &parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    l->setFont(ToolFont());
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Place(*l, left, top, width, height);
    FitText(*l);
    return l;
}

// Works from the label's present size and text, so it must run again after either changes. The
// font goes down by a quarter point at a time, from 9.75 to 7 in at most 11 steps; at 7 the loop
// ends even if the text is still too large.
void FitText(QLabel& label) {
    // The windows were laid out for a narrower face than the sans that stands in for it here.
    QFont font = label.font();
    const QRect box(QPoint(0, 0), label.size());
    const QString text = label.text();
    while (font.pointSizeF() > 7.0) {
        const QRect needed = QFontMetrics(font).boundingRect(box, Qt::TextWordWrap, text);
        if (needed.width() <= box.width() && needed.height() <= box.height()) break;
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
    label.setFont(font);
}

QPlainTextEdit* OutputBox(QWidget& parent, int left, int top, int width, int height) {
    auto* box = new QPlainTextEdit(&parent);
    box->setObjectName(QStringLiteral("txtOut"));
    box->setFont(ToolFont());
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = box->palette();
    // A read-only box still paints the white Base colour, so Base takes the button colour.
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    box->setPalette(p);
    Place(*box, left, top, width, height);
    box->hide();
    return box;
}

}  // namespace UtilToolForm
