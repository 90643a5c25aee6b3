#!/bin/sh
# The engine's rooms depend one way: a room includes only rooms on a lower
# level (and itself), so no two rooms include each other, however indirectly.
# Prints every include that points sideways or up, and fails if there is one.
# Usage: include_arrows_test.sh <source dir>
set -u
cd "$1" || exit 1

# Level of each room, lowest first. base/ is below everything; host/ (start-up,
# main loop, tick driver, the binding list) is on top.
LEVELS="base=0 window=1 render=2 draw=3 input=4 audio=4 network=4 formats=4 system=4 interpreter=4 extensions=4
  devserver=4 host=5"
# Pairs kept apart although the levels would allow them: input/ reads the
# window's events (window/), never the renderer's record.
APART="input:render input:draw"

rooms=""
for pair in $LEVELS; do
  room=${pair%=*}
  [ -d "$room" ] || { echo "FAIL: no room $room/"; exit 1; }
  rooms="$rooms $room"
done

# Every quoted include with a folder, as "room/file:line:#include "target/name.h"".
# shellcheck disable=SC2086
grep -rnE --include='*.cpp' --include='*.h' --include='*.c' \
  '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' $rooms |
  awk -v levels="$LEVELS" -v apart="$APART" '
    BEGIN {
      n = split(levels, pairs, " ")
      for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); level[kv[1]] = kv[2] }
      n = split(apart, pairs, " ")
      for (i = 1; i <= n; i++) kept_apart[pairs[i]] = 1
    }
    {
      split($0, path, "/"); room = path[1]
      target = $0; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
      if (target == room || !(target in level)) next
      if ((room ":" target) in kept_apart) {
        printf "FAIL: %s/ includes %s/, which it is kept apart from: %s\n", room, target, $0
        failures++
        next
      }
      if (level[target] >= level[room]) {
        printf "FAIL: %s/ (level %d) includes %s/ (level %d): %s\n", room, level[room], target, level[target], $0
        failures++
      }
    }
    END {
      if (failures) exit 1
      print "ok: every include runs down"
    }'
