/*
 * Runs the utilities' main window, from which each tool is opened and the program is ended. A
 * click asks LoadTool for the window by name; the loader in that name's seat makes it, some
 * handlers then fill in the main database's path and albums, and CommonpbuClick shows the tool in
 * the bar's place. Loaders must be installed in their seats before a click, or the user is told
 * that the tool is not available. Closing the bar asks for confirmation, then releases the main
 * database and shuts the program down.
 */
#include "src/utilities/frmButtonBar.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <map>

#include "platform/ui/MessageService.h"
#include "platform/ui/ProcessEnd.h"
#include "src/core/Traced.h"
#include "src/utilities/UtilDatabases.h"
#include "src/utilities/UtilToolForm.h"
#include "src/utilities/frmExplain.h"
#include "src/utilities/modTYUtilities.h"
#include "src/utilities/modTYUtilitiesLists.h"
#include "src/utilities/modTYUtilitiesShell.h"

using namespace modTYUtilities;

namespace {

const QString kTitle = QStringLiteral("TYUtilities");

// The parent owns the button, and the handlers and tests can find it by its object name.
QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                        int height, const char* tip = nullptr) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width), TwipsToPixelsY(height));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    font.setBold(true);
    b->setFont(font);
    b->setAutoDefault(false);
    if (tip) b->setToolTip(QString::fromLatin1(tip));
    return b;
}

void HideExplain() {
    // The explanation window exists only once it has been loaded.
    if (frmExplain* w = Explain()) w->hide();
}

}  // namespace

namespace {

// Stands in a seat that has no real loader yet; its null result is what makes LoadTool show its
// message.
class NoToolWindow final : public frmButtonBar::ToolWindowLoader {
public:
    QWidget* LoadToolWindow() override { return nullptr; }
};

// The map is made at its first use, so a loader can be installed before any bar exists. A std::map
// never moves its entries, so a seat reference stays good while others are added.
std::map<QString, core::Seat<frmButtonBar::ToolWindowLoader>>& ToolWindowSeats() {
    static std::map<QString, core::Seat<frmButtonBar::ToolWindowLoader>> seats;
    return seats;
}

}  // namespace

core::Seat<frmButtonBar::ToolWindowLoader>& frmButtonBar::ToolWindowSeat(const QString& windowName) {
    static NoToolWindow none;
    // try_emplace adds a seat only where the name has none, so asking again gives the same seat
    // with whatever loader was installed in it. An unknown name gets a seat too, not an error.
    return ToolWindowSeats().try_emplace(windowName, none).first->second;
}

void frmButtonBar::ClearToolWindows() {
    // The entries stay in the map, so references to the seats remain valid.
    for (auto& [name, seat] : ToolWindowSeats()) seat.Install(nullptr);
}

frmButtonBar::frmButtonBar()
    : QWidget(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmButtonBar"));
    setWindowTitle(QStringLiteral("Tessaly Utilities"));
    // A twip is 1/1440 inch: at 96 dots per inch, 5955 by 2415 twips come to 397 by 161 pixels.
    setFixedSize(TwipsToPixelsX(5955), TwipsToPixelsY(2415));
    pbuExplain =
        MakeButton(this, "pbuExplain", "Explain", 120, 120, 1395, 360, "Explain what this program does");
    pbuSettings = MakeButton(this, "pbuSettings", "Settings", 2760, 240, 1095, 375);
    pbuExit = MakeButton(this, "pbuExit", "Exit", 5040, 120, 855, 375, "Exit this program");
    cmdPictureLocations = MakeButton(this, "cmdPictureLocations", "Picture Locations", 120, 780, 2235, 375);
    pbuDiagnostics = MakeButton(this, "pbuDiagnostics", "Diagnostics", 2460, 780, 1695, 375);
    pbuTools = MakeButton(this, "pbuTools", "Copy Pages", 4260, 780, 1635, 375);
    pbuImportExport = MakeButton(this, "pbuImportExport", "Copy Albums", 120, 1260, 1575, 375);
    cmdUnDeleteAlbums = MakeButton(this, "cmdUnDeleteAlbums", "UnDelete Albums", 1800, 1260, 2355, 375);
    pbuRepairs = MakeButton(this, "pbuRepairs", "Delete Pages", 4260, 1260, 1635, 375);
    cmdIn = MakeButton(this, "cmdIn", "Read from CD", 120, 1980, 2175, 375);
    cmdCD = MakeButton(this, "cmdCD", "Create CD Bundle", 3660, 1980, 2235, 375);
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    // The frame is 3 pixels high and starts one pixel early, which centres the line on its
    // position. It is wider than the window, so it runs on to the right edge, where it is cut off.
    Line1->setGeometry(TwipsToPixelsX(120), TwipsToPixelsY(1800) - 1, TwipsToPixelsX(6000), 3);

    connect(pbuExplain, &QPushButton::clicked, this, [this] { pbuExplain_Click(); });
    connect(pbuExit, &QPushButton::clicked, this, [this] { pbuExit_Click(); });
    connect(pbuSettings, &QPushButton::clicked, this, [this] { pbuSettings_Click(); });
    connect(cmdPictureLocations, &QPushButton::clicked, this, [this] { cmdPictureLocations_Click(); });
    connect(pbuDiagnostics, &QPushButton::clicked, this, [this] { pbuDiagnostics_Click(); });
    connect(pbuTools, &QPushButton::clicked, this, [this] { pbuTools_Click(); });
    connect(pbuImportExport, &QPushButton::clicked, this, [this] { pbuImportExport_Click(); });
    connect(cmdUnDeleteAlbums, &QPushButton::clicked, this, [this] { cmdUnDeleteAlbums_Click(); });
    connect(pbuRepairs, &QPushButton::clicked, this, [this] { pbuRepairs_Click(); });
    connect(cmdIn, &QPushButton::clicked, this, [this] { cmdIn_Click(); });
    connect(cmdCD, &QPushButton::clicked, this, [this] { cmdCD_Click(); });
}

// The buttons listed here work on the main database and are usable only when it is open. The
// others, Copy Albums and UnDelete Albums among them, stay enabled without it. The state is read
// once per call, so a database opened later needs another load.
void frmButtonBar::Form_Load() {
    Traced(QStringLiteral("frmButtonBar.Form_Load"), [&] {
        UtilToolForm::TakeIcon(*this);
        const bool open = DBIsOpen(UtilDatabases::MainDatabase());
        for (QPushButton* b : {pbuRepairs, pbuSettings, pbuTools, cmdPictureLocations, cmdCD, cmdIn})
            b->setEnabled(open);
    });
}

// Gives null after telling the user when no window could be made; callers must then leave the bar
// as it is. A window made by NewToolWindow has already run its Form_Load here, so what a click
// handler fills in afterwards is not overwritten by the load.
QWidget* frmButtonBar::LoadTool(const QString& windowName, const QString& caption) {
    QWidget* tool = ToolWindowSeat(windowName)->LoadToolWindow();
    if (!tool)
        ui::MsgBox(
            QStringLiteral("The ") + caption + QStringLiteral(" tool is not available in this version."),
            ui::vbOKOnly, kTitle);
    return tool;
}

void frmButtonBar::CommonpbuClick(QWidget& tool) {
    Traced(QStringLiteral("frmButtonBar.CommonpbuClick"), [&] {
        HideExplain();
        tool.move(pos());
        // The tool is shown before the bar hides, so the program is not left without a window in
        // between.
        tool.show();
        hide();
    });
}

void frmButtonBar::cmdCD_Click() {
    Traced(QStringLiteral("frmButtonBar.cmdCD_Click"), [&] {
        HideExplain();
        QWidget* tool = LoadTool(QStringLiteral("frmCD"), QStringLiteral("Create CD Bundle"));
        if (!tool) return;
        DatabaseRef& main = UtilDatabases::MainDatabase();
        // The fields are found by object name, and one that the window lacks is skipped. Without
        // an open main database the tool still opens, with these fields as its own load left them.
        if (DBIsOpen(main)) {
            if (auto* t = tool->findChild<QLineEdit*>(QStringLiteral("txtSourceMDB")))
                t->setText(MainDBPath());
            if (auto* c = tool->findChild<QComboBox*>(QStringLiteral("cboSourceAlbum")))
                LoadCboBoxWithAlbums(*main, *c, GetLastAlbumID(*main));
        }
        CommonpbuClick(*tool);
    });
}

void frmButtonBar::cmdIn_Click() {
    Traced(QStringLiteral("frmButtonBar.cmdIn_Click"), [&] {
        HideExplain();
        QWidget* tool = LoadTool(QStringLiteral("frmCDIn"), QStringLiteral("Read from CD"));
        if (!tool) return;
        if (DBIsOpen(UtilDatabases::MainDatabase()))
            if (auto* t = tool->findChild<QLineEdit*>(QStringLiteral("txtDestinationMDB")))
                t->setText(MainDBPath());
        CommonpbuClick(*tool);
    });
}

void frmButtonBar::cmdUnDeleteAlbums_Click() {
    Traced(QStringLiteral("frmButtonBar.cmdUnDeleteAlbums_Click"), [&] {
        HideExplain();
        QWidget* tool = LoadTool(QStringLiteral("frmUnAlbums"), QStringLiteral("UnDelete Albums"));
        if (!tool) return;
        DatabaseRef& main = UtilDatabases::MainDatabase();
        // This button stays enabled without a main database, so the check decides whether there
        // are albums to list.
        if (DBIsOpen(main)) {
            if (auto* t = tool->findChild<QLineEdit*>(QStringLiteral("txtSourceMDB")))
                t->setText(MainDBPath());
            if (auto* l = tool->findChild<QListWidget*>(QStringLiteral("lstAlbums")))
                LoadListBoxWithAlbums(*main, *l, true);
        }
        CommonpbuClick(*tool);
    });
}

void frmButtonBar::pbuImportExport_Click() {
    Traced(QStringLiteral("frmButtonBar.pbuImportExport_Click"), [&] {
        HideExplain();
        if (QWidget* tool = LoadTool(QStringLiteral("frmImportExport"), QStringLiteral("Copy Albums")))
            CommonpbuClick(*tool);
    });
}

// This handler and the four after it leave hiding the explanation window to CommonpbuClick, so it
// stays up when the tool cannot be loaded.
void frmButtonBar::cmdPictureLocations_Click() {
    if (QWidget* tool = LoadTool(QStringLiteral("frmPictureLocations"), QStringLiteral("Picture Locations")))
        CommonpbuClick(*tool);
}
void frmButtonBar::pbuDiagnostics_Click() {
    if (QWidget* tool = LoadTool(QStringLiteral("frmDiagnostics"), QStringLiteral("Diagnostics")))
        CommonpbuClick(*tool);
}
void frmButtonBar::pbuRepairs_Click() {
    if (QWidget* tool = LoadTool(QStringLiteral("frmRepairs"), QStringLiteral("Delete Pages")))
        CommonpbuClick(*tool);
}
void frmButtonBar::pbuSettings_Click() {
    if (QWidget* tool = LoadTool(QStringLiteral("frmSettings"), QStringLiteral("Settings")))
        CommonpbuClick(*tool);
}
void frmButtonBar::pbuTools_Click() {
    if (QWidget* tool = LoadTool(QStringLiteral("frmTools"), QStringLiteral("Copy Pages")))
        CommonpbuClick(*tool);
}

void frmButtonBar::pbuExplain_Click() { LoadExplain().ExplainUtilities(*this); }

// Closing goes through closeEvent, so the button and the window's close box ask the same question.
void frmButtonBar::pbuExit_Click() { close(); }

// False means the user chose Cancel and the bar must stay open. Once the shutdown has started, a
// further close event passes at once, without a second question.
bool frmButtonBar::Form_Unload() {
    if (ShutDownStarted()) return true;
    try {
        const int answer =
            ui::MsgBox(QStringLiteral("Confirm Exit by pressing OK.") + QStringLiteral("\r\n\r\n") +
                           QStringLiteral("You must Exit this program before you run the Ravar Ovido."),
                       ui::vbOKCancel, kTitle);
        if (answer == ui::vbCancel) return false;
        DatabaseRef& main = UtilDatabases::MainDatabase();
        if (DBIsOpen(main)) {
            // The table cursors stand on the main database: end them before it goes.
            CloseTableCursors();
            // This empties the program-wide pointer itself, not a copy, so DBIsOpen is false for
            // it from here on. The file closes when the last other holder lets go.
            main.reset();
        }
        // The explanation window has no place on screen without the bar, so it goes too.
        UnloadExplain();
    } catch (const ui::ProcessEnded&) {
        // The signal that the process is ending must pass through; the handler below would
        // otherwise take it for an ordinary error.
        throw;
    } catch (...) {
        // An error while closing must not keep the user in the program, so the process ends here.
        ui::EndProcess(0);
    }
    ShutDown();
}

void frmButtonBar::closeEvent(QCloseEvent* event) {
    if (Form_Unload())
        event->accept();
    else
        event->ignore();
}
