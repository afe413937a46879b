#pragma once
// CCinematic: flies the camera along named paths in scripted scenes. A path is a list of
// points, each a camera position and three camera angles; paths come from XML files
// ("Paths" / "Path name=..." / "Point coord=... angle=..."), a script selects one, may set a
// point or a game object to look at, and plays it over a number of seconds. While the game
// client is in cinematic mode it calls Update once a frame; the position follows a uniform
// Catmull-Rom spline through the points at a speed constant along the chords, the angles are
// interpolated between the points' angles or aimed at the look-at point.
//
// The camera record is the first six floats of the game client's camera: position, then
// yaw, pitch and roll (LevelCamera); its field of view is never touched.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/CVector.h"
#include "core/Object.h"
#include "core/rtClass.h"
#include "core/stringvok.h"
#include "engine/scene/vokLevel.h"

class Node;

class CCinematic : public Object {
  RT_DECLARE_CLASS(CCinematic)

 public:
  // Finds the node of a game object by its server id; null when it is gone. The game client
  // puts its id map in place.
  using NodeFinder = std::function<Node*(int32_t objectId)>;

  struct Path {
    std::vector<CVector> coords;
    std::vector<CVector> angles;
  };

  CCinematic() = default;
  ~CCinematic() override = default;

  // A new cinematic as constructed: nothing is copied.
  Object* Clone() const override;

  // Reads a path file from the folder, else under its own name. Paths of a name already
  // loaded are replaced; false, with a log line, when the file cannot be read.
  bool Load(const char* file);
  // Selects a loaded path (first and last point doubled, at least four points) and stops.
  void SetPath(const char* name);
  void Play(float playTime);
  // pointNumber counts the current (padded) points from 1; the camera starts at point
  // pointNumber - 1.
  void PlayFromPoint(float playTime, int32_t pointNumber);
  // One frame: the camera's position and angles, then the time moves on by dt seconds.
  void Update(LevelCamera& camera, double dt);
  void Stop() { m_playing = false; }
  void Reset();
  void ResetPath();
  void ResetAim();
  void SetAim(const CVector& lookAt);
  void SetAimToId(int32_t id);
  // Backslashes become slashes, lower-cased, a slash appended unless empty.
  void SetFolder(const char* folder);
  void SetPathFromPos(const CVector& position, const CVector& angle, const char* name);
  void SetNodeFinder(NodeFinder finder) { m_findNode = std::move(finder); }

  // (heading from +y, pitch positive looking down, 0): the angles that look from eye at target.
  static CVector LookAtAngles(const CVector& eye, const CVector& target);
  // The node's world position raised to the middle height of its group box.
  static CVector AimPointOf(const Node& node);
  // Up to three numbers separated by "(", ")", ",", " " or ";"; missing numbers are 0, and so
  // are numbers that are not finite; the others are held to -1e6 ... 1e6.
  static CVector ParseVector(const char* text);

  bool IsPlaying() const { return m_playing; }
  int32_t GetId() const { return m_id; }
  void SetId(int32_t id) { m_id = id; }
  const CStr& GetFolder() const { return m_folder; }
  double GetElapsed() const { return m_elapsed; }
  double GetPlayTime() const { return m_playTime; }
  const std::vector<CVector>& CurrentPoints() const { return m_points; }
  const std::vector<CVector>& CurrentAngles() const { return m_angles; }
  const std::vector<float>& PointTimes() const { return m_times; }
  const std::map<std::string, Path>& Paths() const { return m_paths; }

  int32_t m_currentSegment = -1;
  uint8_t m_startOverridden = 0;

 private:
  // Times from the first moving point on: chord distance x playTime / total, or evenly spread
  // when the points there all coincide.
  void ComputeTimes(float playTime, size_t first);
  void RefreshAimPoint();
  void EndOfPath(LevelCamera& camera);
  static void SetAngles(LevelCamera& camera, const CVector& angles);

  CStr m_folder;
  int32_t m_id = -1;
  int32_t m_aimObjectId = -1;
  uint8_t m_aiming = 0;
  CVector m_aimPoint;
  bool m_playing = false;
  double m_elapsed = 0.0;
  double m_playTime = 0.0;
  std::map<std::string, Path> m_paths;
  std::vector<CVector> m_points;
  std::vector<CVector> m_angles;
  std::vector<float> m_times;
  NodeFinder m_findNode;
};
