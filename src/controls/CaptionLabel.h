#pragma once
// The caption labels of the skinned text buttons: alignment as the buttons' holders give it
// (0 left, 1 right, 2 centred; captions start at the top of their label) and the Arial face of
// the dialogs' texts.

#include <QFont>
#include <QString>
#include <Qt>
#include <cstdint>

class QLabel;
class QColor;
class QWidget;

namespace controls {

// Sets the label's alignment; a value that does not fit 16 bits is error 6, any other than 0, 1
// or 2 error 380, both with source.
void LetCaptionAlignment(QLabel* label, int32_t value, const QString& source);
// 0 left, 1 right, 2 centred.
int32_t CaptionAlignment(const QLabel* label);
Qt::Alignment ToQtAlignment(int32_t value);

// Arial (or its metric twin) at the size in points.
QFont ArialFont(double points);
// A label that shows its text as typed, in the colour, on a transparent background.
void MakePlainTextLabel(QLabel* label, const QFont& font, const QColor& ink);
// A new such label on the parent, with the text, aligned as asked and centred vertically.
QLabel* NewPlainTextLabel(QWidget* parent, const QString& text, const QFont& font, Qt::Alignment alignment,
                          const QColor& ink);

}  // namespace controls
