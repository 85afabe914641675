#!/usr/bin/env bash
# Generates the sounds of the venues and of their crowd, and the shot clock's time-out sounds.
# The files are committed, so this only runs when they change; recorded sounds of the same names
# and formats replace them.
#
# The crowd's voices, hands and coughs are synthesised sample by sample (scripts/synth_crowd.py,
# seeded); sox places them in a room, makes the loops seamless and sets their levels; oggenc
# encodes them (Ogg Vorbis at its lowest quality: they are heard a few metres away, under the
# game's own sounds). Mono, 16-bit:
# - data/sound/game/crowd/ (every venue's crowd, found under sound/game by name):
#   crowd_murmur.ogg, a 12 s loop of a dozen people talking (16 kHz); crowd_applause1..3.ogg,
#   from a few people clapping to the whole room; crowd_surprise1..2.ogg, an "ooh!", small and
#   big; crowd_letdown.ogg, a falling "aww" (22050 Hz).
# - data/sound/game/cough1.wav .. cough3.wav: one, two and three coughs (16 kHz WAV: the venue
#   takes the coughs as "cough" + number + ".wav").
# - data/locations/harbour_club/harbour_ambience.ogg: the Harbour Club's own room tone, a 12 s
#   loop of air handling, the bar's cooler humming and the harbour's water against the quay
#   outside (11025 Hz).
# - data/sound/game/timeout/: first.wav at ten seconds left, last.wav for each of the last five,
#   extension.wav when an extension begins and timeout.wav when the time is up (22050 Hz).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/data/sound/game"
crowd="$game/crowd"
harbour="$root/data/locations/harbour_club"
mkdir -p "$game/timeout" "$crowd"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fmt=(-c 1 -b 16)
# sox in repeatable mode: its noise and dither draw the same numbers on every run.
sox() { command sox -R "$@"; }

/usr/bin/python3 "$root/scripts/synth_crowd.py" "$tmp"

# loop <in> <out> <seconds> <cross-fade seconds>: the first <seconds> of <in>, whose start is
# cross-faded with what follows them, so that the end runs on into the start without a seam.
loop() {
  local in="$1" out="$2" len="$3" fade="$4"
  sox "$in" "$tmp/head.wav" trim 0 "$fade" fade t "$fade"
  sox "$in" "$tmp/tail.wav" trim "$len" "$fade" fade t 0 "$fade" "$fade"
  sox -m -v 1 "$tmp/head.wav" -v 1 "$tmp/tail.wav" "$tmp/seam.wav"
  sox "$in" "$tmp/body.wav" trim "$fade" "$(echo "$len - $fade" | bc -l)"
  sox "$tmp/seam.wav" "$tmp/body.wav" "$out"
}

# ogg <in> <out> <rate>: resampled, peak at -1 dB, encoded.
ogg() {
  sox "$1" -r "$3" "${fmt[@]}" "$tmp/enc.wav" gain -n -1
  oggenc -Q -q -1 -s 1 -o "$2" "$tmp/enc.wav"  # a fixed stream serial: the same file every run
}

# The murmur: the talkers a few metres off in a carpeted room, looped.
sox "$tmp/murmur.wav" "$tmp/murmur_room.wav" highpass 120 lowpass 3000 reverb 35 50 70 gain -n -3
loop "$tmp/murmur_room.wav" "$tmp/murmur_loop.wav" 12 1.5
ogg "$tmp/murmur_loop.wav" "$crowd/crowd_murmur.ogg" 16000

# Reactions: the room's reverberation on each, a short fade at the end.
for name in applause1 applause2 applause3; do
  sox "$tmp/$name.wav" "$tmp/r.wav" highpass 200 reverb 25 50 60 fade q 0.01 0 0.4
  ogg "$tmp/r.wav" "$crowd/crowd_$name.ogg" 16000
done
for name in surprise1 surprise2 letdown; do
  sox "$tmp/$name.wav" "$tmp/r.wav" highpass 90 lowpass 4000 reverb 30 50 70 fade q 0.02 0 0.3
  ogg "$tmp/r.wav" "$crowd/crowd_$name.ogg" 22050
done

# Coughs, dry (the venue's reverb is added as they play), their bursts compressed so that the
# whole cough carries: the crowd plays them quietly, from where the spectators sit.
for n in 1 2 3; do
  sox "$tmp/cough$n.wav" -r 16000 "${fmt[@]}" "$game/cough$n.wav" highpass 150 \
    compand 0.002,0.08 6:-40,-40,-25,-12,-10,-6,0,-3 -2 -90 0.003 gain -n -1
done

# The Harbour Club's room tone: a low rumble of air, a faint hum of the bar's cooler at 100 Hz
# and its harmonics, and water lapping outside (noise swelling and ebbing every few seconds).
sox -n -r 11025 "${fmt[@]}" "$tmp/air.wav" synth 14 brownnoise lowpass 300 gain -n -12
sox -n -r 11025 -c 3 -b 16 "$tmp/hum3.wav" synth 14 sine 100 sine 200 sine 300
sox "$tmp/hum3.wav" "${fmt[@]}" "$tmp/hum.wav" remix 1v0.6,2v0.3,3v0.1 gain -n -34
sox -n -r 11025 "${fmt[@]}" "$tmp/water.wav" synth 14 pinknoise bandpass 500 500 tremolo 0.23 90 tremolo 0.37 60 \
  lowpass 1500 gain -n -20
sox -m "$tmp/air.wav" "$tmp/hum.wav" "$tmp/water.wav" "$tmp/ambience.wav"
loop "$tmp/ambience.wav" "$tmp/ambience_loop.wav" 12 1.5
ogg "$tmp/ambience_loop.wav" "$harbour/harbour_ambience.ogg" 11025

# beep <file> <seconds> <Hz> [more Hz...]: tones one after the other, each faded.
beep() {
  local out="$1" len="$2"
  shift 2
  local parts=()
  local i=0
  for hz in "$@"; do
    sox -n -r 22050 "${fmt[@]}" "$tmp/b$i.wav" synth "$len" sine "$hz" fade q 0.005 "$len" 0.03
    parts+=("$tmp/b$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" -r 22050 "${fmt[@]}" "$out" gain -n -4
}
beep "$game/timeout/first.wav" 0.18 880
beep "$game/timeout/last.wav" 0.08 1320
beep "$game/timeout/extension.wav" 0.12 660 990
beep "$game/timeout/timeout.wav" 0.5 440
