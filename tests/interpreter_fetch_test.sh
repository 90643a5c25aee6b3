#!/bin/sh
# The interpreter's fetch stops with one clear message, and keeps nothing,
# when no archive answers (a refused loopback port) or a kept tarball does
# not match its checksum. Usage: interpreter_fetch_test.sh <fetch script> <sha256>
set -u
script=$1
sha=$2
scratch=$(mktemp -d /tmp/lumen-fetchtest-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs the fetch; its output on one line (CMake wraps messages).
fetch() {
  cmake -DDOWNLOAD_DIR="$1" -DPACKAGE=mruby -DVERSION=3.3.0 -DSUITE=trixie -DORIG_SHA256="$sha" \
    -DARCHIVE=http://127.0.0.1:9/debian -P "$script" >"$scratch/out" 2>&1
  status=$?
  tr -s ' \n' '  ' <"$scratch/out"
  return $status
}

mkdir "$scratch/offline"
out=$(fetch "$scratch/offline") && fail "a fetch from a refused port succeeded"
echo "$out" | grep -q "mruby: could not fetch Debian's source package mruby 3.3.0 (mruby/trixie)" ||
  fail "no clear message: $out"
echo "$out" | grep -q "http://127.0.0.1:9/debian" || fail "the message does not name the archive: $out"
[ -z "$(ls -A "$scratch/offline")" ] || fail "the failed fetch left $(ls -A "$scratch/offline")"

mkdir "$scratch/damaged"
echo broken > "$scratch/damaged/mruby_3.3.0.orig.tar.gz"
echo broken > "$scratch/damaged/mruby_3.3.0.debian.tar.xz"
out=$(fetch "$scratch/damaged") && fail "a damaged tarball was taken"
echo "$out" | grep -q "expected $sha" || fail "no checksum message: $out"
[ -z "$(ls -A "$scratch/damaged")" ] || fail "the damaged files stayed: $(ls -A "$scratch/damaged")"
echo "fetch refusals as expected"
