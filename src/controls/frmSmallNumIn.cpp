// The whole-number entry dialog.

#include "src/controls/frmSmallNumIn.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <optional>

#include "src/core/Traced.h"

namespace controls {

// Eleven characters hold every 32-bit number with its sign.
frmSmallNumIn::frmSmallNumIn()
    : NumberEntryDialog(
          QStringLiteral("frmSmallNumIn"), 30, QRect(85, 69, 50, 23), 11,
          [this](QChar c) {
              // The filter reads allowMinus_ each time it is called, so one dialog can take a sign
              // for one question and refuse it for the next. It judges a single character without
              // regard to its position in the box.
              return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (allowMinus_ && c == QLatin1Char('-'));
          },
          107) {}

// The shared path of the entry members. It sets up position, prompt, sign rule and starting text
// before showing the dialog, because ShowModal holds control until the dialog closes. The text
// stays in the box afterwards, which is what LongEntered reads.
bool frmSmallNumIn::Ask(const QString& line1, const QString& line2, int promptLeft, int dx, int dy,
                        const std::optional<int32_t>& value, bool allowMinus) {
    move(BesideToolWindow(dx, dy));
    SetLabelText(lblPrompt, line1 + QStringLiteral("\r\n") + line2);
    lblPrompt->move(promptLeft, 30);
    allowMinus_ = allowMinus;
    // An absent value leaves the box empty, whereas a value of 0 is shown as "0".
    txtInputBox->setText(value ? QString::number(*value) : QString());
    ShowModal();
    return !Cancelled();
}

// The same height as EnterFromPage but an offset of 150 instead of 50, so the two print questions
// open 100 apart.
bool frmSmallNumIn::EnterToPage(int32_t lngOldToPage) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterToPage"), [&] {
        return Ask(QStringLiteral("What page do you want to"), QStringLiteral("finish printing at?"), 48, 150,
                   116, lngOldToPage, false);
    });
}

bool frmSmallNumIn::EnterFromPage(int32_t lngOldFromPage) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterFromPage"), [&] {
        return Ask(QStringLiteral("What page do you want to"), QStringLiteral("start printing from?"), 48, 50,
                   116, lngOldFromPage, false);
    });
}

// The range stands only in the prompt: 250 can be typed and is returned as 250, so the caller has
// to limit it.
bool frmSmallNumIn::EnterSharpen(int32_t lngOldSharpen) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterSharpen"), [&] {
        return Ask(QStringLiteral("How sharp? Type in a number"),
                   QStringLiteral("between 0 and 100 percent."), 28, 0, 274, lngOldSharpen, false);
    });
}

// A minus sign is refused but 0 can still be entered, so the caller must be ready for a step of 0.
bool frmSmallNumIn::EnterPixIncrement(int32_t lngOldIncrement) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterPixIncrement"), [&] {
        return Ask(QStringLiteral("How many pixels per click do"),
                   QStringLiteral("you want the cropping to change?"), 17, 163, 404, lngOldIncrement, false);
    });
}

// There is no earlier answer to offer, so the box starts empty and can still be empty when the
// dialog returns true.
bool frmSmallNumIn::EnterGoToPage() {
    return Traced(QStringLiteral("frmSmallNumIn.EnterGoToPage"), [&] {
        return Ask(QStringLiteral("What page do you"), QStringLiteral("want to go to?"), 60, 90, 48,
                   std::nullopt, false);
    });
}

bool frmSmallNumIn::EnterMoveToPage() {
    return Traced(QStringLiteral("frmSmallNumIn.EnterMoveToPage"), [&] {
        return Ask(QStringLiteral("What page do you want to"), QStringLiteral("move these items to?"), 39, 90,
                   48, std::nullopt, false);
    });
}

// The sign is allowed here because the range runs below zero; a former value such as -20 is shown
// with its minus.
bool frmSmallNumIn::EnterBrightness(int32_t lngOldBrightness) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterBrightness"), [&] {
        return Ask(QStringLiteral("How bright? Type in a number"), QStringLiteral("between 100 and -100."),
                   29, 0, 200, lngOldBrightness, true);
    });
}

bool frmSmallNumIn::EnterContrast(int32_t lngOldContrast) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterContrast"), [&] {
        return Ask(QStringLiteral("How much contrast? Type in a"),
                   QStringLiteral("number between 100 and -100."), 24, 0, 229, lngOldContrast, true);
    });
}

bool frmSmallNumIn::EnterBlur(int32_t lngOldBlur) {
    return Traced(QStringLiteral("frmSmallNumIn.EnterBlur"), [&] {
        return Ask(QStringLiteral("How blurry? Type in a number"),
                   QStringLiteral("between 0 and 100 percent."), 29, 0, 274, lngOldBlur, false);
    });
}

// The limits are tested while the number is still a double, since converting a double outside the
// 32-bit range to an integer is undefined in C++. Eleven nines, which fit the box, come back as
// 2147483647.
int32_t frmSmallNumIn::LongEntered() const {
    const double value = std::nearbyint(LeadingNumber(txtInputBox->text()));
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

}  // namespace controls
