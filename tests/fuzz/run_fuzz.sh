#!/bin/sh
# Builds the request-parser fuzz target with clang's libFuzzer and runs it
# for a bounded time. Exit code 77 (skipped) when clang or libFuzzer is
# missing. Usage: run_fuzz.sh <source dir> <work dir> <seconds>
set -eu
src=$1
work=$2
seconds=$3
command -v clang++ >/dev/null 2>&1 || { echo "clang++ not found: fuzzing skipped"; exit 77; }
mkdir -p "$work/corpus"
target="$work/http_request_fuzz"
sources="$src/tests/fuzz/http_request_fuzz.cpp $src/devserver/http_request_parser.cpp $src/devserver/http_request_checks.cpp"
if [ ! -x "$target" ] || [ -n "$(find $sources -newer "$target" 2>/dev/null)" ]; then
  # shellcheck disable=SC2046,SC2086
  clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$src" \
    $(pkg-config --cflags sdl2) $sources $(pkg-config --libs sdl2) -o "$target.new" 2>"$work/build.log" || {
    if grep -q "fuzzer" "$work/build.log"; then echo "libFuzzer not available: fuzzing skipped"; exit 77; fi
    cat "$work/build.log" >&2
    exit 1
  }
  mv "$target.new" "$target"
fi
# Seeds: a few ordinary requests.
printf 'GET / HTTP/1.0\r\nHost: localhost:9001\r\n\r\n' >"$work/corpus/get"
printf 'POST /lumen/eval/ HTTP/1.0\r\nContent-Length: 4\r\nOrigin: http://127.0.0.1:9001\r\n\r\n1+1\n' >"$work/corpus/post"
exec "$target" -artifact_prefix="$work/" -max_total_time="$seconds" -max_len=2048 -print_final_stats=1 "$work/corpus"
