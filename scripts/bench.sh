#!/usr/bin/env bash
# Runs every Google Benchmark program in the given folder.
set -euo pipefail
shopt -s nullglob
for b in "$1"/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.2
done
