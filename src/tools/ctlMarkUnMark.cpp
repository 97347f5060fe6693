/*
 * Shows four painted buttons in a column and hands each click straight to the main window, which
 * does the selecting. The constructor makes only the labels that catch the clicks. PseudoFormLoad
 * gives the group a surface, sets the buttons up on it and fits the group to their faces.
 * LetEnabled uses those button objects without a check, so PseudoFormLoad has to run before it.
 */
#include "src/tools/ctlMarkUnMark.h"

#include "platform/ui/ClickLabel.h"
#include "src/controls/clsPushButton.h"
#include "src/core/Traced.h"
#include "src/tools/MainWindowLink.h"

namespace tools {

ctlMarkUnMark::ctlMarkUnMark(QWidget* parent) : ui::PictureBox(parent, Qt::white) {
    lblAllClick = new ui::ClickLabel(this);
    lblAllClick->setObjectName(QStringLiteral("lblAllClick"));
    lblNoneClick = new ui::ClickLabel(this);
    lblNoneClick->setObjectName(QStringLiteral("lblNoneClick"));
    lblPicturesClick = new ui::ClickLabel(this);
    lblPicturesClick->setObjectName(QStringLiteral("lblPicturesClick"));
    lblCaptionsClick = new ui::ClickLabel(this);
    lblCaptionsClick->setObjectName(QStringLiteral("lblCaptionsClick"));
}

ctlMarkUnMark::~ctlMarkUnMark() = default;

void ctlMarkUnMark::pbuAll_Click() { frmMain().PageSelectAll(); }
void ctlMarkUnMark::pbuCaptions_Click() { frmMain().PageSelectCaptions(); }
void ctlMarkUnMark::pbuNone_Click() { frmMain().PageUnSelectAll(); }
void ctlMarkUnMark::pbuPictures_Click() { frmMain().PageSelectPictures(); }

void ctlMarkUnMark::PseudoFormLoad() {
    Traced(QStringLiteral("ctlMarkUnMark.PseudoFormLoad"), [&] {
        // The buttons capture the surface under them, so it exists before they are set up; the
        // group takes its final size from the faces afterwards.
        QImage surface(400, 400, QImage::Format_RGB32);
        // A QImage made from a size alone starts with undefined pixels, so it is filled before the
        // buttons can capture it.
        surface.fill(Qt::white);
        SetPicture(surface);
        struct Row {
            // A reference to the member itself, so the assignment in the loop fills pbuAll_ and
            // the others although the rows are const.
            std::shared_ptr<clsPushButton>& button;
            ui::ClickLabel* catcher;
            const char* face;
            void (ctlMarkUnMark::*click)();
        };
        const Row rows[] = {
            {pbuAll_, lblAllClick, "MarkEverything", &ctlMarkUnMark::pbuAll_Click},
            {pbuNone_, lblNoneClick, "MarkNothing", &ctlMarkUnMark::pbuNone_Click},
            {pbuPictures_, lblPicturesClick, "MarkPictures", &ctlMarkUnMark::pbuPictures_Click},
            {pbuCaptions_, lblCaptionsClick, "MarkCaptions", &ctlMarkUnMark::pbuCaptions_Click}};
        int32_t y = 0;
        int32_t width = 0;
        for (const Row& row : rows) {
            row.button = std::make_shared<clsPushButton>();
            row.button->SetControls(row.catcher, this);
            row.button->ButtonSetup(y, 0, QLatin1String(row.face), QStringLiteral("png"));
            // The member pointer is copied into the closure: the table of rows is gone by the time
            // a button is clicked.
            row.button->Click = [this, click = row.click] { (this->*click)(); };
            if (row.catcher == lblAllClick) width = row.catcher->width();
            // Each button starts where the one above ends: with faces 20 high the tops are 0, 20,
            // 40 and 60, and the group becomes 80 high. The first button alone gives the width.
            y += row.catcher->height();
        }
        resize(width, y);
    });
}

void ctlMarkUnMark::LetEnabled(bool blnNewValue) {
    enabled_ = blnNewValue;
    pbuAll_->LetEnabled(blnNewValue);
    pbuNone_->LetEnabled(blnNewValue);
    pbuPictures_->LetEnabled(blnNewValue);
    pbuCaptions_->LetEnabled(blnNewValue);
}

}  // namespace tools
