// One libFuzzer program per target: TY_FUZZ_TARGET names it (fuzz_<name>).

#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/FuzzTargets.h"

namespace {
const fuzz::Target* target = nullptr;
}

// Finds the target once, before the first input arrives. An unknown name aborts here, so the entry
// below can follow the pointer without a null test.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    target = fuzz::FindTarget(TY_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "unknown fuzz target %s\n", TY_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    target->run({data, size});
    return 0;
}
