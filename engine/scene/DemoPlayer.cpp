#include "engine/scene/DemoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/EngineCfg.h"
#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/ref_ptr.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr int32_t kMaxSpeed = 1000;
constexpr double kLargestValue = 1.0e30;

// An angle between a and b, turning through the shorter side of the circle.
float BlendAngle(float a, float b, float t) {
  float wrap = 0.0f;
  if (std::fabs(b - a) > kPi) wrap = b >= a ? -kTwoPi : kTwoPi;
  return t * (b + wrap) + (1.0f - t) * a;
}

CVector CatmullRom(const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (p0 * (-t3 + 2 * t2 - t) + p1 * (3 * t3 - 5 * t2 + 2) + p2 * (-3 * t3 + 4 * t2 + t) + p3 * (t3 - t2)) * 0.5f;
}

// The next number of the file, as atof reads it; false at the end of the data.
bool ReadNumber(cmn::FileStream& stream, double& value) {
  CStr token;
  stream.ReadToken(token);
  if (token.empty()) return false;
  value = std::atof(token.c_str());
  return true;
}

}  // namespace

DemoPlayer::DemoPlayer(const Timer& timer) : m_stats(timer) {}

void DemoPlayer::FreeData() {
  m_samples.clear();
  m_samples.shrink_to_fit();
  m_sampleCount = 0;
}

void DemoPlayer::Refuse(const CStr& fileName, const char* why) {
  VOK_LOG(LOG_INFO, CStr("WARNING! DemoPlayer::Load -- ") + fileName + ": " + why);
  FreeData();
  m_points.clear();
  m_distances.clear();
}

void DemoPlayer::Load(const CStr& fileName) {
  m_state = STATE_IDLE;
  ref_ptr<cmn::FileStream> stream(g_Kernel->GetFileSystem()->CreateStream());
  if (!stream || !stream->Open(fileName.c_str(), cmn::FILE_MODE_READ)) return;
  FreeData();
  m_points.clear();
  m_distances.clear();
  m_travelled = 0.0;
  const bool read = ReadSamples(*stream, fileName);
  stream->Close();
  if (!read) return;
  m_state = STATE_PLAYING;
  m_currentSegment = -1;
  m_stats.Start();
}

bool DemoPlayer::ReadSamples(cmn::FileStream& stream, const CStr& fileName) {
  CStr token;
  stream.ReadToken(token);
  const long count = std::atol(token.c_str());
  if (count < 2 || count > kMaxSamples) {
    Refuse(fileName, count < 2 ? "fewer than 2 samples" : "more samples than a demo may have");
    return false;
  }
  m_samples.assign(static_cast<size_t>(count) + 2, ViewCamera{});
  for (long i = 0; i < count; ++i) {
    double values[6];
    for (double& value : values) {
      if (!ReadNumber(stream, value)) {
        Refuse(fileName, "the file ends before its last sample");
        return false;
      }
      // A position or an angle out of float range would reach the view matrix as NaN.
      if (!(std::fabs(value) <= kLargestValue)) {
        Refuse(fileName, "a sample holds a number out of range");
        return false;
      }
    }
    ViewCamera& sample = m_samples[static_cast<size_t>(i)];
    sample.SetPosition(CVector(static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2])));
    sample.pitch = static_cast<float>(values[3]);
    sample.roll = static_cast<float>(values[4]);
    sample.yaw = static_cast<float>(values[5]);
    if (i == 0) {
      m_points.assign(2, sample.Position());
      m_distances.assign(2, 0.0f);
    } else {
      m_distances.push_back(m_distances.back() + (sample.Position() - m_points.back()).length());
      m_points.push_back(sample.Position());
    }
  }
  m_points.push_back(m_points.back());
  m_distances.push_back(m_distances.back());
  // A flight of no length would end a lap, and write its statistics, at every frame.
  if (!(m_distances.back() > 0.0f)) {
    Refuse(fileName, "all samples lie at one point");
    return false;
  }
  m_sampleCount = static_cast<int32_t>(count);
  return true;
}

void DemoPlayer::Update(ViewCamera& camera, double dt) {
  if (m_state != STATE_PLAYING) return;
  // The first point from index 2 on whose distance is not below travelled ends the segment.
  const auto end = std::find_if(m_distances.begin() + 2, m_distances.end(),
                                [this](float distance) { return !(distance < m_travelled); });
  const int32_t segment = static_cast<int32_t>(std::min(end, m_distances.end() - 2) - m_distances.begin()) - 1;
  m_currentSegment = segment;
  const float dA = m_distances[segment];
  const float dB = m_distances[segment + 1];
  // Two samples at one place make a segment of no length: it is played at its start.
  const float t = dB > dA ? static_cast<float>((m_travelled - dA) / (dB - dA)) : 0.0f;
  const int32_t speed = std::clamp(g_Kernel->GetEngineCfg().m_demoPlaybackSpeed.GetInt(), 0, kMaxSpeed);

  camera.SetPosition(CatmullRom(m_points[segment - 1], m_points[segment], m_points[segment + 1], m_points[segment + 2], t));
  const ViewCamera& a = m_samples[segment - 1];
  const ViewCamera& b = m_samples[segment];
  float pitch = BlendAngle(a.pitch, b.pitch, t);
  if (pitch > kPi) pitch -= kTwoPi;
  else if (pitch < -kPi) pitch += kTwoPi;
  float yaw = BlendAngle(a.yaw, b.yaw, t);
  if (yaw > kTwoPi) yaw -= kTwoPi;
  else if (yaw < 0.0f) yaw += kTwoPi;
  camera.pitch = pitch;
  camera.yaw = yaw;

  m_stats.Sample();
  m_travelled += speed * dt;
  if (m_travelled >= m_distances.back()) {
    m_travelled = 0.0;
    m_stats.Report();
  }
}
