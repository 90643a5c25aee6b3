#!/bin/sh
# Start-up: the time from starting the executable to the first tick of an
# empty game, headless, for one or more installation folders measured in
# turns (a round runs each folder once), so that a busy machine weighs on
# all of them alike. Prints each folder's median, fastest and slowest run
# and the size of its executable. Not a test: CI neither runs nor times it.
#
#   bench/startup.sh DIST [DIST...]      e.g. build/dist and a copy of an older one
#   ROUNDS=20 bench/startup.sh ...       more rounds (default 10)
set -eu
[ $# -ge 1 ] || { echo "usage: $0 DIST [DIST...]" >&2; exit 2; }
rounds=${ROUNDS:-10}
scratch=$(mktemp -d /tmp/lumen-startup-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/game/app" "$scratch/data"
cat >"$scratch/game/app/main.rb" <<'RUBY'
def tick args
  t = Time.now
  puts "FIRST_TICK #{t.to_i}.#{format('%06d', t.usec)}"
  args.runtime.request_quit
end
RUBY

# One run: milliseconds from exec to the game's first tick.
run_once() {
  start=$(date +%s.%N)
  tick=$(env -u DISPLAY -u WAYLAND_DISPLAY \
    SDL_VIDEODRIVER=dummy SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
    SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1 XDG_DATA_HOME="$scratch/data" \
    timeout -s KILL 60 "$1/lumenforge" "$scratch/game" 2>/dev/null | sed -n 's/^FIRST_TICK //p' | head -1)
  [ -n "$tick" ] && echo "$start $tick" | awk '{ printf "%.1f\n", ($2 - $1) * 1000 }'
}

i=0
for dist in "$@"; do
  : >"$scratch/times-$i"
  i=$((i + 1))
done
round=0
while [ "$round" -lt "$rounds" ]; do
  i=0
  for dist in "$@"; do
    run_once "$dist" >>"$scratch/times-$i" || true
    i=$((i + 1))
  done
  round=$((round + 1))
done

printf '%-40s %6s %9s %9s %9s %12s\n' installation runs median_ms min_ms max_ms exe_bytes
i=0
for dist in "$@"; do
  sort -n "$scratch/times-$i" | awk -v name="$dist" -v size="$(wc -c <"$dist/lumenforge")" '
    { t[NR] = $1 }
    END { if (NR == 0) { printf "%-40s no run reached its first tick\n", name; exit }
          m = (NR % 2) ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
          printf "%-40s %6d %9.1f %9.1f %9.1f %12d\n", name, NR, m, t[1], t[NR], size }'
  i=$((i + 1))
done
