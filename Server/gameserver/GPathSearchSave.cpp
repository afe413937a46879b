// The save-game form of a GPathSearch: attributes of the owning object's element.
//
// An open search is saved by its parameters and restarts from scratch when loaded; a
// finished one by its points. The threshold of an open search is saved too, so the loaded
// search walks the same cells; a save without it gives a GLOBAL search the troops' 254.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "Server/gameserver/GPathSearch.h"
#include "Server/gameserver/PassMap.h"
#include "core/Log.h"
#include "core/XmlDocument.h"

namespace {

constexpr uint8_t kTroopThreshold = 254;
// A body wider than any grid side is as blocked as a wider one.
constexpr long kMaxRadiusCells = 65536;

void SetFloat(XmlNode* element, const char* name, float value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(value));
  element->SetAttribute(name, text);
}

void SetInt(XmlNode* element, const char* name, long value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%ld", value);
  element->SetAttribute(name, text);
}

// An absent attribute leaves the value as it was; a text that does not begin with a number
// reads 0; an integer beyond the 32-bit range is clamped to it.
void ReadInt(XmlNode* element, const char* name, long* value) {
  const char* text = element->GetAttribute(name);
  if (!text) return;
  const long read = std::strtol(text, nullptr, 10);
  *value = std::clamp<long>(read, INT32_MIN, INT32_MAX);
}

void ReadFloat(XmlNode* element, const char* name, float* value) {
  const char* text = element->GetAttribute(name);
  if (text) *value = std::strtof(text, nullptr);
}

bool AllFinite(std::initializer_list<float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// One "x,y" item of a point list; false when it is not two finite numbers.
bool ParsePoint(const char* begin, const char* end, CVector2* point) {
  const std::string item(begin, end);
  const size_t comma = item.find(',');
  if (comma == std::string::npos) return false;
  char* stop = nullptr;
  point->x = std::strtof(item.c_str(), &stop);
  if (stop == item.c_str()) return false;
  const char* second = item.c_str() + comma + 1;
  point->y = std::strtof(second, &stop);
  if (stop == second) return false;
  return std::isfinite(point->x) && std::isfinite(point->y);
}

}  // namespace

void GPathSearch::Save(XmlNode* element) {
  if (!element) return;
  const bool local = m_Map && m_Map == GetFinePassMap();
  element->SetAttribute("Map", local ? "LOCAL" : "GLOBAL");
  element->SetAttribute("InSearching", m_Searching ? "1" : "0");
  if (m_Searching) {
    SaveSearch(element);
    return;
  }
  if (m_Points.empty()) return;
  std::string text;
  char pair[160];
  for (const CVector2& p : m_Points) {
    std::snprintf(pair, sizeof(pair), "%s%.3f,%.3f", text.empty() ? "" : ";", static_cast<double>(p.x),
                  static_cast<double>(p.y));
    text += pair;
  }
  element->SetAttribute("PathPoints", text.c_str());
}

void GPathSearch::SaveSearch(XmlNode* element) const {
  SetFloat(element, "StartX", m_StartX);
  SetFloat(element, "StartY", m_StartY);
  SetFloat(element, "EndX", m_EndX);
  SetFloat(element, "EndY", m_EndY);
  SetInt(element, "Radius", m_RadiusCells);
  SetInt(element, "RectLeft", m_RectLeft);
  SetInt(element, "RectTop", m_RectTop);
  SetInt(element, "RectRight", m_RectRight);
  SetInt(element, "RectBottom", m_RectBottom);
  SetInt(element, "Threshold", m_Threshold);
}

void GPathSearch::Load(XmlNode* element) {
  if (!element) return;
  const char* map = element->GetAttribute("Map");
  const bool local = map && std::strcmp(map, "LOCAL") == 0;
  m_Map = local ? GetFinePassMap() : GetCoarsePassMap();
  FreeSearchData();
  m_Searching = false;
  long searching = 0;
  ReadInt(element, "InSearching", &searching);
  if (searching != 0) {
    LoadSearch(element, local);
    return;
  }
  m_Points.clear();
  const char* points = element->GetAttribute("PathPoints");
  if (points) LoadPoints(points);
}

void GPathSearch::LoadSearch(XmlNode* element, bool local) {
  float x0 = m_StartX, y0 = m_StartY, x1 = m_EndX, y1 = m_EndY;
  ReadFloat(element, "StartX", &x0);
  ReadFloat(element, "StartY", &y0);
  ReadFloat(element, "EndX", &x1);
  ReadFloat(element, "EndY", &y1);
  long radius = m_RadiusCells, left = m_RectLeft, top = m_RectTop, right = m_RectRight, bottom = m_RectBottom;
  ReadInt(element, "Radius", &radius);
  ReadInt(element, "RectLeft", &left);
  ReadInt(element, "RectTop", &top);
  ReadInt(element, "RectRight", &right);
  ReadInt(element, "RectBottom", &bottom);
  long threshold = local ? m_Threshold : kTroopThreshold;
  ReadInt(element, "Threshold", &threshold);
  m_Points.clear();
  if (!m_Map) {
    VOK_LOG(LOG_INFO, "Warning: GPathSearch::Load: no passability map for the saved search; it is dropped");
    return;
  }
  if (!AllFinite({x0, y0, x1, y1})) {
    VOK_LOG(LOG_INFO, "Warning: GPathSearch::Load: the saved search has no finite start and end; it is dropped");
    return;
  }
  m_Searching = true;
  m_Result = RESULT_NONE;
  StoreStart(m_Map, x0, y0, x1, y1, static_cast<uint8_t>(std::clamp<long>(threshold, 0, 255)));
  m_RadiusCells = static_cast<int32_t>(std::clamp<long>(radius, 0, kMaxRadiusCells));
  // The area never reaches past the grid, whatever the file says.
  m_RectLeft = static_cast<int32_t>(std::max<long>(left, 0));
  m_RectTop = static_cast<int32_t>(std::max<long>(top, 0));
  m_RectRight = static_cast<int32_t>(std::min<long>(right, m_Map->GetColumns()));
  m_RectBottom = static_cast<int32_t>(std::min<long>(bottom, m_Map->GetRows()));
  Restart(false);
}

void GPathSearch::LoadPoints(const char* text) {
  size_t skipped = 0;
  const char* end = text + std::strlen(text);
  for (const char* item = text; item < end;) {
    const char* stop = std::find(item, end, ';');
    CVector2 point;
    if (ParsePoint(item, stop, &point)) {
      m_Points.push_back(point);
    } else if (stop != item) {
      ++skipped;
    }
    item = stop + 1;
  }
  if (skipped > 0) {
    VOK_LOGF(LOG_INFO, "Warning: GPathSearch::Load: %zu items of PathPoints are not two numbers; they are skipped",
             skipped);
  }
  if (m_Points.empty()) return;
  m_StartX = m_Points.front().x;
  m_StartY = m_Points.front().y;
  m_EndX = m_Points.back().x;
  m_EndY = m_Points.back().y;
}
