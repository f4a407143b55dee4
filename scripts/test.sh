#!/usr/bin/env bash
# Builds and runs every test: the format check, the release build, a short run of every
# fuzz target, then the debug build under AddressSanitizer and UndefinedBehaviorSanitizer
# (whose summary closes the output). Every build treats warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
status=0
echo "== format"
scripts/check-format.sh || status=1
run_preset() {
  echo "== $1"
  cmake --preset "$1" -DFERNHOLD_WERROR=ON >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs" || status=1
}
run_preset release
echo "== fuzz"
FERNHOLD_WERROR=ON scripts/fuzz.sh || status=1
run_preset debug-asan
exit $status
