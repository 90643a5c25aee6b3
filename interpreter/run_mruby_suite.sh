#!/bin/bash
# Runs mruby's own test suite (its `rake test`) on the interpreter as we
# build it: Debian's source package unpacked and patched as the build does
# (Debian's series, then interpreter/patches/series), interpreter/build_config.rb
# with its gems, and the compiler, flags and defines the plain build gives it
# (build/mruby/build-settings.txt), plus mruby's test runner. By hand, not
# part of the tests (it takes minutes).
#
#   interpreter/run_mruby_suite.sh [--without-ours] [scratch folder]
#
# --without-ours leaves our patches out (Debian's series only), to compare.
# The scratch folder (default: a new one under /tmp) is emptied first. The
# source package comes from LUMEN_MRUBY_DOWNLOAD_DIR (default
# build/mruby-download, where the build fetched it). Ends with mruby's own
# summary ("Total:", "OK:", "KO:", "Crash:", "Skip:") and its exit code.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ours=yes
if [ "${1:-}" = "--without-ours" ]; then
  ours=no
  shift
fi
scratch=${1:-$(mktemp -d /tmp/mruby-suite-XXXXXX)}
download=${LUMEN_MRUBY_DOWNLOAD_DIR:-$root/build/mruby-download}
jobs=${LUMEN_MRUBY_JOBS:-4}

version=$(sed -n 's/^set(MRUBY_VERSION \(.*\))$/\1/p' "$root/interpreter/mruby.cmake")
# The compiler, flags and defines the build gave the interpreter, as
# interpreter/mruby.cmake writes them for it (compiler, C flags, linker
# flags, defines: one line each).
settings=${LUMEN_MRUBY_BUILD_SETTINGS:-$root/build/mruby/build-settings.txt}
[ -f "$settings" ] || { echo "no $settings: configure the build once first, or set LUMEN_MRUBY_BUILD_SETTINGS" >&2; exit 1; }
compiler=$(sed -n 1p "$settings")
cflags=$(sed -n 2p "$settings")
defines=$(sed -n 4p "$settings")
[ -n "$version" ] && [ -n "$defines" ] || { echo "no MRUBY_VERSION in mruby.cmake or no defines in $settings" >&2; exit 1; }
[ -f "$download/mruby_$version.orig.tar.gz" ] || {
  echo "no mruby_$version.orig.tar.gz in $download: build once first, or set LUMEN_MRUBY_DOWNLOAD_DIR" >&2
  exit 1
}

rm -rf "$scratch"
mkdir -p "$scratch"
patches=$root/interpreter/patches
if [ "$ours" = no ]; then
  patches=$scratch/no-patches
  mkdir -p "$patches"
  : >"$patches/series"
fi
cmake -DDOWNLOAD_DIR="$download" -DPACKAGE=mruby -DVERSION="$version" -DSOURCE_DIR="$scratch/source" \
  -DBUILD_DIR="$scratch/build" -DPATCH_DIR="$patches" -P "$root/interpreter/unpack_source.cmake"

# Our configuration, with mruby's test runner added to it.
cat >"$scratch/suite_config.rb" <<EOF
load '$root/interpreter/build_config.rb'
MRuby.targets['host'].enable_test
EOF

cd "$scratch/source"
status=0
env CC="$compiler" LD="$compiler" CFLAGS="$cflags" LDFLAGS="" \
  MRUBY_CONFIG="$scratch/suite_config.rb" MRUBY_BUILD_DIR="$scratch/build" \
  LUMEN_MRUBY_DEFINES="$defines" LUMEN_MRBC_EXTERNAL="" \
  rake -m -j "$jobs" test 2>&1 | tee "$scratch/suite.log" || status=$?
echo "patches: $([ "$ours" = yes ] && echo "ours ($(grep -cv '^\s*\(#\|$\)' "$root/interpreter/patches/series"))" || echo "Debian's only"); defines: $defines"
grep -E '^ *(Total|OK|KO|Crash|Warning|Skip|Fail|Error): [0-9]' "$scratch/suite.log" || true
exit "$status"
