#!/usr/bin/env bash
# Soak test, not run by CI: the sample level's game in the sanitizer build (build/test, as
# "make test" builds it), headless, for SOAK_MINUTES minutes (30 by default). Each minute the
# running game is saved with the console command /saveScene and the program quits; the next
# run starts from that save with -loadScene. Every run's log and output are kept under
# SOAK_DIR (build/soak/<time> by default). At the end it reports the sanitizers' reports, the
# log's error and warning lines, the runs that crashed, hung or ended with another status than
# 0, the saves and loads done, and whether each load started with as many objects as the
# running game held when it saved (a save that leaves objects out shows there, not in a
# comparison with its own file). The lines the level's trigger scripts write themselves are
# listed apart from the game's errors and warnings. scripts/soak-report.sh writes the report.
#   SOAK_MINUTES  minutes to run, a whole number from 1 (30)
#   SOAK_SEED     the server's random seed of the first run (7)
#   SOAK_DIR      where the game folder, the logs and the report go
#   JOBS          build jobs (2)
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${SOAK_MINUTES:-30}
seed=${SOAK_SEED:-7}
jobs=${JOBS:-2}
out=${SOAK_DIR:-$root/build/soak/$(date -u +%Y%m%d-%H%M%S)}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ] || [ "$minutes" -gt 100000 ]; then
  echo "SOAK_MINUTES: not a whole number of minutes from 1: $minutes" >&2
  exit 2
fi
if ! [[ "$seed" =~ ^[0-9]+$ ]] || [ "${#seed}" -gt 9 ]; then
  echo "SOAK_SEED: not a whole number from 0 to 999999999: $seed" >&2
  exit 2
fi

# The program's first minute of play before its save; a run that has not quit this long
# after its start hangs.
play_ms=60000
run_limit=$((play_ms / 1000 + 240))

build() {
  cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >"$out/build.log" 2>&1 &&
    cmake --build "$root/build/test" -j "$jobs" --target viskord >>"$out/build.log" 2>&1
}

# The key events that open the console, type the line and press Enter (scan codes of a US
# layout), as platform/input/InputScript.h reads them; $at is the script's clock in ms.
at=0
key() {
  echo "$at down $1"
  echo "$((at + 150)) up $1"
  at=$((at + 300))
}
type_line() {
  local text=$1 i c
  local -A scans=([1]=0x02 [2]=0x03 [3]=0x04 [4]=0x05 [5]=0x06 [6]=0x07 [7]=0x08 [8]=0x09 [9]=0x0A [0]=0x0B
    [q]=0x10 [w]=0x11 [e]=0x12 [r]=0x13 [t]=0x14 [y]=0x15 [u]=0x16 [i]=0x17 [o]=0x18 [p]=0x19
    [a]=0x1E [s]=0x1F [d]=0x20 [f]=0x21 [g]=0x22 [h]=0x23 [j]=0x24 [k]=0x25 [l]=0x26
    [z]=0x2C [x]=0x2D [c]=0x2E [v]=0x2F [b]=0x30 [n]=0x31 [m]=0x32 [.]=0x34 [/]=0x35 [' ']=0x39)
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ "$c" =~ [A-Z] ]]; then
      echo "$at down 0x2A"
      key "${scans[${c,,}]}"
      echo "$((at - 140)) up 0x2A"
    else
      key "${scans[$c]}"
    fi
  done
  key 0x1C
}
# Plays a minute, saves the game in $1 and quits.
save_script() {
  at=$play_ms
  key 0x29
  type_line "/saveScene $1"
  key 0x29
  at=$((at + 1000))
  key 0x29
  type_line "/quit"
}

# The number after the text in the log's first line that holds it; empty without one.
count_after() {
  grep -o "$1[0-9]*" "$2" | head -n 1 | sed "s/^$1//"
}

mkdir -p "$out"
echo "soak: $minutes minute(s), logs in $out"
if ! build; then
  echo "soak: the sanitizer build failed; see $out/build.log" >&2
  exit 1
fi
game="$out/game"
rm -rf "$game"
mkdir -p "$game"
cp -r "$root/data" "$game/data"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

runs="$out/runs.tsv"
: >"$runs"
previous=""
for ((run = 1; run <= minutes; run++)); do
  name=$(printf "soak%03d.xml" "$run")
  save_script "$name" >"$game/soak-input.txt"
  args=(-level 'data\maps\greenvale.ssl' -seed "$((seed + run - 1))" -console -inputScript soak-input.txt)
  [ -n "$previous" ] && args+=(-loadScene "$previous")
  log=$(printf "%s/run%03d.log" "$out" "$run")
  output=$(printf "%s/run%03d.out" "$out" "$run")
  (cd "$game" && timeout -k 10 "$run_limit" "$root/build/test/bin/viskord" "${args[@]}") >"$output" 2>&1
  status=$?
  cp "$game/ostragar.log" "$log" 2>/dev/null || : >"$log"
  loaded=""
  [ -n "$previous" ] && loaded=$(count_after "The level's game runs with " "$log")
  saved=$(count_after "The game was saved in $name with " "$log")
  written=""
  [ -s "$game/$name" ] && written=$(grep -o "<object " "$game/$name" | wc -l)
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$run" "$status" "$previous" "$loaded" "$name" "$saved" "$written" >>"$runs"
  if [ -n "$saved" ] && [ -n "$written" ]; then
    previous=$name
  else
    echo "soak: run $run did not save; the next run starts from the last save"
  fi
  echo "soak: run $run of $minutes: status $status, loaded ${loaded:-?} objects, saved ${saved:-none}"
done

bash "$root/scripts/soak-report.sh" "$out" "$minutes" | tee "$out/report.txt"
exit "${PIPESTATUS[0]}"
