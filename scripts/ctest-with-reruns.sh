#!/bin/sh
# Runs ctest with the given arguments (the callers give --repeat
# until-pass:3) and, at the end, names every test that passed only on a
# rerun, so that a flaky test stays visible even when the run is green.
# Exits with ctest's status. CTEST names another ctest (default: ctest).
# Usage: ctest-with-reruns.sh <ctest arguments>
set -u
log=$(mktemp /tmp/lumen-ctest-XXXXXX)
trap 'rm -f "$log" "$log.status"' EXIT
{ "${CTEST:-ctest}" "$@" 2>&1; echo $? >"$log.status"; } | tee "$log"
status=$(cat "$log.status")
# ctest prints a result line for every attempt: "12/80 Test #12: name ...
# Passed" or "***Failed" (a rerun's line has no "12/80"). A name with both
# a passing and a failing line passed on a rerun.
reruns=$(awk '
  /^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: / {
    name = $0
    sub(/^ *([0-9]+\/[0-9]+ +)?Test +#[0-9]+: /, "", name)
    sub(/ .*/, "", name)
    if ($0 ~ / Passed +[0-9.]+ sec/) passed[name] = 1
    else if ($0 ~ /\*\*\*/ && $0 !~ /\*\*\*Skipped/) failed[name] = 1
  }
  END { for (name in passed) if (name in failed) print name }' "$log" | sort | tr '\n' ' ')
reruns=${reruns% }
echo "Passed only on a rerun: ${reruns:-none}"
exit "$status"
