/*
 * Runs a caption-editing panel that works directly on one bound caption, with no copy and no apply
 * step. Binding fills the controls from the caption; from then on each handler writes its change
 * to the caption, updates the affected controls and asks the main window to repaint the page.
 * Typed text takes a slower route, through a timer restarted on each edit. Because filling a
 * control raises the same Qt signals as a user's action, blnIgnoreEvents marks the panel's own
 * updates, while blnNoRefresh holds back panel refreshes during bulk changes. The constructor only
 * creates the widgets, so PseudoFormLoad has to run before a caption is bound or a painted button
 * is queried.
 */
#include "src/tools/ctlCaptionTool.h"

#include <QCheckBox>
#include <QLabel>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <vector>

#include "platform/ui/ClickLabel.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Timer.h"
#include "src/controls/SkinnedDialog.h"
#include "src/controls/clsButtonFace.h"
#include "src/controls/clsPushButton.h"
#include "src/controls/clsPushButtonText.h"
#include "src/controls/ctlPushButtonColor.h"
#include "src/controls/ctlPushButtonText.h"
#include "src/controls/frmBigNumIn.h"
#include "src/controls/frmFormatLoad.h"
#include "src/controls/modUtilitiesText.h"
#include "src/document/clsAlbum.h"
#include "src/document/clsCaption.h"
#include "src/document/clsPage.h"
#include "src/document/clsPageElement.h"
#include "src/document/clsUnit.h"
#include "src/settings/CopyCaptionFormat.h"
#include "src/settings/clsCaptionStyleFixed.h"
#include "src/settings/clsUniqueInfo.h"
#include "src/tools/MainWindowLink.h"
#include "src/tools/ctlPageTool.h"
#include "src/tools/frmFormatSave.h"
#include "src/tools/frmTools.h"

namespace tools {

namespace {

// Gives the current unit by reference. The dereference relies on RaiseObjectNotSet not returning
// when no unit is set.
clsUnit& Unit() {
    if (!document::CurrentUnit) RaiseObjectNotSet(QStringLiteral("psfrmCaptionTool"));
    return *document::CurrentUnit;
}

// The size is fixed at 12 points, so the box shows the caption's face, weight and slant but not
// its size: a 48 point caption is still edited at 12.
QFont BoxFont(const QString& face, bool bold, bool italic) {
    QFont font(face);
    font.setPointSizeF(12);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

}  // namespace

// The order of the replacements matters. CR LF pairs are folded to LF first, so that the second
// step meets only lone CRs; the other way round, a pair would become two line breaks. With every
// break now a single LF, the last step expands each one once: "a\r\nb\rc" becomes "a\nb\nc" and
// then "a\r\nb\r\nc".
QString ctlCaptionTool::CaptionText(const QString& boxText) {
    QString text = boxText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

// Takes the same two folding steps as CaptionText and stops there, so text already stored with CR
// LF comes back unchanged after a trip through the box.
QString ctlCaptionTool::BoxText(const QString& captionText) {
    QString text = captionText;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

ctlCaptionTool::ctlCaptionTool(QWidget* parent)
    : ToolPanel(parent, QStringLiteral("psfrmCaptionTool"), QColor(255, 255, 192)) {
    lbl1NewClick = NewCatcher(this, "Add a new caption to this page");
    lbl1NewClick->setObjectName(QStringLiteral("lbl1NewClick"));
    lbl5NewClick = NewCatcher(this, "Add 5 new captions to this page");
    lbl5NewClick->setObjectName(QStringLiteral("lbl5NewClick"));
    lblToTopClick = NewCatcher(this, "Move all captions to the top of the foreground layer");
    lblToTopClick->setObjectName(QStringLiteral("lblToTopClick"));
    txtCaption = new QTextEdit(this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    // What the user types is text, never markup.
    txtCaption->setAcceptRichText(false);
    txtCaption->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCaption->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without wrapping, a line in the box breaks only where the text itself has a break. This is
    // also what makes AlignBoxParagraphs necessary.
    txtCaption->setLineWrapMode(QTextEdit::NoWrap);
    QPalette pal = txtCaption->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    txtCaption->setPalette(pal);
    txtCaption->setFont(BoxFont(QStringLiteral("Arial"), false, false));
    // The square between the two scroll bars in the box's own colour, not the window's.
    auto* corner = new QWidget(txtCaption);
    // A plain child widget paints no background of its own unless this is set.
    corner->setAutoFillBackground(true);
    txtCaption->setCornerWidget(corner);
    pbutFont = new ctlPushButtonText(this);
    pbutFont->setObjectName(QStringLiteral("pbutFont"));
    cpbucColor = new ctlPushButtonColor(this);
    cpbucColor->setObjectName(QStringLiteral("cpbucColor"));
    cpbucBackColor = new ctlPushButtonColor(this);
    cpbucBackColor->setObjectName(QStringLiteral("cpbucBackColor"));
    chkInvis = new QCheckBox(this);
    chkInvis->setObjectName(QStringLiteral("chkInvis"));
    pbutAlignLeft = new ctlPushButtonText(this);
    pbutAlignLeft->setObjectName(QStringLiteral("pbutAlignLeft"));
    pbutAlignCenter = new ctlPushButtonText(this);
    pbutAlignCenter->setObjectName(QStringLiteral("pbutAlignCenter"));
    pbutAlignRight = new ctlPushButtonText(this);
    pbutAlignRight->setObjectName(QStringLiteral("pbutAlignRight"));
    lblMarginClick = NewCatcher(this, "Type in a width for this caption's margin");
    lblMarginClick->setObjectName(QStringLiteral("lblMarginClick"));
    lblMarginText = new QLabel(this);
    lblMarginText->setObjectName(QStringLiteral("lblMarginText"));
    lblMarginText->setTextFormat(Qt::PlainText);
    lblMarginUpClick = NewCatcher(this, nullptr);
    lblMarginUpClick->setObjectName(QStringLiteral("lblMarginUpClick"));
    lblMarginDownClick = NewCatcher(this, nullptr);
    lblMarginDownClick->setObjectName(QStringLiteral("lblMarginDownClick"));
    lblSaveFormatClick = NewCatcher(
        this, "Save the font, colors and margin of this caption so you can use them on other captions");
    lblSaveFormatClick->setObjectName(QStringLiteral("lblSaveFormatClick"));
    lblLoadFormatClick = NewCatcher(this, "Apply a previously saved format to the selected captions");
    lblLoadFormatClick->setObjectName(QStringLiteral("lblLoadFormatClick"));
    lblMakeDefaultClick = NewCatcher(this,
                                     "Make the current font, colors and margin of this caption into the "
                                     "default format for new captions");
    lblMakeDefaultClick->setObjectName(QStringLiteral("lblMakeDefaultClick"));
    // Created stopped and with no delay; PseudoFormLoad gives it the real interval, and
    // txtCaption_Change starts it.
    TimerRenderDelay = new ui::Timer(this, 0, false);
    TimerRenderDelay->setObjectName(QStringLiteral("TimerRenderDelay"));
    TimerRenderDelay->OnTimer = [this] {
        FromQt(TraceName("TimerRenderDelay_Timer"), [&] { TimerRenderDelay_Timer(); });
    };
}

// Defined here and not in the header because the unique_ptr members need the complete
// clsButtonFace to destroy it, and the header only declares that class.
ctlCaptionTool::~ctlCaptionTool() = default;

// Derives the margin step and limit, in twips, from the current unit. In inches, at 1440 twips
// each, the step is 0.05 * 1440 = 72 and the limit 5 * 1440 = 7200. Any other unit, or missing
// settings, takes the 0.1 and 13 pair. A margin already stored in a caption is not touched here,
// and the margin handlers use whatever values the last call left.
void ctlCaptionTool::SetupUnits() {
    const double t = Unit().TwipsPerThis();
    const bool inches = Settings::UniqueInfo && Settings::UniqueInfo->UnitID() == 1;
    dblMarginStep = (inches ? 0.05 : 0.1) * t;
    dblMarginMax = (inches ? 5.0 : 13.0) * t;
}

// Finishes what the constructor began: resets the binding state, loads the button faces, places
// the controls and connects their handlers. It leaves the panel unbound and disabled.
void ctlCaptionTool::PseudoFormLoad() {
    Traced(TraceName("PseudoFormLoad"), [&] {
        blnIgnoreEvents = false;
        blnNoRefresh = false;
        objCaption = nullptr;
        lngRenderDelay = 500;
        TimerRenderDelay->LetInterval(lngRenderDelay);
        TimerRenderDelay->LetEnabled(false);
        PaintBody(QStringLiteral("CaptionBody.jpg"));
        SetUpTitleBar(QStringLiteral("CaptionTitlebar.png"), QStringLiteral("Caption Tab"));

        // The panel owns both faces and hands out raw pointers to them. One alignment face serves
        // all three alignment buttons.
        fontFace_ = std::make_unique<clsButtonFace>();
        fontFace_->Load(QStringLiteral("CaptionChangeFont"));
        alignFace_ = std::make_unique<clsButtonFace>();
        alignFace_->Load(QStringLiteral("CaptionAlign"));

        MakePainted(pbu1New_, lbl1NewClick, 62, 62, "CaptionAdd1", [this] { pbu1New_Click(); });
        MakePainted(pbu5New_, lbl5NewClick, 156, 62, "CaptionAdd5", [this] { pbu5New_Click(); });
        MakePainted(pbuToTop_, lblToTopClick, 250, 62, "CaptionTop", [this] { pbuToTop_Click(); });

        txtCaption->setGeometry(16, 94, 368, 157);
        // textChanged also fires when code sets the text or applies formatting, so code that fills
        // the box has to raise blnIgnoreEvents first, or the handler would write the box back into
        // the caption.
        QObject::connect(txtCaption, &QTextEdit::textChanged, this,
                         [this] { FromQt(TraceName("txtCaption_Change"), [&] { txtCaption_Change(); }); });

        lblFontPrompt = NewPrompt(this, QStringLiteral("Font:"), 125, 263);
        lblFontPrompt->setObjectName(QStringLiteral("lblFontPrompt"));
        // The caption text given here is a placeholder that ShowFont replaces when a caption is
        // bound.
        pbutFont->ButtonSetup(258, 156, fontFace_.get(), QStringLiteral("Font Goes Here"), 5);
        pbutFont->LetAlignment(0);
        pbutFont->LetTextLeft(7);
        pbutFont->Click = [this] { pbutFont_Click(); };

        lblColorPrompt = NewPrompt(this, QStringLiteral("Color:"), 119, 300);
        lblColorPrompt->setObjectName(QStringLiteral("lblColorPrompt"));
        cpbucColor->ButtonSetup(291, 156, QStringLiteral("CaptionChangeColor"), QStringLiteral("png"),
                                int32_t(gdi::RGB(0, 0, 0)), 8, 8, 34, 19, true);
        cpbucColor->Click = [this] { cpbucColor_Click(); };
        lblBackColorPrompt = NewPrompt(this, QStringLiteral("Background Color:"), 50, 344);
        lblBackColorPrompt->setObjectName(QStringLiteral("lblBackColorPrompt"));
        cpbucBackColor->ButtonSetup(334, 156, QStringLiteral("CaptionChangeBGColor"), QStringLiteral("png"),
                                    int32_t(gdi::RGB(255, 255, 255)), 8, 8, 34, 19, true);
        cpbucBackColor->Click = [this] { cpbucBackColor_Click(); };
        chkInvis->setGeometry(212, 346, 13, 13);
        // toggled fires for setChecked as well as for a click whenever the state really changes,
        // which is why ShowColors and DisableAll guard their calls.
        QObject::connect(chkInvis, &QCheckBox::toggled, this,
                         [this] { FromQt(TraceName("chkInvis_Click"), [&] { chkInvis_Click(); }); });
        lblTransparentPrompt = NewPrompt(this, QStringLiteral("Transparent"), 231, 344);
        lblTransparentPrompt->setObjectName(QStringLiteral("lblTransparentPrompt"));

        // Two different codes sit side by side here: alignment places the text on the button
        // itself, while value is the caption alignment sent to the handler. The right button, for
        // example, uses 1 for its own text but reports 3. The single-line "Center" starts lower,
        // at 27 instead of 20, than the two-line labels.
        const struct {
            ctlPushButtonText* button;
            int32_t left;
            const char* text;
            int32_t textTop, alignment, value;
        } aligns[] = {{pbutAlignLeft, 80, "Left\r\nJustify", 20, 0, 1},
                      {pbutAlignCenter, 165, "Center", 27, 2, 2},
                      {pbutAlignRight, 250, "Right\r\nJustify", 20, 1, 3}};
        for (const auto& a : aligns) {
            a.button->ButtonSetup(378, a.left, alignFace_.get(), QLatin1String(a.text), a.textTop);
            a.button->LetAlignment(a.alignment);
            a.button->LetTextLeft(7);
            // The value is captured by copy because the table and the loop variable are gone by
            // the time a button is clicked.
            a.button->Click = [this, value = a.value] { pbutAlign_Click(value); };
        }

        lblMarginPrompt = NewPrompt(this, QStringLiteral("Margin Width:"), 77, 462);
        lblMarginPrompt->setObjectName(QStringLiteral("lblMarginPrompt"));
        pbutMargin_ = std::make_shared<clsPushButtonText>();
        pbutMargin_->SetControls(lblMarginClick, lblMarginText, this);
        pbutMargin_->ButtonSetup(457, 156, QStringLiteral("CaptionSetMargin"), QStringLiteral("png"),
                                 QStringLiteral("0,25 in."), 5);
        pbutMargin_->Click = [this] { pbutMargin_Click(); };
        MakePainted(pbuMarginUp_, lblMarginUpClick, 245, 457, "CaptionMarginUp",
                    [this] { pbuMarginUp_Click(); });
        MakePainted(pbuMarginDown_, lblMarginDownClick, 245, 470, "CaptionMarginDown",
                    [this] { pbuMarginDown_Click(); });
        MakePainted(pbuSaveFormat_, lblSaveFormatClick, 62, 498, "CaptionSave",
                    [this] { pbuSaveFormat_Click(); });
        MakePainted(pbuLoadFormat_, lblLoadFormatClick, 156, 498, "CaptionLoad",
                    [this] { pbuLoadFormat_Click(); });
        MakePainted(pbuMakeDefault_, lblMakeDefaultClick, 250, 498, "CaptionDefault",
                    [this] { pbuMakeDefault_Click(); });
        // Has to come last, since it dereferences the painted buttons and the margin button set up
        // above.
        DisableAll();
    });
}

// ---- Binding ----

void ctlCaptionTool::SetCaption(clsCaption* caption) {
    // The comparison is by pointer, so passing the bound caption again does not reload the
    // controls, even if its contents were changed elsewhere. To unbind, call ClearCaption: a null
    // passed here while a caption is bound would be dereferenced by EnableAll.
    Traced(TraceName("SetCaption"), [&] {
        if (caption == objCaption) return;
        objCaption = caption;
        EnableAll();
        CheckPageSelection();
    });
}

// The panel keeps a plain pointer that its handlers read later, so this has to be called before
// the bound caption is destroyed. The pointer is cleared before the controls are reset, so nothing
// can still reach the old caption through them.
void ctlCaptionTool::ClearCaption() {
    Traced(TraceName("ClearCaption"), [&] {
        if (!objCaption) return;
        objCaption = nullptr;
        DisableAll();
        CheckPageSelection();
    });
}

void ctlCaptionTool::CheckPageSelection() {
    // Either the tool window or its page panel may be absent, in which case there is nothing to
    // update.
    if (frmTools* tools = ToolWindow())
        if (tools->psfrmPageTool()) tools->psfrmPageTool()->CheckSelected();
}

// Loads every control from objCaption, which must not be null. Both flags stay up throughout, so
// the loading is not taken for user edits and the panel is refreshed once at the end.
void ctlCaptionTool::EnableAll() {
    Traced(TraceName("EnableAll"), [&] {
        blnIgnoreEvents = true;
        blnNoRefresh = true;
        txtCaption->setPlainText(BoxText(objCaption->Text()));
        txtCaption->setEnabled(true);
        // Comes after the text, because the alignment is merged into the paragraphs that exist at
        // that moment.
        SetBoxAlignment(objCaption->Alignment());
        ShowFont();
        pbutFont->LetEnabled(true);
        ShowColors();
        cpbucColor->LetEnabled(true);
        cpbucBackColor->LetEnabled(true);
        chkInvis->setEnabled(true);
        pbutAlignLeft->LetEnabled(true);
        pbutAlignCenter->LetEnabled(true);
        pbutAlignRight->LetEnabled(true);
        ShowMargin();
        for (const auto& b : {pbuMarginUp_, pbuMarginDown_, pbuSaveFormat_, pbuLoadFormat_, pbuMakeDefault_})
            b->LetEnabled(true);
        pbutMargin_->LetEnabled(true);
        blnIgnoreEvents = false;
        blnNoRefresh = false;
        Refresh();
    });
}

// Shows the unbound state without reading objCaption, which is null whenever this runs. The two
// add buttons and the to-top button are left enabled, as they act on the page and need no bound
// caption. The flags are set to false at the end, not restored, so a call from inside another
// guarded section would end that guard early.
void ctlCaptionTool::DisableAll() {
    blnIgnoreEvents = true;
    blnNoRefresh = true;
    txtCaption->setFont(BoxFont(QStringLiteral("Arial"), false, false));
    txtCaption->setPlainText(QStringLiteral("No Caption Selected."));
    txtCaption->setEnabled(false);
    pbutFont->LetEnabled(false);
    cpbucColor->LetEnabled(false);
    cpbucBackColor->LetEnabled(false);
    chkInvis->setChecked(false);
    chkInvis->setEnabled(false);
    pbutAlignLeft->LetEnabled(false);
    pbutAlignCenter->LetEnabled(false);
    pbutAlignRight->LetEnabled(false);
    pbutMargin_->LetEnabled(false);
    for (const auto& b : {pbuMarginUp_, pbuMarginDown_, pbuSaveFormat_, pbuLoadFormat_, pbuMakeDefault_})
        b->LetEnabled(false);
    blnIgnoreEvents = false;
    blnNoRefresh = false;
    Refresh();
}

// A value outside 1 to 3 leaves the box as it is. Callers raise blnIgnoreEvents around this, since
// changing paragraph formats counts as a document change and fires textChanged.
void ctlCaptionTool::SetBoxAlignment(int32_t alignment) {
    Qt::Alignment a;
    switch (alignment) {
        case 1:
            a = Qt::AlignLeft;
            break;
        case 2:
            a = Qt::AlignHCenter;
            break;
        case 3:
            a = Qt::AlignRight;
            break;
        default:
            return;
    }
    QTextOption option = txtCaption->document()->defaultTextOption();
    option.setAlignment(a);
    txtCaption->document()->setDefaultTextOption(option);
    AlignBoxParagraphs();
}

void ctlCaptionTool::AlignBoxParagraphs() {
    // The box does not wrap its lines, and such a box lays its lines out against its own width
    // only when the paragraphs carry the alignment themselves (with the document's option alone
    // every line stands at the left), and only from its next full layout on: the wrap mode set
    // again gives it one at once.
    QTextBlockFormat format;
    format.setAlignment(txtCaption->document()->defaultTextOption().alignment());
    // A separate cursor on the document, so selecting everything here does not disturb the user's
    // own cursor or selection in the box.
    QTextCursor cursor(txtCaption->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(format);
    txtCaption->setLineWrapMode(QTextEdit::WidgetWidth);
    txtCaption->setLineWrapMode(QTextEdit::NoWrap);
}

// Builds the button's label from the caption, such as "Arial Bold 24 pt", and gives the box the
// same face and style. The 'g' format with 7 digits drops trailing zeros, so 12 reads "12" and
// 12.5 reads "12.5".
void ctlCaptionTool::ShowFont() {
    QString text = objCaption->FontName();
    if (objCaption->FontBold()) text += QStringLiteral(" Bold");
    if (objCaption->FontItalic()) text += QStringLiteral(" Italic");
    // The size as chosen in the font dialog, not the printer's measure of it that the caption keeps.
    text += QLatin1Char(' ') + QString::number(ui::DialogFontSize(objCaption->FontSize()), 'g', 7) +
            QStringLiteral(" pt");
    pbutFont->LetTextContent(text);
    // The earlier value is saved and put back, not simply cleared, because EnableAll calls this
    // with the flag already up and still has controls to load afterwards. ShowColors does the
    // same.
    const bool ignoring = blnIgnoreEvents;
    blnIgnoreEvents = true;
    txtCaption->setFont(BoxFont(objCaption->FontName(), objCaption->FontBold(), objCaption->FontItalic()));
    blnIgnoreEvents = ignoring;
}

// Brings both swatches and the check box in line with the caption. Both swatches are made visible
// first, then the background one is hidden again if the background is transparent, so the result
// does not depend on the caption shown before.
void ctlCaptionTool::ShowColors() {
    cpbucColor->LetSwatchColor(
        int32_t(gdi::RGB(objCaption->FgRed(), objCaption->FgGreen(), objCaption->FgBlue())));
    cpbucBackColor->LetSwatchColor(
        int32_t(gdi::RGB(objCaption->BgRed(), objCaption->BgGreen(), objCaption->BgBlue())));
    cpbucColor->LetSwatchVisible(true);
    cpbucBackColor->LetSwatchVisible(true);
    const bool ignoring = blnIgnoreEvents;
    // Without the guard, changing the check box would run chkInvis_Click, which writes to the
    // caption, calls this method again and repaints.
    blnIgnoreEvents = true;
    if (objCaption->BgTransparent()) {
        chkInvis->setChecked(true);
        cpbucBackColor->LetSwatchVisible(false);
    } else {
        chkInvis->setChecked(false);
    }
    blnIgnoreEvents = ignoring;
}

// Margins are kept in twips and divided by the unit's size only for display: 360 twips with inches
// gives 360 / 1440 = 0.25, followed by the unit's abbreviation and a full stop.
void ctlCaptionTool::ShowMargin() {
    pbutMargin_->LetTextContent(
        controls::frmBigNumIn::Format00(objCaption->Margin() / Unit().TwipsPerThis()) + QLatin1Char(' ') +
        Unit().Abbreviation() + QLatin1Char('.'));
}

QString ctlCaptionTool::MarginText() const { return pbutMargin_->TextContent(); }

// True only when all five buttons tested are enabled. It dereferences the painted buttons, so
// PseudoFormLoad must have run.
bool ctlCaptionTool::FormatButtonsEnabled() const {
    return pbuSaveFormat_->Enabled() && pbuLoadFormat_->Enabled() && pbuMakeDefault_->Enabled() &&
           pbutMargin_->Enabled() && pbutFont->Enabled();
}

void ctlCaptionTool::Render() { frmMain().RenderPage(); }

// ---- Text ----

void ctlCaptionTool::txtCaption_Change() {
    // Writes each edit to the caption at once but delays the repaint. Stopping the timer here and
    // starting it at the end begins the wait afresh on every edit, so a run of quick keystrokes
    // leads to one repaint after the last of them.
    if (!objCaption || blnIgnoreEvents) return;
    TimerRenderDelay->LetEnabled(false);
    objCaption->LetText(CaptionText(txtCaption->toPlainText()));
    // When the caption reports TextChanged, the box is reloaded from the caption's text so that
    // the two agree. The guard keeps the reload from running this handler again.
    if (objCaption->TextChanged()) {
        blnIgnoreEvents = true;
        QTextCursor cursor = txtCaption->textCursor();
        // setPlainText sends the cursor back to the start, so its position is noted first;
        // otherwise the next character typed would land at the beginning.
        const int position = cursor.position();
        txtCaption->setPlainText(BoxText(objCaption->Text()));
        // The paragraphs were just replaced, so they need the alignment put on them again.
        AlignBoxParagraphs();
        cursor = txtCaption->textCursor();
        // The reloaded text may be shorter than the old position. characterCount includes the
        // final paragraph separator, so the last valid position is one less: "abc" counts 4 and
        // allows positions 0 to 3.
        cursor.setPosition(std::min(position, int(txtCaption->document()->characterCount() - 1)));
        txtCaption->setTextCursor(cursor);
        blnIgnoreEvents = false;
    }
    TimerRenderDelay->LetEnabled(true);
}

void ctlCaptionTool::TimerRenderDelay_Timer() {
    // Stopped first so that one pause in typing gives one repaint and not a repeating series.
    TimerRenderDelay->LetEnabled(false);
    Render();
}

// ---- Font, colours, alignment ----

void ctlCaptionTool::pbutFont_Click() {
    Traced(TraceName("pbutFont_Click"), [&] {
        if (!objCaption) return;
        // A false result ends the click with no label update and no repaint.
        if (!modUtilities::ChooseFont(*objCaption)) return;
        ShowFont();
        // The font recalculation is requested ahead of the repaint, as it is after a format is
        // loaded.
        frmMain().ScreenFontRecalcRequest();
        Render();
    });
}

void ctlCaptionTool::cpbucColor_Click() {
    Traced(TraceName("cpbucColor_Click"), [&] {
        if (!objCaption) return;
        // EditColor works on these local copies, and the caption receives them only when it
        // returns true. The swatches and the page are redrawn in either case.
        int16_t red = int16_t(objCaption->FgRed()), green = int16_t(objCaption->FgGreen()),
                blue = int16_t(objCaption->FgBlue());
        if (EditColor(red, green, blue)) {
            objCaption->LetFgRed(red);
            objCaption->LetFgGreen(green);
            objCaption->LetFgBlue(blue);
        }
        ShowColors();
        Render();
    });
}

void ctlCaptionTool::cpbucBackColor_Click() {
    Traced(TraceName("cpbucBackColor_Click"), [&] {
        // While the background is transparent its swatch is hidden, and a click on the button does
        // nothing.
        if (!objCaption || objCaption->BgTransparent()) return;
        int16_t red = int16_t(objCaption->BgRed()), green = int16_t(objCaption->BgGreen()),
                blue = int16_t(objCaption->BgBlue());
        if (EditColor(red, green, blue)) {
            objCaption->LetBgRed(red);
            objCaption->LetBgGreen(green);
            objCaption->LetBgBlue(blue);
        }
        ShowColors();
        Render();
    });
}

void ctlCaptionTool::chkInvis_Click() {
    // Reacts only to the user: changes made by ShowColors, EnableAll or DisableAll arrive with the
    // flag up and stop here.
    if (!objCaption || blnIgnoreEvents) return;
    const bool checked = chkInvis->isChecked();
    objCaption->LetBgTransparent(checked);
    cpbucBackColor->LetSwatchVisible(!checked);
    ShowColors();
    Render();
}

void ctlCaptionTool::pbutAlign_Click(int32_t alignment) {
    Traced(TraceName(alignment == 1   ? "pbutAlignLeft_Click"
                     : alignment == 2 ? "pbutAlignCenter_Click"
                                      : "pbutAlignRight_Click"),
           [&] {
               // Choosing the alignment the caption already has costs no repaint.
               if (!objCaption || objCaption->Alignment() == alignment) return;
               objCaption->LetAlignment(alignment);
               // Aligning the paragraphs fires textChanged. Unguarded, that would write the text
               // back and start the delayed repaint on top of the one below.
               blnIgnoreEvents = true;
               SetBoxAlignment(alignment);
               blnIgnoreEvents = false;
               Render();
           });
}

// ---- Margin ----

void ctlCaptionTool::pbuMarginUp_Click() {
    Traced(TraceName("pbuMarginUp_Click"), [&] {
        if (!objCaption) return;
        // A step past the limit stops at it: with a step of 72 and a limit of 7200, a margin of
        // 7150 goes to 7200 and not 7222.
        const double m = objCaption->Margin() + dblMarginStep;
        objCaption->LetMargin(m > dblMarginMax ? dblMarginMax : m);
        ShowMargin();
        Render();
    });
}

void ctlCaptionTool::pbuMarginDown_Click() {
    Traced(TraceName("pbuMarginDown_Click"), [&] {
        if (!objCaption) return;
        // The lower bound is zero: a margin of 50 less a step of 72 would be -22 and is stored as
        // 0.
        const double m = objCaption->Margin() - dblMarginStep;
        objCaption->LetMargin(m < 0 ? 0 : m);
        ShowMargin();
        Render();
    });
}

void ctlCaptionTool::pbutMargin_Click() {
    Traced(TraceName("pbutMargin_Click"), [&] {
        if (!objCaption) return;
        // The current margin and limit go in as twips, together with the unit's size. An empty
        // answer, or one equal to the present margin, changes nothing and repaints nothing.
        const std::optional<double> m = AskLength(&controls::frmBigNumIn::EnterMargin, objCaption->Margin(),
                                                  dblMarginMax, Unit().TwipsPerThis());
        if (!m || *m == objCaption->Margin()) return;
        objCaption->LetMargin(*m);
        ShowMargin();
        Render();
    });
}

// ---- New captions, to the top ----

void ctlCaptionTool::pbu1New_Click() {
    Traced(TraceName("pbu1New_Click"), [&] {
        // Counted before the call, since SelectNewestCaption tells whether anything was added by
        // comparing the page's count with this one.
        const int32_t before = ElementCount();
        frmMain().AddCaption(QStringLiteral("New Caption"), frmMain().DefCaptionLeft(),
                             frmMain().DefCaptionTop());
        SelectNewestCaption(before);
    });
}

void ctlCaptionTool::pbu5New_Click() {
    Traced(TraceName("pbu5New_Click"), [&] {
        const int32_t before = ElementCount();
        // All five are added in one call, and only the topmost element ends up selected.
        frmMain().Add5Captions(frmMain().DefCaptionLeft(), frmMain().DefCaptionTop());
        SelectNewestCaption(before);
    });
}

// Gives 0 when there is no current page, so that a page without elements and a missing page count
// alike.
int32_t ctlCaptionTool::ElementCount() {
    clsPage* page = frmMain().CurrentPage();
    return page ? page->PageElementCount() : 0;
}

void ctlCaptionTool::SelectNewestCaption(int32_t elementsBefore) {
    clsPage* page = frmMain().CurrentPage();
    // Nothing was added (the main window refused it): the selection stays as it is.
    if (!page || page->PageElementCount() <= elementsBefore) return;
    page->UnSelectAll();
    // Z order counts from 1, so the element count is also the index of the topmost element. If a
    // page went from 4 elements to 5, number 5 is selected, which relies on new captions being
    // placed on top.
    page->PageElementByZOrder(page->PageElementCount())->SelectIt();
    Render();
    // Comes after the selection has changed, so that the panel is bound according to the new
    // selection.
    page->RefreshCaptionTab();
}

void ctlCaptionTool::ToTop() {
    frmMain().CaptionsToTop();
    Render();
    if (clsPage* page = frmMain().CurrentPage()) {
        page->RefreshCaptionTab();
        page->RefreshPictureTab();
    }
}

void ctlCaptionTool::pbuToTop_Click() {
    Traced(TraceName("pbuToTop_Click"), [&] { ToTop(); });
}

// ---- Formats ----

void ctlCaptionTool::pbuSaveFormat_Click() {
    Traced(TraceName("pbuSaveFormat_Click"), [&] {
        if (objCaption) frmFormatSave::DoIt(*objCaption);
    });
}

void ctlCaptionTool::pbuLoadFormat_Click() {
    Traced(TraceName("pbuLoadFormat_Click"), [&] {
        if (!objCaption) return;
        // A cancelled dialog leaves the bound caption and the other selected ones as they were.
        if (!controls::frmFormatLoad::DoIt(*objCaption)) return;
        // From here the bound caption already carries the loaded format. It serves as the source
        // for the other selected captions, so ApplyFormatToSelected must not run before the dialog
        // has succeeded.
        ShowFont();
        ShowColors();
        ShowMargin();
        ApplyFormatToSelected();
        frmMain().ScreenFontRecalcRequest();
        Render();
    });
}

// Copies the bound caption's format to the other selected captions on the current page. It reads
// objCaption without a check, so the caller must have made sure one is bound.
void ctlCaptionTool::ApplyFormatToSelected() {
    clsPage* page = frmMain().CurrentPage();
    if (!page) return;
    std::vector<int32_t> ids;
    const int32_t count = page->SelectedIDArray(ids);
    // The ID array is filled from index 1: a count of 3 means ids[1] to ids[3] are read, and slot
    // 0 is not used.
    for (int32_t i = 1; i <= count; ++i) {
        clsPageElement* element = page->PageElementByID(ids[size_t(i)]);
        // The selection can hold elements that are not captions, which are passed over. The bound
        // caption is skipped too, being the source of the copy.
        if (!element->IsCaption() || element->ID() == objCaption->PageElementID()) continue;
        modUtilities::CopyCaptionFormat(*element->Caption(), *objCaption);
    }
}

void ctlCaptionTool::pbuMakeDefault_Click() {
    Traced(TraceName("pbuMakeDefault_Click"), [&] {
        if (!objCaption) return;
        // The format goes to two places, the current album's default and the one in the settings,
        // and each is skipped if it does not exist. The album comes first, so if
        // CurrentAlbumOrRaise raises, the settings keep their old default. CopyCaptionFormat takes
        // the target first and the source second.
        if (clsCaptionStyleFixed* album = document::CurrentAlbumOrRaise().DefaultFormat())
            modUtilities::CopyCaptionFormat(*album, *objCaption);
        if (Settings::UniqueInfo && Settings::UniqueInfo->DefaultFormat())
            modUtilities::CopyCaptionFormat(*Settings::UniqueInfo->DefaultFormat(), *objCaption);
    });
}

}  // namespace tools
