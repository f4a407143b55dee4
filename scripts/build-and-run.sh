#!/usr/bin/env bash
# The main job: install what is missing, build the release preset, and run the add-in in
# the headless IDE on the bundled example project group, with settings of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
store=$(mktemp -d)/registry.db
trap 'rm -rf "$(dirname "$store")"' EXIT
fernhold=build/release/bin/fernhold
echo "== the IDE's main menu with the add-in loaded"
$fernhold menu --registry "$store"
echo "== the example project group as the IDE opens it"
$fernhold open examples/Fernhold.bpg --registry "$store"
echo "== what the comment striper would remove from the group (nothing is written)"
$fernhold strip examples/Fernhold.bpg --scope group --registry "$store" || true
echo "== the console example built and run without the debugger, with its run parameters"
$fernhold run examples/Echo/Echo.dpr --registry "$store"
