#pragma once
// VideoPlayer: a video played full-screen into a texture. The application owns one from
// start-up to shutdown; the frame asks IsPlaying and, while it is true, draws with Render
// instead of the game; a key or a mouse click ends the video with Stop. One video plays at a
// time: Play builds the decoder and the texture renderer, and the end of the video (noticed
// by IsPlaying), Stop or Close release them.
//
// The video's sound plays over the mixer while the sound manager runs, at the volume of
// VideoVolume, and ends with the video.
//
// A file that cannot be opened or decoded is logged and Play returns 0: the game goes on.

#include <cstddef>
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

  // The volume videos play at, in hundredths of a decibel: -10000 (silence) with "sndEnable"
  // 0, else ("sndVolume" - 100) * 100.
  static int32_t VideoVolume();
  // A volume in hundredths of a decibel as a factor on the samples; 0 at -10000 and below.
  static float VolumeGain(int32_t hundredthsDb);
  // The sound of the playing video has reached the mixer (false for a silent video).
  bool PlaysSound() const;
  // Frames of the video's sound queued and not yet mixed.
  size_t QueuedSoundFrames() const;
  // The factor the video's sound plays at now; 0 without sound.
  float SoundGain() const;

  int32_t m_lastResult = 0;

 private:
  struct Sound;

  void StartSound();

  vokApplication& m_app;
  std::unique_ptr<plat::VideoDecoder> m_decoder;
  std::unique_ptr<TextureRenderer> m_renderer;
  std::unique_ptr<Sound> m_sound;
};
