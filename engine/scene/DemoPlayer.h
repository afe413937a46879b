#pragma once
// DemoPlayer: replays a recorded camera flight. A demo file is text: the sample count, then
// per sample six numbers, the position x, y, z and the pitch, roll and yaw (radians). The
// camera flies at demoPlaybackSpeed path units per second along a Catmull-Rom curve through
// the sampled positions, turning its pitch and yaw between the samples the short way round;
// the frame statistics measure every lap and report it at its end. Playback loops until the
// samples are freed.
//
// A file with fewer than 2 or more than kMaxSamples samples, one shorter than its count says,
// one with a number that is not finite or beyond 1e30, or one whose samples all lie at one
// point is refused with a log line and the player stays idle.

#include <cstdint>
#include <vector>

#include "core/CVector.h"
#include "core/Profiler.h"
#include "core/stringvok.h"
#include "engine/scene/ViewCamera.h"

class Timer;
namespace cmn {
class FileStream;
}

class DemoPlayer {
 public:
  enum State : uint8_t { STATE_IDLE = 0, STATE_PLAYING = 3 };

  static constexpr int32_t kMaxSamples = 100000;

  // The statistics use the Kernel's timer.
  DemoPlayer() = default;
  // The statistics use timer, which must outlive the player.
  explicit DemoPlayer(const Timer& timer);
  ~DemoPlayer() { FreeData(); }
  DemoPlayer(const DemoPlayer&) = delete;
  DemoPlayer& operator=(const DemoPlayer&) = delete;

  void FreeData();
  // Loads a demo through the file system and starts playing it from its first sample.
  void Load(const CStr& fileName);
  // While playing: writes the camera's position, pitch and yaw for the path travelled so far,
  // then moves on by the playback speed times dt (seconds).
  void Update(ViewCamera& camera, double dt);

  bool IsPlaying() const { return m_state == STATE_PLAYING; }
  int32_t CurrentSegment() const { return m_currentSegment; }
  double Travelled() const { return m_travelled; }

 private:
  bool ReadSamples(cmn::FileStream& stream, const CStr& fileName);
  void Refuse(const CStr& fileName, const char* why);

  uint8_t m_state = STATE_IDLE;
  int32_t m_currentSegment = -1;
  int32_t m_sampleCount = 0;
  std::vector<ViewCamera> m_samples;
  // The sample positions with the first and the last repeated, so that every segment has a
  // point on either side: point 0 = point 1 = sample 0, point k + 1 = sample k, and the last
  // sample once more at the end. distances holds the path length at each point.
  std::vector<CVector> m_points;
  std::vector<float> m_distances;
  double m_travelled = 0.0;
  FrameStats m_stats;
};
