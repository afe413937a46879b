#!/usr/bin/env bash
# Runs every libFuzzer target in the given folder for FUZZ_SECONDS (60 by default).
set -euo pipefail
shopt -s nullglob
seconds=${FUZZ_SECONDS:-60}
for f in "$1"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "== $name"
  "$f" -max_total_time="$seconds" -print_final_stats=1 "${args[@]}" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' || true
done
