#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the main one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

# The online client opens its window; closing it (or Ctrl+C in the terminal) ends it.
exec "$build/bin/cuevora-online" "$@"
