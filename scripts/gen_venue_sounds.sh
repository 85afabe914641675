#!/usr/bin/env bash
# Generates the placeholder sounds every venue shares: the crowd's coughs (cough1.wav, ...: short
# bursts of band-filtered noise, each a little different) and the shot clock's time-out sounds
# (timeout/first.wav at ten seconds left, last.wav for each of the last five, extension.wav when an
# extension begins and timeout.wav when the time is up). 22050 Hz, mono, 16-bit, made with sox;
# the files are committed, recorded sounds of the same names replace them.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/data/sound/game"
mkdir -p "$game/timeout"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)

# cough <n> <centre Hz> <seconds>: two quick bursts of noise around a vocal band.
cough() {
  local n="$1" hz="$2" len="$3"
  sox -n "${fmt[@]}" "$tmp/a.wav" synth "$len" pinknoise fade q 0.005 "$len" "$(echo "$len * 0.8" | bc -l)" \
      bandpass "$hz" 400h
  sox "$tmp/a.wav" "$tmp/a.wav" "${fmt[@]}" "$game/cough$n.wav" gain -n -6
}
cough 1 500 0.14
cough 2 650 0.12
cough 3 420 0.16

# beep <file> <seconds> <Hz> [more Hz...]: tones one after the other, each faded.
beep() {
  local out="$1" len="$2"
  shift 2
  local parts=()
  local i=0
  for hz in "$@"; do
    sox -n "${fmt[@]}" "$tmp/b$i.wav" synth "$len" sine "$hz" fade q 0.005 "$len" 0.03
    parts+=("$tmp/b$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "${fmt[@]}" "$out" gain -n -4
}
beep "$game/timeout/first.wav" 0.18 880
beep "$game/timeout/last.wav" 0.08 1320
beep "$game/timeout/extension.wav" 0.12 660 990
beep "$game/timeout/timeout.wav" 0.5 440
