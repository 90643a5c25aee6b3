#!/bin/sh
# Runs one fuzz target of the checking build for a few seconds (FUZZ_SECONDS,
# default 4) from its committed corpus. New inputs go to a scratch directory
# in the build tree; a crash leaves its input there as crash-* and fails the
# test: add that input to the corpus as the fixture that keeps it mended.
# Usage: run_fuzz_target.sh <target> <corpus dir> <work dir>
set -eu
target=$1
corpus=$2
work=$3
mkdir -p "$work/new"
# A few bytes can ask a decoder for a gigabyte (a PNG chunk's length), which
# costs seconds under AddressSanitizer: such requests fail at once instead.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=512"
# A dictionary of tokens beside the corpus (<corpus>.dict), where there is one.
dict=
[ -f "$corpus.dict" ] && dict="-dict=$corpus.dict"
# shellcheck disable=SC2086
exec "$target" -max_total_time="${FUZZ_SECONDS:-4}" -timeout=10 -rss_limit_mb=2048 -close_fd_mask=3 \
  -artifact_prefix="$work/" $dict "$work/new" "$corpus"
