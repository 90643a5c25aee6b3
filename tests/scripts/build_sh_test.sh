#!/bin/sh
# ./build.sh run builds the executable and its installation folder only (the
# test binaries are a large share of a first build); ./build.sh test builds
# everything. Checks the build graph (the executable's target brings every
# installed file along, and no test binary) and, with cmake, the setup
# script and the programs stubbed, what build.sh asks cmake to build.
# Usage: build_sh_test.sh <source dir> <build dir> <installed files, |-separated>
set -u
source_dir=$1
build_dir=$2
contents=$3
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

commands=$(ninja -C "$build_dir" -t commands lumenforge) || { echo "FAIL: ninja -t commands"; exit 1; }
old_ifs=$IFS
IFS='|'
for file in $contents include native-extension-example/hello_native.c; do
  case "$commands" in
    *"dist/$file"*) ;;
    *) fail "building lumenforge does not make dist/$file" ;;
  esac
done
IFS=$old_ifs
for test_binary in unit_tests e2e_tests gl_tests; do
  case "$commands" in
    *"tests/$test_binary "*|*"tests/$test_binary
"*) fail "building lumenforge builds $test_binary" ;;
  esac
done

scratch=$(mktemp -d /tmp/lumen-build-sh-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/tree/scripts" "$scratch/tree/build/dist" "$scratch/bin"
cp "$source_dir/build.sh" "$scratch/tree/"
for stub in scripts/setup-debian.sh scripts/ctest-with-reruns.sh scripts/check-sanitized.sh build/dist/lumenforge; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$stub" "$scratch" > "$scratch/tree/$stub"
  chmod +x "$scratch/tree/$stub"
done
printf '#!/bin/sh\necho "cmake $*" >> "%s/calls"\n' "$scratch" > "$scratch/bin/cmake"
chmod +x "$scratch/bin/cmake"

expect_calls() {
  mode=$1
  expected=$2
  rm -f "$scratch/calls"
  (cd "$scratch/tree" && PATH="$scratch/bin:$PATH" sh ./build.sh "$mode" > /dev/null 2>&1)
  got=$(cat "$scratch/calls" 2>/dev/null)
  [ "$got" = "$expected" ] || fail "./build.sh $mode called
$got
instead of
$expected"
}
expect_calls run "scripts/setup-debian.sh 
cmake -S . -B build -G Ninja
cmake --build build --target lumenforge
build/dist/lumenforge samples/hello"
expect_calls test "scripts/setup-debian.sh 
cmake -S . -B build -G Ninja
cmake --build build
scripts/ctest-with-reruns.sh --output-on-failure --timeout 600 -j $(nproc) --repeat until-pass:3
scripts/check-sanitized.sh "
expect_calls nonsense ""

[ "$failures" -eq 0 ] || exit 1
echo "ok: run builds the installation folder only, test builds everything"
