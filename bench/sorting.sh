#!/bin/sh
# Sorting and unshift in a bare interpreter, ours against CRuby: the cases
# of bench/sorting.rb (sprite Hashes by depth, 20,000 Integers, Floats and
# Strings sorted, sorted by key and by block, max_by, min_by, sort!,
# unshift) run by a plain `mruby` binary built on this build's interpreter
# and by `ruby` (Debian's CRuby) when it is installed, in turns. Prints the
# median of the rounds per case in milliseconds and the ratio ours / CRuby.
# Not a test: nothing here is timed by CI.
#
#   bench/sorting.sh        ROUNDS (default 5) rounds, REPS (default 7)
#                           runs of each case in a round
#
# BUILD_DIR (default build-bench) is configured as RelWithDebInfo and its
# interpreter built first. BASELINE_MRUBY=<a bare mruby of another build>
# (such as build-bench/bare-mruby copied away before a change) runs in
# turns too.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}
rounds=${ROUNDS:-5}
reps=${REPS:-7}
baseline=${BASELINE_MRUBY:-}

# The bare interpreter, $mruby, and $runners: name=command pairs (ours, the
# baseline when given, CRuby when installed), run in this order each round.
. "$root/bench/bare_mruby.sh"

scratch=$(mktemp -d /tmp/lumen-sorting-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

# Each round appends "case<TAB>ms" lines to one file per runner.
round=1
while [ "$round" -le "$rounds" ]; do
  for pair in $runners; do
    "${pair#*=}" "$root/bench/sorting.rb" "$reps" |
      sed 's/^\(.*[^ ]\)  *\([0-9.][0-9.]*\)$/\1\t\2/' >>"$scratch/${pair%%=*}"
  done
  echo "round $round of $rounds done" >&2
  round=$((round + 1))
done

# The median of the rounds per case, for one runner: "case<TAB>ms".
medians() {
  awk -F '\t' '{ n[$1]++; v[$1, n[$1]] = $2; if (n[$1] == 1) order[++cases] = $1 }
    END {
      for (c = 1; c <= cases; c++) {
        name = order[c]; k = n[name]
        for (i = 1; i <= k; i++) s[i] = v[name, i]
        for (i = 2; i <= k; i++) for (j = i; j > 1 && s[j - 1] > s[j]; j--) { t = s[j]; s[j] = s[j - 1]; s[j - 1] = t }
        print name "\t" s[int((k + 1) / 2)]
      }
    }' "$scratch/$1"
}

for pair in $runners; do medians "${pair%%=*}" >"$scratch/${pair%%=*}.median"; done

echo "median ms of $rounds rounds ($reps runs each):"
header="case"
for pair in $runners; do header="$header	${pair%%=*}"; done
[ -n "$ruby" ] && header="$header	ours/CRuby"
[ -n "$ruby" ] && [ -n "$baseline" ] && header="$header	baseline/CRuby"
{
  echo "$header"
  cut -f1 "$scratch/ours.median" | while IFS= read -r name; do
    line=$name
    for pair in $runners; do
      line="$line	$(awk -F '\t' -v n="$name" '$1 == n { print $2 }' "$scratch/${pair%%=*}.median")"
    done
    if [ -n "$ruby" ]; then
      cruby=$(awk -F '\t' -v n="$name" '$1 == n { print $2 }' "$scratch/cruby.median")
      ours=$(awk -F '\t' -v n="$name" '$1 == n { print $2 }' "$scratch/ours.median")
      line="$line	$(awk "BEGIN { printf \"%.1f\", $ours / $cruby }")"
      if [ -n "$baseline" ]; then
        base=$(awk -F '\t' -v n="$name" '$1 == n { print $2 }' "$scratch/baseline.median")
        line="$line	$(awk "BEGIN { printf \"%.1f\", $base / $cruby }")"
      fi
    fi
    echo "$line"
  done
} | column -t -s '	'
