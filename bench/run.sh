#!/bin/sh
# Benchmarks of the draw path and the audio passage: runs each fixture game
# in bench/cases headless for a fixed number of ticks with LUMENFORGE_BENCH
# set, and prints the medians the host measured. Not a test: nothing here is timed by CI.
#
#   bench/run.sh                 every case at N = 1000, 10000 and 20000,
#                                then the moving-sprites search
#   bench/run.sh CASE [N...]     one case at the given sizes (the gl_* cases
#                                run under bench/gl.sh instead)
#   bench/run.sh audio           the audio cases (audio_entries, audio_streams,
#                                audio_static_start) at their usual sizes
#
# BUILD_DIR (default build-bench) is configured as RelWithDebInfo and built
# first; TICKS (default 360, the first 60 are warm-up) sets the run length;
# each size runs REPEAT times (default 3) and the run with the median step
# time is shown, since a run now and then lands on a slower core.
# LUMENFORGE_REFERENCE_DRAW=1 in the environment measures the Ruby
# reference path instead of the native one. BASELINE_DIST, a dist folder of
# another build, runs that build too, in turns with this one (its row is
# marked "base").
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
ticks=${TICKS:-360}
repeat=${REPEAT:-3}

. "$root/bench/game_install.sh"

# run_case NAME N [DIST]: prints the host's BENCH line for one run of this
# build or of the dist folder given.
run_case() {
  game="$scratch/game-$1-$2"
  rm -rf "$game"
  mkdir -p "$game/app" "$game/sprites"
  cp "$root/bench/assets/dot.png" "$game/sprites/dot.png"
  { echo "BENCH_N = $2"; echo "BENCH_TICKS = $ticks"; cat "$root/bench/cases/$1.rb"; } > "$game/app/main.rb"
  line=$(env -u DISPLAY -u WAYLAND_DISPLAY \
    SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 XDG_DATA_HOME="$scratch/data" LUMENFORGE_BENCH=1 \
    timeout -s KILL 600 "${3:-$scratch/install}/lumenforge" "$game" 2>&1 >/dev/null | grep '^BENCH' || true)
  rm -rf "$game"
  echo "$line"
}

field() { echo "$1" | tr ' ' '\n' | sed -n "s/^$2=//p"; }

header() {
  printf '%-16s %7s %9s %9s %9s %9s %9s %9s %9s %11s %9s\n' case N tick_ms game_ms walk_ms step_ms step_p95 step_max framework bytes/frame main_ms
}

# The line with the median step time of the runs given ("step line" each).
median_of() {
  count=$(printf '%s' "$1" | grep -c . || true)
  [ "$count" -gt 0 ] || return 0
  printf '%s' "$1" | sort -n | sed -n "$(((count + 1) / 2))p" | cut -d' ' -f2-
}

# Sets $line to the run with the median step time of $repeat runs, and with
# BASELINE_DIST set $base_line to the baseline's, which runs before each.
median_run() {
  i=0
  runs=""
  base_runs=""
  while [ "$i" -lt "$repeat" ]; do
    if [ -n "${BASELINE_DIST:-}" ]; then
      run=$(run_case "$1" "$2" "$BASELINE_DIST")
      [ -n "$run" ] && base_runs="$base_runs$(field "$run" step_ms) $run
"
    fi
    run=$(run_case "$1" "$2")
    [ -n "$run" ] && runs="$runs$(field "$run" step_ms) $run
"
    i=$((i + 1))
  done
  line=$(median_of "$runs")
  base_line=$(median_of "$base_runs")
}

# Sets $line (and $base_line) to the median runs of case $1 at size $2;
# says so and fails when no run of this build gave a result.
median_line() {
  median_run "$1" "$2"
  [ -n "$line" ] && return 0
  printf '%-16s %7s  (no result: the run failed)\n' "$1" "$2"
  return 1
}

report() {
  median_line "$1" "$2" || return 0
  if [ -n "${BASELINE_DIST:-}" ]; then
    row=$line
    line=$base_line
    [ -n "$line" ] && print_row "$1 base" "$2"
    line=$row
  fi
  print_row "$1" "$2"
}

# One row of the table from $line.
print_row() {
  step=$(field "$line" step_ms)
  game=$(field "$line" game_ms)
  printf '%-16s %7s %9s %9s %9s %9s %9s %9s %9s %11s %9s\n' "$1" "$2" "$(field "$line" tick_ms)" "$game" \
    "$(field "$line" walk_ms)" "$step" "$(field "$line" step_p95_ms)" "$(field "$line" step_max_ms)" \
    "$(awk "BEGIN { printf \"%.3f\", $step - $game }")" "$(field "$line" bytes)" "$(field "$line" main_ms)"
}

# Audio cases: the passage that syncs args.audio with the playing sources.
audio_header() {
  printf '%-18s %5s %9s %11s %9s %9s\n' case N audio_ms audio_p95 step_ms step_p95
}

audio_report() {
  median_line "$1" "$2" || return 0
  printf '%-18s %5s %9s %11s %9s %9s\n' "$1" "$2" "$(field "$line" audio_ms)" "$(field "$line" audio_p95_ms)" \
    "$(field "$line" step_ms)" "$(field "$line" step_p95_ms)"
}

audio_cases() {
  audio_header
  for n in 1 32 128; do audio_report audio_entries "$n"; done
  for n in 1 32; do audio_report audio_streams "$n"; done
  for n in 1 4; do audio_report audio_static_start "$n"; done
}

# The largest N whose ticks still fit in 1/60 s: 95 % of the simulation
# steps under 16.67 ms, found by bisection.
moving_sprites_limit() {
  low=0
  high=${MAX_N:-100000}
  while [ $((high - low)) -gt $((low / 50 + 250)) ]; do
    mid=$(((low + high) / 2))
    median_run moving_sprites "$mid"
    p95=$(field "$line" step_p95_ms)
    if [ -n "$p95" ] && awk "BEGIN { exit !($p95 < 16.667) }"; then low=$mid; else high=$mid; fi
    printf '  moving_sprites N=%-7s step_ms=%-8s step_p95=%s\n' "$mid" "$(field "$line" step_ms)" "$p95"
  done
  echo "moving_sprites: largest N holding 60 ticks per second: about $low"
}

if [ $# -gt 0 ]; then
  name=$1
  shift
  if [ "$name" = audio ]; then audio_cases; exit 0; fi
  case $name in audio_*)
    audio_header
    for n in ${*:-32}; do audio_report "$name" "$n"; done
    exit 0 ;;
  esac
  header
  if [ "$name" = moving_sprites_limit ]; then moving_sprites_limit; exit 0; fi
  sizes=${*:-1000 10000 20000}
  for n in $sizes; do report "$name" "$n"; done
  exit 0
fi

header
report empty 0
for name in hash_sprites array_solids attr_sprites attr_sprite_list hash_sprite_list static_sprites labels; do
  for n in 1000 10000 20000; do report "$name" "$n"; done
done
moving_sprites_limit
echo
audio_cases
