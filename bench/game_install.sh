# Sourced by the benches that run the game executable, with $root and $build
# set: configures $build as RelWithDebInfo, builds the executable, and copies
# its installation folder into $scratch/install (a private folder removed on
# exit) beside $scratch/data, the games' XDG_DATA_HOME.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target lumenforge >/dev/null

scratch=$(mktemp -d /tmp/lumen-bench-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -a "$build/dist" "$scratch/install"
mkdir -p "$scratch/data"
