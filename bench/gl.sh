#!/bin/sh
# GL benchmark of the main thread's drawing: the runtime under Xvfb on Mesa's
# GL renderer, 1280 x 720, and beside it the ceiling program (the same
# quads in one geometry call a frame). Prints for each N the rendered
# frames per second the host measured, the main thread's median time per
# drawn frame (executing the frame's render commands) and the ceiling's
# frames per second. Not a test: nothing here is timed by CI.
#
#   bench/gl.sh                  gl_sprites at N = 1000, 10000, 20000 and
#                                gl_labels at N = 2000
#   bench/gl.sh CASE [N...]      one case at the given sizes
#   bench/gl.sh replay           the same frames replayed by the harness
#                                tests/gl/frame_replay.cpp (no simulation
#                                thread): median ms a frame; with
#                                CALLGRIND=1 instructions a frame instead
#
# BUILD_DIR (default build-bench) is configured as RelWithDebInfo and built
# first; TICKS (default 600, the first 120 are warm-up). BASELINE_DIST, a
# dist folder of another build, runs that build too, in turns with this one.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
ticks=${TICKS:-600}

command -v xvfb-run >/dev/null || { echo "bench/gl.sh: xvfb-run is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 --target lumenforge gl_frame_replay >/dev/null

scratch=$(mktemp -d /tmp/lumen-glbench-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data"
# shellcheck disable=SC2046
c++ -O2 -o "$scratch/gl_ceiling" "$root/bench/gl_ceiling.cpp" $(pkg-config --cflags --libs sdl2) -llodepng

on_xvfb() {
  env -u SDL_RENDER_DRIVER SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    XDG_DATA_HOME="$scratch/data" timeout -s KILL 300 \
    xvfb-run -a -s "-screen 0 1280x720x24" "$@" 2>&1
}

# run_game DIST CASE N: prints "fps main_ms" of one run.
run_game() {
  game="$scratch/game"
  rm -rf "$game"
  mkdir -p "$game/app" "$game/sprites"
  cp "$root/bench/assets/dot.png" "$game/sprites/dot.png"
  { echo "BENCH_N = $3"; echo "BENCH_TICKS = $ticks"; cat "$root/bench/gl_render_rate.rb" "$root/bench/cases/$2.rb"; } \
    > "$game/app/main.rb"
  out=$(on_xvfb env LUMENFORGE_BENCH=1 "$1/lumenforge" "$game" || true)
  fps=$(echo "$out" | sed -n 's/.*GLFPS fps=\([0-9.]*\).*/\1/p' | tail -1 | awk '{ printf "%.1f", $1 }')
  main=$(echo "$out" | sed -n 's/.*main_ms=\([0-9.]*\).*/\1/p' | tail -1)
  echo "${fps:--} ${main:--}"
}

run_ceiling() {
  out=$(on_xvfb "$scratch/gl_ceiling" "$1" "$root/bench/assets/dot.png" || true)
  fps=$(echo "$out" | sed -n 's/.*CEILING fps=\([0-9.]*\).*/\1/p' | tail -1)
  echo "${fps:--}"
}

report() {
  if [ -n "${BASELINE_DIST:-}" ]; then
    set -- "$1" "$2" $(run_game "$BASELINE_DIST" "$1" "$2")
    base="$3 $4"
    set -- "$1" "$2"
  fi
  result=$(run_game "$build/dist" "$1" "$2")
  ceiling="-"
  [ "$1" = gl_sprites ] && ceiling=$(run_ceiling "$2")
  # shellcheck disable=SC2086
  printf '%-11s %6s %9s %9s %11s' "$1" "$2" $result "$ceiling"
  # shellcheck disable=SC2086
  [ -n "${BASELINE_DIST:-}" ] && printf ' %9s %9s' $base
  printf '\n'
}

if [ "${1:-}" = replay ]; then
  for name in Sprites Labels; do
    if [ "${CALLGRIND:-0}" = 1 ]; then
      # Executing the first frame loads the image and rasterises glyphs:
      # five frames are counted, the first among them.
      on_xvfb env REPLAY_FRAMES=4 valgrind --tool=callgrind '--toggle-collect=execute_render_buffer*' \
        --callgrind-out-file="$scratch/callgrind.%p" "$build/tests/gl_frame_replay" --gtest_filter="FrameReplay.$name" |
        sed -n 's/^==[0-9]*== Collected : \([1-9][0-9]*\)/'"$name"' instructions_per_frame=\1/p' |
        awk '{ split($2, f, "="); printf "%s instructions_per_frame=%.1fM\n", $1, f[2] / 5 / 1e6 }'
    else
      on_xvfb "$build/tests/gl_frame_replay" --gtest_filter="FrameReplay.$name" | grep '^REPLAY'
    fi
  done
  exit 0
fi
printf '%-11s %6s %9s %9s %11s' case N fps main_ms ceiling_fps
[ -n "${BASELINE_DIST:-}" ] && printf ' %9s %9s' base_fps base_main
printf '\n'
if [ $# -gt 0 ]; then
  name=$1
  shift
  for n in ${*:-1000 10000 20000}; do report "$name" "$n"; done
  exit 0
fi
for n in 1000 10000 20000; do report gl_sprites "$n"; done
report gl_labels 2000
