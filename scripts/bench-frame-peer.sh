#!/usr/bin/env bash
# Cuevora's offline program and foobillardplus side by side: both in one private Xvfb at
# 1280 x 720, in turn, over the same scenes (the menu, a player aiming, a break; Cuevora's aiming
# and break again with bloom, SMAA and ambient occlusion on, and with depth of field on, each held
# against the peer's same scene, which has no such effects). For each scene
# it counts the frames presented over SECS seconds (every buffer swap, through an LD_PRELOAD
# counter), the processor time the process took over them (all its threads, from /proc) and its
# peak resident memory so far (VmHWM), then prints a table with Cuevora's figures over the
# peer's.
#
#   scripts/bench-frame-peer.sh            (BUILD=build/release SECS=10 by default; KEEP=1 keeps
#                                           the work folder with the programs' output)
#
# Installs foobillardplus from the Debian archive when it is missing. Cuevora is driven through
# its window as a new player drives it (XTest clicks and keys at the places of its 1280 x 720
# screens): the main menu, a new player, the match set-up, the introduction skipped, then the
# aiming view, then the break stroke with the mouse. foobillardplus starts on its title over
# the table, then the player in turn aims, and Escape opens its menu; a match of two computer
# players breaks once the title has gone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-build/release}
secs=${SECS:-10}
peer=/usr/games/foobillardplus

if [[ ! -x $peer ]]; then
    echo "Installing foobillardplus..." >&2
    if [[ $(id -u) -eq 0 ]]; then apt-get install -y foobillardplus >&2; else sudo apt-get install -y foobillardplus >&2; fi
fi
[[ -x $root/$build/bin/cuevora ]] || { echo "No $build/bin/cuevora: build it first" >&2; exit 1; }

work=$(mktemp -d /tmp/bench-frame-peer.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -- "-$p" 2>/dev/null || kill "$p" 2>/dev/null || true; done
    [[ -n ${KEEP:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -shared -fPIC -o "$work/swaps.so" "$root/scripts/bench-frame-peer-swaps.c" -ldl
cc -O2 -o "$work/x" "$root/scripts/bench-frame-peer-x.c" -lX11 -lXtst -lfreeimage
x() { "$work/x" "$@"; }

# A private display: the first free number from 70 on.
n=70
while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
setsid Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=":$n"
for _ in $(seq 600); do [[ -e /tmp/.X11-unix/X$n ]] && break; sleep 0.1; done
[[ -e /tmp/.X11-unix/X$n ]] || { echo "Xvfb did not start on :$n" >&2; exit 1; }
sleep 1

tick=$(getconf CLK_TCK)
frames() { echo $(($(stat -c %s "$1") / 8)); }
peak_mb() { awk '/VmHWM/ {printf "%d", $2 / 1024}' "/proc/$1/status"; }
# One snapshot of a process's processor ticks, in one read: the whole process ("all"), then
# each thread by its id and name.
snapshot() {
    awk 'function ticks(line) { sub(/^[^)]*\) /, "", line); split(line, f, " "); return f[12] + f[13] }
         FNR == 1 && FILENAME ~ /task/ { id = FILENAME; sub(/\/stat$/, "", id); sub(/.*\//, "", id)
                                         name = $0; sub(/^[^(]*\(/, "", name); sub(/\).*$/, "", name)
                                         gsub(/ /, "_", name); print id, ticks($0), name; next }
         FNR == 1 { print "all", ticks($0), "process" }' "/proc/$1/stat" /proc/"$1"/task/*/stat 2>/dev/null
}

declare -A fps cpu mem
# measure NAME SCENE PID LOG: the frames, processor share and peak memory over SECS seconds; each
# thread's share of a core goes to standard error.
measure() {
    local f0 f1 w0 w1
    snapshot "$3" >"$work/ticks0"; w0=$EPOCHREALTIME; f0=$(frames "$4")
    sleep "$secs"
    snapshot "$3" >"$work/ticks1"; w1=$EPOCHREALTIME; f1=$(frames "$4")
    local span
    span=$(awk -v a="$w0" -v b="$w1" 'BEGIN {print b - a}')
    echo "  $1 $2, threads (% of one core):" >&2
    awk -v s="$span" -v k="$tick" 'NR == FNR {a[$1] = $2; next}
        $1 != "all" {p = 100 * ($2 - a[$1]) / k / s; if (p >= 1) printf "    %-16s %5.0f\n", $3, p}' \
        "$work/ticks0" "$work/ticks1" | sort -k2 -nr >&2
    fps[$1.$2]=$(awk -v a="$f0" -v b="$f1" -v s="$span" 'BEGIN {printf "%.1f", (b - a) / s}')
    cpu[$1.$2]=$(awk -v s="$span" -v k="$tick" 'NR == FNR {a[$1] = $2; next}
        $1 == "all" {printf "%.0f", 100 * ($2 - a[$1]) / k / s}' "$work/ticks0" "$work/ticks1")
    mem[$1.$2]=$(peak_mb "$3")
    echo "  $1 $2: ${fps[$1.$2]} fps, ${cpu[$1.$2]} % CPU, ${mem[$1.$2]} MB peak" >&2
}

# start LOG HOME PROGRAM ARGS...: the program in its own process group, swaps counted.
start() {
    local log=$1 home=$2
    shift 2
    mkdir -p "$home/.runtime"
    chmod 700 "$home/.runtime"
    : >"$log"
    (cd "$(dirname "$1")" && HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share \
        XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/.runtime ALSOFT_DRIVERS=null LANG=en_US.UTF-8 USER=bench LOGNAME=bench \
        BENCH_SWAP_LOG=$log LD_PRELOAD=$work/swaps.so exec setsid "$@" >"$log.out" 2>&1 </dev/null) &
    pids+=($!)
    started=$!
}
stop() { kill -- "-$1" 2>/dev/null || kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# ---- Cuevora ------------------------------------------------------------------------------------
# to_aiming HOME: Cuevora started on HOME, driven from its main menu to the aiming view of a
# match (a new player, the set-up's Next, the introduction skipped); its process in $c.
to_aiming() {
    start "$work/cuevora-$2.swaps" "$1" "$root/$build/bin/cuevora"
    c=$started
    x wait-mean 960 60 260 18 40 140 120000 >/dev/null  # the main menu's red logo bar
    sleep 2
    # The menu takes clicks once its opening has played (a few seconds): the first start measures
    # it meanwhile, the others wait as long.
    if [[ $2 == plain ]]; then measure cuevora menu "$c" "$work/cuevora-$2.swaps"; else sleep "$secs"; fi

    # Play, a new player (name, surname, nickname, Save), the set-up's Next.
    x click 250 235; sleep 3
    for pos in "670 205 Ana" "670 255 Perez" "670 305 Ace"; do
        set -- $pos
        x click "$1" "$2"; x type "$3"; sleep 0.5
    done
    sleep 1; x click 248 629; sleep 5
    x click 248 629
    # The introduction's white banner, then clicks until the aiming view settles.
    x wait-mean 300 410 680 40 200 256 180000 >/dev/null || true
    for _ in $(seq 20); do
        x click 640 200
        sleep 3
        x wait-still 0 80 1280 610 1500 4000 >/dev/null && break
    done
    sleep 2
}
# strike: the break, the stroke key held, the mouse drawn back, then pushed forward.
strike() {
    x key s down
    x drag 0 60 20 20
    sleep 0.3
    x drag 0 -200 40 3
    x key s up
}

echo "Cuevora..." >&2
to_aiming "$work/home-cuevora" plain
measure cuevora aiming "$c" "$work/cuevora-plain.swaps"
strike
measure cuevora break "$c" "$work/cuevora-plain.swaps"
stop "$c"

# The same with post effects, on the settings the first start wrote (its detected qualities):
# bloom, SMAA and ambient occlusion; then depth of field (fixed and following the aim).
settings=$(dirname "$(find "$work/home-cuevora" -name gfx.ini | head -1)")
for fx in effects dof; do
    home=$work/home-$fx
    mkdir -p "$home/$(realpath --relative-to="$work/home-cuevora" "$settings")"
    python3 - "$settings/gfx.ini" "$home/$(realpath --relative-to="$work/home-cuevora" "$settings")/gfx.ini" "$fx" <<'PY'
import json, sys
gfx = json.load(open(sys.argv[1]))
if sys.argv[3] == "effects":
    gfx.update(bloom=True, smaa=1, ssao=True)
else:
    gfx.update(blur=True, fixedDOF=True)
json.dump(gfx, open(sys.argv[2], "w"), indent=1)
PY
    echo "Cuevora, $fx..." >&2
    to_aiming "$home" "$fx"
    measure cuevora "aiming-$fx" "$c" "$work/cuevora-$fx.swaps"
    strike
    measure cuevora "break-$fx" "$c" "$work/cuevora-$fx.swaps"
    stop "$c"
done

# ---- foobillardplus -------------------------------------------------------------------------------
# It opens on its title over the table, then the player in turn aims; Escape opens its menu over
# the table. (It needs USER set, or it stops at start.)
echo "foobillardplus..." >&2
start "$work/peer.swaps" "$work/home-peer" "$peer" --geometry 1280x720 --vsync off --p1 human --p2 human
p=$started
for _ in $(seq 600); do [[ $(frames "$work/peer.swaps") -gt 10 ]] && break; sleep 0.2; done
sleep 12
measure peer aiming "$p" "$work/peer.swaps"
x key Escape
sleep 2
measure peer menu "$p" "$work/peer.swaps"
stop "$p"

# Two computer players: the first breaks as soon as the title has gone.
start "$work/peer2.swaps" "$work/home-peer2" "$peer" --geometry 1280x720 --vsync off --p1 ai --p2 ai
p=$started
for _ in $(seq 600); do [[ $(frames "$work/peer2.swaps") -gt 10 ]] && break; sleep 0.2; done
sleep 6
measure peer break "$p" "$work/peer2.swaps"
stop "$p"

# ---- the table ---------------------------------------------------------------------------------
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
echo
echo "| scene | Cuevora fps | peer fps | fps ratio | Cuevora CPU % | peer CPU % | CPU ratio | Cuevora peak MB | peer peak MB |"
echo "|---|---|---|---|---|---|---|---|---|"
# The scenes with post effects are held against the peer's same scene (it has no such effects).
for s in menu aiming break aiming-effects break-effects aiming-dof break-dof; do
    p=${s%%-*}
    echo "| $s | ${fps[cuevora.$s]} | ${fps[peer.$p]} | $(ratio "${fps[cuevora.$s]}" "${fps[peer.$p]}") |" \
        "${cpu[cuevora.$s]} | ${cpu[peer.$p]} | $(ratio "${cpu[cuevora.$s]}" "${cpu[peer.$p]}") |" \
        "${mem[cuevora.$s]} | ${mem[peer.$p]} |"
done
echo
renderer=$(glxinfo -B 2>/dev/null | awk -F': ' '/OpenGL renderer/ {print $2}' || true)
echo "$secs s per scene, 1280 x 720 on Xvfb (${renderer:-Mesa, software}), $(nproc) processors."
