#!/bin/sh
# ./build.sh run   installs what is missing, builds, runs the sample game
# ./build.sh test  installs what is missing, builds, runs every test
set -eu
cd "$(dirname "$0")"
scripts/setup-debian.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
case "${1:-run}" in
  run)
    exec build/dist/lumenforge samples/hello
    ;;
  test)
    cd build
    exec ctest --output-on-failure --timeout 600 -j "$(nproc)"
    ;;
  *)
    echo "usage: $0 run|test" >&2
    exit 2
    ;;
esac
