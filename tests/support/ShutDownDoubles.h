#pragma once
// Doubles for what the program's end reaches through seats: the shut-down's steps and the error
// report's sources. Each double installs itself in its seat for its own lifetime and puts back
// what was there before; a function the test leaves empty answers as the seat's default does.

#include <QString>
#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/ui/ProcessEnd.h"
#include "src/core/Seat.h"
#include "src/core/modError.h"
#include "src/core/modMain.h"

namespace doubles {

// One shut-down step that runs the test's function.
class ScopedStep final : public modMain::ShutDownStep {
public:
    ScopedStep(core::Seat<modMain::ShutDownStep>& seat, std::function<void()> run)
        : run_(std::move(run)), installed_(seat, *this) {}
    void Run() override {
        if (run_) run_();
    }

private:
    std::function<void()> run_;
    core::ScopedInstall<modMain::ShutDownStep> installed_;
};

// The album and page the report names.
class ScopedPageSource final : public modError::PageSource {
public:
    ScopedPageSource() : installed_(modError::PageSourceSeat(), *this) {}
    std::function<std::optional<int32_t>()> album;
    std::function<bool()> hasPage;
    std::function<int32_t()> ordinal;
    std::function<modError::PageFacts()> facts;

    std::optional<int32_t> CurrentAlbumID() override {
        return album ? album() : PageSource::CurrentAlbumID();
    }
    bool HasCurrentPage() override { return hasPage ? hasPage() : PageSource::HasCurrentPage(); }
    int32_t CurrentPageOrdinal() override { return ordinal ? ordinal() : PageSource::CurrentPageOrdinal(); }
    modError::PageFacts CurrentPageFacts() override {
        return facts ? facts() : PageSource::CurrentPageFacts();
    }

private:
    core::ScopedInstall<modError::PageSource> installed_;
};

// The printer the report names: device and driver.
class ScopedPrinterSource final : public modError::PrinterSource {
public:
    explicit ScopedPrinterSource(std::function<std::pair<QString, QString>()> names_ = {})
        : names(std::move(names_)), installed_(modError::PrinterSourceSeat(), *this) {}
    std::function<std::pair<QString, QString>()> names;

    std::optional<std::pair<QString, QString>> PrinterNames() override {
        if (!names) return PrinterSource::PrinterNames();
        return names();
    }

private:
    core::ScopedInstall<modError::PrinterSource> installed_;
};

// The progress window the report hides.
class ScopedProgressSource final : public modError::ProgressSource {
public:
    ScopedProgressSource() : installed_(modError::ProgressSourceSeat(), *this) {}
    std::function<bool()> showing;
    std::function<void()> hide;

    bool ProgressShowing() override { return showing ? showing() : ProgressSource::ProgressShowing(); }
    void HideProgress() override {
        if (hide) hide();
    }

private:
    core::ScopedInstall<modError::ProgressSource> installed_;
};

// The window that shows the report; without a function, the message box.
class ScopedFatalErrorWindow final : public modError::FatalErrorWindow {
public:
    explicit ScopedFatalErrorWindow(std::function<void(const QString& text)> show_ = {})
        : show(std::move(show_)), installed_(modError::FatalErrorWindowSeat(), *this) {}
    std::function<void(const QString& text)> show;

    void ShowFatalErrorWindow(const QString& text) override {
        if (show) {
            show(text);
        } else {
            FatalErrorWindow::ShowFatalErrorWindow(text);
        }
    }

private:
    core::ScopedInstall<modError::FatalErrorWindow> installed_;
};

// An end that a signal (SIGTERM unless told) began (ui::EndBegunBySignal), for the length of a
// scope, as the orderly end of a caught signal makes it.
class ScopedEndBegunBySignal final {
public:
    explicit ScopedEndBegunBySignal(int signal = SIGTERM) { ui::SetEndBegunBySignal(true, signal); }
    ~ScopedEndBegunBySignal() { ui::SetEndBegunBySignal(false); }
    ScopedEndBegunBySignal(const ScopedEndBegunBySignal&) = delete;
    ScopedEndBegunBySignal& operator=(const ScopedEndBegunBySignal&) = delete;
};

// Puts every shut-down step's default back: what an earlier test registered stays out of this one.
inline void WithdrawShutDownSteps() {
    for (core::Seat<modMain::ShutDownStep>* seat :
         {&modMain::ReleasePrinterStep(), &modMain::UnloadMainWindowStep(), &modMain::UnloadImageWindowStep(),
          &modMain::UnloadProgressWindowStep(), &modMain::UnloadToolWindowStep(),
          &modMain::FreeButtonFaceStep(), &modMain::CloseAlbumDatabaseStep(), &modMain::BackupDatabaseStep(),
          &modMain::ReportImgXCountStep()})
        seat->Install(nullptr);
}

// Puts every report source's default back, the reporter of a program with its own included.
inline void WithdrawReportSources() {
    modError::PageSourceSeat().Install(nullptr);
    modError::PrinterSourceSeat().Install(nullptr);
    modError::ProgressSourceSeat().Install(nullptr);
    modError::FatalErrorWindowSeat().Install(nullptr);
    modError::ReporterSeat().Install(nullptr);
}

}  // namespace doubles
