#pragma once
// MusicChoice: the music tracks of the game by category and the choice of the next one. The
// categories: 0 travel, 1 travel in a storm, 2 fight, 3 event music (the track a script chose),
// 4 unused, 5 the main menu (one fixed track). A category with several tracks never plays the
// same one twice in a row.

#include <array>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

class MusicChoice {
 public:
  static constexpr int32_t kCategories = 6;
  static constexpr int32_t kEvent = 3;
  static constexpr int32_t kMenu = 5;

  // The random numbers the choice draws, rand() by default.
  using Draw = std::function<int()>;

  explicit MusicChoice(Draw draw = {});

  // The tracks of a category other than 3 and 5; a category out of range is ignored.
  void SetTracks(int32_t category, std::vector<int32_t> tracks);
  void SetMenuTrack(int32_t track) { m_menuTrack = track; }
  void SetEventTrack(int32_t track) { m_eventTrack = track; }
  int32_t GetEventTrack() const { return m_eventTrack; }
  // The tracks the scripts choose by music id; -1 for an id without one.
  void SetEventMusic(std::vector<int32_t> tracks) { m_eventMusic = std::move(tracks); }
  int32_t EventMusic(int32_t id) const {
    return id >= 0 && static_cast<std::size_t>(id) < m_eventMusic.size() ? m_eventMusic[static_cast<std::size_t>(id)] : -1;
  }

  // The track for the category; -1 when it has none (found false then).
  int32_t Choose(int32_t category, bool& found);
  // A number of the same random numbers.
  int Roll() { return m_draw(); }

 private:
  Draw m_draw;
  std::array<std::vector<int32_t>, kCategories> m_tracks;
  std::array<int32_t, kCategories> m_last;
  int32_t m_menuTrack = -1;
  int32_t m_eventTrack = -1;
  std::vector<int32_t> m_eventMusic;
};
