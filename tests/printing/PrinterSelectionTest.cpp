// Choosing the current printer at start-up and readying it with fall-back, on a private print
// system with three queues (Alpha, Bravo, Charlie) beside the PDF printer.

#include <QDir>
#include <optional>

#include "printing/PrintingFixture.h"

namespace {

const QString Pdf = QString::fromLatin1(typrint::PdfPrinterName);

class PrinterSelectionTest : public PrintingTest {
protected:
    void SetUp() override {
        PrintingTest::SetUp();
        StartCups({QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")});
    }

    QStringList Names() {
        QStringList names;
        for (const auto& p : modPrinting::InstalledPrinters()) names << p.DeviceName;
        return names;
    }
    std::vector<int32_t> Statuses() {
        std::vector<int32_t> s;
        for (const auto& e : modPrinting::PrinterList()) s.push_back(e.Status);
        return s;
    }
    void StartWith(const QString& stored) {
        Settings::UniqueInfo->LetPrinterName(stored);
        modPrinting::InitPrinter();
    }
    // With "Bravo" chosen, no printer can be readied any more; the selection then ends the program:
    // the status it ends with (none where it went on).
    std::optional<int> SelectionWhenNoPrinterCanBeReadied() {
        StartWith(QStringLiteral("Bravo"));
        for (const QString& name :
             {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie"), Pdf})
            MakeUnreadyable(name);
        std::optional<int> code;
        try {
            modPrinting::SelectUsablePrinter();
        } catch (const ui::ProcessEnded& e) {
            code = e.ExitCode;
        }
        return code;
    }
};

TEST_F(PrinterSelectionTest, TheQueuesAndThePdfPrinterAreListedInTheSystemsOrder) {
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                                    QStringLiteral("Charlie"), Pdf}));
    StartWith(QStringLiteral("Bravo"));
    EXPECT_EQ(modPrinting::PrinterCount(), 4);
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{1, 1, 1, 1}));
    // The driver of a queue is its make and model.
    EXPECT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Bravo"));
    EXPECT_FALSE(modPrinting::CurrentDriverName().isEmpty());
}

TEST_F(PrinterSelectionTest, TheStoredNameChoosesElseTheSystemsDefault) {
    ASSERT_TRUE(cups->SetDefault(QStringLiteral("Charlie")));
    struct Row {
        const char* stored;
        const char* current;
    };
    const Row rows[] = {
        {"Bravo", "Bravo"},                // the stored printer wins
        {"Unknown", "Charlie"},            // a new settings row: the system's default
        {"bravo", "Charlie"},              // names compare exactly
        {"Print to PDF", "Print to PDF"},  // the PDF printer is a printer like the others
    };
    for (const Row& row : rows) {
        modPrinting::ResetPrinting();
        StartWith(QString::fromLatin1(row.stored));
        EXPECT_EQ(modPrinting::CurrentDeviceName(), QString::fromLatin1(row.current)) << row.stored;
        EXPECT_EQ(Settings::UniqueInfo->PrinterName(), QString::fromLatin1(row.current)) << row.stored;
    }
    // Without a default queue the PDF printer is the system's default.
    ASSERT_TRUE(cups->RemoveQueue(QStringLiteral("Charlie")));
    modPrinting::ResetPrinting();
    StartWith(QStringLiteral("Unknown"));
    EXPECT_EQ(modPrinting::CurrentDeviceName(), Pdf);
}

TEST_F(PrinterSelectionTest, APrinterThatFailsIsMarkedAndTheNextUsableOneIsReadied) {
    // Charlie current; Charlie and then Alpha cannot be readied: Bravo ends up current.
    StartWith(QStringLiteral("Charlie"));
    MakeUnreadyable(QStringLiteral("Charlie"));
    MakeUnreadyable(QStringLiteral("Alpha"));
    modPrinting::SelectUsablePrinter();
    EXPECT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Bravo"));
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{2, 1, 2, 1}));
    ASSERT_NE(Printer::TYPrinterObject(), nullptr);
    EXPECT_TRUE(Printer::TYPrinter().Readied());
    EXPECT_EQ(Printer::TYPrinter().DeviceName(), QStringLiteral("Bravo"));
    EXPECT_GT(Printer::PrinterInfo().PaperWidth(true), 0);
    // The setting still names the printer that failed: the next start tries it first again.
    EXPECT_EQ(Settings::UniqueInfo->PrinterName(), QStringLiteral("Charlie"));
    // The renderers' printer line names the printer in use.
    EXPECT_EQ(document::Print().SelectedPrinterName(), QStringLiteral("Bravo"));

    // A printer marked once is never chosen again by the fall-back.
    RemoveSettingsFiles();
    MakeUnreadyable(QStringLiteral("Bravo"));
    modPrinting::SelectUsablePrinter();
    EXPECT_EQ(modPrinting::CurrentDeviceName(), Pdf);
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{2, 2, 2, 1}));
}

TEST_F(PrinterSelectionTest, QueuesRemovedWhileTheProgramRunsAreMarkedAndPassedOver) {
    StartWith(QStringLiteral("Charlie"));
    ASSERT_TRUE(cups->RemoveQueue(QStringLiteral("Charlie")));
    ASSERT_TRUE(cups->RemoveQueue(QStringLiteral("Alpha")));
    // Charlie cannot be readied; the first unmarked entry, Alpha, is gone too: it is marked and
    // the selection goes on instead of ending the program.
    modPrinting::SelectUsablePrinter();
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(modPrinting::CurrentDeviceName(), QStringLiteral("Bravo"));
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{2, 1, 2, 1}));
    EXPECT_EQ(Printer::TYPrinter().DeviceName(), QStringLiteral("Bravo"));
}

TEST_F(PrinterSelectionTest, WhenNoPrinterAtAllCanBeReadiedTheProgramEndsWithTheMessage) {
    // The orderly end of a program that cannot run, told by its status.
    EXPECT_EQ(SelectionWhenNoPrinterCanBeReadied(), std::optional<int>(1));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Title, QStringLiteral("Tessaly Error Message"));
    EXPECT_EQ(messages.Shown()[0].Text,
              QStringLiteral("None of the 4 Windows printers installed on your system have the capabilities "
                             "required by this program. The program must terminate now."));
    EXPECT_EQ(Statuses(), (std::vector<int32_t>{2, 2, 2, 2}));
    // At the start, a refused start.
    EXPECT_TRUE(ui::StartRefused());
}

// From the print tool's printer list, once the user works, the same box ends the program through
// its orderly close: no refused start, though the end is told by its status.
TEST_F(PrinterSelectionTest, NoUsablePrinterFoundMidRunIsNoRefusedStart) {
    ui::MarkStartOver();
    EXPECT_EQ(SelectionWhenNoPrinterCanBeReadied(), std::optional<int>(1));
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_FALSE(ui::StartRefused());
}

}  // namespace
