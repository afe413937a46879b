#pragma once
// The property names of one game class: name to id (names compare without regard to case)
// and id to save flag. One table per class, shared by all its objects; each class looks up
// its own table and passes what it does not know to its base class.

#include <cstdint>
#include <map>

#include "core/stringvok.h"

// Orders names as the property tables compare them: without regard to case.
struct PropertyNameLess {
  bool operator()(const CStr& a, const CStr& b) const;
};

using PropertyNameMap = std::map<CStr, int32_t, PropertyNameLess>;
// Only the keys count: the ids a class chain knows, in ascending order.
using PropertyIdSet = std::map<int32_t, int32_t>;

// Save flags of a property id.
enum PropertySaveFlag : int32_t {
  // Written when the value differs from the model's default.
  PROPERTY_SAVE_CHANGED = 0,
  PROPERTY_SAVE_ALWAYS = 1,
  PROPERTY_SAVE_NEVER = 2,
  PROPERTY_SAVE_NEVER_LEVEL = 3,
};

class GObjPropertyTable {
 public:
  static constexpr int32_t kNoProperty = -1;

  // Replaces an entry of the same name; a flag of 0 is not stored (absent ids read as 0).
  void Register(const CStr& name, int32_t id, int32_t flag);

  // kNoProperty when the class has no such name.
  int32_t GetId(const CStr& name) const;
  int32_t GetFlag(int32_t id) const;
  // The first name in name order carrying the id; empty when none.
  CStr GetName(int32_t id) const;

  // Adds the entries the map lacks: a class that collects first keeps its own names.
  void CollectNames(PropertyNameMap& names) const;
  void CollectIds(PropertyIdSet& ids) const;

 private:
  PropertyNameMap m_names;
  std::map<int32_t, int32_t> m_flags;
};
