// The shut-down: its steps in order, the flags that skip them, the second call and failing steps.

#include <memory>
#include <ostream>
#include <stdexcept>

#include "StartupFixture.h"
#include "src/core/Traced.h"
#include "tests/support/ShutDownDoubles.h"

namespace {

class EndProgram : public StartupTest {
protected:
    std::vector<std::string> steps;
    std::vector<std::unique_ptr<doubles::ScopedStep>> recorders;

    void RecordAllSteps() {
        recorders.clear();
        const auto rec = [this](core::Seat<modMain::ShutDownStep>& seat, const char* name) {
            recorders.push_back(
                std::make_unique<doubles::ScopedStep>(seat, [this, name] { steps.push_back(name); }));
        };
        rec(modMain::ReleasePrinterStep(), "ReleasePrinter");
        rec(modMain::UnloadMainWindowStep(), "frmMain");
        rec(modMain::UnloadImageWindowStep(), "frmImage");
        rec(modMain::UnloadProgressWindowStep(), "frmProgress");
        rec(modMain::UnloadToolWindowStep(), "frmTools");
        rec(modMain::FreeButtonFaceStep(), "FreeButtonFace");
        rec(modMain::CloseAlbumDatabaseStep(), "CloseAlbumDatabase");
        rec(modMain::BackupDatabaseStep(), "BackupDatabase");
        rec(modMain::ReportImgXCountStep(), "ReportImgXCount");
    }
};

struct FlagCase {
    bool WindowsLoaded;
    bool DatabaseOpen;
    bool FatalError;
    std::vector<std::string> Steps;
};

// The flags by name: the test's name stays the same from run to run.
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << "windows " << (c.WindowsLoaded ? "loaded" : "not loaded") << ", database "
        << (c.DatabaseOpen ? "open" : "closed") << (c.FatalError ? ", fatal error" : "");
}

class EndProgramFlags : public EndProgram, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(EndProgramFlags, RunsTheStepsInOrderThatItsFlagsAllow) {
    const FlagCase& c = GetParam();
    Globals::WindowsLoaded = c.WindowsLoaded;
    Globals::DatabaseOpen = c.DatabaseOpen;
    Globals::FatalError = c.FatalError;
    RecordAllSteps();
    int exitCode = -1;
    try {
        modMain::EndProgram();
    } catch (const ui::ProcessEnded& e) {
        exitCode = e.ExitCode;
    }
    // An end after an error report says so by its status.
    EXPECT_EQ(exitCode, c.FatalError ? 1 : 0);
    EXPECT_EQ(steps, c.Steps);
    EXPECT_TRUE(Globals::ShutDown);
    EXPECT_FALSE(Globals::WindowsLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, EndProgramFlags,
    ::testing::Values(
        // an orderly end with everything loaded
        FlagCase{true,
                 true,
                 false,
                 {"ReleasePrinter", "frmMain", "frmImage", "frmProgress", "frmTools", "FreeButtonFace",
                  "CloseAlbumDatabase", "BackupDatabase", "ReportImgXCount"}},
        // after a fatal error the backups stay as they are
        FlagCase{true,
                 true,
                 true,
                 {"ReleasePrinter", "frmMain", "frmImage", "frmProgress", "frmTools", "FreeButtonFace",
                  "CloseAlbumDatabase", "ReportImgXCount"}},
        // early in the start-up: no windows, no database yet
        FlagCase{
            false, false, false, {"ReleasePrinter", "FreeButtonFace", "BackupDatabase", "ReportImgXCount"}},
        // a missing picture before the windows are loaded: the open database is still closed and rotated
        FlagCase{false,
                 true,
                 false,
                 {"ReleasePrinter", "FreeButtonFace", "CloseAlbumDatabase", "BackupDatabase",
                  "ReportImgXCount"}}));

TEST_F(EndProgram, SecondCallEndsAtOnce) {
    Globals::ShutDown = true;
    Globals::WindowsLoaded = Globals::DatabaseOpen = true;
    RecordAllSteps();
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    EXPECT_TRUE(steps.empty());
}

TEST_F(EndProgram, WithNoStepsFilledInItStillEnds) {
    Globals::WindowsLoaded = Globals::DatabaseOpen = true;
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
}

TEST_F(EndProgram, AFailingStepEndsTheProcessSilentlyWithoutTheRest) {
    for (int kind = 0; kind < 2; ++kind) {
        ResetAll();
        steps.clear();
        Globals::WindowsLoaded = Globals::DatabaseOpen = true;
        RecordAllSteps();
        const doubles::ScopedStep failing(modMain::UnloadImageWindowStep(), [kind] {
            if (kind == 0) throw ProgramError(ErrNo::ObjectUnloaded, QStringLiteral("Object was unloaded"));
            throw std::runtime_error("any other failure");
        });
        EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
        EXPECT_EQ(steps, (std::vector<std::string>{"ReleasePrinter", "frmMain"}));
        EXPECT_FALSE(QFile::exists(LogPath()));
        EXPECT_TRUE(messages.Shown().empty());
    }
}

// An error trapped while an orderly shut-down closes the database goes to the reporter: the user
// sees the fatal-error message, and the reporter's own call of the shut-down ends the process at
// once, so the backups are not rotated.
TEST_F(EndProgram, ErrorReportedDuringAnOrderlyShutDownEndsWithoutTheRotation) {
    Globals::DatabaseOpen = true;
    RecordAllSteps();
    const doubles::ScopedStep failing(modMain::CloseAlbumDatabaseStep(), [] {
        Traced(QStringLiteral("tblPage.tblPageFinit"), [] {
            throw ProgramError(ErrNo::ObjectInvalid, QStringLiteral("Object invalid or no longer set."),
                               QStringLiteral("DAO"));
        });
    });
    EXPECT_TRUE(Ends([] { modMain::EndProgram(); }));
    EXPECT_EQ(steps, (std::vector<std::string>{"ReleasePrinter", "FreeButtonFace"}));
    EXPECT_EQ(messages.Shown().size(), 1u);
    EXPECT_TRUE(Globals::FatalError);
    EXPECT_TRUE(ReadLog().contains(QStringLiteral("Call Stack (1 Items):\r\ntblPage.tblPageFinit\r\n")));
}

}  // namespace
