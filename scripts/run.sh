#!/usr/bin/env bash
# Starts the game in the game folder (data/ under the repository root); headless when there
# is no display.
set -euo pipefail
program=$(realpath "$1")
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
  echo "No display: viskord runs headless; its log is $(pwd)/ostragar.log; stop it with Ctrl+C."
fi
exec "$program" "${@:2}"
