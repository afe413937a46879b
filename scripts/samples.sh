#!/usr/bin/env bash
# Remakes the generated sample data under data/: the static props of data/models (models,
# textures, footprints and their StaticModels list), the units of data/models/units (soldier,
# peasant, wolf) with their sounds under data/sounds, the client's footstep and thunder, the music
# tracks of data/music, the UI skin with the interface's icons and
# ico.xml under data/if, the cursors with their scripts under data/cursors, the loading and start
# screens' pictures under data/splashes, the lens flares of data/fx and the ground
# sprites of data/models/sprites, the particle effects file data/models/effects.bps, the sample
# level data/maps/greenvale with its server data, the menus' level lists and the further
# levels' folders, the windows' description files under data/if/diz, and the sample videos
# data/video/intro.asf and credits.wmv with their list video.xml. The
# runs are reproducible: the same sources write the same bytes.
#
#   scripts/samples.sh [BUILD_FOLDER]   (default build/tools)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/tools}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF
fi
cmake --build "$build" --target modelgen skinart fxart levelgen fxpack videogen
"$build/bin/modelgen" --samples data
"$build/bin/skinart" data
"$build/bin/fxart" data
"$build/bin/levelgen" data
"$build/bin/fxpack" data
"$build/bin/videogen" data
