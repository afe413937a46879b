#!/usr/bin/env bash
# Installs every Debian package the build, the tests and `make run` need.
# Safe to run twice: installs only what is missing, runs `apt-get update` only then.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libtinyxml-dev liblua5.1-0-dev libsdl2-dev libsdl2-mixer-dev
  libgl-dev libgl1-mesa-dri
  libjpeg62-turbo-dev libpng-dev libmeshoptimizer-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev  # video playback and the sample video
  libswresample-dev  # the sound of videos
  xvfb xdotool  # a real X server and a typist for the end-to-end keyboard tests
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
