#pragma once
// The question before a saved caption format is deleted, answered by the test: installed for the
// double's lifetime, it gives `answer` and counts the times it is asked.

#include "src/controls/frmFormatLoad.h"

class ScriptedDeleteConfirmation final : public controls::DeleteFormatConfirmation {
public:
    explicit ScriptedDeleteConfirmation(bool answer) : answer(answer) {}
    bool ConfirmDeleteFormat() override {
        ++asked;
        return answer;
    }

    int asked = 0;
    bool answer;

private:
    core::ScopedInstall<controls::DeleteFormatConfirmation> m_installed{
        controls::DeleteFormatConfirmationSeat(), *this};
};
