#pragma once
// What a layer finishes when the process ends at once (ui::EndProcess runs no destructors): a
// layer that holds something outside the process which such an end would leave half done (an
// open database file with its journal) adds a step here when it starts. The steps run on the
// thread that ends the process, the last added first; a step that fails does not stop the others.

#include <mutex>
#include <vector>

namespace common {

using ProcessEndStep = void (*)();

namespace detail {
inline std::mutex& ProcessEndStepsMutex() {
    static std::mutex mutex;
    return mutex;
}
inline std::vector<ProcessEndStep>& ProcessEndSteps() {
    static std::vector<ProcessEndStep> steps;
    return steps;
}
}  // namespace detail

inline void AddProcessEndStep(ProcessEndStep step) {
    const std::lock_guard<std::mutex> lock(detail::ProcessEndStepsMutex());
    detail::ProcessEndSteps().push_back(step);
}

inline void RunProcessEndSteps() {
    std::vector<ProcessEndStep> steps;
    {
        const std::lock_guard<std::mutex> lock(detail::ProcessEndStepsMutex());
        steps = detail::ProcessEndSteps();
    }
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        try {
            (*it)();
        } catch (...) {
        }
    }
}

}  // namespace common
