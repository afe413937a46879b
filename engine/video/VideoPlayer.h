#pragma once
// VideoPlayer: a video played full-screen into a texture. The application owns one from
// start-up to shutdown; the frame asks IsPlaying and, while it is true, draws with Render
// instead of the game; a key or a mouse click ends the video with Stop. One video plays at a
// time: Play builds the decoder and the texture renderer, and the end of the video (noticed
// by IsPlaying), Stop or Close release them.
//
// A file that cannot be opened or decoded is logged and Play returns 0: the game goes on.

#include <cstdint>
#include <memory>

#include "core/stringvok.h"

class vokApplication;
class TextureRenderer;

namespace plat {
class VideoDecoder;
}

class VideoPlayer {
 public:
  explicit VideoPlayer(vokApplication& app);
  ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Always true.
  bool Init();
  // 1 when the video plays, 0 when it cannot (with a log line).
  int Play(const CStr& fileName);
  // False without a video; when the video has ended it releases it and answers false.
  bool IsPlaying();
  // Once per frame while playing: draws the newest frame full-screen and presents it. False,
  // with nothing drawn, when no new frame came within 30 ms.
  bool Render();
  // Ends the video.
  bool Stop();
  // Ends the video, if one plays (before the player is destroyed).
  void Close();
  // Releases the decoder and the texture. Returns 1.
  int ReleaseGraph();

  // The steps of Render, for drawing the video inside a scene of the caller's: TakeFrame
  // waits up to ms for a new frame, DrawFrame draws the last one taken over the whole screen,
  // FrameDrawn lets the decoder write the next.
  bool TakeFrame(uint32_t ms);
  void DrawFrame();
  void FrameDrawn();

  int32_t m_lastResult = 0;

 private:
  vokApplication& m_app;
  std::unique_ptr<plat::VideoDecoder> m_decoder;
  std::unique_ptr<TextureRenderer> m_renderer;
};
