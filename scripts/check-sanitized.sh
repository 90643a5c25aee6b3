#!/bin/sh
# The checking build: everything compiled with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer in build-sanitize/, the unit and end-to-end
# tests run there, plus a few seconds of each fuzz target.
# Any sanitizer report fails the run, whatever the test itself concluded.
# Leak reports are off: the interpreter, SDL and OpenAL keep their memory
# until the process ends, by design.
set -eu
cd "$(dirname "$0")/.."
dir=build-sanitize
# -O1 with line tables: quick to build, still readable reports. The
# interpreter is built here again with the same flags, from the source
# package the plain build fetched (or fetches it there); its Ruby parts are
# compiled by the plain build's mrbc when there is one.
mrbc="$PWD/build/mruby/build/host/bin/mrbc"
[ -x "$mrbc" ] || mrbc=""
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DLUMEN_SANITIZE=ON -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
  -DLUMEN_MRUBY_DOWNLOAD_DIR="$PWD/build/mruby-download" -DLUMEN_MRBC_EXTERNAL="$mrbc" >/dev/null
cmake --build "$dir"
findings="$PWD/$dir/sanitizer-findings"
rm -rf "$findings"
mkdir -p "$findings"
export ASAN_OPTIONS="detect_leaks=0:log_path=$findings/asan"
export UBSAN_OPTIONS="print_stacktrace=1:log_path=$findings/ubsan"
status=0
# Everything runs several times slower here: the end-to-end runs stretch
# their time limits by this much. The framework's Ruby tests are left to the
# plain build.
export LUMEN_TEST_TIME_SCALE=4
(cd "$dir" && ../scripts/ctest-with-reruns.sh --output-on-failure --timeout 600 -j "$(nproc)" \
  --repeat until-pass:3 -E '^ruby\.') || status=$?
if [ -n "$(ls -A "$findings")" ]; then
  echo "Sanitizer findings:" >&2
  cat "$findings"/* >&2
  exit 1
fi
exit "$status"
