/*
 * Keeps a symmetric table of float tolerances between player ids and turns each into the nearest
 * named level when a relation is asked for. Load must set up the range and the table first; until
 * then no id counts as in range, and lookups between different ids give the default level. Pair
 * writes go through SetTolerance, so both directions stay equal. Save writes levels, not raw
 * tolerances, so a value between two levels comes back rounded to one.
 */
#include "Server/gameserver/GRelationship.h"

#include <algorithm>
#include <cmath>

#include "Server/gameserver/XmlAttributes.h"
#include "Server/param/ListText.h"
#include "core/Log.h"
#include "core/XmlDocument.h"
#include "core/ref_ptr.h"

// Ascending order matters: GetRelation settles ties by position in this list.
GRelationship::GRelationship()
    : m_Levels{{LEVEL_ENEMY, "enemy"}, {LEVEL_NEUTRAL, "neutral"}, {LEVEL_ALLY, "ally"}, {LEVEL_OWN, "own"}} {}

// Row b, column a, both counted from the first id. With ids 1 to 4, the pair (2, 3) lands at 2 * 4
// + 1 = 9 and its mirror (3, 2) at 1 * 4 + 2 = 6.
std::size_t GRelationship::Index(int32_t a, int32_t b) const {
  const std::size_t n = static_cast<std::size_t>(Size());
  return static_cast<std::size_t>(b - m_MinPlayerID) * n + static_cast<std::size_t>(a - m_MinPlayerID);
}

// The value is stored unclamped, so a loaded "own" is kept as 4. The diagonal is never written,
// and the readers answer a == b before they reach it.
void GRelationship::SetTolerance(int32_t a, int32_t b, float value) {
  if (a == b || !InRange(a) || !InRange(b)) return;
  m_Matrix[Index(a, b)] = value;
  m_Matrix[Index(b, a)] = value;
}

float GRelationship::GetTolerance(int32_t a, int32_t b) const {
  if (a == b) return static_cast<float>(LEVEL_OWN);
  if (!InRange(a) || !InRange(b)) return static_cast<float>(m_DefaultLevel);
  return m_Matrix[Index(a, b)];
}

void GRelationship::IncTolerance(int32_t a, int32_t b, float delta) {
  if (a == b || !InRange(a) || !InRange(b)) return;
  float tolerance = m_Matrix[Index(a, b)] + delta;
  if (tolerance < 0.0f) tolerance = 0.0f;
  // The cap equals LEVEL_ALLY, so increments cannot make two players "own". A pair loaded at 4
  // drops to 3 on a call with delta 0.
  if (tolerance > 3.0f) tolerance = 3.0f;
  SetTolerance(a, b, tolerance);
}

int32_t GRelationship::GetRelation(int32_t a, int32_t b) const {
  if (a == b) return LEVEL_OWN;
  if (!InRange(a) || !InRange(b)) return m_DefaultLevel;
  const float tolerance = m_Matrix[Index(a, b)];
  // Ties keep the earlier candidate: the default first, then the lower level.
  int32_t best = m_DefaultLevel;
  // Starting from the default lets it win ties. A tolerance of 2.5 gives ally when the default is
  // ally, but neutral when the default is enemy.
  float distance = std::fabs(tolerance - static_cast<float>(m_DefaultLevel));
  for (const GRelationLevel& level : m_Levels) {
    const float d = std::fabs(tolerance - static_cast<float>(level.Value));
    if (d < distance) {
      best = level.Value;
      distance = d;
    }
  }
  return best;
}

bool GRelationship::IsRelationIn(int32_t a, int32_t b, std::initializer_list<int32_t> levels) const {
  const int32_t relation = GetRelation(a, b);
  return std::find(levels.begin(), levels.end(), relation) != levels.end();
}

int32_t GRelationship::GetLevelByName(const CStr& name) const {
  for (const GRelationLevel& level : m_Levels) {
    if (level.Name == name) return level.Value;
  }
  return m_DefaultLevel;
}

CStr GRelationship::GetNameOfLevel(int32_t value) const {
  for (int32_t wanted : {value, m_DefaultLevel}) {
    for (const GRelationLevel& level : m_Levels) {
      if (level.Value == wanted) return level.Name;
    }
  }
  return "Unknown";
}

std::vector<int32_t> GRelationship::IdsInRange(const CStr& text) const {
  std::vector<int32_t> ids;
  ParseIntList(text, ids);
  // Each id once: a list that repeats ids must not multiply the pairs to set.
  std::erase_if(ids, [this](int32_t id) { return !InRange(id); });
  // unique drops only adjacent repeats, hence the sort. In the range 0 to 8, the ids 5, 3, 5, 99
  // become 3, 5.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

void GRelationship::SetToleranceForLists(const CStr& forWhom, const CStr& who, float value) {
  const std::vector<int32_t> whoIds = IdsInRange(who);
  for (int32_t f : IdsInRange(forWhom)) {
    for (int32_t w : whoIds) SetTolerance(f, w, value);
  }
}

void GRelationship::LimitRange() {
  // Counted in 64 bits because a range such as 0 to 2147483647 holds one id more than an int32_t
  // can express.
  const int64_t count = static_cast<int64_t>(m_MaxPlayerID) - m_MinPlayerID + 1;
  if (count <= kMaxIds) return;
  const int32_t last = m_MinPlayerID + kMaxIds - 1;
  VOK_LOGF(LOG_INFO, "Warning: GRelationship::Load -- player ids %d to %d are more than %d; ids above %d are ignored",
           m_MinPlayerID, m_MaxPlayerID, kMaxIds, last);
  m_MaxPlayerID = last;
}

void GRelationship::Load(XmlDocument* document, XmlNode* element) {
  m_Matrix.clear();
  ReadIntAttr(element, "MinPlayerID", m_MinPlayerID);
  ReadIntAttr(element, "MaxPlayerID", m_MaxPlayerID);
  CStr defaultName;
  ReadTextAttr(element, "DefaultTolerance", defaultName);
  // An unknown name leaves the default level as it was.
  m_DefaultLevel = GetLevelByName(defaultName);
  if (m_MaxPlayerID < m_MinPlayerID) return;
  // Must run before Size(), whose 32-bit result could overflow; it also bounds the table to 1000 *
  // 1000 entries.
  LimitRange();
  const std::size_t n = static_cast<std::size_t>(Size());
  m_Matrix.assign(n * n, static_cast<float>(m_DefaultLevel));
  if (!document || !element || element->IsNull()) return;
  ref_ptr<XmlNode> set = document->CreateNode(XML_NONE, nullptr);
  // One node serves as the cursor for the whole walk. Sets apply in document order, so a later one
  // overrides an earlier one for the same pair.
  for (bool found = element->FirstChild(set.get(), "set"); found; found = set->NextSibling(set.get(), "set")) {
    if (!set->IsKind(XML_ELEMENT)) continue;
    CStr tolerance, forWhom, who;
    ReadTextAttr(set.get(), "tolerance", tolerance);
    ReadTextAttr(set.get(), "forwhom", forWhom);
    ReadTextAttr(set.get(), "who", who);
    SetToleranceForLists(forWhom, who, static_cast<float>(GetLevelByName(tolerance)));
  }
}

void GRelationship::Save(XmlDocument* document, XmlNode* element) const {
  if (!document || !element || element->IsNull()) return;
  element->SetAttribute("MinPlayerID", CStr(m_MinPlayerID).c_str());
  element->SetAttribute("MaxPlayerID", CStr(m_MaxPlayerID).c_str());
  element->SetAttribute("DefaultTolerance", GetNameOfLevel(m_DefaultLevel).c_str());
  if (m_Matrix.empty()) return;
  // Offsets from the first id: the last id may be the largest int.
  const int32_t n = Size();
  for (int32_t i = 0; i < n; ++i) {
    const int32_t a = m_MinPlayerID + i;
    for (const GRelationLevel& level : m_Levels) {
      // Load fills the table with the default, so these pairs need no element.
      if (level.Value == m_DefaultLevel) continue;
      std::vector<int32_t> who;
      // Starting past i writes each pair once; loading restores the mirror.
      for (int32_t j = i + 1; j < n; ++j) {
        if (GetRelation(a, m_MinPlayerID + j) == level.Value) who.push_back(m_MinPlayerID + j);
      }
      if (who.empty()) continue;
      ref_ptr<XmlNode> set = document->CreateNode(XML_ELEMENT, "set");
      set->SetAttribute("forwhom", CStr(a).c_str());
      set->SetAttribute("who", FormatIntList(who).c_str());
      set->SetAttribute("tolerance", level.Name.c_str());
      element->LinkEndChild(set.get());
    }
  }
}
