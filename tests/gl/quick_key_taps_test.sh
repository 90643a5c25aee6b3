#!/bin/sh
# Quick key taps in a real window (run under xvfb-run): xdotool taps A
# twenty times, then opens the console, types, taps BackSpace twelve times
# and Return once. Every tap must count: twenty presses and twenty
# releases of A, twelve characters deleted, the command evaluated. Last, A
# pressed, released and pressed again at once must end held. Each tap
# waits for the game to have seen the one before, so that a loaded machine
# never folds two taps into one tick.
# Usage: quick_key_taps_test.sh <dist dir> <game dir>
set -u
dist=$1
game=$2
command -v xdotool >/dev/null 2>&1 || { echo "xdotool is missing (scripts/setup-debian.sh installs it)"; exit 77; }
scratch=$(mktemp -d /tmp/lumen-keytaps-XXXXXX)
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT
cp -a "$dist/." "$scratch/install/" 2>/dev/null || { mkdir -p "$scratch/install" && cp -a "$dist/." "$scratch/install/"; }
mkdir -p "$scratch/data"
env -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  XDG_DATA_HOME="$scratch/data" "$scratch/install/lumenforge" "$game" >"$scratch/out" 2>&1 &
pid=$!

fail() {
  echo "* ERROR: $1"
  echo "--- game output:"
  cat "$scratch/out"
  exit 1
}

# Slower checking builds stretch the waits (see tests/e2e/game_runner.h).
scale=${LUMEN_TEST_TIME_SCALE:-1}

# How many whole output lines $1 the game has printed so far.
count_lines() {
  grep -cxF "$1" "$scratch/out"
}

# Waits up to $2 seconds (times the scale) for a whole output line $1, one
# more than the $3 counted before (a report is printed each time its value
# changes, so the same line can come again).
wait_for_line() {
  i=0
  while [ "$i" -lt $(($2 * 10 * scale)) ]; do
    [ "$(count_lines "$1")" -gt "${3:-0}" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

window=$(timeout $((30 * scale)) xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "the game's window did not appear"
xdotool windowfocus --sync "$window" || fail "the window could not take the keyboard focus"
wait_for_line "FOCUS yes" 30 || fail "the game never had the keyboard focus"

# xdotool sends a tap's press and release back to back: both arrive before
# one tick.
n=1
while [ "$n" -le 20 ]; do
  xdotool key a
  wait_for_line "A downs=$n ups=$n" 5 || fail "tap $n of A: $(grep '^A ' "$scratch/out" | tail -n 1)"
  n=$((n + 1))
done

xdotool key grave
wait_for_line "CONSOLE shown" 10 || fail "the console did not open"
xdotool type --delay 60 12345678901234
wait_for_line "PROMPT [12345678901234]" 10 || fail "typed text: $(grep '^PROMPT ' "$scratch/out" | tail -n 1)"
text=12345678901234
n=1
while [ "$n" -le 12 ]; do
  # Typing printed this prompt once already.
  text=${text%?}
  seen=$(count_lines "PROMPT [$text]")
  xdotool key BackSpace
  wait_for_line "PROMPT [$text]" 5 "$seen" || fail "BackSpace $n: $(grep '^PROMPT ' "$scratch/out" | tail -n 1)"
  n=$((n + 1))
done
xdotool key Return
wait_for_line "ANSWER => 12" 10 || fail "Return did not evaluate the command"
# Nothing counted twice afterwards.
sleep 0.3
[ "$(grep '^A ' "$scratch/out" | tail -n 1)" = "A downs=20 ups=20" ] || fail "A counted again"

# A pressed, released and pressed again back to back is held afterwards,
# and free once released. SDL takes a press less than 2 ms after the
# release of the same key for a repeat, hence the gap.
seen=$(count_lines "CONSOLE hidden")
xdotool key grave
wait_for_line "CONSOLE hidden" 10 "$seen" || fail "the console did not close"
seen=$(count_lines "HELD-A yes")
xdotool keydown --delay 0 a keyup --delay 2 a keydown --delay 0 a
wait_for_line "HELD-A yes" 5 "$seen" || fail "A pressed again is not held: $(grep '^A ' "$scratch/out" | tail -n 1)"
seen=$(count_lines "HELD-A no")
xdotool keyup a
wait_for_line "HELD-A no" 5 "$seen" || fail "A released is still held"
echo "quick key taps: all seen"
exit 0
