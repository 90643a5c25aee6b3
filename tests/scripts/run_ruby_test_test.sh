#!/bin/sh
# tests/run_ruby_test.sh, which runs the project's own Ruby test files, fails
# a file with a test that asserts nothing (the runtime's --test only calls it
# inconclusive), and passes a file whose tests all assert.
# Usage: run_ruby_test_test.sh <dist dir>
set -u
dist=$1
runner="$(dirname "$0")/../run_ruby_test.sh"
game=$(mktemp -d /tmp/lumen-rubytest-check-XXXXXX)
trap 'rm -rf "$game"' EXIT
mkdir -p "$game/app"
printf 'def tick args\nend\n' >"$game/app/main.rb"
printf 'def test_checks args, assert\n  assert.ok!\nend\n' >"$game/asserting.rb"
printf 'def test_checks args, assert\n  assert.ok!\nend\ndef test_forgets args, assert\n  1 + 1\nend\n' \
  >"$game/inconclusive.rb"
failures=0

check() {
  description=$1
  expected_status=$2
  expected_text=$3
  shift 3
  out=$("$runner" "$dist" "$game" "$@" 2>&1)
  status=$?
  if { [ "$expected_status" = 0 ] && [ "$status" -ne 0 ]; } || { [ "$expected_status" != 0 ] && [ "$status" -eq 0 ]; }; then
    echo "FAIL: $description: exit status $status"
    echo "$out"
    failures=$((failures + 1))
  elif ! printf '%s\n' "$out" | grep -qF -- "$expected_text"; then
    echo "FAIL: $description: no line \"$expected_text\" in:"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "ok: $description"
  fi
}

check "every test asserts" 0 "1 test(s) passed." asserting.rb
check "a test asserts nothing" 1 "* ERROR: inconclusive.rb: 1 test(s) inconclusive." inconclusive.rb
[ "$failures" -eq 0 ]
