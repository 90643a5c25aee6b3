#!/bin/sh
# A primitive kind added to render/primitive_kinds.h stops the build until
# every place that goes by kind knows it: compiles those files against a
# copy of the kind list with a row more, and expects each to fail for the
# missing piece; against the list as it is, each compiles.
# (The framework's side, the modules and methods a row names, is checked
# by lumen/CMakeLists.txt when the build is configured.)
# Usage: kind_table_checks_test.sh <source dir> <build dir>
set -u
src=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0

# The file's compile command from the build, made a syntax check that finds
# the kind list in $1 first.
check() {
  list_dir=$1
  file=$2
  command=$(grep -F "\"command\": " "$build/compile_commands.json" | grep -F -- "-c $src/$file\"" | head -n 1 |
    sed 's/^ *"command": "//; s/",\{0,1\}$//; s/ -o [^ ]*/ -fsyntax-only/')
  if [ -z "$command" ]; then
    echo "FAIL: no compile command for $file"
    return 2
  fi
  compiler=${command%% *}
  rest=${command#* }
  # shellcheck disable=SC2086
  (cd "$build" && $compiler -I"$list_dir" $rest) >"$tmp/out" 2>&1
}

make_list() {
  mkdir -p "$tmp/$1/render"
  sed "$2" "$src/render/primitive_kinds.h" >"$tmp/$1/render/primitive_kinds.h"
}

make_list as_is ''
# A sixth kind, a row and its layers and nothing else.
row='/^  F(BORDER, /{
s/$/ \\/
a\
  F(CIRCLE, circle, Circle, circles, draw_circle, draw_circle, rect, circle, (Point, Circle, Common))
}'
make_list row_and_layers "$row
s/KIND(BORDER) /KIND(BORDER) KIND(CIRCLE) /"
# The same row, left out of the layer order.
make_list row_only "$row"

# file, what the compiler must name when it stops
for case in "draw/draw_walk_bindings.cpp circle_reading" "draw/marked_arrays.cpp circle_field_owners" \
            "draw/draw_bindings.cpp FFI::Draw" "render/render_interpreter.cpp draw_circle_record"; do
  file=${case% *}
  reason=${case#* }
  if ! check "$tmp/as_is" "$file"; then
    echo "FAIL: $file does not compile against the kind list as it is"; head -n 20 "$tmp/out"; failures=$((failures + 1))
  fi
  if check "$tmp/row_and_layers" "$file"; then
    echo "FAIL: $file compiles with a kind it does not know"; failures=$((failures + 1))
  elif ! grep -q "$reason" "$tmp/out"; then
    echo "FAIL: $file stops without naming $reason"; head -n 20 "$tmp/out"; failures=$((failures + 1))
  else
    echo "ok: $file stops at $reason"
  fi
done

if check "$tmp/row_only" draw/primitive_natives.cpp; then
  echo "FAIL: a kind without its layers compiles"; failures=$((failures + 1))
elif ! grep -q "PRIMITIVE_DRAW_LAYERS" "$tmp/out"; then
  echo "FAIL: a kind without its layers stops for another reason"; head -n 20 "$tmp/out"; failures=$((failures + 1))
else
  echo "ok: a kind without its layers stops at PRIMITIVE_DRAW_LAYERS"
fi

[ "$failures" -eq 0 ]
