#!/usr/bin/env bash
# One fuzz target as a test: every input of its kept corpus (the regression
# cases), then a fixed number of new inputs from a fixed seed. The corpus is
# given as a sorted list of seed inputs, so every run does the same work in
# the same order, and nothing is written into it. A crashing input is kept in
# WORK_DIR; the fuzzer's last lines name it.
#
#   run_fuzz.sh FUZZER CORPUS_DIR WORK_DIR RUNS [libFuzzer options...]
set -euo pipefail
fuzzer=$1 corpus=$2 work=$3 runs=$4
shift 4

rm -rf "$work"
mkdir -p "$work"
# libFuzzer reads the list as comma-separated names.
find "$corpus" -type f -print | LC_ALL=C sort | paste -sd, - >"$work/inputs"
[ -s "$work/inputs" ] || { echo "no corpus in $corpus" >&2; exit 1; }

# A time-out per input only catches a hang, never a slow machine. Values of
# comparisons are not used for new inputs (-use_cmp=0): some are addresses,
# which differ from run to run.
exec "$fuzzer" -seed=1 -runs="$runs" -timeout=120 -rss_limit_mb=2048 -use_cmp=0 \
  -seed_inputs=@"$work/inputs" -artifact_prefix="$work/" -print_final_stats=1 "$@"
