// The utilities' error report made while an error is raised inside it: a fact whose read fails
// fails alone, an error while the report's message is up is only logged, and the program ends
// once, with 1.

#include <memory>

#include "src/core/Traced.h"
#include "src/utilities/modUtilError.h"
#include "support/ShutDownDoubles.h"
#include "tests/utilities/ShellFixture.h"

using namespace modTYUtilities;

namespace {

void FailingRead(const char* name) {
    Traced(QString::fromLatin1(name), [] {
        throw ProgramError(ErrNo::DiskError, QStringLiteral("Disk or network error."),
                           QStringLiteral("DAO.Recordset"));
    });
}

class UtilReport : public UtilShellTest {
protected:
    int reentered = 0;
    int ends = 0;

    void StartUtilities() {
        PutMaster();
        ASSERT_FALSE(Ends([] { U_Main(); }));
        modUtilError::Install();
        messages.Clear();
        ui::SetProcessEndFunction([this](int code) {
            ++ends;
            throw ui::ProcessEnded{code};
        });
    }

    std::optional<int> Report() {
        return EndCode([] {
            Traced(QStringLiteral("frmCompact.pbuOK_Click"), [] {
                throw ProgramError(5, QStringLiteral("Invalid procedure call"), QStringLiteral("Compact"));
            });
        });
    }

    int Count(const QString& what) const { return int(Log().count(what)); }
};

// The printer the report names is read and the read fails: the line gives its failure text, and
// the report is made, logged and shown once.
TEST_F(UtilReport, APrinterReadThatFailsWhileTheReportIsMadeFailsItsLineAlone) {
    StartUtilities();
    auto running = std::make_shared<bool>(false);
    const doubles::ScopedPrinterSource printer([this, running]() -> std::pair<QString, QString> {
        if (*running) {
            ++reentered;  // the report started again inside itself
            return {QStringLiteral("Office"), QStringLiteral("Laser")};
        }
        *running = true;
        FailingRead("modPrinter.DefaultPrinterName");
        return {};
    });
    EXPECT_EQ(Report(), 1);
    EXPECT_EQ(reentered, 0);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(messages.Shown()[0].Text.contains(QStringLiteral("\r\nPrinter:\r\nNot Found\r\nDAO = ")))
        << messages.Shown()[0].Text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("Err.Number = ")), 1) << Log().toStdString();
    EXPECT_EQ(Count(QStringLiteral("Err.Description = Invalid procedure call\r\n")), 1);
    EXPECT_EQ(Count(QStringLiteral("Disk or network error.")), 0);
}

// An error raised while the report's message is up (a timer's read) is only logged: no second
// message, one end.
TEST_F(UtilReport, AnErrorWhileTheMessageIsUpIsOnlyLogged) {
    StartUtilities();
    int boxes = 0;
    const ui::MessageBoxFunction previous =
        ui::SetMessageBoxFunction([&](const QString&, int, const QString&) -> int {
            // Only the first: a second message would be the fault itself.
            if (++boxes == 1) FailingRead("frmButtonBar.Timer1_Timer");
            return ui::vbOK;
        });
    const std::optional<int> code = Report();
    ui::SetMessageBoxFunction(previous);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Count(QStringLiteral("Err.Description = Invalid procedure call\r\n")), 1)
        << Log().toStdString();
    EXPECT_EQ(Count(QStringLiteral("Err.Description = Disk or network error.\r\n")), 1)
        << Log().toStdString();
}

}  // namespace
