#!/bin/sh
# scripts/ctest-with-reruns.sh on a small CTest project: the tests that
# passed only on a rerun are named at the end, the run's status is ctest's.
# Usage: ctest_with_reruns_test.sh <cmake> <ctest>
set -u
cmake=$1
export CTEST="$2"
helper="$(cd "$(dirname "$0")/../.." && pwd)/scripts/ctest-with-reruns.sh"
project=$(mktemp -d /tmp/lumen-reruns-check-XXXXXX)
trap 'rm -rf "$project"' EXIT
# A flaky test fails on its first attempt only: it leaves a mark the first time.
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.10)
project(reruns NONE)
enable_testing()
add_test(NAME steady COMMAND true)
add_test(NAME flaky.one COMMAND sh -c "[ -e $project/one ] || { touch $project/one; exit 1; }")
add_test(NAME flaky_two COMMAND sh -c "[ -e $project/two ] || { touch $project/two; exit 1; }")
add_test(NAME broken COMMAND false)
CMAKE
"$cmake" -S "$project" -B "$project/build" >/dev/null || exit 1
cd "$project/build" || exit 1
failures=0

check() {
  description=$1
  expected_status=$2
  expected_line=$3
  shift 3
  out=$("$helper" "$@" 2>&1)
  status=$?
  last=$(printf '%s\n' "$out" | tail -n 1)
  if [ "$status" -ne "$expected_status" ] || [ "$last" != "$expected_line" ]; then
    echo "FAIL: $description: status $status (expected $expected_status), last line \"$last\""
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $description"
  fi
}

check "flaky tests are named, a broken one fails the run" 8 "Passed only on a rerun: flaky.one flaky_two" \
  -j 2 --repeat until-pass:3
check "no rerun needed" 0 "Passed only on a rerun: none" -R 'steady|flaky' --repeat until-pass:3
[ "$failures" -eq 0 ]
