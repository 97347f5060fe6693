#pragma once
// The decimal-number entry dialog: the small modal dialog through which the tool panels ask for
// one length in the user's unit (a picture's width or height, a caption's margin, the nudge
// distance, the matting width). Each entry member places the dialog beside the tool window,
// writes a three-line prompt naming the unit and the range, fills the box to two decimals, shows
// the dialog modally and returns True on OK or Enter. The caller reads DoubleEntered, converts
// and clamps it to the range shown, and deletes the dialog.

#include "src/controls/SkinnedDialog.h"

class QLabel;
class QLineEdit;

namespace controls {

class frmBigNumIn : public NumberEntryDialog {
public:
    frmBigNumIn();  // Form_Load

    bool EnterWidth(double dblOldWidthInUnits);
    // The number in the box, not rounded; an empty box, or one that does not begin with a number,
    // reads 0.
    double DoubleEntered() const;
    bool EnterHeight(double dblOldHeightInUnits);
    bool EnterMargin(double dblOldMarginInUnits, double dblMarginMaxInUnits);
    bool EnterNudge(double dblOldNudgeInUnits, double dblNudgeMinInUnits, double dblNudgeMaxInUnits);
    bool EnterMatting(double dblOldMattingInUnits, double dblMattingMaxInUnits);

    // A number written with the pattern "0.00".
    static QString Format00(double value);

private:
    bool Ask(const QString& ending, const QString& line2, const QString& line3, int promptLeft, int dx,
             int dy, double value);
};

}  // namespace controls
