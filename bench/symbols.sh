#!/bin/sh
# Benchmark of the interpreter's Symbol table: a game interns N new Symbols
# once (bench/cases/symbol_interning.rb) and prints the time they took and
# the time of to_sym of a Symbol that exists already. Not a test.
#
#   bench/symbols.sh [N...]     N defaults to 10000 and 40000
#
# BUILD_DIR (default build-bench) is configured as RelWithDebInfo and built
# first; each size runs REPEAT times (default 3) and the run with the median
# time is shown. BASELINE_DIST, a dist folder of another build, runs that
# build too, in turns with this one.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
repeat=${REPEAT:-3}

. "$root/bench/game_install.sh"
mkdir -p "$scratch/game/app"

# run_game DIST N: the game's BENCH line.
run_game() {
  { echo "BENCH_N = $2"; cat "$root/bench/cases/symbol_interning.rb"; } > "$scratch/game/app/main.rb"
  env -u DISPLAY -u WAYLAND_DISPLAY \
    SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    XDG_DATA_HOME="$scratch/data" \
    timeout -s KILL 1200 "$1/lumenforge" "$scratch/game" 2>&1 | grep '^BENCH' || true
}

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

# The line with the median new_ms of the lines given.
median() {
  count=$(printf '%s' "$1" | grep -c . || true)
  [ "$count" -gt 0 ] || { echo "(no result: the run failed)"; return 0; }
  printf '%s' "$1" | while read -r line; do echo "$(field "$line" new_ms) $line"; done |
    sort -n | sed -n "$(((count + 1) / 2))p" | cut -d' ' -f2-
}

show() {
  printf '%-9s %8s %12s %12s %13s\n' "$1" "$(field "$2" new)" "$(field "$2" new_ms)" "$(field "$2" per_new_us)" \
    "$(field "$2" existing_us)"
}

printf '%-9s %8s %12s %12s %13s\n' build N new_ms per_new_us existing_us
for n in ${*:-10000 40000}; do
  runs=""
  base_runs=""
  i=0
  while [ "$i" -lt "$repeat" ]; do
    if [ -n "${BASELINE_DIST:-}" ]; then
      base_runs="$base_runs$(run_game "$BASELINE_DIST" "$n")
"
    fi
    runs="$runs$(run_game "$scratch/install" "$n")
"
    i=$((i + 1))
  done
  [ -n "${BASELINE_DIST:-}" ] && show baseline "$(median "$base_runs")"
  show this "$(median "$runs")"
done
