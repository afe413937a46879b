#pragma once
// VideoBackend: what plays the client's full-screen videos. In the game it is the
// application's video player (AppVideoBackend); tests stand in a player of their own that
// finishes after a set number of frames.

#include "core/stringvok.h"

class vokApplication;

class VideoBackend {
 public:
  virtual ~VideoBackend() = default;
  virtual bool IsPlaying() = 0;
  // False when the file cannot be played.
  virtual bool Play(const CStr& file) = 0;
  // Clears the screen to black at once.
  virtual void ClearScreen() = 0;
};

class AppVideoBackend final : public VideoBackend {
 public:
  explicit AppVideoBackend(vokApplication& app) : m_app(app) {}
  bool IsPlaying() override;
  bool Play(const CStr& file) override;
  void ClearScreen() override;

 private:
  vokApplication& m_app;
};
