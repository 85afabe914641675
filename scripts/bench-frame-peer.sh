#!/usr/bin/env bash
# Cuevora's offline program and foobillardplus side by side: both in one private Xvfb at
# 1280 x 720, in turn, over the same scenes: the menu at rest, a player aiming at the opening
# break of 8 Ball, and the first seconds of that break; Cuevora's aiming and break again with
# bloom, SMAA and depth of field on, held against the peer's same scene (it has no such effects).
#
#   scripts/bench-frame-peer.sh     BUILD=build/release (a build tree, in the checkout or
#                                   absolute), SECS=10 seconds a scene, ROUNDS=2;
#                                   KEEP=1 keeps the work folder (the programs' output, the
#                                   threads' shares, a picture of every scene)
#
# Rounds are interleaved (Cuevora, the peer, Cuevora with effects, then again), each start on a
# fresh HOME, so that a machine whose load drifts weighs on both programs alike. For each scene
# the script takes:
# - the frames presented, twice: every buffer swap (an LD_PRELOAD counter) and, independently,
#   every drawing into the program's window seen through X Damage;
# - the processor time the process took (all its threads, from /proc), as a share of one core
#   and per presented frame: on a loaded machine the time per frame is the figure load changes
#   least, so it is the one to compare;
# - the peak resident memory so far (VmHWM) and the load average.
# Every scene is checked from the screen read back before, during and after its seconds; a scene
# that is not what it names is reported as such and left out of the figures:
# - menu: Cuevora's main menu once its opening has played (the screen still for 3 s before, and
#   nothing on it moves during the seconds measured); the peer's menu over its table.
# - aiming: the player aims at the opening break (Cuevora's status line reads "Break", not the
#   lag, with the hint to pass the break; the peer's title is gone and its strength bar is up),
#   nothing moving on the table but the peer's fireplace (outside the part watched).
# - break: the stroke is seen to strike (the table moves within the bound) and the balls go on
#   moving through the seconds measured, which end when the table comes to rest, when the next
#   turn's aim is up (a break's balls roll for a few seconds) or after SECS.
# The script prints the table of whatever it measured, whichever step failed; it exits 1 when a
# scene could not be measured or failed its check.
#
# Installs foobillardplus from the Debian archive when it is missing. Both programs are driven
# as a player drives them, through XTest: Cuevora from its main menu (a new player, the set-up's
# rules 8 Ball and "Player 1 breaks", the introduction clicked past, the mouse stroke);
# foobillardplus (8-ball, two human players) has its title clicked past, Escape for its menu and
# Return for its shot. The display runs with -noreset: by default an X server resets when its
# last client leaves, and a program started meanwhile fails with "Couldn't open X11 display"
# (the peer did, in about one start of three right after another program stopped).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build/release}
[[ $build == /* ]] || build=$root/$build
secs=${SECS:-10}
rounds=${ROUNDS:-2}
peer=/usr/games/foobillardplus

if [[ ! -x $peer ]]; then
    echo "Installing foobillardplus..." >&2
    if [[ $(id -u) -eq 0 ]]; then apt-get install -y foobillardplus >&2; else sudo apt-get install -y foobillardplus >&2; fi
fi
[[ -x $peer ]] || { echo "No $peer" >&2; exit 1; }
[[ -x $build/bin/cuevora ]] || { echo "No $build/bin/cuevora: build it first" >&2; exit 1; }

work=$(mktemp -d /tmp/bench-frame-peer.XXXXXX)
source "$root/scripts/bench-x-session.sh"
trap bench_cleanup EXIT

# The peer's table below its fireplace, whose flames never rest.
peer_table="0 110 1280 480"

tick=$(getconf CLK_TCK)
frames() { echo $(($(stat -c %s "$1" 2>/dev/null || echo 0) / 8)); }
peak_mb() { awk '/VmHWM/ {printf "%d", $2 / 1024}' "/proc/$1/status" 2>/dev/null; }
load1() { cut -d' ' -f1 /proc/loadavg; }
# One snapshot of a process's processor ticks, in one read: the whole process ("all"), then
# each thread by its id and name.
snapshot() {
    awk 'function ticks(line) { sub(/^[^)]*\) /, "", line); split(line, f, " "); return f[12] + f[13] }
         FNR == 1 && FILENAME ~ /task/ { id = FILENAME; sub(/\/stat$/, "", id); sub(/.*\//, "", id)
                                         name = $0; sub(/^[^(]*\(/, "", name); sub(/\).*$/, "", name)
                                         gsub(/ /, "_", name); print id, ticks($0), name; next }
         FNR == 1 { print "all", ticks($0), "process" }' "/proc/$1/stat" /proc/"$1"/task/*/stat 2>/dev/null
}

# Figures by "program.scene.round"; check[...] is "ok" or why the scene is not what it names.
declare -A fps dfps cpu msf mem check load spans
failures=0
# fail KEY WHY: the scene is not measured, or not what it names.
fail() {
    x shot "$work/$1.not.png" 2>/dev/null
    check[$1]=$2
    failures=$((failures + 1))
    echo "  $1: NOT MEASURED: $2" >&2
}

# measure KEY PID SWAPLOG REGION [UNTIL]: frames (swaps and X Damage), processor time, peak memory
# and load over SECS seconds, or until the scene UNTIL shows or REGION comes to rest (the break's
# seconds end when its balls have stopped or the next turn's aim is up: the rules wait a few
# seconds between the two, over a still table), while REGION of the screen is watched second by
# second (to $work/KEY.watch); each thread's share of a core goes to the log.
measure() {
    local key=$1 pid=$2 log=$3 region=$4 until=${5:-} f0 f1 w0 w1 span
    "$work/x" damage "$secs" >"$work/$key.damage" 2>/dev/null &
    local dpid=$!
    "$work/x" watch $region "$secs" >"$work/$key.watch" 2>/dev/null &
    local vpid=$!
    load[$key]=$(load1)
    snapshot "$pid" >"$work/ticks0"; w0=$EPOCHREALTIME; f0=$(frames "$log")
    if [[ -n $until ]]; then
        local end=$((${w0%.*} + secs))
        while ((${EPOCHREALTIME%.*} < end)) && ! x is "$until" && ! came_to_rest "$key"; do sleep 0.2; done
    else
        sleep "$secs"
    fi
    snapshot "$pid" >"$work/ticks1"; w1=$EPOCHREALTIME; f1=$(frames "$log")
    kill "$dpid" "$vpid" 2>/dev/null
    wait "$dpid" "$vpid"
    load[$key]="${load[$key]}-$(load1)"
    x shot "$work/$key.png" 2>/dev/null
    span=$(awk -v a="$w0" -v b="$w1" 'BEGIN {print b - a}')
    spans[$key]=$span
    {
        echo "  $key, threads (% of one core):"
        awk -v s="$span" -v k="$tick" 'NR == FNR {a[$1] = $2; next}
            $1 != "all" {p = 100 * ($2 - a[$1]) / k / s; if (p >= 1) printf "    %-16s %5.0f\n", $3, p}' \
            "$work/ticks0" "$work/ticks1" | sort -k2 -nr
    } >&2
    fps[$key]=$(awk -v a="$f0" -v b="$f1" -v s="$span" 'BEGIN {printf "%.1f", (b - a) / s}')
    dfps[$key]=$(awk '{if ($2 > 0) printf "%.1f", $1 / $2}' "$work/$key.damage")
    local ms
    ms=$(awk -v k="$tick" 'NR == FNR {a[$1] = $2; next} $1 == "all" {print 1000 * ($2 - a[$1]) / k}' \
        "$work/ticks0" "$work/ticks1")
    cpu[$key]=$(awk -v m="$ms" -v s="$span" 'BEGIN {printf "%.0f", m / 10 / s}')
    msf[$key]=$(awk -v m="$ms" -v n="$((f1 - f0))" 'BEGIN {if (n > 0) printf "%.0f", m / n; else print "-"}')
    mem[$key]=$(peak_mb "$pid")
    echo "  $key: ${fps[$key]} fps (X Damage ${dfps[$key]:--}), ${cpu[$key]} % of a core," \
        "${msf[$key]} core-ms a frame, ${mem[$key]} MB peak, load ${load[$key]}, over $span s" >&2
}

# The share of the watched region that changed each second: the largest, and how many seconds
# changed by more than a share.
watch_max() { sort -g "$work/$1.watch" | tail -1; }
watch_count_over() { awk -v t="$2" '$1 > t {n++} END {print n + 0}' "$work/$1.watch"; }
watch_samples() { wc -l <"$work/$1.watch"; }
# A watched region has come to rest: its last second changed by 400 pixels at most.
came_to_rest() { [[ -s $work/$1.watch ]] && awk 'END {exit !($1 <= 0.0005)}' "$work/$1.watch"; }
# The break's seconds: at least one (the next turn's aim comes up within a few seconds), the
# table changing in every one of them (the camera following the balls, or a few balls rolling in
# the distance: 400 pixels at least) but the last, in which it may have come to rest.
moving_through() {
    local n
    n=$(watch_samples "$1")
    came_to_rest "$1" && n=$((n - 1))
    ((n >= 1)) && [[ $(head -n "$n" "$work/$1.watch" | awk '$1 > 0.0005 {k++} END {print k + 0}') -eq $n ]]
}

# verify KEY COND WHY: the check of a measured scene.
verify() {
    if eval "$2"; then check[$1]=ok; else fail "$1" "$3"; fi
}

# ---- Cuevora ------------------------------------------------------------------------------------
# cuevora ROUND KIND: one start on a fresh HOME (KIND plain or effects, whose settings are the
# plain start's with bloom, SMAA and depth of field on), its scenes measured.
cuevora() {
    local round=$1 kind=$2
    local home=$work/home-cuevora-$kind-$round log=$work/cuevora-$kind-$round.swaps
    local suffix=""
    [[ $kind == effects ]] && suffix=-effects
    echo "Cuevora, $kind, round $round..." >&2
    if [[ $kind == effects ]]; then
        local plain
        plain=$(find "$work"/home-cuevora-plain-* -name gfx.ini 2>/dev/null | head -1)
        if [[ -z $plain ]]; then
            fail "cuevora.aiming$suffix.$round" "no settings from a plain start to turn the effects on in"
            return
        fi
        local rel=${plain#"$work"/home-cuevora-plain-*/}
        mkdir -p "$home/$(dirname "$rel")"
        python3 - "$plain" "$home/$rel" <<'PY'
import json, sys
gfx = json.load(open(sys.argv[1]))
gfx.update(bloom="1", smaa="1", blur="1", fixedDOF="1")
json.dump(gfx, open(sys.argv[2], "w"), indent=4)
PY
    fi
    start "$log" "$home" "$build/bin/cuevora"
    local c=$started
    if ! cuevora_menu; then
        fail "cuevora.menu.$round" "$why"
        stop "$c"
        return
    fi
    if [[ $kind == plain ]]; then
        measure "cuevora.menu.$round" "$c" "$log" "$whole"
        verify "cuevora.menu.$round" '[[ $(watch_count_over cuevora.menu.$round 0) -eq 0 ]] && x is cuevora-menu' \
            "the menu moved or was gone while measured"
    fi
    if ! cuevora_match 1; then
        fail "cuevora.aiming$suffix.$round" "$why"
        stop "$c"
        return
    fi
    measure "cuevora.aiming$suffix.$round" "$c" "$log" "$table"
    verify "cuevora.aiming$suffix.$round" \
        '[[ $(watch_count_over cuevora.aiming$suffix.$round 0.001) -eq 0 ]] && x is cuevora-break' \
        "the table moved or the aim was gone while measured"

    # The break: the stroke must strike (the table moves) and the balls go on moving.
    if ! x stroke 60000; then
        fail "cuevora.break$suffix.$round" "the stroke struck nothing"
        stop "$c"
        return
    fi
    measure "cuevora.break$suffix.$round" "$c" "$log" "$table" cuevora-aiming
    verify "cuevora.break$suffix.$round" 'moving_through cuevora.break$suffix.$round' \
        "the balls were not moving through the break's seconds"
    stop "$c"
}

# ---- foobillardplus -----------------------------------------------------------------------------
# peer ROUND: 8-ball between two human players, its title clicked past; the aiming view, its
# menu, then the break with Return.
peer() {
    local round=$1 p="" try
    echo "foobillardplus, round $round..." >&2
    for try in 1 2 3; do
        local log=$work/peer-$round-$try.swaps
        start "$log" "$work/home-peer-$round-$try" "$peer" --geometry 1280x720 --vsync off --8ball --p1 human --p2 human
        p=$started
        for _ in $(seq 600); do
            [[ $(frames "$log") -gt 10 ]] && break
            alive "$p" || break
            sleep 0.2
        done
        if alive "$p" && [[ $(frames "$log") -gt 10 ]]; then break; fi
        echo "  the peer did not start ($(tail -1 "$log.out")); again" >&2
        stop "$p"
        p=""
    done
    if [[ -z $p ]]; then
        fail "peer.aiming.$round" "foobillardplus did not start in three tries"
        return
    fi
    # Its title over the table gives way to a click; then the table keeps still.
    x focus
    local deadline=$((SECONDS + 120))
    until ((SECONDS > deadline)); do
        x click 640 300
        x wait-is peer-aiming 5000 && x wait-still $peer_table 2000 6000 >/dev/null && break
    done
    if ! x is peer-aiming; then
        fail "peer.aiming.$round" "its aiming view never settled"
        stop "$p"
        return
    fi
    measure "peer.aiming.$round" "$p" "$log" "$peer_table"
    verify "peer.aiming.$round" '[[ $(watch_count_over peer.aiming.$round 0.001) -eq 0 ]] && x is peer-aiming' \
        "the table moved (its title still up?) or the strength bar was gone while measured"

    x key Escape
    if x wait-is peer-menu 20000; then
        sleep 2
        measure "peer.menu.$round" "$p" "$log" "$whole"
        verify "peer.menu.$round" 'x is peer-menu' "its menu was gone while measured"
    else
        fail "peer.menu.$round" "its menu never came up"
    fi
    x key Escape
    if ! x wait-is peer-aiming 20000 || ! x wait-still $peer_table 2000 30000 >/dev/null; then
        fail "peer.break.$round" "its aiming view did not come back after the menu"
        stop "$p"
        return
    fi
    x key Return
    if ! x wait-change $peer_table 20000 >/dev/null; then
        fail "peer.break.$round" "the shot struck nothing"
        stop "$p"
        return
    fi
    measure "peer.break.$round" "$p" "$log" "$peer_table" peer-aiming
    verify "peer.break.$round" 'moving_through peer.break.$round' \
        "the balls were not moving through the break's seconds"
    stop "$p"
}

for round in $(seq "$rounds"); do
    cuevora "$round" plain
    peer "$round"
    cuevora "$round" effects
done

# ---- the table ---------------------------------------------------------------------------------
# median PROGRAM SCENE ARRAY: the median over the rounds whose check passed ("-" for none).
median() {
    local -n figures=$3
    local r values=()
    for r in $(seq "$rounds"); do
        local key=$1.$2.$r
        [[ ${check[$key]:-} == ok && -n ${figures[$key]:-} && ${figures[$key]} != - ]] && values+=("${figures[$key]}")
    done
    if ((${#values[@]} == 0)); then echo -; return; fi
    printf '%s\n' "${values[@]}" | sort -g | awk '{v[NR] = $1} END {if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
passed() {
    local r n=0
    for r in $(seq "$rounds"); do [[ ${check[$1.$2.$r]:-} == ok ]] && n=$((n + 1)); done
    echo "$n/$rounds"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a != "-" && b != "-" && b > 0) printf "%.2f", a / b; else print "-"}'; }
loads() {
    local r all=()
    for r in $(seq "$rounds"); do [[ -n ${load[$1.$2.$r]:-} ]] && all+=("${load[$1.$2.$r]}"); done
    echo "${all[*]:--}"
}

echo
echo "| scene | Cuevora core-ms/frame | peer core-ms/frame | ratio | Cuevora fps (swaps / X Damage) | peer fps (swaps / X Damage) | fps ratio | Cuevora % of a core | peer % of a core | Cuevora peak MB | peer peak MB | checked (Cuevora, peer) |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
for s in menu aiming break aiming-effects break-effects; do
    q=${s%%-*}
    cm=$(median cuevora "$s" msf) pm=$(median peer "$q" msf)
    cf=$(median cuevora "$s" fps) pf=$(median peer "$q" fps)
    echo "| $s | $cm | $pm | $(ratio "$cm" "$pm") | $cf / $(median cuevora "$s" dfps) | $pf / $(median peer "$q" dfps) |" \
        "$(ratio "$cf" "$pf") | $(median cuevora "$s" cpu) | $(median peer "$q" cpu) | $(median cuevora "$s" mem) |" \
        "$(median peer "$q" mem) | $(passed cuevora "$s"), $(passed peer "$q") |"
done
echo
echo "Medians over the rounds whose scene passed its check; the effects rows are held against the peer's"
echo "same scene. Load average (1 min) at the start and end of each scene, Cuevora's: aiming $(loads cuevora aiming);"
echo "break $(loads cuevora break); the peer's: aiming $(loads peer aiming); break $(loads peer break)."
renderer=$(glxinfo -B 2>/dev/null | awk -F': ' '/OpenGL renderer/ {print $2}' || true)
echo "$secs s per scene, $rounds rounds, 1280 x 720 on Xvfb (${renderer:-Mesa, software}), $(nproc) processors."
if ((failures > 0)); then
    echo
    echo "Not measured or not what they name:"
    for key in "${!check[@]}"; do [[ ${check[$key]} != ok ]] && echo "- $key: ${check[$key]}"; done | sort
    exit 1
fi
