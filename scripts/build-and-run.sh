#!/usr/bin/env bash
# The main job: install what is missing, build the release preset, and run the add-in in
# the headless IDE on the bundled example project group.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
store=$(mktemp -d)/registry.db
trap 'rm -rf "$(dirname "$store")"' EXIT
build/release/bin/fernhold menu --registry "$store"
