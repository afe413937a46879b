#!/usr/bin/env bash
# The soak's report (scripts/soak.sh) from the folder of its runs: DIR/runs.tsv, one line a
# run with tab-separated fields (run number, exit status, the save it loaded or empty, the
# object count its start logged, the save it was to write, the object count the running game
# logged at that save, the count of object elements in that file), and each run's log
# (DIR/runNNN.log) and output (DIR/runNNN.out). Prints the report and exits 0 only when no
# run failed, every load started with as many objects as the running game held when it saved,
# and no sanitizer reported an error.
#   soak-report.sh DIR MINUTES
set -uo pipefail

dir=${1:?the soak folder}
minutes=${2:?the minutes of the soak}
runs="$dir/runs.tsv"
[ -f "$runs" ] || : >"$runs"

# The lines a level's trigger scripts write themselves (_ALERT) name the script engine's
# alert function as their source; every other error or warning line is the game's own.
trigger_line='^W +Lua40Compat\.cpp\['
problem_line='(^|[^a-z])(error|warning)|^E |^W '

# Lines of the logs by text, numbers left out, most frequent first; "  none" for none.
by_text() {
  local lines
  lines=$(sed -E 's/[0-9]+/N/g' | sort | uniq -c | sort -rn | head -n 50)
  if [ -n "$lines" ]; then echo "$lines"; else echo "  none"; fi
}

logs=("$dir"/run*.log)
outs=("$dir"/run*.out)
[ -e "${logs[0]}" ] || logs=()
[ -e "${outs[0]}" ] || outs=()

failed=$(awk -F '\t' '
  $2 == 124 || $2 == 137 { print "  run " $1 ": hung, killed"; next }
  $2 != 0 { print "  run " $1 ": ended with status " $2 }
  $6 == "" || $7 == "" || $7 == 0 { print "  run " $1 ": no save " $5 }' "$runs")
mismatches=$(awk -F '\t' '
  { saved[$5] = $6; written[$5] = $7 }
  $3 != "" && $4 != saved[$3] {
    print "  run " $1 ": the game that saved " $3 " held " (saved[$3] == "" ? "?" : saved[$3]) \
      " objects (the file " written[$3] "), its load started with " ($4 == "" ? "none" : $4)
  }' "$runs")
saves=$(awk -F '\t' '$6 != "" && $7 != "" && $7 != 0' "$runs" | wc -l)
loads=$(awk -F '\t' '$3 != "" && $4 != ""' "$runs" | wc -l)
sanitizer='ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer)'

echo "Soak of $minutes minute(s) in $dir"
echo "Saves done: $saves of $minutes; loads done: $loads of $((minutes - 1))"
echo "Sanitizer reports:"
if [ ${#outs[@]} -gt 0 ]; then grep -h -E "$sanitizer" "${outs[@]}" | by_text; else echo "  none"; fi
echo "Error and warning lines of the game (by text, numbers left out):"
if [ ${#logs[@]} -gt 0 ]; then
  grep -h -i -E "$problem_line" "${logs[@]}" | grep -v -E "$trigger_line" | by_text
else
  echo "  none"
fi
echo "The level's trigger lines (by text, numbers left out):"
if [ ${#logs[@]} -gt 0 ]; then grep -h -E "$trigger_line" "${logs[@]}" | by_text; else echo "  none"; fi
echo "Runs that failed:"
if [ -n "$failed" ]; then echo "$failed"; else echo "  none"; fi
echo "Loads whose object count differs from the running game's at its save:"
if [ -n "$mismatches" ]; then echo "$mismatches"; else echo "  none"; fi

[ -z "$failed" ] && [ -z "$mismatches" ] &&
  { [ ${#outs[@]} -eq 0 ] || ! grep -q -E 'ERROR: (Address|Leak)Sanitizer|runtime error:' "${outs[@]}"; }
