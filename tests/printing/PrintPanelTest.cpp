// The printing panel in the loaded tool window, on the real album database and the PDF printer:
// what it shows of the stored options, each option written through from its check box, the
// selection colour, the unit, the main window's size, the placement of both windows, the page
// range rules, printing through its button with cancel in the progress box, the printer settings
// dialog, help and about; and, on a private print system, the printer list and the printer
// choice with its fall-back.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPageSize>
#include <QPrinter>
#include <QThread>

#include "pagerender/PageRenderSupport.h"
#include "platform/typrint/TYPrint.h"
#include "printing/PrintingFixture.h"
#include "printing/PrivateCups.h"
#include "src/controls/ctlPushButton.h"
#include "src/controls/frmAbout.h"
#include "src/controls/frmSmallNumIn.h"
#include "src/mainwin/MainWindowHooks.h"
#include "src/printer/Printer.h"
#include "src/printing/ctlPrintTool.h"
#include "src/printing/modPrinting.h"
#include "src/settings/tblUniqueInfo.h"
#include "support/DocumentStandIns.h"
#include "support/FindControl.h"
#include "support/ToolsNeeded.h"
#include "tools/ToolsFixture.h"

using testsupport::Control;

namespace {

using printing::ctlPrintTool;

const QString kPdf = QString::fromLatin1(typrint::PdfPrinterName);

using printtest::PdfsIn;

QStringList JobTitles(const QStringList& files) {
    QStringList titles;
    for (const QString& pdf : files) {
        QString title;
        EXPECT_EQ(pagerender::PdfPageCount(pdf, &title), 1) << pdf.toStdString();
        titles << title;
    }
    return titles;
}

class PrintPanelTest : public ToolWindowTest {
protected:
    std::unique_ptr<printtest::PrivateCups> cups;

    // The print system's queues the test wants before the panel lists the printers.
    virtual QStringList Queues() const { return {}; }

    void SetUp() override {
        const QStringList queues = Queues();
        if (!queues.isEmpty()) {
            TY_NEEDS_TOOLS(QStringLiteral("cupsd"), QStringLiteral("lpadmin"), QStringLiteral("lpstat"));
            cups = std::make_unique<printtest::PrivateCups>();
            if (!cups->Running()) {
                testsupport::CannotRun("no private print system: " + cups->Problem().toStdString(), __FILE__,
                                       __LINE__);
                return;
            }
            for (const QString& name : queues) ASSERT_TRUE(cups->AddPdfQueue(name)) << name.toStdString();
        }
        printing::InstallPrintingPanel();
        ToolWindowTest::SetUp();
        if (HasFatalFailure()) return;
        controls::RegisterProgressWindow();
        modPrinting::ResetPrinting();
        modPrinting::InstallPrintingHooks();
        Settings::UniqueInfo->LetPrinterName(kPdf);
        modPrinting::InitPrinter();
        modPrinting::SelectUsablePrinter();
        Printer::NewImageSizer().SetImageDimensions();
        // The panel as the start-up builds it: after the printer choice.
        Reload();
        Key(Qt::Key_F8);
        main.calls.clear();
    }

    void TearDown() override {
        tools::PanelFactorySeat(tools::ttPrinting).Install(nullptr);
        tools::WindowPlacerSeat().Install(nullptr);
        mainwin::PrintingToolSeat().Install(nullptr);
        Printer::ToolWindowSeat().Install(nullptr);
        ToolWindowTest::TearDown();
        modPrinting::ResetPrinting();
        cups.reset();
        QDir folder(ui::ProgramFolder());
        for (const QString& name : folder.entryList({QStringLiteral("TYP_*.dat")}, QDir::AllEntries)) {
            QDir(folder.filePath(name)).removeRecursively();
            QFile::remove(folder.filePath(name));
        }
    }

    // Loads the tool window again, so that the panel is built from the settings as they are now.
    void Reload() {
        tools::UnloadToolWindow();
        tools::LoadToolWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Tools()));
        Key(Qt::Key_F8);
    }

    static ctlPrintTool* Panel() { return printing::PrintingPanel(); }

    // The line of the PDF printer's folder tells where the files go, within the line's width: the
    // whole folder where it fits, else its start and its end around an ellipsis; the tooltip holds
    // it whole. Whether a folder fits depends on the machine (TMPDIR may be long).
    static void ExpectTheLineShows(const QLabel& line, const QString& folder) {
        const QString prompt = QStringLiteral("PDF files are saved in ");
        const QString text = line.text();
        ASSERT_TRUE(text.startsWith(prompt)) << text.toStdString();
        EXPECT_LE(line.fontMetrics().horizontalAdvance(text), line.width()) << text.toStdString();
        EXPECT_EQ(line.toolTip(), folder.toHtmlEscaped());
        const QString shown = text.mid(prompt.size());
        const qsizetype cut = shown.indexOf(QChar(0x2026));
        if (line.fontMetrics().horizontalAdvance(prompt + folder) <= line.width()) {
            EXPECT_EQ(shown, folder);
            return;
        }
        ASSERT_GT(cut, 0) << "a folder too long for the line is not shortened: " << text.toStdString();
        EXPECT_TRUE(folder.startsWith(shown.left(cut))) << text.toStdString();
        EXPECT_TRUE(folder.endsWith(shown.mid(cut + 1))) << text.toStdString();
        EXPECT_LT(cut + 1, shown.size()) << "the folder's end is not shown: " << text.toStdString();
    }

    QString Range() const { return Panel()->FromPageText() + QLatin1Char('-') + Panel()->ToPageText(); }

    // The settings row as stored.
    static int32_t StoredLong(int32_t (*get)(bool&)) {
        tblUniqueInfo::tblUniqueInfoGoToID(1);
        bool isNull = false;
        return get(isNull);
    }

    // Answers the number dialog by typing the text (cancelled when null).
    std::function<void(QDialog&)> Answer(const char* typed) {
        return [typed](QDialog& w) {
            if (!typed) {
                DialogTest::Key(w, Qt::Key_Escape);
                return;
            }
            // The box holds the page shown: the user clears it first.
            DialogTest::Key(w, Qt::Key_End);
            for (int i = 0; i < 4; ++i) DialogTest::Key(w, Qt::Key_Backspace);
            Type(w, QLatin1String(typed));
            DialogTest::Key(w, Qt::Key_Return);
        };
    }

    // Chooses the list entry by typing its first letter on the list, as a user does (the test's
    // printers' names begin with different letters).
    void ChoosePrinter(const QString& name) {
        QComboBox* list = &Control<QComboBox>(Panel(), "ddnPrinters");
        ASSERT_GE(list->findText(name), 0) << name.toStdString();
        list->setFocus();
        QTest::keyClick(Window(), name.at(0).toLatin1());
    }

    // The notices of files the PDF printer saved, among the messages shown.
    QStringList PdfNotices() const {
        QStringList notices;
        for (const auto& m : messages.Shown())
            if (m.Text.contains(QStringLiteral(" saved as "))) notices << m.Text;
        return notices;
    }

    QStringList Listed() const {
        QStringList names;
        for (int i = 0; i < Control<QComboBox>(Panel(), "ddnPrinters").count(); ++i)
            names << Control<QComboBox>(Panel(), "ddnPrinters").itemText(i);
        return names;
    }
};

TEST_F(PrintPanelTest, IsBuiltInThePrintingSlotWithTheStoredOptionsAndWritesNothingWhileBuilding) {
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(Panel()->isVisible());
    EXPECT_EQ(Tools()->CurrentTab(), QStringLiteral("Printing"));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblFromPagePrompt").text(), QStringLiteral("Print from page"));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblFromPagePrompt").pos(), QPoint(20, 81));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").geometry().topLeft(), QPoint(75, 120));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").width(), 251);
    EXPECT_EQ(Control<QCheckBox>(Panel(), "chkSaveSettings").geometry(), QRect(104, 440, 13, 13));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblSaveSettingsPrompt").pos(), QPoint(120, 439));
    EXPECT_EQ(Control<QLabel>(Panel(), "lblAboutText").text(), QStringLiteral("About"));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").toolTip(),
              QStringLiteral("Choose the printer to use"));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").currentText(), kPdf);
    EXPECT_EQ(Range(), QStringLiteral("1-1"));

    // Unusual stored values: the animated indicator on (colour button off, swatch in the stored
    // colour), a unit that is neither inches nor centimetres, the big window, every box flipped.
    clsUniqueInfo& info = *Settings::UniqueInfo;
    info.LetSelectAnim(true);
    info.LetSelectRed(10);
    info.LetSelectGreen(20);
    info.LetSelectBlue(30);
    info.LetUnitID(7);
    info.LetWindowBig(true);
    const bool flipped = !info.ShowNames();
    info.LetShowNames(flipped);
    info.LetBlueLine(!info.BlueLine());
    info.LetSavePrnSettings(!info.SavePrnSettings());
    const bool blueLine = info.BlueLine(), save = info.SavePrnSettings();
    main.calls.clear();
    Reload();
    EXPECT_TRUE(Control<QCheckBox>(Panel(), "chkAnimated").isChecked());
    EXPECT_FALSE(Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").Enabled());
    EXPECT_TRUE(Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").SwatchVisible());
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").SwatchColor(),
              int32_t(gdi::RGB(10, 20, 30)));
    EXPECT_TRUE(Panel()->CmPressed());
    EXPECT_FALSE(Panel()->InchesPressed());
    EXPECT_TRUE(Panel()->BigPressed());
    EXPECT_FALSE(Panel()->SmallPressed());
    EXPECT_EQ(Control<QCheckBox>(Panel(), "chkShowNames").isChecked(), flipped);
    EXPECT_EQ(Control<QCheckBox>(Panel(), "chkBlueLine").isChecked(), blueLine);
    EXPECT_EQ(Control<QCheckBox>(Panel(), "chkSaveSettings").isChecked(), save);
    // Writing the boxes acted on nothing: no repaint, no restore, the odd unit still stored.
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(StoredLong(tblUniqueInfo::tblUniqueInfoGetUnitID), 7);
    EXPECT_FALSE(controls::ProgressWindow().isVisible());
}

TEST_F(PrintPanelTest, EachOptionBoxWritesItsSettingThroughAndActsAtOnceWhereItShows) {
    struct Row {
        const char* name;
        const char* box;  // the check box, by name
        const bool& (clsUniqueInfo::*setting)() const;
        std::vector<QString> calls;  // on the main window, each time the box is clicked
    };
    const Row rows[] = {
        {"animated", "chkAnimated", &clsUniqueInfo::SelectAnim, {"SetSelectOption"}},
        {"names", "chkShowNames", &clsUniqueInfo::ShowNames, {}},
        {"blue line", "chkBlueLine", &clsUniqueInfo::BlueLine, {"RenderPage"}},
        {"confirm move", "chkConfirmMove", &clsUniqueInfo::ConfirmElMove, {}},
        {"confirm delete", "chkConfirmDelete", &clsUniqueInfo::ConfMultiDel, {}},
        {"auto tab", "chkAutoSwitch", &clsUniqueInfo::AutoTab, {}},
        {"virtual print", "chkVirtualPrint", &clsUniqueInfo::VirtualPrintRender, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (int turn = 0; turn < 2; ++turn) {
            const bool before = (*Settings::UniqueInfo.*row.setting)();
            main.calls.clear();
            QCheckBox& box = Control<QCheckBox>(Panel(), row.box);
            ClickOn(&box);
            EXPECT_EQ(box.isChecked(), !before);
            EXPECT_EQ((*Settings::UniqueInfo.*row.setting)(), !before);
            EXPECT_EQ(main.calls, row.calls);
        }
    }
    // The stored row follows: a fresh settings object reads what the boxes show.
    clsUniqueInfo stored;
    stored.Load(1);
    EXPECT_EQ(stored.VirtualPrintRender(), Control<QCheckBox>(Panel(), "chkVirtualPrint").isChecked());
    EXPECT_EQ(stored.ConfMultiDel(), Control<QCheckBox>(Panel(), "chkConfirmDelete").isChecked());

    // The animated indicator switches the colour button off and on.
    ClickOn(&Control<QCheckBox>(Panel(), "chkAnimated"));
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").Enabled(),
              !Settings::UniqueInfo->SelectAnim());
    ClickOn(&Control<QCheckBox>(Panel(), "chkAnimated"));
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").Enabled(),
              !Settings::UniqueInfo->SelectAnim());
}

TEST_F(PrintPanelTest, ForgettingPrinterSettingsRestoresTheDefaultsAtOnceKeepingThemOnlyStores) {
    ASSERT_TRUE(Settings::UniqueInfo->SavePrnSettings());
    // Landscape A5 set through the library: the restore brings the printer's own paper back.
    typrint::ReadiedPrinter()->setPageSize(QPageSize(QPageSize::A5));
    main.currentOrdinal = 2;
    ClickOn(&Control<QCheckBox>(Panel(), "chkSaveSettings"));
    EXPECT_FALSE(Settings::UniqueInfo->SavePrnSettings());
    EXPECT_EQ(main.calls, (std::vector<QString>{"CalcSizesFromPrinter", "SetPagePlus 2"}));
    EXPECT_EQ(controls::ProgressWindow().GetMessage(), QStringLiteral("Restoring Default Printer Settings."));
    EXPECT_NE(typrint::ReadiedPrinter()->pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());

    main.calls.clear();
    ClickOn(&Control<QCheckBox>(Panel(), "chkSaveSettings"));
    EXPECT_TRUE(Settings::UniqueInfo->SavePrnSettings());
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(PrintPanelTest, TheSelectionColourIsStoredOnOkAndKeptOnCancel) {
    Settings::UniqueInfo->LetSelectRed(255);
    Settings::UniqueInfo->LetSelectGreen(0);
    Settings::UniqueInfo->LetSelectBlue(0);
    dialogs.QueueColor(std::nullopt);
    ClickOn(&Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor"));
    EXPECT_EQ(Settings::UniqueInfo->SelectRed(), 255);
    EXPECT_TRUE(main.calls.empty());

    dialogs.QueueColor(gdi::RGB(1, 2, 3));
    ClickOn(&Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor"));
    EXPECT_EQ(Settings::UniqueInfo->SelectRed(), 1);
    EXPECT_EQ(Settings::UniqueInfo->SelectGreen(), 2);
    EXPECT_EQ(Settings::UniqueInfo->SelectBlue(), 3);
    EXPECT_EQ(Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").SwatchColor(),
              int32_t(gdi::RGB(1, 2, 3)));
    EXPECT_EQ(main.calls, std::vector<QString>{"SetSelectOption"});
}

TEST_F(PrintPanelTest, TheUnitButtonsStoreTheUnitAndTheSizeLimitsFollow) {
    const double inchMax = Printer::ImageSizer().MaxDimensionTwips();
    const double inchLimit = Printer::ImageSizer().MaxDimensionUnits();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCmClick"));
    EXPECT_TRUE(Panel()->CmPressed());
    EXPECT_FALSE(Panel()->InchesPressed());
    EXPECT_EQ(Settings::UniqueInfo->UnitID(), 2);
    EXPECT_EQ(StoredLong(tblUniqueInfo::tblUniqueInfoGetUnitID), 2);
    EXPECT_EQ(document::CurrentUnit->Name(), QStringLiteral("Centimetres"));
    // The same limits, rounded in the new unit.
    EXPECT_NEAR(Printer::ImageSizer().MaxDimensionTwips(), inchMax, 567);
    EXPECT_NEAR(Printer::ImageSizer().MaxDimensionUnits(), inchLimit * 2.54, 1.0);
    EXPECT_NE(Printer::ImageSizer().MaxDimensionUnits(), inchLimit);

    // The unit already chosen stays; the other one comes back.
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblCmClick"));
    EXPECT_TRUE(Panel()->CmPressed());
    EXPECT_EQ(Settings::UniqueInfo->UnitID(), 2);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblInchesClick"));
    EXPECT_TRUE(Panel()->InchesPressed());
    EXPECT_FALSE(Panel()->CmPressed());
    EXPECT_EQ(Settings::UniqueInfo->UnitID(), 1);
    EXPECT_EQ(document::CurrentUnit->Name(), QStringLiteral("Inches"));
    EXPECT_DOUBLE_EQ(Printer::ImageSizer().MaxDimensionUnits(), inchLimit);
}

// ---- Window size and placement ----

// The main window's stand-in: a top-level window of the main window's size.
struct MainStandIn {
    QWidget window;
    explicit MainStandIn(QSize size) {
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setFixedSize(size);
        window.show();
    }
};

TEST_F(PrintPanelTest, ResetPutsTheToolWindowTopLeftAndTheMainWindowRightAlignedOrAgainstIt) {
    struct Row {
        const char* name;
        QRect workArea;
        QSize mainSize;
        QPoint tools, mainAt;
    };
    const Row rows[] = {
        // A gap between the two: the main window moves left against the tool window.
        {"portrait, gap", {0, 0, 1280, 1000}, {539, 738}, {0, 0}, {400, 0}},
        // Too narrow for both: the main window stays right-aligned and overlaps.
        {"landscape, overlap", {0, 0, 1024, 738}, {903, 738}, {0, 0}, {1024 - 903, 0}},
        // Exactly touching: right-aligned.
        {"touching", {0, 0, 939, 738}, {539, 738}, {0, 0}, {400, 0}},
        // A work area beside a task bar on the left and at the top.
        {"offset work area", {60, 30, 1100, 700}, {624, 522}, {60, 30}, {460, 30}},
        {"offset, overlap", {60, 30, 900, 700}, {624, 522}, {60, 30}, {60 + 900 - 624, 30}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ui::ScreenMetrics m = ui::Screen();
        m.WorkArea = row.workArea;
        ui::SetScreenMetrics(m);
        MainStandIn standIn(row.mainSize);
        main.window = &standIn.window;
        Tools()->move(333, 222);
        ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblResetWinPosClick"));
        EXPECT_EQ(Tools()->pos(), row.tools);
        EXPECT_EQ(standIn.window.pos(), row.mainAt);
        EXPECT_LE(standIn.window.geometry().right(), row.workArea.right());
        // The main window's placement hook is the same placement.
        Tools()->move(1, 1);
        mainwin::Printing().ResetWindowPositions();
        EXPECT_EQ(Tools()->pos(), row.tools);
        EXPECT_EQ(standIn.window.pos(), row.mainAt);
        main.window = nullptr;
    }
}

TEST_F(PrintPanelTest, TheSizeButtonsStoreTheSizeShowThePageAgainAndPlaceBothWindows) {
    MainStandIn standIn({539, 738});
    main.window = &standIn.window;
    main.currentOrdinal = 3;
    Tools()->move(100, 100);
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblBigClick"));
    EXPECT_TRUE(Settings::UniqueInfo->WindowBig());
    EXPECT_TRUE(Panel()->BigPressed());
    EXPECT_FALSE(Panel()->SmallPressed());
    EXPECT_EQ(main.calls, std::vector<QString>{"SetPagePlus 3"});
    EXPECT_EQ(controls::ProgressWindow().GetMessage(),
              QStringLiteral("Changing Picture Window from Small to Big."));
    EXPECT_EQ(Tools()->pos(), QPoint(0, 0));
    EXPECT_TRUE(Tools()->isVisible());
    // The size already in use: its radio button, already pressed, raises no click.
    Tools()->move(100, 100);
    main.calls.clear();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblBigClick"));
    EXPECT_TRUE(Settings::UniqueInfo->WindowBig());
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(Tools()->pos(), QPoint(100, 100));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblSmallClick"));
    EXPECT_FALSE(Settings::UniqueInfo->WindowBig());
    EXPECT_FALSE(Panel()->BigPressed());
    EXPECT_EQ(controls::ProgressWindow().GetMessage(),
              QStringLiteral("Changing Picture Window from Big to Small."));
    main.window = nullptr;
}

// ---- Page range ----

TEST_F(PrintPanelTest, TheStepButtonsKeepTheRangeWithinTheAlbumAndInOrder) {
    ASSERT_EQ(Album().PageCount(), 3);
    struct Step {
        ui::ClickLabel* (*button)();
        const char* range;  // after the click
    };
    auto fromUp = [] { return &Control<ui::ClickLabel>(Panel(), "lblFromPageUpClick"); };
    auto fromDown = [] { return &Control<ui::ClickLabel>(Panel(), "lblFromPageDownClick"); };
    auto toUp = [] { return &Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"); };
    auto toDown = [] { return &Control<ui::ClickLabel>(Panel(), "lblToPageDownClick"); };
    const Step steps[] = {
        {fromUp, "1-1"},                                    // the first page cannot pass the last
        {fromDown, "1-1"},                                  // nor go below 1
        {toDown, "1-1"},                                    // the last page cannot go below the first
        {toUp, "1-2"},     {toUp, "1-3"},   {toUp, "1-3"},  // nor above the page count
        {fromUp, "2-3"},   {fromUp, "3-3"}, {fromUp, "3-3"}, {fromDown, "2-3"}, {toDown, "2-2"},
    };
    for (const Step& s : steps) {
        ClickPainted(s.button());
        EXPECT_EQ(Range(), QLatin1String(s.range));
    }
    // Showing a page sets both ends to it, whatever the range was.
    main.SetPagePlus(3);
    EXPECT_EQ(Range(), QStringLiteral("3-3"));
    main.currentOrdinal = 1;
    mainwin::Printing().CurrentPageOnly();
    EXPECT_EQ(Range(), QStringLiteral("1-1"));
    EXPECT_TRUE(main.calls.size() == 1u);  // the SetPagePlus of the test itself
}

TEST_F(PrintPanelTest, TypedPageNumbersAreClampedByTheSameRules) {
    struct Row {
        const char* start;  // the range before
        bool from;          // typed into the first page (else the last)
        const char* typed;  // null: cancelled
        const char* range;
    };
    const Row rows[] = {
        {"1-3", true, "0", "1-3"},     {"1-2", true, "3", "2-2"},   // above the last: the last
        {"1-1", false, "9", "1-3"},    {"3-3", false, "1", "3-3"},  // below the first: the first
        {"2-3", true, nullptr, "2-3"}, {"2-3", false, "", "2-2"},   // an empty box reads 0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.start) + (r.from ? " from " : " to ") + (r.typed ? r.typed : "cancel"));
        // Set the range: the page shown, then the step buttons.
        const QStringList ends = QString::fromLatin1(r.start).split(QLatin1Char('-'));
        main.currentOrdinal = ends[0].toInt();
        mainwin::Printing().CurrentPageOnly();
        while (Panel()->ToPageText() != ends[1])
            ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"));
        OnEachShowing({Answer(r.typed)});
        ClickPainted(r.from ? &Control<ui::ClickLabel>(Panel(), "lblFromPageClick")
                            : &Control<ui::ClickLabel>(Panel(), "lblToPageClick"));
        EXPECT_EQ(StepsLeft(), 0u);
        EXPECT_EQ(Range(), QLatin1String(r.range));
    }
}

TEST_F(PrintPanelTest, AOnePageAlbumKeepsItsRangeAtOne) {
    while (Album().PageCount() > 1) Album().DeletePageAtOrdinal(Album().PageCount());
    main.currentOrdinal = 1;
    mainwin::Printing().CurrentPageOnly();
    for (ui::ClickLabel* button : {&Control<ui::ClickLabel>(Panel(), "lblFromPageUpClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblFromPageDownClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"),
                                   &Control<ui::ClickLabel>(Panel(), "lblToPageDownClick")}) {
        ClickPainted(button);
        EXPECT_EQ(Range(), QStringLiteral("1-1"));
    }
}

// ---- Printing ----

TEST_F(PrintPanelTest, ThePrintButtonPrintsTheRangeOnceAndComesBack) {
    main.currentOrdinal = 2;
    mainwin::Printing().CurrentPageOnly();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"));
    ASSERT_EQ(Range(), QStringLiteral("2-3"));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblDoItClick"));
    const QString folder = typrint::PdfOutputFolder();
    const QStringList files = PdfsIn(folder);
    // One copy: one job per page, in order.
    EXPECT_EQ(JobTitles(files), (QStringList{QStringLiteral("TYPage 2"), QStringLiteral("TYPage 3")}));
    EXPECT_TRUE(Panel()->DoItEnabled());
    EXPECT_FALSE(controls::ProgressWindow().isVisible());
    EXPECT_FALSE(controls::ProgressWindow().HoldingWindows());
    EXPECT_TRUE(Tools()->isVisible());
    // Once the run has ended, one notice says where the pages went: the last message shown (a
    // picture of the album too small for the printer's resolution is explained while printing).
    ASSERT_EQ(PdfNotices().size(), 1);
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_EQ(messages.Shown().back().Title, QStringLiteral("Tessaly Explanation"));
    EXPECT_EQ(messages.Shown().back().Text,
              QStringLiteral("The 2 pages were saved as PDF files in the folder\r\n'") + folder +
                  QStringLiteral("'\r\n\r\nTYPage 2.pdf\r\nTYPage 3.pdf"));

    // One page printed again: its new file, beside the one of the first run, is the one named.
    messages.Clear();
    mainwin::Printing().CurrentPageOnly();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblDoItClick"));
    EXPECT_EQ(PdfsIn(folder).size(), 3);
    ASSERT_EQ(PdfNotices().size(), 1);
    EXPECT_EQ(messages.Shown().back().Text,
              QStringLiteral("The page was saved as a PDF file in the folder\r\n'") + folder +
                  QStringLiteral("'\r\n\r\nTYPage 2 (2).pdf"));
}

TEST_F(PrintPanelTest, ThePanelShowsWhereThePdfPrinterSavesItsFiles) {
    QLabel* line = &Control<QLabel>(Panel(), "lblPdfFolder");
    ASSERT_EQ(modPrinting::CurrentDeviceName(), kPdf);
    EXPECT_TRUE(line->isVisible());
    ExpectTheLineShows(*line, typrint::PdfOutputFolder());
    // Between the printer choice and the options below it.
    EXPECT_GT(line->y(), Control<ctlPushButton>(Panel(), "cpbuPrinterSettings").geometry().bottom());
    EXPECT_LT(line->geometry().bottom(), Control<ctlPushButtonColor>(Panel(), "cpbucSelectColor").y());

    // A short folder is shown whole.
    const QString before = typrint::PdfOutputFolder();
    typrint::SetPdfOutputFolder(QStringLiteral("/home/ann/Documents"));
    Reload();
    line = &Control<QLabel>(Panel(), "lblPdfFolder");
    EXPECT_EQ(line->text(), QStringLiteral("PDF files are saved in /home/ann/Documents"));
    EXPECT_EQ(line->toolTip(), QStringLiteral("/home/ann/Documents"));

    // A folder too long for the panel keeps its start and its end; the tooltip holds it whole.
    const QString deep =
        before + QStringLiteral("/") + QString(120, QLatin1Char('d')) + QStringLiteral("/end");
    typrint::SetPdfOutputFolder(deep);
    Reload();
    line = &Control<QLabel>(Panel(), "lblPdfFolder");
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("PDF files are saved in /")));
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("/end")));
    EXPECT_TRUE(line->text().contains(QChar(0x2026)));
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->width());
    EXPECT_EQ(line->toolTip(), deep);
    ExpectTheLineShows(*line, deep);
    typrint::SetPdfOutputFolder(before);
}

TEST_F(PrintPanelTest, CancelInTheProgressBoxStopsPrintingAfterThePageBeingPrinted) {
    main.currentOrdinal = 1;
    mainwin::Printing().CurrentPageOnly();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"));
    ASSERT_EQ(Range(), QStringLiteral("1-3"));
    controls::frmProgress& box = controls::ProgressWindow();
    bool pressed = false, buttonOffWhilePrinting = false;
    document::WatchedPrintRun watched([&](const QString& status) {
        modPrinting::SetPrintStatus(status);
        if (!pressed && modPrinting::PageLine() == QStringLiteral("Printing Page 2") &&
            status != QStringLiteral("Rendering page background")) {
            pressed = true;
            buttonOffWhilePrinting = !Panel()->DoItEnabled();
            QTest::mouseClick(box.windowHandle(), Qt::LeftButton, {},
                              Control<ui::ClickLabel>(box, "lblCancelClick").geometry().center());
            // The deferred press is due by the renderer's next look at the messages.
            QThread::msleep(30);
        }
    });
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblDoItClick"));
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(buttonOffWhilePrinting);
    EXPECT_TRUE(controls::OperationCancelled);
    // The PDF printer keeps page 1, whole, and nothing of the page 2 it was drawing.
    EXPECT_EQ(JobTitles(PdfsIn(typrint::PdfOutputFolder())), QStringList{QStringLiteral("TYPage 1")});
    ASSERT_EQ(PdfNotices().size(), 1);
    EXPECT_TRUE(PdfNotices()[0].endsWith(QStringLiteral(
        "TYPage 1.pdf\r\n\r\nPrinting was cancelled at page 2: nothing of pages 2 to 3 was saved.")))
        << PdfNotices()[0].toStdString();
    EXPECT_TRUE(Panel()->DoItEnabled());
    EXPECT_FALSE(box.isVisible());
}

// ---- Printer settings, help and about ----

TEST_F(PrintPanelTest, ACancelledSettingsDialogChangesNothingOkShowsThePageAgain) {
    typrint::ScriptedSetupDialog setup;
    main.currentOrdinal = 1;
    mainwin::Printing().CurrentPageOnly();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"));
    main.calls.clear();
    const double width = Printer::PrinterInfo().PaperWidth(true);
    setup.QueueAnswer(2, [](QPrinter& p) { p.setPageSize(QPageSize(QPageSize::A3)); });
    ClickOn(&Control<ctlPushButton>(Panel(), "cpbuPrinterSettings"));
    EXPECT_EQ(setup.Shown(), 1);
    EXPECT_TRUE(main.calls.empty());
    EXPECT_EQ(Range(), QStringLiteral("1-2"));
    EXPECT_DOUBLE_EQ(Printer::PrinterInfo().PaperWidth(true), width);

    main.currentOrdinal = 2;
    setup.QueueAnswer(1, [](QPrinter& p) { p.setPageSize(QPageSize(QPageSize::A3)); });
    ClickOn(&Control<ctlPushButton>(Panel(), "cpbuPrinterSettings"));
    EXPECT_EQ(main.calls, (std::vector<QString>{"CalcSizesFromPrinter", "SetPagePlus 2"}));
    EXPECT_GT(Printer::PrinterInfo().PaperWidth(true), width);
    // The settings file of the printer keeps the choice for the next readying.
    ASSERT_TRUE(Settings::UniqueInfo->SavePrnSettings());
    const QString file =
        ui::ProgramFolder() + QLatin1Char('/') + Printer::TYPrinter().MakeDevModeFileName(kPdf);
    EXPECT_TRUE(QFile::exists(file));
    modPrinting::SelectUsablePrinter();
    EXPECT_GT(Printer::PrinterInfo().PaperWidth(true), width);
    // Restoring the defaults brings the printer's own paper back.
    main.calls.clear();
    ClickOn(&Control<ctlPushButton>(Panel(), "cpbuRestoreSettings"));
    EXPECT_DOUBLE_EQ(Printer::PrinterInfo().PaperWidth(true), width);
    EXPECT_EQ(main.calls, (std::vector<QString>{"CalcSizesFromPrinter", "SetPagePlus 2"}));
}

TEST_F(PrintPanelTest, HelpHotKeysAndAbout) {
    // The hot-key list is a topic of the help file.
    {
        QFile contents(ui::HelpContentsPage());
        ASSERT_TRUE(contents.open(QIODevice::WriteOnly));
        contents.write("<p>contents</p>");
        QFile map(ui::HelpFile());
        ASSERT_TRUE(map.open(QIODevice::Append));
        map.write("703\thotkeys.html\n");
        QFile page(ui::HelpFolder() + QStringLiteral("/hotkeys.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<p>keys</p>");
    }
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblHotKeysClick"));
    ASSERT_EQ(help.Pages().size(), 1u);
    EXPECT_EQ(help.Pages()[0], ui::HelpFolder() + QStringLiteral("/hotkeys.html"));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblHelpClick"));
    ASSERT_EQ(help.Pages().size(), 2u);
    EXPECT_EQ(help.Pages()[1], ui::HelpContentsPage());
    EXPECT_TRUE(messages.Shown().empty());

    // Without the help file each button says so and shows nothing.
    QFile::remove(ui::HelpFile());
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblHotKeysClick"));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblHelpClick"));
    EXPECT_EQ(help.Pages().size(), 2u);
    ASSERT_EQ(messages.Shown().size(), 2u);
    for (const auto& m : messages.Shown()) {
        EXPECT_EQ(m.Title, QStringLiteral("Tessaly Explanation"));
        EXPECT_EQ(m.Text, QStringLiteral("Help File '") + ui::HelpFile() + QStringLiteral("' not found."));
    }

    // About opens the about box modally; its OK closes it.
    bool shown = false;
    OnEachShowing({[&](QDialog& w) {
        shown = true;
        Click(w, &Control<ui::ClickLabel>(w, "lblOKClick"));
    }});
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblAboutClick"));
    EXPECT_TRUE(shown);
}

// ---- On a private print system ----

class PrinterChoiceTest : public PrintPanelTest {
protected:
    QStringList Queues() const override {
        return {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")};
    }
    // A folder where the printer's settings file belongs: the printer can never be readied.
    static void MakeUnreadyable(const QString& deviceName) {
        const QString path =
            ui::ProgramFolder() + QLatin1Char('/') + Printer::TYPrinter().MakeDevModeFileName(deviceName);
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/x")));
    }
};

TEST_F(PrinterChoiceTest, TheListShowsTheQueuesAndThePdfPrinterAndChoosingOneReadiesIt) {
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                     QStringLiteral("Charlie"), kPdf}));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").currentText(), kPdf);
    main.currentOrdinal = 2;
    ChoosePrinter(QStringLiteral("Bravo"));
    EXPECT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Bravo"));
    EXPECT_EQ(Printer::TYPrinter().DeviceName(), QStringLiteral("Bravo"));
    EXPECT_EQ(Settings::UniqueInfo->PrinterName(), QStringLiteral("Bravo"));
    EXPECT_EQ(main.calls, (std::vector<QString>{"CalcSizesFromPrinter", "SetPagePlus 2"}));
    // A fresh settings object reads the choice from the stored row.
    clsUniqueInfo stored;
    stored.Load(1);
    EXPECT_EQ(stored.PrinterName(), QStringLiteral("Bravo"));

    // The printer in use chosen again (refilled by code): nothing is readied or refreshed.
    main.calls.clear();
    clsTYPrinter* before = Printer::TYPrinterObject();
    Control<QComboBox>(Panel(), "ddnPrinters").setCurrentIndex(1);
    EXPECT_EQ(Printer::TYPrinterObject(), before);
    EXPECT_TRUE(main.calls.empty());
}

TEST_F(PrinterChoiceTest, TheLineOfThePdfFolderShowsOnlyWhileThePdfPrinterIsChosen) {
    ASSERT_EQ(modPrinting::CurrentDeviceName(), kPdf);
    EXPECT_TRUE(Control<QLabel>(Panel(), "lblPdfFolder").isVisible());
    ChoosePrinter(QStringLiteral("Bravo"));
    ASSERT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Bravo"));
    EXPECT_FALSE(Control<QLabel>(Panel(), "lblPdfFolder").isVisible());
    QTest::qWait(QApplication::keyboardInputInterval() + 100);  // a new search, not "BP"
    ChoosePrinter(kPdf);
    ASSERT_EQ(modPrinting::CurrentDeviceName(), kPdf);
    EXPECT_TRUE(Control<QLabel>(Panel(), "lblPdfFolder").isVisible());
    ExpectTheLineShows(Control<QLabel>(Panel(), "lblPdfFolder"), typrint::PdfOutputFolder());
    // A start-up on a queue builds the panel without the line.
    Settings::UniqueInfo->LetPrinterName(QStringLiteral("Charlie"));
    modPrinting::ResetPrinting();
    modPrinting::InitPrinter();
    modPrinting::SelectUsablePrinter();
    Reload();
    ASSERT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").currentText(), QStringLiteral("Charlie"));
    EXPECT_FALSE(Control<QLabel>(Panel(), "lblPdfFolder").isVisible());
}

TEST_F(PrinterChoiceTest, APrinterThatCannotBeReadiedFallsBackAndTheListShowsThePrinterInUse) {
    MakeUnreadyable(QStringLiteral("Charlie"));
    ChoosePrinter(QStringLiteral("Charlie"));
    // Charlie failed and was marked; the first printer not marked, Alpha, is in use.
    EXPECT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Alpha"));
    EXPECT_EQ(Settings::UniqueInfo->PrinterName(), QStringLiteral("Alpha"));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(modPrinting::PrinterList()[2].Status, modPrinting::PrinterFailed);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(main.calls, (std::vector<QString>{"CalcSizesFromPrinter", "SetPagePlus 1"}));
}

TEST_F(PrinterChoiceTest, AQueueRemovedWhileTheProgramRunsIsMarkedAndSkipped) {
    ASSERT_TRUE(cups->RemoveQueue(QStringLiteral("Bravo")));
    // The list still shows it; choosing it fails, and the selection goes on without ending.
    ChoosePrinter(QStringLiteral("Bravo"));
    EXPECT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Alpha"));
    EXPECT_EQ(modPrinting::PrinterList()[1].Status, modPrinting::PrinterFailed);
    EXPECT_EQ(Listed(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Charlie"), kPdf}));
    EXPECT_EQ(Control<QComboBox>(Panel(), "ddnPrinters").currentText(), QStringLiteral("Alpha"));
    EXPECT_EQ(Settings::UniqueInfo->PrinterName(), QStringLiteral("Alpha"));
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(PrinterChoiceTest, PrintingThroughTheQueueFromThePanel) {
    ChoosePrinter(QStringLiteral("Alpha"));
    main.currentOrdinal = 2;
    mainwin::Printing().CurrentPageOnly();
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblToPageUpClick"));
    // (A picture of the album too small for the queue's resolution is explained, not a failure.)
    const auto warnings = [this] {
        int n = 0;
        for (const auto& m : messages.Shown()) n += m.Title == QStringLiteral("Tessaly Warning");
        return n;
    };
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblDoItClick"));
    ASSERT_TRUE(cups->WaitUntilIdle());
    EXPECT_EQ(cups->CompletedJobs().size(), 2);
    EXPECT_EQ(JobTitles(cups->OutputFiles()),
              (QStringList{QStringLiteral("TYPage 2"), QStringLiteral("TYPage 3")}));
    EXPECT_EQ(warnings(), 0);
    // A queue's pages go to paper: no notice of PDF files.
    for (const auto& m : messages.Shown())
        EXPECT_FALSE(m.Text.contains(QStringLiteral("PDF"))) << m.Text.toStdString();

    // A queue that refuses jobs: one warning, reported as a failure.
    ASSERT_TRUE(cups->RejectJobs(QStringLiteral("Alpha")));
    ClickPainted(&Control<ui::ClickLabel>(Panel(), "lblDoItClick"));
    EXPECT_EQ(warnings(), 1);
    EXPECT_TRUE(controls::OperationCancelled);
    EXPECT_TRUE(Panel()->DoItEnabled());
}

}  // namespace
