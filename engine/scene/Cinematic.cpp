/*
 * Turns path files into camera motion for scripts. Load fills the library of named paths, SetPath
 * copies one of them into the padded working arrays of points and angles, Play or PlayFromPoint
 * gives the points their times, and Update reads those arrays to move the camera. The order
 * matters: SetPath stops the play and clears the times, so a play call has to follow it. The aim
 * is kept apart from the path and survives a change of path. The native functions forward script
 * calls to these methods, with argument 0 as the object.
 */
#include "engine/scene/Cinematic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/FileStream.h"
#include "core/FileSystem.h"
#include "core/Kernel.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"
#include "engine/scene/Node.h"
#include "script/ScriptContext.h"
#include "script/ScriptExport.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Catmull-Rom needs a point before and two after the segment.
constexpr size_t kMinCurrentPoints = 4;
// Tabs and line breaks are not in this set: two numbers parted only by a tab form one token, of
// which ParseVector keeps just the first.
constexpr const char* kSeparators = "(), ;";
// Numbers of a path file are held to this: far beyond any level, and the spline through such
// points stays finite.
constexpr float kFarthest = 1.0e6f;

float Distance(const CVector& a, const CVector& b) { return (b - a).length(); }

// Works on each component without wrapping, so between the angles 6.0 and 0.2 the half-way value
// is 3.1.
CVector Lerp(const CVector& a, const CVector& b, float t) { return a + (b - a) * t; }

// Uniform Catmull-Rom between p1 and p2.
CVector CatmullRom(const CVector& p0, const CVector& p1, const CVector& p2, const CVector& p3, float t) {
  // The weights give p1 at t = 0 and p2 at t = 1, so neighbouring segments meet at their shared
  // point. At t = 0.5 they are -0.125, 1.125, 1.125 and -0.125; they sum to 2, hence the final
  // factor of one half.
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (p0 * (-t3 + 2.0f * t2 - t) + p1 * (3.0f * t3 - 5.0f * t2 + 2.0f) + p2 * (-3.0f * t3 + 4.0f * t2 + t) +
          p3 * (t3 - t2)) *
         0.5f;
}

// ---- Script methods ----

CCinematic* Self(ScriptContext& context) { return context.GetObjectOf<CCinematic>(0); }

int LoadNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  const char* file = context.GetString(1);
  return context.PushBool(self && file && self->Load(file));
}

int PlayNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->Play(context.GetFloat(1));
  return 1;
}

int PlayFromPointNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->PlayFromPoint(context.GetFloat(1), context.GetInt(2));
  return 1;
}

int StopNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->Stop();
  return 1;
}

int SetAimToIdNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->SetAimToId(context.GetInt(1));
  return 1;
}

// A missing vector leaves the current aim as it is.
int SetAimNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  const CVector* lookAt = context.GetVector(1);
  if (self && lookAt) self->SetAim(*lookAt);
  return 1;
}

int SetPathNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  const char* name = context.GetString(1);
  if (self) self->SetPath(name ? name : "");
  return 1;
}

int ResetNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->Reset();
  return 1;
}

int ResetPathNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->ResetPath();
  return 1;
}

int ResetAimNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->ResetAim();
  return 1;
}

int InPlayNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  return context.PushBool(self && self->IsPlaying());
}

int SetIdNative(ScriptContext& context) {
  if (CCinematic* self = Self(context)) self->SetId(context.GetInt(1));
  return 1;
}

// A cinematic that was given no id answers -1 too, so this value does not prove that the object is
// missing.
int GetIdNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  return context.PushInt(self ? self->GetId() : -1);
}

int SetFolderNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  const char* folder = context.GetString(1);
  if (self) self->SetFolder(folder ? folder : "");
  return 1;
}

int GetFolderNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  return context.PushString(self && !self->GetFolder().empty() ? self->GetFolder().c_str() : nullptr);
}

// Both vectors are required: without them the path is not selected either, and the current one
// stays.
int SetPathFromPosNative(ScriptContext& context) {
  CCinematic* self = Self(context);
  const CVector* position = context.GetVector(1);
  const CVector* angle = context.GetVector(2);
  const char* name = context.GetString(3);
  if (self && position && angle) self->SetPathFromPos(*position, *angle, name ? name : "");
  return 1;
}

// Scripts call the methods by the first string of a row. It may differ from the C++ name, as
// InPlay and SetAimToID do, so renaming a method must leave it alone.
const ExportRow kCinematicExports[] = {
    ExportMethod("Load", LoadNative, "bool", "const char* FileName", ""),
    ExportMethod("Play", PlayNative, "void", "float PlayTime", ""),
    ExportMethod("PlayFromPoint", PlayFromPointNative, "void", "float PlayTime, int PointNumber", ""),
    ExportMethod("Stop", StopNative, "void", "", ""),
    ExportMethod("SetAimToID", SetAimToIdNative, "void", "int ID", ""),
    ExportMethod("SetAim", SetAimNative, "void", "const CVector& LookAt", ""),
    ExportMethod("SetPath", SetPathNative, "void", "const char* PathName", ""),
    ExportMethod("Reset", ResetNative, "void", "", ""),
    ExportMethod("ResetPath", ResetPathNative, "void", "", ""),
    ExportMethod("ResetAim", ResetAimNative, "void", "", ""),
    ExportMethod("InPlay", InPlayNative, "bool", "", ""),
    ExportMethod("SetID", SetIdNative, "void", "int ID", ""),
    ExportMethod("GetID", GetIdNative, "int", "", ""),
    ExportMethod("SetFolder", SetFolderNative, "void", "const char* Folder", ""),
    ExportMethod("GetFolder", GetFolderNative, "const char*", "", ""),
    ExportMethod("SetPathFromPos", SetPathFromPosNative, "void", "CVector& pos, CVector& angle, const char* PathName",
                 ""),
    ExportEnd(),
};

// Opens the name through the engine's file system; null when it cannot be opened.
ref_ptr<cmn::FileStream> OpenForReading(const CStr& name) {
  // Without a file system the stream stays null and the caller gets the same empty result as for a
  // failed open.
  FileSystem* fileSystem = g_Kernel->GetFileSystem();
  ref_ptr<cmn::FileStream> stream = fileSystem ? fileSystem->CreateStream() : nullptr;
  if (!stream || !stream->Open(name.c_str(), cmn::FILE_MODE_READ)) return {};
  return stream;
}

CVector AttributeVector(XmlNode& element, const char* name) { return CCinematic::ParseVector(element.GetAttribute(name)); }

}  // namespace

RT_IMPLEMENT_CLASS(CCinematic, Object, kCinematicExports)

Object* CCinematic::Clone() const { return new CCinematic(); }

// Runs of separators count as one, so an omitted number is not held open: "(1,,2)" reads as 1, 2,
// 0. A word that is no number reads as 0 and still uses up one of the three places.
CVector CCinematic::ParseVector(const char* text) {
  float values[3] = {0.0f, 0.0f, 0.0f};
  if (!text) return CVector();
  const char* at = text;
  for (int read = 0; read < 3;) {
    at += std::strspn(at, kSeparators);
    if (!*at) break;
    const size_t length = std::strcspn(at, kSeparators);
    const std::string token(at, length);
    const float value = std::strtof(token.c_str(), nullptr);
    // For example 5e7 is held to 1e6, while 1e50 overflows a float to infinity and becomes 0.
    values[read++] = std::isfinite(value) ? std::clamp(value, -kFarthest, kFarthest) : 0.0f;
    at += length;
  }
  return CVector(values[0], values[1], values[2]);
}

bool CCinematic::Load(const char* file) {
  const CStr name(file ? file : "");
  // The folder and the name are joined as they are, relying on the closing slash that SetFolder
  // appends.
  CStr opened = m_folder + name;
  ref_ptr<cmn::FileStream> stream = OpenForReading(opened);
  if (!stream) {
    opened = name;
    stream = OpenForReading(opened);
  }
  if (!stream) {
    VOK_LOG(LOG_INFO, CStr("Error:Cinematic can't read file ") + name);
    return false;
  }
  ref_ptr<XmlDocument> document = g_Kernel->CreateXmlDocument();
  document->Load(stream.get());
  stream->Close();
  // Parse errors are asked for here because the result of the document's Load is not read. Up to
  // the loop below a failure leaves m_paths untouched, so paths loaded earlier remain usable.
  if (const char* error = document->GetError()) {
    VOK_LOG(LOG_INFO, CStr("Error:Cinematic can't ") + opened + " (" + error + ") ");
    return false;
  }
  ref_ptr<XmlNode> root = document->CreateNode(XML_NONE, nullptr);
  if (!document->FirstChild(root.get(), "Paths")) {
    VOK_LOG(LOG_INFO, CStr("Error:Cinematic can't find root node Paths in file ") + opened);
    return false;
  }
  // Both nodes are cursors reused for the whole walk: NextSibling is called on the node that it
  // also fills with the next element.
  ref_ptr<XmlNode> pathElement = document->CreateNode(XML_NONE, nullptr);
  ref_ptr<XmlNode> point = document->CreateNode(XML_NONE, nullptr);
  for (bool more = root->FirstChild(pathElement.get(), "Path"); more;
       more = pathElement->NextSibling(pathElement.get(), "Path")) {
    const char* pathName = pathElement->GetAttribute("name");
    if (!pathName || !*pathName) continue;
    // Clearing makes a repeated name replace its path instead of extending it, also within one
    // file. Coordinates and angles are added in pairs, so both lists stay equally long, which
    // SetPath relies on when it tests only the coordinates.
    Path& path = m_paths[pathName];
    path.coords.clear();
    path.angles.clear();
    for (bool found = pathElement->FirstChild(point.get(), "Point"); found;
         found = point->NextSibling(point.get(), "Point")) {
      path.coords.push_back(AttributeVector(*point, "coord"));
      path.angles.push_back(AttributeVector(*point, "angle"));
    }
  }
  return true;
}

// Copies the path, so loading its name again does not change a path already selected. Points A, B,
// C become A, A, B, C, C; a single point A becomes four copies of A.
void CCinematic::SetPath(const char* name) {
  m_playing = false;
  const auto found = m_paths.find(name ? name : "");
  // An unknown name or a path without points leaves nothing selected, and a following Play does
  // not start.
  if (found == m_paths.end() || found->second.coords.empty()) {
    ResetPath();
    return;
  }
  const Path& path = found->second;
  m_points.clear();
  m_angles.clear();
  m_times.clear();
  m_points.push_back(path.coords.front());
  m_points.insert(m_points.end(), path.coords.begin(), path.coords.end());
  m_points.push_back(path.coords.back());
  m_angles.push_back(path.angles.front());
  m_angles.insert(m_angles.end(), path.angles.begin(), path.angles.end());
  m_angles.push_back(path.angles.back());
  while (m_points.size() < kMinCurrentPoints) m_points.push_back(m_points.back());
  while (m_angles.size() < kMinCurrentPoints) m_angles.push_back(m_angles.back());
  m_startOverridden = 0;
}

// Gives each point the time at which the camera passes it; points before first keep 0. For A, A,
// B, C, C with chords of 0, 10, 20 and 0 and a play time of 6 seconds, the times are 0, 0, 2, 6,
// 6. first must be at least 1, because the loops read the point before it.
void CCinematic::ComputeTimes(float playTime, size_t first) {
  const size_t n = m_points.size();
  // A play time that is not finite counts as 0, which makes the path end as soon as any time has
  // passed.
  const float total = std::isfinite(playTime) ? playTime : 0.0f;
  m_times.assign(n, 0.0f);
  float length = 0.0f;
  for (size_t i = first; i < n; ++i) length += Distance(m_points[i - 1], m_points[i]);
  // Points that all coincide have no chords to share the time by: they share it evenly, and
  // the camera holds still for the whole play.
  const bool still = !(length > 0.0f);
  float along = 0.0f;
  for (size_t i = first; i < n; ++i) {
    along += still ? 1.0f : Distance(m_points[i - 1], m_points[i]);
    const float whole = still ? static_cast<float>(n - first) : length;
    m_times[i] = along * total / whole;
  }
}

void CCinematic::Play(float playTime) {
  m_elapsed = 0.0;
  m_playTime = playTime;
  m_playing = true;
  if (m_points.empty()) {
    m_playing = false;
    return;
  }
  ComputeTimes(playTime, 1);
}

// Plays only the rest of the path in the given time. With number 3 on the padded A, A, B, C, C the
// times are 0, 0, 0, 6, 6: the first frame stands at B and the whole 6 seconds go to the way from
// B to C.
void CCinematic::PlayFromPoint(float playTime, int32_t pointNumber) {
  m_elapsed = 0.0;
  m_playTime = playTime;
  m_playing = true;
  if (pointNumber < 1 || static_cast<size_t>(pointNumber) > m_points.size()) {
    m_playing = false;
    return;
  }
  ComputeTimes(playTime, static_cast<size_t>(std::max(pointNumber, 1)));
}

void CCinematic::SetAngles(LevelCamera& camera, const CVector& angles) {
  camera.yaw = angles.x;
  camera.pitch = angles.y;
  camera.roll = angles.z;
}

// An id of -1 means a fixed aim point. When the node cannot be found the id is dropped for good,
// and the camera goes on looking at the last point known.
void CCinematic::RefreshAimPoint() {
  if (m_aimObjectId == -1) return;
  Node* node = m_findNode ? m_findNode(m_aimObjectId) : nullptr;
  if (!node) {
    m_aimObjectId = -1;
    return;
  }
  m_aimPoint = AimPointOf(*node);
}

// Sets the last point directly instead of evaluating the spline, so the final pose is exact
// however far the last frame overshot the end.
void CCinematic::EndOfPath(LevelCamera& camera) {
  const CVector& last = m_points.back();
  camera.x = last.x;
  camera.y = last.y;
  camera.z = last.z;
  if (m_aiming) {
    RefreshAimPoint();
    SetAngles(camera, LookAtAngles(last, m_aimPoint));
  } else {
    SetAngles(camera, m_angles.back());
  }
  m_playing = false;
}

void CCinematic::Update(LevelCamera& camera, double dt) {
  const size_t n = m_points.size();
  // Four points are needed before anything is indexed: the spline reads s - 1 to s + 2, and n - 3
  // is unsigned and would wrap for fewer than three. The size tests also hold the camera until the
  // times have been computed for the current points.
  if (!m_playing || n < kMinCurrentPoints || m_times.size() != n || m_angles.size() != n) return;
  size_t i = 1;
  while (i < n && static_cast<double>(m_times[i]) < m_elapsed) ++i;
  // Every point's time has passed. With times 0, 0, 2, 6, 6 an elapsed time of 3 stops the search
  // at i = 3 instead, giving s = 2 and t = (3 - 2) / 4 = 0.25.
  if (i == n) {
    EndOfPath(camera);
    return;
  }
  // The last segment that has two points after its start; a later one is only reachable when
  // the final points coincide, and then stands at its end.
  const size_t s = std::min(i > 1 ? i - 1 : 1, n - 3);
  m_currentSegment = static_cast<int32_t>(s);
  const double span = static_cast<double>(m_times[s + 1]) - m_times[s];
  // A segment of no time stands at its end: with PlayFromPoint the camera starts at its point.
  const double raw = span > 0.0 ? (m_elapsed - m_times[s]) / span : 1.0;
  // The clamp matters where s was held back to n - 3: four equal points played over 6 seconds have
  // times 0, 2, 4, 6, and at 5 seconds s is 1 and the raw value 1.5.
  const float t = static_cast<float>(std::clamp(raw, 0.0, 1.0));

  const CVector position = CatmullRom(m_points[s - 1], m_points[s], m_points[s + 1], m_points[s + 2], t);
  camera.x = position.x;
  camera.y = position.y;
  camera.z = position.z;
  if (!m_aiming) {
    SetAngles(camera, Lerp(m_angles[s], m_angles[s + 1], t));
  } else if (m_startOverridden && s < 2) {
    // On the first segment after SetPathFromPos the aim is blended in: t = 0 gives the angles
    // stored for the point, t = 1 the full look-at direction as seen from m_points[1].
    RefreshAimPoint();
    SetAngles(camera, Lerp(m_angles[s], LookAtAngles(m_points[1], m_aimPoint), t));
  } else {
    RefreshAimPoint();
    SetAngles(camera, LookAtAngles(position, m_aimPoint));
  }
  // Time moves on after the camera is set, so the first frame of a play shows time 0.
  m_elapsed += dt;
}

// The folder, the id and the node finder are kept, so files can be loaded again without setting
// them anew.
void CCinematic::Reset() {
  m_playing = false;
  m_aimObjectId = -1;
  m_aiming = 0;
  ResetPath();
  m_paths.clear();
}

void CCinematic::ResetPath() {
  m_points.clear();
  m_angles.clear();
  m_times.clear();
}

void CCinematic::ResetAim() {
  m_aimObjectId = -1;
  m_aiming = 0;
}

void CCinematic::SetAim(const CVector& lookAt) {
  m_aimPoint = lookAt;
  m_aimObjectId = -1;
  m_aiming = 1;
}

// The id is looked up only while Update runs. Until a node is found, m_aimPoint keeps its earlier
// value.
void CCinematic::SetAimToId(int32_t id) {
  m_aimObjectId = id;
  m_aiming = 1;
}

void CCinematic::SetFolder(const char* folder) {
  std::string text(folder ? folder : "");
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // char may hold for non-ASCII letters. "Data\Scenes" becomes "data/scenes/".
  for (char& c : text) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!text.empty() && text.back() != '/') text += '/';
  m_folder = text.c_str();
}

// Overwrites only the padding copy at index 0; the path's own first point stays at index 1. The
// flag is set last because SetPath clears it, and Play has to come afterwards so that the times
// count the new first chord.
void CCinematic::SetPathFromPos(const CVector& position, const CVector& angle, const char* name) {
  SetPath(name);
  if (m_points.empty()) return;
  m_points[0] = position;
  m_angles[0] = angle;
  m_startOverridden = 1;
}

// A target straight along +y gives heading pi, along +x pi / 2 and along -y 0. An offset of (3, 0,
// -4) has length 5 and gives the pitch asin(0.8), about 0.93, looking down.
CVector CCinematic::LookAtAngles(const CVector& eye, const CVector& target) {
  const CVector d = target - eye;
  const float length = d.length();
  // Eye and target coincide, so there is no direction: the answer is a level look along +y, and
  // the division by length is avoided.
  if (!(length > 0.0f)) return CVector(kPi, 0.0f, 0.0f);
  const float heading = kPi - std::atan2(d.x, d.y);
  // Rounding can push the quotient slightly past 1, where asin would return NaN.
  const float pitch = std::asin(std::clamp(-d.z / length, -1.0f, 1.0f));
  return CVector(heading, pitch, 0.0f);
}

// Only the height of the box is used. A node at z = 10 with a box from 0 to 4 is aimed at z = 12.
CVector CCinematic::AimPointOf(const Node& node) {
  const CVector& p = node.m_worldPos;
  return CVector(p.x, p.y, p.z + (node.m_groupBox.min.z + node.m_groupBox.max.z) * 0.5f);
}
