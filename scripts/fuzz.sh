#!/usr/bin/env bash
# Runs every libFuzzer target in the given folder for FUZZ_SECONDS (60 by default), each on
# its growing corpus under build/fuzz/corpus/ and its seeds under fuzz/seeds/, then prints
# runs, runs per second and findings per target. A target stops at its first finding and
# leaves the reproducer under build/fuzz/findings/; the script then exits non-zero and
# shows each finding's report and the reproducer's path.
set -uo pipefail
shopt -s nullglob
seconds=${FUZZ_SECONDS:-60}
# A single input that runs longer than this counts as a finding.
timeout=${FUZZ_TIMEOUT:-20}
work=build/fuzz
# A run allocates far less than 64 MB, so a smaller quarantine still catches every use after
# free within a run; ten frames of an allocation's stack locate it. Both make runs cheaper.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64:malloc_context_size=10}
mkdir -p "$work/logs" "$work/findings"

rows=()
failed=()
for f in "$1"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$work/corpus/$name"
  log="$work/logs/$name.log"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#fuzz_}"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "== $name (${seconds} s)"
  "$f" -max_total_time="$seconds" -timeout="$timeout" -print_final_stats=1 \
    -artifact_prefix="$work/findings/$name-" "${args[@]}" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  findings=0
  if [ "$status" -ne 0 ]; then
    findings=1
    failed+=("$name")
    # The report, from the sanitizer's or libFuzzer's first line to the reproducer's.
    sed -n '/^==[0-9]*==\|runtime error\|deadly signal/,/Test unit written to/p' "$log" | head -n 60
    reproducer=$(sed -n 's/.*Test unit written to //p' "$log" | tail -n 1)
    echo "   reproducer: ${reproducer:-none written}; full log: $log"
  fi
  rows+=("$(printf '%-20s %12s %10s %9s' "$name" "${runs:--}" "${rate:--}" "$findings")")
done

echo
printf '%-20s %12s %10s %9s\n' target runs runs/s findings
printf '%s\n' "${rows[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (reproducers under $work/findings/)"
  exit 1
fi
