#!/bin/sh
# The game logic in a bare interpreter, ours against CRuby: the cases
# bench/cases/logic_objects.rb and logic_hashes.rb (N entities moved and
# bounced each tick) run by a plain `mruby` binary built on this build's
# interpreter, and by `ruby` (Debian's CRuby, no JIT) when it is installed,
# in turns. Prints each run's median tick in milliseconds, the median of the
# rounds and the ratio ours / CRuby. Not a test: nothing here is timed by CI.
#
#   bench/logic.sh                  ROUNDS (default 5) rounds of both cases
#   CALLGRIND=1 bench/logic.sh      instructions per entity per tick instead
#                                   (callgrind, TICKS and 1 tick, the difference)
#   CPU=1 bench/logic.sh            processor time of a tick instead of its
#                                   wall time (user and system time of a run
#                                   of TICKS + 1 ticks less a run of 1, per
#                                   tick): steadier on a loaded machine, where
#                                   a tick's wall time is mostly waiting
#
# BUILD_DIR (default build-bench) is configured as RelWithDebInfo and its
# interpreter built first. N (default 20000) entities, TICKS (default 100)
# ticks a run. BASELINE_MRUBY=<a bare mruby of another build> (such as
# build-bench/bare-mruby copied away before a change) runs in turns too.
# The game case itself: bench/run.sh logic_objects 20000 (game_ms).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
n=${N:-20000}
ticks=${TICKS:-100}
rounds=${ROUNDS:-5}
baseline=${BASELINE_MRUBY:-}

# The bare interpreter, $mruby, and $runners: name=command pairs (ours, the
# baseline when given, CRuby when installed), run in this order each round.
. "$root/bench/bare_mruby.sh"

if [ "${CALLGRIND:-0}" = 1 ]; then
  scratch=$(mktemp -d /tmp/lumen-logic-XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$scratch/out" "$1" "$2" "$n" "$3" >/dev/null 2>&1
    sed -n 's/^summary: //p' "$scratch/out"
  }
  printf '%-8s %-10s %s\n' case runner instructions/entity/tick
  for kind in objects hashes; do
    for pair in $runners; do
      name=${pair%%=*}
      command=${pair#*=}
      one=$(instructions "$command" "$root/bench/cases/logic_$kind.rb" 1)
      more=$(instructions "$command" "$root/bench/cases/logic_$kind.rb" $((ticks + 1)))
      printf '%-8s %-10s %s\n' "$kind" "$name" $(((more - one) / (ticks * n)))
    done
  done
  exit 0
fi

# Milliseconds of processor time a tick takes: a run of 1 tick (loading,
# the entities made) taken from one of TICKS + 1.
cpu_ms() {
  /usr/bin/time -f '%U %S' -o "$scratch/time" "$1" "$2" "$n" 1 >/dev/null
  one=$(awk '{ print $1 + $2 }' "$scratch/time")
  /usr/bin/time -f '%U %S' -o "$scratch/time" "$1" "$2" "$n" $((ticks + 1)) >/dev/null
  awk -v one="$one" -v ticks="$ticks" '{ printf "%.3f", ($1 + $2 - one) * 1000 / ticks }' "$scratch/time"
}

median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

if [ "${CPU:-0}" = 1 ]; then
  scratch=$(mktemp -d /tmp/lumen-logic-XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
fi

round=1
while [ "$round" -le "$rounds" ]; do
  line="round $round:"
  for kind in objects hashes; do
    for pair in $runners; do
      name=${pair%%=*}
      if [ "${CPU:-0}" = 1 ]; then
        ms=$(cpu_ms "${pair#*=}" "$root/bench/cases/logic_$kind.rb")
      else
        ms=$("${pair#*=}" "$root/bench/cases/logic_$kind.rb" "$n" "$ticks")
      fi
      eval "${kind}_$name=\"\${${kind}_$name:-} $ms\""
      line="$line $kind/$name $ms"
    done
  done
  echo "$line"
  round=$((round + 1))
done

what="ms per tick"
[ "${CPU:-0}" = 1 ] && what="processor ms per tick"
echo "median $what of $rounds rounds, N=$n, $ticks ticks a run:"
for kind in objects hashes; do
  ours=$(eval "echo \$${kind}_ours" | median)
  line="  $kind: ours $ours"
  if [ -n "$baseline" ]; then
    base=$(eval "echo \$${kind}_baseline" | median)
    line="$line, baseline $base"
  fi
  if [ -n "$ruby" ]; then
    cruby=$(eval "echo \$${kind}_cruby" | median)
    line="$line, CRuby $cruby, ours/CRuby $(awk "BEGIN { printf \"%.2f\", $ours / $cruby }")"
    [ -n "$baseline" ] && line="$line, baseline/CRuby $(awk "BEGIN { printf \"%.2f\", $base / $cruby }")"
  fi
  echo "$line"
done
