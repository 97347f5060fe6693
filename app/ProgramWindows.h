#pragma once

#include "src/startup/modMainStartup.h"

namespace app {

// The printer and the windows of the album program that the start-up readies, loads and shows:
// installed by the program's entry for the whole run, and by tests that start the program with its
// real windows.
class ProgramWindows final : public modMain::ProgramWindows {
public:
    void InitPrinter() override;
    void SelectUsablePrinter() override;
    void LoadMainWindow() override;
    void LoadToolWindow() override;
    void FinishMainWindow() override;
    void ShowMainWindow() override;
    void ShowToolWindow() override;
    void FocusToList() override;
};

}  // namespace app
