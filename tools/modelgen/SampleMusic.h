#pragma once
// The sample game's music and the client's own sounds. The music is composed procedurally:
// each track is a chord progression in its key and tempo with a soft pad, a plucked bass, a
// melody wandering over the scale and, in battle, drums; written as WAV files under music/,
// which the sound manager streams. The client's sounds are a footstep on grass and the
// thunder of a storm's lightning.

#include <string>
#include <vector>

#include "tools/modelgen/SampleUnits.h"

namespace samples {

// The music files below the data folder's music/ folder, by the level's play lists; the level
// files name them, the main menu plays the menu track.
inline constexpr const char* kAmbientTracks[] = {"ambient_meadow.wav", "ambient_dusk.wav"};
inline constexpr const char* kCombatTracks[] = {"combat_drums.wav"};
inline constexpr const char* kEventTracks[] = {"event_fanfare.wav"};
inline constexpr const char* kWeatherTracks[] = {"weather_storm.wav"};
inline constexpr const char* kMenuTrack = "menu_theme.wav";

// Every music track, music/NAME.
std::vector<SampleSound> MusicTracks();
// sounds/fstep1.wav and sounds/units/effects/mp_lightning.wav.
std::vector<SampleSound> ClientSounds();
// Writes both below the data folder; false, with a line on standard error, on a failed write.
bool WriteMusicAndClientSounds(const std::string& dataFolder);

}  // namespace samples
