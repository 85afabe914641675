#!/usr/bin/env bash
# Generates the referee's spoken phrases under data/sound/speech: the common entries the rule
# sets use (player names, "thank you", "to break", "foul", "game", a short silence, the
# rotation games' "illegal break" and "push out") and the numbers 1 to 21, plain ("7.ogg") and
# possessive ("7_p.ogg"); and the snooker referee's calls under "rules/Snooker". Synthesised
# with espeak-ng and encoded as mono Ogg Vorbis with oggenc; the generated files are committed,
# so this only runs when the phrases change.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/data/sound/speech"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

say() {  # file name, text
  espeak-ng -v en-gb -s 150 -w "$tmp/voice.wav" "$2"
  oggenc -Q -q 0 -o "$out/$1" "$tmp/voice.wav"
}

say player_1.ogg "Player one"
say player_1p.ogg "Player one's"
say player_2.ogg "Player two"
say player_2p.ogg "Player two's"
say thankyou.ogg "Thank you"
say to_break.ogg "to break"
say foul.ogg "Foul"
say game.ogg "Game"
say illegal_break.ogg "Illegal break"
say pushout.ogg "Push out"

# 0.3 s of silence, 22050 Hz mono 16-bit.
python3 - "$tmp/silence.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(22050)
    w.writeframes(b"\0\0" * int(22050 * 0.3))
PY
oggenc -Q -q 0 -o "$out/silence.ogg" "$tmp/silence.wav"

words=(zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen
       fifteen sixteen seventeen eighteen nineteen twenty "twenty one")
for n in $(seq 1 21); do
  say "$n.ogg" "${words[$n]}"
  say "${n}_p.ogg" "${words[$n]}'s"
done
# The snooker referee's own calls, in the rules' speech folder "rules/Snooker".
mkdir -p "$out/rules/Snooker"
say rules/Snooker/foul_and_miss.ogg "Foul, and a miss"
say rules/Snooker/freeball.ogg "Free ball"
say rules/Snooker/touching_ball.ogg "Touching ball"
say rules/Snooker/frame.ogg "Frame"
say rules/Snooker/concede_frame.ogg "Frame conceded. Frame to"
say rules/Snooker/concede_frame_match.ogg "Frame conceded. Frame and match to"
say rules/Snooker/frame_win.ogg "Frame to"
say rules/Snooker/match_win.ogg "Game and match to"
echo "gen_referee_speech: $(find "$out" -type f | wc -l) files in $out"
