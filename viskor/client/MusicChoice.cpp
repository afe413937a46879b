#include "viskor/client/MusicChoice.h"

#include <cstdlib>

MusicChoice::MusicChoice(Draw draw) : m_draw(std::move(draw)) {
  if (!m_draw) m_draw = [] { return std::rand(); };
  m_last.fill(-1);
}

void MusicChoice::SetTracks(int32_t category, std::vector<int32_t> tracks) {
  if (category < 0 || category >= kCategories || category == kEvent || category == kMenu) return;
  m_tracks[static_cast<size_t>(category)] = std::move(tracks);
}

int32_t MusicChoice::Choose(int32_t category, bool& found) {
  found = true;
  if (category == kMenu) return m_menuTrack;
  if (category == kEvent) return m_eventTrack;
  found = false;
  if (category < 0 || category >= kCategories) return -1;
  const std::vector<int32_t>& tracks = m_tracks[static_cast<size_t>(category)];
  if (tracks.empty()) return -1;
  found = true;
  if (tracks.size() == 1 || tracks.front() == -1) return tracks.front();
  int32_t& last = m_last[static_cast<size_t>(category)];
  // Drawing until a track differs from the last one is a uniform draw among those that
  // differ; drawing among them directly also ends when every track is the last one.
  std::vector<int32_t> others;
  for (int32_t track : tracks) {
    if (track != last) others.push_back(track);
  }
  if (others.empty()) return last;
  const auto draw = static_cast<unsigned>(m_draw());
  last = others[draw % others.size()];
  return last;
}
