#!/bin/sh
# Everyday core methods in the bare interpreter (bench/bare_mruby.sh builds
# it in BUILD_DIR, default build-bench; MRUBY names another binary, such as
# one of a build before a change) against CRuby (when `ruby` is installed), in turns: each case runs in one, then the other, three
# times; the best of three is shown, in ms per run of the case's body.
# COUNT=1 counts instructions under callgrind instead (the interpreter
# only; a run of the set-up alone is subtracted), for a loaded machine
# where wall time is noise. Not a test: nothing here is timed by CI.
#
#   bench/core_methods.sh [CASE...]   default: every case in bench/core/cases.rb
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${MRUBY:-}" ]; then
  mruby=$MRUBY
else
  build=${BUILD_DIR:-$root/build-bench}
  baseline=
  . "$root/bench/bare_mruby.sh"
fi
cases_rb=$root/bench/core/cases.rb
names=${*:-$(sed -n "s/^  '\([a-z_]*\)' => .*/\1/p" "$cases_rb")}

best() { sort -n | head -1; }

if [ "${COUNT:-0}" = 1 ]; then
  reps=${REPS:-3}
  scratch=$(mktemp -d /tmp/lumen-core-XXXXXX)
  trap 'rm -rf "$scratch"' EXIT
  irs() {
    valgrind --tool=callgrind --callgrind-out-file="$scratch/out" \
      "$mruby" "$cases_rb" "$1" "$2" >/dev/null 2>"$scratch/log"
    sed -n 's/.*Collected : *//p' "$scratch/log" | tr -d ,
  }
  printf '%-18s %14s\n' case Ir/run
  for name in $names; do
    base=$(irs "$name" 0)
    full=$(irs "$name" "$reps")
    printf '%-18s %14d\n' "$name" $(( (full - base) / reps ))
  done
  exit 0
fi

printf '%-18s %10s %10s %7s\n' case ours_ms ruby_ms ratio
for name in $names; do
  ours=""; theirs=""
  for turn in 1 2 3; do
    ours="$ours $("$mruby" "$cases_rb" "$name" | cut -d' ' -f2)"
    if command -v ruby >/dev/null; then
      theirs="$theirs $(ruby --disable-gems "$cases_rb" "$name" | cut -d' ' -f2)"
    fi
  done
  o=$(echo $ours | tr ' ' '\n' | best)
  if [ -n "$theirs" ]; then
    r=$(echo $theirs | tr ' ' '\n' | best)
    printf '%-18s %10s %10s %7s\n' "$name" "$o" "$r" "$(echo "$o $r" | awk '{ printf "%.1f", $1 / $2 }')"
  else
    printf '%-18s %10s %10s %7s\n' "$name" "$o" - -
  fi
done
