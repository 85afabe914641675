#!/usr/bin/env bash
# Installs what is missing, builds the programs and runs the offline one (arguments go to it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)"

# The offline program opens its window; closing it (or Ctrl+C in the terminal) ends it. The online
# client is "$build/bin/cuevora-online".
exec "$build/bin/cuevora" "$@"
