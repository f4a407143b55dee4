#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build/fuzz and runs each for a short
# while (FUZZ_RUNS inputs, at most FUZZ_SECONDS, default 30); any crash, leak or sanitizer
# report fails the run. FUZZ_TARGETS="fuzz_chm fuzz_textform" runs only those.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
# A fixed seed and a fixed number of runs from a fresh corpus make the run in the test
# command repeatable: the same inputs every time (the time bound only cuts a slow machine
# short). Set FUZZ_SEED=0 for a new random search. FERNHOLD_WERROR=ON builds with warnings as
# errors, as the test command does.
runs=${FUZZ_RUNS:-150000}
seed=${FUZZ_SEED:-1}
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERNHOLD_FUZZ=ON -DFERNHOLD_SANITIZE=ON -DFERNHOLD_TESTS=OFF -DFERNHOLD_BENCH=OFF \
  -DFERNHOLD_WERROR="${FERNHOLD_WERROR:-OFF}" >/dev/null
targets=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  for src in fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# Real files of Free Pascal and Lazarus (Debian fpc-source-3.2.2 and lazarus-src-2.2) seed
# the targets beside the project's own: the first MAX files under FOLDER smaller than SIZE
# that match the find test, in name order, so that every run starts from the same seeds.
# Lazarus's components/ stay out (some of them are add-ins of its IDE).
fpc=/usr/share/fpcsrc/3.2.2
lazarus=/usr/lib/lazarus/2.2.6
pick() {  # pick MAX SIZE FOLDER TEST...
  local max=$1 size=$2 folder=$3
  shift 3
  [ -d "$folder" ] || return 0
  find "$folder" -path "$lazarus/components" -prune -o -type f \( "$@" \) -size "-$size" -print | LC_ALL=C sort |
    head -n "$max"
}
pascal_seeds() {
  echo examples fuzz/corpus/fuzz_designerunit
  pick 20 12k "$fpc/rtl/objpas" -name '*.pp'
  pick 30 8k "$lazarus/examples" -name '*.pas'
}
seeds_of() {  # the files and folders that seed the target
  case $1 in
    fuzz_pasparser | fuzz_pascalscan | fuzz_formclass) pascal_seeds ;;
    fuzz_designerunit)
      echo fuzz/corpus/fuzz_designerunit
      pick 30 8k "$lazarus/examples" -name '*.pas'
      ;;
    fuzz_projectsource)
      echo fuzz/corpus/fuzz_projectsource examples/Echo/Echo.dpr examples/Notepad/Notepad.dpr tests/data/ota/*.dpr
      pick 30 8k "$lazarus/examples" -name '*.lpr'
      ;;
    fuzz_projectgroup) echo fuzz/corpus/fuzz_projectgroup examples/Fernhold.bpg tests/data/ota/Group.bpg ;;
    fuzz_lazarusproject)
      echo fuzz/corpus/fuzz_lazarusproject
      pick 30 8k "$lazarus/examples" -name '*.lpi'
      ;;
    fuzz_inifile)
      echo fuzz/corpus/fuzz_inifile examples/*/*.dof examples/*/*.dsk
      pick 10 8k "$lazarus/examples" -name '*.ini'
      ;;
    fuzz_chm) echo fuzz/corpus/fuzz_chm ;;
    fuzz_image)
      echo fuzz/corpus/fuzz_image
      pick 10 4k "$lazarus/images" -name '*.ico'
      pick 20 2k "$lazarus/test/manual/png" -name '*.gif'
      ;;
    fuzz_textform)
      echo tests/data/dfm/Kinds.dfm examples/Notepad/*.dfm
      pick 30 8k "$lazarus/examples" -name '*.lfm'
      ;;
    fuzz_regfile) echo tests/data/reg ;;
    fuzz_binaryform) echo tests/data/dfm/binary ;;
    *) [ -d "fuzz/corpus/$1" ] && echo "fuzz/corpus/$1" ;;
  esac
  return 0
}
# The words of each target's format (libFuzzer dictionaries).
dict_of() {
  case $1 in
    fuzz_pasparser | fuzz_pascalscan | fuzz_formclass | fuzz_designerunit | fuzz_projectsource)
      echo fuzz/dict/pascal.dict
      ;;
    *) echo "fuzz/dict/${1#fuzz_}.dict" ;;
  esac
}

passed=0
failed=0
for target in "${targets[@]}"; do
  echo "== $target (${seconds}s)"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  # The seeds are copied into one folder the fuzzer reads (a file argument would make it
  # run that file only); new finds go to $corpus.
  seeddir="$build/seeds/$target"
  rm -rf "$seeddir"
  mkdir -p "$seeddir"
  for item in $(seeds_of "$target"); do
    find "$item" -type f -not -name '*.py' -not -name '.*' | while read -r f; do cp "$f" "$seeddir/${f//\//_}"; done
  done
  dict=()
  [ -f "$(dict_of "$target")" ] && dict=(-dict="$(dict_of "$target")")
  # Crash files land in the build folder, never in the work tree.
  if ! "$build/bin/$target" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -rss_limit_mb=4096 -print_final_stats=1 \
      "${dict[@]}" -artifact_prefix="$build/$target-" "$corpus" "$seeddir" 2>"$build/$target.log"; then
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
