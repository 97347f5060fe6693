/*
 * Provides two modal dialogs for exporting a page as a picture: one chooses a JPEG quality, the
 * other a pixel size. Each keeps its value in members and mirrors it in several linked controls. A
 * user's change updates the member first and then the other controls, while blnIgnoreChange stops
 * those updates from coming back as new input. DoIt loads the starting values, runs the dialog and
 * returns whether OK was pressed. The size dialog ties width, height and resolution together
 * through the page's size in inches, and its width is fetched afterwards with GetWidth.
 */
#include "src/tools/frmPageExport.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>
#include <limits>

#include "platform/ui/BorderlessWindow.h"
#include "platform/ui/MessageService.h"
#include "src/controls/SkinnedDialog.h"

namespace tools {

namespace {
// Dialog places are given in twips; the dialogs measure in pixels at 15 twips per pixel.
QRect Twips(int left, int top, int width, int height) {
    // Integer division drops any remainder; a button of 1155 by 345 twips becomes 77 by 23 pixels.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QLabel* NewLabel(QWidget* parent, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(controls::DialogFont());
    label->adjustSize();
    label->move(left / 15, top / 15);
    return label;
}

QLineEdit* NewNumberBox(QWidget* parent, const QRect& place) {
    auto* box = new QLineEdit(parent);
    box->setFont(controls::DialogFont());
    box->setGeometry(place);
    // Digits and Backspace only.
    controls::FilterBoxCharacters(box,
                                  [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    return box;
}

QPushButton* NewButton(QWidget* parent, const QString& text, const QRect& place) {
    auto* button = new QPushButton(text, parent);
    button->setFont(controls::DialogFont());
    button->setGeometry(place);
    // In a QDialog an auto-default button takes over Enter when it has the focus. Turning that off
    // leaves Enter to the one button marked as default, OK.
    button->setAutoDefault(false);
    return button;
}

void SetUpWindow(QDialog* dialog, const QString& caption, int widthTwips, int heightTwips) {
    dialog->setWindowTitle(caption);
    // CustomizeWindowHint removes the usual title bar buttons, and only the title is asked for
    // again, so there is no close button.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                           Qt::WindowTitleHint);
    dialog->setFixedSize(widthTwips / 15, heightTwips / 15);
    dialog->setModal(true);
}
}  // namespace

// Converts a calculated size to an integer without ever casting a value that does not fit, which
// would be undefined in C++. NaN becomes 0, and values beyond either end, infinities included,
// become the nearest limit.
int32_t RoundInRange(double value) {
    if (std::isnan(value)) return 0;
    // In the default rounding mode halves go to the even neighbour: 126.5 gives 126 and 127.5
    // gives 128.
    const double rounded = std::nearbyint(value);
    if (rounded >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (rounded <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(rounded);
}

int32_t WholeNumber(const QString& text) { return RoundInRange(controls::LeadingNumber(text)); }

// ---- JPEG quality ----

frmJpeg::frmJpeg() {
    SetUpWindow(this, QStringLiteral("JPEG Quality Level"), 4545, 1260);
    lblQuality = NewLabel(this, QStringLiteral("Quality:"), 240, 210);
    lblQuality->setObjectName(QStringLiteral("lblQuality"));
    txtQuality = NewNumberBox(this, Twips(900, 165, 465, 345));
    txtQuality->setObjectName(QStringLiteral("txtQuality"));
    ddnQuality = new QComboBox(this);
    ddnQuality->setObjectName(QStringLiteral("ddnQuality"));
    ddnQuality->setFont(controls::DialogFont());
    ddnQuality->setGeometry(Twips(1500, 165, 1470, 345));
    ddnQuality->addItems(
        {QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"), QStringLiteral("Maximum")});
    pbuOK = NewButton(this, QStringLiteral("OK"), Twips(3210, 165, 1155, 345));
    pbuOK->setObjectName(QStringLiteral("pbuOK"));
    pbuOK->setDefault(true);
    pbuCancel = NewButton(this, QStringLiteral("Cancel"), Twips(3210, 690, 1155, 345));
    pbuCancel->setObjectName(QStringLiteral("pbuCancel"));
    HScrollQuality = new QScrollBar(Qt::Horizontal, this);
    HScrollQuality->setObjectName(QStringLiteral("HScrollQuality"));
    HScrollQuality->setGeometry(Twips(240, 630, 2715, 240));
    HScrollQuality->setRange(1, 100);
    HScrollQuality->setSingleStep(1);
    HScrollQuality->setPageStep(10);
    NewLabel(this, QStringLiteral("Small File"), 240, 900);
    NewLabel(this, QStringLiteral("Large File"), 2130, 900);

    // The handlers are connected after the controls are filled, because adding the presets and
    // setting the scroll range already change the current index and value. Each handler stores the
    // new quality and leaves the rest to SyncControls.
    QObject::connect(txtQuality, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (blnIgnoreChange) return;
        lngQuality = WholeNumber(text);
        SyncControls();
    });
    QObject::connect(HScrollQuality, &QScrollBar::valueChanged, this, [this](int value) {
        if (blnIgnoreChange) return;
        lngQuality = value;
        SyncControls();
    });
    QObject::connect(ddnQuality, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports index -1 when a combo box has no current entry, and that is not a choice of
        // quality.
        if (blnIgnoreChange || index < 0) return;
        lngQuality = PresetQuality(index);
        SyncControls();
    });
    QObject::connect(pbuOK, &QPushButton::clicked, this, [this] {
        blnOKPressed = true;
        // Hiding a QDialog ends its exec loop, so DoIt continues and reads the flag.
        hide();
    });
    QObject::connect(pbuCancel, &QPushButton::clicked, this, [this] {
        blnOKPressed = false;
        hide();
    });
}

int32_t frmJpeg::PresetQuality(int index) {
    static constexpr int32_t presets[] = {40, 75, 90, 100};
    // An index outside the list gives the Medium value, 75.
    return (index >= 0 && index < 4) ? presets[index] : 75;
}

// Finds the preset closest to a quality. The limits lie about midway between neighbouring presets:
// 40 and 75 meet at 57.5, so 57 shows Low and 58 shows Medium. If the presets change, these limits
// have to move with them.
int frmJpeg::BandOf(int32_t quality) {
    if (quality <= 57) return 0;
    if (quality <= 82) return 1;
    if (quality <= 95) return 2;
    return 3;
}

// Brings the text box, scroll bar and preset list into line with lngQuality after a change to one
// of them. The value is clamped first, so typing 150 stores 100 and rewrites the box. Typing 60
// selects Medium but keeps 60, since the list's change signal is ignored while the flag is set.
void frmJpeg::SyncControls() {
    lngQuality = std::clamp(lngQuality, 1, 100);
    blnIgnoreChange = true;
    const QString text = txtQuality->text();
    // An emptied box stays empty at quality 1, so that a new number can be typed into it.
    if (WholeNumber(text) != lngQuality && !(text.isEmpty() && lngQuality == 1))
        txtQuality->setText(QString::number(lngQuality));
    if (HScrollQuality->value() != lngQuality) HScrollQuality->setValue(lngQuality);
    if (ddnQuality->currentIndex() != BandOf(lngQuality)) ddnQuality->setCurrentIndex(BandOf(lngQuality));
    blnIgnoreChange = false;
}

bool frmJpeg::DoIt(int32_t lngDefaultQuality) {
    // Zero or a negative default means no earlier choice and gives 75; a default above 100 is
    // clamped by SyncControls.
    lngQuality = lngDefaultQuality > 0 ? lngDefaultQuality : PresetQuality(1);
    SyncControls();
    // Cleared before each run, so leaving the dialog by any way other than OK counts as a cancel,
    // even if OK ended the previous run.
    blnOKPressed = false;
    ui::CenterOnScreen(this);
    exec();
    return blnOKPressed;
}

// ---- Image size ----

frmResolution::frmResolution() {
    SetUpWindow(this, QStringLiteral("Image Resolution"), 5535, 1650);
    NewLabel(this, QStringLiteral("Width:"), 240, 210);
    txtWidth = NewNumberBox(this, Twips(780, 165, 735, 345));
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    NewLabel(this, QStringLiteral("pixels"), 1530, 210);
    NewLabel(this, QStringLiteral("Height:"), 2130, 210);
    txtHeight = NewNumberBox(this, Twips(2745, 165, 735, 345));
    txtHeight->setObjectName(QStringLiteral("txtHeight"));
    NewLabel(this, QStringLiteral("pixels"), 3495, 210);
    NewLabel(this, QStringLiteral("Resolution:"), 240, 690);
    txtRes = NewNumberBox(this, Twips(1215, 645, 735, 345));
    txtRes->setObjectName(QStringLiteral("txtRes"));
    NewLabel(this, QStringLiteral("dots per inch"), 1965, 690);
    pbuScreenRes = NewButton(this, QStringLiteral("72 dpi"), Twips(240, 1125, 900, 345));
    pbuScreenRes->setObjectName(QStringLiteral("pbuScreenRes"));
    NewLabel(this, QStringLiteral("Screen Resolution"), 1200, 1185);
    pbuPrintRes = NewButton(this, QStringLiteral("300 dpi"), Twips(2835, 1125, 900, 345));
    pbuPrintRes->setObjectName(QStringLiteral("pbuPrintRes"));
    NewLabel(this, QStringLiteral("Print Resolution"), 3795, 1185);
    pbuOK = NewButton(this, QStringLiteral("OK"), Twips(4200, 165, 1155, 345));
    pbuOK->setObjectName(QStringLiteral("pbuOK"));
    pbuOK->setDefault(true);
    pbuCancel = NewButton(this, QStringLiteral("Cancel"), Twips(4200, 690, 1155, 345));
    pbuCancel->setObjectName(QStringLiteral("pbuCancel"));

    // The box being edited is the source and is not rewritten; only the other two are recalculated
    // from it.
    QObject::connect(txtWidth, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (blnIgnoreChange) return;
        lngPixWidth = WholeNumber(text);
        RecalcFromWidth();
    });
    QObject::connect(txtHeight, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (blnIgnoreChange) return;
        lngPixHeight = WholeNumber(text);
        RecalcFromHeight();
    });
    QObject::connect(txtRes, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (blnIgnoreChange) return;
        lngDpi = WholeNumber(text);
        RecalcFromRes();
    });
    QObject::connect(pbuScreenRes, &QPushButton::clicked, this,
                     [this] { txtRes->setText(QStringLiteral("72")); });
    QObject::connect(pbuPrintRes, &QPushButton::clicked, this,
                     [this] { txtRes->setText(QStringLiteral("300")); });
    QObject::connect(pbuOK, &QPushButton::clicked, this, [this] { pbuOK_Click(); });
    QObject::connect(pbuCancel, &QPushButton::clicked, this, [this] {
        blnOKPressed = false;
        hide();
    });
}

// Writes a box without starting its change handler, which would otherwise recalculate from an
// already rounded number and could alter the value the user is typing.
void frmResolution::SetBox(QLineEdit* box, const QString& text) {
    blnIgnoreChange = true;
    box->setText(text);
    blnIgnoreChange = false;
}

void frmResolution::RecalcFromWidth() {
    // An empty or zero width has no matching height or resolution, so the other boxes are emptied
    // instead of showing 0.
    if (lngPixWidth == 0) {
        SetBox(txtHeight, QString());
        SetBox(txtRes, QString());
        return;
    }
    // The height is taken from the unrounded ratio. For a page of 8 by 10 inches, 1020 pixels give
    // 127.5 dots per inch: the box shows 128, but the height is 1275, not 1280.
    const double r = double(lngPixWidth) / dblInchWidth;
    lngDpi = RoundInRange(r);
    lngPixHeight = RoundInRange(r * dblInchHeight);
    SetBox(txtHeight, QString::number(lngPixHeight));
    SetBox(txtRes, QString::number(lngDpi));
}

void frmResolution::RecalcFromHeight() {
    if (lngPixHeight == 0) {
        SetBox(txtWidth, QString());
        SetBox(txtRes, QString());
        return;
    }
    // The same calculation from the other side: 1275 pixels over 10 inches give 127.5, and 127.5 *
    // 8 leads back to a width of 1020.
    const double r = double(lngPixHeight) / dblInchHeight;
    lngDpi = RoundInRange(r);
    lngPixWidth = RoundInRange(r * dblInchWidth);
    SetBox(txtWidth, QString::number(lngPixWidth));
    SetBox(txtRes, QString::number(lngDpi));
}

void frmResolution::RecalcFromRes() {
    if (lngDpi == 0) {
        SetBox(txtWidth, QString());
        SetBox(txtHeight, QString());
        return;
    }
    // Here the whole-number resolution is the source: 300 on a page of 8 by 10 inches gives 2400
    // by 3000 pixels.
    lngPixWidth = RoundInRange(double(lngDpi) * dblInchWidth);
    lngPixHeight = RoundInRange(double(lngDpi) * dblInchHeight);
    SetBox(txtWidth, QString::number(lngPixWidth));
    SetBox(txtHeight, QString::number(lngPixHeight));
}

bool frmResolution::DoIt(int32_t lngDefaultWidth, double dblPassedInchWidth, double dblPassedInchHeight) {
    // The inch sizes must be set before the first recalculation and must not be zero, because they
    // serve as divisors.
    dblInchWidth = dblPassedInchWidth;
    dblInchHeight = dblPassedInchHeight;
    lngPixWidth = lngDefaultWidth > 0 ? lngDefaultWidth : 1024;
    SetBox(txtWidth, QString::number(lngPixWidth));
    // SetBox keeps the width's handler quiet, so height and resolution have to be worked out by
    // this explicit call.
    RecalcFromWidth();
    blnOKPressed = false;
    ui::CenterOnScreen(this);
    exec();
    return blnOKPressed;
}

int32_t frmResolution::GetWidth() {
    // A width below 32 is raised and stored, matching the minimum that pbuOK_Click assumes in its
    // check.
    if (lngPixWidth < 32) lngPixWidth = 32;
    return lngPixWidth;
}

void frmResolution::pbuOK_Click() {
    // The page is drawn whole in memory: its sides are capped, computed in 64 bits.
    const int64_t width = std::max<int64_t>(lngPixWidth, 32);
    // The height is derived from the raised width and the page's proportions, not from the height
    // box: an entered width of 20 counts as 32, which on a page of 8 by 10 inches means a height
    // of 40.
    const double height = double(width) * dblInchHeight / dblInchWidth;
    if (width > kMaxSide || height > double(kMaxSide)) {
        ui::MsgBox(QStringLiteral("A page picture can be at most %1 pixels wide and %1 pixels high.\r\n"
                                  "Please choose a smaller width, height or resolution.")
                       .arg(kMaxSide),
                   ui::vbOKOnly | ui::vbSystemModal, QStringLiteral("Tessaly Explanation"));
        // The dialog stays open with its numbers, and the flag stays false, until a size within
        // the limit is confirmed or the user cancels.
        return;
    }
    blnOKPressed = true;
    hide();
}

void frmResolution::keyPressEvent(QKeyEvent* e) {
    // Esc is bound to nothing here; Enter still presses OK.
    if (e->key() == Qt::Key_Escape) {
        // Without this early return QDialog would take Esc as a rejection and close the window.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace tools
