# Sourced by bench/logic.sh and bench/sorting.sh, with $root, $build and
# $baseline set: configures $build as RelWithDebInfo, builds its
# interpreter, and sets $mruby to a plain interpreter binary
# (bench/bare_mruby.c) on the libmruby.a the build made, compiled with the
# compiler, flags and defines it was made with; then $runners, the
# name=command pairs each round runs in turn.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target mruby_build >/dev/null

mruby=$build/bare-mruby
settings=$build/mruby/build-settings.txt
source=$build/mruby/source
library=$build/mruby/build/host/lib/libmruby.a
if [ ! -x "$mruby" ] || [ "$library" -nt "$mruby" ] || [ "$root/bench/bare_mruby.c" -nt "$mruby" ]; then
  defines=$(sed -n 4p "$settings" | tr ',' '\n' | sed 's/^/-D/' | tr '\n' ' ')
  # shellcheck disable=SC2086
  "$(sed -n 1p "$settings")" $(sed -n 2p "$settings") $defines -I"$source/include" \
    -I"$build/mruby/build/host/include" "$root/bench/bare_mruby.c" \
    "$library" -lm -o "$mruby"
fi

ruby=$(command -v ruby || true)
[ -n "$ruby" ] || echo "no ruby installed: ours only"
runners="ours=$mruby"
[ -n "$baseline" ] && runners="$runners baseline=$baseline"
[ -n "$ruby" ] && runners="$runners cruby=$ruby"
