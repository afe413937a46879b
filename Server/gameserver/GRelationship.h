#pragma once
// GRelationship: how every player regards every other one. Each pair of player ids in the
// configured range has a tolerance; its relation level (enemy 1, neutral 2, ally 3, own 4) is
// the named level nearest to it. Ids outside the range have the default level; a player is
// always its own ("own"). The table is symmetric: every write sets both directions.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/stringvok.h"

class XmlDocument;
class XmlNode;

struct GRelationLevel {
  int32_t Value;
  CStr Name;
};

class GRelationship {
 public:
  static constexpr int32_t LEVEL_ENEMY = 1;
  static constexpr int32_t LEVEL_NEUTRAL = 2;
  static constexpr int32_t LEVEL_ALLY = 3;
  static constexpr int32_t LEVEL_OWN = 4;
  // The most ids a table holds; a larger range is cut to this many from its first id.
  static constexpr int32_t kMaxIds = 1000;

  GRelationship();

  void SetTolerance(int32_t a, int32_t b, float value);
  float GetTolerance(int32_t a, int32_t b) const;
  // Adds delta and keeps the result within 0..3.
  void IncTolerance(int32_t a, int32_t b, float delta);
  int32_t GetRelation(int32_t a, int32_t b) const;
  bool IsRelationIn(int32_t a, int32_t b, std::initializer_list<int32_t> levels) const;

  // The level of that exact name, the default level for any other text.
  int32_t GetLevelByName(const CStr& name) const;
  // The name of the level, else of the default level, else "Unknown".
  CStr GetNameOfLevel(int32_t value) const;
  // Sets the tolerance of every pair (f, w) of the two id lists.
  void SetToleranceForLists(const CStr& forWhom, const CStr& who, float value);

  // The "relationship" element of a scene file.
  void Load(XmlDocument* document, XmlNode* element);
  void Save(XmlDocument* document, XmlNode* element) const;

  int32_t GetMinPlayerID() const { return m_MinPlayerID; }
  int32_t GetMaxPlayerID() const { return m_MaxPlayerID; }
  int32_t GetDefaultLevel() const { return m_DefaultLevel; }

 private:
  bool InRange(int32_t id) const { return !m_Matrix.empty() && id >= m_MinPlayerID && id <= m_MaxPlayerID; }
  int32_t Size() const { return m_MaxPlayerID - m_MinPlayerID + 1; }
  // The place of the pair (a, b) in the matrix; both ids in range.
  std::size_t Index(int32_t a, int32_t b) const;
  // The distinct ids of the list text that lie in the range.
  std::vector<int32_t> IdsInRange(const CStr& text) const;
  void LimitRange();

  int32_t m_MinPlayerID = 0;
  int32_t m_MaxPlayerID = -1;
  int32_t m_DefaultLevel = LEVEL_ENEMY;
  std::vector<GRelationLevel> m_Levels;
  // Size() x Size() tolerances; empty when the range is.
  std::vector<float> m_Matrix;
};
