#pragma once
// VideoPlayer: full-screen video played into a texture. The application owns one from
// start-up to shutdown, with or without sound, so that the frame and the key and button
// handling may always ask it whether a video plays.
//
// Playback itself arrives with the video layer; until then a player plays nothing.

class VideoPlayer {
 public:
  // Always true.
  bool Init();
  bool IsPlaying() const { return m_playing; }
  void Stop();

 private:
  bool m_playing = false;
};
