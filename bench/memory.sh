#!/bin/sh
# Memory over time: runs the memory_* games of bench/cases headless and samples the process's resident set
# size once a second. Prints RSS after 10 s, at the end, the peak, and the growth after the first 10 s, for
# the native draw path and for the Ruby reference path. Not a test: CI neither runs nor times it.
#
#   bench/memory.sh                       both games, N = 5000, 600 s each (about 20 minutes; runs in parallel)
#   SECONDS_RUN=60 bench/memory.sh        shorter runs
#   BUILD_DIR=build bench/memory.sh       measure another build (default build-bench, RelWithDebInfo)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
seconds=${SECONDS_RUN:-600}
n=${N:-5000}

if [ -z "${BUILD_DIR:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target lumenforge >/dev/null
fi

scratch=$(mktemp -d /tmp/lumen-memory-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -a "$build/dist" "$scratch/install"

# run_game CASE REFERENCE(0|1): prints one result line.
run_game() {
  tag="$1-ref$2"
  game="$scratch/game-$tag"
  mkdir -p "$game/app" "$scratch/data-$tag"
  # The game quits on its own after the wanted ticks; the timeout is a safety net for slow machines.
  { echo "BENCH_N = $n"; echo "BENCH_TICKS = $((seconds * 60))"; cat "$root/bench/cases/$1.rb"; } > "$game/app/main.rb"
  if [ "$2" = 1 ]; then reference=1; else reference=; fi
  env -u DISPLAY -u WAYLAND_DISPLAY \
    SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 XDG_DATA_HOME="$scratch/data-$tag" \
    ${reference:+LUMENFORGE_REFERENCE_DRAW=1} \
    timeout -s KILL $((seconds + 60)) "$scratch/install/lumenforge" "$game" >/dev/null 2>&1 &
  pid=$!
  started=$(date +%s)
  t=0 at10="" last="" peak=0 game_pid=""
  while kill -0 "$pid" 2>/dev/null; do
    t=$(($(date +%s) - started))
    # $pid is timeout's; the game is its child.
    [ -n "$game_pid" ] || game_pid=$(pgrep -P "$pid" lumenforge || true)
    kb=""
    [ -n "$game_pid" ] && kb=$(sed -n 's/^VmRSS:[^0-9]*\([0-9]*\).*/\1/p' "/proc/$game_pid/status" 2>/dev/null || true)
    if [ -n "$kb" ]; then
      last=$kb
      [ "$kb" -gt "$peak" ] && peak=$kb
      [ -z "$at10" ] && [ "$t" -ge 10 ] && at10=$kb
    fi
    sleep 1
  done
  wait "$pid" || true
  [ -n "$at10" ] || at10=$last
  printf '%-20s %-9s %6s s %9s MB %9s MB %9s MB %9s MB\n' "$1" "$([ "$2" = 1 ] && echo reference || echo native)" \
    "$t" "$((at10 / 1024))" "$((last / 1024))" "$((peak / 1024))" "$(((last - at10) / 1024))"
}

printf '%-20s %-9s %8s %12s %12s %12s %12s\n' case path ran rss_at_10s rss_end rss_peak growth
for c in memory_hash_solids memory_own_array; do
  for r in 0 1; do run_game "$c" "$r" > "$scratch/result-$c-$r" & done
done
wait
cat "$scratch"/result-*
