// The decimal-number entry dialog.

#include "src/controls/frmBigNumIn.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "platform/common/ProgramError.h"
#include "src/core/Traced.h"
#include "src/document/clsUnit.h"
#include "src/printer/Printer.h"

namespace controls {

namespace {
// Asks for one length in the user's unit and fills the box to two decimals. Each Enter member
// hands its own wording, limits and position to Ask, which writes the prompt, fills the box and
// runs the dialog; DoubleEntered reads the box afterwards. UnitWord raises an error when there is
// no current unit, and the Enter members reach it through Ask, so the unit must be set before they
// are called.
QString UnitWord() {
    if (!document::CurrentUnit) RaiseObjectNotSet(QStringLiteral("frmBigNumIn"));
    // An ID other than 1 is worded as centimetres.
    return document::CurrentUnit->ID() == 1 ? QStringLiteral("inches") : QStringLiteral("cm.");
}
}  // namespace

// Fifteen characters: long enough for any length a page can take, short enough that no reading
// overflows.
frmBigNumIn::frmBigNumIn()
    : NumberEntryDialog(
          QStringLiteral("frmBigNumIn"), 28, QRect(66, 79, 88, 23), 15,
          [](QChar c) { return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.'); },
          111) {}

QString frmBigNumIn::Format00(double value) {
    // Halves away from zero, as the pattern rounds; a tiny epsilon keeps 2.675 (stored a shade
    // below) from falling to 2.67.
    const double scaled = std::fabs(value) * 100.0;
    // The allowance grows with the number, as its storage error does. For 1.005, scaled comes out
    // just under 100.5; adding 0.5 gives just under 101, the allowance of about 0.0000001 lifts it
    // over, and floor gives 101, so the text is 1.01.
    const double rounded = std::floor(scaled + 0.5 + 1e-9 * std::max(1.0, scaled)) / 100.0;
    // QString::number writes a point whatever the locale, and the point is the one separator the
    // box's filter accepts.
    QString text = QString::number(rounded, 'f', 2);
    // The sign was taken off before rounding, so it is put back here, except on a zero: -0.004
    // reads 0.00, not -0.00.
    if (value < 0 && rounded != 0.0) text.prepend(QLatin1Char('-'));
    return text;
}

bool frmBigNumIn::Ask(const QString& ending, const QString& line2, const QString& line3, int promptLeft,
                      int dx, int dy, double value) {
    move(BesideToolWindow(dx, dy));
    // For a nudge in inches the first two lines read "How many inches do you" and "want items to
    // be nudged?": the unit stands between the fixed start and the caller's ending.
    SetLabelText(lblPrompt, QStringLiteral("How many ") + UnitWord() + ending + QStringLiteral("\r\n") +
                                line2 + QStringLiteral("\r\n") + line3);
    lblPrompt->move(promptLeft, 28);
    // The box gets the rounded text, so OK on an untouched 3.14159 makes DoubleEntered return
    // 3.14.
    txtInputBox->setText(Format00(value));
    ShowModal();
    return !Cancelled();
}

bool frmBigNumIn::EnterWidth(double dblOldWidthInUnits) {
    return Traced(QStringLiteral("frmBigNumIn.EnterWidth"), [&] {
        const clsImageSizer& sizer = Printer::ImageSizer();
        return Ask(QStringLiteral(" wide do"), QStringLiteral("you want this picture to be?"),
                   QStringLiteral("(max. ") + Format00(sizer.MaxDimensionUnits()) +
                       QStringLiteral(", min. ") + Format00(sizer.MinWidthUnits()) + QStringLiteral(")"),
                   35, 11, 30, dblOldWidthInUnits);
    });
}

bool frmBigNumIn::EnterHeight(double dblOldHeightInUnits) {
    return Traced(QStringLiteral("frmBigNumIn.EnterHeight"), [&] {
        const clsImageSizer& sizer = Printer::ImageSizer();
        return Ask(QStringLiteral(" tall do"), QStringLiteral("you want this picture to be?"),
                   QStringLiteral("(max. ") + Format00(sizer.MaxDimensionUnits()) +
                       QStringLiteral(", min. ") + Format00(sizer.MinWidthUnits()) + QStringLiteral(")"),
                   35, 170, 30, dblOldHeightInUnits);
    });
}

bool frmBigNumIn::EnterMargin(double dblOldMarginInUnits, double dblMarginMaxInUnits) {
    return Traced(QStringLiteral("frmBigNumIn.EnterMargin"), [&] {
        return Ask(QStringLiteral(" wide do"), QStringLiteral("you want the margin to be?"),
                   QStringLiteral("(max. ") + Format00(dblMarginMaxInUnits) + QStringLiteral(")"), 35, 90,
                   309, dblOldMarginInUnits);
    });
}

// The minimum comes before the maximum in the parameters but after it in the prompt.
bool frmBigNumIn::EnterNudge(double dblOldNudgeInUnits, double dblNudgeMinInUnits,
                             double dblNudgeMaxInUnits) {
    return Traced(QStringLiteral("frmBigNumIn.EnterNudge"), [&] {
        return Ask(QStringLiteral(" do you"), QStringLiteral("want items to be nudged?"),
                   QStringLiteral("(max. ") + Format00(dblNudgeMaxInUnits) + QStringLiteral(", min. ") +
                       Format00(dblNudgeMinInUnits) + QStringLiteral(")"),
                   40, 42, 152, dblOldNudgeInUnits);
    });
}

bool frmBigNumIn::EnterMatting(double dblOldMattingInUnits, double dblMattingMaxInUnits) {
    return Traced(QStringLiteral("frmBigNumIn.EnterMatting"), [&] {
        return Ask(QStringLiteral(" wide do"), QStringLiteral("you want the matting to be?"),
                   QStringLiteral("(max. ") + Format00(dblMattingMaxInUnits) + QStringLiteral(")"), 34, 58,
                   52, dblOldMattingInUnits);
    });
}

// The filter admits digits and points in any order, so text such as "1.2.3" or a lone point can
// stand here; the number at its start is what counts.
double frmBigNumIn::DoubleEntered() const { return LeadingNumber(txtInputBox->text()); }

}  // namespace controls
