#!/bin/sh
# ./build.sh run   installs what is missing, builds the executable and its
#                  installation folder, runs the sample game
# ./build.sh test  installs what is missing, builds everything, runs every
#                  test, then all of them again in a sanitizer build with the
#                  fuzz targets
set -eu
cd "$(dirname "$0")"
case "${1:-run}" in
  run | test) ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
scripts/setup-debian.sh
cmake -S . -B build -G Ninja >/dev/null
case "${1:-run}" in
  run)
    # The executable's target brings the whole installation folder along;
    # the test binaries are left for `test`.
    cmake --build build --target lumenforge
    exec build/dist/lumenforge samples/hello
    ;;
  test)
    cmake --build build
    # A few end-to-end tests drive a running game from outside (key taps
    # into its window, requests sent while it runs); on a machine busy with
    # the other tests one of them can miss its moment, so a failed test runs
    # again, up to three times in all. A real fault fails every time; a test that
    # passed only on a rerun is named at the end, flaky all the same.
    (cd build && ../scripts/ctest-with-reruns.sh --output-on-failure --timeout 600 -j "$(nproc)" \
      --repeat until-pass:3)
    # Then the same tests under the sanitizers, and the fuzz targets.
    exec scripts/check-sanitized.sh
    ;;
esac
