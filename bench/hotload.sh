#!/bin/sh
# Benchmark of the hot reload's source poll and of recording: a game that
# requires N small files (N + 6 watched in all) times the 60th-tick poll,
# the other ticks' checks, and the recording's per-tick work. Not a test.
#
#   bench/hotload.sh [N]     N defaults to 194 (200 watched files)
#
# BUILD_DIR (default build-bench) is configured as RelWithDebInfo and built
# first; the game prints medians of 30 polls in milliseconds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
count=${1:-194}

. "$root/bench/game_install.sh"
mkdir -p "$scratch/game/app/lib"
i=1
while [ "$i" -le "$count" ]; do
  echo "BENCH_FILE_$i = $i" > "$scratch/game/app/lib/f$i.rb"
  i=$((i + 1))
done
{ echo "BENCH_FILES = $count"; cat "$root/bench/cases/hotload_poll.rb"; } > "$scratch/game/app/main.rb"
env -u DISPLAY -u WAYLAND_DISPLAY \
  SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  XDG_DATA_HOME="$scratch/data" \
  timeout -s KILL 120 "$scratch/install/lumenforge" "$scratch/game" | grep '^BENCH'
