#!/usr/bin/env bash
# Remakes the enciphered twins of the content that the game reads only enciphered, from the
# plain sources kept in the repository:
#   data/common/surfaces/source/NAME.srf  ->  data/common/surfaces/NAME.srfx
#   data/locations/VENUE/source/NAME      ->  data/locations/VENUE/NAMEx   (graphics profile includes)
#   data/gui/source/NAME                  ->  data/gui/NAMEx               (pictures read enciphered)
#   data/brands/source/KEY.png            ->  data/brands/KEY/KEY.pngx     (makers' logos)
# Builds the small enciphering tool first (in build-tools/ beside the sources).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tools"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCUEVORA_BUILD_TESTS=OFF -DCUEVORA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target cuevora_encipher >/dev/null

pairs=()
for source in "$root"/data/common/surfaces/source/*.srf; do
  name="$(basename "$source")"
  pairs+=("$source" "$root/data/common/surfaces/${name}x")
done
for source in "$root"/data/locations/*/source/*; do
  [ -f "$source" ] || continue
  venue="$(dirname "$(dirname "$source")")"
  pairs+=("$source" "$venue/$(basename "$source")x")
done
for source in "$root"/data/gui/source/*; do
  [ -f "$source" ] || continue
  pairs+=("$source" "$root/data/gui/$(basename "$source")x")
done
for source in "$root"/data/brands/source/*.png; do
  [ -f "$source" ] || continue
  key="$(basename "$source" .png)"
  mkdir -p "$root/data/brands/$key"
  pairs+=("$source" "$root/data/brands/$key/$key.pngx")
done
"$build/bin/cuevora_encipher" "${pairs[@]}"
