#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each for a short
# while (FUZZ_RUNS inputs, at most FUZZ_SECONDS, default 30); any crash, leak or sanitizer
# report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
# A fixed seed and a fixed number of runs from a fresh corpus make the run in the test
# command repeatable: the same inputs every time (the time bound only cuts a slow machine
# short). Set FUZZ_SEED=0 for a new random search.
runs=${FUZZ_RUNS:-150000}
seed=${FUZZ_SEED:-1}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERNHOLD_FUZZ=ON -DFERNHOLD_SANITIZE=ON -DFERNHOLD_TESTS=OFF -DFERNHOLD_BENCH=OFF >/dev/null
targets=()
for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
passed=0
failed=0
for target in "${targets[@]}"; do
  echo "== $target (${seconds}s)"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # Real inputs of the project seed the search (read only; new finds go to $corpus).
  seeds=()
  case $target in
    fuzz_pasparser | fuzz_formclass) seeds=(examples) ;;
    fuzz_regfile) seeds=(tests/data/reg) ;;
    fuzz_binaryform) seeds=(tests/data/dfm/binary) ;;
  esac
  # Crash files land in the build folder, never in the work tree.
  if ! "$build/bin/$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$build/$target-" "$corpus" "${seeds[@]}" 2>"$build/$target.log"; then
    tail -n 60 "$build/$target.log"
    echo "FAILED: $target (log: $build/$target.log)"
    failed=$((failed + 1))
  else
    grep -E '^(Done|stat::number_of_executed_units)' "$build/$target.log" || true
    passed=$((passed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
