// Caption labels of the skinned text buttons and the dialogs.

#include "src/controls/CaptionLabel.h"

#include <QLabel>
#include <QPalette>
#include <limits>

#include "platform/common/ProgramError.h"
#include "platform/gdi/Gdi.h"

namespace controls {

// Translates between numeric caption alignments and Qt's flags, and builds labels that show plain
// text over a transparent background. LetCaptionAlignment checks a number before ToQtAlignment
// maps it, and NewPlainTextLabel leaves the styling to MakePlainTextLabel.
Qt::Alignment ToQtAlignment(int32_t value) {
    switch (value) {
        case 0:
            return Qt::AlignLeft | Qt::AlignTop;
        case 1:
            return Qt::AlignRight | Qt::AlignTop;
        default:
            return Qt::AlignHCenter | Qt::AlignTop;
    }
}

// Reports 2 for whatever has neither the left nor the right flag, so justified text also reads as
// centred.
int32_t CaptionAlignment(const QLabel* label) {
    const Qt::Alignment a = label->alignment();
    if (a & Qt::AlignLeft) return 0;
    if (a & Qt::AlignRight) return 1;
    return 2;
}

void LetCaptionAlignment(QLabel* label, int32_t value, const QString& source) {
    // The 16-bit check comes first: 40000 raises Overflow here, while 3 passes and raises the
    // property value error below.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        throw ProgramError(ErrNo::Overflow, QStringLiteral("Overflow"), source);
    if (value < 0 || value > 2)
        throw ProgramError(ErrNo::InvalidPropertyValue, QStringLiteral("Invalid property value"), source);
    // A null label is let through only after the checks, so a bad value throws even without a
    // label.
    if (label) label->setAlignment(ToQtAlignment(value));
}

QFont ArialFont(double points) {
    QFont font(gdi::MapFaceName(QStringLiteral("Arial")));
    font.setPointSizeF(points);
    return font;
}

void MakePlainTextLabel(QLabel* label, const QFont& font, const QColor& ink) {
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground, true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ink);
    // A disabled button keeps its caption as it was.
    pal.setColor(QPalette::Disabled, QPalette::WindowText, ink);
    label->setPalette(pal);
}

QLabel* NewPlainTextLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment,
                          const QColor& ink) {
    auto* label = new QLabel(parent);
    MakePlainTextLabel(label, font, ink);
    // AlignVCenter is added to what the caller passes, so the argument should carry a horizontal
    // flag only.
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setText(text);
    return label;
}

}  // namespace controls
