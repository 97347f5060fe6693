# Shared environment of the build, run and test scripts (sourced, not run).
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The tests' own time zone and locale, the same on every machine: the scripts that run tests,
# benchmarks and checks call this. The album program that scripts/run starts keeps the user's: its
# log and print annotations show the user's time, and the PDF printer's paper is the user's.
pin_test_environment() {
  export LC_ALL=C.UTF-8
  export TZ=Europe/Berlin
}

build_all() {
  # The build itself runs in the tests' zone and locale, so that it lays out the same files for
  # every user; the caller's environment stays as it was. Each step's failure ends it with that
  # step's status, also where the caller tests its outcome (which turns `set -e` off in here).
  (
    pin_test_environment
    bash "$ROOT/scripts/setup" || exit
    local launcher=()
    # A developer's compiler cache, where there is one; CI builds without it.
    if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
    # Under CI (the variable CI set, and not to false or 0) a compiler warning fails the build.
    local werror=OFF
    case "${CI:-}" in "" | false | 0) ;; *) werror=ON ;; esac
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DTY_WERROR="$werror" \
      "${launcher[@]}" >/dev/null || exit
    cmake --build "$BUILD" --parallel "${TY_BUILD_JOBS:-$(nproc)}"
  )
}
