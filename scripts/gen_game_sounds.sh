#!/usr/bin/env bash
# Generates the placeholder sounds of the game's sound controller and of the surface types:
# short synthesised knocks, clicks and tones (sox), the menu music tracks and the loading
# music (sox, encoded with oggenc; ".ogs" is Ogg Vorbis that the game streams). The generated
# files are committed, so this only runs when the placeholders change; recorded sounds of the
# same names and formats replace them.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/data/sound/game"
ui="$root/data/sound/ui"
mkdir -p "$game/stroke" "$ui/music/menu"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Every sound: 22050 Hz, mono, 16-bit.
fmt=(-r 22050 -c 1 -b 16)

# knock <file> <seconds> <Hz> <noise level 0..1> [extra effects...]: a struck, quickly damped
# tone with a little noise for the contact.
knock() {
  local out="$1" len="$2" hz="$3" noise="$4"
  shift 4
  sox -n "${fmt[@]}" "$tmp/tone.wav" synth "$len" sine "$hz" fade q 0.001 "$len" "$len"
  sox -n "${fmt[@]}" "$tmp/noise.wav" synth "$len" whitenoise vol "$noise" fade q 0.001 "$len" "$(echo "$len * 0.9" | bc -l)"
  sox -m "$tmp/tone.wav" "$tmp/noise.wav" "${fmt[@]}" "$out" "$@" gain -n -3
}

# Ball against ball and the break.
knock "$game/breakhard.wav" 0.35 1900 0.6 highpass 300 reverb 20
knock "$game/breakhard9.wav" 0.30 2300 0.5 highpass 400 reverb 15
knock "$game/breakslow9.wav" 0.25 1500 0.2 lowpass 4000

# Ball against ball by strength class (1 softest, 8 hardest): "2" for pool and carom sets,
# "3" for the heavier snooker and British-pool sets; and the rolling ball, a low rumble.
knock "$game/choqueBolas2.wav" 0.12 2400 0.2 lowpass 6000
knock "$game/choqueBolas2-2.wav" 0.15 2300 0.3
knock "$game/choqueBolas2-4.wav" 0.18 2200 0.4
knock "$game/choqueBolas2-8.wav" 0.22 2100 0.5 highpass 300
knock "$game/choqueBolas3.wav" 0.12 2000 0.2 lowpass 5000
knock "$game/choqueBolas3-2.wav" 0.15 1900 0.3
knock "$game/choqueBolas3-4.wav" 0.20 1800 0.45
sox -n "${fmt[@]}" "$game/ball_rolling.wav" synth 1.0 brownnoise vol 0.4 lowpass 250 fade q 0.05 1.0 0.05

# Cue strikes.
knock "$game/stroke/stroke_slow.wav" 0.10 900 0.3 lowpass 3000
knock "$game/stroke/stroke_normal.wav" 0.10 1200 0.4
knock "$game/stroke/stroke_snooker_normal.wav" 0.09 1400 0.3
knock "$game/stroke/stroke_offset.wav" 0.08 1600 0.5 highpass 500
knock "$game/stroke/stroke_snooker_offset.wav" 0.08 1800 0.4 highpass 500
knock "$game/stroke/stroke_miscue.wav" 0.18 700 0.9 highpass 1200
knock "$game/stroke/stroke_phenolic.wav" 0.12 2600 0.5

# Cushions: a low thud, a higher slap, the inner cushion (jaw).
knock "$game/cushion_l.wav" 0.20 140 0.2 lowpass 600
knock "$game/cushion_h.wav" 0.12 700 0.3 highpass 300
knock "$game/banda_int.wav" 0.15 320 0.3 lowpass 1500

# The surface types' collision sounds (data/common/surfaces/source), under sound/game.
surface() {  # name, seconds, Hz, noise, effects...
  local name="$1"
  shift
  knock "$tmp/$name.wav" "$@"
  oggenc -Q -q 0 -o "$game/$name.ogg" "$tmp/$name.wav"
}
surface cloth_bounce_1 0.10 180 0.15 lowpass 800
surface cloth_bounce_2 0.10 200 0.15 lowpass 800
surface cloth_bounce_3 0.10 160 0.15 lowpass 800
surface cushion_hit_1 0.18 150 0.2 lowpass 700
surface cushion_hit_2 0.18 165 0.2 lowpass 700
surface cushion_hit_3 0.16 180 0.25 lowpass 900
surface cushion_hit_4 0.16 135 0.2 lowpass 600
surface pocket_drop_1 0.30 220 0.3 lowpass 1200
surface pocket_drop_2 0.30 240 0.3 lowpass 1200
surface pocket_drop_3 0.28 200 0.3 lowpass 1200
surface pocket_onballs_1 0.30 1700 0.4 reverb 10
surface pocket_onballs_2 0.30 1900 0.4 reverb 10
surface rail_wood_1 0.12 450 0.3 bandpass 500 400
surface rail_wood_2 0.12 520 0.3 bandpass 550 400
surface surface_hit_1 0.10 900 0.3
surface surface_hit_2 0.10 1050 0.3

# A player entered the online room: two rising tones.
sox -n "${fmt[@]}" "$tmp/n1.wav" synth 0.09 sine 660 fade q 0.005 0.09 0.03
sox -n "${fmt[@]}" "$tmp/n2.wav" synth 0.14 sine 990 fade q 0.005 0.14 0.08
sox "$tmp/n1.wav" "$tmp/n2.wav" "${fmt[@]}" "$ui/notify_player_enter.wav" gain -n -3

# music <file> <seconds per chord> <chord>...: plucked chords one after the other, a soft pad
# under them, encoded as Ogg Vorbis.
music() {
  local out="$1" len="$2"
  shift 2
  local parts=()
  local i=0
  for chord in "$@"; do
    read -r a b c <<<"$chord"
    sox -n "${fmt[@]}" "$tmp/c$i.wav" synth "$len" pluck "$a" pluck "$b" pluck "$c" \
      synth "$len" sine mix "$a" fade q 0.05 "$len" 0.3 gain -n -6
    parts+=("$tmp/c$i.wav")
    i=$((i + 1))
  done
  sox "${parts[@]}" "${fmt[@]}" "$tmp/music.wav" reverb 40 gain -n -4
  oggenc -Q -q 0 -o "$out" "$tmp/music.wav"
}

music "$ui/music/menu/menu1.ogs" 2 "C3 E3 G3" "A2 C3 E3" "F2 A2 C3" "G2 B2 D3" "C3 E3 G3" "A2 C3 E3" "F2 A2 C3" "G2 B2 D3"
music "$ui/music/menu/menu2.ogs" 2 "D3 F3 A3" "G2 B2 D3" "C3 E3 G3" "A2 C3 E3" "D3 F3 A3" "G2 B2 D3" "C3 E3 G3" "C3 E3 G3"
music "$ui/music/load1.ogs" 3 "E3 G3 B3" "C3 E3 G3" "D3 F#3 A3" "B2 D3 F#3"
