#pragma once
// The align panel, the "Align" tab of the tool window (psfrmAlignTool): it moves the selected
// elements of the page the main window shows. It lines them up on the left, right, top or bottom
// edge of the one furthest out, centres each of them on the paper, nudges them by a step the user
// sets (kept in the settings), spaces them out evenly across or down the page, and arranges every
// element of the page as an overlapping cascade or as tiles in rows. Its four size buttons only
// pass on to the picture panel.
//
// The panel keeps no element data: each operation reads the page afresh, writes every new
// position through the element objects at once and asks the main window to repaint. Made with the
// tool window and built once by PseudoFormLoad; SetupUnits follows every change of unit.

#include <memory>
#include <optional>
#include <vector>

#include "src/core/modQSort.h"
#include "src/tools/ToolPanel.h"

class QLabel;
class clsPage;
class clsPageElement;
class clsPushButton;
class clsPushButtonText;
namespace ui {
class ClickLabel;
}

namespace tools {

class ctlMarkUnMark;

class ctlAlignTool : public ToolPanel {
public:
    explicit ctlAlignTool(QWidget* parent = nullptr);
    ~ctlAlignTool() override;

    void PseudoFormLoad() override;
    // The bounds of the nudge step for the unit now chosen, and the step shown in that unit.
    void SetupUnits() override;
    // Lays every element of the page that is not in the background out as an overlapping
    // diagonal run: captions first (widest at the bottom), then pictures.
    void Cascade();
    // Lays every element of the page that is not in the background out in rows of tiles, from the
    // printable area's top-left corner; when the rows run past the page's foot, the next rows
    // start a new layer shifted right and down, and the user is warned.
    void Tile();

    // The step's bounds in twips; empty until the first SetupUnits.
    std::optional<double> NudgeMinTwips() const { return NudgeMinTwips_; }
    std::optional<double> NudgeMaxTwips() const { return NudgeMaxTwips_; }

private:
    ui::ClickLabel* lblAlignLeftClick = nullptr;
    ui::ClickLabel* lblAlignRightClick = nullptr;
    ui::ClickLabel* lblAlignTopClick = nullptr;
    ui::ClickLabel* lblAlignBottomClick = nullptr;
    ui::ClickLabel* lblSynTallestClick = nullptr;
    ui::ClickLabel* lblSynWidestClick = nullptr;
    ui::ClickLabel* lblSynShortestClick = nullptr;
    ui::ClickLabel* lblSynThinnestClick = nullptr;
    ui::ClickLabel* lblNudgeSizeClick = nullptr;
    QLabel* lblNudgeSizeText = nullptr;
    ui::ClickLabel* lblNudgeSizeUpClick = nullptr;
    ui::ClickLabel* lblNudgeSizeDownClick = nullptr;
    ui::ClickLabel* lblNudgeLeftClick = nullptr;
    ui::ClickLabel* lblNudgeRightClick = nullptr;
    ui::ClickLabel* lblNudgeUpClick = nullptr;
    ui::ClickLabel* lblNudgeDownClick = nullptr;
    ui::ClickLabel* lblCenterHorzClick = nullptr;
    ui::ClickLabel* lblCenterVertClick = nullptr;
    ui::ClickLabel* lblSpaceHorzClick = nullptr;
    ui::ClickLabel* lblSpaceVertClick = nullptr;
    ui::ClickLabel* lblCascadeClick = nullptr;
    ui::ClickLabel* lblTileClick = nullptr;
    QLabel* lblAlignPrompt = nullptr;
    QLabel* lblSynchronizePrompt = nullptr;
    QLabel* lblNudgePrompt = nullptr;
    QLabel* lblCenterPrompt = nullptr;
    QLabel* lblSpacePrompt = nullptr;
    QLabel* lblSelectPrompt = nullptr;
    ctlMarkUnMark* cMuM = nullptr;

protected:
    bool RefreshSuspended() const override { return blnNoRefresh; }

private:
    enum class Edge { Left, Right, Top, Bottom };

    void pbuAlignLeft_Click();
    void pbuAlignRight_Click();
    void pbuAlignTop_Click();
    void pbuAlignBottom_Click();
    void pbuCenterHorz_Click();
    void pbuCenterVert_Click();
    void pbutNudgeSize_Click();
    void pbuNudgeSizeUp_Click();
    void pbuNudgeSizeDown_Click();
    void pbuNudgeLeft_Click();
    void pbuNudgeRight_Click();
    void pbuNudgeUp_Click();
    void pbuNudgeDown_Click();
    void pbuSynTallest_Click();
    void pbuSynWidest_Click();
    void pbuSynShortest_Click();
    void pbuSynThinnest_Click();
    void pbuSpaceHorz_Click();
    void pbuSpaceVert_Click();
    void pbuCascade_Click() { Cascade(); }
    void pbuTile_Click() { Tile(); }

    void ShowNudgeSize();
    // Stores a new step and shows it.
    void SetNudge(double value);
    // The four align routines: every selected element is moved to the edge furthest out.
    void AlignTo(Edge edge);
    // Centres each selected element on the paper, across or down.
    void CenterSelected(bool across);
    // Moves each selected element by the step (dx, dy are -1, 0 or 1).
    void Nudge(int dx, int dy);
    // Spaces the selected elements out across or down the page.
    void SpaceOut(bool across);
    // The picture panel's member, when the tool window holds one.
    static void ToPicturePanel(void (ToolPanel::*member)());

    bool blnNoRefresh = false;
    std::optional<double> NudgeMinTwips_;
    std::optional<double> NudgeMaxTwips_;
    // The spacing records: left (or top) edge and z-order of each selected element, 1 to n.
    std::vector<modQSort::SortItem> spacing_;
    std::vector<std::shared_ptr<clsPushButton>> buttons_;
    std::shared_ptr<clsPushButtonText> pbutNudgeSize_;
};

// Hosts the align panel in the tool window's "Align" slot.
void RegisterAlignPanel();

}  // namespace tools
