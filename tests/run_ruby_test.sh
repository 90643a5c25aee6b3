#!/bin/sh
# Runs one Ruby test file inside the executable, headless, from a private
# copy of the installation folder (logs and saves never collide between
# parallel tests). Usage: run_ruby_test.sh <dist dir> <game dir> <test file>
# A test that asserts nothing fails here: --test lets it pass as
# inconclusive, as it must for games, but the project's own tests must
# check something. The time limit only catches a hang: the interpreter's
# faults file runs its whole table twice and took over 120 s at a load of 60.
set -u
dist=$1
game=$2
test_file=$3
scratch=$(mktemp -d /tmp/lumen-rubytest-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -a "$dist/." "$scratch/install/" 2>/dev/null || { mkdir -p "$scratch/install" && cp -a "$dist/." "$scratch/install/"; }
mkdir -p "$scratch/data"
env -u DISPLAY -u WAYLAND_DISPLAY \
  SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 XDG_DATA_HOME="$scratch/data" \
  timeout -s KILL 540 "$scratch/install/lumenforge" "$game" --test "$test_file" >"$scratch/out" 2>&1
status=$?
cat "$scratch/out"
[ "$status" -eq 0 ] || exit "$status"
inconclusive=$(grep -E '^[1-9][0-9]* test\(s\) inconclusive\.$' "$scratch/out")
if [ -n "$inconclusive" ]; then
  echo "* ERROR: $test_file: $inconclusive Each test must make an assertion (assert.ok! after checks of its own)."
  exit 1
fi
