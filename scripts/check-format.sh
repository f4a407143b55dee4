#!/usr/bin/env bash
# Checks that every C++ source of the tree is formatted as .clang-format says; names the
# files that are not (clang-format -i FILE mends one).
set -euo pipefail
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h' ':!fuzz/corpus/*')
bad=$(echo "$files" | xargs clang-format --dry-run 2>&1 | grep -oE '^[^:]+:[0-9]+:[0-9]+: (warning|error)' | cut -d: -f1 | sort -u || true)
if [ -n "$bad" ]; then
  echo "Not formatted as .clang-format says (clang-format -i FILE mends it):"
  echo "$bad"
  exit 1
fi
echo "format: $(echo "$files" | wc -l) files formatted"
